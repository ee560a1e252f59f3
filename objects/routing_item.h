// The fields shared by key routing items and continuous routing items: a source, a
// destination, a controller number, a breakpoint index and a curve that maps the source
// value to the value applied to the destination.
//
// Curve points are 32-bit values: low 16 bits the input (signed), high 16 bits the output
// (signed); inputs rise along the curve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hx {

class CObjectArchive;

class CRoutingItem {
public:
    CRoutingItem() { curve_.push_back(0); } // every number 0, curve of one point (0, 0)

    int Source() const { return source_; }
    int Destination() const { return destination_; }
    int Controller() const { return controller_; }
    int Segment() const { return segment_; }
    void SetSource(int v) { source_ = v; }
    void SetDestination(int v) { destination_ = v; }
    void SetController(int v) { controller_ = v; }
    void SetSegment(int v) { segment_ = v; }

    const std::vector<uint32_t>& Curve() const { return curve_; }
    void SetCurve(std::vector<uint32_t> curve) { curve_ = std::move(curve); }
    int CurveCount() const { return static_cast<int>(curve_.size()); }
    int CurveX(int index) const; // signed 16-bit input of a point
    int CurveY(int index) const; // signed 16-bit output of a point
    // Stores the point (x, y) at index, growing the curve when index is past its end.
    void SetCurvePoint(int index, int x, int y);

    // The curve's output for an input: exact on the points, integer interpolation between
    // them (truncated towards zero), the last output above the last point, 0 below the
    // first point and for an empty curve.
    float Map(int input) const;

    void AssignFields(const CRoutingItem& other) { *this = other; }
    // Fields in file order: source, destination, controller, segment (words), curve.
    void SerializeFields(CObjectArchive& ar);

private:
    int source_ = 0;
    int destination_ = 0;
    int controller_ = 0;
    int segment_ = 0;
    std::vector<uint32_t> curve_;
};

// The number of values that a copy of the item holds.
inline std::size_t CopySize(const CRoutingItem& item) {
    return 1 + item.Curve().size();
}

// Packs a curve point or an envelope breakpoint: low word first, high word second.
constexpr uint32_t PackWords(int low, int high) {
    return (uint32_t(uint16_t(high)) << 16) | uint32_t(uint16_t(low));
}

} // namespace hx
