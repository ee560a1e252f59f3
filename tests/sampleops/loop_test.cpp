// The loop crossfade: its radius and weights, both passes, and the checks before it runs.
#include "sampleops/loop_crossfade.h"

#include "sample_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hx::test {
namespace {

TEST(CrossfadeRadius, FortyFourPointOneFramesPerMillisecondInSinglePrecision) {
    struct Case {
        uint32_t ms, frames;
    };
    // 10 ms is 441 frames (a double product would give 440.99998 and 440).
    for (Case c : {Case{1, 44}, {10, 441}, {100, 4410}, {10000, 441000}}) {
        EXPECT_EQ(CrossfadeRadiusFrames(c.ms), c.frames) << c.ms;
    }
}

TEST(CrossfadeWeights, ContourZeroIsLinearAndHundredIsEqualPower) {
    EXPECT_EQ(CrossfadeExponent(0), 1.0);
    EXPECT_EQ(CrossfadeExponent(100), 0.5);
    EXPECT_EQ(CrossfadeExponent(200), 0.25);

    CrossfadeWeights w = CrossfadeWeight(1, 4, 1.0);
    EXPECT_EQ(w.into, 0.25);
    EXPECT_EQ(w.from, 0.75);
    w = CrossfadeWeight(0, 441, 0.5);
    EXPECT_EQ(w.into, 0.0);
    EXPECT_EQ(w.from, 1.0);
    for (uint32_t k = 0; k < 441; ++k) {
        CrossfadeWeights lin = CrossfadeWeight(k, 441, 1.0);
        CrossfadeWeights sq = CrossfadeWeight(k, 441, 0.5);
        EXPECT_NEAR(lin.into + lin.from, 1.0, 1e-15) << k; // rounding of two quotients
        EXPECT_NEAR(sq.into * sq.into + sq.from * sq.from, 1.0, 1e-15) << k;
        EXPECT_DOUBLE_EQ(sq.into, std::sqrt(k / 441.0)) << k;
    }
}

// Mono audio of n frames where frame i holds f(i).
template <class F> std::vector<int16_t> Frames(size_t n, F f) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = int16_t(f(i));
    return v;
}

TEST(CrossfadeLoop, LinearFadeOfMaterialThatAlreadyMatchesChangesNothing) {
    // A period of 100 frames; the loop holds 20 periods, so the material before its end
    // equals the material before its start, and after its end the material at its start.
    auto wave = [](size_t i) { return int((i % 100) * 655) - 32768; };
    std::vector<int16_t> audio = Frames(5000, wave);
    CSampleDoc doc;
    FillDoc(doc, audio, false);
    doc.loopStart = 1000;
    doc.loopLength = 2000;
    EXPECT_TRUE(CrossfadeLoop(doc, 10, 0));
    EXPECT_EQ(doc.audio, audio);
}

TEST(CrossfadeLoop, FirstPassBlendsTheRadiusBeforeTheLoopEnd) {
    // Rate 22050: the radius is still 441 frames. 1000 before the loop start, 0 elsewhere.
    std::vector<int16_t> audio = Frames(3000, [](size_t i) { return i < 600 ? 1000 : 0; });
    CSampleDoc doc;
    FillDoc(doc, audio, false, 22050);
    doc.loopStart = 600;
    doc.loopLength = 1400; // loop end 2000
    EXPECT_TRUE(CrossfadeLoop(doc, 10, 0));
    for (uint32_t k = 0; k < 441; ++k) {
        // trunc(k / 441 * 1000 + (441 - k) / 441 * 0)
        EXPECT_EQ(doc.audio[2000 - 441 + k], int16_t(k * 1000 / 441)) << k;
    }
    // The second pass blends the loop start's 0s into the 0s after the end.
    for (size_t i = 2000; i < 3000; ++i)
        ASSERT_EQ(doc.audio[i], 0) << i;
}

