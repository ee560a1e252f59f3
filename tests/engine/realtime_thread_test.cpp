// Real-time output of a render: the player plays every buffer the render hands over, in
// order and whole; the device is closed and both tokens are free when the render ends;
// Sound switched on and off during a render never deadlocks it or strands a token.
// Every render runs on a helper thread with a time limit, so a deadlock fails the test.
#include "engine/realtime_thread.h"

#include "audio/wave_device.h"
#include "bank_builder.h"
#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "midi_builder.h"
#include "platform/prompts.h"
#include "platform/tokens.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace hx {
namespace {

using namespace std::chrono_literals;
using test::BankBuilder;
using test::MidiBuilder;
using test::ReadFile;
using test::SampleAudio;
using test::TempFolder;

constexpr auto kLimit = 120s; // far beyond any render here; only a deadlock reaches it

// Everything one render needs, on the heap: a render that never ends is left behind
// (with all it uses) instead of being destroyed under it.
struct Rig {
    TempFolder dir;
    RecordingPrompts prompts;
    std::unique_ptr<CTovoDoc> doc;

    // A bank of one looping sample on key 60 (and 64) and a song of two tracks of notes.
    void Build() {
        BankBuilder bank(dir);
        SampleAudio wave = BankBuilder::Ramp(3000, -1500, 1);
        wave.loopStart = 500;
        wave.loopLength = 2000;
        CSample* sample = bank.AddSample("Wave", wave);
        CLayer* layer = bank.AddLayer("Main");
        layer->Map(60, sample);
        layer->Map(64, sample);
        BankBuilder::AddEntry(bank.AddPatch(0), "Main");
        bank.Save();

        MidiBuilder midi(1, 96);
        midi.AddTrack().Tempo(0, 500000).EndOfTrack();
        auto& one = midi.AddTrack();
        auto& two = midi.AddTrack();
        for (int i = 0; i < 8; ++i) {
            one.NoteOn(i ? 24 : 0, 0, 60, 100).NoteOff(24, 0, 60);
            two.NoteOn(i ? 36 : 12, 1, 64, 90).NoteOff(12, 1, 64);
        }
        one.EndOfTrack();
        two.EndOfTrack();
        test::WriteFile(dir.File("song.mid"), midi.Build());

        ScopedPrompts installed(prompts);
        doc = std::make_unique<CTovoDoc>(CTovoDoc::Bank::Skip);
        doc->SetLayerPath(bank.LayerPath());
        doc->SetPatchPath(bank.PatchPath());
        doc->LoadLayerFile();
        doc->LoadPatchFile();
        ASSERT_TRUE(doc->OnOpenDocument(dir.File("song.mid")));
        ASSERT_NE(doc->PatchDoc(), nullptr);
        ASSERT_NE(doc->LayerDoc(), nullptr);
        doc->Job().showStatistics = false;
        doc->SetEotPadding(0);
        doc->SetOutputPath("");
    }
};

// Runs work on a helper thread; false when it has not ended within the limit (the rig is
// then left to the helper).
bool EndsInTime(const std::shared_ptr<Rig>& rig, std::function<void(Rig&)> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread helper([rig, done, work] {
        ScopedPrompts installed(rig->prompts);
        work(*rig);
        done->set_value();
    });
    if (ended.wait_for(kLimit) != std::future_status::ready) {
        helper.detach();
        return false;
    }
    helper.join();
    return true;
}

// The audio of a 16-bit WAV file's data chunk.
std::vector<int16_t> WavSamples(const std::string& path) {
    std::string f = ReadFile(path);
    std::vector<int16_t> out;
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = (size << 8) | uint8_t(f[pos + 4 + size_t(i)]);
        if (f.compare(pos, 4, "data") == 0) {
            for (size_t i = pos + 8; i + 1 < f.size() && i < pos + 8 + size; i += 2)
                out.push_back(int16_t(uint8_t(f[i]) | (uint8_t(f[i + 1]) << 8)));
            return out;
        }
        pos += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no data chunk in " << path;
    return out;
}

class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("HARMOLITH_AUDIO");
        oldAudio_ = old ? old : "null:fast";
        rig_->Build();
    }
    void TearDown() override { setenv("HARMOLITH_AUDIO", oldAudio_.c_str(), 1); }
    void Use(const std::string& output) { setenv("HARMOLITH_AUDIO", output.c_str(), 1); }

    // After a render: no player, sound off, the device closed, both tokens free.
    void ExpectQuiet() {
        CTovoDoc& doc = *rig_->doc;
        EXPECT_FALSE(doc.HasRealtimeThread());
        EXPECT_FALSE(doc.SoundOn());
        EXPECT_FALSE(WaveDevicePlaying());
        const int16_t probe[4] = {};
        EXPECT_FALSE(QueueWaveBuffer(probe, 4, false)); // closed, not merely idle
        EXPECT_EQ(doc.BufferToken(0)->Count(), 1);
        EXPECT_EQ(doc.BufferToken(1)->Count(), 1);
    }

    std::shared_ptr<Rig> rig_ = std::make_shared<Rig>();
    std::string oldAudio_;
};

