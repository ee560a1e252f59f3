// Loading Standard MIDI Files into the job document: header rules, the stored events and
// their durations, the time maps and conversions, labels, the single-track split and the
// bounds rules for broken files.
#include "midi_builder.h"
#include "temp_folder.h"

#include "engine/tovo_doc.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {
namespace {

using test::MidiBuilder;
using test::TrackBuilder;
using namespace std::string_literals;

// At 44100 Hz, 96 ticks per quarter and 120 quarters a minute a tick lasts 229.6875
// samples (exact in binary), a quarter 22050 samples.

class MidiFileTest : public ::testing::Test {
protected:
    bool Open(const std::string& bytes) {
        path_ = folder_.File("song.mid");
        test::WriteFile(path_, bytes);
        return doc_.OnOpenDocument(path_);
    }
    bool Open(const MidiBuilder& midi) { return Open(midi.Build()); }
    // A format 1 file: an empty conductor track and one track with the given events.
    bool OpenTrack(const TrackBuilder& events) {
        MidiBuilder midi;
        midi.AddTrack().EndOfTrack();
        midi.AddTrack() = events;
        return Open(midi);
    }
    std::vector<uint8_t> Statuses(int track) const {
        std::vector<uint8_t> s;
        for (const MidiEvent& e : doc_.Track(track).events)
            s.push_back(e.status);
        return s;
    }

