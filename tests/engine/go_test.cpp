// Go and the job commands: the bank checks, both track modes, the statistics text, the
// notes counter across Go commands, jobs without a file, an overlay that changes the stereo
// setting, the cache status and listing, the command states and the Progress and Sound
// toggles.
#include "tests/engine/render_fixture.h"

#include "objects/layer_doc.h"
#include "platform/document.h"
#include "platform/tokens.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hx {
namespace {

using test::BankBuilder;
using test::FlatVolume;
using test::MidiBuilder;
using test::RenderFixture;
using test::Song;

// Eight tracks; track n plays key 59 + n on a constant sample of value 2^(n - 1), so the
// first output sample tells which tracks were rendered.
struct EightTracks : RenderFixture {
    EightTracks() {
        CLayer* layer = bank.AddLayer("A");
        for (int n = 1; n <= 8; ++n) {
            CSample* s = bank.AddSample("T" + std::to_string(n),
                                        BankBuilder::Constant(400, int16_t(1 << (n - 1))));
            s->keyTracking = false;
            layer->Map(59 + n, s);
        }
        FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
        MidiBuilder midi = Song(8);
        for (int n = 1; n <= 8; ++n)
            midi.Track(size_t(n))
                .NoteOn(0, n - 1, 59 + n, 100)
                .NoteOff(4, n - 1, 59 + n)
                .EndOfTrack();
        Open(midi);
    }
};

uint64_t Tracks(std::initializer_list<int> list) {
    uint64_t mask = 0;
    for (int n : list)
        mask |= uint64_t{1} << n;
    return mask;
}

TEST(Go, TrackModes) {
    struct Case {
        const char* name;
        int mode;
        uint64_t mask;
        int passes;
        int16_t rendered; // sum of 2^(n - 1) over the tracks rendered
    };
    const Case cases[] = {
        {"selected tracks 2 and 5", 0, Tracks({2, 5}), 1, 2 + 16},
        {"breakpoints 3 and 7: tracks 1-3, then 4-7, nothing after", 1, Tracks({3, 7}), 2, 127},
        {"breakpoint at the last track: all in one pass", 1, Tracks({8}), 1, 255},
        {"breakpoint at track 1 only", 1, Tracks({1}), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EightTracks f;
        f.doc->SetTrackMode(c.mode);
        f.doc->SetTrackMask(c.mask);
        std::vector<int16_t> out = f.Render();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], c.rendered);
        EXPECT_EQ(f.doc->Job().passIndex, c.passes);
        // The first pass creates the file; later passes overlay it without asking.
        EXPECT_TRUE(f.prompts.Entries().empty()) << f.prompts.Texts()[0];
    }
}

TEST(Go, StopEndsEveryPassOfTheJob) {
    EightTracks f;
    f.doc->SetTrackMode(1);
    f.doc->SetTrackMask(Tracks({3, 7}));
    int pumps = 0;
    f.doc->SetPumpHook([&] {
        if (++pumps == 2) f.doc->Stop();
    });
    std::vector<int16_t> out = f.Render();
    EXPECT_EQ(f.doc->Job().passIndex, 1);
    EXPECT_EQ(out[0], 1); // track 1 of the first chunk of the first pass
    EXPECT_TRUE(f.doc->Job().stopped);
}

