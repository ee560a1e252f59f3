// Change of playback rate and Resample: steps, markers, methods, scaling and refusals.
#include "sampleops/rate_change.h"
#include "sampleops/resample.h"

#include "sample_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hx::test {
namespace {

// Interleaved audio, one value per channel for each frame. The channel number is added to the
// phase in radians, so left and right differ and a mix-up between them would show. The conversion
// truncates toward zero, and the amplitude must not exceed 32767.
std::vector<int16_t> Sine(uint32_t frames, int channels, double period, double amplitude) {
    std::vector<int16_t> v;
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v.push_back(int16_t(amplitude * std::sin(2 * M_PI * i / period + c)));
    return v;
}

// Nearly all of these values are odd, so halving them shows whether a marker is truncated or
// rounded. They fit in a sample of 100 frames: the play range ends at 100, the view at 98 and the
// loop at 61.
void SetMarkers(CSampleDoc& doc) {
    doc.playStart = 3;
    doc.playLength = 97;
    doc.loopStart = 10;
    doc.loopLength = 51;
    doc.viewStart = 7;
    doc.viewLength = 91;
}

// Leaves pitchText at its default, as a change of rate succeeds without it.
ResampleSettings ToRate(uint32_t rate, ResamplerMethod method) {
    ResampleSettings s;
    s.mode = ResampleMode::Rate;
    s.newRate = rate;
    s.method = method;
    return s;
}

TEST(ChangePlaybackRate, RelabelsTheRateOnly) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    FillDoc(doc, Sine(50, 2, 10, 1000), true);
    SetMarkers(doc);
    const auto audio = doc.audio;
    UpdateSpy spy(doc);
    ASSERT_TRUE(ChangePlaybackRate(doc, 22050));
    EXPECT_EQ(doc.sampleRate, 22050u);
    EXPECT_EQ(doc.audio, audio);
    EXPECT_EQ(doc.pitch, 440.0);
    EXPECT_EQ(doc.loopLength, 51u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(spy.hints, std::vector<long>{0});
    EXPECT_TRUE(spy.modifiedAtUpdate); // marked modified, then the views update
    // The values just outside either limit, and zero. Each refusal asks once, which gives the
    // three identical texts expected below, and the rate set by the earlier successful call must
    // survive them.
    for (uint32_t bad : {3999u, 96001u, 0u}) {
        EXPECT_FALSE(ChangePlaybackRate(doc, bad)) << bad;
        EXPECT_EQ(doc.sampleRate, 22050u);
    }
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>(3, "Please enter an integer between 4000 and 96000."));
}

// Halving the rate halves (trunc) the frame count, every marker and the view, with any
// method; the pitch stays.
TEST(Resample, HalvingTheRateHalvesLengthAndMarkers) {
    for (ResamplerMethod method :
         {ResamplerMethod::Linear, ResamplerMethod::Bandlimited, ResamplerMethod::DropHold}) {
        for (bool stereo : {false, true}) {
            CSampleDoc doc;
            FillDoc(doc, Sine(101, stereo ? 2 : 1, 20, 8000), stereo);
            SetMarkers(doc);
            // The step through the source is 44100 / 22050 = 2 frames, so 101 frames give 50.5,
            // cut to 50. In stereo that is 100 samples.
            ASSERT_TRUE(Resample(doc, ToRate(22050, method)));
            EXPECT_EQ(doc.frames, 50u);
            EXPECT_EQ(doc.audio.size(), stereo ? 100u : 50u);
            EXPECT_EQ(doc.sampleRate, 22050u);
            EXPECT_EQ(doc.pitch, 440.0);
            // Starts and lengths are scaled separately, each with its own truncation. The play
            // range 3 + 97 becomes 1 + 48 and so ends at 49, although its old end of 100 halves to
            // 50.
            EXPECT_EQ(doc.playStart, 1u);
            EXPECT_EQ(doc.playLength, 48u);
            EXPECT_EQ(doc.loopStart, 5u);
            EXPECT_EQ(doc.loopLength, 25u);
            EXPECT_EQ(doc.viewStart, 3u);
            EXPECT_EQ(doc.viewLength, 45u);
            EXPECT_TRUE(doc.IsModified());
        }
    }
}

