// The "Amplitude Envelope" page: the zoom chosen on Load, the zoom buttons' steps and
// labels, the fields and the curve going back into a layer entry, and the coordinate text.
#include "qt_test.h"

#include "hxed/envelope_page.h"
#include "objects/layer_params.h"
#include "uikit/curve_control.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <utility>
#include <vector>

namespace hx::test {
namespace {

using ed::CEnvelopePage;
using Points = std::vector<std::pair<int, int>>; // (ms, dB)

// Tests the envelope page by loading envelopes built here, working its fields, buttons and curve,
// and storing the outcome into an envelope that can be compared. Load sets the fields, the curve
// and the zoom; Store reads them back and reports by its result whether the numbers were valid.
// The helper empties the point list first, so the given (ms, dB) pairs are the only points, and
// then sets them by rising index. Mouse positions come from the curve's own conversion between
// logical and device coordinates, so they follow its size and current zoom.
CEnvelope MakeEnvelope(const Points& points, uint32_t mask = 0, int releaseMs = 0) {
    CEnvelope e;
    e.SetPoints({});
    for (size_t i = 0; i < points.size(); ++i)
        e.SetPoint(int(i), points[i].first, points[i].second);
    e.SetLinearMask(mask);
    e.SetReleaseMs(releaseMs);
    return e;
}

class EnvelopePageTest : public QtTest {
protected:
    // Finds a control by its object name and type; the result is null when no child matches both.
    template <class T> T* Child(const char* name) { return page_->findChild<T*>(name); }
    QString RangeText() { return Child<QLabel>("static426")->text(); }

