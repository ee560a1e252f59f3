// Reads arbitrary bytes as a layer file. A file that loads must write back to bytes that
// load again and write back the same.
#include "objects/archive.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "platform/prompts.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Store(hx::CLayerDoc& doc) {
    std::string sink;
    hx::CObjectArchive ar(&sink);
    doc.Serialize(ar);
    ar.Close();
    return sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts silent(prompts);
    hx::CLayerDoc doc;
    try {
        hx::CObjectArchive ar{std::string_view(reinterpret_cast<const char*>(data), size)};
        doc.Serialize(ar);
    } catch (const hx::CArchiveException&) {
        return 0;
    }
    for (const auto& [name, layer] : doc.Layers()) {
        hx::CSample* sample = nullptr;
        for (const auto& [key, mapped] : layer->keyMap)
            if (!layer->Lookup(key, sample) || sample != mapped || !mapped) std::abort();
    }
    const std::string once = Store(doc);
    hx::CLayerDoc again;
    hx::CObjectArchive ar{std::string_view(once)};
    again.Serialize(ar);
    if (Store(again) != once) std::abort();
    return 0;
}
