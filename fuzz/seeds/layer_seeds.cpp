// Seeds for the layer-file fuzzer: banks written by the layer document itself.
#include "seeds.h"

#include "objects/archive.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/sample.h"

#include <memory>

namespace {

// Takes a non-const document because one Serialize serves both loading and storing. The archive
// writes into sink through the pointer, so it is closed before sink is returned.
std::string Store(hx::CLayerDoc& doc) {
    std::string sink;
    hx::CObjectArchive ar(&sink);
    doc.Serialize(ar);
    ar.Close();
    return sink;
}

void WriteLayerSeeds(const std::string& folder) {
    hx::CLayerDoc empty;
    hx::fuzz::WriteSeed(folder, "empty.lay", Store(empty));

    hx::CLayerDoc bank;
    const char* names[] = {"Pno", "Str", "Drum"};
    hx::CSample* samples[3];
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_unique<hx::CSample>();
        s->path = std::string("samples/") + names[i] + (i == 2 ? ".wav" : ".sam");
        s->keyTracking = i != 2;
        s->ignoreKeyUp = i == 2;
        s->level = -3 * i;
        // The bank takes over the sample here; the raw pointer is kept so that the layers below
        // can map keys to the same object.
        samples[i] = bank.AddSample(names[i], std::move(s));
    }
    for (int l = 0; l < 2; ++l) {
        auto layer = std::make_unique<hx::CLayer>();
        layer->level = -6 * l;
        // Gives -12 for the first layer and 0 for the second, so a negative value is stored too.
        layer->transpose = 12 * l - 12;
        layer->ignoreKeyUp = l == 1;
        layer->comment = l ? "soft" : "";
        // Maps 20 keys, 36 to 93, and leaves the two keys between neighbours unmapped, so the
        // stored key map has gaps.
        for (int key = 36; key < 96; key += 3)
            layer->Map(key, samples[(key + l) % 3]);
        bank.SetLayer(l ? "Soft" : "Main", std::move(layer));
    }
    hx::fuzz::WriteSeed(folder, "bank.lay", Store(bank));

    // A larger bank (above 4 KB): 40 samples, 6 layers mapping every key.
    hx::CLayerDoc large;
    std::vector<hx::CSample*> many;
    for (int i = 0; i < 40; ++i) {
        auto s = std::make_unique<hx::CSample>();
        s->path = "samples/multi/note" + std::to_string(i) + (i % 4 ? ".sam" : ".wav");
        s->keyTracking = i % 5 != 0;
        s->level = -(i % 12);
        many.push_back(large.AddSample("Note " + std::to_string(i), std::move(s)));
    }
    for (int l = 0; l < 6; ++l) {
        auto layer = std::make_unique<hx::CLayer>();
        layer->level = -2 * l;
        layer->transpose = l - 3;
        layer->comment = "velocity layer " + std::to_string(l);
        // Three neighbouring keys share a sample, and each layer starts one sample further on. The
        // remainder keeps the index inside the 40 samples: key 127 in layer 5 gives 42 + 5 = 47,
        // which becomes 7.
        for (int key = 0; key < 128; ++key)
            layer->Map(key, many[size_t((key / 3 + l) % 40)]);
        large.SetLayer("Layer " + std::to_string(l), std::move(layer));
    }
    hx::fuzz::WriteSeed(folder, "large_bank.lay", Store(large));

    // A key-map sample that belongs to no sample entry.
    hx::CLayerDoc stray;
    // Never passed to AddSample, so the bank reaches it only through the key map. It is a local
    // that the layer merely points to, and must stay alive until Store has run.
    hx::CSample orphan;
    orphan.path = "x.sam";
    auto layer = std::make_unique<hx::CLayer>();
    layer->Map(60, &orphan);
    // A second key on the same object makes the writer meet the stray sample twice.
    layer->Map(61, &orphan);
    stray.SetLayer("L", std::move(layer));
    hx::fuzz::WriteSeed(folder, "stray.lay", Store(stray));
}

hx::fuzz::SeedRegistrar reg("layer", &WriteLayerSeeds);

} // namespace
