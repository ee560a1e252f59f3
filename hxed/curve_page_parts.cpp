/*
 * Builds the widgets that sit around a curve control and keeps a column of axis labels lined up
 * with the graph beside it. The Make functions return widgets owned by the given parent, named
 * from a number. AxisLabels stores each label with its fraction and lays them out by hand in
 * Place. Place runs again whenever the column, the graph or a widget between the graph and the
 * common parent moves or resizes.
 */
#include "hxed/curve_page_parts.h"

#include "uikit/curve_control.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hx::ed {
namespace {

// Gives a null icon when the picture cannot be loaded; MakeZoomButton tests for that and shows its
// text instead.
QIcon SvgIcon(const QString& path, int size) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return QIcon();
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels, so it is cleared before the picture is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    return QIcon(pixmap);
}

} // namespace

QToolButton* MakeZoomButton(bool zoomIn, int id, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setIcon(SvgIcon(
        zoomIn ? QStringLiteral(":/hxed/zoom.svg") : QStringLiteral(":/hxed/unzoom.svg"), 20));
    b->setIconSize(QSize(20, 20));
    b->setText(zoomIn ? QStringLiteral("ZOOM") : QStringLiteral("UNZOOM"));
    b->setToolTip(zoomIn ? QStringLiteral("Zoom in") : QStringLiteral("Zoom out"));
    b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    b->setAutoRaise(false);
    return b;
}

QWidget* MakeFramedCurve(int id, ui::CCurveControl*& curve, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    curve = new ui::CCurveControl(frame);
    curve->setObjectName(QStringLiteral("edit%1").arg(id));
    layout->addWidget(curve);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return frame;
}

QLabel* MakeStatic(const QString& text, int id, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (id != 0) label->setObjectName(QStringLiteral("static%1").arg(id));
    return label;
}

AxisLabels::AxisLabels(QWidget* graph, QWidget* parent) : QWidget(parent), graph_(graph) {
    // A move event is sent only to the widget that moves within its own parent, so the frame
    // around the graph must be watched too. The walk stops below parent.
    for (QWidget* w = graph; w && w != parent; w = w->parentWidget())
        w->installEventFilter(this); // the graph and its frame move and resize
}

bool AxisLabels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) Place();
    return QWidget::eventFilter(watched, event);
}

void AxisLabels::moveEvent(QMoveEvent*) {
    Place();
}

void AxisLabels::Add(QLabel* label, double fraction) {
    label->setParent(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels_.append({label, fraction});
    updateGeometry();
    Place();
}

QSize AxisLabels::sizeHint() const {
    int w = 0, h = 0;
    for (const auto& [label, fraction] : labels_) {
        w = std::max(w, label->sizeHint().width());
        h += label->sizeHint().height();
    }
    // The sample text sets a least width, so a column with short labels does not become narrower
    // than that.
    return {std::max(w, fontMetrics().horizontalAdvance(QStringLiteral("+200%"))), h};
}

void AxisLabels::resizeEvent(QResizeEvent*) {
    Place();
}

void AxisLabels::Place() {
    // The graph is not a child of this column, so its top edge is converted through global
    // coordinates.
    const int top = mapFromGlobal(graph_->mapToGlobal(QPoint(0, 0))).y();
    for (const auto& [label, fraction] : labels_) {
        int h = label->sizeHint().height();
        // With the graph's top at 20, its height 300, fraction 0.5 and a label 16 high, y is 20 +
        // 150 - 8 = 162, which puts the label's centre on 170.
        int y = top + int(fraction * graph_->height()) - h / 2;
        // The inner max keeps the upper limit from falling below 0 when the column is shorter than
        // the label, as clamp needs ordered limits.
        label->setGeometry(0, std::clamp(y, 0, std::max(0, height() - h)), width(), h);
    }
}

} // namespace hx::ed
