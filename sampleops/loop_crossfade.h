// Destructive loop crossfade: blends the audio before the loop end into the audio before the
// loop start, and the audio after the loop end out of the loop start, so that both the jump
// back to the loop start and playing on past the loop are smooth.
#pragma once

#include <cstdint>
#include <span>

namespace hx {

class CSampleDoc;

struct CrossfadeWeights {
    double into; // weight of the material that is faded in: (k / n)^exponent
    double from; // weight of the material that is faded out: ((n - k) / n)^exponent
};

// Radius in frames of a radius in milliseconds: 44.1 frames per millisecond at any rate.
uint32_t CrossfadeRadiusFrames(uint32_t radiusMs);
// 2^(-contour / 100): 1 is linear, 0.5 gives weights whose squares sum to 1.
double CrossfadeExponent(uint32_t contour);
CrossfadeWeights CrossfadeWeight(uint32_t k, uint32_t n, double exponent);

// The two crossfade passes over interleaved audio of `frames` frames. The caller has checked
// that radius <= loopLength, radius <= loopStart and loopStart + loopLength <= frames.
void CrossfadeAudio(std::span<int16_t> audio, uint32_t frames, bool stereo, uint32_t loopStart,
                    uint32_t loopLength, uint32_t radius, double exponent);

// The command on a document, with the dialog's radius (1..10000 ms) and contour (0..1000).
// Shows the command's messages and returns false when nothing was changed.
bool CrossfadeLoop(CSampleDoc& doc, uint32_t radiusMs, uint32_t contour);

} // namespace hx
