// Continuous routings: values that follow the channel's controllers, pitch wheel and
// pressure while a note sounds, evaluated into a volume factor and a pitch factor.
//
// Sources: 3 controller, 4 pitch wheel (bend / 128), 5 channel pressure. Destinations:
// 1 volume (dB), 2 pitch (percent of the bend range). Without a routing of controller 7 to
// volume the default volume curve of controller 7 applies; without a pitch-wheel routing to
// pitch the wheel bends by the bend range.
#pragma once

#include "objects/archive.h"
#include "objects/routing_item.h"
#include "objects/routing_list.h"

#include <memory>
#include <vector>

namespace hx {

class CControllerRoutingItem : public CObject, public CRoutingItem {
public:
    static const CRuntimeClass classInfo; // "CControllerRoutingItem", schema 1
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override { SerializeFields(ar); }

    enum SourceCode { kNone = 0, kController = 3, kPitchWheel = 4, kPressure = 5 };
    enum DestinationCode { kNowhere = 0, kVolume = 1, kPitch = 2 };
    void Assign(const CControllerRoutingItem& other) { AssignFields(other); }
};

class CControllerRouting : public RoutingList<CControllerRoutingItem> {
public:
    // controllers: the channel's 128 controller values; bend: wheel value - 8192;
    // bendRange in semitones; pressure 0..127. Sets volume and pitch (linear factors).
    // Allocates nothing.
    void Evaluate(const uint8_t* controllers, int bend, int bendRange, int pressure, float& volume,
                  float& pitch) const;
};

// The value of controller number in a channel's table of 128; numbers outside 0..127
// (possible only in a damaged file) read as 0.
inline int ControllerValue(const uint8_t* controllers, int number) {
    return (number >= 0 && number < 128) ? controllers[number] : 0;
}

} // namespace hx
