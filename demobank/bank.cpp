#include "demobank/bank.h"

#include "demobank/samples.h"
#include "demobank/song.h"
#include "demobank/timbres.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/routing_item.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/system.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

namespace hx::demobank {

namespace {

struct Writer {
    std::string dir;
    CLayerDoc layers;
    CPatchDoc patches;
    DemoBankSummary summary;
    std::string error;

    // Saves the sample and enters it in the layer document under its file name.
    CSample* AddSample(CSampleDoc& doc, const std::string& name, bool keyTracking,
                       bool ignoreKeyUp) {
        const std::string relative = std::string(kDemoSampleFolder) + "/" + name + ".wav";
        if (!doc.WriteWav(JoinPath(dir, relative))) {
            error = "could not write " + JoinPath(dir, relative);
            return nullptr;
        }
        auto sample = std::make_unique<CSample>();
        sample->path = relative;
        sample->keyTracking = keyTracking;
        sample->ignoreKeyUp = ignoreKeyUp;
        ++summary.samples;
        return layers.AddSample(name, std::move(sample));
    }

    bool AddTimbre(const DemoTimbre& timbre) {
        auto layer = std::make_unique<CLayer>();
        layer->comment = "Synthesized " + timbre.layer + ", one sample per octave";
        for (int root = kDemoFirstRoot; root < 128; root += kDemoRootStep) {
            CSampleDoc doc;
            DemoSampleShape shape;
            shape.frequency = KeyToFrequency(root);
            shape.looped = timbre.looped;
            shape.lengthMs = timbre.lengthMs;
            shape.fadeInMs = timbre.attackMs;
            if (!BuildDemoSample(doc, timbre.partials, shape)) {
                error = "could not synthesize " + timbre.layer;
                return false;
            }
            char name[64];
            std::snprintf(name, sizeof name, "%s_%03d", timbre.file.c_str(), root);
            CSample* sample = AddSample(doc, name, true, false);
            if (!sample) return false;
            for (int key = std::max(0, root - 6); key <= std::min(127, root + 5); ++key)
                layer->Map(key, sample);
        }
        layers.SetLayer(timbre.layer, std::move(layer));
        ++summary.layers;
        return true;
    }

