// How the default bank sounds, checked on the bank the build generated (the program
// folder): held notes of pianos, plucked and struck instruments still sound at 8 s; pads and
// choirs reach their level fast enough for a short note to be heard; loops do not beat; no
// sample carries DC; the instruments that differ most to the ear have spectra that differ;
// the drum kit gives each common percussion key its own sound at levels in proportion; and
// full chords at full velocity render without saturating.
#include "cli_run.h"
#include "midi_builder.h"
#include "temp_folder.h"

#include "engine/bank_loader.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace hx::test {
namespace {

// The program folder whose bank is checked (the build's, unless the environment names another).
std::string BankFolder() {
    const char* dir = std::getenv("HARMOLITH_PROGRAM_DIR");
    return dir && *dir ? dir : HARMOLITH_BIN_DIR;
}
const std::string kBin = BankFolder();
constexpr uint32_t kRate = 44100;

double Db(double ratio) {
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

// The RMS of frames [first, first + count) of the first channel.
double Rms(const CSampleDoc& doc, uint32_t first, uint32_t count) {
    double sum = 0.0;
    const uint32_t end = std::min(doc.frames, first + count);
    for (uint32_t i = first; i < end; ++i) {
        const double v = doc.audio[size_t(i) * doc.Channels()];
        sum += v * v;
    }
    return end > first ? std::sqrt(sum / (end - first)) : 0.0;
}

// The loudest RMS over windows of `window` frames, stepping by half a window.
double LoudestRms(const CSampleDoc& doc, uint32_t window) {
    double top = 0.0;
    for (uint32_t at = 0; at + window <= doc.frames; at += window / 2)
        top = std::max(top, Rms(doc, at, window));
    return top;
}

class BankSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        layers_ = LoadLayerFile(kBin + "/Hx.lay").release();
        patches_ = LoadPatchFile(kBin + "/Hx.pat").release();
    }
    static void TearDownTestSuite() {
        delete layers_;
        delete patches_;
    }
    void SetUp() override { ASSERT_TRUE(layers_ && patches_) << "no default bank in " << kBin; }

    // The sample that program's first layer plays on key, loaded.
    static const CSampleDoc* SampleOf(int program, int key) {
        const CPatch* patch = patches_->GetPatch(program, false);
        if (!patch || patch->GetLayerCount() == 0) return nullptr;
        CLayer* layer = layers_->FindLayer(patch->GetLayer(0)->layerName, false);
        CSample* sample = layer ? layers_->GetSample(layer, key) : nullptr;
        return sample ? sample->GetDocument() : nullptr;
    }

    // Renders one note of program (channel 1, key, velocity) held for `seconds`, followed
    // by a second of silence, and returns the output.
    std::unique_ptr<CSampleDoc> RenderNote(int program, int key, int velocity, double seconds) {
        MidiBuilder midi(1, 480);
        midi.AddTrack().Tempo(0, 500000).EndOfTrack();
        const uint32_t ticks = uint32_t(std::lround(seconds * 960));
        midi.AddTrack()
            .Program(0, 0, program)
            .NoteOn(0, 0, key, velocity)
            .NoteOff(ticks, 0, key)
            .EndOfTrack(960);
        return Render(midi.Build(), "note");
    }
    std::unique_ptr<CSampleDoc> Render(const std::string& song, const std::string& name,
                                       bool mono = true) {
        const std::string mid = files_.File(name + ".mid"), wav = files_.File(name + ".wav");
        WriteFile(mid, song);
        const CliResult r = RunCli({"render", mid, "-o", wav, "--replace", "-q", "--no-profile",
                                    mono ? "--mono" : "--stereo", "--patch", kBin + "/Hx.pat",
                                    "--layer", kBin + "/Hx.lay"});
        EXPECT_EQ(r.status, 0) << r.err;
        auto out = std::make_unique<CSampleDoc>();
        EXPECT_TRUE(out->ReadWav(wav)) << wav;
        return out;
    }

    static CLayerDoc* layers_;
    static CPatchDoc* patches_;
    TempFolder files_;
};

CLayerDoc* BankSound::layers_ = nullptr;
CPatchDoc* BankSound::patches_ = nullptr;

