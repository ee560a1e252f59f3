// Stores a computed value as a 16-bit sample, saturating at the ends of the range instead
// of keeping the low 16 bits. The value is already truncated or rounded by the caller.
#pragma once

#include <cstdint>

namespace hx {

inline int16_t SaturateToSample(double whole) {
    if (whole >= 32767.0) return 32767;
    if (whole <= -32768.0) return -32768;
    return static_cast<int16_t>(whole);
}

} // namespace hx
