/*
 * Builds the bytes of a MIDI file from events given in any order. The methods of MidiTrackWriter
 * encode each event without its delta and store it with its absolute tick and a rank. Chunk sorts
 * them and turns ticks into deltas, so a track's events must be added before it is called.
 * MidiFileBytes puts the header in front of the track chunks.
 */
#include "engine/midi_writer.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cmath>

namespace hx {

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v & 0xFF));
    return s;
}

int Clamp7(int v) {
    return std::clamp(v, 0, 127);
}

} // namespace

void MidiTrackWriter::Add(uint32_t tick, int rank, std::string bytes) {
    events_.push_back({tick, rank, std::move(bytes)});
}

void MidiTrackWriter::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
    // Velocity stays at 1 or more because a note-on of velocity 0 counts as a release. The channel
    // is not clamped: outside 0 to 15 it would change the status kind.
    Add(tick, kOn, Bytes({0x90 | channel, Clamp7(key), std::clamp(velocity, 1, 127)}));
    Add(tick + length, kOff, Bytes({0x80 | channel, Clamp7(key), 64}));
}

void MidiTrackWriter::Control(uint32_t tick, int channel, int controller, int value) {
    Add(tick, kOther, Bytes({0xB0 | channel, Clamp7(controller), Clamp7(value)}));
}

void MidiTrackWriter::Program(uint32_t tick, int channel, int program) {
    Add(tick, kOther, Bytes({0xC0 | channel, Clamp7(program)}));
}

void MidiTrackWriter::PitchBend(uint32_t tick, int channel, int bend) {
    // Shifts the bend to 0..16383, low seven bits first: a bend of 0 becomes 8192, sent as 0 and
    // 64.
    const int v = std::clamp(bend, -8192, 8191) + 8192;
    Add(tick, kOther, Bytes({0xE0 | channel, v & 0x7F, v >> 7}));
}

void MidiTrackWriter::Tempo(uint32_t tick, double beatsPerMinute) {
    // Microseconds per quarter note: 120 beats give 500000. The count has three bytes, so tempos
    // below about 3.58 do not fit.
    const auto micros = static_cast<uint32_t>(std::lround(60000000.0 / beatsPerMinute));
    std::string s = Bytes({0xFF, 0x51, 0x03});
    AppendBe(s, micros, 3);
    Add(tick, kOther, std::move(s));
}

void MidiTrackWriter::TimeSignature(uint32_t tick, int numerator, int denominatorPower,
                                    int clocksPerClick) {
    // The denominator is a power of two: 6/8 is passed as 6 and 3.
    Add(tick, kOther, Bytes({0xFF, 0x58, 0x04, numerator, denominatorPower, clocksPerClick, 8}));
}

void MidiTrackWriter::Name(std::string_view text) {
    Add(0, kOther, MidiMetaEvent(0x03, text));
}

uint32_t MidiTrackWriter::LastTick() const {
    uint32_t last = 0;
    for (const Event& e : events_)
        last = std::max(last, e.tick);
    return last;
}

std::string MidiTrackWriter::Chunk(uint32_t end) const {
    std::vector<const Event*> order;
    for (const Event& e : events_)
        order.push_back(&e);
    // Stable, so events of equal tick and rank keep the order they were added in.
    std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) {
        return a->tick != b->tick ? a->tick < b->tick : a->rank < b->rank;
    });
    std::string data;
    uint32_t now = 0;
    for (const Event* e : order) {
        // The sort keeps this difference from wrapping: ticks 0, 96, 96 give deltas 0, 96, 0.
        data += MidiVarLength(e->tick - now);
        data += e->bytes;
        now = e->tick;
    }
    // An end before the last event gives a delta of 0.
    data += MidiVarLength(std::max(end, now) - now);
    data += MidiMetaEvent(0x2F, {});
    return MidiTrackChunk(data);
}

std::string MidiFileBytes(uint16_t division, const std::vector<MidiTrackWriter>& tracks) {
    std::string file = MidiHeaderChunk(1, static_cast<uint16_t>(tracks.size()), division);
    // The latest tick of all tracks, so that they end together.
    uint32_t end = 0;
    for (const auto& t : tracks)
        end = std::max(end, t.LastTick());
    for (const auto& t : tracks)
        file += t.Chunk(end);
    return file;
}

std::string MidiVarLength(uint32_t value) {
    char groups[5];
    int n = 0;
    // Runs once even for 0, which needs one byte. Groups come out lowest first and are written in
    // reverse: 200 gives 0x81 0x48.
    do {
        groups[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    std::string out;
    while (n > 1)
        out.push_back(static_cast<char>(groups[--n] | 0x80));
    out.push_back(groups[0]);
    return out;
}

std::string MidiHeaderChunk(uint16_t format, uint16_t tracks, uint16_t division,
                            std::string_view extra) {
    std::string chunk = "MThd";
    // Counts the three 16-bit fields and extra, not the id or the length itself.
    AppendBe(chunk, static_cast<uint32_t>(6 + extra.size()), 4);
    AppendBe(chunk, format, 2);
    AppendBe(chunk, tracks, 2);
    AppendBe(chunk, division, 2);
    chunk.append(extra);
    return chunk;
}

std::string MidiTrackChunk(std::string_view events) {
    std::string chunk = "MTrk";
    AppendBe(chunk, static_cast<uint32_t>(events.size()), 4);
    chunk.append(events);
    return chunk;
}

std::string MidiMetaEvent(int type, std::string_view data) {
    std::string event = Bytes({0xFF, type});
    event += MidiVarLength(static_cast<uint32_t>(data.size()));
    event.append(data);
    return event;
}

} // namespace hx
