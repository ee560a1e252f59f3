// The render loop and mixer: where voices land, what the replay of events before a chunk
// does, loops and resampled spans, granules, the 16-bit conversion, Stop and Clear Cache
// during a render, the cache limit, and the continued replay against the full replay.
#include "tests/engine/render_fixture.h"

#include "objects/layer_doc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

// Counts the allocations and frees of the whole program, so that a test can see that
// rendering a chunk allocates and frees nothing. Not with AddressSanitizer, which brings its
// own allocator.
#if defined(__SANITIZE_ADDRESS__)
#define HX_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HX_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef HX_COUNT_ALLOCATIONS
#define HX_COUNT_ALLOCATIONS 1
#endif
namespace {
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_frees{0};
} // namespace
#if HX_COUNT_ALLOCATIONS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p) g_frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    if (p) g_frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace hx {
namespace {

using test::BankBuilder;
using test::FlatVolume;
using test::MidiBuilder;
using test::RenderFixture;
using test::SampleAudio;
using test::Song;

// Patch 0 plays layer "A" (a ramp 1, 2, 3 ... on key 60) at exactly its sample's values.
struct RampFixture : RenderFixture {
    CSample* ramp = nullptr;
    explicit RampFixture(uint32_t frames = 300) {
        ramp = bank.AddSample("Ramp", BankBuilder::Ramp(frames));
        ramp->keyTracking = false;
        bank.AddLayer("A")->Map(60, ramp);
        FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
    }
};

// Expected output: the ramp 1 .. frames starting at each of the given positions, summed.
std::vector<int16_t> Ramps(size_t length, std::vector<uint32_t> starts, uint32_t frames) {
    std::vector<int16_t> v(length, 0);
    for (uint32_t s : starts)
        for (uint32_t i = 0; i < frames && s + i < length; ++i)
            v[s + i] += int16_t(i + 1);
    return v;
}

TEST(Render, NotesLandAtTheirTimesAcrossChunks) {
    RampFixture f;
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(3, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack(96);
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    const uint32_t end = f.At(3 + 96 + 96);
    ASSERT_EQ(out.size(), end);
    // The note lasts 96 ticks (4800 samples) but the one-shot sample only 300 frames.
    EXPECT_EQ(out, Ramps(end, {f.At(3)}, 300));
    EXPECT_EQ(f.doc->NotesCounter(), 1u);
    EXPECT_TRUE(f.prompts.Entries().empty()) << f.prompts.Texts()[0];
}

TEST(Render, AnEventWhoseTimeFallsBehindTheMixIsMixedFromThere) {
    // With under one sample per tick, the tempo change at tick 4 starts at the floor of its
    // sample time while the note at tick 3 is placed at its ceiling: the note at tick 4
    // then lies a sample before the one at tick 3. Both voices sound from the later time,
    // and nothing past it is mixed twice (or outside the chunk).
    RampFixture f;
    MidiBuilder midi(1, 30000);
    midi.AddTrack().Tempo(0, 200000).Tempo(4, 200000).EndOfTrack();
    midi.AddTrack().NoteOn(3, 0, 60, 100).NoteOn(1, 0, 60, 100).NoteOff(30000, 0, 60);
    midi.Track(1).NoteOff(0, 0, 60).EndOfTrack();
    f.Open(midi);
    ASSERT_LT(f.At(4), f.At(3));
    std::vector<int16_t> out = f.Render();
    ASSERT_GT(out.size(), 1000u);
    EXPECT_EQ(out, Ramps(out.size(), {f.At(3), f.At(3)}, 300));
    EXPECT_EQ(f.doc->Job().voiceFrames, 2u * 300u); // each one-shot voice plays once
}

TEST(Render, OverlappingNotesOfOneKeyAreTwoVoices) {
    RampFixture f;
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOn(2, 0, 60, 90).NoteOff(10, 0, 60).NoteOff(0, 0, 60);
    midi.Track(1).EndOfTrack(20);
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    EXPECT_EQ(out, Ramps(out.size(), {f.At(0), f.At(2)}, 300));
    EXPECT_EQ(f.doc->NotesCounter(), 2u);
}

TEST(Render, EventsBeforeTheRangeSetStateButStartNothing) {
    RampFixture f;
    CSample* high = f.bank.AddSample("High", BankBuilder::Constant(200, 1000));
    high->keyTracking = false;
    f.bank.AddLayer("B")->Map(60, high);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(1), "B"));
    MidiBuilder midi = Song(1);
    // Program 1 and a note before the range; a second note inside it.
    midi.Track(1).Program(0, 0, 1).NoteOn(1, 0, 60, 100).NoteOff(20, 0, 60);
    midi.Track(1).NoteOn(20, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
    f.Open(midi);
    f.doc->SetStartSample(f.At(10));
    std::vector<int16_t> out = f.Render();
    ASSERT_EQ(out.size(), f.At(81) - f.At(10));
    std::vector<int16_t> expected(out.size(), 0);
    for (uint32_t i = 0; i < 200; ++i)
        expected[f.At(41) - f.At(10) + i] = 1000;
    EXPECT_EQ(out, expected);
    EXPECT_EQ(f.doc->NotesCounter(), 1u);
}

TEST(Render, SilentJobs) {
    struct Case {
        const char* name;
        int program;     // program change before the note, -1 none
        bool emptyFirst; // the patch's first entry has an empty layer name
        int velocity;
        bool sounds;
    };
    const Case cases[] = {
        {"program without a patch plays the empty default patch", 5, false, 100, false},
        {"empty entry hands over with its crossfade, not yet faded in", -1, true, 100, false},
        {"empty entry hands over with its crossfade, faded in", -1, true, 120, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f;
        CSample* s = f.bank.AddSample("S", BankBuilder::Constant(100, 500));
        s->keyTracking = false;
        f.bank.AddLayer("A")->Map(60, s);
        CPatch* patch = f.bank.AddPatch(0);
        if (c.emptyFirst) BankBuilder::AddEntry(patch, "")->crossfade.Set(110, 0, 0);
        FlatVolume(BankBuilder::AddEntry(patch, "A"));
        MidiBuilder midi = Song(1);
        if (c.program >= 0) midi.Track(1).Program(0, 0, c.program);
        midi.Track(1).NoteOn(0, 0, 60, c.velocity).NoteOff(10, 0, 60).EndOfTrack();
        f.Open(midi);
        std::vector<int16_t> out = f.Render();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], c.sounds ? 500 : 0);
        EXPECT_EQ(f.doc->NotesCounter(), c.sounds ? 1u : 0u);
    }
}

