/*
 * Rewrites the markers of a sample document and, for truncation, its audio. A successful call ends
 * in FinishSampleEdit, so the views refresh before the modified mark is set; a truncation that
 * returns false changes nothing in the document.
 */
#include "sampleops/range_ops.h"

#include "sampleops/sample_edit.h"

#include <algorithm>
#include <new>

namespace hx {

bool TruncateToPlayRange(CSampleDoc& doc) {
    if (doc.audio.empty() || doc.frames == 0) return false;
    if (doc.playStart == 0 && doc.playLength == doc.frames) return false;
    const size_t channels = doc.Channels();
    const size_t held = std::min<size_t>(doc.frames, doc.audio.size() / channels);
    // A play range reaching past the audio keeps only the frames that exist.
    const size_t start = std::min<size_t>(doc.playStart, held);
    const size_t length = std::min<size_t>(doc.playLength, held - start);
    std::vector<int16_t> kept;
    try {
        // The frames are copied aside first, so running out of memory leaves audio and markers as
        // they were.
        kept.assign(doc.audio.begin() + start * channels,
                    doc.audio.begin() + (start + length) * channels);
    } catch (const std::bad_alloc&) {
        UserPrompts().Show("Not enough memory", Icon::Exclamation);
        return false;
    }
    doc.audio = std::move(kept);
    doc.frames = uint32_t(length);
    // Has to come before playStart is cleared: with a play start of 1000, a loop start of 1500
    // becomes 500.
    if (doc.loopStart >= doc.playStart) doc.loopStart -= doc.playStart;
    doc.viewStart = 0;
    doc.viewLength = doc.frames;
    doc.playStart = 0;
    doc.playLength = doc.frames;
    FinishSampleEdit(doc);
    return true;
}

void ClearLoop(CSampleDoc& doc) {
    doc.loopStart = 0;
    doc.loopLength = 0;
    FinishSampleEdit(doc);
}

void ClearPlayRange(CSampleDoc& doc) {
    doc.playStart = 0;
    doc.playLength = doc.frames;
    FinishSampleEdit(doc);
}

} // namespace hx
