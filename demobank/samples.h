// Builds the samples of the default bank with the sample operations. Every partial is a
// sine: square and triangle partials are spelled out as their odd harmonics, and every
// sine that would pass the band limit when the sample is played at the highest key it
// serves is left out, so that no harmonic folds back. The first sine replaces the audio,
// the others are added, and the result is normalised. The sample then gets short
// raised-cosine fades, so that it starts and (when played to its end) stops without a
// click, and a sustained sample gets a loop of a whole number of periods at its pitch,
// which the synthesis makes exact by tuning every sine to whole cycles per loop.
#pragma once

#include "demobank/timbres.h"

#include <cstdint>

namespace hx {
class CSampleDoc;
}

namespace hx::demobank {

inline constexpr uint32_t kDemoSampleRate = 44100;

// The highest frequency any sample may hold after it is pitched up: a little below half
// the rate.
inline constexpr double kDemoBandLimit = 0.45 * kDemoSampleRate;

// How far above its own pitch a tuned sample plays: the five half steps of its key span
// and a half step of pitch bend.
inline constexpr double kDemoShiftUp = 6.0;

// The loop of a sustained sample near `frequency`: `length` frames holding `cycles` whole
// periods, so that the pitch is cycles × rate / length.
struct DemoLoop {
    uint32_t length = 0;
    uint32_t cycles = 0;
    double Pitch(uint32_t rate) const { return double(cycles) * rate / length; }
};
DemoLoop FindDemoLoop(double frequency, uint32_t rate);

// What a sample is made of besides its partials.
struct DemoSampleShape {
    double frequency = 440.0; // about the pitch (exactly the loop's pitch when looped)
    bool looped = false;
    int lengthMs = 1000;
    double shiftUp = kDemoShiftUp; // half steps above its pitch that the sample plays at
    double fadeInMs = 2.0;
    // One-shot samples fade out over this share of their length (at least 10 ms); looped
    // ones over their last 20 ms, after the loop.
    double fadeOutShare = 0.1;
};

// One sine of a sample: its frequency, its level and its amplitude curve.
struct DemoSine {
    double frequency;
    int levelDb;
    CurvePoints curve;
};

// The sines that the partials come to at the shape's pitch: the odd harmonics of square
// (1/k) and triangle (1/k²) partials, down to -60 dB and below the band limit at the
// shape's highest shift; partials of a looped shape are tuned to whole cycles per loop.
std::vector<DemoSine> DemoSines(const std::vector<DemoPartial>& partials,
                                const DemoSampleShape& shape);

// A sample of the partials. False (with the operation's message shown) when a synthesis
// fails.
bool BuildDemoSample(CSampleDoc& doc, const std::vector<DemoPartial>& partials,
                     const DemoSampleShape& shape);

} // namespace hx::demobank
