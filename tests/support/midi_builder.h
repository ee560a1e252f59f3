// Builds Standard MIDI Files in memory for tests and seed corpora, so that each test shows
// its input event by event:
//   MidiBuilder midi(1, 96);
//   midi.AddTrack().Tempo(0, 500000).EndOfTrack();
//   midi.AddTrack().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
//   std::string bytes = midi.Build();
// Channels are 0-based. With Running(true) a channel event whose status equals the last
// status written by the track omits its status byte; AssumeStatus() sets that status, to
// continue the running status of the previous track.
#pragma once

#include "engine/midi_writer.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace hx::test {

inline std::string Vlq(uint32_t value) {
    return MidiVarLength(value);
}

inline std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

class TrackBuilder {
public:
    TrackBuilder& Running(bool on) {
        running_ = on;
        return *this;
    }
    TrackBuilder& AssumeStatus(uint8_t status) {
        last_ = status;
        return *this;
    }

    TrackBuilder& NoteOn(uint32_t delta, int ch, int key, int velocity) {
        return Channel(delta, 0x90, ch, {key, velocity});
    }
    TrackBuilder& NoteOff(uint32_t delta, int ch, int key, int velocity = 64) {
        return Channel(delta, 0x80, ch, {key, velocity});
    }
    TrackBuilder& PolyPressure(uint32_t delta, int ch, int key, int pressure) {
        return Channel(delta, 0xA0, ch, {key, pressure});
    }
    TrackBuilder& Control(uint32_t delta, int ch, int controller, int value) {
        return Channel(delta, 0xB0, ch, {controller, value});
    }
    TrackBuilder& Program(uint32_t delta, int ch, int program) {
        return Channel(delta, 0xC0, ch, {program});
    }
    TrackBuilder& Pressure(uint32_t delta, int ch, int pressure) {
        return Channel(delta, 0xD0, ch, {pressure});
    }
    // value 0 .. 16383, centre 8192
    TrackBuilder& Bend(uint32_t delta, int ch, int value) {
        return Channel(delta, 0xE0, ch, {value & 0x7F, (value >> 7) & 0x7F});
    }

    TrackBuilder& Meta(uint32_t delta, int type, const std::string& data) {
        bytes_ += Vlq(delta) + MidiMetaEvent(type, data);
        last_ = 0xFF;
        return *this;
    }
    TrackBuilder& Text(uint32_t delta, const std::string& text) { return Meta(delta, 1, text); }
    TrackBuilder& TrackName(uint32_t delta, const std::string& name) {
        return Meta(delta, 3, name);
    }
    TrackBuilder& Tempo(uint32_t delta, uint32_t usPerQuarter) {
        return Meta(delta, 0x51,
                    {char(usPerQuarter >> 16), char(usPerQuarter >> 8), char(usPerQuarter)});
    }
    // numerator, power-of-two denominator, MIDI clocks per click, 32nds per quarter
    TrackBuilder& TimeSig(uint32_t delta, int nn, int dd, int cc = 24, int bb = 8) {
        return Meta(delta, 0x58, {char(nn), char(dd), char(cc), char(bb)});
    }
    TrackBuilder& EndOfTrack(uint32_t delta = 0) { return Meta(delta, 0x2F, ""); }
    TrackBuilder& SysEx(uint32_t delta, const std::string& data, int status = 0xF0) {
        bytes_ += Vlq(delta) + char(status) + Vlq(uint32_t(data.size())) + data;
        last_ = uint8_t(status);
        return *this;
    }
    // Bytes written as they are (for broken or unusual events).
    TrackBuilder& Raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }

    const std::string& Bytes() const { return bytes_; }

private:
    TrackBuilder& Channel(uint32_t delta, int kind, int ch, std::vector<int> data) {
        uint8_t status = uint8_t(kind | (ch & 0x0F));
        bytes_ += Vlq(delta);
        if (!running_ || status != last_) bytes_ += char(status);
        for (int d : data)
            bytes_ += char(d);
        last_ = status;
        return *this;
    }

    std::string bytes_;
    bool running_ = false;
    uint8_t last_ = 0;
};

class MidiBuilder {
public:
    explicit MidiBuilder(uint16_t format = 1, uint16_t division = 96)
        : format_(format), division_(division) {}

    TrackBuilder& AddTrack() { return tracks_.emplace_back(); }
    TrackBuilder& Track(size_t i) { return tracks_[i]; }

    // The division word as written (two bytes, most significant first).
    MidiBuilder& DivisionBytes(uint8_t hi, uint8_t lo) {
        division_ = uint16_t((hi << 8) | lo);
        return *this;
    }
    // Header fields as written, when they should differ from the tracks added.
    MidiBuilder& DeclaredTracks(uint16_t count) {
        declared_ = count;
        return *this;
    }
    MidiBuilder& ExtraHeaderBytes(const std::string& bytes) {
        extraHeader_ = bytes;
        return *this;
    }

    std::string Header() const {
        uint16_t count = declared_ >= 0 ? uint16_t(declared_) : uint16_t(tracks_.size());
        return MidiHeaderChunk(format_, count, division_, extraHeader_);
    }
    static std::string Chunk(const std::string& events) { return MidiTrackChunk(events); }
    std::string Build() const {
        std::string out = Header();
        for (const TrackBuilder& t : tracks_)
            out += Chunk(t.Bytes());
        return out;
    }

private:
    uint16_t format_;
    uint16_t division_;
    int declared_ = -1;
    std::string extraHeader_;
    std::deque<TrackBuilder> tracks_; // stable references while adding
};

} // namespace hx::test
