// Converting SoundFont 2 presets into patches, layers and WAV samples: what each generator
// becomes, velocity splits, stereo pairs, loops, and what the summary lists as not held.
#include "sampleops/sf2_import.h"

#include "objects/envelope.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/wav_file.h"
#include "temp_folder.h"
#include "tests/objects/sf2_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace hx::test {
namespace {

using Zone = Sf2Builder::Zone;

// Frame i holds 10 * i + 1, so a value tells which frame it came from and none is zero: the first
// frame is 1 and frame 10 is 101. The values fit 16 bits up to n = 3277.
std::vector<int16_t> Ramp(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = int16_t(i * 10 + 1);
    return v;
}

// One preset (bank 0, program 0) of one instrument with the given zones over one sample of
// 100 frames (root key 69, loop 20 to 80) unless the builder is changed afterwards.
Sf2Builder OneInstrument(std::vector<Zone> zones, Zone presetZone = Sf2Builder::InstrumentZone(0)) {
    // Zones refer to samples and instruments by the order in which they were added. The sample and
    // the instrument here both take index 0, and a sample that a caller adds later takes index 1.
    Sf2Builder b;
    b.Add(Sf2Builder::Sample{
        .name = "Tone", .audio = Ramp(100), .loopStart = 20, .loopEnd = 80, .rootKey = 69});
    b.Add(Sf2Builder::Instrument{"Inst", std::move(zones)});
    b.Add(Sf2Builder::Preset{"Lead", 0, 0, {std::move(presetZone)}});
    return b;
}

// Runs a built bank through the whole import and opens the written files again, so the tests judge
// what can be read back from disk and not the importer's own objects. The folder is declared first
// and therefore destroyed last, after the documents opened from it.
struct Imported {
    TempFolder folder;
    Sf2ImportSummary summary;
    std::unique_ptr<CPatchDoc> patches = std::make_unique<CPatchDoc>();
    std::unique_ptr<CPatchDoc> drums = std::make_unique<CPatchDoc>();
    std::unique_ptr<CLayerDoc> layers = std::make_unique<CLayerDoc>();

