// The "Key Routings" and "Continuous Routings" pages: list texts, axes and labels per source
// and destination, Add with its duplicate check, Delete, the percent zoom, curve edits kept
// across selections, and the round trip through a layer entry.
#include "qt_test.h"

#include "hxed/add_routing_dialog.h"
#include "hxed/routing_pages.h"
#include "objects/layer_params.h"
#include "uikit/curve_control.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <utility>
#include <vector>

namespace hx::test {
namespace {

using ed::CAddRoutingDialog;
using ed::CNRoutingPage;
using ed::CRoutingPage;
using ed::CRoutingPageBase;
using Points = std::vector<std::pair<int, int>>;

// Gives the tests of both routing pages one plain form for a routing, so that expected lists can
// be written as literals. MakeList turns such literals into the list type a page loads, the page
// is worked through its buttons, list and curve, and Routings turns the stored result back for
// comparison. The two list types share this form although their source codes differ. A curve edit
// lives in the curve control until StoreCurve or a change of line, so the tests call StoreCurve
// before Store.
struct Routing {
    int source, destination, controller, segment;
    Points curve;
};

// Puts points into the packed form the curve control and the routing items use, one 32-bit word
// per point, so they can be compared with Points() directly.
std::vector<uint32_t> Packed(const Points& points) {
    std::vector<uint32_t> p;
    for (auto [x, y] : points)
        p.push_back(PackWords(x, y));
    return p;
}

// The list type appears in no argument, so callers have to name it. An item is filled through the
// pointer from Add before the next Add is made, and no pointer is kept.
template <class List> List MakeList(const std::vector<Routing>& routings) {
    List list;
    for (const Routing& r : routings) {
        auto* item = list.Add();
        item->SetSource(r.source);
        item->SetDestination(r.destination);
        item->SetController(r.controller);
        item->SetSegment(r.segment);
        item->SetCurve(Packed(r.curve));
    }
    return list;
}

// The inverse of MakeList: reading back what it built gives equal routings, point order included.
template <class List> std::vector<Routing> Routings(const List& list) {
    std::vector<Routing> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto* item = list.GetItem(i);
        Points curve;
        for (int k = 0; k < item->CurveCount(); ++k)
            curve.emplace_back(item->CurveX(k), item->CurveY(k));
        out.push_back(
            {item->Source(), item->Destination(), item->Controller(), item->Segment(), curve});
    }
    return out;
}

// Compares the curve as well as the four codes. It has to be in Routing's own namespace, where
// std::vector's comparison finds it by argument-dependent lookup.
bool operator==(const Routing& a, const Routing& b) {
    return a.source == b.source && a.destination == b.destination && a.controller == b.controller &&
           a.segment == b.segment && a.curve == b.curve;
}
// Lets GoogleTest print a failed comparison in readable form; without it the bytes of the struct
// would be dumped.
std::ostream& operator<<(std::ostream& os, const Routing& r) {
    os << "{" << r.source << "," << r.destination << "," << r.controller << "," << r.segment
       << ", curve";
    for (auto [x, y] : r.curve)
        os << " (" << x << "," << y << ")";
    return os << "}";
}

QStringList Lines(const CRoutingPageBase& page) {
    QStringList lines;
    for (int i = 0; i < page.List()->count(); ++i)
        lines << page.List()->item(i)->text();
    return lines;
}

// Reads the highlighted line, not the list's current row, and gives -1 when nothing is
// highlighted. Tests compare it with CurrentIndex, the page's own idea of the routing being
// edited.
int SelectedLine(const CRoutingPageBase& page) {
    auto items = page.List()->selectedItems();
    return items.isEmpty() ? -1 : page.List()->row(items[0]);
}

// Answers the Add New Routing dialog by the names of its list items.
struct Answer {
    const char* source;
    const char* destination;
    // A null pointer here or in stage leaves that field of the dialog as it is.
    const char* controller = nullptr; // text typed into the controller number
    const char* stage = nullptr;
    bool ok = true;
};

// The match is exact because some names contain others, such as Volume-like short names beside
// longer ones; the check for one hit also catches a misspelt name in a test.
void Choose(QListWidget* list, const char* name) {
    auto found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    list->setCurrentItem(found[0]);
}

void AddThrough(CRoutingPageBase& page, const Answer& answer) {
    // The runner replaces showing the dialog, so nothing blocks. It takes the answer by value
    // because the page keeps the runner after this function has returned. The result is read after
    // accept instead of assumed, so an entry the dialog refuses counts as not added.
    page.SetDialogRunner([answer](CAddRoutingDialog& d) {
        Choose(d.Sources(), answer.source);
        Choose(d.Destinations(), answer.destination);
        if (answer.controller) d.ControllerEdit()->setText(QString::fromLatin1(answer.controller));
        if (answer.stage) d.StageEdit()->setText(QString::fromLatin1(answer.stage));
        if (!answer.ok) return false;
        d.accept();
        return d.result() == QDialog::Accepted;
    });
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
}

class RoutingPagesTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        keys_ = std::make_unique<CNRoutingPage>();
        continuous_ = std::make_unique<CRoutingPage>();
        for (QWidget* w :
             {static_cast<QWidget*>(keys_.get()), static_cast<QWidget*>(continuous_.get())}) {
            // The tests turn curve coordinates into pixels and click on them, so the pages need a
            // fixed size and have to be shown first.
            w->resize(470, 200);
            w->show();
        }
    }
    std::unique_ptr<CNRoutingPage> keys_;
    std::unique_ptr<CRoutingPage> continuous_;
};

