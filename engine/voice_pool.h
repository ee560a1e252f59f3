// VoicePool: the sounding voices of a render in storage sized once, when a Go starts, so
// that starting and ending voices while the mix runs allocates and frees nothing. The
// sounding voices form a list, newest first (the order in which they are mixed); a voice
// that ends is only marked while the mix runs and goes back to the free slots when the
// track's mix is done (Retire). A render that limits its voices makes room with
// RetireOldest, which ends the voice that has sounded longest.
#pragma once

#include "engine/active_voice.h"

#include <cstdint>
#include <memory>

namespace hx {

class VoicePool {
public:
    static constexpr int kNone = -1;

    // Room for capacity voices, all free; the voices of before are released.
    void Allocate(uint32_t capacity);
    void Free(); // releases every voice and the storage
    uint32_t Capacity() const { return capacity_; }
    uint32_t Sounding() const { return sounding_; }         // in the list, marked ones too
    uint32_t Live() const { return sounding_ - finished_; } // not marked
    bool Empty() const { return sounding_ == 0; }
    bool Full() const { return free_ == 0; }

    // A free slot's voice to start, or null when the pool is full (or not allocated). It
    // joins the list only through Add, the next call on the pool.
    CActiveVoice* Take();
    // The voice from Take joins the list at its front, started at output sample `start`.
    void Add(CActiveVoice* voice, uint32_t start);
    // A voice from Take that is not to sound goes back to the free slots.
    void GiveBack(CActiveVoice* voice);
    // Ends the voice that has sounded longest (the earliest start; of those, the one
    // started first) and frees its slot; false when none sounds. A voice from Take stays
    // the one that Add expects.
    bool RetireOldest();

    // The list, newest first.
    CActiveVoice* First() const { return At(head_); }
    CActiveVoice* Next(const CActiveVoice* voice) const {
        return At(slots_[size_t(IndexOf(voice))].next);
    }

    // Marks a voice whose time is up: it lets go of its sample at once and leaves the list
    // at the next Retire.
    void Finish(CActiveVoice* voice);
    // Returns the marked voices to the free slots; the count retired.
    uint32_t Retire();
    void Clear(); // every voice released and free

private:
    struct Slot {
        int prev = kNone, next = kNone;
        uint64_t order = 0; // start sequence
        uint32_t start = 0;
        bool finished = false;
    };
    CActiveVoice* At(int i) const { return i == kNone ? nullptr : &voices_[size_t(i)]; }
    int IndexOf(const CActiveVoice* voice) const { return int(voice - voices_.get()); }
    void Unlink(int i);

    std::unique_ptr<CActiveVoice[]> voices_;
    std::unique_ptr<Slot[]> slots_;
    std::unique_ptr<int[]> freeList_;
    uint32_t capacity_ = 0;
    uint32_t free_ = 0;
    uint32_t sounding_ = 0;
    uint32_t finished_ = 0;
    int head_ = kNone;
    uint64_t started_ = 0;
};

} // namespace hx
