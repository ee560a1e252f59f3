/*
 * Shows a list of routings beside the curve of the selected one and edits both in a working copy.
 * The base class does all the work through four virtual functions (Count, Item, Append, Remove),
 * and the two derived pages supply the list behind them. Curve edits live in the curve control
 * until StoreCurve writes them to routing current_, so that call has to come before another
 * routing is shown or the page is stored. FillList and ShowRouting then rebuild the display from
 * the working copy.
 */
#include "hxed/routing_pages.h"

#include "hxed/add_routing_dialog.h"
#include "hxed/curve_page_parts.h"
#include "objects/routing_item.h"
#include "platform/prompts.h"
#include "uikit/curve_control.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace hx::ed {
namespace {

// The percent scales of the key page's duration destinations.
constexpr int kZoomLevels[] = {100, 200, 500, 1000, 2000, 5000, 10000};
// The last valid index into kZoomLevels; it must change along with the table.
constexpr int kLastZoom = 6;

// A code with its text. The dialog returns the code, and Add puts it in the routing as its source
// or destination.
struct Choice {
    int code;
    const char* name; // in the Add New Routing dialog
};
// In the order the dialog offers them.
constexpr Choice kKeySources[] = {{2, "Velocity"}, {1, "Key Number"}, {3, "Controller"}};
// The codes must agree with the cases of DestinationText and with the CNoteOnRoutingItem constants
// tested below.
constexpr Choice kKeyDestinations[] = {{1, "Volume"},
                                       {2, "Pitch"},
                                       {3, "Amp Env Level"},
                                       {4, "Amp Env Dur"},
                                       {5, "Amp Env Hold Level"},
                                       {6, "Amp Env Release Dur"}};
constexpr Choice kContinuousSources[] = {
    {3, "Controller"}, {5, "Channel Aftertouch"}, {4, "Pitch Wheel"}};
constexpr Choice kContinuousDestinations[] = {{1, "Volume"}, {2, "Pitch"}};

// True for the destinations that act on one numbered envelope stage; Add converts the stage number
// for these.
bool NamesStage(int destination) {
    return destination == CNoteOnRoutingItem::kEnvLevel ||
           destination == CNoteOnRoutingItem::kEnvDuration;
}

// True for the destinations with a percent scale from 0 up that can be zoomed.
bool IsDuration(int destination) {
    return destination == CNoteOnRoutingItem::kEnvDuration ||
           destination == CNoteOnRoutingItem::kEnvRelease;
}

// Code 3 is valid on both pages, 1 and 2 only on the key page, 4 and 5 only on the continuous
// page. Any other pairing gives "Error!" in the list line.
QString SourceText(bool keyPage, int source, int controller) {
    if (source == 3) return QString::asprintf("Controller %d", controller);
    if (keyPage && source == 1) return QStringLiteral("Key Number");
    if (keyPage && source == 2) return QStringLiteral("Velocity");
    if (!keyPage && source == 4) return QStringLiteral("Pitch Wheel");
    if (!keyPage && source == 5) return QStringLiteral("Channel Aftertouch");
    return QStringLiteral("Error!");
}

// Volume and pitch are common to both pages; the envelope destinations exist on the key page
// alone. Segments count from 0 and are shown from 1, so segment 0 of code 3 reads "AmpEnvLevel 1".
QString DestinationText(bool keyPage, int destination, int segment) {
    switch (destination) {
    case 1:
        return QStringLiteral("Volume");
    case 2:
        return QStringLiteral("Pitch");
    }
    if (!keyPage) return QStringLiteral("Error!");
    switch (destination) {
    case 3:
        return QString::asprintf("AmpEnvLevel %d", segment + 1);
    case 4:
        return QString::asprintf("AmpEnvDur %d", segment + 1);
    case 5:
        return QStringLiteral("AmpEnvHoldLevel");
    case 6:
        return QStringLiteral("AmpEnvReleaseDur");
    }
    return QStringLiteral("Error!");
}

// The largest power of ten below the level, searched from 10000 down.
int PercentGridStep(int level) {
    // A step equal to the level is divided once more, so 100 gives 10 and not one single interval.
    // For 2000 the search stops at 1000, for 200 at 100.
    int step = 10000;
    while (step > 1 && step >= level)
        step /= 10;
    return step;
}

// Values carry their sign, as in "+10dB" or "-60dB". The zero at the foot of a duration scale on
// the key page is written bare.
QString AxisText(bool keyPage, int value, const QString& unit) {
    if (keyPage && value == 0) return QStringLiteral("0");
    return QString::asprintf("%+d", value) + unit;
}

} // namespace

