// Reading single events from a track chunk: ParseEvent and FindNoteEnd.
#include "engine/midi_song.h"

#include <bit>
#include <cstring>

namespace hx {
namespace {

constexpr int kMaxVlqBytes = 4;

bool ReadByte(MidiCursor& c, uint8_t& b) {
    if (c.pos >= c.end) return c.ok = false;
    b = *c.pos++;
    return true;
}

// At most four bytes: the fourth ends the quantity whatever its top bit says.
bool ReadVlq(MidiCursor& c, uint32_t& value) {
    value = 0;
    for (int i = 0; i < kMaxVlqBytes; ++i) {
        uint8_t b;
        if (!ReadByte(c, b)) return false;
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80)) break;
    }
    return true;
}

// Length-prefixed data of a meta or system-exclusive event; it must lie inside the chunk.
bool ReadBlock(MidiCursor& c, ParsedEvent& e) {
    if (!ReadVlq(c, e.dataLength)) return false;
    if (e.dataLength > c.Left()) {
        c.pos = c.end;
        return c.ok = false;
    }
    e.data = c.pos;
    c.pos += e.dataLength;
    return true;
}

// The rest of a system or meta event, from its status on.
bool ReadSystem(MidiCursor& c, ParsedEvent& e) {
    if (e.status == 0xFF) {
        uint8_t a = 0;
        if (!ReadByte(c, a)) return false;
        e.data1 = a;
        return ReadBlock(c, e);
    }
    if (e.status == 0xF0 || e.status == 0xF7) return ReadBlock(c, e);
    return true;
}

// The data bytes after each kind of status (none for a running status below 0x80; system
// and meta events are read by ReadSystem).
constexpr uint8_t kDataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

// The data of a channel event from its data bytes a and b; false for a system or meta
// event, whose data ReadSystem reads. One switch over the kind decides: a fuzzer traces
// every comparison, but not a switch over small values.
bool SetChannelData(ParsedEvent& e, uint8_t a, uint8_t b) {
    switch (e.status >> 4) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
        e.data1 = a;
        e.data2 = b;
        break;
    case 0xC:
    case 0xD:
        e.data1 = a;
        break;
    case 0xE:
        e.data1 = uint16_t(a + 128 * b);
        break;
    case 0xF:
        return false;
    default:
        break;
    }
    return true;
}

bool Stored(const ParsedEvent& e) {
    const int kind = e.status >> 4;
    return kind != 0x8 && !(kind == 0x9 && e.data2 == 0);
}

// Eight bytes that lie inside the chunk, the first in the lowest byte.
uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

} // namespace

bool MidiSong::ParseEvent(MidiCursor& c, ParsedEvent& e) {
    return ReadEvent(c, e) && Stored(e);
}

bool MidiSong::ReadEvent(MidiCursor& c, ParsedEvent& e) {
    e = ParsedEvent{};
    if (c.Left() >= 8) {
        // With eight bytes left no read of a delta, status and channel data can run out:
        // the same event from one word of the chunk.
        const uint64_t w = Word(c.pos);
        // The delta ends at its first byte without the top bit, or at its fourth.
        const uint64_t ends = (~w & 0x80808080u) | 0x80000000u;
        const unsigned bytes = unsigned(__builtin_ctzll(ends)) / 8 + 1;
        const uint32_t groups = uint32_t(((w & 0x7F) << 21) | ((w >> 8 & 0x7F) << 14) |
                                         ((w >> 16 & 0x7F) << 7) | (w >> 24 & 0x7F));
        e.delta = groups >> (7 * (4 - bytes));
        c.pos += bytes;
        uint64_t rest = w >> (8 * bytes);
        // A status byte (top bit set) becomes the running status, else the data follow the
        // delta: with masks, not a branch (a fuzzer traces each comparison of every event).
        const unsigned isStatus = unsigned(rest >> 7) & 1;
        const uint8_t keep = uint8_t(isStatus - 1); // all ones for a data byte
        runningStatus_ = uint8_t((runningStatus_ & keep) | (uint8_t(rest) & ~keep));
        rest >>= 8 * isStatus;
        c.pos += isStatus;
        e.status = runningStatus_;
        if (!SetChannelData(e, uint8_t(rest), uint8_t(rest >> 8))) return ReadSystem(c, e);
        c.pos += kDataBytes[e.status >> 4];
        return true;
    }

    if (!ReadVlq(c, e.delta)) return false;
    if (c.pos < c.end && (*c.pos & 0x80)) runningStatus_ = *c.pos++;
    e.status = runningStatus_;
    const int kind = e.status >> 4;
    if (kind == 0xF) {
        if (!ReadSystem(c, e)) return false;
    } else {
        uint8_t a = 0, b = 0;
        if (kDataBytes[kind] >= 1 && !ReadByte(c, a)) return false;
        if (kDataBytes[kind] >= 2 && !ReadByte(c, b)) return false;
        SetChannelData(e, a, b);
    }
    return true;
}

uint32_t MidiSong::FindNoteEnd(MidiCursor c, int channel, int key, uint8_t sustain) {
    const uint8_t savedStatus = runningStatus_;
    const int noteOff = 0x80 | channel, noteOn = 0x90 | channel, control = 0xB0 | channel;
    bool pending = false;
    uint32_t ticks = 0;
    ParsedEvent e;
    while (c.pos < c.end) {
        ReadEvent(c, e);
        if (!c.ok) break; // a cut-off event is not part of the track
        ticks += e.delta;
        bool release =
            (e.status == noteOff || (e.status == noteOn && e.data2 == 0)) && e.data1 == key;
        if (release) {
            if (sustain == 0) break;
            pending = true;
        } else if (e.status == control && e.data1 == 64) {
            sustain = uint8_t(e.data2);
            if (sustain == 0 && pending) break;
        }
    }
    runningStatus_ = savedStatus;
    return ticks;
}

} // namespace hx
