// How the amplitude, channel and marker operations end: all views are told to refresh, a
// clipping warning (when there is one) is shown, and the document is marked modified.
#pragma once

#include "objects/sample_doc.h"
#include "platform/prompts.h"

namespace hx {

inline void FinishSampleEdit(CSampleDoc& doc, bool clipped = false) {
    doc.UpdateAllViews(nullptr, 0);
    if (clipped) UserPrompts().Show("Warning: clipping was detected", Icon::Exclamation);
    doc.SetModifiedFlag(true);
}

// How the rate, resample and synthesis commands end: the document is marked modified and
// then all views are told to refresh.
inline void FinishRateEdit(CSampleDoc& doc) {
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr, 0);
}

// The message of the operations that need two channels.
inline constexpr const char* kStereoOnly = "This function is for stereo samples";

} // namespace hx
