// Seeds for the patch-file fuzzer: patch files written by the patch document itself.
#include "seeds.h"

#include "objects/archive.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"

#include <memory>

namespace {

std::string Store(hx::CPatchDoc& doc) {
    std::string sink;
    hx::CObjectArchive ar(&sink);
    doc.Serialize(ar);
    ar.Close();
    return sink;
}

// The variant sets the shape as well as the values: variant % 3 + 1 entries are made, so 0 gives
// one, 7 gives two and 5 gives three. Variants that differ by a multiple of 3 have the same number
// of entries.
std::unique_ptr<hx::CPatch> MakePatch(int variant) {
    auto patch = std::make_unique<hx::CPatch>();
    patch->name = "Patch " + std::to_string(variant);
    patch->level = -variant;
    for (int i = 0; i <= variant % 3; ++i) {
        hx::CLayerParams* e = patch->AddLayer();
        e->layerName = i ? "Soft" : "Main";
        e->level = -6 * i;
        e->envelope.SetPoint(0, 0, -96);
        e->envelope.SetPoint(1, 10 + variant, 0);
        e->envelope.SetPoint(2, 500, -12);
        e->envelope.SetLinear(0, variant & 1);
        e->envelope.SetReleaseMs(300);
        e->crossfade.Set(uint16_t(i ? 0 : 64), 20, variant % 3);
        // Uses destinations 1 to 6 once each, while the source runs 2, 3, 1, 2, 3, 1 and the
        // segment alternates between 1 and 0. The curve's upper value grows with the destination,
        // from 50 to 300.
        for (int d = 1; d <= 6; ++d) {
            hx::CNoteOnRoutingItem* k = e->keyRoutings.Add();
            k->SetSource(1 + d % 3);
            k->SetDestination(d);
            k->SetController(d == 3 ? 0 : 11);
            k->SetSegment(d % 2);
            k->SetCurve({hx::PackWords(0, 0), hx::PackWords(127, 50 * d)});
        }
        // One routing for each source from 3 to 5, with destinations 1, 2, 1; only source 3 gets a
        // controller number other than 0.
        for (int s = 3; s <= 5; ++s) {
            hx::CControllerRoutingItem* c = e->continuousRoutings.Add();
            c->SetSource(s);
            c->SetDestination(s == 4 ? 2 : 1);
            c->SetController(s == 3 ? 7 : 0);
            c->SetCurve({hx::PackWords(-64, -200), hx::PackWords(63, 200)});
        }
    }
    return patch;
}

void WritePatchSeeds(const std::string& folder) {
    hx::CPatchDoc empty;
    hx::fuzz::WriteSeed(folder, "empty.pat", Store(empty));
    hx::CPatchDoc one;
    one.SetPatch(0, MakePatch(0));
    hx::fuzz::WriteSeed(folder, "one.pat", Store(one));
    hx::CPatchDoc bank;
    // The numbers have gaps, and 200 lies above 127, the highest MIDI program number. The number
    // is also the variant, so these patches have 1, 3, 2, 2 and 3 entries.
    for (int n : {0, 5, 7, 127, 200})
        bank.SetPatch(n, MakePatch(n));
    hx::fuzz::WriteSeed(folder, "bank.pat", Store(bank));
    // A larger bank (above 4 KB).
    hx::CPatchDoc large;
    // Makes 26 patches, numbered 0 to 125.
    for (int n = 0; n < 128; n += 5)
        large.SetPatch(n, MakePatch(n));
    hx::fuzz::WriteSeed(folder, "large_bank.pat", Store(large));
}

hx::fuzz::SeedRegistrar reg("patch", &WritePatchSeeds);

} // namespace
