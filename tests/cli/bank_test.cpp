// harmolith bank demo: the default bank and demo song it writes, checked through the
// program's own readers: everything loads without a message from the bank's folder and from
// its parent, no note is shifted far, loops hold whole periods and join seamlessly, the
// patches cover every program with the routings and crossfade they promise, and the song
// has the shape of a real multi-track piece and renders cleanly.
#include "cli_run.h"
#include "temp_folder.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "renderer/engine/bank_loader.h"
#include "renderer/engine/tovo_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace hx::test {
namespace {

namespace fs = std::filesystem;

// The layers whose sounds sustain on a loop.
const std::set<std::string> kSustained = {"Organ", "Strings", "Brass", "Reed",
                                          "Flute", "Lead",    "Pad"};

class DemoBank : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        result_ = RunCli({"bank", "demo", Dir()});
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Dir() { return folder_->File("bank"); }
    static std::string File(const std::string& name) { return Dir() + "/" + name; }

    void SetUp() override { ASSERT_EQ(result_.status, 0) << result_.err; }

    static TempFolder* folder_;
    static CliResult result_;
};

TempFolder* DemoBank::folder_ = nullptr;
CliResult DemoBank::result_;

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

TEST_F(DemoBank, WritesTheBankAndInfoReadsItWithoutAMessage) {
    EXPECT_NE(result_.out.find("128 patches"), std::string::npos) << result_.out;
    EXPECT_EQ(result_.err, "");
    ASSERT_TRUE(fs::exists(File("demo.mid")));
    for (const char* name : {"Hx.pat", "Hx.lay", "samples/strings_066.wav"}) {
        ASSERT_TRUE(fs::exists(File(name))) << name;
        const CliResult info = RunCli({"info", name}, Dir());
        EXPECT_EQ(info.status, 0) << name << ": " << info.err;
        EXPECT_EQ(info.err, "") << name;
    }
}

TEST_F(DemoBank, EverySampleLoadsFromTheBankFolderAndFromItsParent) {
    for (const std::string& cwd : {Dir(), folder_->Path()}) {
        WorkingFolder here(cwd);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        const std::string lay = cwd == Dir() ? "Hx.lay" : "bank/Hx.lay";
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
    const CliResult r = RunCli({"render", "bank/demo.mid", "--patch", "bank/Hx.pat", "--layer",
                                "bank/Hx.lay", "-o", "demo.wav", "--no-profile", "-q"},
                               folder_->Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    CSampleDoc out;
    ASSERT_TRUE(out.ReadWav(folder_->File("demo.wav")));
    ASSERT_GT(out.frames, 30u * out.sampleRate);
    int peak = 0;
    for (int16_t v : out.audio)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 28000);
}

TEST(BankCommand, FailuresAndUsage) {
    TempFolder folder;
    WriteFile(folder.File("plain"), "not a folder");
    const CliResult blocked = RunCli({"bank", "demo", folder.File("plain/bank")});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("could not create"), std::string::npos) << blocked.err;
    EXPECT_EQ(RunCli({"bank", "demo"}).status, 2);
    EXPECT_EQ(RunCli({"bank"}).status, 2);
}

} // namespace
} // namespace hx::test
