// CCurveControl: the editor's breakpoint graph. It draws a polyline of integer points over
// a grid and lets the user shape it: a left click on empty graph inserts a point, a left
// drag moves the point under the mouse within its neighbours' limits, a right drag moves it
// one unit per pixel where a pixel spans more than one unit (fine mode), a double click
// deletes it (never point 0), and with the keyboard focus the arrow keys move the selected
// point one unit and Delete removes it. Points are packed 32-bit values: y (output) in the
// high 16 bits, x (input) in the low 16 bits, both signed (x unsigned on request).
//
// Logical x runs from the x minimum at the left edge to the x maximum at the right edge,
// logical y from the y maximum at the top edge to the y minimum at the bottom edge; both
// map linearly to the widget's pixels, rounded to the nearest unit or pixel.
#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

namespace hx::ui {

class CCurveControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPoints = 30000;

    explicit CCurveControl(QWidget* parent = nullptr);

    static constexpr uint32_t Pack(int x, int y) {
        return (uint32_t(uint16_t(y)) << 16) | uint32_t(uint16_t(x));
    }
    static constexpr int UnpackX(uint32_t point) { return int16_t(point & 0xFFFFu); }
    static constexpr int UnpackY(uint32_t point) { return int16_t(point >> 16); }

    // The axes: minimum, maximum and grid step (0: no grid lines on that axis).
    void SetXRange(int min, int max, int step);
    void SetYRange(int min, int max, int step);
    int XMin() const { return xMin_; }
    int XMax() const { return xMax_; }
    int XStep() const { return xStep_; }
    int YMin() const { return yMin_; }
    int YMax() const { return yMax_; }
    int YStep() const { return yStep_; }

    // The points, in order. New points of SetPointCount are (0, 0); SetPoint past the end
    // grows the array; a negative index changes nothing.
    int PointCount() const { return int(points_.size()); }
    const std::vector<uint32_t>& Points() const { return points_; }
    void SetPoints(std::vector<uint32_t> points);
    void SetPointCount(int count);
    void SetPoint(int index, int x, int y) { SetPointRaw(index, Pack(x, y)); }
    void SetPointRaw(int index, uint32_t packed);
    uint32_t PointRaw(int index) const { return points_.at(size_t(index)); }
    int PointX(int index) const {
        uint32_t p = PointRaw(index);
        return unsignedX_ ? int(p & 0xFFFFu) : UnpackX(p);
    }
    int PointY(int index) const { return UnpackY(PointRaw(index)); }
    void Clear() { SetPoints({}); }

    // Whether x is read as unsigned (0..65535, as envelope times are) instead of signed.
    void SetUnsignedX(bool on) {
        unsignedX_ = on;
        update();
    }

    // The point being edited, or -1.
    int SelectedPoint() const { return selected_; }
    void SetSelectedPoint(int index);

    // The mapping at the present size and axes.
    QPoint ToDevice(int x, int y) const;
    QPoint ToLogical(QPoint device) const;
    // The first point whose 6 x 6 marker box holds the device position, or -1.
    int HitTest(QPoint device) const;
    // Where a point at logical x goes: -1 if a point already has that x.
    int InsertionIndex(int x) const;

    QSize sizeHint() const override { return {300, 140}; }
    QSize minimumSizeHint() const override { return {60, 40}; }

signals:
    // A point was selected, inserted or moved (the coordinate text shows it).
    void PointEdited(int x, int y);
    // A left-button edit ended or a point was deleted (the coordinate text empties).
    void EditEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // With the focus the selected point is drawn filled.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int DeviceX(int x) const;
    int DeviceY(int y) const;
    bool AxesUsable() const { return xMin_ != xMax_ && yMin_ != yMax_; }
    void LeftDown(QPoint pos);
    void RightDown(QPoint pos);
    void MoveSelected(int x, int y);
    // Point 0 keeps the x minimum; the others stay strictly between their neighbours.
    int NeighbourLimitedX(int index, int x) const;
    bool DeletePoint(int index);
    void NotifySelected();
    void PaintGrid(class QPainter& painter) const;
    void PaintCurve(class QPainter& painter) const;

    int xMin_ = 0, xMax_ = 100, xStep_ = 10;
    int yMin_ = 0, yMax_ = 100, yStep_ = 10;
    std::vector<uint32_t> points_;
    int selected_ = -1;
    Qt::MouseButton captured_ = Qt::NoButton;
    QPoint last_;
    bool fineX_ = false, fineY_ = false;
    bool unsignedX_ = false;
};

} // namespace hx::ui
