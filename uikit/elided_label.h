// A label of a fixed width whose text is cut short with an ellipsis when it does not fit;
// the whole text is its tool tip. It elides again when its font or size changes.
#pragma once

#include <QLabel>

namespace hx::ui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    // The whole text (QLabel::text() is what is shown).
    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
};

} // namespace hx::ui
