// Reads arbitrary bytes as a patch file. A file that loads must write back to bytes that
// load again and write back the same; every entry's copy is then evaluated as a voice
// would (key routings, envelope, continuous routings, crossfade), which must not fault.
#include "objects/archive.h"
#include "objects/layer_params.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "platform/prompts.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Store(hx::CPatchDoc& doc) {
    std::string sink;
    hx::CObjectArchive ar(&sink);
    doc.Serialize(ar);
    ar.Close();
    return sink;
}

void Play(const hx::CLayerParams& entry, const uint8_t* controllers) {
    hx::CLayerParams copy;
    copy.Assign(entry);
    float gain = 1.0f;
    copy.keyRoutings.Apply(gain, copy.envelope, 60, 100, controllers);
    uint32_t release = copy.envelope.Prepare(44100);
    for (uint32_t pos : {0u, 1u, 441u, 44100u, 441000u})
        (void)copy.envelope.GetLevel(pos, 44100u + (release & 0xFFFF));
    float volume = 0, pitch = 0;
    copy.continuousRoutings.Evaluate(controllers, -8192, 4, 127, volume, pitch);
    (void)copy.crossfade.Gain(64, true);
    (void)copy.crossfade.Gain(64, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts silent(prompts);
    hx::CPatchDoc doc;
    try {
        hx::CObjectArchive ar{std::string_view(reinterpret_cast<const char*>(data), size)};
        doc.Serialize(ar);
    } catch (const hx::CArchiveException&) {
        return 0;
    }
    const std::string once = Store(doc);
    hx::CPatchDoc again;
    hx::CObjectArchive ar{std::string_view(once)};
    again.Serialize(ar);
    if (Store(again) != once) std::abort();

    uint8_t controllers[128];
    for (int i = 0; i < 128; ++i)
        controllers[i] = uint8_t(size > 0 ? data[size_t(i) % size] & 0x7F : 64);
    int entries = 0;
    for (const auto& [number, patch] : doc.Patches())
        for (const auto& entry : patch->layerParams)
            if (entries++ < 64) Play(*entry, controllers);
    return 0;
}
