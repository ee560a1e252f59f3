// What the pages with a curve control share: the ZOOM / UNZOOM picture buttons, the graph in
// its sunken frame, and the column of axis labels beside it, each label centred on a line at
// a fraction of the graph's height (0 its top edge, 1 its bottom edge).
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace hx::ui {
class CCurveControl;
}

namespace hx::ed {

// A picture button: zoomIn gives "ZOOM", otherwise "UNZOOM"; its object name is "buttonID".
QToolButton* MakeZoomButton(bool zoomIn, int id, QWidget* parent);
// The curve control (object name "editID") inside a sunken frame, returned through curve.
QWidget* MakeFramedCurve(int id, ui::CCurveControl*& curve, QWidget* parent);
// A plain label with the object name "staticID" (id 0: no name).
QLabel* MakeStatic(const QString& text, int id, QWidget* parent);

class AxisLabels : public QWidget {
    Q_OBJECT
public:
    // graph: the widget whose edges the fractions refer to; the column should reach half a
    // label above and below it.
    AxisLabels(QWidget* graph, QWidget* parent);
    // The label's vertical centre goes to fraction x height, kept inside the column.
    void Add(QLabel* label, double fraction);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Place();
    QWidget* graph_;
    QList<QPair<QLabel*, double>> labels_;
};

} // namespace hx::ed
