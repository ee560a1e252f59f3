// Gain with a ramp, normalising, and the way each amplitude operation ends.
#include "sampleops/amplitude_ops.h"

#include "sample_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hx::test {
namespace {

// The gain is 2^(db / 6), so 6 dB is exactly a doubling: 3 dB gives 2^0.5 and -96 dB gives 2^-16.
TEST(DecibelGain, SixDecibelsPerDoubling) {
    struct Case {
        int db;
        double gain;
    };
    for (Case c : {Case{0, 1.0},
                   {6, 2.0},
                   {-6, 0.5},
                   {12, 4.0},
                   {3, std::sqrt(2.0)},
                   {-96, 1.0 / 65536.0}}) {
        EXPECT_DOUBLE_EQ(DecibelGain(c.db), c.gain) << c.db;
    }
}

// At -96 dB the mix gain is a true 0 and not the 2^-16 of DecibelGain; -95 dB still follows the
// formula.
TEST(DecibelGain, MixGainSilencesAtMinus96AndBelow) {
    EXPECT_EQ(MixGain(-96), 0.0);
    EXPECT_EQ(MixGain(-200), 0.0);
    EXPECT_DOUBLE_EQ(MixGain(-95), DecibelGain(-95));
    EXPECT_DOUBLE_EQ(MixGain(0), 1.0);
}

TEST(AdjustGain, ZeroDecibelsLeavesEverySampleAlone) {
    std::vector<int16_t> audio = {0, 1, -1, 32767, -32768, 12345, -23456, 7};
    CSampleDoc doc;
    FillDoc(doc, audio, true);
    AdjustGain(doc, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(doc.audio, audio);
}

// The gain moves linearly as a factor, not in decibels: frame i has gone i / 100 of the way from 1
// to 2^-16, so the end gain belongs to frame 100, just past the range.
TEST(AdjustGain, RampStartsAtBeginGainAndEndsOneStepShortOfEndGain) {
    CSampleDoc doc;
    FillDoc(doc, std::vector<int16_t>(100, 30000), false);
    AdjustGain(doc, 0, -96, 0, 0, 0, 100);
    EXPECT_EQ(doc.audio[0], 30000);
    // Frame 99: 30000 * (0.01 + 0.99 * 2^-16) = 300.45, truncated.
    EXPECT_EQ(doc.audio[99], 300);
    // Frame 50: 30000 * (0.5 + 0.5 * 2^-16) = 15000.23.
    EXPECT_EQ(doc.audio[50], 15000);
    // Each step lowers the value by about 300, so truncation cannot make two neighbours equal.
    for (size_t i = 1; i < 100; ++i)
        EXPECT_LT(doc.audio[i], doc.audio[i - 1]) << i;
}

TEST(AdjustGain, SelectionChangesOnlyItsFramesAndRightUsesRightGains) {
    CSampleDoc doc;
    FillDoc(doc, std::vector<int16_t>(20, 1000), true); // 10 stereo frames
    AdjustGain(doc, 6, 6, -6, -6, 4, 3);
    // First frame 4 and count 3 cover frames 4, 5 and 6. Left samples sit at even indices and
    // double at 6 dB, right ones at odd indices and halve at -6 dB.
    for (size_t f = 0; f < 10; ++f) {
        bool inside = f >= 4 && f < 7;
        EXPECT_EQ(doc.audio[2 * f], inside ? 2000 : 1000) << f;
        EXPECT_EQ(doc.audio[2 * f + 1], inside ? 500 : 1000) << f;
    }
}

TEST(AdjustGain, MonoIgnoresRightGains) {
    CSampleDoc doc;
    FillDoc(doc, {100, -100, 100, -100}, false);
    // First 0 with count 0 stands for the whole sample, as all four frames change.
    AdjustGain(doc, 6, 6, -96, -96, 0, 0);
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{200, -200, 200, -200}));
}

