/*
 * Edits a curve of points, each packed with its x and y into one 32-bit value, over axis ranges
 * scaled to the widget's size. A mouse press selects or inserts a point and sets captured_; moves
 * and arrow keys then go through MoveSelected, which keeps a point between its neighbours and
 * emits PointEdited. Insertion, that limit and the painting all rely on points_ being in ascending
 * x, which the setters do not check.
 */
#include "uikit/curve_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hx::ui {
namespace {

const QColor kGridColour(192, 192, 192);
const QColor kRedLineColour(255, 64, 64);
const QColor kHoldLineColour(0, 128, 0);
constexpr int kMarkerHalf = 3; // the marker box runs from -3 to +3 around the point

// value * numerator / denominator, rounded to the nearest whole number.
int Scale(int64_t value, int64_t numerator, int64_t denominator) {
    // An empty axis range or a widget of zero size gives 0 here instead of a division by zero.
    if (denominator == 0) return 0;
    return int(std::lround(double(value) * double(numerator) / double(denominator)));
}

} // namespace

CCurveControl::CCurveControl(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background first, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCurveControl::SetXRange(int min, int max, int step) {
    xMin_ = min;
    xMax_ = max;
    xStep_ = step;
    update();
}

void CCurveControl::SetYRange(int min, int max, int step) {
    yMin_ = min;
    yMax_ = max;
    yStep_ = step;
    update();
}

void CCurveControl::SetPoints(std::vector<uint32_t> points) {
    points_ = std::move(points);
    selected_ = -1;
    update();
}

void CCurveControl::SetPointCount(int count) {
    // A negative count empties the list, and added points start as packed 0.
    points_.resize(size_t(std::max(count, 0)), 0u);
    if (selected_ >= PointCount()) selected_ = -1;
    update();
}

void CCurveControl::SetPointRaw(int index, uint32_t packed) {
    if (index < 0) return;
    if (index >= PointCount()) points_.resize(size_t(index) + 1, 0u);
    points_[size_t(index)] = packed;
    update();
}

void CCurveControl::SetSelectedPoint(int index) {
    selected_ = (index >= 0 && index < PointCount()) ? index : -1;
    update();
}

int CCurveControl::DeviceX(int x) const {
    return Scale(int64_t(x) - xMin_, width(), int64_t(xMax_) - xMin_);
}

int CCurveControl::DeviceY(int y) const {
    // Device y grows downwards, so yMax_ maps to 0 and yMin_ to height(). The 64-bit differences
    // cannot overflow, even for ranges near the limits of int.
    return Scale(int64_t(yMax_) - y, height(), int64_t(yMax_) - yMin_);
}

QPoint CCurveControl::ToDevice(int x, int y) const {
    return {DeviceX(x), DeviceY(y)};
}

QPoint CCurveControl::ToLogical(QPoint device) const {
    int x = xMin_ + Scale(device.x(), int64_t(xMax_) - xMin_, width());
    int y = yMax_ - Scale(device.y(), int64_t(yMax_) - yMin_, height());
    return {x, y};
}

// The box is half open, from 3 pixels before the point to 2 after it. Where markers overlap, the
// lowest index wins; -1 means no hit.
int CCurveControl::HitTest(QPoint device) const {
    for (int i = 0; i < PointCount(); ++i) {
        QPoint p = ToDevice(PointX(i), PointY(i));
        if (device.x() >= p.x() - kMarkerHalf && device.x() < p.x() + kMarkerHalf &&
            device.y() >= p.y() - kMarkerHalf && device.y() < p.y() + kMarkerHalf)
            return i;
    }
    return -1;
}

// Finds the place that keeps x strictly ascending. With points at 0, 12 and 24, x 15 gives 2, x 30
// gives 3, and x 12 gives -1 because it is taken.
int CCurveControl::InsertionIndex(int x) const {
    for (int i = 0; i < PointCount(); ++i) {
        if (PointX(i) == x) return -1;
        if (PointX(i) > x) return i;
    }
    return PointCount();
}

void CCurveControl::NotifySelected() {
    if (selected_ >= 0) emit PointEdited(PointX(selected_), PointY(selected_));
}

void CCurveControl::LeftDown(QPoint pos) {
    if (!AxesUsable()) return;
    int hit = HitTest(pos);
    QPoint logical = ToLogical(pos);
    if (hit >= 0) {
        selected_ = hit;
    } else {
        int at = InsertionIndex(logical.x());
        // A refused insertion returns before captured_ is set, so no drag starts and the selection
        // stays as it was.
        if (at < 0 || PointCount() >= kMaxPoints) return;
        points_.insert(points_.begin() + at, Pack(logical.x(), logical.y()));
        selected_ = at;
    }
    NotifySelected();
    captured_ = Qt::LeftButton;
    update();
}

void CCurveControl::RightDown(QPoint pos) {
    selected_ = HitTest(pos);
    if (selected_ < 0) {
        update();
        return;
    }
    last_ = pos;
    // Where an axis has more units than pixels, following the pointer would skip values. With 1000
    // units over 200 pixels a pixel is worth 5 units; in fine mode it moves the point by 1.
    fineX_ = width() < int64_t(xMax_) - xMin_;
    fineY_ = height() < int64_t(yMax_) - yMin_;
    NotifySelected();
    captured_ = Qt::RightButton;
    update();
}

// Pins point 0 to xMin_ and keeps the others at least one unit from their neighbours: between
// points at 10 and 20, a wanted x of 25 becomes 19.
int CCurveControl::NeighbourLimitedX(int index, int x) const {
    if (index == 0) x = xMin_;
    if (index > 0 && x <= PointX(index - 1)) x = PointX(index - 1) + 1;
    if (index < PointCount() - 1 && x >= PointX(index + 1)) x = PointX(index + 1) - 1;
    return x;
}

void CCurveControl::MoveSelected(int x, int y) {
    if (selected_ < 0) return;
    points_[size_t(selected_)] = Pack(NeighbourLimitedX(selected_, x), y);
    NotifySelected();
}

bool CCurveControl::DeletePoint(int index) {
    // Also turns away -1, so callers can pass the result of HitTest or selected_ unchecked.
    if (index <= 0 || index >= PointCount()) return false; // point 0 stays
    points_.erase(points_.begin() + index);
    selected_ = -1;
    update();
    emit EditEnded();
    return true;
}

void CCurveControl::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        LeftDown(pos);
    else if (event->button() == Qt::RightButton)
        RightDown(pos);
}

