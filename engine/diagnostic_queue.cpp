/*
 * Both Push overloads append to one fixed array through a shared count, and Drain copies the
 * entries out before it shows them.
 */
#include "engine/diagnostic_queue.h"

#include "platform/prompts.h"

#include <string>

namespace hx {

// The entry keeps the pointer and not the characters, so the text must outlive the queue's use of
// it.
void DiagnosticQueue::Push(const char* text) noexcept {
    if (count_ == kCapacity) {
        ++dropped_;
        return;
    }
    entries_[count_++] = Entry{text, {}};
}

void DiagnosticQueue::Push(const VoiceDiagnostic& voice) noexcept {
    if (count_ == kCapacity) {
        ++dropped_;
        return;
    }
    entries_[count_++] = Entry{nullptr, voice};
}

void DiagnosticQueue::Drain() {
    // Emptied first: a message box's event loop may run the render's pump again.
    const size_t n = count_;
    Entry shown[kCapacity];
    for (size_t i = 0; i < n; ++i)
        shown[i] = entries_[i];
    // A Push made while a prompt is open starts again at entry 0, leaves the copies in shown
    // untouched and waits for a later Drain.
    count_ = 0;
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = shown[i];
        UserPrompts().Show(e.text ? std::string(e.text) : CActiveVoice::DiagnosticText(e.voice),
                           Icon::Exclamation);
    }
}

} // namespace hx
