/*
 * Rasterises an SVG at physical resolution while painting in logical units, which keeps it sharp
 * on dense screens.
 */
#include "uikit/svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace hx::ui {

QPixmap DrawSvgPicture(const QString& path, qreal devicePixelRatio) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return QPixmap();
    QSize size = svg.defaultSize();
    // At ratio 2, a 400 by 300 drawing gets 800 by 600 pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace hx::ui
