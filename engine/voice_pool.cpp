/*
 * Tracks voices by slot index in fixed arrays: a linked list holds the sounding ones and a stack
 * the free ones, its top at free_ - 1. Take only peeks at that top and Add pops it, so no other
 * slot may land on top in between. Between calls, sounding_ plus free_ equals capacity_. A voice
 * ends in two steps: Finish marks it, then Retire unlinks it and pushes its slot.
 */
#include "engine/voice_pool.h"

namespace hx {

void VoicePool::Allocate(uint32_t capacity) {
    Free();
    voices_ = std::make_unique<CActiveVoice[]>(capacity);
    slots_ = std::make_unique<Slot[]>(capacity);
    freeList_ = std::make_unique<int[]>(capacity);
    capacity_ = capacity;
    Clear();
}

// Clear walks the arrays up to capacity_, so it has to run before they are dropped.
void VoicePool::Free() {
    Clear();
    voices_.reset();
    slots_.reset();
    freeList_.reset();
    capacity_ = free_ = 0;
}

void VoicePool::Clear() {
    for (uint32_t i = 0; i < capacity_; ++i) {
        voices_[i].Release();
        slots_[i] = Slot{};
    }
    free_ = capacity_;
    for (uint32_t i = 0; i < capacity_; ++i)
        freeList_[i] = int(capacity_ - 1 - i); // slot 0 is taken first
    sounding_ = finished_ = 0;
    head_ = kNone;
    started_ = 0;
}

CActiveVoice* VoicePool::Take() {
    if (free_ == 0) return nullptr;
    return &voices_[size_t(freeList_[free_ - 1])];
}

void VoicePool::Add(CActiveVoice* voice, uint32_t start) {
    const int i = IndexOf(voice);
    --free_; // Take handed out the top of the free slots
    Slot& s = slots_[size_t(i)];
    s.prev = kNone;
    s.next = head_;
    if (head_ != kNone) slots_[size_t(head_)].prev = i;
    head_ = i;
    s.order = started_++;
    s.start = start;
    s.finished = false;
    ++sounding_;
}

void VoicePool::GiveBack(CActiveVoice* voice) {
    voice->Release(); // it stays on the free slots: Take returns it again
}

void VoicePool::Unlink(int i) {
    Slot& s = slots_[size_t(i)];
    if (s.prev != kNone)
        slots_[size_t(s.prev)].next = s.next;
    else
        head_ = s.next;
    if (s.next != kNone) slots_[size_t(s.next)].prev = s.prev;
    s.prev = s.next = kNone;
    --sounding_;
}

bool VoicePool::RetireOldest() {
    int oldest = kNone;
    for (int i = head_; i != kNone; i = slots_[size_t(i)].next) {
        const Slot& s = slots_[size_t(i)];
        if (s.finished) continue; // already on its way out
        if (oldest == kNone) {
            oldest = i;
            continue;
        }
        const Slot& o = slots_[size_t(oldest)];
        // The order settles equal starts: of starts 100, 100 and 400 with orders 0, 1 and 2, order
        // 0 is chosen.
        if (s.start < o.start || (s.start == o.start && s.order < o.order)) oldest = i;
    }
    if (oldest == kNone) return false;
    Unlink(oldest);
    voices_[size_t(oldest)].Release();
    // Below the top of the free slots, which is the voice Take handed out.
    if (free_ > 0) {
        // With free slots [5, 2] and slot 7 retired, the stack becomes [5, 7, 2], so 2 is still
        // the one Add pops.
        freeList_[free_] = freeList_[free_ - 1];
        freeList_[free_ - 1] = oldest;
    } else {
        // The pool was full, so the next Take returns this slot.
        freeList_[free_] = oldest;
    }
    ++free_;
    return true;
}

void VoicePool::Finish(CActiveVoice* voice) {
    Slot& s = slots_[size_t(IndexOf(voice))];
    voice->remaining = 0;
    voice->Release();
    // A second Finish on the same voice must not count it again, or Live would come out too low.
    if (!s.finished) ++finished_;
    s.finished = true;
}

uint32_t VoicePool::Retire() {
    if (finished_ == 0) return 0;
    uint32_t retired = 0;
    for (int i = head_; i != kNone;) {
        // Read before Unlink, which resets the slot's links and would end the walk early.
        const int next = slots_[size_t(i)].next;
        if (slots_[size_t(i)].finished) {
            slots_[size_t(i)].finished = false;
            Unlink(i);
            freeList_[free_++] = i;
            ++retired;
        }
        i = next;
    }
    finished_ = 0;
    return retired;
}

} // namespace hx
