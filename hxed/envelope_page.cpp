/*
 * Edits an amplitude envelope as a curve over time, with fields for level, release time and a
 * linear first stage. Load copies the envelope into the members and the curve, picks a zoom that
 * fits, and fills the fields. Store takes the same path backwards and reports whether the field
 * checks passed. Between the two, edits live only in the controls, so the envelope does not change
 * until Store is called.
 */
#include "hxed/envelope_page.h"

#include "hxed/curve_page_parts.h"
#include "objects/envelope.h"
#include "uikit/curve_control.h"
#include "uikit/field_exchange.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hx::ed {
namespace {

// The highest index used with kZoomLevels; Zoom, ZoomOut and Load all stop at it.
constexpr int kLastZoom = 7;

QLineEdit* NumberEdit(int id, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edit%1").arg(id));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(70);
    return e;
}

// The largest power of ten below the level, at least 1.
int TimeGridStep(int level) {
    // The comparison is strict: level 1000 gives step 100, level 1001 gives 1000, and levels up to
    // 10 give 1.
    int step = 1;
    while (step * 10 < level)
        step *= 10;
    return step;
}

} // namespace

CEnvelopePage::CEnvelopePage(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Amplitude Envelope"));
    zoomButton_ = MakeZoomButton(true, 418, this);
    unzoomButton_ = MakeZoomButton(false, 419, this);
    linearBox_ = new QCheckBox(QStringLiteral("Linear first stage"), this);
    linearBox_->setObjectName(QStringLiteral("check380"));
    releaseEdit_ = NumberEdit(199, this);
    levelEdit_ = NumberEdit(467, this);
    QWidget* graph = MakeFramedCurve(417, curve_, this);
    coordinates_ = MakeStatic(QString(), 456, this);
    coordinates_->setAlignment(Qt::AlignCenter);
    range_ = MakeStatic(QString(), 426, this);
    range_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* middle = MakeStatic(QString(), 425, this);
    middle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // The level axis: +10 dB at the top, the 0 dB line a seventh of the way down.
    auto* levels = new AxisLabels(curve_, this);
    levels->Add(MakeStatic(QStringLiteral("+10 dB"), 0, levels), 0.0);
    levels->Add(MakeStatic(QStringLiteral("0 dB"), 0, levels), 10.0 / 70.0);
    levels->Add(MakeStatic(QStringLiteral("-60 dB"), 0, levels), 1.0);

    auto* under = new QHBoxLayout;
    auto* zero = MakeStatic(QStringLiteral("0"), 0, this);
    zero->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    under->addWidget(zero, 1);
    under->addWidget(middle, 1);
    under->addWidget(range_, 1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(coordinates_, 0, 1);
    // The label column spans all three rows while the graph has only the middle one. This leaves
    // room for the top and bottom labels to stand half outside the graph's edges.
    grid->addWidget(levels, 0, 0, 3, 1);
    grid->addWidget(graph, 1, 1);
    grid->addLayout(under, 2, 1);
    grid->setRowStretch(1, 1);

    auto* zoom = new QHBoxLayout;
    zoom->addWidget(zoomButton_);
    zoom->addWidget(unzoomButton_);
    zoom->addStretch();
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Level (dB)"), levelEdit_);
    fields->addRow(QStringLiteral("Release (ms)"), releaseEdit_);
    auto* side = new QVBoxLayout;
    side->addLayout(zoom);
    side->addSpacing(8);
    side->addLayout(fields);
    side->addWidget(linearBox_);
    side->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addSpacing(6);
    layout->addLayout(side);

    connect(zoomButton_, &QToolButton::clicked, this, &CEnvelopePage::ZoomIn);
    connect(unzoomButton_, &QToolButton::clicked, this, &CEnvelopePage::ZoomOut);
    // The level is shown with its sign, as in (250,+6) or (250,-6); the text goes away when the
    // edit ends.
    connect(curve_, &ui::CCurveControl::PointEdited, this,
            [this](int x, int y) { coordinates_->setText(QString::asprintf("(%d,%+d)", x, y)); });
    connect(curve_, &ui::CCurveControl::EditEnded, coordinates_, &QLabel::clear);

    // Gives the time axis and its range text a valid state before the first Load.
    Zoom(0);
    // The axis labels assume this span of 70 dB, with 0 dB at 10/70 from the top; a change here
    // needs new label fractions.
    curve_->SetYRange(-60, 10, 10);
    curve_->SetUnsignedX(true); // times run to 65535 ms
}

void CEnvelopePage::Zoom(int index) {
    // Clamped because the index goes straight into kZoomLevels.
    zoomIndex_ = std::clamp(index, 0, kLastZoom);
    int level = kZoomLevels[zoomIndex_];
    curve_->SetXRange(0, level, TimeGridStep(level));
    double seconds = level * 0.001;
    // Level 1500 reads 1.500s; from 1000 seconds on two decimals are shown, so 2000000 reads
    // 2000.00s.
    range_->setText(QString::asprintf(seconds >= 1000 ? "%.2fs" : "%.3fs", seconds));
}

void CEnvelopePage::ZoomIn() {
    // Lower indexes show a shorter time span, so zooming in counts down and stops at 0.
    if (zoomIndex_ > 0) Zoom(zoomIndex_ - 1);
}

void CEnvelopePage::ZoomOut() {
    if (zoomIndex_ < kLastZoom) Zoom(zoomIndex_ + 1);
}

// Serves both directions: the exchange object decides whether members go to the controls or come
// from them. A field added here is therefore carried by both Load and Store.
void CEnvelopePage::Exchange(ui::FieldExchange& dx) {
    dx.Check(linearBox_, linearFirstStage_);
    dx.Int(releaseEdit_, releaseMs_);
    dx.Int(levelEdit_, level_);
}

void CEnvelopePage::Load(const CEnvelope& envelope, int level) {
    level_ = level;
    releaseMs_ = envelope.ReleaseMs();
    linearFirstStage_ = envelope.IsLinear(0) ? 1 : 0;

    int count = envelope.PointCount();
    if (count > 1) {
        // Stands when the search below finds no level shorter than the envelope.
        Zoom(0);
        int last = envelope.PointTime(count - 1);
        // Searches down from the widest zoom for the first level that is too short, then takes the
        // one above it. If the levels began 100, 200, 500, a last point at 300 would stop at n =
        // 2, because 200 < 300, and show 500. This relies on kZoomLevels rising. An envelope
        // longer than every level gets the last one.
        for (int n = kLastZoom; n >= 1; --n) {
            if (kZoomLevels[n - 1] < last) {
                Zoom(n);
                break;
            }
        }
    } else {
        // With fewer than two points there is no length to fit, so a fixed middle zoom is used.
        Zoom(4);
    }

    curve_->SetPoints(envelope.Points()); // both pack time low and level high
    coordinates_->clear();

    // Runs last because it shows the members set above.
    ui::FieldExchange dx(ui::FieldExchange::Direction::ToControls);
    Exchange(dx);
}

bool CEnvelopePage::Store(CEnvelope& envelope, int& level) {
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    // Must be registered before Exchange, which is where a failing check raises its message.
    dx.BeforeMessage([this] { emit FieldCheckFailing(); });
    Exchange(dx);
    // The level and the envelope are written even when a check failed, so the caller has to look
    // at the returned value.
    level = level_;
    envelope.SetReleaseMs(releaseMs_);
    envelope.SetLinear(0, linearFirstStage_ != 0);
    envelope.SetPoints(curve_->Points()); // both pack time low and level high
    // Refreshed on each Store, so it describes the latest attempt.
    failedField_ = dx.FailedField();
    return !dx.Failed();
}

void CEnvelopePage::EnableControls(bool enable) {
    // Covers the three fields only; the curve and the zoom buttons keep their state.
    for (QWidget* w : std::initializer_list<QWidget*>{linearBox_, releaseEdit_, levelEdit_})
        w->setEnabled(enable);
}

} // namespace hx::ed