// A held note of the pianos, the honky-tonk, the music box, the guitars and the bass still
// sounds 8 s after it starts: its level there is within 40 dB of its loudest.
TEST_F(BankSound, HeldNotesStillSoundAfterEightSeconds) {
    constexpr double kMostFallDb = 40.0;
    for (int program : {0, 1, 3, 10, 11, 24, 25, 32, 33}) {
        for (int key : {40, 60, 84}) {
            const auto out = RenderNote(program, key, 100, 9.0);
            const double loudest = LoudestRms(*out, kRate / 20);
            const double at8 = Rms(*out, 8 * kRate - kRate / 20, kRate / 10);
            EXPECT_GT(Db(at8 / loudest), -kMostFallDb) << "program " << program << " key " << key
                                                       << ": " << Db(at8 / loudest) << " dB at 8 s";
        }
    }
}

// A short pad or choir note (0.13 s) is heard: its loudest stretch is within 6 dB of the
// level the same note reaches when it is held.
TEST_F(BankSound, ShortPadAndChoirNotesReachTheirLevel) {
    constexpr double kMostShortfallDb = 6.0;
    for (int program : {52, 53, 54, 88, 89, 91, 94}) {
        const double held = Rms(*RenderNote(program, 60, 100, 2.0), kRate, kRate / 10);
        const double brief = LoudestRms(*RenderNote(program, 60, 100, 0.13), kRate / 50);
        EXPECT_GT(Db(brief / held), -kMostShortfallDb)
            << "program " << program << ": " << Db(brief / held) << " dB";
    }
}

