// Resample: rewrites a sample's audio either at a new sample rate with the same pitch
// (rate mode) or at a new pitch with the same rate (pitch mode), with one of the three
// resampling methods. The settings are the values of the Change Sample Rate/Pitch dialog.
#pragma once

#include "audio/resampler.h"

#include <cstdint>
#include <string>

namespace hx {

class CSampleDoc;

enum class ResampleMode : int { Pitch = 0, Rate = 1 };

struct ResampleSettings {
    uint32_t newRate = 44100;                         // rate mode: 4000 .. 96000
    std::string pitchText;                            // pitch mode: a note text, "A 5"
    ResampleMode mode = ResampleMode::Rate;           //
    ResamplerMethod method = ResamplerMethod::Linear; //
};

// The dialog's initial values for a document: its rate, its pitch text, rate mode, linear.
ResampleSettings DefaultResampleSettings(const CSampleDoc& doc);

// Resamples the audio and scales every marker and the view range by the step. Refuses
// (false, with the message shown, document unchanged): a rate outside 4000..96000, a
// pitch text that is not a pitch or a sample without a pitch in pitch mode ("Invalid pitch
// specification"), and a result that cannot be held ("Not enough memory"). Results outside
// the 16-bit range saturate.
bool Resample(CSampleDoc& doc, const ResampleSettings& settings);

} // namespace hx
