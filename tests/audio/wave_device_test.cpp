// The wave output device: two headers at most, loop counts for short loops, closing, the
// tokens released by completions, its messages, fed loops, and the capture output
// writing exactly what was played.
#include "audio/wave_device.h"

#include "audio/audio_backend.h"
#include "audio/audio_backend_queue.h"
#include "platform/prompts.h"
#include "platform/tokens.h"
#include "scripted_audio.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

namespace hx {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;
using test::ScriptedBackend;
using test::TempFolder;

using WaveDeviceTest = test::ScriptedAudioTest;

// A refusal must leave the device as it was: the two queued buffers stay queued, and the next
// completion frees a header for the same call to succeed.
TEST_F(WaveDeviceTest, ThirdBufferIsRefusedUntilOneHasPlayed) {
    // The first argument picks the channel count: the capture tests read back two channels for
    // true and one for false.
    ASSERT_TRUE(OpenWaveDevice(true, 44100));
    EXPECT_TRUE(QueueWaveBuffer(data_.data(), 100, false));
    EXPECT_TRUE(QueueWaveBuffer(data_.data() + 100, 100, false));
    EXPECT_FALSE(QueueWaveBuffer(data_.data() + 200, 100, false));
    // The list written holds what reached the backend, so its size tells a refusal made by the
    // device from a write that was tried and failed.
    EXPECT_EQ(script_->written.size(), 2u); // the third reached nothing
    EXPECT_TRUE(prompts_.Texts().empty());  // and said nothing

    script_->CompleteOldest();
    EXPECT_TRUE(QueueWaveBuffer(data_.data() + 200, 100, false));
    ASSERT_EQ(script_->written.size(), 3u);
    EXPECT_EQ(script_->written[0].header, 0);
    EXPECT_EQ(script_->written[1].header, 1);
    EXPECT_EQ(script_->written[2].header, 0); // the header that came back
    // The backend is given the caller's own pointer, so queued samples must stay in place until
    // their buffer has come back.
    EXPECT_EQ(script_->written[2].data, data_.data() + 200);
}

// The count is minimum / samples + 1 in whole numbers, used only for a loop whose length is above
// zero and below the minimum. With 300 and 7 that is 42 + 1 = 43 rounds, or 301 samples. An exact
// divisor still gets the extra round, so 1000 and 100 give 11 rounds, not 10.
TEST_F(WaveDeviceTest, ShortLoopsRepeatUpToTheMinimumLength) {
    struct Case {
        uint32_t minimum;
        uint32_t samples;
        bool loop;
        uint32_t loops;
    };
    const Case cases[] = {
        {1000, 100, true, 11}, // 1000 / 100 + 1
        {1000, 999, true, 2},  //
        {1000, 1000, true, 1}, // not shorter than the minimum: played once
        {1000, 100, false, 1}, // not a loop
        {0, 100, true, 1},     // the renderer's minimum
        {1000, 0, true, 1},    // nothing to repeat
        {300, 7, true, 43},    // the editor's default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " " << c.samples << " " << c.loop);
        // The minimum must be set before the open, which is why every case opens and closes the
        // device for itself.
        SetWaveMinimumLoop(c.minimum);
        ASSERT_TRUE(OpenWaveDevice(false, 44100));
        // All cases share one script, so the records of the previous case are dropped before the
        // size is checked.
        script_->written.clear();
        ASSERT_TRUE(QueueWaveBuffer(data_.data(), c.samples, c.loop));
        ASSERT_EQ(script_->written.size(), 1u);
        EXPECT_EQ(script_->written[0].loops, c.loops);
        EXPECT_EQ(script_->written[0].samples, c.samples);
        CloseWaveDevice();
    }
}

TEST_F(WaveDeviceTest, MinimumLoopIsTakenWhenTheDeviceOpens) {
    SetWaveMinimumLoop(1000);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    SetWaveMinimumLoop(0); // a later change waits for the next open
    ASSERT_TRUE(QueueWaveBuffer(data_.data(), 100, true));
    EXPECT_EQ(script_->written.back().loops, 11u);
}

// A closed device refuses buffers without a message, and a later open makes both queueing and the
// playing state work again.
TEST_F(WaveDeviceTest, NoQueueingAfterCloseUntilTheNextOpen) {
    ASSERT_TRUE(OpenWaveDevice(false, 22050));
    ASSERT_TRUE(QueueWaveBuffer(data_.data(), 10, false));
    CloseWaveDevice();
    EXPECT_EQ(script_->Outstanding(), 0u); // the close returned the queued buffer
    EXPECT_FALSE(QueueWaveBuffer(data_.data(), 10, false));
    EXPECT_FALSE(QueueWaveBuffer(data_.data(), 10, false));
    EXPECT_FALSE(WaveDevicePlaying());
    ASSERT_TRUE(OpenWaveDevice(false, 22050));
    EXPECT_TRUE(QueueWaveBuffer(data_.data(), 10, false));
    // The scripted backend holds a buffer until the test completes it, so the device still counts
    // as playing here.
    EXPECT_TRUE(WaveDevicePlaying());
    EXPECT_TRUE(prompts_.Texts().empty());
}

// Both tokens start at 0, so a count of 1 can only come from a completion. Buffers complete in the
// order they were queued, which ties each CompleteOldest call to one name.
TEST_F(WaveDeviceTest, CompletionReleasesTheNamedTokenOnce) {
    auto a = CreateToken("WaveTestA", 0, 1);
    auto b = CreateToken("WaveTestB", 0, 1);
    ASSERT_TRUE(OpenWaveDevice(true, 44100));
    ASSERT_TRUE(QueueWaveBuffer(data_.data(), 100, false, "WaveTestA"));
    ASSERT_TRUE(QueueWaveBuffer(data_.data(), 100, false, "WaveTestB"));
    EXPECT_EQ(a->Count(), 0);
    script_->CompleteOldest();
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(b->Count(), 0);
    // The header is reused without a name: its completion releases nothing.
    ASSERT_TRUE(a->TryAcquire());
    ASSERT_TRUE(QueueWaveBuffer(data_.data(), 100, false));
    // The oldest buffer is now the one named WaveTestB; the unnamed one was queued after it.
    script_->CompleteOldest();
    EXPECT_EQ(b->Count(), 1);
    // This completes the unnamed buffer, in the header that carried WaveTestA before. A name left
    // over from that use would raise the count of a to 1 again.
    script_->CompleteOldest();
    EXPECT_EQ(a->Count(), 0);
}

// Nothing is completed by hand here: the close itself releases the token, so a thread waiting for
// a buffer to finish is not left blocked when the device closes first.
TEST_F(WaveDeviceTest, CloseReturnsTheTokensOfQueuedBuffers) {
    auto a = CreateToken("WaveTestC", 0, 1);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    ASSERT_TRUE(QueueWaveBuffer(data_.data(), 100, false, "WaveTestC"));
    CloseWaveDevice();
    EXPECT_EQ(a->Count(), 1);
}

TEST_F(WaveDeviceTest, FailuresShowTheirMessagesAndLeaveTheDeviceClosed) {
    struct Case {
        bool supports;
        int openError;
        int prepareError;
        int writeError;
        // Prepare and write errors do not stop the open. They show up in the first
        // QueueWaveBuffer, which is then the call that returns false and raises the message.
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        {false, 0, 0, 0, false, "No audio device capable of playing this data."},
        {true, 77, 0, 0, false, "Error opening wave device:\nThe scripted output failed."},
        {true, 0, 77, 0, true, "Error preparing wave header:\nThe scripted output failed."},
        {true, 0, 0, 77, true, "Error writing to wave device:\nThe scripted output failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case expects exactly one message, so those of the case before must be gone.
        prompts_.Clear();
        script_->supports = c.supports;
        script_->openError = c.openError;
        script_->prepareError = c.prepareError;
        script_->writeError = c.writeError;
        EXPECT_EQ(OpenWaveDevice(false, 44100), c.opens);
        if (c.opens) {
            EXPECT_FALSE(QueueWaveBuffer(data_.data(), 10, false));
        }
        ASSERT_EQ(prompts_.Texts().size(), 1u);
        EXPECT_EQ(prompts_.Texts()[0], c.message);
        EXPECT_EQ(prompts_.Entries()[0].icon, Icon::Exclamation);
        // Whatever failed, later buffers go nowhere and say nothing more.
        script_->supports = true;
        // The script is made to work again first, so the refusal below comes from the state the
        // device kept after the failure and not from a second scripted error.
        script_->openError = script_->prepareError = script_->writeError = kAudioOk;
        EXPECT_FALSE(QueueWaveBuffer(data_.data(), 10, false));
        EXPECT_EQ(prompts_.Texts().size(), 1u);
        CloseWaveDevice();
    }
}

// The limit applies to the backend's text alone: of 300 characters 199 remain, and the heading in
// front of them is not counted.
TEST_F(WaveDeviceTest, OpenErrorTextIsCutAt199Characters) {
    class Wordy : public ScriptedBackend {
    public:
        using ScriptedBackend::ScriptedBackend;
        std::string ErrorText(int) const override { return std::string(300, 'x'); }
    };
    script_->openError = 5;
    // The factory holds its own copy of script_, so the new backend follows the same script and
    // fails with the openError set above.
    SetAudioBackendFactory([s = script_] { return std::make_unique<Wordy>(s); });
    EXPECT_FALSE(OpenWaveDevice(false, 44100));
    ASSERT_EQ(prompts_.Texts().size(), 1u);
    EXPECT_EQ(prompts_.Texts()[0], "Error opening wave device:\n" + std::string(199, 'x'));
}

// Starting the loop queues the intro and one span from the feed, which fills both headers. From
// then on each completion calls the feed once and queues the result, so two completions lead to
// four writes and three calls.
TEST_F(WaveDeviceTest, FedLoopIsAskedForAgainAfterEveryBuffer) {
    SetWaveMinimumLoop(100);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    // The feed may give another loop each time: the device queues what it gives then.
    std::vector<WaveSpan> loops = {{data_.data() + 1000, 30}, {data_.data() + 2000, 40}};
    size_t asked = 0;
    // The feed alternates between the two spans: calls 0, 1 and 2 give offsets 1000, 2000 and
    // 1000, which is the order checked below.
    PlayWaveLoop({data_.data(), 500}, [&] { return loops[asked++ % loops.size()]; });
    ASSERT_EQ(script_->written.size(), 2u);
    EXPECT_EQ(script_->written[0].data, data_.data()); // the intro, once
    EXPECT_EQ(script_->written[0].samples, 500u);
    EXPECT_EQ(script_->written[0].loops, 1u);
    EXPECT_EQ(script_->written[1].data, data_.data() + 1000);
    EXPECT_EQ(script_->written[1].loops, 4u); // 100 / 30 + 1
    script_->CompleteOldest();
    script_->CompleteOldest();
    ASSERT_EQ(script_->written.size(), 4u);
    EXPECT_EQ(script_->written[2].data, data_.data() + 2000);
    EXPECT_EQ(script_->written[2].loops, 3u); // 100 / 40 + 1
    EXPECT_EQ(script_->written[3].data, data_.data() + 1000);
    EXPECT_EQ(asked, 3u);
    // Stopping hands back the two buffers still queued. The feed must be dropped by then, or each
    // returned buffer would queue another one and the loop would go on.
    StopPlayback();
    EXPECT_EQ(script_->written.size(), 4u); // the returned buffers asked for nothing more
    EXPECT_EQ(asked, 3u);
}

// The feed ends with the call to PlayWaveBuffer, whether or not its buffer finds a free header.
// The two loop buffers already queued still play out, but their completions no longer ask for
// more.
TEST_F(WaveDeviceTest, PlayingOnceEndsTheFedLoop) {
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    size_t asked = 0;
    PlayWaveLoop({data_.data(), 10}, [&] {
        ++asked;
        return WaveSpan{data_.data() + 10, 20};
    });
    script_->CompleteOldest(); // the intro has played: the loop is fed again
    EXPECT_EQ(asked, 2u);
    script_->CompleteOldest();
    EXPECT_EQ(asked, 3u);
    // Both headers are busy with the loop: this play is refused, but the loop ends.
    PlayWaveBuffer({data_.data() + 100, 50});
    script_->CompleteOldest();
    script_->CompleteOldest();
    EXPECT_EQ(asked, 3u);
    EXPECT_EQ(script_->written.size(), 4u);
    // Both headers are free by now, so the play that was refused before is accepted as the fifth
    // write.
    PlayWaveBuffer({data_.data() + 100, 50});
    ASSERT_EQ(script_->written.size(), 5u);
    EXPECT_EQ(script_->written[4].data, data_.data() + 100);
    EXPECT_EQ(script_->written[4].loops, 1u);
}

// The feed is not even called when the device is closed, so it may rely on being asked only for
// spans that have a device to go to.
TEST_F(WaveDeviceTest, FedLoopOnAClosedDeviceQueuesNothing) {
    size_t asked = 0;
    PlayWaveLoop({data_.data(), 10}, [&] {
        ++asked;
        return WaveSpan{data_.data(), 20};
    });
    EXPECT_EQ(asked, 0u);
    EXPECT_TRUE(script_->written.empty());
    EXPECT_TRUE(prompts_.Texts().empty());
}

// ---- the capture output ----

struct Capture {
    int channels = 0;
    uint32_t rate = 0;
    // Values in file order. With two channels left and right alternate, so the size counts single
    // values and not frames.
    std::vector<int16_t> samples;
};

// Reads a little-endian number of up to four bytes, starting at the highest one. The bytes 44 AC
// 00 00 (hex) give 0, 0, AC and then AC44, which is 44100. The cast to uint8_t keeps bytes from 80
// upward from being sign-extended. The caller must make sure that pos + bytes lies within the
// string.
uint32_t Le(const std::string& s, size_t pos, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(s[pos + size_t(i)]);
    return v;
}

// Expects the plain 44-byte WAV header with the data chunk at offset 36. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value, so the early return guards the
// reads that follow a short file.
Capture ReadCapture(const std::string& path) {
    Capture c;
    std::string f = ReadFile(path);
    EXPECT_GE(f.size(), 44u);
    if (f.size() < 44) return c;
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
    EXPECT_EQ(Le(f, 4, 4), f.size() - 8);
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(f, 20, 2), 1u);
    c.channels = int(Le(f, 22, 2));
    c.rate = Le(f, 24, 4);
    // Bytes per second: two bytes per sample times channels times rate, so 48000 Hz in stereo
    // gives 192000.
    EXPECT_EQ(Le(f, 28, 4), c.rate * 2u * uint32_t(c.channels));
    EXPECT_EQ(Le(f, 34, 2), 16u);
    EXPECT_EQ(f.substr(36, 4), "data");
    EXPECT_EQ(Le(f, 40, 4), f.size() - 44);
    for (size_t i = 44; i + 1 < f.size(); i += 2)
        c.samples.push_back(int16_t(Le(f, i, 2)));
    return c;
}

// These tests run the device with the outputs named in HARMOLITH_AUDIO instead of the scripted
// one. Each test must call Use before it opens the device.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("HARMOLITH_AUDIO");
        old_ = old ? old : "null:fast";
        // The minimum is kept outside the fixture, so a value set by one test would otherwise
        // reach the next.
        SetWaveMinimumLoop(0);
    }
    void TearDown() override {
        // Closes the device even when a failed ASSERT left a test early, while the folder and the
        // prompts still exist.
        CloseWaveDevice();
        setenv("HARMOLITH_AUDIO", old_.c_str(), 1);
    }
    void Use(const std::string& output) { setenv("HARMOLITH_AUDIO", output.c_str(), 1); }

    TempFolder dir_;
    RecordingPrompts prompts_;
    // Declared after prompts_, so it is built later and destroyed earlier than the object it
    // refers to.
    ScopedPrompts installed_{prompts_};
    std::string old_;
};

