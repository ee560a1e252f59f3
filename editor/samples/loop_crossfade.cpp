#include "editor/samples/loop_crossfade.h"

#include "editor/samples/sample_saturate.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <cmath>

namespace hx {
namespace {

// Blends the frame at dst with the frame at src: dst = trunc(wSrc * src + wDst * dst).
void BlendFrame(std::span<int16_t> audio, size_t channels, size_t dst, size_t src, double wSrc,
                double wDst) {
    for (size_t c = 0; c < channels; ++c) {
        double v = wSrc * audio[src * channels + c] + wDst * audio[dst * channels + c];
        audio[dst * channels + c] = SaturateToSample(std::trunc(v));
    }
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
        BlendFrame(audio, channels, loopEnd - radius + k, size_t(loopStart) - radius + k, w.into,
                   w.from);
    }
    // After the loop end: start as the continuation of the loop start, then return.
    uint32_t after = frames > loopEnd ? uint32_t(frames - loopEnd) : 0;
    uint32_t radius2 = radius < after ? radius : after;
    for (uint32_t k = 0; k < radius2; ++k) {
        CrossfadeWeights w = CrossfadeWeight(k, radius2, exponent);
        BlendFrame(audio, channels, loopEnd + k, size_t(loopStart) + k, w.from, w.into);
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