    // The bank number picks which melodic presets become patches. EXPECT is used because
    // GoogleTest's ASSERT macros return from the function and cannot stand in a constructor; after
    // a failed step the rest still runs and may add failures of its own.
    explicit Imported(const Sf2Builder& b, int bank = 0) {
        Sf2File sf;
        EXPECT_TRUE(sf.OpenBytes(b.Build(), "test.sf2")) << sf.Error();
        std::string error;
        EXPECT_TRUE(ImportSf2(sf, folder.Path(), "bank", bank, summary, &error)) << error;
        EXPECT_TRUE(patches->OpenDocument(folder.File("bank.pat")));
        EXPECT_TRUE(layers->OpenDocument(folder.File("bank.lay")));
        // The drum file is written just when the bank has percussion presets. Without it, drums
        // stays an empty document, not a null pointer.
        if (!summary.drumFile.empty()) {
            EXPECT_TRUE(drums->OpenDocument(summary.drumFile));
        }
    }
    CPatch* Patch(int program) { return patches->GetPatch(program, false); }
    // The sample that entry `entry` of a patch plays on a key.
    CSample* SampleOn(CPatch* patch, int entry, int key) {
        // A patch entry names its layer, and the layer maps the key to a sample. The result stays
        // null when no layer has that name, and tests also use a null result to show that a key is
        // not covered.
        CLayer* layer = layers->FindLayer(patch->GetLayer(entry)->layerName, false);
        CSample* s = nullptr;
        if (layer) layer->Lookup(key, s);
        return s;
    }
    // Sample paths are stored relative to the folder of the bank files, as in "bank/000_Tone.wav",
    // so the folder has to be put in front. A failed read is reported with the path.
    WavContents Wav(const CSample* s) {
        WavContents w;
        EXPECT_EQ(ReadWavFile(folder.File(s->path), w), WavReadError::none) << s->path;
        return w;
    }
};

// The expected pitch is 440 Hz moved by the root key's distance from 69 and then down by the total
// tuning. Root key 57 is 12 semitones lower, so 220 Hz; a correction of -100 cents raises the
// pitch by one semitone; a fine tune of -50 and a correction of 50 add up to nothing.
TEST(Sf2Import, RootKeyAndTuningGiveTheSamplePitch) {
    struct Case {
        const char* what;
        Zone zone;
        int8_t correction;
        double pitch;
    } cases[] = {
        {"the sample's root key", Sf2Builder::SampleZone(0), 0, 440.0},
        {"an overriding root key", Zone().Gen(kSf2RootKey, 57).Gen(kSf2SampleId, 0), 0, 220.0},
        // Tuning up an octave: the recording is an octave below the key it plays on.
        {"coarse tuning", Zone().Gen(kSf2CoarseTune, 12).Gen(kSf2SampleId, 0), 0, 220.0},
        {"fine and coarse tuning cancel",
         Zone().Gen(kSf2CoarseTune, 1).Gen(kSf2FineTune, -100).Gen(kSf2SampleId, 0), 0, 440.0},
        {"the sample's correction", Zone().Gen(kSf2FineTune, -50).Gen(kSf2SampleId, 0), 50, 440.0},
        {"a correction alone", Sf2Builder::SampleZone(0), -100, 440.0 * std::exp2(1.0 / 12)},
    };
    for (Case& c : cases) {
        Sf2Builder b = OneInstrument({c.zone});
        // The correction belongs to the sample, not the zone, and must be set before Imported
        // builds the bytes.
        b.samples[0].correction = c.correction;
        Imported bank(b);
        CSample* s = bank.SampleOn(bank.Patch(0), 0, 60);
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_TRUE(s->keyTracking) << c.what;
        EXPECT_NEAR(bank.Wav(s).markers.pitch, c.pitch, 1e-6) << c.what;
    }
    // Preset-level tuning adds to the instrument's.
    Imported both(OneInstrument({Zone().Gen(kSf2CoarseTune, 5).Gen(kSf2SampleId, 0)},
                                Zone().Gen(kSf2CoarseTune, 7).Gen(kSf2Instrument, 0)));
    // 5 semitones from the instrument and 7 from the preset make 12, an octave, so the pitch
    // halves to 220 Hz.
    EXPECT_NEAR(both.Wav(both.SampleOn(both.Patch(0), 0, 60)).markers.pitch, 220.0, 1e-6);
    // Scale tuning 0: the sample plays at its own pitch on every key.
    Imported fixed(OneInstrument({Zone().Gen(kSf2ScaleTuning, 0).Gen(kSf2SampleId, 0)}));
    EXPECT_FALSE(fixed.SampleOn(fixed.Patch(0), 0, 60)->keyTracking);
}

// Offsets move the sample's own loop of 20 to 80. With 5 and -10 it runs from 25 to 70, a length
// of 45. Start and end offsets of 10 and -5 keep frames 10 to 94, 85 in number, and the loop start
// is counted from the new first frame: 20 - 10 = 10, length still 60. An end moved by 30 lands at
// 110, past the 100 frames, so the loop is dropped and noted while the sample is kept.
TEST(Sf2Import, LoopModesAndOffsetsGiveTheLoopAndThePlayedFrames) {
    struct Case {
        const char* what;
        Zone zone;
        uint32_t frames, loopStart, loopLength;
        bool damaged;
    } cases[] = {
        {"no loop", Sf2Builder::SampleZone(0), 100, 0, 0, false},
        {"a continuous loop", Zone().Gen(kSf2SampleModes, 1).Gen(kSf2SampleId, 0), 100, 20, 60,
         false},
        {"a loop until release", Zone().Gen(kSf2SampleModes, 3).Gen(kSf2SampleId, 0), 100, 20, 60,
         false},
        {"mode 2 plays once", Zone().Gen(kSf2SampleModes, 2).Gen(kSf2SampleId, 0), 100, 0, 0,
         false},
        {"loop offsets",
         Zone()
             .Gen(kSf2SampleModes, 1)
             .Gen(kSf2StartLoopOffset, 5)
             .Gen(kSf2EndLoopOffset, -10)
             .Gen(kSf2SampleId, 0),
         100, 25, 45, false},
        {"start and end offsets",
         Zone()
             .Gen(kSf2SampleModes, 1)
             .Gen(kSf2StartOffset, 10)
             .Gen(kSf2EndOffset, -5)
             .Gen(kSf2SampleId, 0),
         85, 10, 60, false},
        {"a loop past the end",
         Zone().Gen(kSf2SampleModes, 1).Gen(kSf2EndLoopOffset, 30).Gen(kSf2SampleId, 0), 100, 0, 0,
         true},
    };
    for (Case& c : cases) {
        Imported bank(OneInstrument({c.zone}));
        CSample* s = bank.SampleOn(bank.Patch(0), 0, 60);
        ASSERT_NE(s, nullptr) << c.what;
        WavContents w = bank.Wav(s);
        EXPECT_EQ(w.frames, c.frames) << c.what;
        EXPECT_EQ(w.markers.loopStart, c.loopStart) << c.what;
        EXPECT_EQ(w.markers.loopLength, c.loopLength) << c.what;
        EXPECT_EQ(w.markers.playLength, c.frames) << c.what;
        // The one case that loses 15 frames loses 10 of them at the front, so its audio begins
        // with the ramp's value for frame 10, which is 101. The other cases begin with 1.
        const int16_t first = int16_t(1 + 10 * (100 - c.frames == 15 ? 10 : 0));
        EXPECT_EQ(w.audio.front(), first) << c.what;
        const auto& notes = bank.summary.presets.at(0).notHeld;
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "damaged loops"), c.damaged ? 1 : 0)
            << c.what;
    }
}