TEST_F(RoutingPagesTest, ListTextsNameSourceAndDestination) {
    // Stages are stored from 0 and shown from 1: segment 1 reads AmpEnvLevel 2. The controller
    // number appears just for source 3. Source 4 is unknown on this page but is Pitch Wheel on the
    // continuous one, and an unknown code gives Error! in the text without a message.
    keys_->Load(MakeList<CNoteOnRouting>({{2, 3, 0, 1, {{1, 0}}},
                                          {1, 1, 0, 0, {{1, 0}}},
                                          {3, 4, 7, 0, {{1, 100}}},
                                          {2, 5, 0, 0, {{1, 0}}},
                                          {3, 6, 64, 0, {{1, 100}}},
                                          {4, 2, 0, 0, {{1, 0}}},
                                          {2, 9, 0, 0, {{1, 0}}}}));
    EXPECT_EQ(Lines(*keys_),
              (QStringList{"Velocity to AmpEnvLevel 2", "Key Number to Volume",
                           "Controller 7 to AmpEnvDur 1", "Velocity to AmpEnvHoldLevel",
                           "Controller 64 to AmpEnvReleaseDur", "Error! to Pitch",
                           "Velocity to Error!"}));
    continuous_->Load(MakeList<CControllerRouting>({{3, 1, 7, 0, {{1, 0}}},
                                                    {4, 2, 0, 0, {{1, 0}}},
                                                    {5, 1, 0, 0, {{1, 0}}},
                                                    {1, 1, 0, 0, {{1, 0}}},
                                                    {4, 3, 0, 0, {{1, 0}}}}));
    EXPECT_EQ(Lines(*continuous_), (QStringList{"Controller 7 to Volume", "Pitch Wheel to Pitch",
                                                "Channel Aftertouch to Volume", "Error! to Volume",
                                                "Pitch Wheel to Error!"}));
    // Load selects line 0 and shows its curve.
    EXPECT_EQ(SelectedLine(*keys_), 0);
    EXPECT_EQ(keys_->CurrentIndex(), 0);
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(RoutingPagesTest, AxesAndLabelsFollowTheSourceAndDestination) {
    struct Case {
        bool keyPage;
        int source, destination;
        int xMin, xStep, yMin, yMax, yStep;
        const char *top, *bottom;
        bool zoomButtons;
    };
    // The source sets the x axis: steps of 12, an octave, for key numbers and 10 otherwise. The
    // page sets its start, 0 for key routings and 1 for continuous ones. The destination sets the
    // y axis, and just the two durations, 4 and 6, have scales to zoom through.
    const Case cases[] = {
        {true, 1, 1, 0, 12, -60, 10, 10, "+10dB", "-60dB", false},
        {true, 2, 1, 0, 10, -60, 10, 10, "+10dB", "-60dB", false},
        {true, 3, 2, 0, 10, -100, 100, 100, "+100%", "-100%", false},
        {true, 2, 3, 0, 10, -60, 10, 10, "+10dB", "-60dB", false},
        {true, 1, 5, 0, 12, -60, 10, 10, "+10dB", "-60dB", false},
        {true, 2, 4, 0, 10, 0, 200, 100, "+200%", "0", true},
        {true, 1, 6, 0, 12, 0, 200, 100, "+200%", "0", true},
        {false, 3, 1, 1, 10, -60, 10, 10, "+10dB", "-60dB", false},
        {false, 4, 2, 1, 10, -100, 100, 100, "+100%", "-100%", false},
        {false, 5, 1, 1, 10, -60, 10, 10, "+10dB", "-60dB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.keyPage ? "key" : "continuous") << " page, "
                                        << c.source << " to " << c.destination);
        CRoutingPageBase* page = keys_.get();
        // For the duration cases -7 lies below the axis minimum of 0. The points must come through
        // loading unchanged, so an axis limits what is drawn, not what is stored.
        Routing r{c.source, c.destination, 0, 0, {{1, 5}, {90, -7}}};
        if (c.keyPage)
            keys_->Load(MakeList<CNoteOnRouting>({r}));
        else {
            continuous_->Load(MakeList<CControllerRouting>({r}));
            page = continuous_.get();
        }
        const ui::CCurveControl& curve = page->Curve();
        EXPECT_EQ(curve.XMin(), c.xMin);
        EXPECT_EQ(curve.XMax(), 127);
        EXPECT_EQ(curve.XStep(), c.xStep);
        EXPECT_EQ(curve.YMin(), c.yMin);
        EXPECT_EQ(curve.YMax(), c.yMax);
        EXPECT_EQ(curve.YStep(), c.yStep);
        EXPECT_EQ(page->TopLabel()->text(), QString::fromLatin1(c.top));
        EXPECT_EQ(page->BottomLabel()->text(), QString::fromLatin1(c.bottom));
        EXPECT_EQ(page->ZoomButton()->isEnabled(), c.zoomButtons);
        EXPECT_EQ(page->UnzoomButton()->isEnabled(), c.zoomButtons);
        EXPECT_EQ(curve.Points(), Packed(r.curve));
    }
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(RoutingPagesTest, AKeyNumberAxisMarksKeySixtyInRed) {
    const QColor red(255, 64, 64), grey(192, 192, 192);
    for (int source : {CNoteOnRoutingItem::kKey, CNoteOnRoutingItem::kVelocity}) {
        SCOPED_TRACE(source);
        keys_->Load(MakeList<CNoteOnRouting>({{source, 1, 0, 0, {{0, 0}}}}));
        ui::CCurveControl& curve = keys_->Curve();
        QImage picture = curve.grab().toImage();
        // Key 60 falls on a grid line for both sources, as 5 times 12 and as 6 times 10, so the
        // same pixel is red for key numbers and plain grey for velocity. Level -55 keeps clear of
        // the lines at -60 and -50.
        QPoint at = curve.ToDevice(60, -55); // between two level lines, far from the curve
        EXPECT_EQ(picture.pixelColor(at), source == CNoteOnRoutingItem::kKey ? red : grey);
    }
}

TEST_F(RoutingPagesTest, AnUnknownDestinationIsReportedAndItsCurveStillShown) {
    keys_->Load(MakeList<CNoteOnRouting>({{2, 2, 0, 0, {{0, 0}}}, {2, 7, 0, 0, {{3, 4}, {9, 8}}}}));
    keys_->List()->setCurrentRow(1);
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Internal error: unexpected dest code"});
    EXPECT_EQ(keys_->Curve().YMin(), -100); // the axis and labels of the routing before
    EXPECT_EQ(keys_->TopLabel()->text(), QStringLiteral("+100%"));
    EXPECT_EQ(keys_->Curve().Points(), Packed({{3, 4}, {9, 8}}));
    EXPECT_EQ(keys_->CurrentIndex(), 1);
}

TEST_F(RoutingPagesTest, AddingTheSameRoutingTwiceIsRefused) {
    continuous_->Load(CControllerRouting());
    AddThrough(*continuous_, {"Controller", "Volume", "7"});
    EXPECT_TRUE(prompts_.Texts().empty());
    // The controller number is part of what makes a routing the same: a second 7 is refused, while
    // 8 with the same source and destination is accepted below.
    AddThrough(*continuous_, {"Controller", "Volume", "7"});
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"That routing is already in place."});
    AddThrough(*continuous_, {"Controller", "Volume", "8"});
    AddThrough(*continuous_, {"Pitch Wheel", "Pitch"});
    EXPECT_EQ(prompts_.Texts().size(), 1u);
    EXPECT_EQ(Lines(*continuous_), (QStringList{"Controller 7 to Volume", "Controller 8 to Volume",
                                                "Pitch Wheel to Pitch"}));
    // The new routing is selected and shown with its one point at (1, 0).
    EXPECT_EQ(SelectedLine(*continuous_), 2);
    EXPECT_EQ(continuous_->CurrentIndex(), 2);
    EXPECT_EQ(continuous_->Curve().Points(), Packed({{1, 0}}));
    EXPECT_EQ(continuous_->TopLabel()->text(), QStringLiteral("+100%"));
    CControllerRouting stored;
    // StoreCurve brings the points from the curve control into the page's working copy, and Store
    // then hands that copy over. In the other order the points of the current line would arrive
    // too late.
    continuous_->StoreCurve();
    ASSERT_TRUE(continuous_->Store(stored));
    EXPECT_EQ(Routings(stored),
              (std::vector<Routing>{
                  {3, 1, 7, 0, {{1, 0}}}, {3, 1, 8, 0, {{1, 0}}}, {4, 2, 0, 0, {{1, 0}}}}));
}

