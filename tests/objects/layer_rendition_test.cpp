// Renditions: the ratio of a key's frequency to the sample's pitch, the length, the loop with
// its rounding, the first channel of a stereo sample and the interpolation.
#include "objects/layer_rendition.h"
#include "objects/music.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace hx {
namespace {

std::unique_ptr<CSampleDoc> Ramp(uint32_t frames, bool stereo, uint32_t rate = 22050) {
    auto doc = std::make_unique<CSampleDoc>();
    std::vector<int16_t> audio(size_t(frames) * (stereo ? 2 : 1));
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = int16_t(stereo ? (i % 2 ? -1 : int(i / 2) * 10) : int(i) * 10);
    doc->SetAudio(std::move(audio), frames, rate);
    doc->stereo = stereo;
    doc->SetPlayRange(0, frames);
    doc->pitch = 440.0;
    return doc;
}

TEST(RenditionRatio, KeyFrequencyOverPitchNearOneIsOne) {
    const struct {
        int key, transpose;
        double pitch, ratio;
    } cases[] = {
        {69, 0, 440.0, 1.0},
        {81, 0, 440.0, 2.0},
        {69, -12, 440.0, 0.5},
        {69, 0, 0.0, 1.0},   // no pitch: no transposition
        {69, 0, 440.3, 1.0}, // within a thousandth
        {69, 0, 439.7, 1.0}, //
        {60, 0, 0.0, 1.0},   //
        {69, 0, 220.0, 2.0}, //
        {70, 0, 440.0, std::pow(2.0, 1.0 / 12.0)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RenditionRatio(c.key, c.transpose, c.pitch), c.ratio) << c.key;
    EXPECT_NE(RenditionRatio(69, 0, 440.0 / 1.0011), 1.0);
}

TEST(Rendition, StereoAtRatioOneTakesTheLeftChannelAndKeepsTheLoop) {
    auto doc = Ramp(3000, true);
    doc->SetLoop(1000, 1500);
    const auto r = MakeRendition(*doc, 1.0);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->stereo);
    EXPECT_EQ(r->frames, 2999u); // play length - 1
    EXPECT_EQ(r->sampleRate, 22050u);
    EXPECT_EQ(r->loopStart, 1000u);
    EXPECT_EQ(r->loopLength, 1500u);
    EXPECT_EQ(r->playStart, 0u);
    EXPECT_EQ(r->playLength, 2999u);
    for (uint32_t i : {0u, 1u, 500u, 2998u})
        EXPECT_EQ(r->audio[i], int16_t(i * 10)) << i;
}

TEST(Rendition, LengthAndLoopRounding) {
    const struct {
        uint32_t playStart, playLength, loopStart, loopLength;
        double ratio;
        uint32_t frames, outLoopStart, outLoopLength;
    } cases[] = {
        {0, 1001, 100, 301, 2.0, 500, 50, 151}, // 150.5 rounds up
        {0, 1001, 101, 299, 2.0, 500, 50, 150}, // 50.5 truncates; 149.5 rounds up
        {100, 901, 400, 300, 0.5, 1800, 600, 600}, {0, 1000, 10, 10, 3.0, 333, 3, 3}, // 999 / 3
        {50, 500, 20, 100, 1.0, 499, 0, 100}, // a loop before the play start starts at 0
    };
    for (const auto& c : cases) {
        auto doc = Ramp(2000, false);
        doc->SetPlayRange(c.playStart, c.playLength);
        doc->loopStart = c.loopStart;
        doc->loopLength = c.loopLength;
        const auto r = MakeRendition(*doc, c.ratio);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->frames, c.frames) << c.ratio;
        EXPECT_EQ(r->loopStart, c.outLoopStart) << c.ratio;
        EXPECT_EQ(r->loopLength, c.outLoopLength) << c.ratio;
        EXPECT_EQ(r->playLength, c.frames);
    }
}

TEST(Rendition, InterpolatesFromThePlayStartAndHoldsTheLastFrame) {
    auto doc = Ramp(10, false);
    doc->SetPlayRange(2, 8); // values 20, 30, ... 90
    const auto slow = MakeRendition(*doc, 0.25);
    ASSERT_TRUE(slow);
    ASSERT_EQ(slow->frames, 28u);
    EXPECT_EQ(slow->audio[0], 20);
    EXPECT_EQ(slow->audio[1], 22); // a quarter of the way to 30
    EXPECT_EQ(slow->audio[2], 25);
    EXPECT_EQ(slow->audio[4], 30);
    EXPECT_EQ(slow->audio[27], 87);
    // A play range that claims more than the audio holds reads the last frame past it.
    auto cut = Ramp(4, false);
    cut->playLength = 10;
    const auto held = MakeRendition(*cut, 1.0);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->frames, 9u);
    EXPECT_EQ(held->audio[2], 20);
    for (uint32_t i = 3; i < 9; ++i)
        EXPECT_EQ(held->audio[i], 30) << i;
    const auto stretched = MakeRendition(*cut, 0.5);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->audio[5], 25); // between the last two frames
    EXPECT_EQ(stretched->audio.back(), 30);
}

TEST(Rendition, TooLittleAudioGivesNone) {
    auto one = Ramp(1, false);
    EXPECT_EQ(MakeRendition(*one, 1.0), nullptr);
    auto two = Ramp(2, false);
    EXPECT_EQ(MakeRendition(*two, 4.0), nullptr); // (2 - 1) / 4 truncates to no frame
}

} // namespace
} // namespace hx
