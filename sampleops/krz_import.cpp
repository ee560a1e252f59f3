#include "sampleops/krz_import.h"

#include "objects/sample_doc.h"

#include <utility>

namespace hx {

void ImportKrzSample(CSampleDoc& doc, KrzSample sample) {
    doc.FreeAudio();
    doc.stereo = false;
    const uint32_t frames = sample.frames;
    doc.SetAudio(std::move(sample.audio), frames, sample.rate);
    if (frames >= 2) {
        // The marker operations keep every range within the audio.
        doc.SetLoop(sample.loopStart, sample.loopLength);
        doc.SetPlayRange(0, frames);
        doc.SetView(0, frames);
    } else {
        // Too short for a loop: the play range and the view are the whole sample.
        doc.loopStart = doc.loopLength = 0;
        doc.playStart = doc.viewStart = 0;
        doc.playLength = doc.viewLength = frames;
    }
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr, 0);
}

} // namespace hx