TEST_F(RoutingPagesTest, KeyStagesCountFromOneAndDurationsStartAtOneHundredPercent) {
    keys_->Load(CNoteOnRouting());
    // The stage typed as 2 is stored as segment 1. Stage 3 differs from it in the segment alone
    // and is accepted; the second stage 2 is the duplicate behind the one message.
    AddThrough(*keys_, {"Velocity", "Amp Env Level", nullptr, "2"});
    AddThrough(*keys_, {"Velocity", "Amp Env Level", nullptr, "3"});
    AddThrough(*keys_, {"Velocity", "Amp Env Level", nullptr, "2"});
    // A duration routing starts at (1, 100), that is at 100 percent, where the other destinations
    // start at (1, 0).
    AddThrough(*keys_, {"Controller", "Amp Env Release Dur", "64"});
    AddThrough(*keys_, {"Key Number", "Amp Env Hold Level"});
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"That routing is already in place."});
    EXPECT_EQ(Lines(*keys_),
              (QStringList{"Velocity to AmpEnvLevel 2", "Velocity to AmpEnvLevel 3",
                           "Controller 64 to AmpEnvReleaseDur", "Key Number to AmpEnvHoldLevel"}));
    CNoteOnRouting stored;
    keys_->StoreCurve();
    ASSERT_TRUE(keys_->Store(stored));
    EXPECT_EQ(Routings(stored), (std::vector<Routing>{{2, 3, 0, 1, {{1, 0}}},
                                                      {2, 3, 0, 2, {{1, 0}}},
                                                      {3, 6, 64, 0, {{1, 100}}},
                                                      {1, 5, 0, 0, {{1, 0}}}}));
}

