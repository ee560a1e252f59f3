/*
 * Draws a piano keyboard and turns mouse positions back into key numbers. Drawing and hit testing
 * share one logical coordinate system: KeyRectangle places the keys, KeyFromPoint reverses that,
 * and Scale links the units to the widget's pixels. Colours are worked out from the layer at every
 * paint, so a changed layer needs just a repaint. The mouse handlers go through KeyAt, keep the
 * key under the pointer in hovered_ and report by signals.
 */
#include "hxed/layer_keyboard.h"

#include "objects/layer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hx::ed {
namespace {

constexpr int kWhiteClass[7] = {0, 2, 4, 5, 7, 9, 11};
// Left edge of a white key and centre of a black key within its octave, by pitch class.
constexpr int kKeyX[12] = {10, 20, 20, 30, 30, 40, 50, 50, 60, 60, 70, 70};

constexpr uint32_t kWhiteUnmapped = 0xC0C0C0;
constexpr uint32_t kBlackUnmapped = 0x808080;
constexpr uint32_t kWhiteMapped[2] = {0x408080, 0x808040};
constexpr uint32_t kBlackMapped[2] = {0x206060, 0x606020};

QColor Colour(uint32_t rgb) {
    return QColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

} // namespace

bool IsBlackKey(int key) {
    const int c = key % 12;
    return c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
}

// Key 61 has octave 5 and pitch class 1, so its centre is 350 + 20 = 370 and it spans 367 to 373.
KeyRect KeyRectangle(int key) {
    const int x = 70 * (key / 12) + kKeyX[key % 12];
    if (IsBlackKey(key)) return {x - 3, 10, x + 3, 40};
    return {x, 10, x + 10, 60};
}

int KeyFromPoint(int x, int y) {
    const int dx = x - 10;
    const int dy = y - 10;
    if (dx <= 0 || dy <= 0 || dy >= 50) return kNoKey;
    if (dx % 10 == 0 && dy >= 30) return kNoKey;
    const int o = dx / 70;
    const int w = (dx % 70) / 10;
    int key = 12 * o + kWhiteClass[w];
    if (dy < 30) {
        // e is the offset into the white key, 0 to 9. Black keys overhang it by three units: x
        // 368, y 20 gives octave 5, w 0 and e 8, which moves key 60 up to 61. C and F have no
        // black key on their left, E and B none on their right.
        const int e = dx - 10 * (7 * o + w);
        if (w != 0 && w != 3 && e < 3)
            --key;
        else if (w != 2 && w != 6 && e > 7)
            ++key;
    }
    return key > 127 ? kNoKey : key;
}

std::array<uint32_t, 128> KeyColours(const CLayer& layer) {
    std::array<uint32_t, 128> colours{};
    const CSample* last = nullptr;
    int run = -1;
    for (int key = 0; key < 128; ++key) {
        CSample* sample = nullptr;
        const bool black = IsBlackKey(key);
        if (!layer.Lookup(key, sample) || !sample) {
            colours[key] = black ? kBlackUnmapped : kWhiteUnmapped;
            continue;
        }
        // Unmapped keys leave run and last alone, so a sample that goes on after a gap keeps its
        // colour.
        if (run < 0 || sample != last) run = (run + 1) % 2;
        last = sample;
        colours[key] = black ? kBlackMapped[run] : kWhiteMapped[run];
    }
    return colours;
}

CLayerKeyboard::CLayerKeyboard(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CLayerKeyboard::SetLayer(const CLayer* layer) {
    layer_ = layer;
    update();
}

QSize CLayerKeyboard::sizeHint() const {
    return {int(kKeyboardWidth * 1.25), int(kKeyboardHeight * 1.25)};
}

QSize CLayerKeyboard::minimumSizeHint() const {
    return {kKeyboardWidth, kKeyboardHeight};
}

// The smaller ratio keeps the whole keyboard in view: 1580 x 76 pixels give min(2, 1) = 1. The
// floor of 0.1 keeps ToLogical from dividing by zero.
double CLayerKeyboard::Scale() const {
    const double sx = double(width()) / kKeyboardWidth;
    const double sy = double(height()) / kKeyboardHeight;
    return std::max(0.1, std::min(sx, sy));
}

QPointF CLayerKeyboard::ToLogical(QPointF widgetPos) const {
    return widgetPos / Scale();
}

QPoint CLayerKeyboard::ToWidget(QPointF logical) const {
    return (logical * Scale()).toPoint();
}

int CLayerKeyboard::KeyAt(QPointF widgetPos) const {
    const QPointF p = ToLogical(widgetPos);
    return KeyFromPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void CLayerKeyboard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.scale(Scale(), Scale());
    std::array<uint32_t, 128> colours;
    if (layer_) {
        colours = KeyColours(*layer_);
    } else {
        for (int key = 0; key < 128; ++key)
            colours[key] = IsBlackKey(key) ? kBlackUnmapped : kWhiteUnmapped;
    }
    painter.setPen(QPen(Qt::black, 0));
    // White keys are drawn in the first pass so that the black ones cover them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int key = 0; key < 128; ++key) {
            if (IsBlackKey(key) != (pass == 1)) continue;
            const KeyRect r = KeyRectangle(key);
            painter.setBrush(Colour(colours[key]));
            painter.drawRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
    }
    if (hovered_ != kNoKey) {
        const KeyRect r = KeyRectangle(hovered_);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.2));
        // A stroke is centred on its path, so an inset of half the 1.2 pen width keeps the outline
        // within the key.
        painter.drawRect(
            QRectF(r.left + 0.6, r.top + 0.6, r.right - r.left - 1.2, r.bottom - r.top - 1.2));
    }
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QColor menu = palette().color(QPalette::Window);
    for (int i = 0; i <= 10; ++i) {
        // Key 0 is C-1, which makes key 60 (i = 5) C4.
        const QString label = QString("C%1").arg(i - 1);
        const QRectF box(10 + 70 * i, 63, 24, 11);
        painter.fillRect(painter.boundingRect(box, Qt::AlignLeft | Qt::AlignTop, label), menu);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
    }
}

void CLayerKeyboard::mousePressEvent(QMouseEvent* event) {
    const int key = KeyAt(event->position());
    if (key == kNoKey) return;
    if (event->button() == Qt::LeftButton) emit KeyPressed(key);
    if (event->button() == Qt::RightButton) emit KeyAuditioned(key);
}

// Qt delivers the first click as a press, so KeyPressed has gone out before this signal.
void CLayerKeyboard::mouseDoubleClickEvent(QMouseEvent* event) {
    const int key = KeyAt(event->position());
    if (key != kNoKey && event->button() == Qt::LeftButton) emit KeyDoubleClicked(key);
}

void CLayerKeyboard::mouseMoveEvent(QMouseEvent* event) {
    const int key = KeyAt(event->position());
    if (key == hovered_) return;
    hovered_ = key;
    update();
    emit KeyHovered(key);
}

// Goes out wherever the button comes up, even if the press hit no key, so a listener must accept a
// release without an audition.
void CLayerKeyboard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit AuditionReleased();
}

void CLayerKeyboard::leaveEvent(QEvent*) {
    if (hovered_ == kNoKey) return;
    hovered_ = kNoKey;
    update();
    emit KeyHovered(kNoKey);
}

} // namespace hx::ed