TEST(Render, StereoSampleInMonoOutputGivesItsLeftChannel) {
    RenderFixture f;
    CSample* s = f.bank.AddSample("St", BankBuilder::Constant(50, 1200, -700, true));
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(5, 0, 60).EndOfTrack();
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    std::vector<int16_t> expected(out.size(), 0);
    std::fill(expected.begin(), expected.begin() + 50, 1200);
    EXPECT_EQ(out, expected);
}

TEST(Render, LoopsRepeatTheirSegment) {
    RenderFixture f;
    SampleAudio a = BankBuilder::Ramp(100, 0);
    a.loopStart = 50;
    a.loopLength = 50;
    CSample* s = f.bank.AddSample("Loop", a);
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(10, 0, 60).EndOfTrack(10);
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    const uint32_t note = f.At(10);
    ASSERT_EQ(out.size(), f.At(20));
    for (uint32_t i = 0; i < out.size(); ++i) {
        int expected = i >= note ? 0 : i < 100 ? int(i) : 50 + int((i - 100) % 50);
        ASSERT_EQ(out[i], expected) << "at " << i;
    }
}

TEST(Render, ShiftedLoopWrapsOneFrameBeforeItsEnd) {
    // A ramp 0 .. 99 at 1.5 times the output rate, looped over frames 40 .. 99. The first
    // span reads floor(100 / 1.5) = 66 frames at positions 0, 1.5 .. 97.5 and stops at 99.0;
    // a shifted voice wraps once its position reaches the loop end - 1, to 99 - 60 = 39, and
    // then reads 39, 40.5 .. 97.5 again and again, over chunk boundaries that cut its spans.
    // On a ramp, linear interpolation and drop/hold give the same whole values here.
    for (int method : {0, 2}) {
        SCOPED_TRACE(method);
        RenderFixture f;
        SampleAudio a = BankBuilder::Ramp(100, 0);
        a.rate = 66150;
        a.loopStart = 40;
        a.loopLength = 60;
        CSample* s = f.bank.AddSample("Loop", a);
        s->keyTracking = false;
        f.bank.AddLayer("A")->Map(60, s);
        FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
        MidiBuilder midi = Song(1);
        midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(10, 0, 60).EndOfTrack();
        f.Open(midi);
        f.doc->SetResampleMethod(method);
        std::vector<int16_t> out = f.Render();
        ASSERT_EQ(out.size(), f.At(10));
        for (uint32_t j = 0; j < out.size(); ++j) {
            int expected = j < 66 ? int(1.5 * j) : 39 + int(1.5 * ((j - 66) % 40));
            ASSERT_EQ(out[j], expected) << "at " << j;
        }
    }
}

