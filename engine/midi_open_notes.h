// The notes of one track still sounding while the loader walks it, so that each note's
// duration is settled when the walk reaches the event that ends it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace hx {

// The notes of one track still sounding while the loader walks it: per channel and key a list
// of the records of their note-ons, and per channel the keys that have notes sounding and
// the keys that have notes released under the pedal. A note ends as FindNoteEnd says: at the
// first release of its key while the channel's pedal is up, or else at the pedal's release
// after that; every note that sounds on a channel sees the same pedal values, so one walk
// settles them all. Every list is empty again after EndAll, so one object serves every
// track of every load.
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
        Mark(sounding_[channel], key);
    }
    // A release of key: its notes end with the pedal up, else they wait for the pedal.
    template <class End> void Release(int channel, int key, bool pedalDown, End end) {
        if (!pedalDown) {
            EndWhere(
                channel, key, [](const Note&) { return true; }, end);
            return;
        }
        // A list holds its newest notes first, and the released ones are the oldest: the
        // marking stops at the first note released before.
        for (uint32_t i = head_[channel][key]; i != kNone && !pool_[i].pending; i = pool_[i].next)
            pool_[i].pending = true;
        if (head_[channel][key] != kNone) Mark(released_[channel], key);
    }
    // The pedal came up: the released notes of the channel end.
    template <class End> void PedalUp(int channel, End end) {
        ForEachKey(released_[channel], [&](int key) {
            EndWhere(
                channel, key, [](const Note& n) { return n.pending; }, end);
        });
    }
    // Empties every list without ending a note (after a load that stopped part way).
    void Reset() {
        EndAll([](uint32_t) {});
    }
    template <class End> void EndAll(End end) {
        for (int channel = 0; channel < 16; ++channel)
            ForEachKey(sounding_[channel], [&](int key) {
                EndWhere(
                    channel, key, [](const Note&) { return true; }, end);
            });
    }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Note {
        uint32_t record = 0;
        uint32_t next = kNone;
        bool pending = false;
    };
    using Keys = uint64_t[4]; // one bit a key

    static void Mark(Keys& keys, int key) { keys[key >> 6] |= uint64_t{1} << (key & 63); }
    static void Unmark(Keys& keys, int key) { keys[key >> 6] &= ~(uint64_t{1} << (key & 63)); }
    // Calls f(key) for the keys marked when the call begins, in rising order.
    template <class F> static void ForEachKey(const Keys& keys, F f) {
        for (int word = 0; word < 4; ++word)
            for (uint64_t bits = keys[word]; bits != 0; bits &= bits - 1)
                f(word * 64 + __builtin_ctzll(bits));
    }
    // Ends the notes of key that which selects; afterwards none of its notes is released
    // under the pedal (those were all selected), or none sounds at all.
    template <class Which, class End> void EndWhere(int channel, int key, Which which, End end) {
        uint32_t* link = &head_[channel][key];
        while (*link != kNone) {
            const uint32_t i = *link;
            if (!which(pool_[i])) {
                link = &pool_[i].next;
                continue;
            }
            end(pool_[i].record);
            *link = pool_[i].next;
            pool_[i].next = free_;
            free_ = i;
        }
        Unmark(released_[channel], key);
        if (head_[channel][key] == kNone) Unmark(sounding_[channel], key);
    }

    uint32_t head_[16][256];
    Keys sounding_[16] = {};
    Keys released_[16] = {};
    std::vector<Note> pool_;
    uint32_t free_ = kNone;
};

} // namespace hx