void CCurveControl::mouseMoveEvent(QMouseEvent* event) {
    if (captured_ == Qt::NoButton) return;
    QPoint pos = event->position().toPoint();
    // Qt keeps sending moves to the pressed widget when the pointer leaves it; clamping holds the
    // point within the axis ranges.
    pos = {std::clamp(pos.x(), 0, width()), std::clamp(pos.y(), 0, height())};
    QPoint logical = ToLogical(pos);
    int x = logical.x(), y = logical.y();
    if (selected_ >= 0) {
        if (fineX_) x = PointX(selected_) + (pos.x() - last_.x());
        // The difference is reversed because moving up lowers the device y but raises the value.
        if (fineY_) y = PointY(selected_) + (last_.y() - pos.y());
    }
    last_ = pos;
    MoveSelected(x, y);
    update();
}

void CCurveControl::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button does not end the drag. The release after a deleting double click is
    // ignored too, since that press captured nothing.
    if (event->button() != captured_) return;
    captured_ = Qt::NoButton;
    if (event->button() == Qt::LeftButton) {
        emit EditEnded();
    } else {
        fineX_ = fineY_ = false;
    }
}

void CCurveControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second left press of a double click deletes; it neither selects nor inserts.
    // Any other button's second press is an ordinary press.
    if (event->button() == Qt::LeftButton)
        DeletePoint(HitTest(event->position().toPoint()));
    else
        mousePressEvent(event);
}