TEST(Render, LoopedSampleWithoutARateHoldsItsFirstFrame) {
    // A rate of 0 gives the ratio 0: the voice never moves from its first frame, and the
    // span up to the loop end, infinitely long at that ratio, is held to the frames asked.
    RenderFixture f;
    SampleAudio a = BankBuilder::Ramp(100, 40);
    a.rate = 0;
    a.loopStart = 20;
    a.loopLength = 50;
    CSample* s = f.bank.AddSample("NoRate", a);
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(10, 0, 60).EndOfTrack(10);
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    ASSERT_EQ(out.size(), f.At(20));
    for (uint32_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < f.At(10) ? 40 : 0) << "at " << i;
    EXPECT_TRUE(f.prompts.Entries().empty()) << f.prompts.Texts()[0];
}

TEST(Render, ShiftedVoiceReadsAtItsRatio) {
    // A sample at twice the output rate plays at ratio 2; drop/hold reads frames 0, 2, 4 ...
    // and a one-shot of 1000 frames lasts trunc(999 / 2) = 499 output samples.
    RenderFixture f;
    SampleAudio a = BankBuilder::Ramp(1000);
    a.rate = 88200;
    CSample* s = f.bank.AddSample("Fast", a);
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
    f.Open(midi);
    f.doc->SetResampleMethod(2);
    std::vector<int16_t> out = f.Render();
    for (uint32_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < 499 ? int(2 * i + 1) : 0) << i;
}

