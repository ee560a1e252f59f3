// The pitch estimate: the first search, the octave refinement and the question it asks.
#include "sampleops/pitch_guess.h"

#include "sample_fixture.h"

#include "objects/archive.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/sample.h"
#include "platform/whole_file.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>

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

// A sine of any frequency: its period is in general not a whole number of frames.
std::vector<int16_t> SineAt(double hz, uint32_t rate, size_t frames, double amplitude = 20000.0) {
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = int16_t(std::lround(amplitude * std::sin(6.283185307179586 * hz * i / rate)));
    return v;
}

double Cents(double estimate, double truth) {
    return 1200.0 * std::log2(estimate / truth);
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

// Off a whole period, every lag misses the audio a little, and the longest lags come
// closest: the estimate must still be the fundamental, not a lag near the longest.
TEST(EstimatePitch, SinesWhosePeriodIsNotAWholeNumberOfFramesGiveTheirFundamental) {
    struct Case {
        double hz;
        uint32_t rate;
    };
    for (Case c : {Case{100, 44100},
                   {220, 44100},
                   {440, 44100},
                   {1000, 44100},
                   {27.5, 44100},
                   {61.7, 44100},
                   {523.25, 44100},
                   {1975.5, 44100},
                   {2637, 44100},
                   {3520, 44100},
                   {3951.07, 44100},
                   {4000, 44100},
                   {3520, 48000},
                   {220, 22050},
                   {440, 48000},
                   {1000, 96000},
                   {82.4, 8000}}) {
        const size_t frames = c.rate / 5;
        for (double amplitude : {20000.0, 300.0}) {
            std::vector<int16_t> audio = SineAt(c.hz, c.rate, frames, amplitude);
            auto s = EstimatePitch(audio, uint32_t(frames), false, c.rate, 0, uint32_t(frames));
            ASSERT_TRUE(s) << c.hz;
            EXPECT_NEAR(Cents(s->frequency, c.hz), 0.0, 2.0)
                << c.hz << " Hz at " << c.rate << " Hz, amplitude " << amplitude << ": first lag "
                << s->firstLag << ", estimate " << s->frequency;
        }
    }
}

// Sines from the lowest frequency the search sees (the rate over its longest lag) to the
// highest (the rate over its shortest lag), a quarter tone apart. Above about 2 kHz the
// period spans fewer than 22 frames, so the lags on either side of it both miss the audio by
// a sizeable part of a period and a long lag close to a multiple of the period does better.
TEST(EstimatePitch, SinesAcrossTheWholeRangeOfTheSearchGiveTheirFundamental) {
    for (uint32_t rate : {44100u, 48000u}) {
        const double lowest = double(rate) / (rate / 20), highest = double(rate) / (rate / 4000);
        for (int step = 0; lowest * std::pow(2.0, step / 24.0) <= highest; ++step) {
            const double hz = lowest * std::pow(2.0, step / 24.0);
            const size_t frames = rate / 5;
            std::vector<int16_t> audio = SineAt(hz, rate, frames);
            auto s = EstimatePitch(audio, uint32_t(frames), false, rate, 0, uint32_t(frames));
            ASSERT_TRUE(s) << hz;
            EXPECT_NEAR(Cents(s->frequency, hz), 0.0, 2.0)
                << hz << " Hz at " << rate << " Hz: first lag " << s->firstLag << ", estimate "
                << s->frequency;
        }
    }
}

// A sound made of a weak fundamental and strong upper partials, as instruments are.
TEST(EstimatePitch, WeakFundamentalUnderStrongHarmonicsIsStillTheFundamental) {
    for (double hz : {65.4, 110.0, 261.6, 880.0}) {
        std::vector<int16_t> audio(8820);
        for (size_t i = 0; i < audio.size(); ++i) {
            double t = 6.283185307179586 * hz * double(i) / 44100.0;
            audio[i] = int16_t(std::lround(3000 * std::sin(t) + 9000 * std::sin(2 * t + 0.3) +
                                           7000 * std::sin(3 * t + 1.1)));
        }
        auto s = EstimatePitch(audio, 8820, false, 44100, 0, 8820);
        ASSERT_TRUE(s);
        EXPECT_NEAR(Cents(s->frequency, hz), 0.0, 5.0) << hz << ": estimate " << s->frequency;
    }
}

// The demo bank the build generates, as a user would guess its pitches: each key-tracked
// sample whose pitch the search can see at all (from the rate over the longest lag to the
// rate over the shortest: 20 Hz to 4 kHz at 44.1 kHz), analysed from its loop start or,
// without a loop, from a quarter into the sound. The roots at both ends of the keyboard lie
// outside that range: a period longer than the longest lag is never compared with itself,
// and one shorter than the shortest lag is only seen through its multiples.
TEST(EstimatePitch, DemoBankSamplesAreEstimatedWithinTenCentsOfTheirPitch) {
    const char* folder = std::getenv("HARMOLITH_PROGRAM_DIR");
    ASSERT_NE(folder, nullptr);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(std::string(folder) + "/Hx.lay", bytes));
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    CLayerDoc layers;
    CObjectArchive ar{std::string_view(bytes)};
    layers.Serialize(ar);
    layers.SetFileFolder(folder);
    std::set<std::string> seen;
    double lowestChecked = 1e9, highestChecked = 0, lowestSeen = 0, highestSeen = 0;
    for (const auto& [name, layer] : layers.Layers()) {
        for (int key = 0; key < 128; ++key) {
            CSample* sample = layers.GetSample(layer.get(), key);
            ASSERT_NE(sample, nullptr) << name << " " << key;
            if (!sample->keyTracking || !seen.insert(sample->name).second) continue;
            const CSampleDoc& doc = *sample->GetDocument();
            lowestSeen = double(doc.sampleRate) / (doc.sampleRate / 20);
            highestSeen = double(doc.sampleRate) / (doc.sampleRate / 4000);
            if (doc.pitch < lowestSeen || doc.pitch > highestSeen) continue;
            lowestChecked = std::min(lowestChecked, doc.pitch);
            highestChecked = std::max(highestChecked, doc.pitch);
            const uint32_t start = doc.HasLoop() ? doc.loopStart : doc.frames / 4;
            auto s = EstimatePitch(doc.audio, doc.frames, doc.stereo, doc.sampleRate, start,
                                   doc.frames - start);
            ASSERT_TRUE(s) << sample->name;
            EXPECT_NEAR(Cents(s->frequency, doc.pitch), 0.0, 10.0)
                << sample->name << ": pitch " << doc.pitch << ", estimate " << s->frequency;
        }
        layers.ClearCache();
    }
    EXPECT_GE(seen.size(), 60u); // every tonal instrument over five octaves
    // The samples checked reach within an octave of both ends of the range.
    EXPECT_LT(lowestChecked, 2 * lowestSeen);
    EXPECT_GT(highestChecked, highestSeen / 2);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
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