// Instrument and preset attenuation add up before the scaling: 150 + 150 = 300 cB, of which 0.4 is
// 12 dB. In the last case 2000 is held to 1440, giving 57.6 dB, and the level of -57 shows that
// the fraction is cut off and not rounded.
TEST(Sf2Import, AttenuationBecomesTheSampleLevel) {
    struct Case {
        int instrument, preset, level;
    };
    // 0.4 of the attenuation counts: 150 cB is 6 dB; the generator stops at 1440 cB.
    const Case cases[] = {{0, 0, 0}, {150, 0, -6}, {150, 150, -12}, {2000, 0, -57}};
    for (const Case& c : cases) {
        Imported bank(
            OneInstrument({Zone().Gen(kSf2Attenuation, c.instrument).Gen(kSf2SampleId, 0)},
                          Zone().Gen(kSf2Attenuation, c.preset).Gen(kSf2Instrument, 0)));
        EXPECT_EQ(bank.SampleOn(bank.Patch(0), 0, 60)->level, c.level)
            << c.instrument << "+" << c.preset;
    }
}

// Timecents of a time in milliseconds.
int Tc(double ms) {
    // Timecents are 1200 per doubling, counted from one second: 1000 ms is 0, 500 ms is -1200 and
    // 100 ms is -3986. The time must be above zero, since the logarithm of 0 is not finite.
    return int(std::lround(1200.0 * std::log2(ms / 1000.0)));
}