TEST(Render, VoiceThatCannotAdvanceShowsItsDiagnosticAndEnds) {
    // A one-shot of 1000 frames at ratio 2 is given trunc(999 / 2) = 499 output samples; a
    // full upward bend over an octave doubles its ratio, so the sample runs out after 250
    // frames while 249 samples remain: the voice shows its diagnostic text and ends there.
    RenderFixture f;
    SampleAudio a = BankBuilder::Ramp(1000);
    a.rate = 88200;
    CSample* s = f.bank.AddSample("Fast", a);
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
    MidiBuilder midi = Song(1);
    midi.Track(1).Bend(0, 0, 16383).NoteOn(0, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
    f.Open(midi);
    f.doc->SetDefaultBendRange(24); // the full wheel: half the range, an octave
    f.doc->SetResampleMethod(2);
    std::vector<int16_t> out = f.Render();
    ASSERT_GT(out.size(), 499u);
    EXPECT_GT(out[249], 990);
    for (uint32_t i = 250; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    ASSERT_EQ(f.prompts.Texts().size(), 1u);
    const std::string text = f.prompts.Texts()[0];
    EXPECT_EQ(text.rfind("Logic error:\nLoop: 0 to 0\nReading from: 999 + 0.9", 0), 0u) << text;
    const std::string tail = "\nVoice duration: 499\nVoice duration remaining: 249\n"
                             "Computed frames: 0\nPitch shift: 2.000000\nShifting: YES\n"
                             "Sample: Fast";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(f.doc->LayerDoc()->CacheBytes(), 0u);
}

TEST(Render, UnknownResampleMethodWarnsAndInterpolates) {
    // A method outside 0 .. 2 shows the internal error once per Go, however many voices
    // and spans are mixed, and renders as linear interpolation does.
    RenderFixture f;
    SampleAudio a = BankBuilder::Ramp(3000, -1500, 1);
    a.rate = 30000;
    CSample* s = f.bank.AddSample("Slow", a);
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(20, 0, 60).EndOfTrack();
    f.Open(midi);
    f.doc->SetResampleMethod(0);
    const std::vector<int16_t> linear = f.Render();
    ASSERT_TRUE(f.prompts.Entries().empty());
    f.doc->SetResampleMethod(3);
    EXPECT_EQ(f.Render(), linear);
    // The voice sounds for trunc(2999 / (30000 / 44100)) = 4408 samples: 18 chunks of 256.
    EXPECT_EQ(f.prompts.Texts(),
              std::vector<std::string>{"Internal error: unrecognized resample method"});
    f.prompts.Clear();
    EXPECT_EQ(f.Render(), linear);
    EXPECT_EQ(f.prompts.Texts().size(), 1u);
}

TEST(Render, ResamplingMethodsPlayAtOneLevel) {
    // A constant sample played at ratios below and above 1: away from its ends every method
    // reproduces the constant (the bandlimited kernel is normalised; a tolerance of 1 %
    // covers its ripple, 0.07 dB).
    for (uint32_t rate : {22050u, 66150u}) {
        for (int method = 0; method < 3; ++method) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, method " + std::to_string(method));
            RenderFixture f;
            SampleAudio a = BankBuilder::Constant(8000, 10000);
            a.rate = rate;
            CSample* s = f.bank.AddSample("DC", a);
            s->keyTracking = false;
            f.bank.AddLayer("A")->Map(60, s);
            FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A"));
            MidiBuilder midi = Song(1);
            midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
            f.Open(midi);
            f.doc->SetResampleMethod(method);
            std::vector<int16_t> out = f.Render();
            ASSERT_GT(out.size(), 2000u);
            for (size_t i = 100; i < 2000; i += 37)
                ASSERT_NEAR(out[i], 10000, 100) << i;
        }
    }
}

TEST(Render, GainsChangeOncePerGranule) {
    RenderFixture f;
    CSample* s = f.bank.AddSample("DC", BankBuilder::Constant(2000, 16000));
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    CLayerParams* lp = BankBuilder::AddEntry(f.bank.AddPatch(0), "A");
    FlatVolume(lp);
    lp->envelope.SetPoint(0, 0, -48);
    lp->envelope.SetPoint(1, 20, 0); // 882 samples
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
    f.Open(midi);
    f.doc->SetGranularity(10);
    f.doc->SetOutputBufferSize(1000); // the granules of the first chunk run from its start
    std::vector<int16_t> out = f.Render();
    ASSERT_GE(out.size(), 1000u);
    for (uint32_t g = 0; g < 88; ++g) {
        for (uint32_t i = 1; i < 10; ++i)
            ASSERT_EQ(out[g * 10 + i], out[g * 10]) << g;
        if (g) {
            ASSERT_GT(out[g * 10], out[g * 10 - 1]) << g;
        }
    }
}

TEST(Render, ChunksAllocateAndFreeNothing) {
    if (!HX_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    // One long looping note over many chunks, in stereo, resampled, with a pan change and a
    // bend on the way, and a shorter note of the same sample that ends on the way.
    RenderFixture f;
    SampleAudio a = BankBuilder::Ramp(5000, -2000, 1);
    a.rate = 32000;
    a.loopStart = 1000;
    a.loopLength = 3000;
    CSample* s = f.bank.AddSample("Loop", a);
    s->keyTracking = false;
    CLayer* layer = f.bank.AddLayer("A");
    layer->Map(60, s);
    layer->Map(62, s);
    BankBuilder::AddEntry(f.bank.AddPatch(0), "A")->envelope.SetReleaseMs(500);
    MidiBuilder midi = Song(2);
    midi.Track(1)
        .NoteOn(0, 0, 60, 100)
        .NoteOn(0, 0, 62, 100)
        .NoteOff(240, 0, 62)
        .NoteOff(720, 0, 60)
        .EndOfTrack();
    midi.Track(2).Control(0, 0, 10, 30).Bend(480, 0, 9000).EndOfTrack(480);
    f.Open(midi);
    f.doc->SetStereoOut(true);
    for (int method = 0; method < 3; ++method) {
        SCOPED_TRACE(method);
        f.doc->SetResampleMethod(method);
        struct Reading {
            uint64_t allocations, frees;
            uint32_t voices;
        };
        std::vector<Reading> readings;
        readings.reserve(10000);
        f.doc->SetPumpHook([&] {
            readings.push_back({g_allocations.load(), g_frees.load(), f.doc->SoundingVoices()});
        });
        f.Render();
        ASSERT_GT(readings.size(), 100u);
        // From the fourth track rendered on (the voices and their sample come in the first)
        // to the last but one: the short note ends in between.
        const Reading& first = readings[3];
        const Reading& last = readings[readings.size() - 2];
        EXPECT_EQ(first.voices, 2u);
        EXPECT_EQ(last.voices, 1u);
        EXPECT_EQ(last.allocations, first.allocations);
        EXPECT_EQ(last.frees, first.frees);
    }
}

TEST(Render, MixIsSaturatedIntoSixteenBits) {
    struct Case {
        float mix;
        int16_t before, after;
    };
    const Case cases[] = {
        {40000.7f, 0, 32767},     {-40000.7f, 0, -32768},
        {100.9f, 5, 105},         {-100.9f, 5, -95},
        {20000.0f, 20000, 32767}, {-3.0f, -32767, -32768},
        {1e30f, -5, 32767},       {std::numeric_limits<float>::quiet_NaN(), 7, 7},
    };
    for (const Case& c : cases) {
        int16_t buffer = c.before;
        AddMixToBuffer(&buffer, &c.mix, 1);
        EXPECT_EQ(buffer, c.after) << c.mix << " + " << c.before;
    }
}

TEST(Render, LoudVoicesClipInsteadOfWrapping) {
    RenderFixture f;
    CSample* s = f.bank.AddSample("Loud", BankBuilder::Constant(100, 30000));
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    FlatVolume(BankBuilder::AddEntry(f.bank.AddPatch(0), "A", 6)); // twice the level
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(5, 0, 60).EndOfTrack();
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[99], 32767);
    // Every sample of the note was held, and the sums before that peaked at twice 30000.
    EXPECT_EQ(f.doc->Job().levels.clipped, 100u);
    EXPECT_EQ(f.doc->Job().levels.peak, 60000.0f);

    // A gain on top of the attenuation: a quarter brings the note within the limits.
    f.doc->SetOutputGain(0.25f);
    out = f.Render();
    EXPECT_EQ(out[0], 15000);
    EXPECT_EQ(out[99], 15000);
    EXPECT_EQ(f.doc->Job().levels.clipped, 0u);
    EXPECT_EQ(f.doc->Job().levels.peak, 15000.0f);
}

TEST(Render, ConversionCountsHeldSamplesAndThePeakBeforeHolding) {
    struct Case {
        std::vector<float> mix;
        std::vector<int16_t> before;
        uint64_t clipped;
        float peak;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{100.9f, -200.5f}, {0, 0}, 0, 200.0f},
        {{40000.0f, -40000.0f}, {0, 0}, 2, 40000.0f},
        {{1.0f, -1.0f}, {32767, -32768}, 2, 32769.0f},
        {{0.5f, -0.5f}, {32767, -32768}, 0, 32768.0f}, // truncated to 0: nothing held
        {{1e30f, nan}, {0, 7}, 1, 1e9f},
        {{nan}, {-9}, 0, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipped);
        std::vector<int16_t> buffer = c.before;
        MixLevels levels;
        AddMixToBuffer(buffer.data(), c.mix.data(), c.mix.size(), levels);
        EXPECT_EQ(levels.clipped, c.clipped);
        EXPECT_EQ(levels.peak, c.peak);
        // The levels add up over calls: the same again doubles the count, keeps the peak.
        std::vector<int16_t> again = c.before;
        AddMixToBuffer(again.data(), c.mix.data(), c.mix.size(), levels);
        EXPECT_EQ(levels.clipped, 2 * c.clipped);
        EXPECT_EQ(levels.peak, c.peak);
        // With or without levels, the same 16-bit result.
        std::vector<int16_t> plain = c.before;
        AddMixToBuffer(plain.data(), c.mix.data(), c.mix.size());
        EXPECT_EQ(plain, buffer);
    }
}