TEST(Go, RefusesWithoutTheBank) {
    struct Case {
        bool patch, layer;
        const char* message;
    };
    const Case cases[] = {
        {false, false, "A valid patch file was not specified in Settings."},
        {false, true, "A valid patch file was not specified in Settings."},
        {true, false, "A valid layer file was not specified in Settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EightTracks f;
        if (!c.patch) f.doc->SetPatchPath(f.dir.File("none.pat"));
        if (!c.layer) f.doc->SetLayerPath(f.dir.File("none.lay"));
        f.doc->LoadPatchFile();
        f.doc->LoadLayerFile();
        f.prompts.Clear();
        f.doc->Go();
        EXPECT_EQ(f.prompts.Texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(f.doc->Job().ran);
        EXPECT_FALSE(f.doc->Busy());
        EXPECT_FALSE(std::filesystem::exists(f.out));
    }
}

TEST(Go, StatisticsText) {
    struct Case {
        uint32_t elapsed;
        uint16_t audio;
        float ratio;
        uint32_t notes, mem;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 0, 0,
         "Elapsed:\t00:00:00\nAudio:\t00:00:00\nRatio:\t0.000000\nNotes:\t0\nMem:\t0"},
        {3725, 61, 0.5f, 12, 40000,
         "Elapsed:\t01:02:05\nAudio:\t00:01:01\nRatio:\t0.500000\nNotes:\t12\nMem:\t40000"},
        {90061, 65535, 1.25f, 4000000000u, 7,
         "Elapsed:\t01:01:01\nAudio:\t18:12:15\nRatio:\t1.250000\nNotes:\t4000000000\nMem:\t7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatisticsText(c.elapsed, c.audio, c.ratio, c.notes, c.mem), c.text);
}

TEST(Go, PaddingInSamples) {
    // trunc(ms × rate × 0.001f): the product of the two integers exact (no 32-bit wrap, no
    // rounding to a float), then times the float nearest 0.001, which lies a little above it.
    // 100000 × 100000 does not fit in 32 bits; 199999990 as a float would round up to
    // 2 × 10^8; 99999999 × 0.001f is 100000.0037, not 99999.999.
    struct Case {
        uint32_t ms, rate, samples;
    };
    const Case cases[] = {
        {1000, 44100, 44100},   {1, 44100, 44},   {0, 44100, 0},         {100000, 100000, 10000000},
        {19999999, 10, 199999}, {999999, 1, 999}, {99999999, 1, 100000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaddingSamples(c.ms, c.rate), c.samples) << c.ms << " ms at " << c.rate;
}

TEST(Go, StatisticsOfAShortRangeAndNotesAcrossGoCommands) {
    EightTracks f;
    f.doc->SetTrackMask(Tracks({1}));
    f.doc->SetEndSample(22050); // half a second
    f.Render();
    const std::string& text = f.doc->Job().statistics;
    EXPECT_EQ(text.substr(0, 9), "Elapsed:\t");
    EXPECT_NE(text.find("\nAudio:\t00:00:00\nRatio:\t0.000000\nNotes:\t1\nMem:\t800"),
              std::string::npos)
        << text;
    f.doc->SetTrackMask(Tracks({1, 2}));
    f.Render();
    EXPECT_NE(f.doc->Job().statistics.find("\nNotes:\t3\nMem:\t1600"), std::string::npos)
        << f.doc->Job().statistics;
    // The statistics are shown when Go ends.
    f.doc->Job().showStatistics = true;
    f.prompts.Clear();
    f.Render();
    ASSERT_EQ(f.prompts.Entries().size(), 1u);
    EXPECT_EQ(f.prompts.Entries()[0].text, f.doc->Job().statistics);
    EXPECT_EQ(f.prompts.Entries()[0].icon, Icon::Information);
}

TEST(Go, JobWithoutFileWritesNothing) {
    EightTracks f;
    f.doc->SetOutputPath("");
    f.doc->Go();
    EXPECT_TRUE(f.doc->Job().ran);
    EXPECT_FALSE(f.doc->Job().statistics.empty());
    EXPECT_EQ(f.doc->NotesCounter(), 8u);
    EXPECT_FALSE(std::filesystem::exists(f.out));
    EXPECT_TRUE(f.prompts.Entries().empty());
}

TEST(Go, OverlayOfAMonoFileSwitchesToMono) {
    EightTracks f;
    f.doc->SetTrackMask(Tracks({1}));
    f.doc->SetStereoOut(false);
    f.Render(); // a mono file
    const std::vector<int16_t> mono = RenderFixture::Samples(test::ReadFile(f.out));
    f.doc->SetStereoOut(true);
    f.doc->Go(); // overlays it
    EXPECT_FALSE(f.doc->StereoOut());
    EXPECT_EQ(f.prompts.Texts(),
              (std::vector<std::string>{"File exists: new tracks will be overlaid",
                                        "Existing file is monophonic, overlaying in mono"}));
    std::vector<int16_t> twice = RenderFixture::Samples(test::ReadFile(f.out));
    ASSERT_EQ(twice.size(), mono.size());
    EXPECT_EQ(twice[0], 2 * mono[0]);
    EXPECT_EQ(twice.back(), 2 * mono.back());
}

TEST(Go, OverlayDeclinedRendersNothing) {
    EightTracks f;
    f.Render();
    const std::string before = test::ReadFile(f.out);
    f.prompts.Script(Answer::Cancel);
    f.doc->Go();
    EXPECT_EQ(test::ReadFile(f.out), before);
    EXPECT_FALSE(f.doc->Job().outputFailed);
}

TEST(Go, CacheStatusAndListing) {
    EightTracks f;
    f.Render();
    const std::string status = f.doc->StatusText();
    EXPECT_EQ(status.rfind("Cache in use 0.000 Mb   Pagefile used/available ", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 3), " Mb");
    EXPECT_EQ(f.doc->CacheListing(), "");

    // A stereo sample of 10000 frames used by two voices, and a mono one not in use.
    CLayerDoc& layers = *f.doc->LayerDoc();
    CLayer* layer = layers.FindLayer("A", false);
    CSample* stereo = layers.FindSample("T1");
    CSampleDoc doc;
    doc.SetAudio(std::vector<int16_t>(20000, 1), 10000, 44100);
    doc.stereo = true;
    doc.SetPlayRange(0, 10000);
    ASSERT_TRUE(doc.WriteNative(stereo->path));
    stereo->name = "A sample with a long name beyond 25";
    ASSERT_TRUE(layers.GetSample(layer, 60) && layers.GetSample(layer, 61));
    stereo->GetDocument()->useCount = 2;
    EXPECT_EQ(f.doc->CacheListing(), "T2                        (0)      800\n"
                                     "A sample with a long name (2)    40000\n"
                                     "---\nTotal                            40800");
    f.doc->UpdateCacheStatus();
    EXPECT_EQ(f.doc->StatusText().rfind("Cache in use 0.041 Mb   ", 0), 0u) << f.doc->StatusText();
    stereo->GetDocument()->useCount = 0;
}

struct HintLog : View {
    std::vector<long> hints;
    void OnUpdate(View*, long hint) override { hints.push_back(hint); }
};

TEST(Go, ProgressHintsAndTheCacheToggle) {
    EightTracks f;
    f.doc->SetTrackMask(Tracks({2, 5}));
    HintLog log;
    f.doc->AddView(&log);
    f.Render();
    // Hint 0 as Go starts, then tracks 2 and 5 after each chunk.
    ASSERT_GE(log.hints.size(), 3u);
    EXPECT_EQ(log.hints[0], 0);
    EXPECT_EQ(log.hints[1], 2);
    EXPECT_EQ(log.hints[2], 5);
    EXPECT_EQ(f.doc->ProgressOf(5), f.doc->EndSample());
    EXPECT_EQ(f.doc->ProgressOf(3), 0u);

    log.hints.clear();
    f.doc->Progress(); // show the cache: no track hints, cache hints instead
    EXPECT_TRUE(f.doc->GetCommandState(kCmdProgress).checked);
    f.Render();
    for (long h : log.hints)
        EXPECT_TRUE(h == 0 || h == kHintCache) << h;
    EXPECT_NE(std::find(log.hints.begin(), log.hints.end(), kHintCache), log.hints.end());
    log.hints.clear();
    f.doc->Progress();
    EXPECT_EQ(log.hints, std::vector<long>{0});
    f.doc->RemoveView(&log);
}

TEST(Go, CommandStates) {
    auto states = [](const CTovoDoc& d) {
        std::string s;
        for (int id : {kCmdSettings, kCmdGo, kCmdStop, kCmdClearCache, kCmdProgress, kCmdSound})
            s += d.GetCommandState(id).enabled ? '1' : '0';
        return s;
    };
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    CTovoDoc empty;
    EXPECT_EQ(states(empty), "000011");

    EightTracks f;
    EXPECT_EQ(states(*f.doc), "110011");
    std::vector<std::string> during;
    f.doc->SetPumpHook([&] {
        during.push_back(states(*f.doc));
        if (during.size() == 2) {
            f.doc->ClearCache();
            during.push_back(states(*f.doc));
        }
    });
    f.Render();
    ASSERT_GE(during.size(), 3u);
    EXPECT_EQ(during[0], "001111");
    EXPECT_EQ(during[2], "001011"); // a clear-cache request is pending
    EXPECT_EQ(states(*f.doc), "110011");
}

TEST(Go, SoundPlaysWhileRenderingAndEndsWithThePass) {
    for (int strict = 0; strict < 2; ++strict) {
        SCOPED_TRACE(strict);
        EightTracks f;
        f.doc->SetStrictBufferLocking(strict != 0);
        const std::vector<int16_t> silent = f.Render();
        f.doc->Sound();
        EXPECT_TRUE(f.doc->SoundOn());
        EXPECT_TRUE(f.doc->GetCommandState(kCmdSound).checked);
        EXPECT_EQ(f.Render(), silent);  // playing changes nothing in the file
        EXPECT_FALSE(f.doc->SoundOn()); // every pass ends with sound off
        EXPECT_FALSE(f.doc->HasRealtimeThread());
        // Both tokens are free again.
        EXPECT_EQ(f.doc->BufferToken(0)->Count(), 1);
        EXPECT_EQ(f.doc->BufferToken(1)->Count(), 1);
        f.doc->Sound();
        f.doc->Sound();
        EXPECT_FALSE(f.doc->SoundOn());
    }
}

} // namespace
} // namespace hx