// The zone's times put the delay at 0 to 100 ms, the attack at 100 to 300, the hold at 300 to 600
// and the decay after that. The levels are read at points inside those stretches and at their
// ends. Gains are worked out at six decibels per doubling, so a level in dB is divided by 6 to get
// the exponent.
TEST(Sf2Import, TheVolumeEnvelopeBecomesBreakpoints) {
    Imported bank(OneInstrument({Zone()
                                     .Gen(kSf2VolEnvDelay, Tc(100))
                                     .Gen(kSf2VolEnvAttack, Tc(200))
                                     .Gen(kSf2VolEnvHold, Tc(300))
                                     .Gen(kSf2VolEnvDecay, Tc(1000))
                                     .Gen(kSf2VolEnvSustain, 300)
                                     .Gen(kSf2VolEnvRelease, Tc(1000))
                                     .Gen(kSf2SampleId, 0)}));
    CEnvelope env;
    env.Assign(bank.Patch(0)->GetLayer(0)->envelope);
    env.Prepare(1000); // one sample per ms
    // The second argument of GetLevel is the time at which the note is let go. This value lies far
    // beyond the times read below, so the release plays no part in them.
    const uint32_t held = 100000;
    EXPECT_LT(env.GetLevel(50, held), 0.001f);         // the delay is silent
    EXPECT_NEAR(env.GetLevel(200, held), 0.5f, 0.01f); // the attack rises in amplitude
    EXPECT_FLOAT_EQ(env.GetLevel(300, held), 1.0f);
    EXPECT_FLOAT_EQ(env.GetLevel(550, held), 1.0f); // hold
    // Decay: 100 dB per second, so 30 dB of sustain is reached 300 ms after the hold.
    EXPECT_NEAR(env.GetLevel(750, held), std::exp2(-15.0 / 6), 0.01);
    // A sustain of 300 cB is 30 dB down, reached at 600 + 300 = 900 ms. The reading at 5000 ms
    // shows that the level then stays there, although the decay generator is set to a full second.
    EXPECT_NEAR(env.GetLevel(900, held), std::exp2(-30.0 / 6), 0.002);
    EXPECT_NEAR(env.GetLevel(5000, held), std::exp2(-30.0 / 6), 0.002);
    // From a sustain level of -20 dB or above, the release falls by 100 dB a second.
    Imported sustained(OneInstrument({Zone()
                                          .Gen(kSf2VolEnvSustain, 100)
                                          .Gen(kSf2VolEnvRelease, Tc(1000))
                                          .Gen(kSf2SampleId, 0)}));
    CEnvelope released;
    released.Assign(sustained.Patch(0)->GetLayer(0)->envelope);
    released.Prepare(1000);
    released.GetLevel(2000, 2000);
    // The note is let go at 2000 ms at its sustain level of -10 dB. After 100 ms at 100 dB a
    // second another 10 dB are gone, so -20 dB is expected. Taking log2 and multiplying by 6 turns
    // the gain back into dB.
    EXPECT_NEAR(std::log2(released.GetLevel(2100, 2000)) * 6, -10.0 - 10.0, 0.1);
}

// The generator's amount counts timecents per key, with key 60 as the neutral point. Twelve keys
// up at 100 each are 1200 timecents, a factor of 2, so key 72 halves the time and key 48 doubles
// it.
TEST(Sf2Import, KeyNumberToHoldAndDecayStretchesTheirSegments) {
    for (int oper : {kSf2KeyToVolEnvHold, kSf2KeyToVolEnvDecay}) {
        Imported bank(OneInstrument({Zone()
                                         .Gen(kSf2VolEnvHold, Tc(400))
                                         .Gen(kSf2VolEnvDecay, Tc(1000))
                                         .Gen(kSf2VolEnvSustain, 500)
                                         .Gen(oper, 100) // halves the time an octave up
                                         .Gen(kSf2SampleId, 0)}));
        const CLayerParams* lp = bank.Patch(0)->GetLayer(0);
        // The zone sets neither delay nor attack, so the hold is the first stretch between
        // breakpoints and the decay the second.
        const int segment = oper == kSf2KeyToVolEnvHold ? 0 : 1;
        for (auto [key, factor] : {std::pair{60, 1.0}, {72, 0.5}, {48, 2.0}}) {
            CEnvelope env;
            env.Assign(lp->envelope);
            float gain = 1;
            const uint8_t controllers[128] = {};
            // Apply changes env, the working envelope, and leaves the one stored in the layer
            // entry alone, so the stored one can serve as the unstretched measure below. The gain
            // is passed because Apply takes it, but it is not checked here.
            lp->keyRoutings.Apply(gain, env, key, 127, controllers);
            const int base = lp->envelope.PointTime(segment + 1) - lp->envelope.PointTime(segment);
            // Breakpoint times are whole numbers, so the scaled length may be off by a little
            // rounding; 2 units are allowed.
            EXPECT_NEAR(env.PointTime(segment + 1) - env.PointTime(segment), base * factor, 2)
                << oper << " key " << key;
        }
    }
}