TEST(Render, PolyPressureLeavesTheControllersAlone) {
    RenderFixture f;
    CSample* s = f.bank.AddSample("S", BankBuilder::Constant(100, 10000));
    s->keyTracking = false;
    f.bank.AddLayer("A")->Map(60, s);
    BankBuilder::AddEntry(f.bank.AddPatch(0), "A"); // the default volume curve of controller 7
    MidiBuilder midi = Song(1);
    midi.Track(1).PolyPressure(0, 0, 7, 0).PolyPressure(0, 0, 10, 0);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(5, 0, 60).EndOfTrack();
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    EXPECT_EQ(out[0], int16_t(10000 * std::pow(2.0f, -0.1875f / 6.0f)));
    EXPECT_EQ(f.doc->Controllers()[0][7], 127);
    EXPECT_EQ(f.doc->Controllers()[0][10], 64);
}

TEST(Render, EmptyRangeCreatesAnEmptyFile) {
    RampFixture f;
    MidiBuilder midi = Song(1);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(5, 0, 60).EndOfTrack();
    f.Open(midi);
    f.doc->SetStartSample(5000);
    f.doc->SetEndSample(100);
    EXPECT_TRUE(f.Render().empty());
    EXPECT_EQ(test::ReadFile(f.out).size(), 44u);
    // No audio in the statistics either (the unsigned difference would claim hours).
    EXPECT_NE(f.doc->Job().statistics.find("\nAudio:\t00:00:00\nRatio:\t0.000000\n"),
              std::string::npos)
        << f.doc->Job().statistics;
    EXPECT_EQ(f.doc->Job().audioSeconds, 0.0);
}

