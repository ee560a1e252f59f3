// The notes of one track still sounding while the loader walks it, so that each note's
// duration is settled when the walk reaches the event that ends it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace hx {

// The notes of one track still sounding while the loader walks it: per channel and key a list
// of the records of their note-ons. A note ends as FindNoteEnd says: at the first release of
// its key while the channel's pedal is up, or else at the pedal's release after that; every
// note that sounds on a channel sees the same pedal values, so one walk settles them all.
// Every list is empty again after EndAll, so one object serves every track of every load.
class MidiOpenNotes {
public:
    MidiOpenNotes() {
        for (auto& channel : head_)
            std::fill(std::begin(channel), std::end(channel), kNone);
    }
    void Open(int channel, int key, uint32_t record) {
        uint32_t i = free_;
        if (i == kNone) {
            i = uint32_t(pool_.size());
            pool_.push_back({});
        } else {
            free_ = pool_[i].next;
        }
        pool_[i] = {record, head_[channel][key], false};
        head_[channel][key] = i;
        ++open_[channel];
    }
    // A release of key: its notes end with the pedal up, else they wait for the pedal.
    template <class End> void Release(int channel, int key, bool pedalDown, End end) {
        if (!pedalDown) {
            EndWhere(
                channel, key, [](const Note&) { return true; }, end);
            return;
        }
        for (uint32_t i = head_[channel][key]; i != kNone; i = pool_[i].next) {
            if (!pool_[i].pending) ++pending_[channel];
            pool_[i].pending = true;
        }
    }
    // The pedal came up: the released notes of the channel end.
    template <class End> void PedalUp(int channel, End end) {
        for (int key = 0; key < 256 && pending_[channel] > 0; ++key)
            EndWhere(
                channel, key, [](const Note& n) { return n.pending; }, end);
    }
    // Empties every list without ending a note (after a load that stopped part way).
    void Reset() {
        EndAll([](uint32_t) {});
    }
    template <class End> void EndAll(End end) {
        for (int channel = 0; channel < 16; ++channel)
            for (int key = 0; key < 256 && open_[channel] > 0; ++key)
                EndWhere(
                    channel, key, [](const Note&) { return true; }, end);
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Note {
        uint32_t record = 0;
        uint32_t next = kNone;
        bool pending = false;
    };
    template <class Which, class End> void EndWhere(int channel, int key, Which which, End end) {
        uint32_t* link = &head_[channel][key];
        while (*link != kNone) {
            const uint32_t i = *link;
            if (!which(pool_[i])) {
                link = &pool_[i].next;
                continue;
            }
            end(pool_[i].record);
            if (pool_[i].pending) --pending_[channel];
            --open_[channel];
            *link = pool_[i].next;
            pool_[i].next = free_;
            free_ = i;
        }
    }

    uint32_t head_[16][256];
    int pending_[16] = {};
    int open_[16] = {};
    std::vector<Note> pool_;
    uint32_t free_ = kNone;
};

} // namespace hx
