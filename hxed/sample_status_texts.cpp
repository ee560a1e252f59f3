/*
 * Formats a document's markers, pitch and pointer position as display strings, without touching
 * any widget.
 */
#include "hxed/sample_status_texts.h"

#include "objects/sample_doc.h"
#include "sampleops/pitch_text.h"

namespace hx::ed {

// Six digits are a minimum, not a limit: 1200 to 44100 gives "Play: 001200  044100". The casts
// make the arguments match %lu whatever their own type.
QString PlayPaneText(const CSampleDoc& doc) {
    return QString::asprintf("Play: %06lu  %06lu", static_cast<unsigned long>(doc.playStart),
                             static_cast<unsigned long>(doc.PlayStop()));
}

QString LoopPaneText(const CSampleDoc& doc) {
    return QString::asprintf("Loop: %06lu  %06lu", static_cast<unsigned long>(doc.loopStart),
                             static_cast<unsigned long>(doc.LoopEnd()));
}

QString PitchPaneText(const CSampleDoc& doc) {
    return QString::asprintf("Pitch: %s (%.2f Hz)", PitchText(doc.pitch).c_str(), doc.pitch);
}

QString FramePaneText(int64_t frame) {
    return QString::asprintf("%6ld", static_cast<long>(frame));
}

// A rate of 0 shows 0.000 instead of dividing by zero. Frame 22050 at 44100 gives "0.500".
QString SecondsPaneText(int64_t frame, uint32_t rate) {
    return QString::asprintf("%2.3f", rate ? double(frame) / double(rate) : 0.0);
}

QString LoopPitchText(CSampleDoc& doc, bool* ok) {
    int cents = 0;
    const bool has = doc.LoopPitchOffset(cents);
    // Callers that need just the text may pass null for ok.
    if (ok) *ok = has;
    return has ? QString::asprintf("Loop pitch offset: %d", cents)
               : QString("Loop pitch offset: n/a");
}

} // namespace hx::ed