struct Layout {
    bool stereo;
    bool strict;
    uint32_t bufferSize; // odd in stereo: every buffer ends with one stale sample
};

const Layout kLayouts[] = {
    {false, false, 2205},
    {false, true, 2205},
    {true, false, 2205},
    {true, true, 4410},
};

std::string Describe(const Layout& l) {
    return std::string(l.stereo ? "stereo" : "mono") + (l.strict ? ", strict" : ", not strict");
}

TEST_F(RealtimeTest, CapturedStreamIsTheOutputFileBufferByBuffer) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(Describe(l));
        const std::string out = rig_->dir.File("out.wav");
        const std::string played = rig_->dir.File("played.wav");
        std::filesystem::remove(out);
        Use("capture:" + played + ":fast");
        CTovoDoc& doc = *rig_->doc;
        doc.SetStereoOut(l.stereo);
        doc.SetStrictBufferLocking(l.strict);
        doc.SetOutputBufferSize(l.bufferSize);
        doc.SetOutputPath(out);
        doc.SetSoundOn(true);
        ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
        ExpectQuiet();

        const std::vector<int16_t> file = WavSamples(out);
        const std::vector<int16_t> heard = WavSamples(played);
        const size_t channels = l.stereo ? 2 : 1;
        const size_t perChunk = l.bufferSize / channels * channels; // samples rendered per chunk
        const size_t chunks = (file.size() + perChunk - 1) / perChunk;
        ASSERT_EQ(file.size(), size_t(doc.EndSample()) * channels);
        ASSERT_GT(chunks, 3u);
        // Whole buffers, one per chunk, in order; each begins with that chunk's audio.
        ASSERT_EQ(heard.size(), chunks * l.bufferSize);
        for (size_t c = 0; c < chunks; ++c) {
            const size_t n = std::min(perChunk, file.size() - c * perChunk);
            ASSERT_TRUE(std::equal(file.begin() + long(c * perChunk),
                                   file.begin() + long(c * perChunk + n),
                                   heard.begin() + long(c * l.bufferSize)))
                << "buffer " << c << " of " << chunks;
        }
        EXPECT_NE(file, std::vector<int16_t>(file.size(), 0)); // the song is audible
    }
}

// Sound off for a while in the middle: what is heard is still whole buffers of the render,
// in order, from its first buffer to its last.
TEST_F(RealtimeTest, PauseInTheMiddleSkipsBuffersButNeverReordersThem) {
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        const std::string out = rig_->dir.File("out.wav");
        const std::string played = rig_->dir.File("played.wav");
        std::filesystem::remove(out);
        Use("capture:" + played + ":fast");
        CTovoDoc& doc = *rig_->doc;
        const size_t size = 2205; // mono
        doc.SetStereoOut(false);
        doc.SetStrictBufferLocking(strict);
        doc.SetOutputBufferSize(uint32_t(size));
        doc.SetOutputPath(out);
        doc.SetSoundOn(true);
        auto calls = std::make_shared<int>(0);
        doc.SetPumpHook([&doc, calls] {
            if (!doc.Busy()) return;
            ++*calls;
            if (*calls == 12 || *calls == 40) doc.Sound(); // off at chunk 5, on at chunk 19
        });
        ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
        doc.SetPumpHook({});
        ExpectQuiet();

        const std::vector<int16_t> file = WavSamples(out);
        const std::vector<int16_t> heard = WavSamples(played);
        const size_t chunks = (file.size() + size - 1) / size;
        ASSERT_GT(chunks, 30u);
        ASSERT_EQ(heard.size() % size, 0u);
        const size_t buffers = heard.size() / size;
        EXPECT_LT(buffers, chunks - 10); // the pause skipped some
        // Each buffer heard is a later chunk than the one before it (greedy matching finds
        // such an order whenever one exists).
        auto sameAs = [&](size_t buffer, size_t chunk) {
            size_t n = std::min(size, file.size() - chunk * size);
            return std::equal(file.begin() + long(chunk * size),
                              file.begin() + long(chunk * size + n),
                              heard.begin() + long(buffer * size));
        };
        size_t chunk = 0;
        for (size_t b = 0; b < buffers; ++b, ++chunk) {
            while (chunk < chunks && !sameAs(b, chunk))
                ++chunk;
            ASSERT_LT(chunk, chunks) << "buffer " << b << " is no later chunk";
        }
        EXPECT_TRUE(sameAs(0, 0));
        EXPECT_TRUE(sameAs(buffers - 1, chunks - 1)); // played out to the end
    }
}

