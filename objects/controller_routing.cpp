/*
 * Turns a channel's controller state into one volume and one pitch factor, both starting at 1.
 * Evaluate sends each routing's input through the item's Map and multiplies the result, as a power
 * of two, into the factor its destination names. Flags raised on the way decide whether the
 * default controller 7 and wheel responses are multiplied in at the end.
 */
#include "objects/controller_routing.h"

#include "objects/routing_list.h"
#include "platform/prompts.h"

#include <cmath>

namespace hx {
namespace {

constexpr float kSixth = 0.16666667f;    // nearest float to 1/6
constexpr float kPercent = 0.005f;       // half a percent: the curve's output is -200..200 %
constexpr float kTwelfth = 0.083333336f; // nearest float to 1/12

// The volume of controller 7 in dB when no routing takes it over.
double DefaultVolumeDb(int v) {
    // Four straight pieces that meet at 16, 32 and 64 (-36, -24 and -12 dB), steeper towards the
    // bottom. 127 gives -0.1875 dB; 0 gives -60 dB, which is quiet but not silence.
    if (v >= 64) return (v - 64) * 0.1875 - 12;
    if (v >= 32) return (v - 32) * 0.375 - 24;
    if (v >= 16) return (v - 16) * 0.75 - 36;
    return v * 1.5 - 60;
}

} // namespace

const CRuntimeClass CControllerRoutingItem::classInfo{"CControllerRoutingItem", 1,
                                                      &CreateObject<CControllerRoutingItem>};

void CControllerRouting::Evaluate(const uint8_t* controllers, int bend, int bendRange, int pressure,
                                  float& volume, float& pitch) const {
    volume = 1.0f;
    pitch = 1.0f;
    bool volumeRouted = false;
    bool bendRouted = false;
    for (const auto& item : items_) {
        int input = 0;
        int destination = item->Destination();
        switch (item->Source()) {
        case CControllerRoutingItem::kController:
            input = ControllerValue(controllers, item->Controller());
            // Controller 7 routed to pitch does not count, so the default volume curve still
            // applies then.
            if (item->Controller() == 7 && destination == CControllerRoutingItem::kVolume)
                volumeRouted = true;
            break;
        case CControllerRoutingItem::kPitchWheel:
            // Integer division brings -8192..8191 to -64..63 and truncates towards zero, so bends
            // of -127..127 read as 0.
            input = bend / 128;
            if (destination == CControllerRoutingItem::kPitch) bendRouted = true;
            break;
        case CControllerRoutingItem::kPressure:
            input = pressure;
            break;
        default:
            UserPrompts().Show("Internal error: unexpected controller source", Icon::Exclamation);
            return;
        }
        float f = item->Map(input);
        if (destination == CControllerRoutingItem::kVolume) {
            // Multiplying factors adds their decibels: two routings giving -6 each yield 0.5 * 0.5
            // = 0.25, or -12 dB.
            volume *= static_cast<float>(std::exp2(f * kSixth));
        } else if (destination == CControllerRoutingItem::kPitch) {
            // A mapped value of 200 with a bendRange of 12 gives 12 semitones, a factor of 2.
            pitch *= static_cast<float>(std::exp2(float(bendRange) * f * kPercent * kTwelfth));
        } else {
            UserPrompts().Show("Internal error: unexpected controller destination",
                               Icon::Exclamation);
            return;
        }
    }
    if (!volumeRouted)
        volume *= static_cast<float>(std::exp2(DefaultVolumeDb(controllers[7]) / 6.0));
    if (!bendRouted) pitch *= static_cast<float>(std::exp2(bend * bendRange / 16384.0 / 12.0));
}

} // namespace hx
