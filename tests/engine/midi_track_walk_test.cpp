// The two ways a track is read (one walk into the song's buffer, or a count and then a fill
// from the file image) and a song reused from load to load give the same song as a fresh
// one: random files with tempo and time-signature changes, wrapping tick counts, names,
// system-exclusive data, held notes and the pedal, running status, random bytes, cut-off
// files and bad chunk tags. An event reads the same by the word as byte by byte.
#include "midi_builder.h"

#include "engine/midi_song.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace hx {
namespace {

using test::MidiBuilder;
using test::TrackBuilder;

// Everything a load leaves: its result, prompts, warnings, maps, tracks and records, and
// the conversions of the song's end.
std::string Describe(const MidiSong& song, bool loaded, const RecordingPrompts& prompts) {
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line, "loaded %d format %u tracks %u division %u status %u\n",
                  loaded, song.Format(), song.TrackCount(), song.Division(), song.RunningStatus());
    out += line;
    for (const std::string& text : prompts.Texts())
        out += "prompt " + text + "\n";
    for (const std::string& text : song.Warnings())
        out += "warning " + text + "\n";
    for (const TempoRecord& r : song.TempoMap()) {
        std::snprintf(line, sizeof line, "tempo %u %u %.17g\n", r.tick, r.sampleTime,
                      r.samplesPerTick);
        out += line;
    }
    for (const TimeSigRecord& r : song.TimeSigMap()) {
        std::snprintf(line, sizeof line, "signature %u %u %u %u %u %u\n", r.tick, r.measure, r.beat,
                      r.remainder, r.ticksPerBeat, r.ticksPerMeasure);
        out += line;
    }
    for (int t = 0; t < song.TrackCount(); ++t) {
        const MidiTrack& track = song.Track(t);
        std::snprintf(line, sizeof line, "track %d [%s] %u/%zu\n", t, track.label.c_str(),
                      track.eventCount, track.events.size());
        out += line;
        for (const MidiEvent& e : track.events) {
            std::snprintf(line, sizeof line, "  %u+%u %02x %u %u %u:%u:%u\n", e.time, e.duration,
                          e.status, e.data1, e.data2, e.measure, e.beat, e.tick);
            out += line;
        }
    }
    if (loaded) {
        const Mbt end = song.TicksToMbt(song.SamplesToTicks(song.SongLength()));
        std::snprintf(line, sizeof line, "length %u end %u:%u:%u\n", song.SongLength(), end.measure,
                      end.beat, end.tick);
        out += line;
    }
    return out;
}

TrackBuilder RandomTrack(std::mt19937& random, bool conductor) {
    auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    TrackBuilder t;
    t.Running(pick(2) == 0);
    const int events = int(pick(60) == 0 ? 24000 : pick(80)); // some above what a song keeps
    for (int i = 0; i < events; ++i) {
        const uint32_t delta = pick(20) == 0  ? 0x0FFFFFFFu - pick(100) // the tick count wraps
                               : pick(3) == 0 ? 0
                                              : pick(200);
        const int channel = int(pick(3)), key = 60 + int(pick(4));
        switch (pick(conductor ? 12 : 10)) {
        case 0:
        case 1:
            t.NoteOn(delta, channel, key, 1 + int(pick(127)));
            break;
        case 2:
            t.NoteOff(delta, channel, key);
            break;
        case 3:
            t.NoteOn(delta, channel, key, 0);
            break;
        case 4:
            t.Control(delta, channel, 64, pick(2) ? 127 : 0);
            break;
        case 5:
            t.Bend(delta, channel, int(pick(16384)));
            break;
        case 6:
            t.TrackName(delta, std::string(1 + pick(20), char('a' + pick(26))));
            break;
        case 7:
            t.SysEx(delta, std::string(pick(10), '\x11'), pick(2) ? 0xF0 : 0xF7);
            break;
        case 8: { // a few random bytes: odd statuses, data where a status was expected
            std::string bytes;
            for (uint32_t n = 1 + pick(6); n > 0; --n)
                bytes += char(pick(256));
            t.Raw(bytes);
            break;
        }
        case 9:
            t.Program(delta, channel, int(pick(128)));
            break;
        case 10:
            t.Tempo(delta, 1 + pick(0xFFFFFF));
            break;
        default:
            t.TimeSig(delta, 1 + int(pick(12)), int(pick(5)), 1 + int(pick(96)));
            break;
        }
    }
    if (pick(2)) t.EndOfTrack(pick(100));
    return t;
}