// The numbers in ids only end up in object names and have no effect on behaviour. The base
// constructor must not call Count or Item, since the derived page and its working copy do not
// exist yet; the list stays empty until Load.
CRoutingPageBase::CRoutingPageBase(const Layout& ids, bool keyPage, QWidget* parent)
    : QWidget(parent), keyPage_(keyPage),
      runDialog_([](CAddRoutingDialog& d) { return d.exec() == QDialog::Accepted; }) {
    setWindowTitle(QString::fromLatin1(ids.title));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list%1").arg(ids.list));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setObjectName(QStringLiteral("button%1").arg(ids.add));
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    delete_->setObjectName(QStringLiteral("button%1").arg(ids.remove));
    QWidget* graph = MakeFramedCurve(ids.graph, curve_, this);
    zoom_ = MakeZoomButton(true, ids.zoom, this);
    unzoom_ = MakeZoomButton(false, ids.unzoom, this);
    coordinates_ = MakeStatic(QString(), ids.coordinates, this);
    coordinates_->setAlignment(Qt::AlignCenter);

    auto* axis = new AxisLabels(curve_, this);
    top_ = MakeStatic(QString(), ids.top, axis);
    bottom_ = MakeStatic(QString(), ids.bottom, axis);
    axis->Add(top_, 0.0);
    axis->Add(bottom_, 1.0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    auto* left = new QVBoxLayout;
    left->addWidget(MakeStatic(QString::fromLatin1(ids.caption), 0, this));
    left->addWidget(list_, 1);
    left->addLayout(buttons);

    auto* heading = new QHBoxLayout;
    heading->addWidget(coordinates_, 1);
    heading->addWidget(zoom_);
    heading->addWidget(unzoom_);
    auto* under = new QHBoxLayout;
    under->addWidget(MakeStatic(QStringLiteral("1"), 0, this));
    under->addStretch();
    under->addWidget(MakeStatic(QStringLiteral("127"), 0, this));
    auto* right = new QGridLayout;
    right->setHorizontalSpacing(4);
    right->setVerticalSpacing(2);
    right->addLayout(heading, 0, 1);
    right->addWidget(axis, 0, 0, 3, 1);
    right->addWidget(graph, 1, 1);
    right->addLayout(under, 2, 1);
    right->setRowStretch(1, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addSpacing(6);
    layout->addLayout(right, 3);
    // The longest line the page can show fits without scrolling.
    const QString longest = keyPage ? QStringLiteral("Controller 127 to AmpEnvReleaseDur")
                                    : QStringLiteral("Channel Aftertouch to Volume");
    list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(longest) +
                           2 * list_->frameWidth() + 12);

    // Only a duration destination on the key page enables the zoom buttons, so on the continuous
    // page they stay disabled for good.
    zoom_->setEnabled(false);
    unzoom_->setEnabled(false);
    // This range is final for the continuous page; ShowRouting sets the key page's own range for
    // each routing.
    curve_->SetXRange(1, 127, 10);

    connect(list_, &QListWidget::itemSelectionChanged, this, &CRoutingPageBase::SelectionChanged);
    connect(add_, &QPushButton::clicked, this, &CRoutingPageBase::Add);
    connect(delete_, &QPushButton::clicked, this, &CRoutingPageBase::Delete);
    connect(zoom_, &QToolButton::clicked, this, &CRoutingPageBase::ZoomIn);
    connect(unzoom_, &QToolButton::clicked, this, &CRoutingPageBase::ZoomOut);
    // The coordinates are shown while a point is being edited and cleared when the edit ends.
    connect(curve_, &ui::CCurveControl::PointEdited, this,
            [this](int x, int y) { coordinates_->setText(QString::asprintf("(%d,%d)", x, y)); });
    connect(curve_, &ui::CCurveControl::EditEnded, coordinates_, &QLabel::clear);
}

void CRoutingPageBase::EnableControls(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{add_, delete_, list_})
        w->setEnabled(enable);
}

// The curve on screen belongs to the old list. With current_ at -1, StoreCurve cannot write it
// into the new one.
void CRoutingPageBase::Reload() {
    current_ = -1;
    FillList(0);
    ShowRouting(0);
}

QString CRoutingPageBase::LineText(const CRoutingItem& item) const {
    return SourceText(keyPage_, item.Source(), item.Controller()) + QStringLiteral(" to ") +
           DestinationText(keyPage_, item.Destination(), item.Segment());
}

// Rebuilds every line and selects one; an index out of range selects none. If the signals were not
// blocked, clearing and selecting would run SelectionChanged, which would store the visible curve
// under current_ even though the rows may just have shifted.
void CRoutingPageBase::FillList(int select) {
    QSignalBlocker quiet(list_); // filling is no selection by the user
    list_->clear();
    for (int i = 0; i < Count(); ++i)
        list_->addItem(LineText(*Item(i)));
    if (select >= 0 && select < Count()) list_->setCurrentRow(select);
}

