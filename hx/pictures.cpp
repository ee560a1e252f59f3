#include "hx/pictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace hx::ui {

QIcon PictureIcon(const QString& name) {
    QString path = QStringLiteral(":/harmolith/icons/%1.svg").arg(name);
    if (!QFile::exists(path)) return QIcon();
    return QIcon(path);
}

QPixmap SplashPicture(qreal devicePixelRatio) {
    QSvgRenderer svg(QStringLiteral(":/harmolith/pictures/splash.svg"));
    if (!svg.isValid()) return QPixmap();
    QSize size = svg.defaultSize();
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace hx::ui
