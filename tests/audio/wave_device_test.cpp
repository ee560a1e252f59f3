// The wave output device: two headers at most, loop counts for short loops, closing, the
// tokens released by completions, its messages, sample playback, and the capture output
// writing exactly what was played.
#include "audio/wave_device.h"

#include "audio/audio_backend.h"
#include "audio/audio_backend_queue.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "platform/tokens.h"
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
using test::TempFolder;

// What the scripted output saw and what it is told to answer.
struct Script {
    bool supports = true;
    int openError = kAudioOk;
    int prepareError = kAudioOk;
    int writeError = kAudioOk;
    std::mutex mutex;
    std::vector<WaveBlock> written;
    std::vector<int> outstanding; // headers written and not yet reported
    CompletionNotifier* notifier = nullptr;

    // Reports the oldest outstanding block as played, and waits until it is reported.
    void CompleteOldest() {
        int header;
        {
            std::lock_guard lock(mutex);
            ASSERT_FALSE(outstanding.empty());
            header = outstanding.front();
            outstanding.erase(outstanding.begin());
        }
        notifier->Post(header);
        notifier->Flush();
    }
    size_t Outstanding() {
        std::lock_guard lock(mutex);
        return outstanding.size();
    }
};

// An output that plays nothing by itself: blocks finish when the test says so.
class ScriptedBackend : public AudioBackend {
public:
    explicit ScriptedBackend(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    ~ScriptedBackend() override { Close(); }
    bool Supports(const WaveFormat&) override { return s_->supports; }
    int Open(const WaveFormat&, Done done) override {
        if (s_->openError) return s_->openError;
        notifier_.Start(std::move(done));
        s_->notifier = &notifier_;
        return kAudioOk;
    }
    int Prepare(const WaveBlock& b) override {
        return s_->prepareError ? s_->prepareError : AudioBackend::Prepare(b);
    }
    int Write(const WaveBlock& b) override {
        if (s_->writeError) return s_->writeError;
        std::lock_guard lock(s_->mutex);
        s_->written.push_back(b);
        s_->outstanding.push_back(b.header);
        return kAudioOk;
    }
    void BreakLoop() override {}
    void Reset() override {
        std::vector<int> returned;
        {
            std::lock_guard lock(s_->mutex);
            returned.swap(s_->outstanding);
        }
        for (int h : returned)
            notifier_.Post(h);
        notifier_.Flush();
    }
    void Close() override {
        Reset();
        notifier_.Stop();
    }
    std::string ErrorText(int code) const override {
        return code == 77 ? "The scripted output failed." : AudioBackend::ErrorText(code);
    }

private:
    std::shared_ptr<Script> s_;
    CompletionNotifier notifier_;
};

class WaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ =
            SetAudioBackendFactory([s = script_] { return std::make_unique<ScriptedBackend>(s); });
        SetWaveMinimumLoop(0);
    }
    void TearDown() override {
        CloseWaveDevice();
        SetAudioBackendFactory(previous_);
        SetWaveMinimumLoop(0);
    }

    std::shared_ptr<Script> script_ = std::make_shared<Script>();
    RecordingPrompts prompts_;
    ScopedPrompts installed_{prompts_};
    AudioBackendFactory previous_;
    std::vector<int16_t> data_ = std::vector<int16_t>(4000, 7);
};

