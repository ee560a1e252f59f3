/*
 * Sends prompts to the installed object, or to a shared stderr one when none is installed, and
 * implements the stderr and recording kinds. All stderr objects share one mutex, which keeps their
 * lines whole and also guards their lists of printed lines. Each recording object has a mutex of
 * its own around its script, entries and counters.
 */
#include "platform/prompts.h"

#include <atomic>
#include <iostream>

namespace hx {
namespace {

// Built on first use, so prompts work even during the start-up of other static objects; the
// language makes that first construction thread-safe.
StderrPrompts& DefaultPrompts() {
    static StderrPrompts prompts;
    return prompts;
}

std::atomic<Prompts*> g_installed{nullptr};

// Whole lines on stderr when several threads prompt at once.
std::mutex& StderrMutex() {
    static std::mutex mutex;
    return mutex;
}

// Declining gives No for YesNoCancel, not Cancel, and a question with only an Ok button gets Ok
// under either policy.
Answer AcceptFor(Buttons b, bool accept) {
    switch (b) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return accept ? Answer::Ok : Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return accept ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

} // namespace

Prompts& UserPrompts() {
    Prompts* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : DefaultPrompts();
}

Prompts* InstallPrompts(Prompts* p) {
    // The release half publishes p's finished construction to threads that load the pointer with
    // acquire. Swapping in one step hands each caller the exact pointer it replaced, which
    // ScopedPrompts puts back; nested scopes must therefore end in reverse order.
    return g_installed.exchange(p, std::memory_order_acq_rel);
}

std::string_view IconName(Icon icon) {
    switch (icon) {
    case Icon::None:
        return "none";
    case Icon::Information:
        return "information";
    case Icon::Exclamation:
        return "exclamation";
    case Icon::Question:
        return "question";
    case Icon::Stop:
        return "stop";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

std::string_view ButtonsName(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return "ok";
    case Buttons::OkCancel:
        return "okcancel";
    case Buttons::YesNo:
        return "yesno";
    case Buttons::YesNoCancel:
        return "yesnocancel";
    }
    return "ok";
}

std::string_view AnswerName(Answer a) {
    switch (a) {
    case Answer::Ok:
        return "ok";
    case Answer::Cancel:
        return "cancel";
    case Answer::Yes:
        return "yes";
    case Answer::No:
        return "no";
    }
    return "ok";
}

void StderrPrompts::Show(std::string_view text, Icon) {
    std::lock_guard lock(StderrMutex());
    std::cerr << prefix_ << ": " << text << '\n';
    Remember(text);
}

// Takes no lock: Show and Ask call it while holding StderrMutex, and locking that non-recursive
// mutex again would be an error.
void StderrPrompts::Remember(std::string_view text) {
    printed_.emplace_back(text);
    // Bounds the memory of a long run by dropping the oldest line.
    if (printed_.size() > 64) printed_.pop_front();
}

bool StderrPrompts::Printed(std::string_view fragment) const {
    std::lock_guard lock(StderrMutex());
    for (const std::string& line : printed_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

Answer StderrPrompts::Ask(std::string_view text, Buttons buttons, Icon) {
    Answer a = AcceptFor(buttons, policy_ == Policy::Accept);
    std::lock_guard lock(StderrMutex());
    std::cerr << prefix_ << ": " << text << " [" << AnswerName(a) << "]\n";
    // Only the text is kept, so Printed finds neither the prefix nor the bracketed answer.
    Remember(text);
    return a;
}

void StderrPrompts::Beep() {
    std::lock_guard lock(StderrMutex());
    std::cerr << '\a' << std::flush;
}

void RecordingPrompts::Script(Answer a) {
    std::lock_guard lock(mutex_);
    script_.push_back(a);
}

void RecordingPrompts::SetDefaultAnswer(Answer a) {
    std::lock_guard lock(mutex_);
    defaultAnswer_ = a;
}

void RecordingPrompts::Beep() {
    std::lock_guard lock(mutex_);
    ++beeps_;
}

int RecordingPrompts::Beeps() const {
    std::lock_guard lock(mutex_);
    return beeps_;
}

size_t RecordingPrompts::Unanswered() const {
    std::lock_guard lock(mutex_);
    return script_.size();
}

void RecordingPrompts::Show(std::string_view text, Icon icon) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::string(text), icon, false, Buttons::Ok, Answer::Ok});
}

Answer RecordingPrompts::Ask(std::string_view text, Buttons buttons, Icon icon) {
    std::lock_guard lock(mutex_);
    // A scripted answer is returned as it stands, even if the buttons do not offer it. Only the
    // default is fitted to the buttons: Ok becomes Yes for YesNo, and No becomes Cancel for
    // OkCancel.
    Answer a = defaultAnswer_;
    if (!script_.empty()) {
        a = script_.front();
        script_.pop_front();
    } else if (buttons == Buttons::YesNo && (a == Answer::Ok || a == Answer::Cancel)) {
        a = a == Answer::Ok ? Answer::Yes : Answer::No;
    } else if (buttons == Buttons::YesNoCancel && a == Answer::Ok) {
        // Cancel needs no change here, being one of the buttons.
        a = Answer::Yes;
    } else if (buttons != Buttons::YesNo && buttons != Buttons::YesNoCancel &&
               (a == Answer::Yes || a == Answer::No)) {
        a = a == Answer::Yes ? Answer::Ok : Answer::Cancel;
    }
    entries_.push_back({std::string(text), icon, true, buttons, a});
    return a;
}

// Returns copies made under the lock, so the result stays valid while other threads go on
// prompting.
std::vector<std::string> RecordingPrompts::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const Entry& e : entries_)
        texts.push_back(e.text);
    return texts;
}

void RecordingPrompts::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    script_.clear();
    // The default answer is not reset.
    beeps_ = 0;
}

} // namespace hx
