// The player: its buffers and tokens, the render's side of the hand-over and the player
// thread's loop (the protocol is described in realtime_thread.h).
#include "engine/player.h"

#include "audio/wave_device.h"
#include "engine/realtime_thread.h"
#include "platform/tokens.h"

#include <chrono>
#include <new>
#include <system_error>

namespace hx {
namespace {

using std::chrono::milliseconds;

// The player waits for a token in slices, so that an end or a pause reaches it.
constexpr milliseconds kTokenSlice{20};

} // namespace

Player::Player() {
    tokens_[0] = CreateToken("TovoBuf0", 1, 1);
    tokens_[1] = CreateToken("TovoBuf1", 1, 1);
}

Player::~Player() {
    thread_.reset(); // ends a player that still runs
}

void Player::SetFormat(bool stereo, uint32_t rate, uint32_t bufferSamples, bool strictLocking) {
    stereo_.store(stereo);
    rate_.store(rate);
    bufferSamples_.store(bufferSamples);
    strictLocking_.store(strictLocking);
}

bool Player::AllocateBuffers(size_t samples) {
    buffer0_.reset(new (std::nothrow) int16_t[samples]());
    buffer1_.reset(new (std::nothrow) int16_t[samples]());
    if (HasBuffers()) return true;
    FreeBuffers();
    return false;
}

void Player::FreeBuffers() {
    buffer0_.reset();
    buffer1_.reset();
    fillBuffer_ = nullptr;
}

void Player::BeginPass(bool handOver) {
    fillBuffer_ = buffer0_.get();
    bufferSwitch_ = 0;
    if (handOver) tokens_[0]->Acquire(); // the render owns the buffer it fills
}

void Player::EndPass(bool handOver) {
    if (Running()) End();
    if (handOver) tokens_[bufferSwitch_ & 1]->Release();
}

void Player::Start(bool suspended) {
    if (thread_ || !HasTokens()) return; // no tokens: no real time
    auto handle = std::make_shared<RealtimeThreadHandle>(suspended);
    if (!suspended) handle->Join(bufferSwitch_);
    RealtimeThreadHandle* h = handle.get();
    try {
        h->thread = std::thread([this, h] { PlayBuffers(*h); });
    } catch (const std::system_error&) {
        return; // no thread: the render goes on without sound
    }
    thread_ = std::move(handle);
}

void Player::Suspend() {
    RealtimeThreadHandle* h = thread_.get();
    if (!h) return;
    int running = RealtimeThreadHandle::kRunning;
    if (h->state.compare_exchange_strong(running, RealtimeThreadHandle::kPauseRequested)) h->Bump();
}

void Player::Resume() {
    RealtimeThreadHandle* h = thread_.get();
    // Only a render with its buffers resumes the player (Go shows its busy state before
    // it has them); until then it stays parked.
    if (!h || !HasBuffers()) return;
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

void Player::End() {
    std::shared_ptr<RealtimeThreadHandle> handle = std::move(thread_);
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

void Player::Play() {
    if (thread_) PlayBuffers(*thread_);
}

void Player::SwitchBuffers(bool exchange) {
    const int filled = bufferSwitch_ & 1;
    const int other = filled ^ 1;
    fillBuffer_ = other ? buffer1_.get() : buffer0_.get();
    bufferSwitch_ = other;
    if (!exchange || !HasTokens()) return;
    RealtimeThreadHandle* h = thread_.get();
    if (h) {
        h->coordinated.store(true);
        // The first buffer for a playing player: open the device here, where a failure
        // may be shown (a window system shows messages on its own thread only).
        if (h->active.load() && !h->deviceOpened.load()) {
            OpenWaveDevice(stereo_.load(), rate_.load());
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
    if (strictLocking_.load()) {
        take();
        handOver();
    } else {
        handOver();
        take();
    }
}

// Takes the token of buffer k, or of the other buffer when that one was handed over too
// and its token is free at once (k becomes that buffer); false after a short wait.
bool Player::TakeBufferToken(RealtimeThreadHandle& h, int& k) {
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
void Player::PlayBuffers(RealtimeThreadHandle& h) {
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
            OpenWaveDevice(stereo_.load(), rate_.load());
        }
        const uint32_t handedNow = h.handed[k].load();
        const int16_t* data = k ? buffer1_.get() : buffer0_.get();
        // The whole buffer, also after the last, shorter chunk.
        if (!data || !QueueWaveBuffer(data, bufferSamples_.load(), false, token.Name())) {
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
        const uint32_t channels = stereo_.load() ? 2 : 1;
        const uint64_t rate = rate_.load() ? rate_.load() : 1;
        const uint64_t ms = 2000 * uint64_t(bufferSamples_.load()) / channels / rate + 2000;
        WaitWaveDeviceIdle(milliseconds(ms));
    }
    CloseWaveDevice();
}

} // namespace hx
