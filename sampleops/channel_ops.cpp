/*
 * Rewrites the interleaved audio of a stereo document, left sample first in each frame. Swapping
 * and remixing work in place, while the mono reduction builds a second buffer and then replaces
 * the audio. Both mixing operations turn dB into factors with MixGain and store through StoreMix,
 * which gathers one clipped flag for the whole run. Each successful operation ends in
 * FinishSampleEdit.
 */
#include "sampleops/channel_ops.h"

#include "sampleops/amplitude_ops.h"
#include "sampleops/sample_edit.h"
#include "sampleops/sample_saturate.h"

#include <cmath>
#include <new>
#include <utility>

namespace hx {
namespace {

// x is a mixed value plus 0.5: its truncation beyond +-32768 counts as clipping, and its
// floor (the mix rounded to the nearest integer, halves upward) is stored.
int16_t StoreMix(double x, bool& clipped) {
    double t = std::trunc(x);
    if (t > 32768.0 || t < -32768.0) clipped = true;
    // Floor keeps the rounding the same below zero: a mix of -2.6 arrives as -2.1 and is stored as
    // -3, where truncation would give -2.
    return SaturateToSample(std::floor(x));
}

// Takes the smaller of the frame count and the pairs really held, so that index 2 * i + 1 stays
// inside the audio.
size_t StereoFrames(const CSampleDoc& doc) {
    return std::min<size_t>(doc.frames, doc.audio.size() / 2);
}

} // namespace

bool SwapChannels(CSampleDoc& doc) {
    if (!doc.stereo) {
        UserPrompts().Show(kStereoOnly, Icon::Exclamation);
        return false;
    }
    for (size_t i = 0, n = StereoFrames(doc); i < n; ++i) {
        std::swap(doc.audio[2 * i], doc.audio[2 * i + 1]);
    }
    FinishSampleEdit(doc);
    return true;
}

bool RemixStereo(CSampleDoc& doc, int leftFromLeftDb, int rightFromLeftDb, int leftFromRightDb,
                 int rightFromRightDb) {
    if (!doc.stereo || doc.audio.empty()) return false;
    const double aLL = MixGain(leftFromLeftDb), aRL = MixGain(rightFromLeftDb);
    const double aLR = MixGain(leftFromRightDb), aRR = MixGain(rightFromRightDb);
    bool clipped = false;
    for (size_t i = 0, n = StereoFrames(doc); i < n; ++i) {
        // Both inputs are read before either is overwritten, since each output needs both.
        double l = doc.audio[2 * i], r = doc.audio[2 * i + 1];
        double xL = l * aLL + r * aLR + 0.5;
        double xR = l * aRL + r * aRR + 0.5;
        doc.audio[2 * i] = StoreMix(xL, clipped);
        doc.audio[2 * i + 1] = StoreMix(xR, clipped);
    }
    FinishSampleEdit(doc, clipped);
    return true;
}

bool ReduceToMono(CSampleDoc& doc, int leftDb, int rightDb) {
    // Reading two channels from mono audio would run past its end.
    if (!doc.stereo) return false;
    const double gL = MixGain(leftDb), gR = MixGain(rightDb);
    const size_t n = StereoFrames(doc);
    std::vector<int16_t> mono;
    try {
        // Sized by the frame count, so frames without audio stay 0. The document is still
        // untouched if this fails.
        mono.assign(doc.frames, 0);
    } catch (const std::bad_alloc&) {
        UserPrompts().Show("Not enough memory", Icon::Exclamation);
        return false;
    }
    bool clipped = false;
    for (size_t i = 0; i < n; ++i) {
        double x = doc.audio[2 * i + 1] * gR + doc.audio[2 * i] * gL + 0.5;
        mono[i] = StoreMix(x, clipped);
    }
    doc.audio = std::move(mono);
    doc.stereo = false;
    FinishSampleEdit(doc, clipped);
    return true;
}

} // namespace hx
