// The tempo and time-signature maps of the conductor track and the four conversions, with
// the exact rounding of each.
#include "midi_builder.h"
#include "temp_folder.h"

#include "engine/tovo_doc.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace hx {
namespace {

using test::MidiBuilder;
using test::TrackBuilder;

class TimeMapsTest : public ::testing::Test {
protected:
    // Opens a file whose conductor track holds the given events, with one empty track 1.
    void OpenConductor(const TrackBuilder& conductor, uint16_t division = 96,
                       uint32_t rate = 44100) {
        MidiBuilder midi(1, division);
        midi.AddTrack() = conductor;
        midi.AddTrack().EndOfTrack();
        std::string path = folder_.File("song.mid");
        test::WriteFile(path, midi.Build());
        doc_.SetOutputSampleRate(rate);
        ASSERT_TRUE(doc_.OnOpenDocument(path));
        ASSERT_TRUE(prompts_.Texts().empty());
    }

    test::TempFolder folder_;
    RecordingPrompts prompts_;
    ScopedPrompts scoped_{prompts_};
    CTovoDoc doc_{CTovoDoc::Bank::Skip};
};

struct TickSample {
    uint32_t ticks, samples;
};

TEST_F(TimeMapsTest, TicksToSamplesRoundsUpWithinEachTempo) {
    struct Case {
        const char* name;
        TrackBuilder conductor;
        uint16_t division;
        uint32_t rate;
        std::vector<TickSample> points;
    } cases[] = {
        // 120 per minute: 229.6875 samples a tick; rate / division is a real division
        // (459.375 samples for 2 ticks, not 459).
        {"no tempo event",
         TrackBuilder().EndOfTrack(),
         96,
         44100,
         {{0, 0}, {1, 230}, {2, 460}, {3, 690}, {96, 22050}, {192, 44100}}},
        // At tick 1 the new record already applies: 229 = floor(229.6875), then 114.84375.
        {"tempo change at tick 1",
         TrackBuilder().Tempo(1, 250000).EndOfTrack(),
         96,
         44100,
         {{0, 0}, {1, 229}, {2, 344}, {3, 459}}},
        {"slower from the second beat",
         TrackBuilder().Tempo(96, 1000000).EndOfTrack(),
         96,
         44100,
         {{96, 22050}, {97, 22510}, {192, 66150}}},
        {"two changes",
         TrackBuilder().Tempo(0, 600000).Tempo(480, 300000).EndOfTrack(),
         480,
         48000,
         {{7, 420}, {480, 28800}, {481, 28830}}},
        {"half rate", TrackBuilder().EndOfTrack(), 96, 22050, {{1, 115}, {96, 11025}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenConductor(c.conductor, c.division, c.rate);
        for (const TickSample& p : c.points)
            EXPECT_EQ(doc_.TicksToSamples(p.ticks), p.samples) << p.ticks;
    }
}

TEST_F(TimeMapsTest, SamplesToTicksRoundsDown) {
    struct Case {
        const char* name;
        TrackBuilder conductor;
        std::vector<TickSample> points; // expected ticks of a sample count
    } cases[] = {
        {"no tempo event",
         TrackBuilder().EndOfTrack(),
         {{0, 0}, {0, 229}, {1, 230}, {95, 22049}, {96, 22050}}},
        {"tempo change at tick 1",
         TrackBuilder().Tempo(1, 250000).EndOfTrack(),
         {{0, 228}, {1, 229}, {1, 343}, {2, 344}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenConductor(c.conductor);
        for (const TickSample& p : c.points)
            EXPECT_EQ(doc_.SamplesToTicks(p.samples), p.ticks) << p.samples;
    }
}

TEST_F(TimeMapsTest, TempoRecords) {
    OpenConductor(TrackBuilder().Tempo(1, 250000).Tempo(95, 0x0F4240).EndOfTrack());
    const std::vector<TempoRecord>& map = doc_.TempoMap();
    ASSERT_EQ(doc_.TempoCount(), 3);
    EXPECT_EQ(map[0].tick, 0u);
    EXPECT_EQ(map[0].sampleTime, 0u);
    EXPECT_DOUBLE_EQ(map[0].samplesPerTick, 229.6875);
    EXPECT_EQ(map[1].tick, 1u);
    EXPECT_EQ(map[1].sampleTime, 229u);
    EXPECT_DOUBLE_EQ(map[1].samplesPerTick, 114.84375);
    EXPECT_EQ(map[2].tick, 96u);
    EXPECT_EQ(map[2].sampleTime, 229u + 10910u); // floor(95 x 114.84375) = 10910
    EXPECT_DOUBLE_EQ(map[2].samplesPerTick, 459.375);
}

TEST_F(TimeMapsTest, OnlyTheConductorTrackSetsTheMaps) {
    MidiBuilder midi;
    midi.AddTrack().EndOfTrack(768);
    midi.AddTrack().Tempo(0, 250000).TimeSig(0, 3, 2).EndOfTrack(10);
    std::string path = folder_.File("song.mid");
    test::WriteFile(path, midi.Build());
    ASSERT_TRUE(doc_.OnOpenDocument(path));
    EXPECT_EQ(doc_.TempoCount(), 1);
    EXPECT_EQ(doc_.TimeSigCount(), 1);
    // The conductor is the longest track: it gives the song length.
    EXPECT_EQ(doc_.SongLength(), 176400u);
}

struct MbtPoint {
    uint32_t ticks;
    uint16_t measure, beat, tick;
};

TEST_F(TimeMapsTest, TicksToMbtAndBack) {
    struct Case {
        const char* name;
        TrackBuilder conductor;
        std::vector<MbtPoint> points; // TicksToMbt(ticks) and MbtToTicks(mbt) == ticks
    } cases[] = {
        {"four quarters a measure without a time signature",
         TrackBuilder().EndOfTrack(),
         {{0, 1, 1, 0}, {95, 1, 1, 95}, {96, 1, 2, 0}, {383, 1, 4, 95}, {384, 2, 1, 0}}},
        {"3/4 from measure 2",
         TrackBuilder().TimeSig(384, 3, 2).EndOfTrack(),
         {{384, 2, 1, 0}, {385, 2, 1, 1}, {671, 2, 3, 95}, {672, 3, 1, 0}, {383, 1, 4, 95}}},
        // 6/8 counted in dotted quarters (36 clocks a click) from the second beat.
        {"6/8 from beat 2",
         TrackBuilder().TimeSig(480, 6, 3, 36).EndOfTrack(),
         {{480, 2, 2, 0}, {481, 2, 2, 1}, {624, 3, 1, 0}, {767, 3, 1, 143}}},
        // 2/4 from tick 16 of measure 2: the record keeps the remainder.
        {"2/4 off the beat",
         TrackBuilder().TimeSig(400, 2, 2).EndOfTrack(),
         {{400, 2, 1, 16}, {401, 2, 1, 17}, {496, 2, 2, 16}, {592, 3, 1, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenConductor(c.conductor);
        for (const MbtPoint& p : c.points) {
            Mbt m = doc_.TicksToMbt(p.ticks);
            EXPECT_EQ(m.measure, p.measure) << p.ticks;
            EXPECT_EQ(m.beat, p.beat) << p.ticks;
            EXPECT_EQ(m.tick, p.tick) << p.ticks;
            EXPECT_EQ(doc_.MbtToTicks(p.measure, p.beat, p.tick), p.ticks) << p.ticks;
        }
    }
}

TEST_F(TimeMapsTest, TimeSignatureAtTheTickOfAnEventUsesTheRecordBefore) {
    // A change to 6/8 at tick 480: the event at 480 is still counted in 4/4 (beat 2), one
    // tick later in the new meter's beats of 144 ticks.
    OpenConductor(TrackBuilder().TimeSig(480, 6, 3, 36).EndOfTrack());
    ASSERT_EQ(doc_.TimeSigCount(), 2);
    const TimeSigRecord& r = doc_.TimeSigMap()[1];
    EXPECT_EQ(r.tick, 480u);
    EXPECT_EQ(r.measure, 1);
    EXPECT_EQ(r.beat, 1);
    EXPECT_EQ(r.remainder, 0u);
    EXPECT_EQ(r.ticksPerBeat, 144);
    EXPECT_EQ(r.ticksPerMeasure, 288);
}

TEST_F(TimeMapsTest, MbtToTicksBeyondTheMeasureAndBeforeRecords) {
    OpenConductor(TrackBuilder().TimeSig(384, 3, 2).EndOfTrack());
    // Beats past the end of a measure count on in that meter.
    EXPECT_EQ(doc_.MbtToTicks(1, 5, 0), 384u);
    EXPECT_EQ(doc_.MbtToTicks(1, 1, 500), 500u);
    // Later measures use the last record.
    EXPECT_EQ(doc_.MbtToTicks(10, 1, 0), 384u + 8 * 288);
    // Measure 0 wraps to 65535 in 16 bits and lands far out, in wrapping arithmetic.
    EXPECT_EQ(doc_.MbtToTicks(0, 1, 0), uint32_t(384 + (65535 - 1) * 288));
}

TEST_F(TimeMapsTest, UnusableTimeSignaturesAreIgnored) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"no clocks per click", std::string("\x04\x02\x00\x08", 4)},
        {"no numerator", std::string("\x00\x02\x18\x08", 4)},
        {"huge denominator", std::string("\x04\x28\x18\x08", 4)},
        {"too short", std::string("\x04\x02", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenConductor(TrackBuilder().Meta(96, 0x58, c.data).EndOfTrack(384));
        EXPECT_EQ(doc_.TimeSigCount(), 1);
        Mbt m = doc_.TicksToMbt(384);
        EXPECT_EQ(m.measure, 2);
        EXPECT_EQ(m.beat, 1);
    }
}

TEST_F(TimeMapsTest, ShortTempoEventIsIgnored) {
    OpenConductor(TrackBuilder().Meta(0, 0x51, std::string("\x07\xA1", 2)).EndOfTrack(96));
    EXPECT_EQ(doc_.TempoCount(), 1);
    EXPECT_EQ(doc_.TicksToSamples(96), 22050u);
}

// A walk with a map cursor gives what the plain conversions give, for random conductor
// tracks whose ticks rise and for ones whose tick count wraps past 2^32 (deltas near the
// largest four-byte quantity), with divisions that leave the first time signature without
// ticks per measure, and for queries that rise, repeat, fall and wrap.
TEST(MapCursorTest, SameResultsAsTheLinearScanForRandomMaps) {
    RecordingPrompts prompts;
    ScopedPrompts scoped(prompts);
    std::mt19937 random(18);
    int sortedMaps = 0, unsortedMaps = 0;
    for (int round = 0; round < 300; ++round) {
        const bool wrap = round % 2 == 1;
        TrackBuilder conductor;
        const int changes = int(random() % 40) + (wrap ? 40 : 0);
        for (int i = 0; i < changes; ++i) {
            uint32_t delta = wrap && random() % 2 == 0 ? 0x0FFFFFFFu - random() % 1000
                             : random() % 4 == 0       ? 0
                                                       : random() % 500;
            if (random() % 2)
                conductor.Tempo(delta, 1 + random() % 0xFFFFFF);
            else
                conductor.TimeSig(delta, 1 + int(random() % 12), int(random() % 5),
                                  1 + int(random() % 96));
        }
        conductor.EndOfTrack();
        // Divisions of 0 and 16,384 give the first time signature 0 ticks per measure (and
        // per beat).
        const uint16_t division = round % 10 == 3   ? 0
                                  : round % 10 == 7 ? 16384
                                                    : uint16_t(1 + random() % 960);
        MidiBuilder midi(1, division);
        midi.AddTrack() = conductor;
        std::string bytes = midi.Build();
        MidiSong song;
        ASSERT_TRUE(song.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                              8000 + random() % 376001));

        MidiMapCursor cursor = song.MapCursor();
        const bool sorted = cursor.tempoSorted && cursor.sigSorted;
        (sorted ? sortedMaps : unsortedMaps) += 1;
        std::vector<uint32_t> marks;
        for (const TempoRecord& r : song.TempoMap())
            marks.push_back(r.tick);
        for (const TimeSigRecord& r : song.TimeSigMap())
            marks.push_back(r.tick);
        uint32_t ticks = 0;
        for (int q = 0; q < 400; ++q) {
            switch (random() % 6) {
            case 0:
                ticks = marks[random() % marks.size()] + uint32_t(random() % 3) - 1;
                break;
            case 1:
                ticks = uint32_t(random());
                break; // anywhere, often backwards
            case 2:
                break; // the same again
            default:
                ticks += uint32_t(random() % 2000);
                break;
            }
            ASSERT_EQ(song.TicksToSamples(ticks, cursor), song.TicksToSamples(ticks))
                << "round " << round << ", ticks " << ticks;
            Mbt fast = song.TicksToMbt(ticks, cursor), plain = song.TicksToMbt(ticks);
            ASSERT_EQ(fast.measure, plain.measure) << "round " << round << ", ticks " << ticks;
            ASSERT_EQ(fast.beat, plain.beat) << "round " << round << ", ticks " << ticks;
            ASSERT_EQ(fast.tick, plain.tick) << "round " << round << ", ticks " << ticks;
        }
    }
    // Both kinds of map were met, so both paths were compared.
    EXPECT_GT(sortedMaps, 50);
    EXPECT_GT(unsortedMaps, 50);
}

} // namespace
} // namespace hx
