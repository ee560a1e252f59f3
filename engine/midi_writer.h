// A small Standard MIDI File writer for songs made by code: events are added to tracks at
// absolute ticks in any order and written sorted, with note-offs before controller, program
// and meta events, and those before note-ons, when they share a tick.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hx {

class MidiTrackWriter {
public:
    void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
    void Control(uint32_t tick, int channel, int controller, int value);
    void Program(uint32_t tick, int channel, int program);
    void PitchBend(uint32_t tick, int channel, int bend); // -8192 .. 8191
    void Tempo(uint32_t tick, double beatsPerMinute);
    // numerator / 2^denominatorPower, with MIDI clocks per metronome click.
    void TimeSignature(uint32_t tick, int numerator, int denominatorPower, int clocksPerClick);
    void Name(std::string_view text); // track name at tick 0

    uint32_t LastTick() const;
    // The "MTrk" chunk, ending with an end-of-track event at the last tick (or at `end`,
    // when later).
    std::string Chunk(uint32_t end = 0) const;

private:
    enum Rank { kOff = 0, kOther = 1, kOn = 2 };
    struct Event {
        uint32_t tick;
        int rank;
        std::string bytes;
    };
    void Add(uint32_t tick, int rank, std::string bytes);

    std::vector<Event> events_;
};

// A format 1 file of the given tracks (track 0 is the conductor track).
std::string MidiFileBytes(uint16_t division, const std::vector<MidiTrackWriter>& tracks);

// The file's parts, for writers that place each byte themselves (tests, seed corpora).
std::string MidiVarLength(uint32_t value);
// The "MThd" chunk; extra bytes follow the three words and count in its length.
std::string MidiHeaderChunk(uint16_t format, uint16_t tracks, uint16_t division,
                            std::string_view extra = {});
std::string MidiTrackChunk(std::string_view events);        // "MTrk", length, events
std::string MidiMetaEvent(int type, std::string_view data); // FF, type, length, data

} // namespace hx
