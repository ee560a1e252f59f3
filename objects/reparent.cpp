/*
 * Replaces the beginning of sample paths in a layer document and wraps that step in the questions
 * and the message of the editor's command. Both questions come before the first change, so a No
 * leaves every path and the modified flag as they were.
 */
#include "objects/reparent.h"

#include "objects/layer_doc.h"
#include "objects/sample.h"
#include "platform/prompts.h"

#include <filesystem>
#include <system_error>

namespace hx {
namespace {

bool IsDirectory(const std::string& path) {
    // The error code overload makes a path that cannot be examined count as no directory instead
    // of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool GoOnWithout(const std::string& root, const char* question) {
    if (IsDirectory(root)) return true;
    return UserPrompts().Ask(question, Buttons::YesNo, Icon::Exclamation) == Answer::Yes;
}

} // namespace

ReparentCount ReparentSamplePaths(CLayerDoc& doc, const std::string& oldRoot,
                                  const std::string& newRoot) {
    ReparentCount count;
    for (const auto& [name, sample] : doc.Samples()) {
        ++count.total;
        // A path shorter than the old root compares unequal and is skipped. With old root "a/b"
        // and new root "x", "a/b/c.wav" becomes "x/c.wav" and "a/bc.wav" becomes "xc.wav".
        if (sample->path.compare(0, oldRoot.size(), oldRoot) != 0) continue;
        sample->path = newRoot + sample->path.substr(oldRoot.size());
        ++count.modified;
    }
    doc.SetModifiedFlag();
    return count;
}

std::string ReparentCountText(const ReparentCount& count) {
    return std::to_string(count.modified) + " pointers (out of " + std::to_string(count.total) +
           " total) were modified.";
}

std::optional<ReparentCount> ReparentAfterQuestions(CLayerDoc& doc, const std::string& oldRoot,
                                                    const std::string& newRoot) {
    if (!GoOnWithout(oldRoot, "Warning: the old directory does not exist.  Continue?"))
        return std::nullopt;
    if (!GoOnWithout(newRoot, "Warning: the new directory does not exist.  Continue?"))
        return std::nullopt;
    return ReparentSamplePaths(doc, oldRoot, newRoot);
}

bool ReparentFilePointers(CLayerDoc& doc, const std::string& oldRoot, const std::string& newRoot) {
    const std::optional<ReparentCount> count = ReparentAfterQuestions(doc, oldRoot, newRoot);
    // No count means that a question was answered No, so no message follows.
    if (!count) return false;
    UserPrompts().Show(ReparentCountText(*count), Icon::Exclamation);
    return true;
}

} // namespace hx
