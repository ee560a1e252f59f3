// CXfade: a velocity crossfade between one layer entry of a patch and the next.
// center 0 means no crossfade; width 0 a hard switch at center. Written in place inside
// its owner (no object tag).
#pragma once

#include <cstdint>

namespace hx {

class CObjectArchive;

class CXfade {
public:
    enum Method { kInverseSquare = 0, kExponential = 1, kLinear = 2 };

    void Assign(const CXfade& other) { *this = other; }
    void Get(uint16_t& center, uint16_t& width, int& method) const;
    void Set(uint16_t center, uint16_t width, int method);
    uint16_t Center() const { return center_; }
    uint16_t Width() const { return width_; }
    int GetMethod() const { return method_; }

    // Gain at a note velocity: fadeIn for the entry that the crossfade hands over to,
    // !fadeIn for the entry that owns it.
    float Gain(uint16_t value, bool fadeIn) const;

    // Fields in file order: center, width, method (three words).
    void Serialize(CObjectArchive& ar);

private:
    uint16_t center_ = 0;
    uint16_t width_ = 0;
    int method_ = 0;
};

} // namespace hx
