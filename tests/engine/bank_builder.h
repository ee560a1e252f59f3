// Builds small instrument banks for the render tests: sample files written into a temporary
// folder, layers that map keys onto them and patches that name the layers, kept in memory
// and saved as a layer file and a patch file on request.
//   BankBuilder bank(dir);
//   CSample* s = bank.AddSample("Saw", bank.Ramp(1000));
//   bank.AddLayer("Main")->Map(60, s);
//   bank.AddPatch(0)->AddLayer()->layerName = "Main";
//   bank.Save();   // dir/Hx.lay and dir/Hx.pat
#pragma once

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hx::test {

// The audio of a sample file: rate, pitch and markers as the sample document holds them.
struct SampleAudio {
    std::vector<int16_t> audio; // frames × channels values
    bool stereo = false;
    uint32_t rate = 44100;
    double pitch = 0.0;
    double loopPitch = 0.0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0; // 0: no loop
    uint32_t Frames() const { return uint32_t(audio.size() / (stereo ? 2 : 1)); }
};

class BankBuilder {
public:
    explicit BankBuilder(const TempFolder& dir) : dir_(dir) {}

    // n frames rising by step from first (mono).
    static SampleAudio Ramp(uint32_t n, int first = 1, int step = 1) {
        SampleAudio a;
        for (uint32_t i = 0; i < n; ++i)
            a.audio.push_back(int16_t(first + int(i) * step));
        return a;
    }
    // n frames of one value (mono), or of a left and a right value (stereo).
    static SampleAudio Constant(uint32_t n, int16_t left, int16_t right = 0, bool stereo = false) {
        SampleAudio a;
        a.stereo = stereo;
        for (uint32_t i = 0; i < n; ++i) {
            a.audio.push_back(left);
            if (stereo) a.audio.push_back(right);
        }
        return a;
    }

    // Writes the sample file (a native sample file, which keeps every field) and adds a
    // sample reference to it, with key tracking off unless the audio has a pitch.
    CSample* AddSample(const std::string& name, const SampleAudio& a) {
        CSampleDoc doc;
        doc.SetAudio(a.audio, a.Frames(), a.rate);
        doc.stereo = a.stereo;
        doc.SetPlayRange(0, a.Frames());
        doc.SetLoop(a.loopStart, a.loopLength);
        doc.pitch = a.pitch;
        doc.loopPitch = a.loopPitch;
        const std::string path = dir_.File(name + ".sam");
        EXPECT_TRUE(doc.WriteNative(path)) << path;
        auto sample = std::make_unique<CSample>();
        sample->path = path;
        sample->keyTracking = a.pitch != 0.0;
        return layers_->AddSample(name, std::move(sample));
    }
    // A reference to a file that does not exist.
    CSample* AddMissingSample(const std::string& name) {
        auto sample = std::make_unique<CSample>();
        sample->path = dir_.File(name + "-missing.sam");
        return layers_->AddSample(name, std::move(sample));
    }
    CLayer* AddLayer(const std::string& name) {
        auto layer = std::make_unique<CLayer>();
        CLayer* p = layer.get();
        layers_->SetLayer(name, std::move(layer));
        return p;
    }
    CPatch* AddPatch(int number) {
        auto patch = std::make_unique<CPatch>();
        CPatch* p = patch.get();
        patches_->SetPatch(number, std::move(patch));
        return p;
    }
    // A patch entry that plays layer with a flat envelope at 0 dB and no release.
    static CLayerParams* AddEntry(CPatch* patch, const std::string& layer, int level = 0) {
        CLayerParams* lp = patch->AddLayer();
        lp->layerName = layer;
        lp->level = level;
        return lp;
    }

    CLayerDoc& Layers() { return *layers_; }
    CPatchDoc& Patches() { return *patches_; }
    std::string LayerPath() const { return dir_.File("Hx.lay"); }
    std::string PatchPath() const { return dir_.File("Hx.pat"); }
    void Save() {
        std::string error;
        EXPECT_TRUE(layers_->SaveFile(LayerPath(), &error)) << error;
        EXPECT_TRUE(patches_->SaveFile(PatchPath(), &error)) << error;
    }

private:
    const TempFolder& dir_;
    std::unique_ptr<CLayerDoc> layers_ = std::make_unique<CLayerDoc>();
    std::unique_ptr<CPatchDoc> patches_ = std::make_unique<CPatchDoc>();
};

} // namespace hx::test
