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
    const int dir = start ? 1 : -1;
    QPolygon flag({QPoint(kLine, 2), QPoint(kLine + dir * 11, 7), QPoint(kLine, 12)});
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colour);
    p.drawPolygon(flag);
    p.setPen(QPen(Qt::white, 1));
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    const QRect box(start ? kLine + 1 : kLine - 11, 3, 10, 8);
    p.drawText(box, Qt::AlignCenter, loop ? "L" : (start ? "S" : "E"));
    p.end();
    return QCursor(picture, kLine, kSize / 2);
}

} // namespace hx::ed