// Like the change of playback rate, Resample marks the document modified before the
// views update (the amplitude operations do it the other way round).
TEST(Resample, MarksModifiedThenUpdatesTheViews) {
    // Both modes halve the length here: one through the rate of 22050, the other by raising the
    // pitch from 440 Hz to A 5. Whichever path runs, the views must be told exactly once.
    for (ResampleMode mode : {ResampleMode::Rate, ResampleMode::Pitch}) {
        CSampleDoc doc;
        FillDoc(doc, Sine(100, 1, 25, 5000), false);
        UpdateSpy spy(doc);
        ResampleSettings s = ToRate(22050, ResamplerMethod::Linear);
        s.mode = mode;
        s.pitchText = "A 5";
        ASSERT_TRUE(Resample(doc, s));
        EXPECT_EQ(spy.hints, std::vector<long>{0});
        EXPECT_TRUE(spy.modifiedAtUpdate);
    }
}

TEST(Resample, DropHoldAtHalfRateKeepsEveryOtherFrame) {
    CSampleDoc doc;
    FillDoc(doc, {10, 11, 20, 21, 30, 31, 40, 41, 50, 51}, true);
    // The step is 2, so the five stereo frames give trunc(5 / 2) = 2 frames, taken whole from
    // source frames 0 and 2. Frame 4 would be next, but the truncated length leaves no room for
    // it.
    ASSERT_TRUE(Resample(doc, ToRate(22050, ResamplerMethod::DropHold)));
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{10, 11, 30, 31}));
}

TEST(Resample, LinearAtTheSameRateReproducesEverySample) {
    for (bool stereo : {false, true}) {
        CSampleDoc doc;
        FillDoc(doc, Sine(300, stereo ? 2 : 1, 17.3, 32767), stereo);
        const auto audio = doc.audio;
        // With a step of 1 every read falls on a whole frame, so interpolation has no fraction to
        // apply and the result must be exact, even near full scale.
        ASSERT_TRUE(Resample(doc, ToRate(44100, ResamplerMethod::Linear)));
        EXPECT_EQ(doc.audio, audio);
        EXPECT_EQ(doc.frames, 300u);
    }
}

TEST(Resample, RateUpInterpolatesAndRoundsHalvesUp) {
    CSampleDoc doc;
    FillDoc(doc, {0, 3, -3, 0}, false, 22050);
    // The step is 0.5, so the odd output frames lie halfway between two source frames: (0 + 3) / 2
    // = 1.5, (3 - 3) / 2 = 0 and (-3 + 0) / 2 = -1.5.
    ASSERT_TRUE(Resample(doc, ToRate(44100, ResamplerMethod::Linear)));
    // 1.5 rounds to 2 and -1.5 to -1; the frame after the last reads as silence.
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{0, 2, 3, 0, -3, -1, 0, 0}));
    EXPECT_EQ(doc.frames, 8u);
}

TEST(Resample, PitchModeMovesThePitchAtTheSameRate) {
    CSampleDoc doc;
    FillDoc(doc, Sine(100, 1, 25, 5000), false);
    SetMarkers(doc);
    // The defaults describe the document as it stands: its own rate, and its pitch written as
    // text.
    ResampleSettings s = DefaultResampleSettings(doc);
    EXPECT_EQ(s.newRate, 44100u);
    EXPECT_EQ(s.pitchText, "A 4 +0.00");
    EXPECT_EQ(s.mode, ResampleMode::Rate);
    EXPECT_EQ(s.method, ResamplerMethod::Linear);
    s.mode = ResampleMode::Pitch;
    s.pitchText = "A 5";
    // Going from 440 to 880 Hz gives a step of 2, so frames and loop length halve as they do at
    // half the rate. Here the stored pitch changes and the rate label stays.
    ASSERT_TRUE(Resample(doc, s));
    EXPECT_EQ(doc.frames, 50u);
    EXPECT_EQ(doc.sampleRate, 44100u);
    EXPECT_EQ(doc.pitch, 880.0);
    EXPECT_EQ(doc.loopLength, 25u);
}

// The bandlimited result is scaled to the source's largest value.
TEST(Resample, BandlimitedMatchesTheSourcePeak) {
    // Covers a step of 1, a longer one (44100 / 30000 = 1.47) and a shorter one (44100 / 60000 =
    // 0.735). The peak must match exactly in each, even when the rate does not change.
    for (uint32_t rate : {44100u, 30000u, 60000u}) {
        CSampleDoc doc;
        FillDoc(doc, Sine(2000, 1, 40, 20000), false);
        // The peak is the largest signed value, not the largest magnitude, so a deeper negative
        // swing does not count.
        const int peak = *std::max_element(doc.audio.begin(), doc.audio.end());
        ASSERT_TRUE(Resample(doc, ToRate(rate, ResamplerMethod::Bandlimited)));
        EXPECT_EQ(*std::max_element(doc.audio.begin(), doc.audio.end()), peak) << rate;
    }
}

