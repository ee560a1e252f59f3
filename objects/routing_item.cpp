/*
 * Stores a routing's codes and its curve, and evaluates that curve for an input value. Points stay
 * packed as in the file, so the accessors unpack them on each call and Map works through those
 * accessors.
 */
#include "objects/routing_item.h"

#include "objects/archive.h"

namespace hx {

int CRoutingItem::CurveX(int index) const {
    if (index < 0 || index >= CurveCount()) return 0;
    // The narrowing to 16 bits restores the sign: 0xFFFA0040 holds input 64 and output -6.
    return static_cast<int16_t>(static_cast<uint16_t>(curve_[std::size_t(index)] & 0xFFFFu));
}

int CRoutingItem::CurveY(int index) const {
    if (index < 0 || index >= CurveCount()) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(curve_[std::size_t(index)] >> 16));
}

void CRoutingItem::SetCurvePoint(int index, int x, int y) {
    if (index < 0) return;
    // Points skipped over by growing become (0, 0).
    if (std::size_t(index) >= curve_.size()) curve_.resize(std::size_t(index) + 1, 0);
    curve_[std::size_t(index)] = PackWords(x, y);
}

float CRoutingItem::Map(int input) const {
    int n = CurveCount();
    if (n == 0) return 0.0f;
    // Also settles curves of one point, which never reach the loop.
    if (input >= CurveX(n - 1)) return float(CurveY(n - 1));
    for (int i = n - 2; i >= 0; --i) {
        int x0 = CurveX(i);
        if (input < x0) continue;
        // input < x of point i + 1 here, so the span is positive. 64-bit products keep
        // curves with extreme points free of overflow.
        int64_t x1 = CurveX(i + 1), y0 = CurveY(i), y1 = CurveY(i + 1);
        // With points (0, 0) and (127, -10), input 64 gives -640 / 127, truncated to -5.
        int64_t value = y0 + (int64_t(input) - x0) * (y1 - y0) / (x1 - x0);
        return float(value);
    }
    return 0.0f;
}

void CRoutingItem::SerializeFields(CObjectArchive& ar) {
    if (ar.IsLoading()) {
        source_ = ar.ReadWord();
        destination_ = ar.ReadWord();
        controller_ = ar.ReadWord();
        segment_ = ar.ReadWord();
        curve_ = ar.ReadDwordArray();
    } else {
        ar.WriteWord(uint16_t(source_));
        ar.WriteWord(uint16_t(destination_));
        ar.WriteWord(uint16_t(controller_));
        ar.WriteWord(uint16_t(segment_));
        ar.WriteDwordArray(curve_);
    }
}

} // namespace hx