// The only place where an edited curve reaches the working copy. It does nothing when no routing
// is shown.
void CRoutingPageBase::StoreCurve() {
    if (current_ < 0 || current_ >= Count()) return;
    Item(current_)->SetCurve(curve_->Points());
}

// Replaces the visible curve without saving it, so callers that want to keep the edits call
// StoreCurve first. An index outside the list, including 0 in an empty one, clears the graph.
void CRoutingPageBase::ShowRouting(int index) {
    coordinates_->clear();
    if (index < 0 || index >= Count()) {
        current_ = -1;
        curve_->Clear();
        return;
    }
    current_ = index;
    const CRoutingItem& item = *Item(index);
    // With key number as the source the grid steps by 12, one octave; other sources use 10.
    if (keyPage_) curve_->SetXRange(0, 127, item.Source() == CNoteOnRoutingItem::kKey ? 12 : 10);
    // The labels read their numbers back from the curve control, so the range must be set before
    // them. An unknown destination leaves the previous axis and labels as they were.
    if (SetYAxis(item.Destination()))
        SetAxisLabels();
    else
        UserPrompts().Show("Internal error: unexpected dest code", Icon::Exclamation);
    curve_->SetPoints(item.Curve());
}

// Sets the vertical range, unit and zoom buttons for a destination and returns false for one the
// page does not know. Volume, for example, runs from -60 to 10 dB in steps of 10, pitch from -100
// to 100 % in steps of 100.
bool CRoutingPageBase::SetYAxis(int destination) {
    bool level = destination == CNoteOnRoutingItem::kVolume ||
                 (keyPage_ && (destination == CNoteOnRoutingItem::kEnvLevel ||
                               destination == CNoteOnRoutingItem::kEnvHoldLevel));
    if (level || destination == CNoteOnRoutingItem::kPitch) {
        curve_->SetYRange(level ? -60 : -100, level ? 10 : 100, level ? 10 : 100);
        unit_ = level ? QStringLiteral("dB") : QStringLiteral("%");
        if (keyPage_) {
            zoom_->setEnabled(false);
            unzoom_->setEnabled(false);
        }
        return true;
    }
    if (!keyPage_ || !IsDuration(destination)) return false;
    unit_ = QStringLiteral("%");
    // A duration starts at index 1, a scale of 0 to 200 % with 100 % in the middle. There is a
    // level on either side, so both buttons can be enabled. The zoom is not remembered from one
    // routing to the next.
    zoomIndex_ = 1;
    SetZoomedAxis();
    zoom_->setEnabled(true);
    unzoom_->setEnabled(true);
    return true;
}

// Needs zoomIndex_ within 0 to kLastZoom; ZoomIn and ZoomOut keep it there. Index 2 gives 0 to 500
// with a step of 100.
void CRoutingPageBase::SetZoomedAxis() {
    int level = kZoomLevels[zoomIndex_];
    curve_->SetYRange(0, level, PercentGridStep(level));
}

void CRoutingPageBase::SetAxisLabels() {
    bottom_->setText(AxisText(keyPage_, curve_->YMin(), unit_));
    top_->setText(AxisText(keyPage_, curve_->YMax(), unit_));
}

// The old curve is saved before ShowRouting moves current_ and overwrites the control. A change
// that leaves nothing selected is ignored, and the graph stays as it is.
void CRoutingPageBase::SelectionChanged() {
    int row = list_->currentRow();
    if (row < 0 || list_->selectedItems().isEmpty()) return;
    StoreCurve();
    ShowRouting(row);
}