TEST_F(WaveDeviceTest, ThirdBufferIsRefusedUntilOneHasPlayed) {
    ASSERT_TRUE(OpenWaveDevice(true, 44100));
    EXPECT_TRUE(QueueWaveBuffer(data_.data(), 100, false));
    EXPECT_TRUE(QueueWaveBuffer(data_.data() + 100, 100, false));
    EXPECT_FALSE(QueueWaveBuffer(data_.data() + 200, 100, false));
    EXPECT_EQ(script_->written.size(), 2u); // the third reached nothing
    EXPECT_TRUE(prompts_.Texts().empty());  // and said nothing

    script_->CompleteOldest();
    EXPECT_TRUE(QueueWaveBuffer(data_.data() + 200, 100, false));
    ASSERT_EQ(script_->written.size(), 3u);
    EXPECT_EQ(script_->written[0].header, 0);
    EXPECT_EQ(script_->written[1].header, 1);
    EXPECT_EQ(script_->written[2].header, 0); // the header that came back
    EXPECT_EQ(script_->written[2].data, data_.data() + 200);
}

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
        SetWaveMinimumLoop(c.minimum);
        ASSERT_TRUE(OpenWaveDevice(false, 44100));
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
    EXPECT_TRUE(WaveDevicePlaying());
    EXPECT_TRUE(prompts_.Texts().empty());
}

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
    script_->CompleteOldest();
    EXPECT_EQ(b->Count(), 1);
    script_->CompleteOldest();
    EXPECT_EQ(a->Count(), 0);
}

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
        script_->openError = script_->prepareError = script_->writeError = kAudioOk;
        EXPECT_FALSE(QueueWaveBuffer(data_.data(), 10, false));
        EXPECT_EQ(prompts_.Texts().size(), 1u);
        CloseWaveDevice();
    }
}

TEST_F(WaveDeviceTest, OpenErrorTextIsCutAt199Characters) {
    class Wordy : public ScriptedBackend {
    public:
        using ScriptedBackend::ScriptedBackend;
        std::string ErrorText(int) const override { return std::string(300, 'x'); }
    };
    script_->openError = 5;
    SetAudioBackendFactory([s = script_] { return std::make_unique<Wordy>(s); });
    EXPECT_FALSE(OpenWaveDevice(false, 44100));
    ASSERT_EQ(prompts_.Texts().size(), 1u);
    EXPECT_EQ(prompts_.Texts()[0], "Error opening wave device:\n" + std::string(199, 'x'));
}

// Fills doc with frames 0, 1, 2, ... (both channels alike when stereo).
void Counting(CSampleDoc& doc, uint32_t frames, bool stereo) {
    std::vector<int16_t> audio;
    for (uint32_t i = 0; i < frames; ++i) {
        audio.push_back(int16_t(i));
        if (stereo) audio.push_back(int16_t(i));
    }
    doc.SetAudio(std::move(audio), frames, 44100);
    doc.stereo = stereo;
}

