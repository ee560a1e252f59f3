// The texts of the sample window's status-bar panes and of the Set Pitch dialog's loop
// pitch, made from the document.
#pragma once

#include <QString>

#include <cstdint>

namespace hx {
class CSampleDoc;
}

namespace hx::ed {

QString PlayPaneText(const CSampleDoc& doc);           // "Play: %06lu  %06lu"
QString LoopPaneText(const CSampleDoc& doc);           // "Loop: %06lu  %06lu"
QString PitchPaneText(const CSampleDoc& doc);          // "Pitch: %s (%.2f Hz)"
QString FramePaneText(int64_t frame);                  // "%6ld"
QString SecondsPaneText(int64_t frame, uint32_t rate); // "%2.3f"
// "Loop pitch offset: %d", or "Loop pitch offset: n/a" when the document has none; ok
// tells which.
QString LoopPitchText(CSampleDoc& doc, bool* ok = nullptr);

} // namespace hx::ed
