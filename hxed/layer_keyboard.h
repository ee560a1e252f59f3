// The layer window's drawn keyboard: keys 0 to 127 in fixed logical units (x to the right,
// y down; an octave is 70 units wide, white keys 10 x 50 from y 10, black keys 6 x 30 drawn
// over them), coloured by the samples a layer maps, with an octave label under every C. The
// widget scales the logical drawing to its size and reports mouse actions by key.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

namespace hx {
class CLayer;
}

namespace hx::ed {

inline constexpr int kNoKey = -1;
inline constexpr int kKeyboardWidth = 790; // logical units, labels included
inline constexpr int kKeyboardHeight = 76; //

// The key under a logical point, or kNoKey.
int KeyFromPoint(int x, int y);
bool IsBlackKey(int key);
// The key's rectangle in logical units: left, top, right, bottom.
struct KeyRect {
    int left, top, right, bottom;
};
KeyRect KeyRectangle(int key);

// 0xRRGGBB of every key: unmapped white 192,192,192 and black 128,128,128; mapped keys
// alternate between two colours (white 64,128,128 / 128,128,64, black 32,96,96 / 96,96,32)
// each time a key's sample differs from the last mapped key's before it.
std::array<uint32_t, 128> KeyColours(const CLayer& layer);

class CLayerKeyboard : public QWidget {
    Q_OBJECT
public:
    explicit CLayerKeyboard(QWidget* parent = nullptr);
    void SetLayer(const CLayer* layer); // not owned; redraws
    void Refresh() { update(); }

    // The logical point under a widget position, and the widget position of a logical
    // point (for tests and pictures).
    QPointF ToLogical(QPointF widgetPos) const;
    QPoint ToWidget(QPointF logical) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void KeyPressed(int key);       // left button down on a key
    void KeyDoubleClicked(int key); // left double-click on a key
    void KeyHovered(int key);       // the key under the mouse (kNoKey when none)
    void KeyAuditioned(int key);    // right button down on a key
    void AuditionReleased();        // right button up

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double Scale() const;
    int KeyAt(QPointF widgetPos) const;

    const CLayer* layer_ = nullptr;
    int hovered_ = kNoKey;
};

} // namespace hx::ed