    void SetUp() override {
        QtTest::SetUp();
        page_ = std::make_unique<CEnvelopePage>();
        // The width decides how many milliseconds one pixel covers, which the mouse tests below
        // depend on.
        page_->resize(470, 200);
        page_->show();
    }
    std::unique_ptr<CEnvelopePage> page_;
};

TEST_F(EnvelopePageTest, LoadZoomsToTheFirstRangeThatHoldsTheLastBreakpoint) {
    struct Case {
        Points points;
        int zoom;
        const char* range;
        int gridStep;
    };
    // A range includes its end: a last breakpoint at 10 ms fits the 10 ms zoom, while 11 ms needs
    // the 30 ms one. Times beyond 30000 ms get the last zoom, and fewer than two points get index
    // 4.
    const Case cases[] = {
        {{{0, 0}, {100, -6}, {500, -12}}, 4, "1.000s", 100},
        {{{0, 0}, {10, -6}}, 0, "0.010s", 1},
        {{{0, 0}, {11, -6}}, 1, "0.030s", 10},
        {{{0, 0}, {0, -6}}, 0, "0.010s", 1},
        {{{0, 0}, {40, 0}, {3000, -6}}, 5, "3.000s", 1000},
        {{{0, 0}, {3001, -6}}, 6, "10.000s", 1000},
        {{{0, 0}, {30000, -6}}, 7, "30.000s", 10000},
        {{{0, 0}, {65535, -6}}, 7, "30.000s", 10000},
        {{{0, -10}}, 4, "1.000s", 100}, // a single point: the 1000 ms zoom
        {{}, 4, "1.000s", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points.size() << " points, last at "
                                        << (c.points.empty() ? -1 : c.points.back().first));
        // One page serves all the cases, so the zoom is moved away first. Otherwise the last case,
        // which expects 4 like the one before it, would pass even if Load left the zoom alone.
        page_->Zoom(2);
        page_->Load(MakeEnvelope(c.points), 0);
        EXPECT_EQ(page_->ZoomIndex(), c.zoom);
        EXPECT_EQ(RangeText(), QString::fromLatin1(c.range));
        EXPECT_EQ(page_->Curve().XMin(), 0);
        EXPECT_EQ(page_->Curve().XMax(), CEnvelopePage::kZoomLevels[c.zoom]);
        EXPECT_EQ(page_->Curve().XStep(), c.gridStep);
        // The level axis does not depend on the zoom: it runs from -60 to 10 dB with a line every
        // 10.
        EXPECT_EQ(page_->Curve().YMin(), -60);
        EXPECT_EQ(page_->Curve().YMax(), 10);
        EXPECT_EQ(page_->Curve().YStep(), 10);
    }
}

TEST_F(EnvelopePageTest, ZoomButtonsStepThroughTheEightRangesAndStopAtTheEnds) {
    struct Step {
        int level;
        const char* range;
        int gridStep;
    };
    // The grid step is the largest power of ten below the range: 30 ms gets 10, but 100 ms also
    // gets 10, not 100.
    const Step steps[] = {{10, "0.010s", 1},        {30, "0.030s", 10},
                          {100, "0.100s", 10},      {300, "0.300s", 100},
                          {1000, "1.000s", 100},    {3000, "3.000s", 1000},
                          {10000, "10.000s", 1000}, {30000, "30.000s", 10000}};
    auto* zoom = Child<QToolButton>("button418");
    auto* unzoom = Child<QToolButton>("button419");
    ASSERT_TRUE(zoom && unzoom);
    page_->Load(MakeEnvelope({{0, 0}, {5, -6}}), 0);
    ASSERT_EQ(page_->ZoomIndex(), 0);
    QTest::mouseClick(zoom, Qt::LeftButton); // already at the first range
    // Each pass checks a level and then zooms out, so the eighth click falls on level 7 and must
    // leave it there. Both buttons stay enabled even at the ends.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page_->ZoomIndex(), i);
        EXPECT_EQ(page_->Curve().XMax(), steps[i].level);
        EXPECT_EQ(page_->Curve().XStep(), steps[i].gridStep);
        EXPECT_EQ(RangeText(), QString::fromLatin1(steps[i].range));
        EXPECT_TRUE(zoom->isEnabled() && unzoom->isEnabled());
        QTest::mouseClick(unzoom, Qt::LeftButton);
    }
    EXPECT_EQ(page_->ZoomIndex(), 7);
    // A single click leads straight to 6, so the surplus click at the end was not counted.
    QTest::mouseClick(zoom, Qt::LeftButton);
    EXPECT_EQ(page_->ZoomIndex(), 6);
    // Points beyond the visible range stay in the envelope.
    page_->Load(MakeEnvelope({{0, 0}, {100, -6}, {5000, -30}}), 0);
    // The load chose the 10 s zoom, index 6; eight clicks are more than enough to reach the 10 ms
    // range, where the points at 100 and 5000 ms lie outside the graph.
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(zoom, Qt::LeftButton);
    CEnvelope stored;
    int level = 0;
    ASSERT_TRUE(page_->Store(stored, level));
    EXPECT_EQ(stored.Points(), MakeEnvelope({{0, 0}, {100, -6}, {5000, -30}}).Points());
}

TEST_F(EnvelopePageTest, StoreWritesTheFieldsAndCurveBackKeepingTheOtherMaskBits) {
    CLayerParams params;
    params.level = -3;
    params.envelope = MakeEnvelope({{0, -96}, {100, 0}, {2000, -12}}, 0b1011u, 500);
    page_->Load(params.envelope, params.level);
    EXPECT_EQ(Child<QLineEdit>("edit467")->text(), QStringLiteral("-3"));
    EXPECT_EQ(Child<QLineEdit>("edit199")->text(), QStringLiteral("500"));
    // The check box stands for bit 0 of the linear mask, which is set in 0b1011.
    EXPECT_TRUE(Child<QCheckBox>("check380")->isChecked());

    CLayerParams unchanged;
    unchanged.envelope.SetLinearMask(0b1010u); // the stored envelope's own bits stay
    ASSERT_TRUE(page_->Store(unchanged.envelope, unchanged.level));
    EXPECT_EQ(unchanged.level, -3);
    // The points come back unchanged, including the first, given as -96 dB although the graph's
    // axis starts at -60.
    EXPECT_EQ(unchanged.envelope.Points(), params.envelope.Points());
    // Bits 1 and 3 come from the target envelope and bit 0 from the box: 0b1010 becomes 0b1011.
    EXPECT_EQ(unchanged.envelope.LinearMask(), 0b1011u);
    EXPECT_EQ(unchanged.envelope.ReleaseMs(), 500);

    Child<QLineEdit>("edit467")->setText(QStringLiteral("6"));
    Child<QLineEdit>("edit199")->setText(QStringLiteral("1200"));
    Child<QCheckBox>("check380")->setChecked(false);
    ASSERT_TRUE(page_->Store(params.envelope, params.level));
    EXPECT_EQ(params.level, 6);
    EXPECT_EQ(params.envelope.ReleaseMs(), 1200);
    EXPECT_EQ(params.envelope.LinearMask(), 0b1010u);

    // Bit 0 goes on again with the box, whatever the other bits.
    params.envelope.SetLinearMask(0xFFFF'0000u);
    // The mask was changed in the envelope without another Load, so Store has to combine the box
    // with the bits it finds in its target.
    Child<QCheckBox>("check380")->setChecked(true);
    ASSERT_TRUE(page_->Store(params.envelope, params.level));
    EXPECT_EQ(params.envelope.LinearMask(), 0xFFFF'0001u);
}

TEST_F(EnvelopePageTest, MouseEditsReachTheStoredEnvelope) {
    page_->Load(MakeEnvelope({{0, -20}, {100, 0}, {500, -12}}), 0); // the 1000 ms zoom
    ui::CCurveControl& curve = page_->Curve();
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(&curve, Qt::LeftButton, {}, from);
        QTest::mouseMove(&curve, to);
        QTest::mouseRelease(&curve, Qt::LeftButton, {}, to);
    };
    // Point 0 stays at 0 ms; only its level follows the mouse.
    drag(curve.ToDevice(0, -20), curve.ToDevice(300, -30));
    // A click on empty graph inserts a point; a double click on another removes it.
    QPoint empty = curve.ToDevice(800, -40);
    QTest::mousePress(&curve, Qt::LeftButton, {}, empty);
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, empty);
    QPoint middle = curve.ToDevice(100, 0);
    // A real double click arrives as press, release, double click, release, and the events are
    // sent in that order.
    QTest::mousePress(&curve, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, middle);
    QTest::mouseDClick(&curve, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, middle);

    CEnvelope stored;
    int level = 0;
    ASSERT_TRUE(page_->Store(stored, level));
    // Three loaded points, plus the one at about 800 ms, less the one at 100 ms. The removal moves
    // the point at 500 ms to index 1.
    ASSERT_EQ(stored.PointCount(), 3);
    EXPECT_EQ(stored.PointTime(0), 0);
    // The expected values go through device coordinates and back, because one pixel covers more
    // than a millisecond at this zoom and the exact input may not survive the rounding.
    EXPECT_EQ(stored.PointLevel(0), curve.ToLogical(curve.ToDevice(300, -30)).y());
    EXPECT_EQ(stored.PointTime(1), 500);
    EXPECT_EQ(stored.PointTime(2), curve.ToLogical(empty).x());
    EXPECT_EQ(stored.PointLevel(2), curve.ToLogical(empty).y());
    // Guards against an error shared by both conversions: the inserted point must really lie near
    // 800 ms.
    EXPECT_GT(stored.PointTime(2), 790);
}

TEST_F(EnvelopePageTest, TimesAbove32767MillisecondsStayTimes) {
    // 40 s is past the last zoom: hidden, but still the right-hand neighbour of point 1.
    page_->Load(MakeEnvelope({{0, 0}, {100, -6}, {40000, -60}}), 0);
    ui::CCurveControl& curve = page_->Curve();
    EXPECT_EQ(page_->ZoomIndex(), 7);
    // Read as a signed 16-bit number, 40000 would turn into -25536 and land to the left of its
    // neighbours.
    EXPECT_EQ(curve.PointX(2), 40000);
    QTest::mousePress(&curve, Qt::LeftButton, {}, curve.ToDevice(100, -6));
    // The pointer leaves the graph by 50 pixels. Point 1 must stop at the visible end, 30000 ms,
    // and not run on to its hidden neighbour at 40000.
    QTest::mouseMove(&curve, QPoint(curve.width() + 50, curve.ToDevice(0, -6).y()));
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, QPoint(curve.width(), 0));
    CEnvelope stored;
    int level = 0;
    ASSERT_TRUE(page_->Store(stored, level));
    EXPECT_EQ(stored.PointTime(1), 30000);
    EXPECT_EQ(stored.PointTime(2), 40000);
    EXPECT_EQ(stored.PointLevel(2), -60);
}