// Two tracks with a note each at the start; track 1's ramp, track 2 a constant.
struct TwoTracks : RampFixture {
    TwoTracks() {
        CSample* dc = bank.AddSample("DC", BankBuilder::Constant(600, 7));
        dc->keyTracking = false;
        bank.Layers().FindLayer("A", false)->Map(62, dc);
    }
    void OpenSong() {
        MidiBuilder midi = Song(2);
        midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
        midi.Track(2).NoteOn(0, 1, 62, 100).NoteOff(40, 1, 62).EndOfTrack();
        Open(midi);
    }
};

TEST(Render, StopDuringAChunkEndsThePassAfterThatChunk) {
    TwoTracks f;
    f.OpenSong();
    int pumps = 0;
    f.doc->SetPumpHook([&] {
        if (++pumps == 2) f.doc->Stop(); // once as Go starts, then after track 1
    });
    std::vector<int16_t> out = f.Render();
    // The first chunk holds track 1 only; it is still written.
    EXPECT_EQ(out, Ramps(256, {0}, 300));
    EXPECT_EQ(pumps, 2);
    EXPECT_TRUE(f.doc->Job().stopped);
    EXPECT_FALSE(f.doc->Busy());
    EXPECT_FALSE(f.doc->StopRequested());
}

TEST(Render, ClearCacheNeverFreesASoundingSample) {
    TwoTracks f;
    f.OpenSong();
    std::vector<int16_t> plain = f.Render();
    int pumps = 0;
    f.doc->SetPumpHook([&] {
        if (++pumps % 3 == 2) f.doc->ClearCache();
    });
    EXPECT_EQ(f.Render(), plain);
    EXPECT_FALSE(f.doc->ClearCacheRequested());
    EXPECT_EQ(f.doc->LayerDoc()->CacheBytes(), 0u); // the pass ends with an empty cache
}

TEST(Render, CacheLimitZeroKeepsOnlySamplesInUse) {
    struct Case {
        uint32_t secondNoteTick; // the first note's sample sounds for 300 frames (6 ticks)
        uint32_t peak;
    };
    const Case cases[] = {{20, 1200}, {1, 600 + 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondNoteTick);
        TwoTracks f;
        MidiBuilder midi = Song(2);
        midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(10, 0, 60).EndOfTrack();
        midi.Track(2).NoteOn(c.secondNoteTick, 1, 62, 100).NoteOff(10, 1, 62).EndOfTrack();
        f.Open(midi);
        f.doc->SetMaximumSampleCache(0);
        f.Render();
        EXPECT_EQ(f.doc->MemoryCounter(), c.peak);
        EXPECT_NE(f.doc->Job().statistics.find("\nMem:\t" + std::to_string(c.peak)),
                  std::string::npos);
    }
}

TEST(Render, SampleThatFailsToLoadStopsThePass) {
    TwoTracks f;
    CSample* gone = f.bank.AddMissingSample("Gone");
    f.bank.Layers().FindLayer("A", false)->Map(62, gone);
    MidiBuilder midi = Song(2);
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(40, 0, 60).EndOfTrack();
    midi.Track(2).NoteOn(0, 1, 62, 100).NoteOff(40, 1, 62).EndOfTrack();
    f.Open(midi);
    std::vector<int16_t> out = f.Render();
    EXPECT_EQ(out, Ramps(256, {0}, 300)); // the chunk is finished, then the pass ends
    EXPECT_TRUE(f.doc->Job().sampleLoadFailed);
    EXPECT_FALSE(f.doc->Job().stopped);
    ASSERT_FALSE(f.prompts.Texts().empty());
    EXPECT_EQ(f.prompts.Texts().back(), "Could not load " + gone->path);
}