void CCurveControl::keyPressEvent(QKeyEvent* event) {
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = 1;
        break;
    case Qt::Key_Down:
        dy = -1;
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        DeletePoint(selected_);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!AxesUsable() || PointCount() == 0) return;
    if (selected_ < 0 || (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Left / Ctrl+Right walk the points; any arrow first selects point 0.
        int next = selected_ < 0 ? 0 : std::clamp(selected_ + dx, 0, PointCount() - 1);
        selected_ = next;
        NotifySelected();
        update();
        return;
    }
    // One logical unit, never further out of the axis range, within the neighbours.
    int x = PointX(selected_) + dx, y = PointY(selected_) + dy;
    // Takes back only a step that leads further out: at xMax_ 127, a step right gives 128 and
    // returns to 127, while a point already outside can still step back in.
    if ((dx > 0 && x > xMax_) || (dx < 0 && x < xMin_)) x -= dx;
    if ((dy > 0 && y > yMax_) || (dy < 0 && y < yMin_)) y -= dy;
    MoveSelected(x, y);
    update();
}

void CCurveControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The selected marker is filled black only while the widget has the focus, so a change of
    // focus needs a repaint.
    update();
}

void CCurveControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CCurveControl::PaintGrid(QPainter& painter) const {
    const int top = DeviceY(yMax_), bottom = DeviceY(yMin_);
    const int left = DeviceX(xMin_), right = DeviceX(xMax_);
    bool keyLine = false;
    painter.setPen(QPen(kGridColour, 0));
    if (xStep_ > 0) {
        // The 64-bit counter keeps the last addition from overflowing when xMax_ is close to the
        // largest int.
        for (int64_t x = xMin_; x < xMax_; x += xStep_) {
            // Holds only if a grid line falls exactly on 60, as it does counting by 12 from 0. The
            // red line is drawn after the loops so that grey lines do not cover it.
            if (x == 60 && xStep_ == 12) keyLine = true;
            painter.drawLine(DeviceX(int(x)), top, DeviceX(int(x)), bottom);
        }
    }
    if (yStep_ > 0) {
        for (int64_t y = yMin_; y < yMax_; y += yStep_)
            painter.drawLine(left, DeviceY(int(y)), right, DeviceY(int(y)));
    }
    painter.setPen(QPen(kRedLineColour, 0));
    if (keyLine) painter.drawLine(DeviceX(60), top, DeviceX(60), bottom);
    painter.drawLine(left, DeviceY(0), right, DeviceY(0));
}

void CCurveControl::PaintCurve(QPainter& painter) const {
    painter.setPen(QPen(Qt::black, 0));
    const bool showSelection = hasFocus();
    for (int i = 0; i < PointCount() && PointX(i) <= xMax_; ++i) {
        QPoint p = ToDevice(PointX(i), PointY(i));
        painter.setBrush(showSelection && i == selected_ ? Qt::black : Qt::white);
        painter.drawEllipse(QRect(p.x() - kMarkerHalf, p.y() - kMarkerHalf, 2 * kMarkerHalf - 1,
                                  2 * kMarkerHalf - 1));
    }
    if (points_.empty()) return;
    QPoint from = ToDevice(PointX(0), PointY(0));
    // The segment to the first point beyond xMax_ is still drawn and the clip cuts it at the edge.
    // With xMax_ 100 and points at 0, 80, 120 and 150, drawing stops after the line to 120 and
    // there is no hold line.
    bool reachedAll = PointX(0) <= xMax_;
    for (int i = 1; i < PointCount() && reachedAll; ++i) {
        QPoint to = ToDevice(PointX(i), PointY(i));
        painter.drawLine(from, to);
        from = to;
        reachedAll = PointX(i) <= xMax_;
    }
    if (!reachedAll) return;
    // Beyond the last point the curve keeps the last point's value.
    painter.setPen(QPen(kHoldLineColour, 0, Qt::DotLine));
    painter.drawLine(from, QPoint(DeviceX(xMax_), from.y()));
}

void CCurveControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setClipRect(rect());
    PaintGrid(painter);
    PaintCurve(painter);
}

} // namespace hx::ui
