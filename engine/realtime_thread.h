// Real-time output of a render: the player thread that hands the render's two 16-bit
// buffers to the wave device in turn, and the render's side of the hand-over. Buffer k is
// owned through its token ("TovoBuf0", "TovoBuf1"): the render holds it while it fills the
// buffer, the player takes it when the buffer is ready and queues the buffer, and the
// device's completion returns it once the buffer has played.
//
// The CTovoDoc operations (tovo_doc.h), all called on the render's thread:
//   RenderPass, at the start (after taking "TovoBuf0", with sound on):
//       HasRealtimeThread() ? ResumeRealtimeThread() : StartRealtimeThread(false)
//   after each chunk:  SwitchBuffers()   (the fill buffer and bufferSwitch_ flip, and the
//       tokens are exchanged in the strict-locking order; exchanging them by hand instead
//       works, but then a fast render can overrun the player)
//   at the end:  if (HasRealtimeThread()) EndRealtimeThread();  then release the token the
//       render holds. EndRealtimeThread returns once the player has played what it was
//       handed (unless sound was off), closed the device and ended: the buffers may go.
//   Sound off: SuspendRealtimeThread(). Sound on: ResumeRealtimeThread(), or
//       StartRealtimeThread(true) and, while busy, ResumeRealtimeThread().
// Suspending never stops the player while it holds a token: it parks only where it holds
// none, and while parked the render does not wait for it. On resuming it joins at the
// buffer the render is filling. The device opens with the first buffer handed over (in
// SwitchBuffers, on the render's thread, where its messages may be shown), so a stereo
// setting changed by the output file after the start still holds; the player closes it
// when it ends.
// `harmolith render --play` needs nothing else: SetSoundOn(true) before Go.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace hx {

// The player's state, shared by the render's thread and the player.
class RealtimeThreadHandle {
public:
    // Pausing: Running -> PauseRequested (Sound off) -> Parking -> Parked (the player, where
    // it holds no token); resuming from Parked rejoins, from PauseRequested simply goes on.
    enum State : int { kRunning, kPauseRequested, kParking, kParked };

    explicit RealtimeThreadHandle(bool suspended);
    ~RealtimeThreadHandle(); // ends the player at once if it still runs
    RealtimeThreadHandle(const RealtimeThreadHandle&) = delete;
    RealtimeThreadHandle& operator=(const RealtimeThreadHandle&) = delete;

    // Wakes everything waiting for a change of the state below.
    void Bump();
    // Waits, holding no lock, until ready() holds; ready is checked after every change.
    template <class Ready> void WaitFor(Ready ready) {
        for (;;) {
            uint32_t seen = epoch.load(std::memory_order_acquire);
            if (ready()) return;
            epoch.wait(seen, std::memory_order_acquire);
        }
    }
    // Buffer with a hand-over the player has not taken (the expected one first), or -1.
    int Pending() const;
    // On starting or resuming: the player joins at the buffer the render fills.
    void Join(int fillBuffer);
    void Stop(bool drain);

    std::thread thread;
    std::atomic<int> state;
    std::atomic<bool> active{false};      // the render waits for the player to take buffers
    std::atomic<bool> coordinated{false}; // the render hands over with SwitchBuffers
    std::atomic<bool> exit{false};
    std::atomic<bool> drain{false};        // on exit, play what was handed over first
    std::atomic<bool> deviceOpened{false}; // the device was opened for this player
    std::atomic<uint32_t> handed[2] = {0, 0};
    std::atomic<uint32_t> taken[2] = {0, 0};
    std::atomic<int> next{0};
    std::atomic<uint32_t> epoch{0};
};

} // namespace hx