TEST_F(EnvelopePageTest, CoordinatesShowTimeAndSignedLevelWhileAPointIsEdited) {
    page_->Load(MakeEnvelope({{0, 0}, {200, -12}, {600, 5}}), 0);
    ui::CCurveControl& curve = page_->Curve();
    auto* text = Child<QLabel>("static456");
    struct Case {
        QPoint at;
        const char* shown;
    };
    // The texts hold the points' exact values, though a pixel covers more than a millisecond. The
    // level carries a sign even at zero, the time none.
    const Case cases[] = {{curve.ToDevice(0, 0), "(0,+0)"},
                          {curve.ToDevice(200, -12), "(200,-12)"},
                          {curve.ToDevice(600, 5), "(600,+5)"}};
    for (const Case& c : cases) {
        QTest::mousePress(&curve, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(text->text(), QString::fromLatin1(c.shown));
        QTest::mouseRelease(&curve, Qt::LeftButton, {}, c.at);
        // Releasing the button empties the text again.
        EXPECT_EQ(text->text(), QString());
    }
}

TEST_F(EnvelopePageTest, ABadNumberIsRefusedWithTheStandardMessage) {
    page_->Load(MakeEnvelope({{0, 0}, {100, -6}}, 0, 250), -3);
    auto* release = Child<QLineEdit>("edit199");
    release->setText(QStringLiteral("long"));
    // A valid new level, but the release time is read first and fails, so this 4 must not reach
    // the stored level.
    Child<QLineEdit>("edit467")->setText(QStringLiteral("4"));
    CEnvelope stored;
    // 99 is neither the loaded nor the typed level, so finding -3 afterwards shows that Store
    // writes the loaded values even when it returns false.
    int level = 99;
    EXPECT_FALSE(page_->Store(stored, level));
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Please enter an integer."});
    // The refused field gets the focus, so the number can be corrected at once.
    EXPECT_EQ(page_->focusWidget(), release);
    // The fields after the bad one are not read: the stored values are the loaded ones.
    EXPECT_EQ(stored.ReleaseMs(), 250);
    EXPECT_EQ(level, -3);
    EXPECT_EQ(stored.Points(), MakeEnvelope({{0, 0}, {100, -6}}).Points());
}

TEST_F(EnvelopePageTest, EnableControlsLeavesTheGraphAndZoomUsable) {
    page_->EnableControls(false);
    EXPECT_FALSE(Child<QLineEdit>("edit467")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>("edit199")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("check380")->isEnabled());
    // Only the number fields and the check box are switched off; the curve and both zoom buttons
    // must still respond.
    EXPECT_TRUE(page_->Curve().isEnabled());
    EXPECT_TRUE(Child<QToolButton>("button418")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>("button419")->isEnabled());
    page_->EnableControls(true);
    EXPECT_TRUE(Child<QLineEdit>("edit467")->isEnabled());
}

} // namespace
} // namespace hx::test
