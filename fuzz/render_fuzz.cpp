// libFuzzer target for the render: the input's first byte chooses the output (stereo or
// mono, the granularity, a voice limit), the rest is loaded from memory as a song and
// rendered for a few chunks with each resampling method through a tiny bank made in code:
// looped, one-shot, stereo and empty samples, shifted and unshifted, on every key.
#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "objects/controller_routing.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/routing_item.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

using namespace hx;

// A sample held in memory (never loaded from a file, never released by the cache).
CSample* AddSample(CLayerDoc& bank, const char* name, uint32_t frames, bool stereo, uint32_t rate,
                   uint32_t loopStart, uint32_t loopLength, double pitch) {
    auto doc = std::make_unique<CSampleDoc>();
    std::vector<int16_t> audio(size_t(frames) * (stereo ? 2 : 1));
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = int16_t((i * 7919) % 20000) - 10000;
    doc->SetAudio(audio, frames, rate);
    doc->stereo = stereo;
    doc->SetPlayRange(0, frames);
    doc->SetLoop(loopStart, loopLength);
    doc->pitch = pitch;
    doc->loopPitch = pitch * 1.01;
    auto sample = std::make_unique<CSample>();
    sample->keyTracking = pitch != 0.0;
    sample->SetDocument(std::move(doc));
    return bank.AddSample(name, std::move(sample));
}

std::unique_ptr<CTovoDoc> MakeDocument() {
    auto layers = std::make_unique<CLayerDoc>();
    CSample* looped = AddSample(*layers, "Looped", 3000, false, 32000, 500, 2000, 261.6);
    CSample* shot = AddSample(*layers, "Shot", 700, true, 48000, 0, 0, 440.0);
    CSample* plain = AddSample(*layers, "Plain", 400, false, 44100, 0, 0, 0.0);
    CSample* tiny = AddSample(*layers, "Tiny", 1, false, 8000, 0, 1, 100.0);
    auto a = std::make_unique<CLayer>();
    auto b = std::make_unique<CLayer>();
    for (int key = 0; key < 128; ++key) {
        a->Map(key, key % 3 == 0 ? looped : key % 3 == 1 ? shot : plain);
        b->Map(key, key % 5 == 0 ? tiny : looped);
    }
    b->transpose = 7;
    layers->SetLayer("A", std::move(a));
    layers->SetLayer("B", std::move(b));

    auto patches = std::make_unique<CPatchDoc>();
    for (int number = 0; number < 3; ++number) {
        auto patch = std::make_unique<CPatch>();
        CLayerParams* first = patch->AddLayer();
        first->layerName = "A";
        first->envelope.SetReleaseMs(40 * number);
        CControllerRoutingItem* volume = first->continuousRoutings.Add();
        volume->SetSource(CControllerRoutingItem::kController);
        volume->SetDestination(CControllerRoutingItem::kVolume);
        volume->SetController(7);
        CControllerRoutingItem* wheel = first->continuousRoutings.Add();
        wheel->SetSource(CControllerRoutingItem::kPitchWheel);
        wheel->SetDestination(CControllerRoutingItem::kPitch);
        if (number > 0) {
            CLayerParams* second = patch->AddLayer();
            second->layerName = "B";
            second->level = -6;
        }
        patches->SetPatch(number, std::move(patch));
    }
    auto doc = std::make_unique<CTovoDoc>(DefaultJobValues(), CTovoDoc::Bank::Skip);
    doc->SetBank(std::move(layers), std::move(patches));
    doc->SetOutputPath("");
    doc->SetEotPadding(0);
    doc->SetOutputBufferSize(512);
    doc->Job().showStatistics = false;
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentPrompts prompts;
    static ScopedPrompts scoped(prompts);
    static std::unique_ptr<CTovoDoc> doc = MakeDocument();
    if (size < 1) return 0;
    const uint8_t options = data[0];
    doc->SetStereoOut(options & 1);
    doc->SetGranularity(1 + ((options >> 1) & 7) * 9);
    doc->SetMaxVoices((options & 0x10) ? 3 : 64);
    if (!doc->OpenSong(std::span<const uint8_t>(data + 1, size - 1), "fuzz.mid")) return 0;
    // A few chunks (256 frames each in stereo) from the start.
    doc->SetStartSample(0);
    doc->SetEndSample(std::min<uint32_t>(doc->EndSample(), 2000));
    for (int method = 0; method < 3; ++method) {
        doc->SetResampleMethod(method);
        doc->Go();
    }
    doc->DeleteContents(); // each input frees what it allocated
    return 0;
}
