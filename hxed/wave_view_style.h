// How the waveform views draw: the pens of the markers, centre line, channels and grid, the
// font of the view's text, and the marker cursors of the main view.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPen>

namespace hx::ed {

struct WavePens {
    QPen black{QColor(0, 0, 0), 0};
    QPen grey{QColor(127, 127, 127), 0};
    QPen green{QColor(0, 191, 0), 0};
    QPen red{QColor(191, 0, 0), 0};
    QPen dottedGrey{QColor(127, 127, 127), 0, Qt::DotLine};
    QPen dottedGreen{QColor(0, 255, 0), 0, Qt::DotLine};
    QPen dottedRed{QColor(255, 0, 0), 0, Qt::DotLine};
};
const WavePens& Pens();
QFont WaveFont();

enum class MarkerKind { Start, Stop, LoopStart, LoopEnd };
// A cursor of our own for placing a marker: a vertical line in the marker's colour (dashed
// for the loop's ends) with a flag pointing into the range it opens or closes; the hot spot
// is on the line.
QCursor MarkerCursor(MarkerKind kind);

} // namespace hx::ed
