/*
 * Translates between method words and numbers through one table, matching words exactly, case
 * included.
 */
#include "cli/resample_method.h"

#include "cli/command.h"

namespace hx::cli {
namespace {

struct Spelling {
    const char* word;
    int method;
};
// Order matters: ResampleMethodName takes the first match, so 2 is named "drop" and not
// "drop-hold".
constexpr Spelling kSpellings[] = {
    {"linear", 0}, {"bandlimited", 1}, {"drop", 2}, {"drop-hold", 2}};

} // namespace

int ParseResampleMethod(const std::string& flag, const std::string& text) {
    for (const Spelling& s : kSpellings)
        if (text == s.word) return s.method;
    UsageError(flag + ": expected linear, bandlimited or drop (drop-hold), got \"" + text + "\"");
}

const char* ResampleMethodName(int method) {
    for (const Spelling& s : kSpellings)
        if (s.method == method) return s.word;
    // A number not in the table is named linear instead of failing.
    return "linear";
}

} // namespace hx::cli