TEST_F(RealtimeTest, SoundWithoutOutputFilePlaysTheWholeRangeThenCloses) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(Describe(l));
        const std::string played = rig_->dir.File("played.wav");
        // At the pace of real time, so that the render waits for the device.
        Use("capture:" + played);
        CTovoDoc& doc = *rig_->doc;
        doc.SetStereoOut(l.stereo);
        doc.SetStrictBufferLocking(l.strict);
        doc.SetOutputBufferSize(l.bufferSize);
        doc.SetEndSample(22050); // half a second
        doc.SetSoundOn(true);
        ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
        ExpectQuiet();
        EXPECT_FALSE(std::filesystem::exists(rig_->dir.File("out.wav")));

        const size_t channels = l.stereo ? 2 : 1;
        const size_t frames = l.bufferSize / channels;
        const size_t chunks = (22050 + frames - 1) / frames;
        EXPECT_EQ(WavSamples(played).size(), chunks * l.bufferSize);
    }
}

// Without a device the player plays nothing, says so once, and gives every buffer back
// at once, so the render goes on as without sound.
TEST_F(RealtimeTest, NoAudioDeviceRenderGoesOnSilently) {
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        Use("no-such-output");
        CTovoDoc& doc = *rig_->doc;
        const std::string out = rig_->dir.File("out.wav");
        std::filesystem::remove(out);
        doc.SetStrictBufferLocking(strict);
        doc.SetOutputBufferSize(882);
        doc.SetOutputPath(out);
        doc.SetSoundOn(true);
        rig_->prompts.Clear();
        ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
        ExpectQuiet();
        EXPECT_EQ(rig_->prompts.Texts(),
                  std::vector<std::string>{"No audio device capable of playing this data."});
        EXPECT_EQ(WavSamples(out).size(), size_t(doc.EndSample()) * 2);
    }
}

TEST_F(RealtimeTest, PassThatEndsBeforeThePlayerRunsOpensNoDevice) {
    const std::string played = rig_->dir.File("played.wav");
    Use("capture:" + played + ":fast");
    CTovoDoc& doc = *rig_->doc;
    doc.SetStartSample(1000);
    doc.SetEndSample(1000); // an empty range: no chunk at all
    doc.SetSoundOn(true);
    ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
    ExpectQuiet();
    EXPECT_FALSE(std::filesystem::exists(played));
}

TEST_F(RealtimeTest, SoundSwitchedOnWhileIdleWaitsForTheNextRender) {
    const std::string played = rig_->dir.File("played.wav");
    Use("capture:" + played + ":fast");
    CTovoDoc& doc = *rig_->doc;
    doc.SetOutputBufferSize(4410);
    doc.SetEndSample(44100);
    doc.Sound();
    ASSERT_TRUE(doc.SoundOn());
    ASSERT_TRUE(doc.HasRealtimeThread());
    // Suspended: it takes no token and opens nothing while no render runs.
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(doc.BufferToken(k)->AcquireFor(5s));
        doc.BufferToken(k)->Release();
    }
    EXPECT_FALSE(WaveDevicePlaying());
    EXPECT_FALSE(std::filesystem::exists(played));

    ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
    ExpectQuiet();
    EXPECT_EQ(WavSamples(played).size(), 44100u / 2205 * 4410); // stereo: 20 buffers
}

TEST_F(RealtimeTest, DocumentWithSuspendedPlayerEndsIt) {
    rig_->doc->Sound();
    ASSERT_TRUE(rig_->doc->HasRealtimeThread());
    // The player is parked: destroying the document must wake it and wait for its end.
    ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc.reset(); }));
}

// Sound toggled after every track of every chunk, in a pattern that also leaves it on or
// off for a few tracks at a time.
TEST_F(RealtimeTest, SoundToggledDuringRenderNeverDeadlocksOrStrandsAToken) {
    struct Case {
        const char* audio;
        bool strict;
        uint32_t bufferSize;
    };
    const Case cases[] = {
        {"null:fast", false, 882}, {"null:fast", true, 882}, {"null", false, 2205},
        {"null", true, 2205},      {"null:fast", false, 3},  {"null:fast", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.audio << (c.strict ? " strict" : "") << " " << c.bufferSize);
        Use(c.audio);
        CTovoDoc& doc = *rig_->doc;
        doc.SetStrictBufferLocking(c.strict);
        doc.SetOutputBufferSize(c.bufferSize);
        doc.SetEndSample(c.bufferSize > 100 ? 22050 : 600);
        doc.SetSoundOn(true);
        auto calls = std::make_shared<int>(0);
        doc.SetPumpHook([&doc, calls] {
            if (!doc.Busy()) return;
            ++*calls;
            // On every call at first, then in bursts.
            if (*calls < 40 || (*calls * 7 % 11) < 5) doc.Sound();
        });
        ASSERT_TRUE(EndsInTime(rig_, [](Rig& r) { r.doc->Go(); }));
        doc.SetPumpHook({});
        EXPECT_GT(*calls, 40);
        ExpectQuiet();
        EXPECT_TRUE(rig_->prompts.Texts().empty());
    }
}

} // namespace
} // namespace hx
