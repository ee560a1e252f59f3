/*
 * Turns the program's SVG resources into icons and the splash pixmap.
 */
#include "hx/pictures.h"

#include "uikit/svg_picture.h"

#include <QFile>

namespace hx::ui {

QIcon PictureIcon(const QString& name) {
    QString path = QStringLiteral(":/harmolith/icons/%1.svg").arg(name);
    // An icon made from a missing file would not count as null, so an unknown name gets an empty
    // icon instead.
    if (!QFile::exists(path)) return QIcon();
    return QIcon(path);
}

QPixmap SplashPicture(qreal devicePixelRatio) {
    return DrawSvgPicture(QStringLiteral(":/harmolith/pictures/splash.svg"), devicePixelRatio);
}

} // namespace hx::ui