TEST(Render, RendersOfOneJobAreByteIdentical) {
    TwoTracks f;
    f.OpenSong();
    f.doc->SetStereoOut(true);
    std::string first = (f.Render(), test::ReadFile(f.out));
    std::string second = (f.Render(), test::ReadFile(f.out));
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 44u);
}

// A song whose tracks share channels and change controllers, programs, bends and pressure
// all along, on looping and one-shot samples that follow the key, through routings of the
// wheel and the pressure.
struct BusySong : RenderFixture {
    explicit BusySong(int tracks = 4, int events = 160) {
        SampleAudio loop = BankBuilder::Ramp(3000, -12000, 8);
        loop.pitch = 440.0;
        loop.rate = 8000;
        loop.loopStart = 1000;
        loop.loopLength = 1500;
        loop.loopPitch = 445.0;
        CSample* a = bank.AddSample("Loop", loop);
        SampleAudio shot = BankBuilder::Ramp(900, 9000, -20);
        shot.pitch = 261.6;
        shot.rate = 11025;
        CSample* b = bank.AddSample("Shot", shot);
        CSample* c = bank.AddSample("Plain", BankBuilder::Constant(700, 3000, -3000, true));
        c->keyTracking = false;
        CLayer* la = bank.AddLayer("LA");
        CLayer* lb = bank.AddLayer("LB");
        for (int k = 30; k < 100; ++k) {
            la->Map(k, k % 3 ? a : c);
            lb->Map(k, k % 2 ? b : a);
        }
        for (int p = 0; p < 3; ++p) {
            CPatch* patch = bank.AddPatch(p);
            CLayerParams* e1 = BankBuilder::AddEntry(patch, p == 1 ? "LB" : "LA", -p);
            e1->envelope.SetPoint(0, 0, -30);
            e1->envelope.SetPoint(1, 30, 0);
            e1->envelope.SetPoint(2, 200, -6);
            e1->envelope.SetReleaseMs(60 + 20 * p);
            e1->crossfade.Set(uint16_t(70 + p), 30, p);
            CControllerRoutingItem* pressure = e1->continuousRoutings.Add();
            pressure->SetSource(CControllerRoutingItem::kPressure);
            pressure->SetDestination(CControllerRoutingItem::kVolume);
            pressure->SetCurve({PackWords(0, -6), PackWords(127, 0)});
            CLayerParams* e2 = BankBuilder::AddEntry(patch, "LB", 3);
            e2->envelope.SetReleaseMs(30);
        }
        MidiBuilder midi = Song(tracks);
        uint32_t seed = 12345;
        auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int t = 1; t <= tracks; ++t) {
            test::TrackBuilder& tr = midi.Track(size_t(t));
            for (int i = 0; i < events; ++i) {
                uint32_t delta = next(4) == 0 ? 0 : next(30);
                int ch = int(next(2)); // every track plays on channels 0 and 1
                switch (next(8)) {
                case 0:
                    tr.Control(delta, ch, 7, int(60 + next(68)));
                    break;
                case 1:
                    tr.Control(delta, ch, 10, int(next(128)));
                    break;
                case 2:
                    tr.Program(delta, ch, int(next(4)));
                    break; // 3 has no patch
                case 3:
                    tr.Bend(delta, ch, int(next(16384)));
                    break;
                case 4:
                    tr.Pressure(delta, ch, int(next(128)));
                    break;
                default: {
                    int key = int(30 + next(70));
                    tr.NoteOn(delta, ch, key, int(1 + next(127)));
                    tr.NoteOff(next(200), ch, key);
                }
                }
            }
            tr.EndOfTrack(10);
        }
        Open(midi);
        doc->SetStereoOut(true);
        doc->SetAttenuatorDB(6);
        doc->SetEotPadding(300);
        doc->SetGranularity(13);
        doc->SetOutputBufferSize(1000);
    }
};

// Renders the song freshly opened (the controller table starts anew: it outlives a Go),
// with the range and tracks set by choose, by the full or by the continued replay.
std::string RenderOpened(BusySong& f, bool reference, const std::function<void()>& choose) {
    EXPECT_TRUE(f.doc->OnOpenDocument(f.dir.File("song.mid")));
    choose();
    f.doc->Job().referenceReplay = reference;
    f.Render();
    return test::ReadFile(f.out);
}

