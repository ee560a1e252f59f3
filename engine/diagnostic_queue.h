// DiagnosticQueue: messages raised while the mix runs, where nothing may allocate or show
// a window, kept in fixed storage until the render shows them between tracks (Drain). A
// message is either a fixed text or a voice's logic error, formatted only when shown. When
// the queue is full, further messages are counted and dropped.
#pragma once

#include "engine/active_voice.h"

#include <cstddef>
#include <cstdint>

namespace hx {

class DiagnosticQueue {
public:
    static constexpr size_t kCapacity = 16;

    void Push(const char* text) noexcept; // a text of static storage
    void Push(const VoiceDiagnostic& voice) noexcept;
    // Shows every queued message once, in the order raised, then empties the queue.
    void Drain();
    size_t Size() const { return count_; }
    uint64_t Dropped() const { return dropped_; }

private:
    struct Entry {
        const char* text = nullptr; // null: a voice's logic error
        VoiceDiagnostic voice;
    };
    Entry entries_[kCapacity];
    size_t count_ = 0;
    uint64_t dropped_ = 0;
};

} // namespace hx