// The target is the square of velocity / 127: velocity 64 gives about 0.25, some 12 dB down, and
// velocity 8 about 48 dB down. The comparison is made in dB, so the tolerance of 0.6 dB is equally
// strict for loud and soft notes.
TEST(Sf2Import, VelocityAttenuatesAsTheDefaultModulatorDoes) {
    const uint8_t controllers[128] = {};
    Imported bank(OneInstrument({Sf2Builder::SampleZone(0)}));
    const CLayerParams* lp = bank.Patch(0)->GetLayer(0);
    for (int v : {127, 100, 64, 32, 8}) {
        CEnvelope env;
        float gain = 1;
        lp->keyRoutings.Apply(gain, env, 60, v, controllers);
        const double expected = (v / 127.0) * (v / 127.0);
        EXPECT_NEAR(std::log2(gain / expected) * 6, 0.0, 0.6) << v;
    }
    // A zone that sets the modulator's amount to 0 does not follow velocity.
    Imported flat(
        OneInstrument({Zone().Mod({0x0502, kSf2Attenuation, 0, 0, 0}).Gen(kSf2SampleId, 0)}));
    CEnvelope env;
    float gain = 1;
    // At velocity 10 the default curve would give a gain of about 0.006, so a gain of exactly 1
    // can't be mistaken for it.
    flat.Patch(0)->GetLayer(0)->keyRoutings.Apply(gain, env, 60, 10, controllers);
    EXPECT_FLOAT_EQ(gain, 1.0f);
}

// The velocities at which a patch's entries sound, as the renderer chains crossfades.
std::vector<std::string> Sounding(CPatch* patch, int velocity) {
    // Works out each entry's gain at one velocity and collects the layer names of those above
    // zero, in entry order.
    std::vector<std::string> names;
    for (int i = 0; i < patch->GetLayerCount(); ++i) {
        const CLayerParams* lp = patch->GetLayer(i);
        float g = lp->crossfade.Gain(uint16_t(velocity), false);
        // A crossfade is shared between an entry and the one after it: the entry takes its own
        // side, and the next entry is multiplied by the other side. The first entry has nothing
        // before it, so just its own side counts.
        if (i > 0) g *= patch->GetLayer(i - 1)->crossfade.Gain(uint16_t(velocity), true);
        // An entry with an empty layer name is left out of the result, yet its crossfade still
        // acts on the entry that follows. Such entries can thus shape the split without sounding.
        if (g > 0 && !lp->layerName.empty()) names.push_back(lp->layerName);
    }
    return names;
}