    bool AddKit() {
        auto layer = std::make_unique<CLayer>();
        layer->comment = "Synthesized drum kit on the General MIDI percussion keys";
        for (const DemoDrum& drum : DemoDrums()) {
            CSampleDoc doc;
            DemoSampleShape shape;
            shape.frequency = drum.frequency;
            shape.lengthMs = drum.lengthMs;
            shape.shiftUp = 0.0; // the kit plays at the recorded pitch
            shape.fadeInMs = 0.5;
            if (!BuildDemoSample(doc, drum.partials, shape)) {
                error = "could not synthesize " + drum.file;
                return false;
            }
            CSample* sample = AddSample(doc, "kit_" + drum.file, false, true);
            if (!sample) return false;
            sample->level = drum.levelDb;
            for (const auto& [low, high] : drum.keys)
                for (int key = low; key <= high; ++key)
                    layer->Map(key, sample);
        }
        // Keys below the kit play the kick.
        CSample* kick = layers.FindSample("kit_kick");
        for (int key = 0; key < 36; ++key)
            layer->Map(key, kick);
        layers.SetLayer(kDemoKitLayer, std::move(layer));
        ++summary.layers;
        return true;
    }
};

// Velocity 1 plays 24 dB below velocity 127.
void AddVelocityToVolume(CLayerParams& lp) {
    CNoteOnRoutingItem* item = lp.keyRoutings.Add();
    item->SetSource(CNoteOnRoutingItem::kVelocity);
    item->SetDestination(CNoteOnRoutingItem::kVolume);
    item->SetCurve({PackWords(0, -24), PackWords(127, 0)});
}

// Low keys take longer over the first envelope segment, high keys less: 180 % at key 0,
// 100 % at 60 and 40 % at 127.
void AddKeyToDuration(CLayerParams& lp) {
    CNoteOnRoutingItem* item = lp.keyRoutings.Add();
    item->SetSource(CNoteOnRoutingItem::kKey);
    item->SetDestination(CNoteOnRoutingItem::kEnvDuration);
    item->SetSegment(0);
    item->SetCurve({PackWords(0, 180), PackWords(60, 100), PackWords(127, 40)});
}

// The mod wheel raises the volume by up to 6 dB.
void AddModWheelToVolume(CLayerParams& lp) {
    CControllerRoutingItem* item = lp.continuousRoutings.Add();
    item->SetSource(CControllerRoutingItem::kController);
    item->SetController(1);
    item->SetDestination(CControllerRoutingItem::kVolume);
    item->SetCurve({PackWords(0, 0), PackWords(127, 6)});
}

const DemoTimbre* FindTimbre(const std::string& layer) {
    for (const DemoTimbre& t : DemoTimbres())
        if (t.layer == layer) return &t;
    return nullptr;
}

// Every patch sits this far below its timbre's own level, so that songs at the default
// attenuation peak about where other General MIDI players' renders of them do, without
// saturating.
constexpr int kBankTrimDb = -7;

std::unique_ptr<CPatch> MakePatch(int program) {
    auto patch = std::make_unique<CPatch>();
    patch->name = DemoProgramName(program);
    const std::vector<std::string> layers = DemoProgramLayers(program);
    patch->level = -2;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        CLayerParams* lp = patch->AddLayer();
        lp->layerName = layers[i];
        AddVelocityToVolume(*lp);
        const DemoTimbre* timbre = FindTimbre(layers[i]);
        if (!timbre) { // the drum kit: its sounds end by themselves
            lp->envelope.SetReleaseMs(150);
            patch->level = kBankTrimDb;
            continue;
        }
        patch->level = timbre->patchLevel + kBankTrimDb;
        for (std::size_t p = 0; p < timbre->envelope.size(); ++p)
            lp->envelope.SetPoint(int(p), timbre->envelope[p].first, timbre->envelope[p].second);
        lp->envelope.SetReleaseMs(timbre->releaseMs);
        AddKeyToDuration(*lp);
        if (timbre->modWheel) AddModWheelToVolume(*lp);
    }
    // Two layers: the first hands over to the second across velocities 60 to 100.
    if (layers.size() == 2) patch->GetLayer(0)->crossfade.Set(80, 40, CXfade::kInverseSquare);
    return patch;
}

bool MakeFolders(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(JoinPath(dir, kDemoSampleFolder), ec);
    if (ec && error)
        *error = "could not create " + JoinPath(dir, kDemoSampleFolder) + ": " + ec.message();
    return !ec;
}

} // namespace

bool WriteDemoBank(const std::string& dir, DemoBankSummary& summary, std::string* error) {
    if (!MakeFolders(dir, error)) return false;
    Writer w;
    w.dir = dir;
    bool ok = true;
    for (const DemoTimbre& timbre : DemoTimbres())
        ok = ok && w.AddTimbre(timbre);
    ok = ok && w.AddKit();
    if (!ok) {
        if (error) *error = w.error;
        return false;
    }
    for (int program = 0; program < 128; ++program) {
        w.patches.SetPatch(program, MakePatch(program));
        ++w.summary.patches;
    }
    // The percussion patch file: the kit as the standard kit (program 0) and under the
    // program the demo song's drum track chooses, so that the song plays its drums the same
    // way with it as without it.
    CPatchDoc drums;
    for (int program : {0, kDemoDrumProgram}) {
        std::unique_ptr<CPatch> kit = MakePatch(kDemoDrumProgram);
        if (program == 0) kit->name = "Standard Kit";
        drums.SetPatch(program, std::move(kit));
        ++w.summary.percussionPatches;
    }
    std::string reason;
    const std::string lay = JoinPath(dir, "Hx.lay"), pat = JoinPath(dir, "Hx.pat");
    const std::string kits = JoinPath(dir, kDemoPercussionFile);
    const std::string song = JoinPath(dir, "demo.mid");
    if (!w.layers.SaveFile(lay, &reason) || !w.patches.SaveFile(pat, &reason) ||
        !drums.SaveFile(kits, &reason) || !WriteDemoSong(song, &reason)) {
        if (error) *error = "could not write the bank in " + dir + ": " + reason;
        return false;
    }
    summary = w.summary;
    return true;
}

} // namespace hx::demobank
