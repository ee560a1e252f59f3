// Builds the samples of the default bank with the sample operations: each partial is
// synthesized (the first replacing the audio, the others added), the result is normalised,
// and a sustained sample gets a loop of a whole number of periods at its pitch, which the
// synthesis makes exact by tuning the pitch to a whole number of cycles per loop.
#pragma once

#include "cli/demo_timbres.h"

#include <cstdint>

namespace hx {
class CSampleDoc;
}

namespace hx::cli {

inline constexpr uint32_t kDemoSampleRate = 44100;

// The loop of a sustained sample near `frequency`: `length` frames holding `cycles` whole
// periods, so that the pitch is cycles × rate / length.
struct DemoLoop {
    uint32_t length = 0;
    uint32_t cycles = 0;
    double Pitch(uint32_t rate) const { return double(cycles) * rate / length; }
};
DemoLoop FindDemoLoop(double frequency, uint32_t rate);

// A sample of the partials at about `frequency` (exactly the loop's pitch when looped).
// False (with the operation's message shown) when a synthesis fails.
bool BuildDemoSample(CSampleDoc& doc, const std::vector<DemoPartial>& partials, double frequency,
                     bool looped, int lengthMs);

} // namespace hx::cli
