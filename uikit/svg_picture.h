// Pictures drawn from SVG files compiled into a program.
#pragma once

#include <QPixmap>
#include <QString>

namespace hx::ui {

// The SVG file at path (a resource path such as ":/hxed/splash.svg") drawn at its natural
// size and the device pixel ratio; a null pixmap when it cannot be read.
QPixmap DrawSvgPicture(const QString& path, qreal devicePixelRatio = 1.0);

} // namespace hx::ui