TEST_F(RoutingPagesTest, DurationRoutingsZoomThroughThePercentScales) {
    keys_->Load(CNoteOnRouting());
    AddThrough(*keys_, {"Velocity", "Amp Env Dur", nullptr, "1"});
    const ui::CCurveControl& curve = keys_->Curve();
    EXPECT_EQ(curve.Points(), Packed({{1, 100}}));
    EXPECT_EQ(keys_->BottomLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(keys_->TopLabel()->text(), QStringLiteral("+200%"));

    // The scales run 100, 200, 500, 1000, 2000, 5000, 10000. A new duration routing stands on the
    // second, so one click in reaches the first and turns the zoom button off.
    QTest::mouseClick(keys_->ZoomButton(), Qt::LeftButton);
    EXPECT_EQ(curve.YMax(), 100);
    EXPECT_EQ(curve.YStep(), 10);
    EXPECT_EQ(keys_->TopLabel()->text(), QStringLiteral("+100%"));
    EXPECT_EQ(keys_->BottomLabel()->text(), QStringLiteral("0"));
    EXPECT_FALSE(keys_->ZoomButton()->isEnabled());
    EXPECT_TRUE(keys_->UnzoomButton()->isEnabled());

    struct Scale {
        int level, step;
        const char* top;
    };
    // Six clicks out lead from 100 to 10000, index 0 to 6. The grid step grows from 10 to 100 and,
    // from 2000 on, to 1000.
    const Scale scales[] = {{200, 100, "+200%"},    {500, 100, "+500%"},
                            {1000, 100, "+1000%"},  {2000, 1000, "+2000%"},
                            {5000, 1000, "+5000%"}, {10000, 1000, "+10000%"}};
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.level);
        QTest::mouseClick(keys_->UnzoomButton(), Qt::LeftButton);
        EXPECT_EQ(curve.YMin(), 0);
        EXPECT_EQ(curve.YMax(), s.level);
        EXPECT_EQ(curve.YStep(), s.step);
        EXPECT_EQ(keys_->TopLabel()->text(), QString::fromLatin1(s.top));
        EXPECT_TRUE(keys_->ZoomButton()->isEnabled());
    }
    EXPECT_EQ(keys_->ZoomIndex(), 6);
    EXPECT_FALSE(keys_->UnzoomButton()->isEnabled());
    // Called directly because the button is disabled by now: the function has to check the end of
    // the scales itself.
    keys_->ZoomOut(); // past the last scale: nothing
    EXPECT_EQ(curve.YMax(), 10000);

    // Another kind of destination turns both buttons off; the continuous page never zooms.
    AddThrough(*keys_, {"Velocity", "Volume"});
    EXPECT_FALSE(keys_->ZoomButton()->isEnabled());
    EXPECT_FALSE(keys_->UnzoomButton()->isEnabled());
    continuous_->Load(MakeList<CControllerRouting>({{3, 1, 7, 0, {{1, 0}}}}));
    // Also called past the disabled buttons; the volume axis must keep its maximum of 10.
    continuous_->ZoomIn();
    continuous_->ZoomOut();
    EXPECT_EQ(continuous_->Curve().YMax(), 10);
    EXPECT_FALSE(continuous_->ZoomButton()->isEnabled());
}

