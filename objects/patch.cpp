/*
 * Holds a patch's name, levels and an ordered list of layer entries that it owns outright. Copying
 * and loading both build entries through AddLayer and Assign where an object already has an owner,
 * so no two patches share an entry.
 */
#include "objects/patch.h"

namespace hx {

const CRuntimeClass CPatch::classInfo{"CPatch", 1, &CreateObject<CPatch>};

void CPatch::Assign(const CPatch& other) {
    // Without this test, self-assignment would clear the very entries it is about to copy.
    if (this == &other) return;
    name = other.name;
    level = other.level;
    reserved = other.reserved;
    layerParams.clear();
    for (const auto& entry : other.layerParams)
        AddLayer()->Assign(*entry);
}

CLayerParams* CPatch::GetLayer(int index) const {
    if (index < 0 || index >= GetLayerCount()) return nullptr;
    return layerParams[std::size_t(index)].get();
}

CLayerParams* CPatch::AddLayer() {
    // Growing the vector moves the owning pointers, not the entries, so pointers returned earlier
    // stay valid.
    layerParams.push_back(std::make_unique<CLayerParams>());
    return layerParams.back().get();
}

std::size_t CopySize(const CPatch& patch) {
    // A four-letter name and one entry of size 10 give 1 + 4 + 10 = 15.
    std::size_t size = 1 + patch.name.size();
    for (const auto& entry : patch.layerParams)
        size += CopySize(*entry);
    return size;
}

void CPatch::Serialize(CObjectArchive& ar) {
    if (!ar.IsLoading()) {
        ar.WriteString(name);
        ar.WriteWord(uint16_t(level));
        ar.WriteWord(uint16_t(reserved));
        ar.WriteObjectSequence(layerParams);
        return;
    }
    name = ar.ReadString();
    level = ar.ReadShort();
    reserved = ar.ReadShort();
    layerParams.clear();
    // An entry that the file refers back to (held by another patch) is copied, so that
    // each entry has one owner.
    ar.ReadObjectSequence(CLayerParams::classInfo, [this, &ar](CObject* obj, bool isNew) {
        auto* entry = static_cast<CLayerParams*>(obj);
        // A new object is adopted as it is, a repeated one is copied, and a null reference adds no
        // entry.
        if (isNew) {
            layerParams.emplace_back(entry);
        } else if (entry) {
            ar.ChargeCopy(CopySize(*entry));
            AddLayer()->Assign(*entry);
        }
    });
}

} // namespace hx