void CRoutingPageBase::Add() {
    using Choices = std::span<const Choice>;
    Choices sources = keyPage_ ? Choices(kKeySources) : Choices(kContinuousSources);
    Choices destinations = keyPage_ ? Choices(kKeyDestinations) : Choices(kContinuousDestinations);
    CAddRoutingDialog dialog(this);
    for (const Choice& c : sources)
        dialog.AddSource(QString::fromLatin1(c.name), c.code);
    for (const Choice& c : destinations)
        dialog.AddDestination(QString::fromLatin1(c.name), c.code);
    // Everything up to here works on the dialog alone, so Cancel leaves the list and the curve
    // untouched.
    if (!runDialog_(dialog)) return;

    CRoutingItem fields;
    fields.SetSource(dialog.Source());
    fields.SetDestination(dialog.Destination());
    fields.SetController(dialog.ControllerNumber());
    // The dialog counts stages from 1, the routing its breakpoints from 0.
    fields.SetSegment(NamesStage(dialog.Destination()) ? dialog.Stage() - 1 : dialog.Stage());
    // A routing counts as a duplicate when source, destination, controller and segment all match;
    // the curve is not compared. Controller 7 and controller 10 may therefore both drive the
    // volume.
    for (int i = 0; i < Count(); ++i) {
        const CRoutingItem& other = *Item(i);
        if (other.Source() == fields.Source() && other.Destination() == fields.Destination() &&
            other.Controller() == fields.Controller() && other.Segment() == fields.Segment()) {
            UserPrompts().Show("That routing is already in place.", Icon::Exclamation);
            return;
        }
    }
    // A new curve has a single point at x = 1, at 100 % for durations and at 0 for everything
    // else.
    bool percent = keyPage_ && IsDuration(fields.Destination());
    fields.SetCurve({ui::CCurveControl::Pack(1, percent ? 100 : 0)});
    // The visible curve is saved while current_ still names its routing; after that the new one is
    // appended at the end, selected and shown.
    StoreCurve();
    Append(fields);
    FillList(Count() - 1);
    ShowRouting(Count() - 1);
}

// The removed routing's curve goes with it, so nothing is stored first. The selection stays on the
// same row, or moves up one if the last row went: deleting row 2 of rows 0 to 2 selects row 1.
// Deleting the only row gives -1, which becomes 0 for ShowRouting and clears the graph because the
// list is empty.
void CRoutingPageBase::Delete() {
    int row = list_->currentRow();
    if (row < 0 || row >= Count() || list_->selectedItems().isEmpty()) return;
    Remove(row);
    int select = row < Count() ? row : row - 1;
    FillList(select);
    ShowRouting(std::max(select, 0));
}

// A lower index is a smaller range and thus a closer view. From 200 % one step leads to 100 %,
// index 0, where Zoom is disabled. The test at the top also covers direct calls that do not come
// from the button.
void CRoutingPageBase::ZoomIn() {
    if (!keyPage_ || zoomIndex_ < 1) return;
    --zoomIndex_;
    SetZoomedAxis();
    SetAxisLabels();
    zoom_->setEnabled(zoomIndex_ > 0);
    unzoom_->setEnabled(true);
}

// The counterpart of ZoomIn, up to index 6 and a range of 0 to 10000 %. Having just moved up,
// there is always a level to zoom back to, so Zoom is enabled without a test.
void CRoutingPageBase::ZoomOut() {
    if (!keyPage_ || zoomIndex_ >= kLastZoom) return;
    ++zoomIndex_;
    SetZoomedAxis();
    SetAxisLabels();
    unzoom_->setEnabled(zoomIndex_ < kLastZoom);
    zoom_->setEnabled(true);
}

// The two pages --------------------------------------------------------------------------

CNRoutingPage::CNRoutingPage(QWidget* parent)
    : CRoutingPageBase(
          {"Key Routings", "Active Key Routings", 458, 459, 460, 461, 464, 465, 466, 462, 463},
          true, parent) {}

// Assign fills the page's own list, and Reload then drops whatever was shown before and starts at
// the first routing.
void CNRoutingPage::Load(const CNoteOnRouting& list) {
    working_.Assign(list);
    Reload();
}

// Copies the working list out and cannot refuse, so the result is always true.
bool CNRoutingPage::Store(CNoteOnRouting& list) {
    list.Assign(working_);
    return true;
}

// Add supplies the new item and AssignFields fills it from the caller's local object.
void CNRoutingPage::Append(const CRoutingItem& fields) {
    working_.Add()->AssignFields(fields);
}

// The numbers follow the order of the Layout members: 309 names the list "list309", 305 and 306
// the Add and Delete buttons. The false selects the continuous sources and destinations throughout
// the base class.
CRoutingPage::CRoutingPage(QWidget* parent)
    : CRoutingPageBase({"Continuous Routings", "Active Continuous Routings", 309, 305, 306, 429,
                        437, 438, 451, 449, 450},
                       false, parent) {}

// The base cannot notice a changed working copy by itself, so Reload has to follow the assignment.
void CRoutingPage::Load(const CControllerRouting& list) {
    working_.Assign(list);
    Reload();
}

// The working copy stays in place, so the page can be edited further and stored again.
bool CRoutingPage::Store(CControllerRouting& list) {
    list.Assign(working_);
    return true;
}

// Add in the base class relies on the new item being the last one, since it then selects Count() -
// 1.
void CRoutingPage::Append(const CRoutingItem& fields) {
    working_.Add()->AssignFields(fields);
}

} // namespace hx::ed