TEST(AdjustGain, ResultsSaturateAtTheEndsOfTheRange) {
    CSampleDoc doc;
    FillDoc(doc, {20000, -20000, 8000, -9000}, false);
    // 12 dB is a factor of 4: 20000 becomes 80000 and is held at 32767, 8000 becomes 32000 and
    // fits, -9000 becomes -36000 and is held at -32768.
    AdjustGain(doc, 12, 12, 0, 0, 0, 0);
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{32767, -32768, 32000, -32768}));
}

TEST(AdjustGain, RangePastTheEndCoversOnlyExistingFrames) {
    struct Case {
        uint32_t first, count;
        std::vector<int16_t> expected;
    };
    // From frame 2 only frames 2 and 3 exist; a start at 4, the frame count, or beyond changes
    // nothing.
    for (const Case& c : {Case{2, 10, {10, 10, 20, 20}}, Case{4, 3, {10, 10, 10, 10}},
                          Case{100, 1, {10, 10, 10, 10}}}) {
        CSampleDoc doc;
        FillDoc(doc, {10, 10, 10, 10}, false);
        AdjustGain(doc, 6, 6, 0, 0, c.first, c.count);
        EXPECT_EQ(doc.audio, c.expected) << c.first << "+" << c.count;
    }
}

TEST(Normalize, ScalesThePeakOfBothChannelsToTheTarget) {
    struct Case {
        std::vector<int16_t> in, out;
        bool stereo;
    };
    // The target peak is 32256 and products are truncated toward zero, so 1 * 0.984375 gives 0 and
    // -3 * 0.984375 = -2.95 gives -2.
    const Case cases[] = {
        // Peak -32768: factor 32256 / 32768; 16384 * 0.984375 = 16128.
        {{-32768, 16384, 1, -3}, {-32256, 16128, 0, -2}, false},
        // Already at the target: unchanged.
        {{32256, -100, 5, 0}, {32256, -100, 5, 0}, false},
        // Silence stays silent.
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
        // One factor for both channels: peak 16128 on the right doubles everything.
        {{1000, 16128, -3, -16128}, {2000, 32256, -6, -32256}, true},
    };
    for (const Case& c : cases) {
        CSampleDoc doc;
        FillDoc(doc, c.in, c.stereo);
        Normalize(doc);
        EXPECT_EQ(doc.audio, c.out);
    }
}

TEST(NormalizeChannels, ScalesEachChannelToItsOwnPeak) {
    CSampleDoc doc;
    FillDoc(doc, {16128, 8064, -8064, -100, 0, 1}, true);
    // The left peak is 16128, a factor of 2; the right peak is 8064, a factor of 4, so -100
    // becomes -400.
    EXPECT_TRUE(NormalizeChannels(doc));
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{32256, 32256, -16128, -400, 0, 4}));
}

TEST(NormalizeChannels, MonoSampleIsRefusedUnchanged) {
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    CSampleDoc doc;
    FillDoc(doc, {100, 200}, false);
    UpdateSpy spy(doc);
    EXPECT_FALSE(NormalizeChannels(doc));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"This function is for stereo samples"});
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{100, 200}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(spy.hints.empty());
}

TEST(AmplitudeOps, EachEndsByUpdatingTheViewsThenMarkingModified) {
    void (*ops[])(CSampleDoc&) = {
        [](CSampleDoc& d) { AdjustGain(d, -6, 0, 0, 0, 0, 0); },
        [](CSampleDoc& d) { Normalize(d); },
        [](CSampleDoc& d) { NormalizeChannels(d); },
    };
    for (auto op : ops) {
        CSampleDoc doc;
        // Stereo, since NormalizeChannels refuses a mono sample and would update nothing.
        FillDoc(doc, {100, -200, 300, 400}, true);
        UpdateSpy spy(doc);
        op(doc);
        EXPECT_EQ(spy.hints, std::vector<long>{0});
        // The modified flag was still clear when the views were told, which fixes the order:
        // update first, then mark.
        EXPECT_FALSE(spy.modifiedAtUpdate);
        EXPECT_TRUE(doc.IsModified());
    }
}

} // namespace
} // namespace hx::test