TEST(CrossfadeLoop, SecondPassCoversOnlyTheFramesAfterTheLoopEnd) {
    struct Case {
        uint32_t frames; // the loop ends at 2000
        uint32_t covered;
    };
    for (Case c : {Case{3000, 441}, Case{2100, 100}, Case{2000, 0}}) {
        // 500 at the loop start, 0 before the loop (so the first pass fades 0 in) and after.
        std::vector<int16_t> audio =
            Frames(c.frames, [](size_t i) { return i >= 1000 && i < 1441 ? 500 : 0; });
        CSampleDoc doc;
        FillDoc(doc, audio, false);
        doc.loopStart = 1000;
        doc.loopLength = 1000;
        EXPECT_TRUE(CrossfadeLoop(doc, 10, 0));
        for (uint32_t k = 0; k < c.frames - 2000; ++k) {
            // trunc(k / n * 0 + (n - k) / n * 500) over the covered frames, 0 after them.
            int expected = k < c.covered ? int((c.covered - k) * 500 / c.covered) : 0;
            ASSERT_EQ(doc.audio[2000 + k], expected) << c.frames << " " << k;
        }
    }
}

TEST(CrossfadeLoop, StereoChannelsBlendFromTheirOwnChannel) {
    std::vector<int16_t> audio(2 * 2000, 0);
    for (size_t i = 0; i < 441; ++i) {
        audio[2 * (100 + i)] = 1000;     // left, before the loop start
        audio[2 * (100 + i) + 1] = -800; // right
    }
    CSampleDoc doc;
    FillDoc(doc, audio, true);
    doc.loopStart = 541;
    doc.loopLength = 1000; // loop end 1541
    EXPECT_TRUE(CrossfadeLoop(doc, 10, 0));
    for (uint32_t k = 0; k < 441; ++k) {
        size_t f = 1541 - 441 + k;
        EXPECT_EQ(doc.audio[2 * f], int16_t(k * 1000 / 441)) << k;
        EXPECT_EQ(doc.audio[2 * f + 1], int16_t(-int(k * 800 / 441))) << k;
    }
}

TEST(CrossfadeLoop, EqualPowerSumsSaturate) {
    std::vector<int16_t> audio(3000, 30000);
    CSampleDoc doc;
    FillDoc(doc, audio, false);
    doc.loopStart = 1000;
    doc.loopLength = 1000;
    EXPECT_TRUE(CrossfadeLoop(doc, 10, 100));
    // Halfway the weights are both sqrt(1/2): 30000 * 1.414 is beyond the range.
    EXPECT_EQ(doc.audio[2000 - 441 + 220], 32767);
    EXPECT_EQ(doc.audio[2000 - 441], 30000); // k = 0: weights 0 and 1
}

TEST(CrossfadeLoop, RefusesWhatDoesNotFit) {
    struct Case {
        uint32_t loopStart, loopLength, radiusMs;
        const char* message; // nullptr: allowed
    };
    const Case cases[] = {
        {500, 0, 10, "No loop has been set"},
        {1000, 440, 10, "The crossfade radius cannot exceed the loop size."},
        {1000, 441, 10, nullptr},
        {440, 1000, 10, "The requested radius requires more material than precedes loop start."},
        {441, 1000, 10, nullptr},
    };
    for (const Case& c : cases) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        std::vector<int16_t> audio = Frames(4000, [](size_t i) { return int(i % 77) * 100; });
        CSampleDoc doc;
        FillDoc(doc, audio, false);
        doc.loopStart = c.loopStart;
        doc.loopLength = c.loopLength;
        UpdateSpy spy(doc);
        bool done = CrossfadeLoop(doc, c.radiusMs, 0);
        EXPECT_EQ(done, c.message == nullptr) << c.loopStart << "+" << c.loopLength;
        EXPECT_EQ(doc.IsModified(), done);
        EXPECT_EQ(spy.hints.size(), done ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(doc.audio, audio);
        } else {
            EXPECT_TRUE(prompts.Texts().empty());
        }
    }
}

} // namespace
} // namespace hx::test
