// The in-memory form of a loaded MIDI file: one track record per track, each with its
// stored events (times and note durations already in output samples), and the two maps
// that convert between ticks, output samples and measure/beat/tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hx {

// One stored event. Note-offs (and note-ons of velocity 0) are never stored: their
// effect is folded into the duration of the note-on they end.
struct MidiEvent {
    uint32_t time = 0;     // output sample of the event
    uint32_t duration = 0; // note-on only: output samples until the note ends
    uint8_t status = 0;    // running status applied
    uint16_t data1 = 0;    // key, controller, program, pressure, 14-bit bend or meta type
    uint16_t data2 = 0;    // velocity, pressure or value for 8n, 9n, An, Bn
    uint16_t measure = 1;  // 1-based
    uint16_t beat = 1;     // 1-based
    uint16_t tick = 0;     // 0-based, within the beat
};

struct MidiTrack {
    const uint8_t* data = nullptr; // start of the event bytes; valid only while loading
    uint32_t length = 0;           // byte length of the chunk's event data (as read)
    std::string label;             // "NN " followed by the track-name texts
    uint32_t eventCount = 0;       // == events.size()
    std::vector<MidiEvent> events; // its buffer may be kept from an earlier load
};

// The result of parsing one event while loading.
struct ParsedEvent {
    uint32_t delta = 0; // ticks
    uint8_t status = 0;
    uint16_t data1 = 0;
    uint16_t data2 = 0;
    uint32_t dataLength = 0;       // meta and system-exclusive events
    const uint8_t* data = nullptr; // meta and system-exclusive events
};

struct TempoRecord {
    uint32_t tick = 0;
    uint32_t sampleTime = 0; // output samples at that tick
    double samplesPerTick = 0.0;
};

struct TimeSigRecord {
    uint32_t tick = 0;
    uint16_t measure = 0;   // 0-based, at that tick
    uint16_t beat = 0;      // 0-based
    uint32_t remainder = 0; // ticks into that beat
    uint16_t ticksPerBeat = 0;
    uint16_t ticksPerMeasure = 0;
};

// Measure, beat and tick of a position (measure and beat 1-based).
struct Mbt {
    uint16_t measure = 1;
    uint16_t beat = 1;
    uint16_t tick = 0;
};

constexpr int kMaxTracks = 64;

} // namespace hx
