/*
 * Changes the loudness of a sample document's 16-bit audio in place, by a gain ramp or by scaling
 * to a peak. Stereo audio is interleaved, left first, so one channel is reached with a stride of
 * 2. Results are truncated toward zero and saturated, and each completed edit ends in
 * FinishSampleEdit.
 */
#include "sampleops/amplitude_ops.h"

#include "sampleops/sample_edit.h"
#include "sampleops/sample_saturate.h"

#include <cmath>
#include <cstdlib>

namespace hx {
namespace {

// The largest magnitude among every stride-th value from first.
int Peak(const std::vector<int16_t>& audio, size_t first, size_t stride) {
    int peak = 0;
    for (size_t i = first; i < audio.size(); i += stride) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        int m = std::abs(int(audio[i]));
        if (m > peak) peak = m;
    }
    return peak;
}

// Scales every stride-th value from first so that a peak of `peak` becomes the target.
void ScaleToPeak(std::vector<int16_t>& audio, size_t first, size_t stride, int peak) {
    if (peak == 0) return; // silence stays silent
    double factor = kNormalizePeak / peak;
    for (size_t i = first; i < audio.size(); i += stride) {
        audio[i] = SaturateToSample(std::trunc(audio[i] * factor));
    }
}

} // namespace

// Each 6 dB doubles the gain: 6 gives 2, -6 gives 0.5.
double DecibelGain(int db) {
    return std::pow(2.0, db * 0.16666666666666666);
}

double MixGain(int db) {
    // The bottom of the scale means silence; the formula alone would still give 2 to the power -16
    // at -96.
    return db <= -96 ? 0.0 : DecibelGain(db);
}

void AdjustGain(CSampleDoc& doc, int leftBeginDb, int leftEndDb, int rightBeginDb, int rightEndDb,
                uint32_t first, uint32_t count) {
    const double gL0 = DecibelGain(leftBeginDb), gL1 = DecibelGain(leftEndDb);
    const double gR0 = DecibelGain(rightBeginDb), gR1 = DecibelGain(rightEndDb);
    // Trusts neither figure alone: the smaller of the stated frame count and what the audio holds.
    const size_t frames = std::min<size_t>(doc.frames, doc.audio.size() / doc.Channels());
    // A count of 0 means the whole sample, whatever first says.
    if (count == 0) {
        first = 0;
        count = uint32_t(frames);
    }
    // A range reaching past the audio covers only the frames that exist.
    size_t begin = std::min<size_t>(first, frames);
    size_t n = std::min<size_t>(count, frames - begin);
    const size_t channels = doc.Channels();
    for (size_t i = 0; i < n; ++i) {
        // The weights add up to 1 and move from the begin gain toward the end gain. With n = 4, w1
        // runs 0, 0.25, 0.5, 0.75, so the end gain itself is not reached.
        double w1 = double(i) / double(n), w0 = double(n - i) / double(n);
        int16_t* frame = doc.audio.data() + (begin + i) * channels;
        frame[0] = SaturateToSample(std::trunc(frame[0] * (gL0 * w0 + gL1 * w1)));
        if (doc.stereo) frame[1] = SaturateToSample(std::trunc(frame[1] * (gR0 * w0 + gR1 * w1)));
    }
    FinishSampleEdit(doc);
}

void Normalize(CSampleDoc& doc) {
    // One peak and one factor for all values, so stereo balance is kept.
    ScaleToPeak(doc.audio, 0, 1, Peak(doc.audio, 0, 1));
    FinishSampleEdit(doc);
}

bool NormalizeChannels(CSampleDoc& doc) {
    if (!doc.stereo) {
        UserPrompts().Show(kStereoOnly, Icon::Exclamation);
        return false;
    }
    // Each channel gets its own factor, so the balance between them can change; a silent channel
    // stays as it is.
    int left = Peak(doc.audio, 0, 2), right = Peak(doc.audio, 1, 2);
    ScaleToPeak(doc.audio, 0, 2, left);
    ScaleToPeak(doc.audio, 1, 2, right);
    FinishSampleEdit(doc);
    return true;
}

} // namespace hx