TEST(Sf2Import, VelocityRangesBecomeEntriesSplitByCrossfades) {
    Sf2Builder b = OneInstrument({Zone().Range(kSf2VelRange, 0, 63).Gen(kSf2SampleId, 0),
                                  Zone().Range(kSf2VelRange, 64, 127).Gen(kSf2SampleId, 1),
                                  Zone().Range(kSf2VelRange, 100, 110).Gen(kSf2SampleId, 0)});
    // This sample takes index 1, which the second zone already refers to. It must be added before
    // Imported builds the bank.
    b.Add(Sf2Builder::Sample{.name = "Loud", .audio = Ramp(50)});
    Imported bank(b);
    CPatch* p = bank.Patch(0);
    struct Case {
        int velocity;
        std::vector<int> entries; // by velocity range: 0 soft, 1 loud, 2 the inner range
    } cases[] = {{1, {0}},      {63, {0}},     {64, {1}},  {99, {1}},
                 {100, {1, 2}}, {110, {1, 2}}, {111, {1}}, {127, {1}}};
    // Velocities 1 and 127 each lie in one zone alone, so the names found there identify the soft
    // and the loud layer for the cases below.
    const std::string soft = Sounding(p, 1).at(0), loud = Sounding(p, 127).at(0);
    EXPECT_NE(soft, loud);
    EXPECT_EQ(bank.SampleOn(p, 0, 60)->path, "bank/" + std::string("000_Tone.wav"));
    for (const Case& c : cases) {
        std::vector<std::string> s = Sounding(p, c.velocity);
        // The inner range of 100 to 110 lies within the loud one, so two entries must sound there
        // and one elsewhere. Testing both ends and their neighbours, such as 99 and 100, catches a
        // split that is off by one.
        ASSERT_EQ(s.size(), c.entries.size()) << c.velocity;
        EXPECT_EQ(s[0], c.entries[0] == 0 ? soft : loud) << c.velocity;
    }
    // A width of 0 makes the crossfades hard switches. With any width, the soft and loud entries
    // could sound together around velocity 63 and 64, which the zones do not ask for.
    for (int i = 0; i < p->GetLayerCount(); ++i)
        EXPECT_EQ(p->GetLayer(i)->crossfade.Width(), 0) << i;
}

// The first two zones have separate key ranges and differ just in attenuation, which is kept per
// sample, so they share entry 0. The third, keys 50 to 70, overlaps both and needs entry 1. The
// fourth, keys 80 to 90, overlaps the second zone, and although it would fit beside the third its
// own release time sets it apart, so it becomes entry 2.
TEST(Sf2Import, ZonesShareALayerUnlessTheyOverlapOrDiffer) {
    Imported bank(OneInstrument(
        {Zone().Range(kSf2KeyRange, 0, 59).Gen(kSf2SampleId, 0),
         Zone().Range(kSf2KeyRange, 60, 127).Gen(kSf2Attenuation, 150).Gen(kSf2SampleId, 0),
         Zone().Range(kSf2KeyRange, 50, 70).Gen(kSf2SampleId, 0),
         Zone().Range(kSf2KeyRange, 80, 90).Gen(kSf2VolEnvRelease, 0).Gen(kSf2SampleId, 0)}));
    CPatch* p = bank.Patch(0);
    ASSERT_EQ(p->GetLayerCount(), 3);
    EXPECT_EQ(bank.SampleOn(p, 0, 10)->level, 0);
    EXPECT_EQ(bank.SampleOn(p, 0, 100)->level, -6);
    EXPECT_EQ(bank.SampleOn(p, 0, 100)->path, bank.SampleOn(p, 0, 10)->path); // one WAV file
    EXPECT_NE(bank.SampleOn(p, 1, 55), nullptr);
    // Key 75 is outside the third zone. A sample found here would mean that the second zone had
    // been placed in this entry as well.
    EXPECT_EQ(bank.SampleOn(p, 1, 75), nullptr);
    EXPECT_NE(bank.SampleOn(p, 2, 85), nullptr);
    // Four zones use the one recording, so a single sample is counted even though two of its uses
    // differ in level.
    EXPECT_EQ(bank.summary.samples, 1);
}

