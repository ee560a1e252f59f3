// Sample playback: the play range once, or up to the loop and then the loop until stopped,
// as the device is given them.
#include "sampleops/sample_playback.h"

#include "objects/sample_doc.h"
#include "scripted_audio.h"

#include <gtest/gtest.h>

#include <vector>

namespace hx {
namespace {

using SamplePlaybackTest = test::ScriptedAudioTest;

// Fills doc with frames 0, 1, 2, ... (both channels alike when stereo).
void Counting(CSampleDoc& doc, uint32_t frames, bool stereo) {
    std::vector<int16_t> audio;
    for (uint32_t i = 0; i < frames; ++i) {
        audio.push_back(int16_t(i));
        if (stereo) audio.push_back(int16_t(i));
    }
    // The frame count is passed on its own because the vector holds two values per frame when
    // stereo: 1000 stereo frames are 2000 values.
    doc.SetAudio(std::move(audio), frames, 44100);
    doc.stereo = stereo;
}

TEST_F(SamplePlaybackTest, PlaySampleQueuesThePlayRangeOnce) {
    CSampleDoc doc;
    Counting(doc, 1000, true);
    // Ranges are a start and a length in frames, while the device counts single samples, so in
    // stereo frame 100 is sample 200 and 500 frames are 1000 samples.
    doc.SetPlayRange(100, 500);
    ASSERT_TRUE(OpenWaveDevice(true, 44100));
    PlaySample(doc);
    ASSERT_EQ(script_->written.size(), 1u);
    EXPECT_EQ(script_->written[0].data, doc.audio.data() + 200);
    EXPECT_EQ(script_->written[0].samples, 1000u);
    EXPECT_EQ(script_->written[0].loops, 1u);
    script_->CompleteOldest();
    EXPECT_EQ(script_->written.size(), 1u); // nothing follows
}

TEST_F(SamplePlaybackTest, PlaySampleLoopedRequeuesTheLoopUntilStopped) {
    CSampleDoc doc;
    Counting(doc, 1000, false);
    doc.SetPlayRange(100, 800);
    doc.SetLoop(300, 50);
    // With a minimum of 300, the 50-frame loop goes out with a repeat count of 7, one more than
    // 300 / 50.
    SetWaveMinimumLoop(300);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    PlaySampleLooped(doc);
    ASSERT_EQ(script_->written.size(), 2u);
    // The lead-in runs from the play start to the loop start: 300 - 100 = 200 samples.
    EXPECT_EQ(script_->written[0].data, doc.audio.data() + 100); // up to the loop
    EXPECT_EQ(script_->written[0].samples, 200u);
    EXPECT_EQ(script_->written[1].data, doc.audio.data() + 300); // the loop
    EXPECT_EQ(script_->written[1].samples, 50u);
    EXPECT_EQ(script_->written[1].loops, 7u);
    // A completed buffer makes the player queue the loop once more, so three completions take the
    // two buffers to five.
    for (int i = 0; i < 3; ++i)
        script_->CompleteOldest();
    ASSERT_EQ(script_->written.size(), 5u);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(script_->written[i].data, doc.audio.data() + 300);
        EXPECT_EQ(script_->written[i].loops, 7u);
    }
    StopPlayback();
    EXPECT_EQ(script_->written.size(), 5u); // the returned buffers queued nothing more
    EXPECT_FALSE(QueueWaveBuffer(data_.data(), 10, false));
}

TEST_F(SamplePlaybackTest, PlaySampleLoopedWithoutLoopPlaysOnce) {
    CSampleDoc doc;
    Counting(doc, 1000, false);
    doc.SetPlayRange(10, 90);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    PlaySampleLooped(doc);
    ASSERT_EQ(script_->written.size(), 1u);
    EXPECT_EQ(script_->written[0].data, doc.audio.data() + 10);
    EXPECT_EQ(script_->written[0].samples, 90u);
    script_->CompleteOldest();
    EXPECT_EQ(script_->written.size(), 1u);
}

TEST_F(SamplePlaybackTest, LoopedPlaybackFollowsLoopPointsMovedWhilePlaying) {
    CSampleDoc doc;
    Counting(doc, 1000, false);
    doc.SetPlayRange(0, 1000);
    doc.SetLoop(400, 100);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    PlaySampleLooped(doc);
    // The lead-in of frames 0 to 399 and the loop at 400 are already queued, so the move can first
    // show in the third buffer, which the next completion brings.
    doc.SetLoop(600, 200);
    script_->CompleteOldest();
    ASSERT_EQ(script_->written.size(), 3u);
    EXPECT_EQ(script_->written[2].data, doc.audio.data() + 600);
    EXPECT_EQ(script_->written[2].samples, 200u);
}

} // namespace
} // namespace hx
