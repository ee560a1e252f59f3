// How a note-on on one layer entry becomes a voice: level, pan, pitch ratio and shifting,
// loop state, durations and key-up flags, crossfades that start nothing, a sample that does
// not load, the per-block gains and the diagnostic text.
#include "engine/active_voice.h"

#include "objects/music.h"
#include "platform/prompts.h"
#include "tests/engine/bank_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hx {
namespace {

using test::BankBuilder;
using test::SampleAudio;
using test::TempFolder;

// One patch with one layer that maps key 60 (and any other key asked for) onto one sample.
struct VoiceBench {
    // Declared before bank, which is built from it: members are initialised in this order and
    // destroyed in reverse, so the folder outlives the bank.
    TempFolder dir;
    BankBuilder bank{dir};
    CSample* sample = nullptr;
    CLayer* layer = nullptr;
    CPatch* patch = nullptr;
    CLayerParams* entry = nullptr;
    uint8_t controllers[128] = {};
    int stop = 0;

    explicit VoiceBench(const SampleAudio& audio, std::vector<int> keys = {60}) {
        sample = bank.AddSample("S", audio);
        layer = bank.AddLayer("L");
        for (int k : keys)
            layer->Map(k, sample);
        patch = bank.AddPatch(0);
        entry = BankBuilder::AddEntry(patch, "L");
        // Controller 7 is MIDI channel volume and 10 is pan, here full volume and the middle
        // position. The other controllers stay 0.
        controllers[7] = 127;
        controllers[10] = 64;
    }
    // The result points into the bench (controllers, stop, layer document), so the bench must
    // outlive the voice built from it. The key is not looked up in the layer: whatever the key,
    // the bench's one sample is handed over, and a test that wants another must replace in.sample.
    // Changes made to the patch, layer or entry before the voice is constructed still count, since
    // only pointers are held here.
    VoiceInit Init(int key = 60, uint32_t duration = 1000, int stereo = 0, uint32_t rate = 44100) {
        VoiceInit in;
        in.key = uint16_t(key);
        in.velocity = 100;
        in.channel = 0;
        in.track = 1;
        in.noteDuration = duration;
        in.patch = patch;
        in.layerParams = entry;
        in.layer = layer;
        in.sample = sample;
        in.stereo = stereo;
        in.controllers = controllers;
        in.outputRate = rate;
        in.layerDoc = &bank.Layers();
        in.stopRequest = &stop;
        return in;
    }
};

SampleAudio AtRate(uint32_t frames, uint32_t rate, double pitch = 0.0) {
    SampleAudio a = BankBuilder::Ramp(frames);
    a.rate = rate;
    a.pitch = pitch;
    return a;
}

// The expected ratio is sample rate over output rate, times the key's frequency over the sample's
// pitch when the key is tracked. For key 81 (880 Hz) on a 440 Hz sample at half rate that is 0.5 *
// 2 = 1.0, so no shifting is needed.
TEST(ActiveVoice, RatioAndShiftingBand) {
    struct Case {
        const char* name;
        uint32_t sampleRate, outputRate;
        double pitch; // 0: key tracking off
        int key, transpose;
        double ratio;
        int shifting;
    };
    // The last four cases bracket the band around 1 within which a voice counts as unshifted:
    // 20010 / 20000 = 1.0005 is inside and 20014 / 20000 = 1.0007 outside, and likewise below 1.
    // The exact limit between them is not pinned.
    const Case cases[] = {
        {"half rate, fixed pitch", 22050, 44100, 0.0, 81, 0, 0.5, 1},
        {"half rate, octave up on key 81", 22050, 44100, 440.0, 81, 0, 1.0, 0},
        {"equal rates, pitch of the key", 44100, 44100, 440.0, 69, 0, 1.0, 0},
        {"transposed an octave", 44100, 44100, 440.0, 69, 12, 2.0, 1},
        {"1.0005 inside the band", 20010, 20000, 0.0, 60, 0, 1.0005, 0},
        {"1.0007 outside the band", 20014, 20000, 0.0, 60, 0, 1.0007, 1},
        {"0.9995 inside the band", 19990, 20000, 0.0, 60, 0, 0.9995, 0},
        {"0.9993 outside the band", 19986, 20000, 0.0, 60, 0, 0.9993, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceBench b(AtRate(100, c.sampleRate, c.pitch), {c.key});
        b.layer->transpose = c.transpose;
        CActiveVoice v(b.Init(c.key, 1000, 0, c.outputRate));
        EXPECT_NEAR(v.ratio, c.ratio, 1e-12);
        EXPECT_EQ(v.shifting, c.shifting);
        // Without a loop there is no loop pitch to correct for, so both ratios must agree.
        EXPECT_EQ(v.loopRatio, v.ratio);
        EXPECT_EQ(v.looping, 0);
    }
}

// Key 81 lies an octave above the sample's 440 Hz, so with tracking on the ratio would be 2. The
// flag must win over a pitch that is present.
TEST(ActiveVoice, KeyTrackingOffPlaysAtRecordedPitch) {
    VoiceBench b(AtRate(100, 44100, 440.0), {81});
    b.sample->keyTracking = false;
    CActiveVoice v(b.Init(81));
    EXPECT_EQ(v.ratio, 1.0);
    EXPECT_EQ(v.shifting, 0);
}

TEST(ActiveVoice, DurationsAndKeyUpFlags) {
    struct Case {
        const char* name;
        uint32_t sampleRate; // output 44100: 88200 gives ratio 2
        bool loop, layerIgnore, sampleIgnore;
        uint32_t note;
        uint32_t total, noteDuration;
    };
    // The sample has 1000 frames. A one-shot lasts for the shorter of the note and what the sample
    // can give, which is 1000 output frames unshifted but trunc(999 / 2) = 499 at ratio 2.
    // Ignoring key-up drops the note from that choice, so a note of 100 still sounds for 499. A
    // loop has no end of its own, so the note alone decides, even at 5000 frames.
    const Case cases[] = {
        {"one-shot at ratio 2, long note: trunc(999 / 2)", 88200, false, false, false, 10000, 499,
         499},
        {"one-shot at ratio 2, short note", 88200, false, false, false, 100, 100, 100},
        {"unshifted one-shot, long note: its length", 44100, false, false, false, 5000, 1000, 1000},
        {"layer ignores key-up: sounds to the end", 88200, false, true, false, 100, 499, 499},
        {"sample ignores key-up: sounds to the end", 44100, false, false, true, 10, 1000, 1000},
        {"looping sample ignores both flags", 44100, true, true, true, 5000, 5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleAudio a = AtRate(1000, c.sampleRate);
        if (c.loop) a.loopStart = 100, a.loopLength = 200;
        VoiceBench b(a);
        b.layer->ignoreKeyUp = c.layerIgnore;
        b.sample->ignoreKeyUp = c.sampleIgnore;
        CActiveVoice v(b.Init(60, c.note));
        EXPECT_EQ(v.totalDuration, c.total);
        EXPECT_EQ(v.remaining, c.total);
        EXPECT_EQ(v.noteDuration, c.noteDuration);
        EXPECT_EQ(v.looping, c.loop ? 1 : 0);
    }
}

// The sample loops, so its 100 frames do not cap the note. A release of 100 ms at 44100 Hz is 4410
// frames, which extend the total but not noteDuration, the point where the key goes up.
TEST(ActiveVoice, ReleaseLengthAddsToTheNote) {
    VoiceBench b(SampleAudio{BankBuilder::Ramp(100, 1, 0).audio, false, 44100, 0.0, 0.0, 10, 50});
    b.entry->envelope.SetReleaseMs(100);
    CActiveVoice v(b.Init(60, 1000));
    EXPECT_EQ(v.totalDuration, 1000u + 4410u);
    EXPECT_EQ(v.noteDuration, 1000u);
}

// Key 69 is 440 Hz, which matches the sample's pitch (ratio 1) but is half the loop's 880 Hz, so
// the loop must be read at 440 / 880 = 0.5 to sound the same note.
TEST(ActiveVoice, LoopRatioCorrectsTheLoopPitch) {
    SampleAudio a = AtRate(1000, 44100, 440.0);
    a.loopStart = 100;
    a.loopLength = 400;
    a.loopPitch = 880.0;
    VoiceBench b(a, {69});
    CActiveVoice v(b.Init(69));
    EXPECT_EQ(v.ratio, 1.0);
    EXPECT_EQ(v.loopRatio, 0.5);
    EXPECT_EQ(v.looping, 1);
}

// The sum is 6 - 6 + 12 - 6 = 6 dB, and 6 dB counts as a factor of exactly 2 (2^(dB / 6)). In mono
// the pan controller has no part in the level.
TEST(ActiveVoice, LevelAddsTheFourSourcesInDecibels) {
    VoiceBench b(AtRate(100, 44100));
    b.patch->level = 6;
    b.sample->level = -6;
    b.layer->level = 12;
    b.entry->level = -6;
    CActiveVoice v(b.Init());
    EXPECT_FLOAT_EQ(v.level, 2.0f);
    EXPECT_EQ(v.rightLevel, 0.0f); // mono output
}

// At 0 dB the right gain is 0.3 + pan * step and the left 1.7 - pan * step, with a step of about
// 1.4 / 127. Neither side falls silent at the extremes, and the two add up to 2 at every position.
// Position 64 is slightly right of centre: about 0.9945 against 1.0055.
TEST(ActiveVoice, PanSplitsTwiceTheLevel) {
    struct Case {
        int pan;
        float left, right;
    };
    const Case cases[] = {{0, 1.7f, 0.3f},
                          {64, 1.7f - 64 * 0.011023622f, 0.3f + 64 * 0.011023622f},
                          {127, 0.3f, 1.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        VoiceBench b(AtRate(100, 44100));
        b.controllers[10] = uint8_t(c.pan);
        CActiveVoice v(b.Init(60, 1000, 1));
        EXPECT_NEAR(v.level, c.left, 1e-6);
        EXPECT_NEAR(v.rightLevel, c.right, 1e-6);
        EXPECT_NEAR(v.level + v.rightLevel, 2.0f, 1e-6);
    }
}

// The pan gains to the last bit: the step 0.011023622 is a float and so is its product with
// the controller value; 0.3 and 1.7 are doubles, so the sums and the products with the
// level are formed in double precision and only then stored as floats. (All in single
// precision, most of these cases come out one bit off.)
TEST(ActiveVoice, PanGainsExactly) {
    struct Case {
        int pan;
        int patchLevel; // dB
    };
    const Case cases[] = {{0, 0},   {127, 0}, {64, 0}, {0, -2},  {64, -2},
                          {127, 4}, {64, 7},  {4, -7}, {61, -7}, {127, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pan) + " at " + std::to_string(c.patchLevel) + " dB");
        VoiceBench b(AtRate(100, 44100));
        b.patch->level = c.patchLevel;
        b.controllers[10] = uint8_t(c.pan);
        CActiveVoice v(b.Init(60, 1000, 1));
        // Rounded to float before it enters the products below, as part of the exact arithmetic
        // being checked. For -2 dB it is 2^(-1/3), about 0.794.
        const float level = float(std::pow(2.0, c.patchLevel / 6.0));
        const float step = float(c.pan) * 0.011023622f;
        EXPECT_EQ(v.rightLevel, float((double(step) + 0.3) * double(level)));
        EXPECT_EQ(v.level, float((1.7 - double(step)) * double(level)));
    }
}

TEST(ActiveVoice, CrossfadesThatGiveNothingStartNoVoice) {
    struct Case {
        const char* name;
        uint16_t ownCenter;      // fade-out side of the entry's own crossfade
        uint16_t previousCenter; // fade-in side of the previous entry's crossfade, 0: none
        bool starts;
    };
    // Hard switches (width 0) at the given centers; the note's velocity is 100.
    const Case cases[] = {
        {"own crossfade hands over below the velocity", 90, 0, false},
        {"own crossfade hands over above the velocity", 110, 0, true},
        {"previous crossfade has not faded in yet", 0, 110, false},
        {"previous crossfade has faded in", 0, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        VoiceBench b(AtRate(100, 44100));
        // A center of 0 leaves the entry without a crossfade of its own: the last case starts at
        // velocity 100 although 0 lies below it.
        b.entry->crossfade.Set(c.ownCenter, 0, CXfade::kLinear);
        CLayerParams previous;
        previous.crossfade.Set(c.previousCenter, 0, CXfade::kLinear);
        VoiceInit in = b.Init();
        if (c.previousCenter) in.previousParams = &previous;
        {
            // The inner block ends the voice's life before the use count is read again, so that
            // its release of the sample can be checked.
            CActiveVoice v(in);
            EXPECT_EQ(v.level != 0.0f, c.starts);
            // A voice that does not start loads nothing and holds nothing.
            EXPECT_EQ(b.bank.Layers().CacheBytes(), c.starts ? 200u : 0u);
            if (c.starts) {
                EXPECT_EQ(v.sampleDoc->useCount, 1);
            }
        }
        if (c.starts) {
            EXPECT_EQ(b.sample->GetDocument()->useCount, 0);
        }
        // Silence caused by a crossfade is a normal outcome, so it neither requests a stop nor
        // prompts, unlike a sample that fails to load.
        EXPECT_EQ(b.stop, 0);
        EXPECT_TRUE(prompts.Entries().empty());
    }
}

TEST(ActiveVoice, SampleThatDoesNotLoadSetsTheStopRequest) {
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    VoiceBench b(AtRate(100, 44100));
    CSample* missing = b.bank.AddMissingSample("Gone");
    b.layer->Map(60, missing);
    VoiceInit in = b.Init();
    // Mapping the key is not enough, because Init always hands over the bench's own sample.
    in.sample = missing;
    CActiveVoice v(in);
    EXPECT_EQ(v.level, 0.0f);
    // Level 0 also results from a crossfade, so the failure is checked by this call and by the
    // stop request as well.
    EXPECT_TRUE(v.LoadFailed());
    EXPECT_EQ(b.stop, 1);
    // Must abort the test when there are no texts, because back() on an empty list is undefined.
    ASSERT_FALSE(prompts.Texts().empty());
    EXPECT_EQ(prompts.Texts().back(), "Could not load " + missing->path);
}

TEST(ActiveVoice, BlockParametersFollowEnvelopeRoutingsAndBend) {
    SampleAudio a = AtRate(1000, 44100, 440.0);
    a.loopStart = 0;
    a.loopLength = 500;
    a.loopPitch = 880.0;
    VoiceBench b(a, {69});
    // -12 dB at the start, rising to 0 dB at 1 s.
    b.entry->envelope.SetPoint(0, 0, -12);
    b.entry->envelope.SetPoint(1, 1000, 0);
    CActiveVoice v(b.Init(69, 10000, 1));
    // BlockParameters writes its results through the pointers in the block, so these must live as
    // long as the block is in use.
    float left = 0, right = 0, ratio = 0;
    VoiceBlock block;
    block.left = &left;
    block.right = &right;
    block.ratio = &ratio;
    block.controllers = b.controllers;
    block.bend = 8191;
    block.bendRange = 12;
    block.stereo = 1;
    v.BlockParameters(block);
    const double volume = std::pow(2.0, -0.1875 / 6.0); // controller 7 at 127
    // No frame has been played yet, so the envelope stands at its first point: -12 dB is 2^(-12 /
    // 6) = 0.25. The pan is already inside v.level and v.rightLevel, while controller 7 is applied
    // per block, here as a factor of about 0.979.
    EXPECT_NEAR(left, v.level * 0.25 * volume, 1e-6);
    EXPECT_NEAR(right, v.rightLevel * 0.25 * volume, 1e-6);
    // The highest bend, 8191, with a range of 12 raises the pitch by just under half an octave, 6
    // semitones and not 12: 2^(8191 / 16384) is about 1.414.
    EXPECT_NEAR(ratio, std::pow(2.0, 8191.0 / 16384.0), 1e-6);
    block.useLoopRatio = 1;
    v.BlockParameters(block);
    // The same bend now multiplies the loop ratio, 440 / 880 = 0.5, giving about 0.707. The second
    // call overwrites the earlier ratio and does not build on it.
    EXPECT_NEAR(ratio, 0.5 * std::pow(2.0, 8191.0 / 16384.0), 1e-6);
}

// The loop's end is printed as start plus length, 100 + 300 = 400, so position 399 is the loop's
// last frame. The shift of 2 comes from 88200 / 44100. The read position and the remaining count
// are set by hand, so the text must show the voice's current fields, and the argument -1 appears
// as the computed frames.
TEST(ActiveVoice, DiagnosticText) {
    SampleAudio a = AtRate(1000, 88200);
    a.loopStart = 100;
    a.loopLength = 300;
    VoiceBench b(a);
    CActiveVoice v(b.Init(60, 50));
    v.readPosition = 399;
    v.readFraction = 0.25;
    v.remaining = 7;
    EXPECT_EQ(v.DiagnosticText(-1), "Logic error:\nLoop: 100 to 400\nReading from: 399 + 0.250000\n"
                                    "Voice duration: 50\nVoice duration remaining: 7\n"
                                    "Computed frames: -1\nPitch shift: 2.000000\n"
                                    "Shifting: YES\nSample: S");
}

} // namespace
} // namespace hx