TEST(Render, ContinuedReplayEqualsTheFullReplay) {
    for (int method = 0; method < 3; ++method) {
        SCOPED_TRACE(method);
        BusySong f;
        f.doc->SetResampleMethod(method);
        const std::string reference = RenderOpened(f, true, [] {});
        const std::vector<std::string> referenceMessages = f.prompts.Texts();
        f.prompts.Clear();
        const std::string continued = RenderOpened(f, false, [] {});
        ASSERT_GT(reference.size(), 100000u);
        EXPECT_EQ(reference.size(), continued.size());
        EXPECT_TRUE(reference == continued) << "the two replays differ";
        EXPECT_EQ(f.prompts.Texts(), referenceMessages);
        // The song is not silent.
        int64_t energy = 0;
        for (int16_t v : RenderFixture::Samples(continued))
            energy += std::abs(int(v));
        EXPECT_GT(energy, 1000000);
    }
}

TEST(Render, ContinuedReplayEqualsTheFullReplayOverPartsOfTheSong) {
    BusySong f;
    struct Case {
        const char* name;
        uint32_t startTick;
        int mode;
        uint64_t mask;
    };
    const Case cases[] = {
        {"range starting inside the song", 300, 0, 0b11110},
        {"tracks 2 and 4", 0, 0, 0b10100},
        {"breakpoints at tracks 1 and 3", 0, 1, 0b01010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto choose = [&] {
            f.doc->SetStartSample(f.At(c.startTick));
            f.doc->SetTrackMode(c.mode);
            f.doc->SetTrackMask(c.mask);
        };
        std::string reference = RenderOpened(f, true, choose);
        EXPECT_TRUE(reference == RenderOpened(f, false, choose));
        EXPECT_GT(reference.size(), 44u);
    }
}

TEST(Render, RendersOfABusySongAreByteIdentical) {
    BusySong f;
    std::string first = RenderOpened(f, false, [] {});
    EXPECT_TRUE(first == RenderOpened(f, false, [] {}));
}

} // namespace
} // namespace hx

namespace hx {
namespace {

// Three notes of three constant samples (100, 1000, 10000) starting 10 ticks apart and
// sounding together to the end: the sum shows which voices sound.
struct ThreeNotes : RenderFixture {
    ThreeNotes() {
        CLayer* layer = bank.AddLayer("A");
        const int16_t values[] = {100, 1000, 10000};
        for (int i = 0; i < 3; ++i) {
            CSample* s =
                bank.AddSample("C" + std::to_string(i), BankBuilder::Constant(40000, values[i]));
            s->keyTracking = false;
            layer->Map(60 + i, s);
        }
        FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
        MidiBuilder midi = Song(2);
        midi.Track(1)
            .NoteOn(0, 0, 60, 100)
            .NoteOn(20, 0, 62, 100)
            .NoteOff(100, 0, 60)
            .NoteOff(0, 0, 62)
            .EndOfTrack();
        midi.Track(2).NoteOn(10, 0, 61, 100).NoteOff(110, 0, 61).EndOfTrack();
        Open(midi);
    }
};

TEST(Render, AFullPoolEndsTheVoiceThatHasSoundedLongest) {
    struct Case {
        uint32_t maxVoices;
        uint64_t stolen;
        int16_t afterThird; // the sum once the third note sounds
    };
    const Case cases[] = {
        {1024, 0, 11100},
        {3, 0, 11100},
        {2, 1, 11000}, // the first note (track 1, key 60) goes
        {1, 2, 10000}, // only the newest sounds
    };
    std::vector<int16_t> unlimited;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxVoices);
        ThreeNotes f;
        f.doc->SetMaxVoices(c.maxVoices);
        std::vector<int16_t> out = f.Render();
        const uint32_t third = f.At(20), second = f.At(10);
        ASSERT_GT(out.size(), third + 300);
        EXPECT_EQ(f.doc->Job().stolenVoices, c.stolen);
        // A chunk (256 frames) after each start: a voice ended by a later track's note has
        // already been mixed to the end of that chunk.
        EXPECT_EQ(out[third + 300], c.afterThird);
        EXPECT_EQ(out[0], 100);
        EXPECT_EQ(out[second + 300], c.maxVoices >= 2 ? 1100 : 1000);
        EXPECT_EQ(f.doc->NotesCounter(), 3u);
        if (c.stolen == 0) {
            // Below the limit the render is the same whatever the limit.
            if (unlimited.empty()) unlimited = out;
            EXPECT_EQ(out, unlimited);
        }
    }
}

} // namespace
} // namespace hx
