// The player thread's shared state, and the document's real-time operations, which hand
// over to its player (engine/player.h).
#include "engine/realtime_thread.h"

#include "engine/player.h"
#include "engine/tovo_doc.h"

namespace hx {
RealtimeThreadHandle::RealtimeThreadHandle(bool suspended)
    : state(suspended ? kParked : kRunning) {}

// A thread cannot join itself, so when the last owner is the player thread it is detached.
RealtimeThreadHandle::~RealtimeThreadHandle() {
    if (!thread.joinable()) return;
    Stop(false);
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

// The player reads epoch before it checks its state, so a change made in between ends its wait at
// once.
void RealtimeThreadHandle::Bump() {
    epoch.fetch_add(1, std::memory_order_acq_rel);
    epoch.notify_all();
}

// Unequal counters mean a buffer was handed over but not yet taken. When both are waiting, next
// decides, which keeps them in turn; -1 means neither is.
int RealtimeThreadHandle::Pending() const {
    int k = next.load() & 1;
    if (handed[k].load() != taken[k].load()) return k;
    if (handed[k ^ 1].load() != taken[k ^ 1].load()) return k ^ 1;
    return -1;
}

// Evening the counters writes off earlier hand-overs, so the player starts with the buffer now
// being filled. active comes last, once the rest is set.
void RealtimeThreadHandle::Join(int fillBuffer) {
    for (int k = 0; k < 2; ++k)
        taken[k].store(handed[k].load());
    next.store(fillBuffer & 1);
    active.store(true);
}

// drain is stored before exit because the player reads it as soon as it sees exit.
void RealtimeThreadHandle::Stop(bool drainFirst) {
    drain.store(drainFirst);
    exit.store(true);
    state.store(kRunning); // a parked player must run to see the end
    Bump();
}

void CTovoDoc::SyncPlayerFormat() {
    player_.SetFormat(stereoOut_ != 0, outputSampleRate_, outputBufferSize_, strictLocking_ != 0);
}

void CTovoDoc::StartRealtimeThread(bool suspended) {
    SyncPlayerFormat();
    player_.Start(suspended);
}

void CTovoDoc::SuspendRealtimeThread() {
    player_.Suspend();
}

// The format is refreshed first, so the player wakes to current values.
void CTovoDoc::ResumeRealtimeThread() {
    SyncPlayerFormat();
    player_.Resume();
}

void CTovoDoc::EndRealtimeThread() {
    player_.End();
}

void CTovoDoc::RealtimeThread() {
    player_.Play();
}

void CTovoDoc::SwitchBuffers() {
    SyncPlayerFormat();
    player_.SwitchBuffers(realtimePossible_ != 0);
}

} // namespace hx