std::string RandomFile(std::mt19937& random) {
    auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    const int tracks = 1 + int(pick(5));
    MidiBuilder midi(uint16_t(pick(3)), uint16_t(pick(10) == 0 ? 0 : 1 + pick(960)));
    for (int i = 0; i < tracks; ++i)
        midi.AddTrack() = RandomTrack(random, i == 0);
    if (pick(6) == 0) midi.DeclaredTracks(uint16_t(tracks + 1 + pick(3)));
    std::string bytes = midi.Build();
    switch (pick(6)) {
    case 0: // cut off anywhere after the tag (a shorter file is refused before any reading)
        bytes.resize(4 + pick(uint32_t(bytes.size()) - 3));
        break;
    case 1: { // a bad chunk tag at some track
        const size_t tag = bytes.rfind("MTrk");
        if (tag > 14) bytes[tag] = 'X';
        break;
    }
    case 2: // a byte changed after the header
        if (bytes.size() > 14) bytes[14 + pick(uint32_t(bytes.size() - 14))] = char(pick(256));
        break;
    default:
        break;
    }
    return bytes;
}

TEST(MidiTrackWalkTest, BothWaysAndReusedSongsGiveTheSameSong) {
    RecordingPrompts prompts;
    ScopedPrompts scoped(prompts);
    std::mt19937 random(6);
    MidiSong reused, counted, mixed; // kept from round to round
    counted.SetOnePassTrackLimit(0);
    int loaded = 0, refused = 0, warned = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        const std::string file = RandomFile(random);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()),
                                             file.size());
        const uint32_t rate = round % 3 == 0 ? 7 : 44100;
        // A limit that reads some tracks of the file each way.
        mixed.SetOnePassTrackLimit(uint32_t(random() % (file.size() + 1)));

        auto load = [&](MidiSong& song) {
            prompts.Clear();
            const bool ok = song.Load(bytes, rate);
            return Describe(song, ok, prompts);
        };
        MidiSong fresh;
        const std::string expected = load(fresh);
        ASSERT_EQ(load(reused), expected);
        ASSERT_EQ(load(counted), expected);
        ASSERT_EQ(load(mixed), expected);
        (fresh.Loaded() ? loaded : refused) += 1;
        warned += fresh.Warnings().empty() ? 0 : 1;
    }
    // Whole, partly read and refused files were all compared.
    EXPECT_GT(loaded, 300);
    EXPECT_GT(refused, 30);
    EXPECT_GT(warned, 100);
}

// An event read from a chunk with eight bytes or more left (one word at a time) is the one
// read byte by byte from exactly its own bytes: the same fields, length, result and running
// status, for random bytes with many top bits, long deltas and every status.
TEST(MidiTrackWalkTest, WordAndByteReadsOfAnEventAgree) {
    std::mt19937 random(9);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        MidiSong byWord, byByte; // each with the running status of the events it read
        std::vector<uint8_t> bytes(64 + random() % 200);
        for (uint8_t& b : bytes)
            b = uint8_t(random() % 3 == 0 ? 0x80 | random() : random() % 8 == 0 ? 0 : random());
        MidiCursor c{bytes.data(), bytes.data() + bytes.size()};
        while (c.Left() >= 8) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", byte " << (c.pos - bytes.data()));
            const uint8_t* const at = c.pos;
            ParsedEvent word, byte;
            const bool wordStored = byWord.ParseEvent(c, word);
            if (!c.ok) break; // a block longer than the chunk
            const size_t length = size_t(c.pos - at);
            if (length >= 8) { // a block: read the same way by both
                MidiCursor skip{at, at + length};
                byByte.ParseEvent(skip, byte);
                continue;
            }
            MidiCursor own{at, at + length};
            const bool byteStored = byByte.ParseEvent(own, byte);
            ASSERT_TRUE(own.ok);
            ASSERT_EQ(own.pos, c.pos);
            ASSERT_EQ(byteStored, wordStored);
            ASSERT_EQ(byByte.RunningStatus(), byWord.RunningStatus());
            ASSERT_EQ(byte.delta, word.delta);
            ASSERT_EQ(byte.status, word.status);
            ASSERT_EQ(byte.data1, word.data1);
            ASSERT_EQ(byte.data2, word.data2);
            ASSERT_EQ(byte.dataLength, word.dataLength);
            ASSERT_EQ(byte.data, word.data);
            ++compared;
        }
    }
    EXPECT_GT(compared, 5000);
}

} // namespace
} // namespace hx
