// The player thread and the render's side of the buffer hand-over (realtime_thread.h).
#include "engine/realtime_thread.h"

#include "audio/wave_device.h"
#include "engine/tovo_doc.h"
#include "platform/tokens.h"

#include <chrono>

namespace hx {
namespace {

using std::chrono::milliseconds;

// The player waits for a token in slices, so that an end or a pause reaches it.
constexpr milliseconds kTokenSlice{20};

} // namespace

RealtimeThreadHandle::RealtimeThreadHandle(bool suspended)
    : state(suspended ? kParked : kRunning) {}

RealtimeThreadHandle::~RealtimeThreadHandle() {
    if (!thread.joinable()) return;
    Stop(false);
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

void RealtimeThreadHandle::Bump() {
    epoch.fetch_add(1, std::memory_order_acq_rel);
    epoch.notify_all();
}

int RealtimeThreadHandle::Pending() const {
    int k = next.load() & 1;
    if (handed[k].load() != taken[k].load()) return k;
    if (handed[k ^ 1].load() != taken[k ^ 1].load()) return k ^ 1;
    return -1;
}

void RealtimeThreadHandle::Join(int fillBuffer) {
    for (int k = 0; k < 2; ++k)
        taken[k].store(handed[k].load());
    next.store(fillBuffer & 1);
    active.store(true);
}

void RealtimeThreadHandle::Stop(bool drainFirst) {
    drain.store(drainFirst);
    exit.store(true);
    state.store(kRunning); // a parked player must run to see the end
    Bump();
}

void CTovoDoc::StartRealtimeThread(bool suspended) {
    if (realtimeThread_ || !tokens_[0] || !tokens_[1]) return; // no tokens: no real time
    auto handle = std::make_shared<RealtimeThreadHandle>(suspended);
    if (!suspended) handle->Join(bufferSwitch_);
    RealtimeThreadHandle* h = handle.get();
    try {
        h->thread = std::thread([this, h] { PlayBuffers(*h); });
    } catch (const std::system_error&) {
        return; // no thread: the render goes on without sound
    }
    realtimeThread_ = std::move(handle);
}

void CTovoDoc::SuspendRealtimeThread() {
    RealtimeThreadHandle* h = realtimeThread_.get();
    if (!h) return;
    int running = RealtimeThreadHandle::kRunning;
    if (h->state.compare_exchange_strong(running, RealtimeThreadHandle::kPauseRequested)) h->Bump();
}

void CTovoDoc::ResumeRealtimeThread() {
    RealtimeThreadHandle* h = realtimeThread_.get();
    // Only a render with its buffers resumes the player (Go shows its busy state before
    // it has them); until then it stays parked.
    if (!h || !buffer0_ || !buffer1_) return;
    for (;;) {
        int st = RealtimeThreadHandle::kPauseRequested;
        // Asked to pause but not parking yet: it simply goes on.
        if (h->state.compare_exchange_strong(st, RealtimeThreadHandle::kRunning)) break;
        if (st == RealtimeThreadHandle::kRunning) return;
        if (st == RealtimeThreadHandle::kParking) {
            std::this_thread::yield(); // a moment: it holds nothing and waits for nothing
            continue;
        }
        if (st == RealtimeThreadHandle::kParked) {
            // Parked: it touches none of this until it sees itself running.
            h->Join(bufferSwitch_);
            h->state.store(RealtimeThreadHandle::kRunning);
            break;
        }
    }
    h->Bump();
}

void CTovoDoc::EndRealtimeThread() {
    std::shared_ptr<RealtimeThreadHandle> handle = std::move(realtimeThread_);
    if (!handle) return;
    RealtimeThreadHandle* h = handle.get();
    threadExit_ = 1;
    bool playing = h->coordinated.load() && h->active.load() &&
                   h->state.load() == RealtimeThreadHandle::kRunning;
    // The buffer the render holds is not waited for: the player cannot be taking it now.
    const int held = bufferSwitch_ & 1;
    h->taken[held].store(h->handed[held].load());
    h->Stop(playing);
    // The buffers belong to the render, which frees them after the pass: wait for the end.
    if (h->thread.joinable() && h->thread.get_id() != std::this_thread::get_id()) h->thread.join();
    threadExit_ = 0;
}

void CTovoDoc::RealtimeThread() {
    if (realtimeThread_) PlayBuffers(*realtimeThread_);
}

void CTovoDoc::SwitchBuffers() {
    const int filled = bufferSwitch_ & 1;
    const int other = filled ^ 1;
    fillBuffer_ = other ? buffer1_.get() : buffer0_.get();
    bufferSwitch_ = other;
    if (!realtimePossible_ || !tokens_[0] || !tokens_[1]) return;
    RealtimeThreadHandle* h = realtimeThread_.get();
    if (h) {
        h->coordinated.store(true);
        // The first buffer for a playing player: open the device here, where a failure
        // may be shown (a window system shows messages on its own thread only).
        if (h->active.load() && !h->deviceOpened.load()) {
            OpenWaveDevice(stereoOut_ != 0, outputSampleRate_);
            h->deviceOpened.store(true);
        }
    }
    auto handOver = [&] {
        if (h) {
            h->handed[filled].fetch_add(1);
            h->Bump();
        }
        tokens_[filled]->Release();
    };
    auto take = [&] {
        // Never take back a buffer that the player was handed but has not queued yet.
        if (h) h->WaitFor([&] { return !h->active.load() || h->taken[other] == h->handed[other]; });
        tokens_[other]->Acquire();
    };
    if (strictLocking_) {
        take();
        handOver();
    } else {
        handOver();
        take();
    }
}

// Takes the token of buffer k, or of the other buffer when that one was handed over too
// and its token is free at once (k becomes that buffer); false after a short wait.
bool CTovoDoc::TakeBufferToken(RealtimeThreadHandle& h, int& k) {
    if (tokens_[k]->TryAcquire()) return true;
    const int other = k ^ 1;
    if (h.coordinated.load() && h.handed[other].load() != h.taken[other].load() &&
        tokens_[other]->TryAcquire()) {
        k = other;
        return true;
    }
    return tokens_[k]->AcquireFor(kTokenSlice);
}

// The player. It holds a token only between taking it and queueing its buffer, so it
// never parks or ends holding one.
void CTovoDoc::PlayBuffers(RealtimeThreadHandle& h) {
    using State = RealtimeThreadHandle::State;
    for (;;) {
        uint32_t seen = h.epoch.load(std::memory_order_acquire);
        if (h.exit.load()) {
            if (!h.drain.load() || h.Pending() < 0) break;
        } else {
            int st = h.state.load();
            if (st == State::kPauseRequested) {
                // Parking: the render stops waiting for this player before it parks.
                if (h.state.compare_exchange_strong(st, State::kParking)) {
                    h.active.store(false);
                    int parking = State::kParking;
                    h.state.compare_exchange_strong(parking, State::kParked); // unless ended
                    h.Bump();
                }
                continue;
            }
            if (st == State::kParked) {
                h.epoch.wait(seen, std::memory_order_acquire);
                continue;
            }
        }
        int k = h.coordinated.load() ? h.Pending() : h.next.load();
        if (k < 0) {
            h.epoch.wait(seen, std::memory_order_acquire);
            continue;
        }
        if (!TakeBufferToken(h, k)) continue; // look again: the end, a pause, another buffer
        Token& token = *tokens_[k];
        if (!h.deviceOpened.load()) {
            // Handed over without SwitchBuffers: open it here.
            h.deviceOpened.store(true);
            OpenWaveDevice(stereoOut_ != 0, outputSampleRate_);
        }
        const uint32_t handedNow = h.handed[k].load();
        const int16_t* data = k ? buffer1_.get() : buffer0_.get();
        // The whole buffer, also after the last, shorter chunk.
        if (!data || !QueueWaveBuffer(data, outputBufferSize_, false, token.Name())) {
            // Nothing will play it, so nothing would return the token: give it back now.
            token.Release();
        }
        h.taken[k].store(handedNow);
        h.next.store(k ^ 1);
        h.Bump();
        std::this_thread::yield();
    }
    if (!h.deviceOpened.load()) return;
    if (h.drain.load()) {
        // Two buffers may still be queued; allow for both and a busy system.
        const uint32_t channels = stereoOut_ ? 2 : 1;
        const uint64_t rate = outputSampleRate_ ? outputSampleRate_ : 1;
        const uint64_t ms = 2000 * uint64_t(outputBufferSize_) / channels / rate + 2000;
        WaitWaveDeviceIdle(milliseconds(ms));
    }
    CloseWaveDevice();
}

} // namespace hx
