// The default bank and demo song the build generates into the program folder, checked
// through the program's own readers: everything loads without a message from the bank's
// folder and from its parent, no note is shifted far, loops hold whole periods and join seamlessly,
// no sample holds harmonics that fold back when it is played, samples start and end at zero,
// envelopes move gently from granule to granule, the patches cover every program with the
// routings and crossfade they promise, and the song has the shape of a real multi-track
// piece and renders cleanly, with nothing loud near half the rate.
#include "temp_folder.h"

#include "demobank/bank.h"
#include "engine/bank_loader.h"
#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "objects/envelope.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/note_on_routing.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/synthesize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace hx::test {
namespace {

namespace fs = std::filesystem;

// Spectra of short stretches of audio: a Hann window and a radix-2 transform.
constexpr int kSpectrumSize = 4096;

std::vector<double> PowerSpectrum(const std::vector<int16_t>& audio, std::size_t first,
                                  int channels) {
    std::vector<std::complex<double>> x(kSpectrumSize);
    for (int i = 0; i < kSpectrumSize; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / kSpectrumSize);
        x[i] = w * audio[(first + i) * channels];
    }
    for (int i = 1, j = 0; i < kSpectrumSize; ++i) {
        int bit = kSpectrumSize >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (int len = 2; len <= kSpectrumSize; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / len);
        for (int i = 0; i < kSpectrumSize; i += len) {
            std::complex<double> w = 1.0;
            for (int k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    std::vector<double> power(kSpectrumSize / 2);
    for (int k = 0; k < kSpectrumSize / 2; ++k)
        power[k] = std::norm(x[k]);
    return power;
}

// The power of a window of the audio, and how much of it lies at or above `limit` Hz.
struct BandPower {
    double total = 0.0, above = 0.0;
    double Share() const { return total > 0.0 ? above / total : 0.0; }
};

BandPower PowerAbove(const CSampleDoc& doc, std::size_t first, double limit) {
    const std::vector<double> power = PowerSpectrum(doc.audio, first, doc.Channels());
    BandPower band;
    for (std::size_t k = 0; k < power.size(); ++k) {
        band.total += power[k];
        if (double(k) * doc.sampleRate / kSpectrumSize >= limit) band.above += power[k];
    }
    return band;
}

double ShareAbove(const CSampleDoc& doc, std::size_t first, double limit) {
    return PowerAbove(doc, first, limit).Share();
}

// The layers whose sounds sustain on a loop: every tuned one (struck and plucked sounds
// too, whose patch envelopes let them die away); only the drum kit plays one-shot samples.
const std::set<std::string> kSustained = {
    "Piano Soft", "Piano Bright", "Vibraphone", "Organ", "Guitar", "Steel Guitar", "Bass",
    "Strings",    "Brass",        "Reed",       "Flute", "Lead",   "Saw Lead",     "Pad"};

// The bank as the build wrote it (the tests only read it).
class DemoBank : public ::testing::Test {
protected:
    static std::string Dir() { return HARMOLITH_BIN_DIR; }
    static std::string File(const std::string& name) { return Dir() + "/" + name; }
};

// Runs in another working folder for the scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& dir) : previous_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~WorkingFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST_F(DemoBank, EveryFileLoadsWithoutAMessage) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    auto patches = LoadPatchFile(File("Hx.pat"));
    ASSERT_TRUE(patches);
    EXPECT_EQ(patches->Patches().size(), 128u);
    EXPECT_TRUE(LoadLayerFile(File("Hx.lay")));
    CSampleDoc sample;
    EXPECT_TRUE(
        sample.ReadWav(File(std::string(demobank::kDemoSampleFolder) + "/strings_066.wav")));
    CTovoDoc song(CTovoDoc::Bank::Skip);
    EXPECT_TRUE(song.OnOpenDocument(File("demo.mid")));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

TEST_F(DemoBank, EverySampleLoadsFromTheBankFolderAndFromItsParent) {
    const fs::path bank(Dir());
    for (const std::string& cwd : {bank.string(), bank.parent_path().string()}) {
        WorkingFolder here(cwd);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        const std::string lay = cwd == Dir() ? "Hx.lay" : (bank.filename() / "Hx.lay").string();
        auto layers = LoadLayerFile(lay);
        ASSERT_TRUE(layers) << cwd;
        for (const auto& [name, layer] : layers->Layers()) {
            for (int key = 0; key < 128; ++key)
                EXPECT_NE(layers->GetSample(layer.get(), key), nullptr) << name << " " << key;
            layers->ClearCache();
        }
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{}) << cwd;
    }
}

// Tuned notes stay within half an octave of their sample's pitch; a sustained sample's loop
// holds a whole number of periods at that pitch and the audio after the loop end continues
// as the loop start does, so the wrap is seamless.
TEST_F(DemoBank, NotesStayNearTheirSamplesAndLoopsHoldWholePeriods) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    auto layers = LoadLayerFile(File("Hx.lay"));
    ASSERT_TRUE(layers);
    EXPECT_GE(layers->Layers().size(), 9u);
    int looped = 0;
    for (const auto& [name, layer] : layers->Layers()) {
        std::set<CSample*> seen;
        for (int key = 0; key < 128; ++key) {
            CSample* sample = layers->GetSample(layer.get(), key);
            ASSERT_NE(sample, nullptr) << name << " " << key;
            const CSampleDoc& doc = *sample->GetDocument();
            if (sample->keyTracking) {
                const double shift =
                    12 * std::log2(KeyToFrequency(key + layer->transpose) / doc.pitch);
                EXPECT_LE(std::abs(shift), 6.05) << name << " key " << key;
            }
            EXPECT_EQ(doc.HasLoop(), kSustained.count(name) == 1) << sample->name;
            if (!doc.HasLoop() || !seen.insert(sample).second) continue;
            ++looped;
            const double cycles = doc.loopLength * doc.pitch / doc.sampleRate;
            EXPECT_NEAR(cycles, std::round(cycles), 1e-6) << sample->name;
            EXPECT_GE(std::round(cycles), 1.0) << sample->name;
            ASSERT_LE(doc.LoopEnd() + 256, doc.frames) << sample->name;
            // Each partial is truncated to whole steps before the sum is normalised, so
            // the two places may differ by a few steps (-72 dB), never by a jump.
            for (uint32_t k = 0; k < 256; ++k)
                ASSERT_NEAR(doc.audio[doc.LoopEnd() + k], doc.audio[doc.loopStart + k], 8)
                    << sample->name << " frame " << k << " after the loop end";
        }
        layers->ClearCache();
    }
    EXPECT_EQ(looped, int(kSustained.size()) * 11);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

// No sample holds a harmonic that would fold back below half the output rate: a tuned
// sample is played up to the highest key that its layer maps to it, and a half step of
// pitch bend above that, and must still stay under 0.45 × the rate (so a naive square or
// triangle wave, whose harmonics run on past it, is out). The measure itself is checked
// first on a naive square wave.
TEST_F(DemoBank, NoSampleHoldsHarmonicsThatFoldBackWhenPlayed) {
    constexpr double kMostAbove = 1e-6; // -60 dB of the window's power, above the 16-bit noise
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    {
        CSampleDoc naive;
        naive.InitNew();
        naive.sampleRate = 44100;
        SynthesizeSettings square;
        square.existing = SynthExisting::Replace;
        square.pitchSource = SynthPitchSource::Frequency;
        square.frequency = 1000.0;
        square.wave = SynthWave::Square;
        ASSERT_TRUE(Synthesize(naive, square));
        EXPECT_GT(ShareAbove(naive, 1000, 0.45 * 44100 / std::pow(2.0, 6 / 12.0)), 1e-3);
    }
    auto layers = LoadLayerFile(File("Hx.lay"));
    ASSERT_TRUE(layers);
    std::map<CSample*, int> topKey; // the highest key each sample plays
    for (const auto& [name, layer] : layers->Layers())
        for (int key = 0; key < 128; ++key) {
            CSample* sample = nullptr;
            if (layer->Lookup(key, sample) && sample)
                topKey[sample] = std::max(topKey[sample], key + layer->transpose);
        }
    ASSERT_GE(topKey.size(), 100u);
    for (const auto& [sample, key] : topKey) {
        CSampleDoc doc;
        ASSERT_TRUE(doc.ReadWav(File(sample->path))) << sample->path;
        ASSERT_GT(doc.pitch, 0.0) << sample->path;
        const double up = sample->keyTracking
                              ? std::max(0.0, 12 * std::log2(KeyToFrequency(key) / doc.pitch)) + 1
                              : 0.0;
        const double limit = 0.45 * doc.sampleRate / std::pow(2.0, up / 12.0);
        // A stretch past the onset: the loop, or a tenth into a one-shot sound.
        const std::size_t first = doc.HasLoop() ? doc.loopStart : doc.frames / 10;
        ASSERT_LE(first + kSpectrumSize, doc.frames) << sample->path;
        EXPECT_LT(ShareAbove(doc, first, limit), kMostAbove)
            << sample->path << " above " << limit << " Hz";
    }
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

// A sample that starts or stops on a value far from 0 clicks: every sample starts at 0 and
// rises over a fraction of a millisecond, and ends at 0 (a one-shot sound plays to its end
// when the note outlasts it, and a looped one's end is faded too).
TEST_F(DemoBank, SamplesStartAndEndWithoutAStep) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    auto layers = LoadLayerFile(File("Hx.lay"));
    ASSERT_TRUE(layers);
    ASSERT_FALSE(layers->Samples().empty());
    for (const auto& [name, sample] : layers->Samples()) {
        CSampleDoc doc;
        ASSERT_TRUE(doc.ReadWav(File(sample->path))) << sample->path;
        ASSERT_GT(doc.frames, 1000u) << name;
        int peak = 0;
        for (int16_t v : doc.audio)
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_EQ(doc.audio.front(), 0) << name;
        EXPECT_EQ(doc.audio.back(), 0) << name;
        const uint32_t rise = doc.sampleRate / 5000; // 0.2 ms
        for (uint32_t i = 0; i < rise; ++i)
            ASSERT_LT(std::abs(int(doc.audio[i])), peak / 2) << name << " frame " << i;
        const uint32_t tail = doc.sampleRate / 1000; // the last millisecond
        for (uint32_t i = doc.frames - tail; i < doc.frames; ++i)
            ASSERT_LT(std::abs(int(doc.audio[i])), peak / 100) << name << " frame " << i;
    }
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

// The renderer takes a voice's envelope level once per granule (44 frames, a millisecond at
// 44.1 kHz) and holds it, so a fast change of level comes out as audible steps. For every
// patch, at low, middle and high keys after the key routings, the envelope of a note of
// 1.5 seconds never moves more than half a decibel from one granule to the next above
// -60 dB, neither in its attack and decay nor in its release.
TEST_F(DemoBank, EnvelopesMoveInSmallStepsFromGranuleToGranule) {
    constexpr uint32_t kRate = 44100, kGranule = 44, kNote = 3 * kRate / 2;
    constexpr double kMostStepDb = 0.5;
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    auto patches = LoadPatchFile(File("Hx.pat"));
    ASSERT_TRUE(patches);
    const std::vector<uint8_t> controllers(128, 0);
    int checked = 0;
    for (int program = 0; program < 128; ++program) {
        const CPatch* patch = patches->GetPatch(program, false);
        ASSERT_NE(patch, nullptr) << program;
        for (int i = 0; i < patch->GetLayerCount(); ++i) {
            const CLayerParams& lp = *patch->GetLayer(i);
            EXPECT_GE(lp.envelope.ReleaseMs(), 120) << patch->name << " " << lp.layerName;
            for (int key : {0, 60, 127}) {
                CEnvelope envelope;
                envelope.Assign(lp.envelope);
                float gain = 1.0f;
                lp.keyRoutings.Apply(gain, envelope, key, 100, controllers.data());
                const uint32_t end = kNote + envelope.Prepare(kRate);
                double before = NAN, worst = 0.0;
                uint32_t where = 0;
                for (uint32_t at = 0; at <= end; at += kGranule) {
                    const double db = 6 * std::log2(std::max(envelope.GetLevel(at, kNote), 1e-9f));
                    if (!std::isnan(before) && std::max(db, before) > -60.0 &&
                        std::abs(db - before) > worst) {
                        worst = std::abs(db - before);
                        where = at;
                    }
                    before = db;
                }
                EXPECT_LE(worst, kMostStepDb) << patch->name << " " << lp.layerName << " key "
                                              << key << " at sample " << where;
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 3 * 128);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

TEST_F(DemoBank, PatchesCoverEveryProgramWithRoutingsAndACrossfade) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    auto layers = LoadLayerFile(File("Hx.lay"));
    auto patches = LoadPatchFile(File("Hx.pat"));
    ASSERT_TRUE(layers && patches);
    std::set<std::string> timbres;
    bool crossfade = false, velocityToVolume = false, keyToDuration = false, wheel = false;
    for (int program = 0; program < 128; ++program) {
        CPatch* patch = patches->GetPatch(program, false);
        ASSERT_NE(patch, nullptr) << program;
        ASSERT_GE(patch->GetLayerCount(), 1) << program;
        for (int i = 0; i < patch->GetLayerCount(); ++i) {
            const CLayerParams& lp = *patch->GetLayer(i);
            EXPECT_NE(layers->FindLayer(lp.layerName, false), nullptr) << lp.layerName;
            timbres.insert(lp.layerName);
            crossfade = crossfade || (i + 1 < patch->GetLayerCount() && lp.crossfade.Center());
            for (int r = 0; r < lp.keyRoutings.GetCount(); ++r) {
                const auto* item = lp.keyRoutings.GetItem(r);
                velocityToVolume =
                    velocityToVolume || (item->Source() == CNoteOnRoutingItem::kVelocity &&
                                         item->Destination() == CNoteOnRoutingItem::kVolume);
                keyToDuration =
                    keyToDuration || (item->Source() == CNoteOnRoutingItem::kKey &&
                                      item->Destination() == CNoteOnRoutingItem::kEnvDuration);
            }
            for (int r = 0; r < lp.continuousRoutings.GetCount(); ++r) {
                const auto* item = lp.continuousRoutings.GetItem(r);
                wheel = wheel || (item->Source() == CControllerRoutingItem::kController &&
                                  item->Controller() == 1 &&
                                  item->Destination() == CControllerRoutingItem::kVolume &&
                                  item->Map(127) != item->Map(0));
            }
        }
    }
    EXPECT_GE(timbres.size(), 8u);
    EXPECT_TRUE(crossfade);
    EXPECT_TRUE(velocityToVolume);
    EXPECT_TRUE(keyToDuration);
    EXPECT_TRUE(wheel);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

TEST_F(DemoBank, DemoSongIsAMultiTrackPieceWithEveryKindOfEvent) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CTovoDoc doc(CTovoDoc::Bank::Skip);
    ASSERT_TRUE(doc.OnOpenDocument(File("demo.mid")));
    EXPECT_EQ(doc.MidiFormat(), 1);
    const double seconds = double(doc.SongLength()) / doc.OutputSampleRate();
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 90.0);
    EXPECT_GE(doc.TempoCount(), 3);   // the first tempo and at least two changes
    EXPECT_GE(doc.TimeSigCount(), 3); // 4/4, 3/4 and back
    int tracksWithNotes = 0, programChangesInOneTrack = 0;
    bool sustain = false, bend = false, wheel = false, overlap = false;
    for (int t = 1; t < doc.TrackCount(); ++t) {
        int programs = 0;
        uint32_t lastEnd = 0;
        bool notes = false;
        for (const MidiEvent& e : doc.Track(t).events) {
            const int kind = e.status & 0xF0;
            programs += kind == 0xC0;
            sustain = sustain || (kind == 0xB0 && e.data1 == 64 && e.data2 >= 64);
            wheel = wheel || (kind == 0xB0 && e.data1 == 1 && e.data2 > 0);
            bend = bend || (kind == 0xE0 && e.data1 != 8192);
            if (kind == 0x90) {
                overlap = overlap || (notes && e.time < lastEnd);
                lastEnd = std::max(lastEnd, e.time + e.duration);
                notes = true;
            }
        }
        tracksWithNotes += notes;
        programChangesInOneTrack = std::max(programChangesInOneTrack, programs);
    }
    EXPECT_GE(tracksWithNotes, 6);
    EXPECT_GE(programChangesInOneTrack, 2);
    EXPECT_TRUE(sustain);
    EXPECT_TRUE(bend);
    EXPECT_TRUE(wheel);
    EXPECT_TRUE(overlap);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

// The song renders through the bank without a message, with sound in it and without
// reaching full scale (the mix wraps round rather than clipping).
TEST_F(DemoBank, DemoSongRendersCleanlyThroughTheBank) {
    TempFolder folder;
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CTovoDoc doc(CTovoDoc::Bank::Skip);
    doc.SetPatchPath(File("Hx.pat"));
    doc.SetLayerPath(File("Hx.lay"));
    doc.LoadLayerFile();
    doc.LoadPatchFile();
    ASSERT_TRUE(doc.OnOpenDocument(File("demo.mid")));
    doc.SetOutputPath(folder.File("demo.wav"));
    doc.Job().showStatistics = false;
    doc.Go();
    ASSERT_TRUE(doc.Job().ran);
    EXPECT_FALSE(doc.Job().outputFailed || doc.Job().sampleLoadFailed);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
    CSampleDoc out;
    ASSERT_TRUE(out.ReadWav(folder.File("demo.wav")));
    ASSERT_GT(out.frames, 30u * out.sampleRate);
    int peak = 0;
    for (int16_t v : out.audio)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 28000);
    // Nothing sounds near half the rate: no stretch of the song (about a tenth of a second)
    // that is not quiet (30 dB below the loudest, where the 16-bit noise would count) puts more
    // than a thousandth of its power above 18 kHz. Harmonics that the samples should not hold
    // would lie there, or fold back from there; what linear interpolation leaves of a pitched
    // sample's images stays well below that.
    double loudest = 0.0;
    for (std::size_t first = 0; first + kSpectrumSize <= out.frames; first += kSpectrumSize)
        loudest = std::max(loudest, PowerAbove(out, first, 0.0).total);
    double worst = 0.0;
    std::size_t where = 0;
    for (std::size_t first = 0; first + kSpectrumSize <= out.frames; first += kSpectrumSize) {
        const BandPower band = PowerAbove(out, first, 18000.0);
        if (band.total > 1e-3 * loudest && band.Share() > worst)
            worst = band.Share(), where = first;
    }
    EXPECT_LT(worst, 1e-3) << "at frame " << where;
}

} // namespace
} // namespace hx::test

namespace hx::test {
namespace {

class DemoPercussion : public ::testing::Test {
protected:
    static std::string File(const std::string& name) {
        return std::string(HARMOLITH_BIN_DIR) + "/" + name;
    }
};

TEST_F(DemoPercussion, TheKitIsTheStandardKitAndTheSongsDrumProgram) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    auto kits = LoadPatchFile(File(demobank::kDemoPercussionFile));
    ASSERT_TRUE(kits);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
    auto patches = LoadPatchFile(File("Hx.pat"));
    ASSERT_TRUE(patches);
    const CPatch* melodic = patches->GetPatch(demobank::kDemoDrumProgram, false);
    ASSERT_NE(melodic, nullptr);
    for (int program : {0, demobank::kDemoDrumProgram}) {
        const CPatch* kit = kits->GetPatch(program, false);
        ASSERT_NE(kit, nullptr) << program;
        ASSERT_EQ(kit->GetLayerCount(), 1) << program;
        EXPECT_EQ(kit->GetLayer(0)->layerName, melodic->GetLayer(0)->layerName) << program;
    }
    EXPECT_EQ(kits->GetPatch(0, false)->name, "Standard Kit");
    EXPECT_EQ(kits->Patches().size(), 2u);
}

// Rendered with the percussion patch file, the demo song's drums (on channel 10) come from
// it; they are the same kit, so the render is the same, note for note.
TEST_F(DemoPercussion, TheSongRendersTheSameThroughThePercussionFile) {
    TempFolder folder;
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    std::vector<std::string> audio;
    std::vector<uint32_t> notes;
    for (const std::string& percussion : {std::string(), File(demobank::kDemoPercussionFile)}) {
        CTovoDoc doc(CTovoDoc::Bank::Skip);
        doc.SetPatchPath(File("Hx.pat"));
        doc.SetLayerPath(File("Hx.lay"));
        doc.SetPercussionPath(percussion);
        doc.LoadLayerFile();
        doc.LoadPatchFile();
        doc.LoadPercussionFile();
        EXPECT_EQ(doc.PercussionDoc() != nullptr, !percussion.empty());
        ASSERT_TRUE(doc.OnOpenDocument(File("demo.mid")));
        const std::string out = folder.File(std::to_string(audio.size()) + ".wav");
        doc.SetOutputPath(out);
        doc.Job().showStatistics = false;
        doc.Go();
        ASSERT_TRUE(doc.Job().ran);
        audio.push_back(ReadFile(out));
        notes.push_back(doc.NotesCounter());
    }
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
    EXPECT_EQ(notes[0], notes[1]);
    EXPECT_GT(notes[0], 100u);
    EXPECT_TRUE(audio[0] == audio[1]);
}

} // namespace
} // namespace hx::test
