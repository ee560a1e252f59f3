/*
 * Holds a crossfade's center, width and curve, turns a value into a gain from 0 to 1, and loads or
 * saves the three fields.
 */
#include "objects/xfade.h"

#include "objects/archive.h"

#include <cmath>

namespace hx {

void CXfade::Get(uint16_t& center, uint16_t& width, int& method) const {
    center = center_;
    width = width_;
    method = method_;
}

void CXfade::Set(uint16_t center, uint16_t width, int method) {
    center_ = center;
    width_ = width;
    method_ = method;
}

float CXfade::Gain(uint16_t value, bool fadeIn) const {
    if (center_ == 0) return 1.0f;
    if (width_ == 0) {
        bool above = value >= center_;
        return (above == fadeIn) ? 1.0f : 0.0f;
    }
    // f rises from 0 to 1 across width and is 0.5 at center: center 64, width 20, value 69 gives
    // 0.75 fading in and 0.25 fading out.
    double offset = fadeIn ? double(value) - double(center_) : double(center_) - double(value);
    float f = static_cast<float>(offset / double(width_) + 0.5);
    if (f <= 0.0f) return 0.0f;
    if (f >= 1.0f) return 1.0f;
    switch (method_) {
    case kInverseSquare:
        return std::sqrt(f);
    case kExponential:
        // Both branches give 2^-0.5 at f = 0.5, so the curve has no jump there.
        return f >= 0.5f ? std::exp2(f - 1.0f) : std::exp2(5.0f * f - 3.0f);
    case kLinear:
        return f;
    default:
        return 1.0f;
    }
}

void CXfade::Serialize(CObjectArchive& ar) {
    if (ar.IsLoading()) {
        center_ = ar.ReadWord();
        width_ = ar.ReadWord();
        method_ = ar.ReadWord();
    } else {
        ar.WriteWord(center_);
        ar.WriteWord(width_);
        ar.WriteWord(uint16_t(method_));
    }
}

} // namespace hx