    test::TempFolder folder_;
    std::string path_;
    RecordingPrompts prompts_;
    ScopedPrompts scoped_{prompts_};
    CTovoDoc doc_{CTovoDoc::Bank::Skip};
};

TEST_F(MidiFileTest, LoadsHeaderTracksAndEventRecords) {
    MidiBuilder midi(1, 96);
    midi.AddTrack().TrackName(0, "Conductor").Tempo(0, 500000).EndOfTrack(384);
    midi.AddTrack()
        .Program(0, 3, 5)
        .Control(0, 3, 7, 100)
        .Bend(96, 3, 16383)
        .PolyPressure(0, 3, 60, 33)
        .Pressure(0, 3, 44)
        .NoteOn(0, 3, 60, 90)
        .NoteOff(96, 3, 60)
        .SysEx(0, "\x41\xF7")
        .EndOfTrack(0);
    ASSERT_TRUE(Open(midi));
    EXPECT_TRUE(prompts_.Texts().empty());
    EXPECT_EQ(doc_.MidiFormat(), 1);
    EXPECT_EQ(doc_.TrackCount(), 2);
    EXPECT_EQ(doc_.Division(), 96);
    EXPECT_EQ(doc_.Track(0).label, "00 Conductor");
    EXPECT_EQ(doc_.Track(1).label, "01 ");

    struct Want {
        uint32_t time, duration;
        uint8_t status;
        uint16_t data1, data2, measure, beat, tick;
    };
    const Want want[] = {
        {0, 0, 0xC3, 5, 0, 1, 1, 0},         {0, 0, 0xB3, 7, 100, 1, 1, 0},
        {22050, 0, 0xE3, 16383, 0, 1, 2, 0}, {22050, 0, 0xA3, 60, 33, 1, 2, 0},
        {22050, 0, 0xD3, 44, 0, 1, 2, 0},    {22050, 22050, 0x93, 60, 90, 1, 2, 0},
        {44100, 0, 0xF0, 0, 0, 1, 3, 0},     {44100, 0, 0xFF, 0x2F, 0, 1, 3, 0},
    };
    const MidiTrack& track = doc_.Track(1);
    ASSERT_EQ(track.events.size(), std::size(want));
    EXPECT_EQ(track.eventCount, std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const MidiEvent& e = track.events[i];
        EXPECT_EQ(e.time, want[i].time);
        EXPECT_EQ(e.duration, want[i].duration);
        EXPECT_EQ(e.status, want[i].status);
        EXPECT_EQ(e.data1, want[i].data1);
        if (e.status < 0xC0) {
            EXPECT_EQ(e.data2, want[i].data2);
        }
        EXPECT_EQ(e.measure, want[i].measure);
        EXPECT_EQ(e.beat, want[i].beat);
        EXPECT_EQ(e.tick, want[i].tick);
    }
    // The file image is gone after loading.
    EXPECT_EQ(doc_.Track(0).data, nullptr);
    EXPECT_EQ(doc_.Track(1).data, nullptr);
}

TEST_F(MidiFileTest, SeventyTracksLoadTheFirstSixtyFour) {
    MidiBuilder midi;
    for (int i = 0; i < 70; ++i)
        midi.AddTrack().TrackName(0, "T" + std::to_string(i)).EndOfTrack();
    ASSERT_TRUE(Open(midi));
    EXPECT_EQ(doc_.TrackCount(), 64);
    EXPECT_EQ(doc_.Track(63).label, "63 T63");
    EXPECT_EQ(doc_.TrackMask(), ~uint64_t(1));
}

TEST_F(MidiFileTest, HeaderLengthEightSkipsTheExtraBytes) {
    MidiBuilder midi(1, 120);
    midi.ExtraHeaderBytes("\x12\x34");
    midi.AddTrack().EndOfTrack();
    midi.AddTrack().NoteOn(0, 0, 60, 1).NoteOff(120, 0, 60).EndOfTrack();
    ASSERT_TRUE(Open(midi));
    EXPECT_EQ(doc_.Division(), 120);
    ASSERT_EQ(doc_.TrackCount(), 2);
    EXPECT_EQ(Statuses(1), (std::vector<uint8_t>{0x90, 0xFF}));
    EXPECT_EQ(doc_.Track(1).events[0].duration, 22050u);
}

TEST_F(MidiFileTest, DivisionByteOrder) {
    struct Case {
        uint8_t hi, lo;
        uint16_t division;
    } cases[] = {
        {0x00, 0x60, 96}, {0x0F, 0xFF, 0x0FFF}, {0xE7, 0x28, 0x28E7}, {0x10, 0x00, 0x0010}};
    for (const Case& c : cases) {
        MidiBuilder midi;
        midi.DivisionBytes(c.hi, c.lo);
        midi.AddTrack().EndOfTrack();
        ASSERT_TRUE(Open(midi));
        EXPECT_EQ(doc_.Division(), c.division) << int(c.hi) << " " << int(c.lo);
    }
}

TEST_F(MidiFileTest, BrokenFilesShowTheirMessageAndLeaveNoMidiFile) {
    MidiBuilder good;
    good.AddTrack().EndOfTrack();
    good.AddTrack().EndOfTrack();
    std::string badTag = good.Build();
    badTag.replace(badTag.find("MTrk", 20), 4, "MTrx");
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty file", "", "Not a standard MIDI file"},
        {"short file", "MTh", "Not a standard MIDI file"},
        {"RIFF file", std::string("RIFF\x10\0\0\0RMIDdata", 16), "Not a standard MIDI file"},
        {"second chunk tag", badTag, "Unexpected chunk tag at track 2 (0x4d547278)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(good)); // a loaded file first: a failure must remove it
        prompts_.Clear();
        EXPECT_FALSE(Open(c.bytes));
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(doc_.HasMidiFile());
        EXPECT_EQ(doc_.TrackCount(), 0);
        EXPECT_EQ(doc_.Division(), 0);
    }
    prompts_.Clear();
    std::string missing = folder_.File("missing.mid");
    EXPECT_FALSE(doc_.OnOpenDocument(missing));
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Error opening MIDI file " + missing});
    prompts_.Clear();
    EXPECT_FALSE(doc_.OnOpenDocument(folder_.Path()));
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Error opening MIDI file " + folder_.Path()});
}

// Only a regular file is read as a song: a FIFO, a device or a file larger than a track's
// 32-bit length could block the load or feed it without end. Each is refused at once, by a
// message naming the file, and leaves no song; a sparse file stands in for a huge one.
TEST_F(MidiFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const std::string fifo = folder_.File("pipe.mid"); // no writer: opening must not wait
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = folder_.File("huge.mid");
    MidiBuilder song;
    song.AddTrack().EndOfTrack();
    test::WriteFile(huge, song.Build()); // a song, then zeros up to one byte over the limit
    ASSERT_EQ(truncate(huge.c_str(), off_t(kMaxMidiFileBytes + 1)), 0);
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {fifo, "Error opening MIDI file " + fifo + ": not a regular file"},
        {"/dev/zero", "Error opening MIDI file /dev/zero: not a regular file"},
        {"/dev/null", "Error opening MIDI file /dev/null: not a regular file"},
        {huge, "Error opening MIDI file " + huge +
                   ": larger than 4 GiB, more than this kind of file can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MidiBuilder good;
        good.AddTrack().EndOfTrack();
        ASSERT_TRUE(Open(good));
        prompts_.Clear();
        EXPECT_FALSE(doc_.OnOpenDocument(c.path));
        EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(doc_.HasMidiFile());
    }
    EXPECT_EQ(std::filesystem::file_size(huge), kMaxMidiFileBytes + 1); // never written to
}

// Files cut short or with lying lengths load what is there and never read past the image.
TEST_F(MidiFileTest, BoundsRules) {
    MidiBuilder two;
    two.AddTrack().Tempo(0, 500000).EndOfTrack();
    two.AddTrack().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
    const std::string whole = two.Build();
    const std::string header = two.Header();

    // Track 1's length runs 1000 bytes past the end of the file.
    std::string longChunk = whole;
    size_t second = longChunk.find("MTrk", header.size() + 4);
    uint32_t realLength = uint32_t(whole.size() - second - 8);
    longChunk.replace(second + 4, 4, test::Be32(realLength + 1000));

    // A note-on cut off after its key ends the track there.
    MidiBuilder cut;
    cut.AddTrack().EndOfTrack();
    cut.AddTrack().Raw(TrackBuilder().NoteOn(0, 0, 60, 100).Bytes() +
                       std::string("\x00\x90\x3C", 3));
    // A meta event whose length runs past the chunk ends the track.
    MidiBuilder metaCut;
    metaCut.AddTrack().EndOfTrack();
    metaCut.AddTrack().Program(0, 0, 1).Raw(std::string("\x00\xFF\x01\x7F"
                                                        "abc",
                                                        7));

    // What the loader says it could not read: the track and the file offset.
    auto stopped = [](int track, size_t offset, const std::string& why) {
        return "track " + std::to_string(track) + ": reading stopped at byte " +
               std::to_string(offset) + ": " + why;
    };
    const std::string past = "the track's length runs past the end of the file";
    const std::string runs = "an event runs past the end of the track";
    const std::string cutBytes = cut.Build(), metaCutBytes = metaCut.Build();
    const size_t withHeader = MidiBuilder(two).DeclaredTracks(3).Build().size();

    struct Case {
        const char* name;
        std::string bytes;
        int tracks;
        std::vector<uint8_t> track1;
        std::vector<std::string> warnings;
    } cases[] = {
        {"header only",
         header,
         0,
         {},
         {stopped(0, header.size(), "the header announces 2 tracks, the file holds no more")}},
        {"header cut short", header.substr(0, 11), 0, {}, {}},
        {"fewer chunks than declared",
         MidiBuilder(two).DeclaredTracks(5).Build(),
         2,
         {0x90, 0xFF},
         {stopped(2, whole.size(), "the header announces 5 tracks, the file holds no more")}},
        {"chunk header cut short",
         MidiBuilder(two).DeclaredTracks(3).Build() + "MTrk",
         2,
         {0x90, 0xFF},
         {stopped(2, withHeader, "the header announces 3 tracks, the file holds no more")}},
        {"chunk past end of file", longChunk, 2, {0x90, 0xFF}, {stopped(1, whole.size(), past)}},
        {"event cut off", cutBytes, 2, {0x90}, {stopped(1, cutBytes.size() - 3, runs)}},
        {"meta cut off", metaCutBytes, 2, {0xC0}, {stopped(1, metaCutBytes.size() - 7, runs)}},
        {"whole", whole, 2, {0x90, 0xFF}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_.Clear();
        ASSERT_TRUE(Open(c.bytes));
        EXPECT_TRUE(prompts_.Texts().empty());
        EXPECT_TRUE(doc_.HasMidiFile());
        ASSERT_EQ(doc_.TrackCount(), c.tracks);
        if (c.tracks > 1) {
            EXPECT_EQ(Statuses(1), c.track1);
        }
        EXPECT_EQ(doc_.Song().Warnings(), c.warnings);
    }
    // The cut-off note has no end: it lasts to the end of its track (tick 0).
    ASSERT_TRUE(Open(cut));
    EXPECT_EQ(doc_.Track(1).events[0].duration, 0u);
}

TEST_F(MidiFileTest, VariableLengthQuantityIsAtMostFourBytes) {
    TrackBuilder t;
    t.Raw(std::string("\x00\xC0\x01", 3));
    t.Raw(std::string("\x80\x80\x80\x81\xC0\x02", 6)); // the fourth byte ends it: 1
    t.Raw(std::string("\x81\x80\x00\xC0\x03", 5));     // three bytes: 16384
    ASSERT_TRUE(OpenTrack(t));
    ASSERT_EQ(Statuses(1), (std::vector<uint8_t>{0xC0, 0xC0, 0xC0}));
    EXPECT_EQ(doc_.Track(1).events[1].data1, 2);
    EXPECT_EQ(doc_.Track(1).events[1].time, 230u);     // ceil(1 x 229.6875)
    EXPECT_EQ(doc_.Track(1).events[2].time, 3763430u); // ceil(16385 x 229.6875)
}

// Durations of the first note-on of track 1, in ticks (96 ticks = 22050 samples).
TEST_F(MidiFileTest, NoteEnds) {
    struct Case {
        const char* name;
        TrackBuilder events;
        uint32_t ticks;
    };
    const Case cases[] = {
        {"note-off", TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack(96), 96},
        {"velocity 0", TrackBuilder().NoteOn(0, 0, 60, 100).NoteOn(48, 0, 60, 0).EndOfTrack(), 48},
        {"other key or channel",
         TrackBuilder()
             .NoteOn(0, 0, 60, 100)
             .NoteOff(10, 0, 61)
             .NoteOff(10, 1, 60)
             .NoteOff(10, 0, 60),
         30},
        {"second note-on of the key",
         TrackBuilder()
             .NoteOn(0, 0, 60, 100)
             .NoteOn(48, 0, 60, 90)
             .NoteOff(48, 0, 60)
             .NoteOff(48, 0, 60),
         96},
        {"key up under the pedal",
         TrackBuilder()
             .NoteOn(0, 0, 60, 100)
             .Control(24, 0, 64, 127)
             .NoteOff(24, 0, 60)
             .Control(48, 0, 64, 0)
             .EndOfTrack(96),
         96},
        {"pedal up before key up",
         TrackBuilder()
             .NoteOn(0, 0, 60, 100)
             .Control(24, 0, 64, 127)
             .Control(24, 0, 64, 0)
             .NoteOff(24, 0, 60),
         72},
        {"note played with the pedal already down",
         TrackBuilder()
             .Control(0, 0, 64, 127)
             .NoteOn(10, 0, 60, 100)
             .NoteOff(48, 0, 60)
             .Control(48, 0, 64, 0),
         96},
        {"pedal lifted before the note",
         TrackBuilder()
             .Control(0, 0, 64, 127)
             .Control(5, 0, 64, 0)
             .NoteOn(5, 0, 60, 100)
             .NoteOff(48, 0, 60)
             .Control(48, 0, 64, 0),
         48},
        {"pedal of another channel",
         TrackBuilder()
             .Control(0, 1, 64, 127)
             .NoteOn(0, 0, 60, 100)
             .NoteOff(48, 0, 60)
             .Control(48, 1, 64, 0),
         48},
        {"no note-off", TrackBuilder().NoteOn(0, 0, 60, 100).Control(200, 0, 1, 5).EndOfTrack(100),
         300},
        {"no note-off and no end of track", TrackBuilder().NoteOn(0, 0, 60, 100).Program(77, 0, 3),
         77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenTrack(c.events));
        const MidiEvent* note = nullptr;
        for (const MidiEvent& e : doc_.Track(1).events)
            if ((e.status & 0xF0) == 0x90 && !note) note = &e;
        ASSERT_NE(note, nullptr);
        uint32_t start = doc_.SamplesToTicks(note->time);
        EXPECT_EQ(note->duration, doc_.TicksToSamples(start + c.ticks) - note->time);
        // Note-offs and velocity-0 note-ons are never stored.
        for (const MidiEvent& e : doc_.Track(1).events) {
            EXPECT_NE(e.status & 0xF0, 0x80);
            if ((e.status & 0xF0) == 0x90) {
                EXPECT_NE(e.data2, 0);
            }
        }
    }
}

// A note's time and end are each converted through the tempo map: a note that spans a
// tempo change lasts the difference of the two, not its ticks at the starting tempo.
TEST_F(MidiFileTest, DurationsSpanTempoChanges) {
    MidiBuilder midi(1, 96);
    midi.AddTrack().Tempo(0, 500000).Tempo(96, 250000).EndOfTrack();
    midi.AddTrack()
        .NoteOn(48, 0, 60, 100)
        .NoteOff(96, 0, 60) // tick 144
        .NoteOn(0, 0, 62, 100)
        .NoteOff(1, 0, 62) // tick 145
        .EndOfTrack();
    ASSERT_TRUE(Open(midi));
    const MidiTrack& t = doc_.Track(1);
    ASSERT_EQ(Statuses(1), (std::vector<uint8_t>{0x90, 0x90, 0xFF}));
    // ceil(48 x 229.6875) = 11025; tick 144 = 22050 + ceil(48 x 114.84375) = 27563.
    EXPECT_EQ(t.events[0].time, 11025u);
    EXPECT_EQ(t.events[0].duration, 27563u - 11025u);
    // Tick 145 = 22050 + ceil(49 x 114.84375) = 27678: 115 samples, not 114.84375 rounded.
    EXPECT_EQ(t.events[1].time, 27563u);
    EXPECT_EQ(t.events[1].duration, 115u);
    EXPECT_EQ(t.events[2].time, 27678u);
    EXPECT_EQ(doc_.SongLength(), 27678u);
}

TEST_F(MidiFileTest, RunningStatusWithinAndAcrossTracks) {
    MidiBuilder midi;
    midi.AddTrack().EndOfTrack();
    // Track 1 ends on a note-on of channel 3 without an end-of-track event; track 2 starts
    // with data bytes only, which continue that status.
    midi.AddTrack().Running(true).NoteOn(0, 2, 60, 100).NoteOn(0, 2, 64, 100).NoteOn(96, 2, 60, 0);
    midi.AddTrack().Running(true).AssumeStatus(0x92).NoteOn(0, 2, 67, 80).NoteOn(96, 2, 67, 0);
    ASSERT_TRUE(Open(midi));
    ASSERT_EQ(doc_.TrackCount(), 3);
    EXPECT_EQ(Statuses(1), (std::vector<uint8_t>{0x92, 0x92}));
    EXPECT_EQ(doc_.Track(1).events[1].data1, 64);
    ASSERT_EQ(Statuses(2), (std::vector<uint8_t>{0x92}));
    EXPECT_EQ(doc_.Track(2).events[0].data1, 67);
    EXPECT_EQ(doc_.Track(2).events[0].data2, 80);
    EXPECT_EQ(doc_.Track(2).events[0].duration, 22050u);
}

// Looking ahead for a note's end passes meta events, which set the running status; the
// events after the note-on still continue the status they had.
TEST_F(MidiFileTest, NoteEndScanLeavesTheRunningStatus) {
    TrackBuilder t;
    t.Running(true)
        .NoteOn(0, 0, 60, 100)
        .NoteOn(0, 0, 62, 101)
        .Text(10, "x")
        .NoteOff(10, 0, 60)
        .NoteOff(0, 0, 62)
        .EndOfTrack();
    ASSERT_TRUE(OpenTrack(t));
    EXPECT_EQ(Statuses(1), (std::vector<uint8_t>{0x90, 0x90, 0xFF, 0xFF}));
    EXPECT_EQ(doc_.Track(1).events[1].data1, 62);
    EXPECT_EQ(doc_.Track(1).events[1].data2, 101);
    EXPECT_EQ(doc_.Track(1).events[1].duration, doc_.TicksToSamples(20));
}

// Meta and system-exclusive events set the running status too: data bytes after them
// continue that status, not the channel status before them.
TEST_F(MidiFileTest, MetaAndSystemExclusiveEventsSetTheRunningStatus) {
    struct Case {
        const char* name;
        TrackBuilder events;
        std::vector<uint8_t> statuses;
        uint16_t data1; // of the event read from the bare data bytes
    };
    const Case cases[] = {
        // "10 3C 00" after a text event is a meta event of type 3C and length 0, not the
        // note-off of key 60 that it would be under the note's status.
        {"after a meta event",
         TrackBuilder().NoteOn(0, 0, 60, 100).Text(0, "x").Raw("\x10\x3C\x00"s).EndOfTrack(80),
         {0x90, 0xFF, 0xFF, 0xFF},
         0x3C},
        // "10 02 3E 00" after a system-exclusive event is one more of length 2.
        {"after a system-exclusive event",
         TrackBuilder()
             .NoteOn(0, 0, 62, 100)
             .SysEx(0, "\x7E\xF7")
             .Raw("\x10\x02\x3E\x00"s)
             .EndOfTrack(80),
         {0x90, 0xF0, 0xF0, 0xFF},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenTrack(c.events));
        ASSERT_EQ(Statuses(1), c.statuses);
        const MidiTrack& t = doc_.Track(1);
        EXPECT_EQ(t.events[2].data1, c.data1);
        EXPECT_EQ(t.events[2].time, 3675u);      // ceil(16 x 229.6875)
        EXPECT_EQ(t.events[0].duration, 22050u); // no note-off: to the end at tick 96
    }
}

TEST_F(MidiFileTest, TrackLabels) {
    const std::string seventy(70, 'x'), fifty(50, 'y');
    struct Case {
        std::vector<std::string> names;
        std::string label;
    } cases[] = {
        {{}, "01 "},
        {{"Piano"}, "01 Piano"},
        {{"Left", " hand"}, "01 Left hand"},
        {{seventy}, "01 " + seventy.substr(0, 60)},
        {{fifty, fifty}, "01 " + fifty + fifty.substr(0, 10)},
        {{std::string("ab\0cd", 5)}, "01 ab"},
    };
    for (const Case& c : cases) {
        TrackBuilder t;
        for (const std::string& n : c.names)
            t.TrackName(0, n);
        t.EndOfTrack();
        ASSERT_TRUE(OpenTrack(t));
        EXPECT_EQ(doc_.Track(1).label, c.label);
        EXPECT_LE(doc_.Track(1).label.size(), 63u);
    }
}

TEST_F(MidiFileTest, OpenResetsTheControllerTable) {
    ASSERT_TRUE(OpenTrack(TrackBuilder().Control(0, 0, 7, 1).EndOfTrack()));
    for (int ch = 0; ch < 16; ++ch)
        for (int cc = 0; cc < 128; ++cc)
            EXPECT_EQ(doc_.Controllers()[ch][cc], cc == 7    ? 127
                                                  : cc == 10 ? 64
                                                             : 0)
                << ch << " " << cc;
}

TEST_F(MidiFileTest, SongLengthRangeEndAndTrackMask) {
    doc_.SetStartSample(1234);
    doc_.SetStartMbt(2, 3, 4);
    MidiBuilder midi;
    midi.AddTrack().EndOfTrack(96);
    midi.AddTrack().NoteOn(0, 0, 60, 100).NoteOff(384, 0, 60).EndOfTrack(0); // ends at 384
    midi.AddTrack().NoteOn(0, 0, 60, 100).EndOfTrack(192).NoteOff(1000, 0, 60);
    ASSERT_TRUE(Open(midi));
    // The last event of each track: end of track at 384, and the note-off at 192 + 1000
    // is not stored, so track 2 ends with its end-of-track event at 192.
    EXPECT_EQ(doc_.SongLength(), 88200u);
    EXPECT_EQ(doc_.EndSample(), 88200u);
    EXPECT_EQ(doc_.EndMbt().measure, 2);
    EXPECT_EQ(doc_.EndMbt().beat, 1);
    EXPECT_EQ(doc_.EndMbt().tick, 0);
    EXPECT_EQ(doc_.TrackMask(), 0b110u);
    EXPECT_EQ(doc_.StartSample(), 1234u);
    EXPECT_EQ(doc_.StartMbt().measure, 2);

    // A track whose last event is a long note counts with the note's end.
    MidiBuilder noteLast;
    noteLast.AddTrack().EndOfTrack();
    noteLast.AddTrack().NoteOn(96, 0, 60, 100).Raw(std::string("\x83\x00\x80\x3C\x40", 5));
    ASSERT_TRUE(Open(noteLast));
    ASSERT_EQ(doc_.Track(1).events.size(), 1u);
    EXPECT_EQ(doc_.SongLength(), 110250u); // starts at tick 96 and lasts 384 ticks
}

TEST_F(MidiFileTest, SingleTrackFileIsSplitIntoConductorAndTrackOne) {
    MidiBuilder midi(0, 96);
    midi.AddTrack()
        .TrackName(0, "Song")
        .Tempo(0, 500000)
        .Program(0, 0, 4)
        .NoteOn(0, 0, 60, 100)
        .Text(48, "verse")
        .NoteOff(48, 0, 60)
        .NoteOn(0, 1, 64, 90)
        .EndOfTrack(96);
    ASSERT_TRUE(Open(midi));
    ASSERT_EQ(doc_.TrackCount(), 2);
    EXPECT_EQ(doc_.Track(0).label, "00 Song");
    EXPECT_EQ(doc_.Track(1).label, "01 ");
    EXPECT_EQ(Statuses(0), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Statuses(1), (std::vector<uint8_t>{0xC0, 0x90, 0x91, 0xFF}));
    const MidiTrack& one = doc_.Track(1);
    EXPECT_EQ(one.eventCount, 4u);
    EXPECT_EQ(one.events[1].duration, 22050u);
    EXPECT_EQ(one.events[2].time, 22050u);
    EXPECT_EQ(one.events[2].duration, 22050u); // to the end of the track
    EXPECT_EQ(one.events[3].data1, 0x2F);
    EXPECT_EQ(one.events[3].time, 44100u);
    EXPECT_EQ(one.events[3].beat, 3);
    EXPECT_EQ(doc_.Track(0).events.back().time, 44100u);
    EXPECT_EQ(doc_.TrackMask(), 0b10u);
    EXPECT_EQ(doc_.SongLength(), 44100u);

    // A track that ends on a channel event gets no end-of-track event.
    MidiBuilder open(0, 96);
    open.AddTrack().Tempo(0, 500000).NoteOn(0, 0, 60, 100).Program(96, 0, 1);
    ASSERT_TRUE(Open(open));
    ASSERT_EQ(doc_.TrackCount(), 2);
    EXPECT_EQ(Statuses(0), (std::vector<uint8_t>{0xFF}));
    EXPECT_EQ(Statuses(1), (std::vector<uint8_t>{0x90, 0xC0}));
}

TEST_F(MidiFileTest, ChannelEventsOfTrackZeroPlayInATrackOfTheirOwn) {
    // Track 0 of a format 1 (or 2) file holds the tempo, a note and a program change, and
    // ends on a meta event after them.
    for (uint16_t format : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(format);
        MidiBuilder midi(format, 96);
        midi.AddTrack()
            .TrackName(0, "Conductor")
            .Tempo(0, 500000)
            .NoteOn(0, 2, 60, 100)
            .Program(48, 2, 7)
            .NoteOff(48, 2, 60)
            .EndOfTrack(96);
        midi.AddTrack().NoteOn(0, 0, 64, 90).NoteOff(96, 0, 64).EndOfTrack();
        ASSERT_TRUE(Open(midi));
        ASSERT_EQ(doc_.TrackCount(), 3);
        EXPECT_EQ(doc_.Track(0).label, "00 Conductor");
        EXPECT_EQ(doc_.Track(2).label, "02 ");
        EXPECT_EQ(Statuses(0), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(Statuses(1), (std::vector<uint8_t>{0x90, 0xFF}));
        EXPECT_EQ(Statuses(2), (std::vector<uint8_t>{0x92, 0xC2, 0xFF}));
        const MidiTrack& moved = doc_.Track(2);
        EXPECT_EQ(moved.eventCount, 3u);
        EXPECT_EQ(moved.events[0].time, 0u);
        EXPECT_EQ(moved.events[0].duration, 22050u);
        EXPECT_EQ(moved.events[1].time, 11025u);
        EXPECT_EQ(moved.events[1].data1, 7);
        EXPECT_EQ(moved.events[2].data1, 0x2F);
        EXPECT_EQ(moved.events[2].time, 44100u); // track 0's end of track
        EXPECT_EQ(moved.events[2].beat, doc_.Track(0).events.back().beat);
        EXPECT_EQ(doc_.TrackMask(), 0b110u);
        EXPECT_EQ(doc_.SongLength(), 44100u);
    }

    // Ending on a channel event: no end of track is added.
    MidiBuilder open(1, 96);
    open.AddTrack().Tempo(0, 500000).NoteOn(0, 0, 60, 100).Program(96, 0, 1);
    open.AddTrack().EndOfTrack();
    ASSERT_TRUE(Open(open));
    ASSERT_EQ(doc_.TrackCount(), 3);
    EXPECT_EQ(Statuses(0), (std::vector<uint8_t>{0xFF}));
    EXPECT_EQ(Statuses(2), (std::vector<uint8_t>{0x90, 0xC0}));

    // A track 0 of meta events only, and a file of 64 tracks, stay as they are.
    MidiBuilder plain(1, 96);
    plain.AddTrack().Tempo(0, 500000).EndOfTrack(96);
    plain.AddTrack().NoteOn(0, 0, 64, 90).NoteOff(96, 0, 64).EndOfTrack();
    ASSERT_TRUE(Open(plain));
    EXPECT_EQ(doc_.TrackCount(), 2);
    MidiBuilder full(1, 96);
    full.AddTrack().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
    for (int i = 1; i < 64; ++i)
        full.AddTrack().EndOfTrack();
    ASSERT_TRUE(Open(full));
    EXPECT_EQ(doc_.TrackCount(), 64);
    EXPECT_EQ(Statuses(0), (std::vector<uint8_t>{0x90, 0xFF}));
}

// The public test collections: nothing crashes, every file either loads consistently or
// fails with one of the loader's messages, and the known broken files give theirs.
TEST_F(MidiFileTest, CorpusFilesLoadOrFailWithAMessage) {
    const std::string corpus = test::MidiCorpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "the shared MIDI corpus folder is absent";
    int files = 0, loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".mid") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        prompts_.Clear();
        if (doc_.OnOpenDocument(entry.path().string())) {
            ++loaded;
            EXPECT_TRUE(prompts_.Texts().empty());
            EXPECT_LE(doc_.TrackCount(), 64);
            for (int i = 0; i < doc_.TrackCount(); ++i) {
                const MidiTrack& t = doc_.Track(i);
                EXPECT_EQ(t.eventCount, t.events.size());
                EXPECT_LE(t.label.size(), 63u);
                for (const MidiEvent& e : t.events)
                    EXPECT_NE(e.status & 0xF0, 0x80);
            }
            if (doc_.TrackCount() < 64) {
                EXPECT_EQ(doc_.TrackMask() >> doc_.TrackCount(), 0u);
            }
        } else {
            ASSERT_EQ(prompts_.Texts().size(), 1u);
            const std::string m = prompts_.Texts()[0];
            EXPECT_TRUE(m == "Not a standard MIDI file" || m.rfind("Unexpected chunk tag", 0) == 0)
                << m;
            EXPECT_FALSE(doc_.HasMidiFile());
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(loaded, 0);

    struct Known {
        const char* file;
        const char* message; // "" = loads
        int tracks;
    } known[] = {
        {"jazz-soft-test-midi-files/test-empty-file.mid", "Not a standard MIDI file", 0},
        {"nfroidure-midifile/MIDIBadHeaderChunk.mid", "Not a standard MIDI file", 0},
        // A header length of 22 lands inside the first track.
        {"nfroidure-midifile/MIDIBadHeaderLength.mid",
         "Unexpected chunk tag at track 1 (0x00ff5103)", 0},
        {"nfroidure-midifile/MIDIBadTrackHdr.mid", "Unexpected chunk tag at track 1 (0x6d54726b)",
         0},
        {"jazz-soft-test-midi-files/test-non-midi-track.mid",
         "Unexpected chunk tag at track 1 (0x4a756e6b)", 0},
        // Single-track files play through track 1.
        {"nfroidure-midifile/MIDIOkFormat0.mid", "", 2},
        {"nfroidure-midifile/MIDIBadTrackLength.mid", "", 2},
        {"nfroidure-midifile/MIDIBadHeaderTracksNum.mid", "", 2},
        {"nfroidure-midifile/MIDIOkFormat1.mid", "", 4},
        // The notes of its track 0 move to a track of their own.
        {"nfroidure-midifile/MIDIOkFormat1-lyrics.mid", "", 2},
    };
    for (const Known& k : known) {
        SCOPED_TRACE(k.file);
        prompts_.Clear();
        bool ok = doc_.OnOpenDocument(corpus + "/" + k.file);
        EXPECT_EQ(ok, !*k.message);
        EXPECT_EQ(doc_.TrackCount(), k.tracks);
        if (*k.message) {
            EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{k.message});
        }
    }

    // Files read only in part say where reading stopped.
    const struct {
        const char* file;
        std::vector<std::string> warnings;
    } partly[] = {
        {"jazz-soft-test-midi-files/test-corrupt-file-missing-byte.mid",
         {"track 0: reading stopped at byte 267: the track's length runs past the end of the "
          "file"}},
        {"jazz-soft-test-midi-files/test-running-status-metaevent.mid",
         {"track 0: reading stopped at byte 233: an event runs past the end of the track"}},
        {"nfroidure-midifile/MIDIBadHeaderTracksNum.mid",
         {"track 1: reading stopped at byte 81: the header announces 2 tracks, the file holds no "
          "more"}},
        {"nfroidure-midifile/MIDIBadHeaderSMTPE.mid",
         {"the division 0xf060 at byte 12 is a time code: read as 24816 ticks per quarter note"}},
        {"nfroidure-midifile/MIDIOkFormat1.mid", {}},
    };
    for (const auto& p : partly) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(doc_.OnOpenDocument(corpus + "/" + p.file));
        EXPECT_EQ(doc_.Song().Warnings(), p.warnings);
    }
}

// Records of two songs from the public collections, worked out from their bytes
// with the loader's rules: a single-track file with the sustain pedal held over four notes,
// and a karaoke file whose tempo (1/150 s a tick at 100 ticks a quarter: 294.000147
// samples a tick) makes every time round up.
TEST_F(MidiFileTest, CorpusSongsGiveTheirExactRecords) {
    const std::string corpus = test::MidiCorpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "the shared MIDI corpus folder is absent";
    struct Record {
        int track;
        size_t index;
        uint32_t time, duration;
        uint8_t status;
        uint16_t data1, data2, measure, beat, tick;
    };
    const struct {
        const char* file;
        uint32_t songLength;
        Mbt end;
        std::vector<size_t> eventCounts;
        std::vector<Record> records;
    } songs[] = {
        {"jazz-soft-test-midi-files/test-control-40-damper.mid",
         352800,
         {5, 1, 0},
         {8, 11},
         {{1, 3, 66150, 22050, 0x90, 72, 127, 1, 4, 0},
          // Pedal down, then four notes that sound until it comes up at 330750.
          {1, 4, 198450, 0, 0xB0, 64, 127, 3, 2, 0},
          {1, 5, 198450, 132300, 0x90, 60, 127, 3, 2, 0},
          {1, 8, 264600, 66150, 0x90, 72, 127, 4, 1, 0},
          {1, 9, 330750, 0, 0xB0, 64, 0, 4, 4, 0},
          // The end of track added to track 1 of a single-track file.
          {1, 10, 352800, 0, 0xFF, 0x2F, 0, 5, 1, 0}}},
        {"jazz-soft-test-midi-files/test-karaoke-kar.mid",
         467461,
         {4, 4, 90},
         {5, 29, 31},
         {{2, 1, 0, 22051, 0x90, 64, 127, 1, 1, 0},
          {2, 2, 22051, 7350, 0x90, 62, 127, 1, 1, 75},
          {2, 3, 29401, 14700, 0x90, 60, 127, 1, 2, 0},
          {2, 7, 88201, 26460, 0x90, 64, 127, 1, 4, 0}}},
    };
    for (const auto& song : songs) {
        SCOPED_TRACE(song.file);
        ASSERT_TRUE(doc_.OnOpenDocument(corpus + "/" + song.file));
        EXPECT_EQ(doc_.SongLength(), song.songLength);
        EXPECT_EQ(doc_.EndMbt().measure, song.end.measure);
        EXPECT_EQ(doc_.EndMbt().beat, song.end.beat);
        EXPECT_EQ(doc_.EndMbt().tick, song.end.tick);
        ASSERT_EQ(doc_.TrackCount(), song.eventCounts.size());
        for (size_t t = 0; t < song.eventCounts.size(); ++t)
            EXPECT_EQ(doc_.Track(int(t)).events.size(), song.eventCounts[t]) << t;
        for (const Record& r : song.records) {
            SCOPED_TRACE(r.index);
            ASSERT_LT(r.index, doc_.Track(r.track).events.size());
            const MidiEvent& e = doc_.Track(r.track).events[r.index];
            EXPECT_EQ(e.time, r.time);
            EXPECT_EQ(e.duration, r.duration);
            EXPECT_EQ(e.status, r.status);
            EXPECT_EQ(e.data1, r.data1);
            EXPECT_EQ(e.data2, r.data2);
            EXPECT_EQ(e.measure, r.measure);
            EXPECT_EQ(e.beat, r.beat);
            EXPECT_EQ(e.tick, r.tick);
        }
    }
}

} // namespace
} // namespace hx