// Types 4 and 2 mark the left and right halves, and each half's link gives the index of the other.
// The third sample also has type 2 and links to sample 0, but its instrument has no zone for a
// left half, so it has nothing to be paired with.
TEST(Sf2Import, LinkedStereoSamplesBecomeOneStereoSample) {
    Sf2Builder b;
    b.Add(Sf2Builder::Sample{.name = "L", .audio = {1, 2, 3, 4}, .link = 1, .type = 4});
    b.Add(Sf2Builder::Sample{.name = "R", .audio = {-1, -2, -3, -4}, .link = 0, .type = 2});
    b.Add(Sf2Builder::Sample{.name = "Mono", .audio = {7, 7, 7}, .link = 0, .type = 2});
    // The right half is listed first on purpose: the channel order has to come from the sample
    // types and not from the order of the zones.
    b.Add(Sf2Builder::Instrument{"Stereo",
                                 {Zone().Gen(kSf2Pan, 500).Gen(kSf2SampleId, 1),
                                  Zone().Gen(kSf2Pan, -500).Gen(kSf2SampleId, 0)}});
    b.Add(Sf2Builder::Instrument{"Lone", {Zone().Gen(kSf2Pan, 300).Gen(kSf2SampleId, 2)}});
    b.Add(Sf2Builder::Preset{"Pair", 1, 0, {Sf2Builder::InstrumentZone(0)}});
    b.Add(Sf2Builder::Preset{"Single", 2, 0, {Sf2Builder::InstrumentZone(1)}});
    Imported bank(b);
    CPatch* pair = bank.Patch(1);
    ASSERT_EQ(pair->GetLayerCount(), 1);
    WavContents w = bank.Wav(bank.SampleOn(pair, 0, 60));
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.audio, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 4, -4}));
    // The opposite pans are expressed by the two channels, so nothing is lost and nothing is
    // listed. The lone sample's pan of 300 has no such place and is reported for the second
    // preset.
    EXPECT_TRUE(bank.summary.presets.at(0).notHeld.empty());
    EXPECT_EQ(bank.Wav(bank.SampleOn(bank.Patch(2), 0, 60)).channels, 1);
    EXPECT_EQ(bank.summary.presets.at(1).notHeld, std::vector<std::string>{"zone pans"});
}

// The lists are compared with their order. "modulation envelope" is expected before "zone pans"
// although that zone sets its pan first, so the order of the generators does not decide it.
TEST(Sf2Import, TheSummaryListsWhatTheBankCannotHold) {
    struct Case {
        Zone zone;
        std::vector<std::string> notHeld;
    } cases[] = {
        {Sf2Builder::SampleZone(0), {}},
        {Zone().Gen(kSf2FilterFc, 5000).Gen(kSf2SampleId, 0), {"filters"}},
        {Zone().Gen(kSf2VibLfoToPitch, 20).Gen(kSf2SampleId, 0), {"LFOs"}},
        {Zone().Gen(kSf2ReverbSend, 200).Gen(kSf2ExclusiveClass, 1).Gen(kSf2SampleId, 0),
         {"effects sends", "exclusive classes"}},
        {Zone().Gen(kSf2Pan, -100).Gen(kSf2ModEnvToPitch, 100).Gen(kSf2SampleId, 0),
         {"modulation envelope", "zone pans"}},
        {Zone().Mod({0x0081, kSf2Attenuation, 300, 0, 0}).Gen(kSf2SampleId, 0),
         {"other modulators"}},
        // A zone that lists a default modulator as it is changes nothing.
        {Zone().Mod({0x0587, kSf2Attenuation, 960, 0, 0}).Gen(kSf2SampleId, 0), {}},
    };
    for (const Case& c : cases) {
        Imported bank(OneInstrument({c.zone}));
        // This check stops the test before the summary's first preset is read from an empty list.
        ASSERT_EQ(bank.summary.presets.size(), 1u);
        EXPECT_EQ(bank.summary.presets[0].notHeld, c.notHeld);
        EXPECT_EQ(bank.summary.presets[0].name, "Lead");
    }
}