// Gives n consecutive values from first; first + n - 1 must fit in int16_t.
std::vector<int16_t> Counting(int first, int n) {
    std::vector<int16_t> v(size_t(n), 0);
    std::iota(v.begin(), v.end(), int16_t(first));
    return v;
}

TEST_F(CaptureTest, WritesExactlyWhatWasQueuedInOrder) {
    const std::string path = dir_.File("played.wav");
    Use("capture:" + path + ":fast");
    // The three ranges, 0 to 2999, -5000 to -3767 and 20000 to 24096, do not overlap, so a lost,
    // repeated or swapped piece shows in the comparison.
    const std::vector<int16_t> a = Counting(0, 3000), b = Counting(-5000, 1234),
                               c = Counting(20000, 4097);
    ASSERT_TRUE(OpenWaveDevice(true, 48000));
    ASSERT_TRUE(QueueWaveBuffer(a.data(), uint32_t(a.size()), false));
    ASSERT_TRUE(QueueWaveBuffer(b.data(), uint32_t(b.size()), false));
    // c waits for a header: queue it as soon as one is free.
    ASSERT_TRUE(WaitWaveDeviceIdle(10s));
    // The length is odd on a stereo device: the count is in single values, and all 4097 must
    // arrive.
    ASSERT_TRUE(QueueWaveBuffer(c.data(), uint32_t(c.size()), false));
    ASSERT_TRUE(WaitWaveDeviceIdle(10s));
    // The capture is read only after the close, when the device has finished with the file.
    CloseWaveDevice();

    Capture cap = ReadCapture(path);
    EXPECT_EQ(cap.channels, 2);
    EXPECT_EQ(cap.rate, 48000u);
    std::vector<int16_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(cap.samples, expected);
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(CaptureTest, ShortLoopPlaysElevenTimes) {
    const std::string path = dir_.File("loop.wav");
    Use("capture:" + path + ":fast");
    const std::vector<int16_t> loop = Counting(1, 100);
    SetWaveMinimumLoop(1000);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    ASSERT_TRUE(QueueWaveBuffer(loop.data(), 100, true));
    ASSERT_TRUE(WaitWaveDeviceIdle(10s));
    CloseWaveDevice();

    Capture cap = ReadCapture(path);
    EXPECT_EQ(cap.channels, 1);
    // Eleven rounds of 100 samples, and the modulo below compares each round with the same source,
    // so a gap or a shift at a seam would show.
    ASSERT_EQ(cap.samples.size(), 1100u);
    for (size_t i = 0; i < cap.samples.size(); ++i)
        ASSERT_EQ(cap.samples[i], loop[i % 100]) << i;
}

TEST_F(CaptureTest, RealTimePaceStillReportsCompletion) {
    const std::string path = dir_.File("slow.wav");
    // No :fast suffix here, so the output keeps real time and the completion arrives only after
    // the samples' duration.
    Use("capture:" + path);
    const std::vector<int16_t> tick = Counting(0, 441); // 10 ms
    auto token = CreateToken("CaptureTestTick", 0, 1);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    ASSERT_TRUE(QueueWaveBuffer(tick.data(), 441, false, "CaptureTestTick"));
    // The ten seconds only bound a hang; the wait ends as soon as the completion releases the
    // token.
    EXPECT_TRUE(token->AcquireFor(10s));
    CloseWaveDevice();
    EXPECT_EQ(ReadCapture(path).samples, tick);
}

TEST_F(CaptureTest, UnwritableCaptureFileFailsTheOpen) {
    Use("capture:" + dir_.File("no/such/folder/x.wav") + ":fast");
    EXPECT_FALSE(OpenWaveDevice(false, 44100));
    ASSERT_EQ(prompts_.Texts().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message open.
    EXPECT_EQ(
        prompts_.Texts()[0].rfind("Error opening wave device:\nCannot write the capture file ", 0),
        0u)
        << prompts_.Texts()[0];
}

// An unknown name ends in the same message as a format that the device does not support.
TEST_F(CaptureTest, UnknownOutputNameFindsNoDevice) {
    Use("loudspeaker");
    EXPECT_FALSE(OpenWaveDevice(false, 44100));
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"No audio device capable of playing this data."});
}

} // namespace
} // namespace hx
