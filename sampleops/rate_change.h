// Change of playback rate: gives a sample a new nominal rate without touching its audio,
// pitch or markers (it then plays faster or slower). Rates run from 4000 to 96000 Hz, as
// in the Change Sample Rate dialogs.
#pragma once

#include <cstdint>
#include <string>

namespace hx {

class CSampleDoc;

inline constexpr uint32_t kMinSampleRate = 4000;
inline constexpr uint32_t kMaxSampleRate = 96000;

bool IsValidSampleRate(uint32_t rate);
// "Please enter an integer between 4000 and 96000."
std::string SampleRateRangeMessage();

// Sets the sample rate, marks the document modified and updates its views. A rate outside
// the range is refused with the range message (false).
bool ChangePlaybackRate(CSampleDoc& doc, uint32_t newRate);

} // namespace hx
