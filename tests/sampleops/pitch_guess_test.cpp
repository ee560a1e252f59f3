// The pitch estimate: the first search, the octave refinement and the question it asks.
#include "sampleops/pitch_guess.h"

#include "sample_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace hx::test {
namespace {

// A sine of exactly `period` frames, repeated: every multiple of the period matches exactly.
std::vector<int16_t> Sine(size_t frames, size_t period, double amplitude = 20000.0) {
    std::vector<int16_t> one(period), v(frames);
    for (size_t i = 0; i < period; ++i) {
        one[i] = int16_t(std::lround(amplitude * std::sin(6.283185307179586 * i / period)));
    }
    for (size_t i = 0; i < frames; ++i)
        v[i] = one[i % period];
    return v;
}

using Window = PitchSearch::Window;

void ExpectWindows(const PitchSearch& s, const std::vector<Window>& expected) {
    ASSERT_EQ(s.refinement.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.refinement[i].lo, expected[i].lo) << i;
        EXPECT_EQ(s.refinement[i].hi, expected[i].hi) << i;
        EXPECT_EQ(s.refinement[i].best, expected[i].best) << i;
    }
}

TEST(EstimatePitch, SineOf441HzIsFoundThroughFourOctaveSteps) {
    // 200 frames of selection, 4410 frames from its start to the end of the sample.
    std::vector<int16_t> audio = Sine(4410, 100);
    auto s = EstimatePitch(audio, 4410, false, 44100, 0, 200);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstLag, 100u); // all multiples tie at 0; the first wins
    ExpectWindows(*s, {{195, 205, 200}, {390, 410, 400}, {780, 820, 800}, {1560, 1640, 1600}});
    EXPECT_EQ(s->bestLag, 1600u);
    EXPECT_EQ(s->multiplier, 16u);
    EXPECT_EQ(s->frequency, 441.0);
}

TEST(EstimatePitch, StereoLooksAtTheLeftChannelOnly) {
    std::vector<int16_t> left = Sine(5000, 100), audio(10000);
    uint32_t noise = 12345;
    for (size_t i = 0; i < 5000; ++i) {
        noise = noise * 1103515245u + 12345u;
        audio[2 * i] = left[i];
        audio[2 * i + 1] = int16_t(noise >> 16);
    }
    auto s = EstimatePitch(audio, 5000, true, 44100, 300, 400);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstLag, 100u);
    EXPECT_EQ(s->frequency, 441.0);
}

TEST(EstimatePitch, SelectionTooCloseToTheEndIsRefused) {
    struct Case {
        uint32_t frames, start;
        bool fits;
    };
    for (Case c : {Case{4410, 0, true},
                   {4409, 0, false},
                   {5000, 590, true},
                   {5000, 591, false},
                   {5000, 6000, false}}) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        std::vector<int16_t> audio = Sine(c.frames, 100);
        auto s = EstimatePitch(audio, c.frames, false, 44100, c.start, 200);
        EXPECT_EQ(bool(s), c.fits) << c.frames << " " << c.start;
        std::vector<std::string> expected;
        if (!c.fits) {
            expected.push_back("The selection range is too close to the end of the sample (or "
                               "the sample is too small to guess).");
        }
        EXPECT_EQ(prompts.Texts(), expected);
    }
}

TEST(EstimatePitch, RateBelow4000StartsTheSearchAtLagOne) {
    // 2000 Hz: the shortest lag would be 0. A period of 10 frames is 200 Hz.
    std::vector<int16_t> audio = Sine(400, 10);
    auto s = EstimatePitch(audio, 400, false, 2000, 0, 400);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstLag, 10u);
    ExpectWindows(*s, {{19, 20, 20}, {39, 41, 40}, {78, 82, 80}});
    EXPECT_EQ(s->frequency, 200.0);

    // Constant audio ties at every lag: lag 1 wins, and the octave search still moves up
    // (from 1 the window 1..2 would otherwise repeat forever).
    std::vector<int16_t> flat(400, 1000);
    s = EstimatePitch(flat, 400, false, 2000, 0, 400);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstLag, 1u);
    ASSERT_FALSE(s->refinement.empty());
    EXPECT_EQ(s->refinement[0].lo, 2u);
    for (const Window& w : s->refinement)
        EXPECT_LE(w.hi, 100u);
}

TEST(CanGuessPitch, SelectionOfAtLeastTwiceTheShortestLag) {
    EXPECT_TRUE(CanGuessPitch(44100, 22));
    EXPECT_FALSE(CanGuessPitch(44100, 21));
    EXPECT_FALSE(CanGuessPitch(96000, 47));
    EXPECT_TRUE(CanGuessPitch(3999, 0));
}

TEST(GuessPitch, AsksAndStoresTheEstimateOnYesOnly) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        prompts.Script(answer);
        CSampleDoc doc;
        FillDoc(doc, Sine(5000, 100), false);
        doc.pitch = 100.0;
        UpdateSpy spy(doc);
        EXPECT_EQ(GuessPitch(doc, 0, 200), answer == Answer::Yes);
        ASSERT_EQ(prompts.Entries().size(), 1u);
        const auto& asked = prompts.Entries()[0];
        EXPECT_TRUE(asked.question);
        EXPECT_EQ(asked.buttons, Buttons::YesNo);
        EXPECT_EQ(asked.text,
                  "The estimated pitch is A 4 +3.93 (441.00 Hz).  Change to this value?");
        EXPECT_EQ(doc.pitch, answer == Answer::Yes ? 441.0 : 100.0);
        EXPECT_EQ(doc.IsModified(), answer == Answer::Yes);
        EXPECT_EQ(spy.hints.size(), answer == Answer::Yes ? 1u : 0u);
    }
}

} // namespace
} // namespace hx::test