// Every loop, repeated, keeps a steady level: the RMS over windows of an eighth of the loop
// moves by less than 1 dB, so nothing beats at the loop's rate. (Loops of fewer than 16
// periods are too short for windows to hold whole periods and are left out.)
TEST_F(BankSound, LoopsDoNotBeat) {
    constexpr double kMostDepthDb = 1.0;
    int checked = 0;
    for (const auto& [name, sample] : layers_->Samples()) {
        CSampleDoc doc;
        ASSERT_TRUE(doc.ReadWav(layers_->ResolveSamplePath(sample->path))) << sample->path;
        if (!doc.HasLoop()) continue;
        const double periods = doc.loopLength * doc.pitch / doc.sampleRate;
        if (periods < 16) continue;
        const uint32_t window = doc.loopLength / 8;
        double low = 1e300, high = 0.0;
        for (uint32_t w = 0; w < 8; ++w) {
            double sum = 0.0;
            for (uint32_t i = 0; i < window; ++i) {
                const uint32_t at = doc.loopStart + (w * window + i) % doc.loopLength;
                const double v = doc.audio[size_t(at) * doc.Channels()];
                sum += v * v;
            }
            const double rms = std::sqrt(sum / window);
            low = std::min(low, rms);
            high = std::max(high, rms);
        }
        EXPECT_LT(Db(high / low), kMostDepthDb) << name;
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// No sample carries DC: the mean of every channel is within 1 step of 0.
TEST_F(BankSound, SamplesHaveNoDc) {
    for (const auto& [name, sample] : layers_->Samples()) {
        CSampleDoc doc;
        ASSERT_TRUE(doc.ReadWav(layers_->ResolveSamplePath(sample->path))) << sample->path;
        for (int c = 0; c < doc.Channels(); ++c) {
            double sum = 0.0;
            for (uint32_t i = 0; i < doc.frames; ++i)
                sum += doc.audio[size_t(i) * doc.Channels() + c];
            EXPECT_LE(std::abs(sum / doc.frames), 1.0) << name << " channel " << c;
        }
    }
}

// The level in dB of harmonics 1..n of a looped sample's loop (which holds whole periods,
// so each harmonic falls on one bin of a transform over the loop), relative to the
// strongest, floored at -60 dB.
std::vector<double> HarmonicLevels(const CSampleDoc& doc, int n) {
    const double periods = std::round(doc.loopLength * doc.pitch / doc.sampleRate);
    std::vector<double> levels;
    double top = 0.0;
    for (int h = 1; h <= n; ++h) {
        std::complex<double> sum = 0.0;
        for (uint32_t i = 0; i < doc.loopLength; ++i)
            sum += double(doc.audio[size_t(doc.loopStart + i) * doc.Channels()]) *
                   std::polar(1.0, -2 * M_PI * h * periods * i / doc.loopLength);
        levels.push_back(std::abs(sum));
        top = std::max(top, levels.back());
    }
    for (double& l : levels)
        l = std::max(-60.0, Db(l / top));
    return levels;
}

double SpectralDistance(const CSampleDoc& a, const CSampleDoc& b) {
    const std::vector<double> x = HarmonicLevels(a, 12), y = HarmonicLevels(b, 12);
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        sum += (x[i] - y[i]) * (x[i] - y[i]);
    return std::sqrt(sum / x.size());
}

// The pairs of instruments that differ most to the ear sound different: the RMS difference
// of their first 12 harmonics' levels at middle C is at least 6 dB.
TEST_F(BankSound, DistinctInstrumentsHaveDistinctSpectra) {
    constexpr double kLeastDistanceDb = 6.0;
    const struct {
        int a, b;
        const char* what;
    } pairs[] = {{80, 81, "square lead / sawtooth lead"},
                 {16, 88, "organ / pad"},
                 {24, 25, "nylon / steel guitar"}};
    for (const auto& p : pairs) {
        const CSampleDoc* a = SampleOf(p.a, 60);
        const CSampleDoc* b = SampleOf(p.b, 60);
        ASSERT_TRUE(a && b && a->HasLoop() && b->HasLoop()) << p.what;
        EXPECT_GE(SpectralDistance(*a, *b), kLeastDistanceDb) << p.what;
    }
}

// The drum kit (the layer of the percussive programs, such as 118) gives each common
// percussion key its own sample, and the levels follow a drum kit's proportions: the kick
// and snare loudest, the hats and small percussion quieter.
TEST_F(BankSound, DrumKitHasASoundForEachCommonKey) {
    const CPatch* patch = patches_->GetPatch(118, false);
    ASSERT_TRUE(patch && patch->GetLayerCount() == 1);
    CLayer* kit = layers_->FindLayer(patch->GetLayer(0)->layerName, false);
    ASSERT_NE(kit, nullptr);
    const std::map<int, const char*> keys = {
        {36, "kick"},       {37, "side stick"},   {38, "snare"},    {39, "hand clap"},
        {42, "closed hat"}, {44, "pedal hat"},    {46, "open hat"}, {41, "low tom"},
        {45, "mid tom"},    {48, "high-mid tom"}, {49, "crash"},    {51, "ride"},
        {54, "tambourine"}, {56, "cowbell"}};
    std::set<CSample*> distinct;
    std::map<int, int> level;
    for (const auto& [key, what] : keys) {
        CSample* sample = nullptr;
        ASSERT_TRUE(kit->Lookup(key, sample) && sample) << what;
        distinct.insert(sample);
        level[key] = sample->level;
    }
    EXPECT_EQ(distinct.size(), keys.size());
    for (int quiet : {42, 44, 46, 51, 54, 56, 37})
        EXPECT_LE(level[quiet], level[36] - 6) << keys.at(quiet) << " against the kick";
    EXPECT_LE(level[44], level[42]) << "pedal hat against closed hat";
    EXPECT_GE(level[38], level[42] + 6) << "snare against closed hat";
}

// Full velocity is not too loud: triads on five instruments at once (a tutti of piano,
// strings, brass, organ and bass), at velocity 127, render in stereo without one saturated
// sample.
TEST_F(BankSound, LoudChordsDoNotSaturate) {
    MidiBuilder midi(1, 480);
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    const int programs[] = {0, 48, 61, 19, 33};
    for (int c = 0; c < 5; ++c) {
        TrackBuilder& t = midi.AddTrack().Program(0, c, programs[c]);
        for (int k = 0; k < 3; ++k)
            t.NoteOn(0, c, 36 + 12 * c + 4 * k, 127);
        for (int k = 0; k < 3; ++k)
            t.NoteOff(k == 0 ? 1920 : 0, c, 36 + 12 * c + 4 * k);
        t.EndOfTrack();
    }
    const auto out = Render(midi.Build(), "chords", false);
    int saturated = 0;
    for (int16_t v : out->audio)
        saturated += v == 32767 || v == -32768;
    EXPECT_EQ(saturated, 0);
}

} // namespace
} // namespace hx::test
