/*
 * Applies a note's start-time routings to its gain and envelope. For each item, Apply picks an
 * input by source, the item's Map turns it into an amount, and ApplyDestination uses that amount.
 * Changes accumulate in list order, so each item works on the envelope its predecessors left.
 */
#include "objects/note_on_routing.h"

#include "objects/controller_routing.h"
#include "objects/envelope.h"
#include "objects/routing_list.h"
#include "platform/prompts.h"

#include <cmath>
#include <cstdint>

namespace hx {
namespace {

constexpr float kSixth = 0.16666667f; // nearest float to 1/6
constexpr float kPercent = 0.01f;

// trunc(base * e * 0.01 + 0.5): the percentage in single precision, the rounding half in
// double precision. Results beyond the range of int (only from a damaged file) saturate.
int ScalePercent(int base, float e) {
    double scaled = double(float(base) * e * kPercent) + 0.5;
    // NaN fails the comparison and becomes 0; the limits are checked before the cast because an
    // out-of-range conversion is undefined.
    if (!(scaled > -2147483648.0)) return scaled != scaled ? 0 : INT32_MIN;
    if (scaled >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(scaled);
}

void ApplyDestination(const CNoteOnRoutingItem& item, float e, float& gain, CEnvelope& env) {
    int n = env.PointCount();
    int s = item.Segment();
    switch (item.Destination()) {
    case CNoteOnRoutingItem::kVolume:
        // An amount of 6 doubles the gain.
        gain *= static_cast<float>(std::exp2(e * kSixth));
        break;
    case CNoteOnRoutingItem::kEnvLevel:
        // The last breakpoint is excluded here and is reached through kEnvHoldLevel.
        if (s <= n - 2) env.SetPoint(s, env.PointTime(s), env.PointLevel(s) + int(e));
        break;
    case CNoteOnRoutingItem::kEnvDuration:
        if (s + 1 < n) {
            int d = int16_t(env.PointTime(s + 1)) - int16_t(env.PointTime(s));
            // Shifting all later points by the same delta preserves the later segments' lengths.
            // With times 0, 100 and 300, halving segment 0 gives delta -50 and times 0, 50 and
            // 250.
            int delta = ScalePercent(d, e) - d;
            for (int k = s + 1; k < n; ++k)
                env.SetPoint(k, env.PointTime(k) + delta, env.PointLevel(k));
        }
        break;
    case CNoteOnRoutingItem::kEnvHoldLevel:
        if (n >= 1) env.SetPoint(n - 1, env.PointTime(n - 1), env.PointLevel(n - 1) + int(e));
        break;
    case CNoteOnRoutingItem::kEnvRelease:
        env.SetReleaseMs(ScalePercent(env.ReleaseMs(), e));
        break;
    default:
        UserPrompts().Show("Internal error: unexpected key destination", Icon::Exclamation);
        break;
    }
}

} // namespace

const CRuntimeClass CNoteOnRoutingItem::classInfo{"CNoteOnRoutingItem", 1,
                                                  &CreateObject<CNoteOnRoutingItem>};

void CNoteOnRouting::Apply(float& gain, CEnvelope& envelope, int key, int velocity,
                           const uint8_t* controllers) const {
    for (const auto& item : items_) {
        int input = 0;
        switch (item->Source()) {
        case CNoteOnRoutingItem::kKey:
            input = key;
            break;
        case CNoteOnRoutingItem::kVelocity:
            input = velocity;
            break;
        case CNoteOnRoutingItem::kController:
            input = ControllerValue(controllers, item->Controller());
            break;
        default:
            UserPrompts().Show("Internal error: unexpected key source", Icon::Exclamation);
            // An unknown source ends the whole run, keeping changes already made, whereas an
            // unknown destination skips just its own item.
            return;
        }
        ApplyDestination(*item, item->Map(input), gain, envelope);
    }
}

} // namespace hx
