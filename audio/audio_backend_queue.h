// What the outputs share: the queue of written blocks that the player drains, and the
// thread that reports finished blocks. Pull, BreakLoop and Post are safe inside an audio
// callback: they allocate nothing, take no locks and throw nothing.
#pragma once

#include "audio/audio_backend.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>

namespace hx {

// Reports finished headers on its own thread. Post may be called by one thread at a time
// (the player, or a control thread while the player is stopped).
class CompletionNotifier {
public:
    CompletionNotifier() = default;
    ~CompletionNotifier();
    CompletionNotifier(const CompletionNotifier&) = delete;
    CompletionNotifier& operator=(const CompletionNotifier&) = delete;

    void Start(AudioBackend::Done done);
    void Post(int header) noexcept;
    // Waits until everything posted so far has been reported (returns at once when called
    // from the notifier thread itself).
    void Flush();
    // Reports what is left, then ends the thread.
    void Stop();

private:
    void Run();

    static constexpr size_t kCapacity = 64; // far more than two headers ever need
    AudioBackend::Done done_;
    std::array<int, kCapacity> ring_{};
    std::atomic<uint32_t> posted_{0};
    std::atomic<uint32_t> delivered_{0};
    std::atomic<uint32_t> wake_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The written blocks in order, with the one playing now. Push is the writer's side (one
// writer at a time); Pull, BreakLoop and ReturnAll are the player's.
class PlayQueue {
public:
    explicit PlayQueue(CompletionNotifier& notifier) : notifier_(notifier) {}

    bool Push(const WaveBlock& block) noexcept;
    // Fills out with up to n samples of queued audio and returns how many it wrote; the
    // rest of out is left alone. Finished blocks are posted to the notifier.
    size_t Pull(int16_t* out, size_t n) noexcept;
    void BreakLoop() noexcept { breakLoop_.store(true, std::memory_order_release); }
    // Posts every block not yet finished (the player must be stopped).
    void ReturnAll() noexcept;
    bool Empty() const noexcept;

private:
    bool NextBlock() noexcept;

    static constexpr size_t kCapacity = 8;
    CompletionNotifier& notifier_;
    std::array<WaveBlock, kCapacity> ring_{};
    std::atomic<size_t> head_{0}; // next block to take (player)
    std::atomic<size_t> tail_{0}; // next free slot (writer)
    std::atomic<bool> breakLoop_{false};
    bool playing_ = false;
    WaveBlock current_{};
    uint32_t position_ = 0;
    uint32_t loopsLeft_ = 0;
};

} // namespace hx
