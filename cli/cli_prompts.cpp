/*
 * Prints the command line's messages to stderr, holding back one that names no file until the next
 * event shows how to complete it. Show either joins the held text to a "Could not load" line or
 * flushes it and then prints or holds the new one. Ask, Flush, the destructor and both ends of a
 * FileInContext scope flush it too. One mutex guards the shared state; the functions ending in
 * Locked expect the caller to hold it, since locking again would deadlock.
 */
#include "cli/cli_prompts.h"

#include "cli/terminal.h"

#include <filesystem>
#include <iostream>

namespace hx::cli {
namespace {

constexpr std::string_view kCouldNotLoad = "Could not load ";

bool Contains(std::string_view text, std::string_view part) {
    // An empty part is found in any text, so it is made to match nothing.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

} // namespace

bool NamesAFile(std::string_view text, const std::string& file) {
    if (Contains(text, "/") || Contains(text, "device") || Contains(text, "Settings")) return true;
    if (file.empty()) return false;
    return Contains(text, file) || Contains(text, std::filesystem::path(file).filename().string());
}

// Searches printed message lines; a held message and the questions put through Ask are not in
// said_.
bool CliPrompts::SaidAbout(const std::string& path) const {
    std::lock_guard lock(mutex_);
    for (const std::string& line : said_)
        if (Contains(line, path)) return true;
    return false;
}

CliPrompts::~CliPrompts() {
    Flush();
}

std::string CliPrompts::Named(const std::string& text) const {
    if (file_.empty() || NamesAFile(text, file_)) return text;
    return file_ + ": " + text;
}

void CliPrompts::SayLocked(const std::string& line) {
    // The whole line is compared, file name included, so one text raised for two files is printed
    // for each.
    if (!said_.insert(line).second) return;
    ++count_;
    std::cerr << "harmolith: " << line << std::endl;
}

void CliPrompts::FlushLocked() {
    if (pending_.empty()) return;
    std::string held;
    // Emptying pending_ here keeps the message from being said twice.
    held.swap(pending_);
    SayLocked(Named(held));
}

void CliPrompts::Show(std::string_view text, Icon) {
    std::lock_guard lock(mutex_);
    std::string message(text);
    if (message.starts_with(kCouldNotLoad) && !pending_.empty()) {
        // The reader said why, without the file; the layer says which file.
        std::string why;
        why.swap(pending_);
        SayLocked(message + ": " + why);
        return;
    }
    // An unrelated message follows: the held one goes first, which keeps the order.
    FlushLocked();
    if (NamesAFile(message, "") || message.starts_with(kCouldNotLoad))
        SayLocked(message);
    else
        pending_ = message;
}

Answer CliPrompts::Ask(std::string_view text, Buttons buttons, Icon) {
    std::lock_guard lock(mutex_);
    FlushLocked();
    const bool accept = policy_ == StderrPrompts::Policy::Accept;
    Answer a;
    switch (buttons) {
    case Buttons::YesNo:
        a = accept ? Answer::Yes : Answer::No;
        break;
    case Buttons::OkCancel:
        a = accept ? Answer::Ok : Answer::Cancel;
        break;
    default:
        a = Answer::Ok;
    }
    const char* name = a == Answer::Yes      ? "Yes"
                       : a == Answer::No     ? "No"
                       : a == Answer::Cancel ? "Cancel"
                                             : "OK";
    // Questions are counted and printed each time, even when repeated.
    ++count_;
    std::cerr << "harmolith: " << Named(std::string(text)) << " [" << name << "]" << std::endl;
    return a;
}

void CliPrompts::Beep() {
    if (StderrIsTerminal()) std::cerr << '\a' << std::flush;
}

void CliPrompts::Flush() {
    std::lock_guard lock(mutex_);
    FlushLocked();
}

int CliPrompts::Said() const {
    std::lock_guard lock(mutex_);
    // The held message counts already, so a caller comparing two counts notices it before it is
    // printed.
    return count_ + (pending_.empty() ? 0 : 1);
}

CliPrompts::FileInContext::FileInContext(CliPrompts& prompts, std::string path)
    : prompts_(prompts) {
    std::lock_guard lock(prompts_.mutex_);
    prompts_.FlushLocked(); // a held message belongs to the file before
    saved_ = std::move(prompts_.file_);
    prompts_.file_ = std::move(path);
}

CliPrompts::FileInContext::~FileInContext() {
    std::lock_guard lock(prompts_.mutex_);
    // Flushed before the outer file returns, so the held message gets this scope's name; nested
    // scopes must end in reverse order.
    prompts_.FlushLocked();
    prompts_.file_ = std::move(saved_);
}

CliPrompts& Messages() {
    static CliPrompts prompts;
    return prompts;
}

} // namespace hx::cli
