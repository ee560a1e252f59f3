#include "uikit/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace hx::ui {

void ElidedLabel::SetFullText(const QString& text) {
    if (text == full_ && !text.isEmpty()) return;
    full_ = text;
    setToolTip(text);
    Elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    // What QLabel leaves for text: the contents less its margins and, in a frame, the
    // indent of half an "x" on each side.
    const QFontMetrics metrics = fontMetrics();
    int room = contentsRect().width() - 2 * margin();
    if (frameWidth() > 0 && indent() < 0) room -= metrics.horizontalAdvance(QLatin1Char('x'));
    const QString shown = metrics.elidedText(full_, Qt::ElideRight, std::max(0, room));
    if (shown != text()) setText(shown);
}

} // namespace hx::ui
