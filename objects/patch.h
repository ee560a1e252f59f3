// CPatch: what a MIDI program number plays: a name, a master level and the layer entries
// that sound for each note, in order.
//
// File fields (class "CPatch", schema 1): name (string); level, reserved (words, signed);
// layer entries (object sequence of CLayerParams). The number is the patch document's key.
#pragma once

#include "objects/archive.h"
#include "objects/layer_params.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hx {

class CPatch : public CObject {
public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override;

    // Copies name, level and reserved (not the number) and a new copy of every entry.
    void Assign(const CPatch& other);

    int GetLayerCount() const { return static_cast<int>(layerParams.size()); }
    CLayerParams* GetLayer(int index) const; // null outside the list
    CLayerParams* AddLayer();                // appends a new entry

    std::string name = "New Patch";
    int level = 0;    // dB
    int reserved = 0; // stored and copied, never read
    std::vector<std::unique_ptr<CLayerParams>> layerParams;
    uint16_t number = 0; // program number, set by the patch document
};

// The number of values that a copy of the patch holds (name characters and its entries).
std::size_t CopySize(const CPatch& patch);

} // namespace hx
