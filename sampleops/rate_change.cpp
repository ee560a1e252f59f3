/*
 * Replaces a document's nominal sample rate once it passes the limits; the check and the refusal
 * text read the same two constants, so changing a limit changes both.
 */
#include "sampleops/rate_change.h"

#include "sampleops/sample_edit.h"

namespace hx {

bool IsValidSampleRate(uint32_t rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

std::string SampleRateRangeMessage() {
    return "Please enter an integer between " + std::to_string(kMinSampleRate) + " and " +
           std::to_string(kMaxSampleRate) + ".";
}

bool ChangePlaybackRate(CSampleDoc& doc, uint32_t newRate) {
    if (!IsValidSampleRate(newRate)) {
        UserPrompts().Show(SampleRateRangeMessage(), Icon::Exclamation);
        return false;
    }
    doc.sampleRate = newRate;
    FinishRateEdit(doc);
    return true;
}

} // namespace hx
