/*
 * Supplies the drawing resources of the waveform views: one shared, immutable set of pens built on
 * first use, and a font and marker cursors that are made afresh on each call.
 */
#include "hxed/wave_view_style.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace hx::ed {

const WavePens& Pens() {
    static const WavePens pens;
    return pens;
}

QFont WaveFont() {
    QFont font("Sans Serif");
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

QCursor MarkerCursor(MarkerKind kind) {
    constexpr int kSize = 32, kLine = 15;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const bool start = kind == MarkerKind::Start || kind == MarkerKind::LoopStart;
    const bool loop = kind == MarkerKind::LoopStart || kind == MarkerKind::LoopEnd;
    const QColor colour = start ? QColor(0, 160, 0) : QColor(200, 0, 0);
    // A white edge keeps the cursor visible over the black waveform.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(kLine, 1, kLine, kSize - 2);
    QPen line(colour, 1, loop ? Qt::DashLine : Qt::SolidLine);
    p.setPen(line);
    p.drawLine(kLine, 1, kLine, kSize - 2);
    // The flag's tip lies 12 pixels from the line, at x 27 for the two opening kinds and x 3 for
    // the two closing ones.
    const int dir = start ? 1 : -1;
    QPolygon flag({QPoint(kLine, 2), QPoint(kLine + dir * 12, 8), QPoint(kLine, 14)});
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colour);
    p.drawPolygon(flag);
    // Painting has to end before the pixmap is handed to the cursor.
    p.end();
    return QCursor(picture, kLine, kSize / 2);
}

} // namespace hx::ed
