// Amplitude operations on a sample document: gain with a ramp from begin to end, and
// normalising to the peak target, together or per channel. Results outside the 16-bit
// range saturate.
#pragma once

#include <cstdint>

namespace hx {

class CSampleDoc;

// The gain of d dB in the sample editor: 2^(d / 6).
double DecibelGain(int db);

// The gain of d dB in remix and mono reduction: 0 for -96 dB or lower, else DecibelGain.
double MixGain(int db);

// Ramps the gain of count frames from first (all frames when count is 0) from the begin
// gains to one step short of the end gains. The right gains apply to stereo documents.
void AdjustGain(CSampleDoc& doc, int leftBeginDb, int leftEndDb, int rightBeginDb, int rightEndDb,
                uint32_t first, uint32_t count);

// The peak value that normalising scales to.
inline constexpr double kNormalizePeak = 32256.0;

// Scales every sample so that the largest magnitude becomes the peak target.
void Normalize(CSampleDoc& doc);

// The same for each channel of a stereo document on its own; false (with the message
// shown) for a mono one.
bool NormalizeChannels(CSampleDoc& doc);

} // namespace hx