namespace hx {
namespace {

// Durations settled in one walk over the track equal what FindNoteEnd finds from each
// note-on: random tracks of overlapping notes on few keys, repeated keys, the sustain pedal
// and velocity-0 note-ons, with running status.
TEST_F(MidiFileTest, DurationsAgreeWithTheNoteEndScan) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TrackBuilder t;
        t.Running(round % 2 == 0);
        const int events = 5 + int(next(60));
        for (int i = 0; i < events; ++i) {
            const int channel = int(next(2)), key = 60 + int(next(4));
            const uint32_t delta = next(4) == 0 ? 0 : next(50);
            switch (next(5)) {
            case 0:
            case 1:
                t.NoteOn(delta, channel, key, 1 + int(next(127)));
                break;
            case 2:
                t.NoteOff(delta, channel, key);
                break;
            case 3:
                t.NoteOn(delta, channel, key, 0);
                break;
            default:
                t.Control(delta, channel, 64, next(2) ? 127 : 0);
                break;
            }
        }
        if (next(2)) t.EndOfTrack(next(100));
        const std::string bytes = t.Bytes();
        ASSERT_TRUE(OpenTrack(t));

        // The reference: the scan from each stored note-on.
        std::vector<uint32_t> expected;
        uint8_t pedal[16] = {};
        uint32_t ticks = 0;
        MidiCursor c{reinterpret_cast<const uint8_t*>(bytes.data()),
                     reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
        ParsedEvent e;
        while (c.pos < c.end) {
            const bool stored = doc_.ParseEvent(c, e);
            if (!c.ok) break;
            ticks += e.delta;
            if ((e.status & 0xF0) == 0xB0 && e.data1 == 64) pedal[e.status & 15] = uint8_t(e.data2);
            if (!stored) continue;
            if ((e.status & 0xF0) == 0x90) {
                const uint32_t length =
                    doc_.FindNoteEnd(c, e.status & 15, e.data1, pedal[e.status & 15]);
                expected.push_back(doc_.TicksToSamples(ticks + length) -
                                   doc_.TicksToSamples(ticks));
            } else {
                expected.push_back(0);
            }
        }
        std::vector<uint32_t> durations;
        for (const MidiEvent& r : doc_.Track(1).events)
            durations.push_back(r.duration);
        EXPECT_EQ(durations, expected);
    }
}

} // namespace
} // namespace hx