TEST_F(WaveDeviceTest, PlaySampleQueuesThePlayRangeOnce) {
    CSampleDoc doc;
    Counting(doc, 1000, true);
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

TEST_F(WaveDeviceTest, PlaySampleLoopedRequeuesTheLoopUntilStopped) {
    CSampleDoc doc;
    Counting(doc, 1000, false);
    doc.SetPlayRange(100, 800);
    doc.SetLoop(300, 50);
    SetWaveMinimumLoop(300);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    PlaySampleLooped(doc);
    ASSERT_EQ(script_->written.size(), 2u);
    EXPECT_EQ(script_->written[0].data, doc.audio.data() + 100); // up to the loop
    EXPECT_EQ(script_->written[0].samples, 200u);
    EXPECT_EQ(script_->written[1].data, doc.audio.data() + 300); // the loop
    EXPECT_EQ(script_->written[1].samples, 50u);
    EXPECT_EQ(script_->written[1].loops, 7u);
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

TEST_F(WaveDeviceTest, PlaySampleLoopedWithoutLoopPlaysOnce) {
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

// ---- the capture output ----

struct Capture {
    int channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

uint32_t Le(const std::string& s, size_t pos, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(s[pos + size_t(i)]);
    return v;
}

Capture ReadCapture(const std::string& path) {
    Capture c;
    std::string f = ReadFile(path);
    EXPECT_GE(f.size(), 44u);
    if (f.size() < 44) return c;
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(Le(f, 4, 4), f.size() - 8);
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(f, 20, 2), 1u);
    c.channels = int(Le(f, 22, 2));
    c.rate = Le(f, 24, 4);
    EXPECT_EQ(Le(f, 28, 4), c.rate * 2u * uint32_t(c.channels));
    EXPECT_EQ(Le(f, 34, 2), 16u);
    EXPECT_EQ(f.substr(36, 4), "data");
    EXPECT_EQ(Le(f, 40, 4), f.size() - 44);
    for (size_t i = 44; i + 1 < f.size(); i += 2)
        c.samples.push_back(int16_t(Le(f, i, 2)));
    return c;
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("HARMOLITH_AUDIO");
        old_ = old ? old : "null:fast";
        SetWaveMinimumLoop(0);
    }
    void TearDown() override {
        CloseWaveDevice();
        setenv("HARMOLITH_AUDIO", old_.c_str(), 1);
    }
    void Use(const std::string& output) { setenv("HARMOLITH_AUDIO", output.c_str(), 1); }

    TempFolder dir_;
    RecordingPrompts prompts_;
    ScopedPrompts installed_{prompts_};
    std::string old_;
};

std::vector<int16_t> Counting(int first, int n) {
    std::vector<int16_t> v(size_t(n), 0);
    std::iota(v.begin(), v.end(), int16_t(first));
    return v;
}

TEST_F(CaptureTest, WritesExactlyWhatWasQueuedInOrder) {
    const std::string path = dir_.File("played.wav");
    Use("capture:" + path + ":fast");
    const std::vector<int16_t> a = Counting(0, 3000), b = Counting(-5000, 1234),
                               c = Counting(20000, 4097);
    ASSERT_TRUE(OpenWaveDevice(true, 48000));
    ASSERT_TRUE(QueueWaveBuffer(a.data(), uint32_t(a.size()), false));
    ASSERT_TRUE(QueueWaveBuffer(b.data(), uint32_t(b.size()), false));
    // c waits for a header: queue it as soon as one is free.
    ASSERT_TRUE(WaitWaveDeviceIdle(10s));
    ASSERT_TRUE(QueueWaveBuffer(c.data(), uint32_t(c.size()), false));
    ASSERT_TRUE(WaitWaveDeviceIdle(10s));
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
    ASSERT_EQ(cap.samples.size(), 1100u);
    for (size_t i = 0; i < cap.samples.size(); ++i)
        ASSERT_EQ(cap.samples[i], loop[i % 100]) << i;
}

TEST_F(CaptureTest, RealTimePaceStillReportsCompletion) {
    const std::string path = dir_.File("slow.wav");
    Use("capture:" + path);
    const std::vector<int16_t> tick = Counting(0, 441); // 10 ms
    auto token = CreateToken("CaptureTestTick", 0, 1);
    ASSERT_TRUE(OpenWaveDevice(false, 44100));
    ASSERT_TRUE(QueueWaveBuffer(tick.data(), 441, false, "CaptureTestTick"));
    EXPECT_TRUE(token->AcquireFor(10s));
    CloseWaveDevice();
    EXPECT_EQ(ReadCapture(path).samples, tick);
}

TEST_F(CaptureTest, UnwritableCaptureFileFailsTheOpen) {
    Use("capture:" + dir_.File("no/such/folder/x.wav") + ":fast");
    EXPECT_FALSE(OpenWaveDevice(false, 44100));
    ASSERT_EQ(prompts_.Texts().size(), 1u);
    EXPECT_EQ(
        prompts_.Texts()[0].rfind("Error opening wave device:\nCannot write the capture file ", 0),
        0u)
        << prompts_.Texts()[0];
}

TEST_F(CaptureTest, UnknownOutputNameFindsNoDevice) {
    Use("loudspeaker");
    EXPECT_FALSE(OpenWaveDevice(false, 44100));
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"No audio device capable of playing this data."});
}

} // namespace
} // namespace hx
