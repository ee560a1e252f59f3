/*
 * Carries blocks from the writer to the player and finished headers from the player to a reporting
 * thread. Both paths are rings with counters that only grow: one side fills a slot and then
 * publishes it with a release store, and the other reads the counter with acquire before the slot.
 * Pull copies samples, counts loops and posts a header when its block ends; Run then calls the
 * Done function. The queue copies the block but not its samples, so the data must stay valid until
 * the header is reported.
 */
#include "audio/audio_backend_queue.h"

#include <algorithm>
#include <cstring>

namespace hx {

CompletionNotifier::~CompletionNotifier() {
    Stop();
}

void CompletionNotifier::Start(AudioBackend::Done done) {
    Stop();
    done_ = std::move(done);
    stop_.store(false);
    thread_ = std::thread([this] { Run(); });
}

void CompletionNotifier::Post(int header) noexcept {
    // A relaxed load is enough because one thread posts at a time. The slot is written before
    // posted_ is raised, so Run never reads an unfilled entry.
    uint32_t n = posted_.load(std::memory_order_relaxed);
    ring_[n % kCapacity] = header;
    posted_.store(n + 1, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_acq_rel);
    wake_.notify_one();
}

void CompletionNotifier::Run() {
    for (;;) {
        // Loaded before posted_, so that a Post arriving after the check changes wake_ and the
        // wait below returns at once.
        uint32_t wake = wake_.load(std::memory_order_acquire);
        uint32_t posted = posted_.load(std::memory_order_acquire);
        uint32_t done = delivered_.load(std::memory_order_relaxed);
        while (done != posted) {
            int header = ring_[done % kCapacity];
            try {
                if (done_) done_(header);
            } catch (...) {
                // A report that fails must not end the notifications.
            }
            ++done;
            // Raised after the report has returned, so Flush also waits for the Done call itself.
            delivered_.store(done, std::memory_order_release);
            delivered_.notify_all();
        }
        if (stop_.load(std::memory_order_acquire) &&
            posted_.load(std::memory_order_acquire) == done)
            return;
        wake_.wait(wake, std::memory_order_acquire);
    }
}

void CompletionNotifier::Flush() {
    if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
    uint32_t target = posted_.load(std::memory_order_acquire);
    for (;;) {
        uint32_t done = delivered_.load(std::memory_order_acquire);
        // The signed difference survives the wrap of the counter: with done 0xFFFFFFFF and target
        // 1 it is -2, so Flush keeps waiting.
        if (int32_t(done - target) >= 0) return;
        delivered_.wait(done, std::memory_order_acquire);
    }
}

void CompletionNotifier::Stop() {
    if (!thread_.joinable()) return;
    stop_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_acq_rel);
    wake_.notify_all();
    // From inside a report the thread ends once that report returns; it is joined later.
    if (std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

bool PlayQueue::Push(const WaveBlock& block) noexcept {
    size_t tail = tail_.load(std::memory_order_relaxed);
    size_t head = head_.load(std::memory_order_acquire);
    // A slot is freed when its block starts playing, so 8 blocks can wait besides the current one.
    if (tail - head >= kCapacity) return false;
    ring_[tail % kCapacity] = block;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

bool PlayQueue::NextBlock() noexcept {
    size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    current_ = ring_[head % kCapacity];
    head_.store(head + 1, std::memory_order_release);
    playing_ = true;
    position_ = 0;
    // A loop count of 0 plays once, which also keeps the decrement in Pull from wrapping.
    loopsLeft_ = std::max<uint32_t>(current_.loops, 1);
    return true;
}

// With 600 samples and 2 loops, a pull of 1000 copies 600 and then 400 of the second pass. The
// next pull copies the last 200, posts the header and goes on to the next block.
size_t PlayQueue::Pull(int16_t* out, size_t n) noexcept {
    size_t written = 0;
    while (written < n) {
        if (!playing_ && !NextBlock()) break;
        // Tested once a block is current; setting 1 makes the pass under way the last.
        if (breakLoop_.exchange(false, std::memory_order_acq_rel) && loopsLeft_ > 1) loopsLeft_ = 1;
        size_t take = std::min<size_t>(n - written, current_.samples - position_);
        if (take) std::memcpy(out + written, current_.data + position_, take * sizeof(int16_t));
        written += take;
        position_ += uint32_t(take);
        if (position_ < current_.samples) continue;
        position_ = 0;
        // An empty block ends at once whatever its loop count, instead of spinning here without
        // writing samples.
        if (--loopsLeft_ > 0 && current_.samples != 0) continue;
        playing_ = false;
        notifier_.Post(current_.header);
    }
    return written;
}

void PlayQueue::ReturnAll() noexcept {
    // The current block goes first, then the ring, so headers are returned in the order written.
    if (playing_) notifier_.Post(current_.header);
    playing_ = false;
    while (NextBlock()) {
        playing_ = false;
        notifier_.Post(current_.header);
    }
    // A break request must not carry over to a block written after the reset.
    breakLoop_.store(false);
}

bool PlayQueue::Empty() const noexcept {
    // playing_ is a plain field, so this is for the player's thread or for when the player is
    // stopped.
    return !playing_ &&
           head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

} // namespace hx
