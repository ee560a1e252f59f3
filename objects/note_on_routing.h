// Key routings: values taken once when a note starts (key number, velocity, a controller)
// that change the note's gain and its own copy of the amplitude envelope.
//
// Sources: 1 key number, 2 velocity, 3 controller value. Destinations: 1 volume (dB),
// 2 pitch (not applied by key routings), 3 level of breakpoint `segment` (dB added),
// 4 duration of segment `segment` (percent), 5 level of the last breakpoint (dB added),
// 6 release length (percent).
#pragma once

#include "objects/archive.h"
#include "objects/routing_item.h"
#include "objects/routing_list.h"

#include <memory>
#include <vector>

namespace hx {

class CEnvelope;

class CNoteOnRoutingItem : public CObject, public CRoutingItem {
public:
    static const CRuntimeClass classInfo; // "CNoteOnRoutingItem", schema 1
    const CRuntimeClass& GetRuntimeClass() const override { return classInfo; }
    void Serialize(CObjectArchive& ar) override { SerializeFields(ar); }

    enum SourceCode { kNone = 0, kKey = 1, kVelocity = 2, kController = 3 };
    enum DestinationCode {
        kNowhere = 0,
        kVolume = 1,
        kPitch = 2,
        kEnvLevel = 3,
        kEnvDuration = 4,
        kEnvHoldLevel = 5,
        kEnvRelease = 6
    };
    void Assign(const CNoteOnRoutingItem& other) { AssignFields(other); }
};

class CNoteOnRouting : public RoutingList<CNoteOnRoutingItem> {
public:
    // Applies every item in order: gain is multiplied in place, envelope (the note's own
    // copy, prepared by the caller afterwards) has its breakpoints and release changed.
    // controllers holds the 128 controller values of the note's channel.
    void Apply(float& gain, CEnvelope& envelope, int key, int velocity,
               const uint8_t* controllers) const;
};

} // namespace hx