TEST_F(RoutingPagesTest, DeleteSelectsTheNextLineOrTheOneBefore) {
    // The curves end in -1, -2 and -3 to match their controllers, so a curve written into the
    // wrong routing while lines move up would be noticed.
    const std::vector<Routing> three = {
        {3, 1, 1, 0, {{1, -1}}}, {3, 1, 2, 0, {{1, -2}}}, {3, 1, 3, 0, {{1, -3}}}};
    struct Case {
        int line;
        QStringList after;
        int selected;
    };
    const Case cases[] = {
        {0, {"Controller 2 to Volume", "Controller 3 to Volume"}, 0},
        {1, {"Controller 1 to Volume", "Controller 3 to Volume"}, 1},
        {2, {"Controller 1 to Volume", "Controller 2 to Volume"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        continuous_->Load(MakeList<CControllerRouting>(three));
        continuous_->List()->setCurrentRow(c.line);
        QTest::mouseClick(continuous_->DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(Lines(*continuous_), c.after);
        EXPECT_EQ(SelectedLine(*continuous_), c.selected);
        EXPECT_EQ(continuous_->CurrentIndex(), c.selected);
        int shown = c.selected + (c.selected >= c.line ? 1 : 0); // index in the three
        EXPECT_EQ(continuous_->Curve().Points(), Packed(three[size_t(shown)].curve));
    }

    continuous_->Load(MakeList<CControllerRouting>({three[0]}));
    QTest::mouseClick(continuous_->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(continuous_->List()->count(), 0);
    EXPECT_EQ(SelectedLine(*continuous_), -1);
    EXPECT_EQ(continuous_->CurrentIndex(), -1);
    EXPECT_EQ(continuous_->Curve().PointCount(), 0);
    QTest::mouseClick(continuous_->DeleteButton(), Qt::LeftButton); // nothing left to delete
    // The target starts with three routings, so a count of 0 shows that Store replaces the list
    // and does not skip an empty one.
    CControllerRouting stored = MakeList<CControllerRouting>(three);
    continuous_->StoreCurve();
    ASSERT_TRUE(continuous_->Store(stored));
    EXPECT_EQ(stored.GetCount(), 0);
}

TEST_F(RoutingPagesTest, CancelChangesNothing) {
    const auto before = MakeList<CNoteOnRouting>({{2, 1, 0, 0, {{1, -6}, {127, 0}}}});
    keys_->Load(before);
    // The dialog is filled in completely before it is cancelled, so any value that leaked through
    // would show in the list or in the stored routings.
    AddThrough(*keys_, {"Controller", "Amp Env Dur", "12", "4", false});
    EXPECT_EQ(Lines(*keys_), QStringList{"Velocity to Volume"});
    EXPECT_EQ(keys_->CurrentIndex(), 0);
    CNoteOnRouting stored;
    keys_->StoreCurve();
    ASSERT_TRUE(keys_->Store(stored));
    EXPECT_EQ(Routings(stored), Routings(before));
}

TEST_F(RoutingPagesTest, CurveEditsFollowTheirRoutingAcrossSelections) {
    CLayerParams params;
    params.keyRoutings =
        MakeList<CNoteOnRouting>({{1, 1, 0, 0, {{1, 0}, {100, -10}}}, {2, 2, 0, 0, {{1, 0}}}});
    keys_->Load(params.keyRoutings);
    ui::CCurveControl& curve = keys_->Curve();
    // Point 0 goes to the key axis' minimum, 0; the coordinate text follows.
    QPoint from = curve.ToDevice(1, 0);
    QTest::mousePress(&curve, Qt::LeftButton, {}, from);
    QTest::mouseMove(&curve, curve.ToDevice(40, -30));
    // The pointer goes to x 40, but point 0 is tied to the axis minimum, so just the level
    // follows: (0,-30). The text is there for the length of the drag.
    EXPECT_EQ(keys_->Coordinates()->text(), QStringLiteral("(0,-30)"));
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, curve.ToDevice(40, -30));
    EXPECT_EQ(keys_->Coordinates()->text(), QString());

    keys_->List()->setCurrentRow(1); // stores the edit into routing 0
    keys_->List()->setCurrentRow(0);
    EXPECT_EQ(curve.Points(), Packed({{0, -30}, {100, -10}}));

    // Unsaved points reach the layer entry through StoreCurve, as the sheet does it.
    QPoint empty = curve.ToDevice(120, 5);
    // A press where there is no point adds one. It is in the curve control alone until StoreCurve
    // is called.
    QTest::mousePress(&curve, Qt::LeftButton, {}, empty);
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, empty);
    keys_->StoreCurve();
    ASSERT_TRUE(keys_->Store(params.keyRoutings));
    std::vector<Routing> stored = Routings(params.keyRoutings);
    ASSERT_EQ(stored.size(), 2u);
    ASSERT_EQ(stored[0].curve.size(), 3u);
    // Compared with the control's own point, because going from pixels back to logical values may
    // round; the next check allows for that too, with 118 for an aim of 120.
    EXPECT_EQ(stored[0].curve[2], std::make_pair(curve.PointX(2), curve.PointY(2)));
    EXPECT_GE(stored[0].curve[2].first, 118);
    EXPECT_EQ(stored[1], (Routing{2, 2, 0, 0, {{1, 0}}}));
}

TEST_F(RoutingPagesTest, PointZeroTakesTheXMinimumOfEachPage) {
    struct Case {
        CRoutingPageBase* page;
        int xMin;
    };
    keys_->Load(MakeList<CNoteOnRouting>({{2, 1, 0, 0, {{1, 0}, {127, 0}}}}));
    continuous_->Load(MakeList<CControllerRouting>({{3, 1, 7, 0, {{1, 0}, {127, 0}}}}));
    for (const Case& c : {Case{keys_.get(), 0}, Case{continuous_.get(), 1}}) {
        ui::CCurveControl& curve = c.page->Curve();
        // Both curves have point 0 at x 1, so the press hits it on either page. The drag towards
        // 50 then leaves it at 0 on the key page and at 1 on the other.
        QTest::mousePress(&curve, Qt::LeftButton, {}, curve.ToDevice(1, 0));
        QTest::mouseMove(&curve, curve.ToDevice(50, -20));
        QTest::mouseRelease(&curve, Qt::LeftButton, {}, curve.ToDevice(50, -20));
        EXPECT_EQ(curve.PointX(0), c.xMin);
        EXPECT_EQ(curve.PointY(0), curve.ToLogical(curve.ToDevice(50, -20)).y());
    }
}

TEST_F(RoutingPagesTest, LoadAndStoreRoundTripBothListsOfALayerEntry) {
    CLayerParams params;
    params.keyRoutings = MakeList<CNoteOnRouting>(
        {{2, 1, 0, 0, {{1, -40}, {64, -6}, {127, 0}}}, {3, 4, 11, 2, {{1, 100}, {127, 50}}}});
    params.continuousRoutings = MakeList<CControllerRouting>(
        {{3, 1, 7, 0, {{1, -60}, {127, 0}}}, {5, 2, 0, 0, {{1, 0}, {127, 100}}}});
    keys_->Load(params.keyRoutings);
    continuous_->Load(params.continuousRoutings);
    keys_->List()->setCurrentRow(1);
    continuous_->List()->setCurrentRow(1);

    CLayerParams copy;
    keys_->StoreCurve();
    continuous_->StoreCurve();
    ASSERT_TRUE(keys_->Store(copy.keyRoutings));
    ASSERT_TRUE(continuous_->Store(copy.continuousRoutings));
    EXPECT_EQ(Routings(copy.keyRoutings), Routings(params.keyRoutings));
    EXPECT_EQ(Routings(copy.continuousRoutings), Routings(params.continuousRoutings));
    // The page keeps its own copy: changing the stored list leaves it alone.
    copy.keyRoutings.Remove(0);
    EXPECT_EQ(keys_->WorkingCopy().GetCount(), 2);
}

TEST_F(RoutingPagesTest, EnableControlsCoversTheListAndItsButtonsOnly) {
    for (CRoutingPageBase* page : {static_cast<CRoutingPageBase*>(keys_.get()),
                                   static_cast<CRoutingPageBase*>(continuous_.get())}) {
        page->EnableControls(false);
        EXPECT_FALSE(page->List()->isEnabled());
        EXPECT_FALSE(page->AddButton()->isEnabled());
        EXPECT_FALSE(page->DeleteButton()->isEnabled());
        // The curve is left enabled; a caller that wants the whole page off has to deal with it
        // separately.
        EXPECT_TRUE(page->Curve().isEnabled());
        page->EnableControls(true);
        EXPECT_TRUE(page->List()->isEnabled());
    }
}

} // namespace
} // namespace hx::test
