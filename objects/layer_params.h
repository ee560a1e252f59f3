// CLayerParams: one layer entry of a patch: the layer it plays (by name), a level, an
// amplitude envelope, key routings, a velocity crossfade and continuous routings.
//
// File fields (class "CLayerParams", schema 1): layer name (string); level (word,
// signed); envelope release, mask (dwords) and points (dword array); key routings (object
// sequence); crossfade center, width, method (words); continuous routings (object
// sequence).
#pragma once

#include "objects/archive.h"
#include "objects/controller_routing.h"
#include "objects/envelope.h"
#include "objects/note_on_routing.h"
#include "objects/xfade.h"

#include <string>

namespace hx {

class CLayerParams : public CObject {
public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override;

    // Copies name and level and assigns each member.
    void Assign(const CLayerParams& other);

    std::string layerName; // empty: the entry plays nothing
    int level = 0;         // dB
    CEnvelope envelope;
    CXfade crossfade;
    CControllerRouting continuousRoutings;
    CNoteOnRouting keyRoutings;
};

// The number of values that a copy of the entry holds (name characters, breakpoints,
// routing items and their curve points).
std::size_t CopySize(const CLayerParams& entry);

} // namespace hx
