#include "sampleops/loop_crossfade.h"

#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/sample_saturate.h"

#include <algorithm>
#include <cmath>

namespace hx {
namespace {

// The blend of the material faded in and the material faded out at step k of n. Linear
// weights (exponent 1) are applied as the whole numbers k and n - k over n, so that the
// result is the exact blend and equal material stays exactly as it is; other exponents use
// the weights as they are.
int16_t Blend(int fadingIn, int fadingOut, uint32_t k, uint32_t n, double exponent,
              const CrossfadeWeights& w) {
    double v = exponent == 1.0 ? (double(k) * fadingIn + double(n - k) * fadingOut) / n
                               : w.into * fadingIn + w.from * fadingOut;
    return SaturateToSample(std::trunc(v));
}

} // namespace

uint32_t CrossfadeRadiusFrames(uint32_t radiusMs) {
    // The product is formed in single precision: 10 ms gives exactly 441 frames.
    float frames = static_cast<float>(radiusMs) * 44.1f;
    return static_cast<uint32_t>(frames);
}

double CrossfadeExponent(uint32_t contour) {
    return std::pow(2.0, -(contour * 0.01));
}

CrossfadeWeights CrossfadeWeight(uint32_t k, uint32_t n, double exponent) {
    double dn = n;
    return {std::pow(k / dn, exponent), std::pow((n - k) / dn, exponent)};
}

void CrossfadeAudio(std::span<int16_t> audio, uint32_t frames, bool stereo, uint32_t loopStart,
                    uint32_t loopLength, uint32_t radius, double exponent) {
    const size_t channels = stereo ? 2 : 1;
    const size_t loopEnd = size_t(loopStart) + loopLength;
    // Before the loop end: turn into the material before the loop start.
    for (uint32_t k = 0; k < radius; ++k) {
        CrossfadeWeights w = CrossfadeWeight(k, radius, exponent);
        int16_t* self = &audio[(loopEnd - radius + k) * channels];
        const int16_t* before = &audio[(size_t(loopStart) - radius + k) * channels];
        for (size_t c = 0; c < channels; ++c) {
            self[c] = Blend(before[c], self[c], k, radius, exponent, w);
        }
    }
    // After the loop end: start as the continuation of the loop start, then return.
    uint32_t after = frames > loopEnd ? uint32_t(frames - loopEnd) : 0;
    uint32_t radius2 = radius < after ? radius : after;
    for (uint32_t k = 0; k < radius2; ++k) {
        CrossfadeWeights w = CrossfadeWeight(k, radius2, exponent);
        int16_t* self = &audio[(loopEnd + k) * channels];
        const int16_t* start = &audio[(size_t(loopStart) + k) * channels];
        for (size_t c = 0; c < channels; ++c) {
            self[c] = Blend(self[c], start[c], k, radius2, exponent, w);
        }
    }
}

bool CrossfadeLoop(CSampleDoc& doc, uint32_t radiusMs, uint32_t contour) {
    if (doc.loopLength == 0) {
        UserPrompts().Show("No loop has been set", Icon::Exclamation);
        return false;
    }
    const uint32_t radius = CrossfadeRadiusFrames(radiusMs);
    if (radius > doc.loopLength) {
        UserPrompts().Show("The crossfade radius cannot exceed the loop size.", Icon::Exclamation);
        return false;
    }
    if (radius > doc.loopStart) {
        UserPrompts().Show("The requested radius requires more material than precedes loop start.",
                           Icon::Exclamation);
        return false;
    }
    // The marker rules keep the loop within the audio; a document that breaks them is left
    // alone rather than read past its end.
    const auto frames = uint32_t(std::min<uint64_t>(doc.frames, doc.audio.size() / doc.Channels()));
    if (uint64_t(doc.loopStart) + doc.loopLength > frames) return false;
    CrossfadeAudio(doc.audio, frames, doc.stereo, doc.loopStart, doc.loopLength, radius,
                   CrossfadeExponent(contour));
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr, 0);
    return true;
}

} // namespace hx
