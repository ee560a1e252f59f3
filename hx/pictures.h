// The program's pictures (toolbar icons, the program icon, the splash picture), drawn
// from the SVG files compiled into the program.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace hx::ui {

// A toolbar or program icon by its file name without extension ("go", "harmolith", ...).
QIcon PictureIcon(const QString& name);
// The splash picture at its natural size (scaled by the screen's device pixel ratio);
// a null pixmap when it cannot be drawn.
QPixmap SplashPicture(qreal devicePixelRatio = 1.0);

} // namespace hx::ui