// The numbers after a preset's name are its program and bank. Importing bank 0 takes "Lead" as a
// patch and "Kit", from percussion bank 128, as a drum patch; "Other bank" is in bank 8 and is
// left out, so both counts are 1.
TEST(Sf2Import, PercussionPresetsGoToTheirOwnPatchFile) {
    Sf2Builder b = OneInstrument({Sf2Builder::SampleZone(0)});
    b.Add(Sf2Builder::Preset{"Kit", 25, 128, {Sf2Builder::InstrumentZone(0)}});
    b.Add(Sf2Builder::Preset{"Other bank", 4, 8, {Sf2Builder::InstrumentZone(0)}});
    Imported bank(b);
    EXPECT_EQ(bank.summary.patches, 1);
    EXPECT_EQ(bank.summary.drumPatches, 1);
    EXPECT_EQ(bank.summary.drumFile, bank.folder.File("bank-drums.pat"));
    ASSERT_NE(bank.drums->GetPatch(25, false), nullptr);
    EXPECT_EQ(bank.drums->GetPatch(25, false)->name, "Kit");
    EXPECT_EQ(bank.drums->Patches().size(), 1u);
    EXPECT_EQ(bank.patches->GetPatch(4, false), nullptr);
    // Layers of both files are in the one layer file.
    EXPECT_NE(
        bank.layers->FindLayer(bank.drums->GetPatch(25, false)->GetLayer(0)->layerName, false),
        nullptr);

    // The same data with bank 8 chosen gives the reverse: program 4 is there and program 0 is not.
    Imported eight(b, 8);
    EXPECT_NE(eight.patches->GetPatch(4, false), nullptr);
    EXPECT_EQ(eight.patches->GetPatch(0, false), nullptr);

    // Without percussion presets no drum file is made at all, not even an empty one, and the empty
    // name in the summary tells callers so.
    Imported noDrums(OneInstrument({Sf2Builder::SampleZone(0)}));
    EXPECT_TRUE(noDrums.summary.drumFile.empty());
    EXPECT_FALSE(std::filesystem::exists(noDrums.folder.File("bank-drums.pat")));
}

} // namespace
} // namespace hx::test

namespace hx::test {
namespace {

TEST(Sf2Import, SkipsWhatCannotPlayAndBoundsTheZonesOfAPreset) {
    // The 1100 zones cover one key each and start again at key 0 after 128, so the zones pile up
    // on the same keys. The first 1024 are eight full rounds, and the 76 after them are the ones
    // reported.
    std::vector<Zone> many;
    for (int i = 0; i < 1100; ++i)
        many.push_back(Zone().Range(kSf2KeyRange, i % 128, i % 128).Gen(kSf2SampleId, 0));
    Imported crowded(OneInstrument(many));
    EXPECT_EQ(crowded.summary.presets.at(0).notHeld,
              std::vector<std::string>{"zones past the 1024th"});

    Sf2Builder rom = OneInstrument({Sf2Builder::SampleZone(0)});
    // The 0x8000 bit of a SoundFont sample type says that the audio is in a device's ROM, so the
    // file has no data for it. The preset still becomes a patch, but one without entries, and no
    // sample is counted.
    rom.samples[0].type = 0x8001;
    Imported fromRom(rom);
    EXPECT_EQ(fromRom.summary.presets.at(0).notHeld, std::vector<std::string>{"ROM samples"});
    EXPECT_EQ(fromRom.Patch(0)->GetLayerCount(), 0);
    EXPECT_EQ(fromRom.summary.samples, 0);

    Sf2Builder silent = OneInstrument({Sf2Builder::SampleZone(0)});
    // A sample rate of 0 gives the frames no duration, so the sample is reported as unplayable
    // while the import as a whole still succeeds.
    silent.samples[0].rate = 0;
    EXPECT_EQ(Imported(silent).summary.presets.at(0).notHeld,
              std::vector<std::string>{"unplayable samples"});
}

} // namespace
} // namespace hx::test