// With no positive value in the result there is no peak to match: the kernel's own level
// (which passes a constant at its level) is kept.
TEST(Resample, BandlimitedWithoutPositiveValuesKeepsTheKernelLevel) {
    CSampleDoc doc;
    FillDoc(doc, std::vector<int16_t>(200, -10000), false);
    ASSERT_TRUE(Resample(doc, ToRate(44100, ResamplerMethod::Bandlimited)));
    // The 20 frames at either end are left out because the kernel reaches past the audio there and
    // the level differs. The tolerance of 300 allows the kernel a 3 percent ripple.
    for (uint32_t i = 20; i < 180; ++i)
        EXPECT_NEAR(doc.audio[i], -10000, 300) << i;
    // In silence the largest result is 0, so a scale computed as source peak over result peak
    // would divide by zero. The output must stay exactly silent.
    FillDoc(doc, std::vector<int16_t>(200, 0), false);
    ASSERT_TRUE(Resample(doc, ToRate(44100, ResamplerMethod::Bandlimited)));
    EXPECT_EQ(doc.audio, std::vector<int16_t>(200, 0));
}

// A narrow positive peak makes the scale factor large; the broad negative region then goes
// past -32768 and saturates instead of wrapping round to positive values.
TEST(Resample, ResultsOutsideTheRangeSaturate) {
    std::vector<int16_t> audio(300, 0);
    audio[50] = 32767;
    std::fill(audio.begin() + 100, audio.begin() + 250, int16_t(-32768));
    CSampleDoc doc;
    FillDoc(doc, audio, false);
    ASSERT_TRUE(Resample(doc, ToRate(44100, ResamplerMethod::Bandlimited)));
    // The negative region covers frames 100 to 249. The check stays 20 frames inside both edges,
    // away from the transitions.
    for (uint32_t i = 120; i < 230; ++i)
        EXPECT_EQ(doc.audio[i], -32768) << i;
}

TEST(Resample, RefusalsLeaveTheDocumentAlone) {
    struct Case {
        ResampleMode mode;
        uint32_t rate;
        const char* pitchText;
        double pitch;
        const char* message;
    } cases[] = {
        {ResampleMode::Pitch, 44100, "H 4", 440.0, "Invalid pitch specification"},
        {ResampleMode::Pitch, 44100, "", 440.0, "Invalid pitch specification"},
        {ResampleMode::Pitch, 44100, "A 5", 0.0, "Invalid pitch specification"},
        {ResampleMode::Rate, 3999, "", 440.0, "Please enter an integer between 4000 and 96000."},
        {ResampleMode::Rate, 96001, "", 440.0, "Please enter an integer between 4000 and 96000."},
    };
    // Pitch mode needs readable text and also a document pitch above zero, since the step is a
    // ratio of the two: A 5 is valid but fails against a pitch of 0. The rate cases carry empty
    // pitch text and still get the rate message. Each refusal must show one message and change
    // neither the audio nor the modified flag.
    for (const Case& c : cases) {
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        FillDoc(doc, Sine(64, 1, 8, 1000), false);
        doc.pitch = c.pitch;
        const auto audio = doc.audio;
        ResampleSettings s;
        s.mode = c.mode;
        s.newRate = c.rate;
        s.pitchText = c.pitchText;
        EXPECT_FALSE(Resample(doc, s)) << c.message;
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.audio, audio);
        EXPECT_EQ(doc.frames, 64u);
        EXPECT_EQ(doc.pitch, c.pitch);
        EXPECT_FALSE(doc.IsModified());
    }
}

// A step so small that the result cannot be held is refused.
TEST(Resample, ResultTooLongForASampleIsRefused) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    FillDoc(doc, std::vector<int16_t>(100, 1), false);
    // C 0 is about 16.35 Hz, so the step is about 1.6e-11 and 100 frames would grow to some 6e12,
    // far more than a 32-bit frame count can hold. The length has to be checked before it is
    // narrowed or memory is requested.
    doc.pitch = 1e12;
    ResampleSettings s;
    s.mode = ResampleMode::Pitch;
    s.pitchText = "C 0";
    EXPECT_FALSE(Resample(doc, s));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Not enough memory"});
    EXPECT_EQ(doc.frames, 100u);
}

} // namespace
} // namespace hx::test
