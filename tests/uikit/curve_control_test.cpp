// The curve control driven with mouse and key events at exact pixel positions: mapping,
// hit test, insertion, dragging within the neighbours, fine mode, deletion, the keyboard,
// its notifications, and the painted grid, red lines, markers, polyline and hold line.
#include "qt_test.h"

#include "uikit/curve_control.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <utility>
#include <vector>

namespace hx::test {
namespace {

using ui::CCurveControl;
using Points = std::vector<std::pair<int, int>>;

// Reads the points back through the control's accessors, so that a test can compare the whole
// curve with a table row in one check.
Points Curve(const CCurveControl& c) {
    Points p;
    for (int i = 0; i < c.PointCount(); ++i)
        p.emplace_back(c.PointX(i), c.PointY(i));
    return p;
}

// The count is set first: a curve shorter than the one of the previous case then leaves no old
// points behind.
void Load(CCurveControl& c, const Points& points) {
    c.SetPointCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        c.SetPoint(int(i), points[i].first, points[i].second);
}

// Holds one control whose axes make the pixel positions in the tests easy to read: device y is 50
// minus logical y, so pixel (100, 30) is the point (100, 20).
class CurveControlTest : public QtTest {
protected:
    // 200 x 100 pixels over x 0..200 and y -50..50: one unit per pixel, y 0 at row 50.
    void SetUp() override {
        // GoogleTest calls only this override, so the base version, which redirects the settings
        // folder, has to be called by hand.
        QtTest::SetUp();
        control_.resize(200, 100);
        control_.SetXRange(0, 200, 20);
        control_.SetYRange(-50, 50, 25);
    }
    // Makes one press, one move and one release. Tests that count notifications rely on there
    // being a single move.
    void LeftDrag(QPoint from, QPoint to) {
        QTest::mousePress(&control_, Qt::LeftButton, {}, from);
        QTest::mouseMove(&control_, to);
        QTest::mouseRelease(&control_, Qt::LeftButton, {}, to);
    }
    // Qt delivers the second press of a double click as an event of its own kind, so the whole
    // gesture is press, release, double click, release. The first press acts as a plain click and
    // may already insert or select a point.
    void DoubleClick(QPoint at) {
        QTest::mousePress(&control_, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&control_, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&control_, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&control_, Qt::LeftButton, {}, at);
    }

    // Members are built in the order of their declaration and before SetUp() runs, so the App()
    // call in QtTest::SetUp() would come too late for the widget. This member has to stay above
    // control_.
    struct AppFirst {
        AppFirst() { App(); }
    } appFirst_; // the widget below needs the application
    CCurveControl control_;
};

TEST_F(CurveControlTest, MapsLogicalAndDevicePointsToTheNearestUnit) {
    struct Case {
        int w, h, xMin, xMax, yMin, yMax;
        QPoint logical, device;    // ToDevice(logical) == device
        QPoint pixel, backToUnits; // ToLogical(pixel) == backToUnits
    };
    // The rows pin down the rounding. On 0..1000 over 200 pixels, x 2 lies at 0.4 and goes to
    // pixel 0, while x 3 lies at 0.6 and goes to pixel 1. On -100..100 over 50 pixels, y 3 lies 97
    // units below the top, 97 * 50 / 200 = 24.25, so row 24.
    const Case cases[] = {
        {200, 100, 0, 200, -50, 50, {0, 0}, {0, 50}, {0, 0}, {0, 50}},
        {200, 100, 0, 200, -50, 50, {200, -50}, {200, 100}, {137, 99}, {137, -49}},
        // The envelope's axes: 1000 ms over 200 pixels, -60..10 dB over 70 pixels.
        {200, 70, 0, 1000, -60, 10, {500, 0}, {100, 10}, {1, 10}, {5, 0}},
        {200, 70, 0, 1000, -60, 10, {2, -60}, {0, 70}, {199, 70}, {995, -60}},
        {200, 70, 0, 1000, -60, 10, {3, 10}, {1, 0}, {0, 0}, {0, 10}},
        // Continuous routing x axis 1..127 over 126 pixels, pitch -100..100 over 50.
        {126, 50, 1, 127, -100, 100, {64, 0}, {63, 25}, {126, 0}, {127, 100}},
        {126, 50, 1, 127, -100, 100, {1, 3}, {0, 24}, {10, 1}, {11, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " x " << c.xMin << ".." << c.xMax
                                        << " y " << c.yMin << ".." << c.yMax);
        // Size and both axes are set anew for each row, so no row depends on the one before it.
        control_.resize(c.w, c.h);
        control_.SetXRange(c.xMin, c.xMax, 10);
        control_.SetYRange(c.yMin, c.yMax, 10);
        EXPECT_EQ(control_.ToDevice(c.logical.x(), c.logical.y()), c.device);
        EXPECT_EQ(control_.ToLogical(c.pixel), c.backToUnits);
    }
}

// A marker's box reaches from 3 pixels before its point to 2 pixels after it, in both directions.
// The point at device (100, 50) is therefore hit from 97 to 102 and from 47 to 52, and missed at
// 103 or 53.
TEST_F(CurveControlTest, HitTestUsesTheMarkerBoxWithItsRightAndBottomEdgesOpen) {
    Load(control_, {{0, 0}, {100, 0}, {103, 0}});
    struct Case {
        QPoint at;
        int hit;
    };
    // Points 1 and 2 have overlapping boxes, 97..102 and 100..105. Pixel 102 is nearer to point 2
    // but still hits point 1, so the lower index wins; from 103 on point 2 is hit. The box of
    // point 0 also extends left of the widget, to x -3.
    const Case cases[] = {
        {{100, 50}, 1},  {{97, 47}, 1},  {{102, 52}, 1}, {{96, 50}, -1}, {{100, 53}, -1},
        {{100, 46}, -1}, {{103, 50}, 2}, {{102, 50}, 1}, {{105, 52}, 2}, {{106, 50}, -1},
        {{0, 50}, 0},    {{-3, 47}, 0},  {{3, 50}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(control_.HitTest(c.at), c.hit);
    }
}

TEST_F(CurveControlTest, LeftClickInsertsInXOrderOrSelectsTheHitPoint) {
    struct Case {
        const char* what;
        QPoint at;
        Points after;
        int selected;
        // When true, the press sends one PointEdited and the release one EditEnded; when false,
        // neither is sent.
        bool notified;
    };
    const Points start = {{10, 0}, {100, 20}, {150, -10}};
    // A click at pixel (60, 30) inserts (60, 20) at its place in x order. On a marker the press
    // reports the stored point, (100, 20) for pixel (101, 31), and leaves the curve alone. The
    // last row clicks at x 100, which is taken, but 60 rows below the marker: two points may not
    // share an x, so nothing is inserted or selected.
    const Case cases[] = {
        {"between points", {60, 30}, {{10, 0}, {60, 20}, {100, 20}, {150, -10}}, 1, true},
        {"after the last", {190, 90}, {{10, 0}, {100, 20}, {150, -10}, {190, -40}}, 3, true},
        {"before point 0", {4, 50}, {{4, 0}, {10, 0}, {100, 20}, {150, -10}}, 0, true},
        {"on a marker", {101, 31}, start, 1, true},
        {"on the x of a point, off its marker", {100, 90}, start, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(control_, start);
        // The control is shared by the cases, so the selection left by the previous one is cleared
        // before the press.
        control_.SetSelectedPoint(-1);
        QSignalSpy edited(&control_, &CCurveControl::PointEdited);
        QSignalSpy ended(&control_, &CCurveControl::EditEnded);
        QTest::mousePress(&control_, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(Curve(control_), c.after);
        EXPECT_EQ(control_.SelectedPoint(), c.selected);
        // An assertion that ends the test here, because the lines below index the first recorded
        // signal.
        ASSERT_EQ(edited.size(), c.notified ? 1 : 0);
        if (c.notified) {
            EXPECT_EQ(edited[0][0].toInt(), c.after[size_t(c.selected)].first);
            EXPECT_EQ(edited[0][1].toInt(), c.after[size_t(c.selected)].second);
        }
        // The release comes after the checks above, which shows that the edit and its notification
        // belong to the press.
        QTest::mouseRelease(&control_, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(ended.size(), c.notified ? 1 : 0);
    }
}

TEST_F(CurveControlTest, LeftClickDoesNothingOnAFlatAxisOrAFullCurve) {
    Load(control_, {{0, 0}});
    // With equal y limits there is no range to map a row into. The first click below is at the
    // place of an existing point and the second is over empty space; both must be ignored.
    control_.SetYRange(5, 5, 0);
    QSignalSpy edited(&control_, &CCurveControl::PointEdited);
    QTest::mousePress(&control_, Qt::LeftButton, {}, {0, 50});
    QTest::mouseRelease(&control_, Qt::LeftButton, {}, {0, 50});
    QTest::mousePress(&control_, Qt::LeftButton, {}, {80, 50});
    QTest::mouseRelease(&control_, Qt::LeftButton, {}, {80, 50});
    EXPECT_EQ(control_.PointCount(), 1);
    EXPECT_EQ(edited.size(), 0);

    // Odd x from -29999 to 29999; every pixel of the axis -30000..30000 is an even x.
    control_.SetYRange(-50, 50, 25);
    // Over 200 pixels this axis has 300 units a pixel. Pixel 151 is x -30000 + 151 * 300 = 15300,
    // which no odd point occupies, so the full count is the one reason for the click to be
    // refused.
    control_.SetXRange(-30000, 30000, 0);
    std::vector<uint32_t> full;
    for (int i = 0; i < CCurveControl::kMaxPoints; ++i)
        full.push_back(CCurveControl::Pack(2 * i + 1 - 30000, 0));
    control_.SetPoints(full);
    QTest::mousePress(&control_, Qt::LeftButton, {}, {151, 10});
    QTest::mouseRelease(&control_, Qt::LeftButton, {}, {151, 10});
    EXPECT_EQ(control_.PointCount(), CCurveControl::kMaxPoints);
    EXPECT_EQ(control_.Points(), full);
    EXPECT_EQ(edited.size(), 0);
    // Shortening the list drops the last point. The same click, refused before, now finds room
    // between x 15299 and 15301.
    control_.SetPointCount(CCurveControl::kMaxPoints - 1); // one free place: it inserts
    QTest::mousePress(&control_, Qt::LeftButton, {}, {151, 10});
    EXPECT_EQ(control_.PointCount(), CCurveControl::kMaxPoints);
    EXPECT_EQ(edited.size(), 1);
}

// Neighbours keep at least one unit of x between them, and the ends of the axes bound the rest. A
// drag beyond a limit is clamped to it and not refused, while the other coordinate still follows
// the mouse.
TEST_F(CurveControlTest, DraggingKeepsPointsStrictlyBetweenTheirNeighbours) {
    struct Case {
        const char* what;
        int xMin;
        QPoint from, to;
        Points after;
    };
    const Points start = {{0, 0}, {50, 0}, {100, 0}, {150, 0}};
    // In the first row the mouse ends at pixel (20, 30), which is x 20 and y 20; x is held at 51,
    // one more than the neighbour at 50. The last point has no right neighbour, so its limit is
    // the axis maximum: pixel (400, -300) becomes (200, 50).
    const Case cases[] = {
        {"middle point left past its neighbour",
         0,
         {100, 50},
         {20, 30},
         {{0, 0}, {50, 0}, {51, 20}, {150, 0}}},
        {"middle point right past its neighbour",
         0,
         {100, 50},
         {180, 70},
         {{0, 0}, {50, 0}, {149, -20}, {150, 0}}},
        {"middle point within its room",
         0,
         {50, 50},
         {70, 10},
         {{0, 0}, {70, 40}, {100, 0}, {150, 0}}},
        {"point 0 only moves in y", 0, {0, 50}, {40, 20}, {{0, 30}, {50, 0}, {100, 0}, {150, 0}}},
        {"last point out of the graph stops at the edges",
         0,
         {150, 50},
         {400, -300},
         {{0, 0}, {50, 0}, {100, 0}, {200, 50}}},
        {"last point below the graph",
         0,
         {150, 50},
         {160, 900},
         {{0, 0}, {50, 0}, {100, 0}, {160, -50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control_.SetXRange(c.xMin, 200, 20);
        Load(control_, start);
        QSignalSpy edited(&control_, &CCurveControl::PointEdited);
        LeftDrag(c.from, c.to);
        EXPECT_EQ(Curve(control_), c.after);
        // The press on the marker already reports the point once, before anything has moved.
        ASSERT_EQ(edited.size(), 2); // the press, then the move
        // The signal carries the clamped x, not the x under the mouse.
        EXPECT_EQ(edited[1][0].toInt(), c.after[size_t(control_.SelectedPoint())].first);
    }
}

// Point 0 need not start on the axis minimum, but a drag puts it there. With xMin 20 it starts at
// x 25, is dragged 30 pixels to the right and ends at x 20; only the 10 pixels upwards count,
// taking y from 10 to 20.
TEST_F(CurveControlTest, PointZeroTakesTheXMinimumOfTheAxis) {
    for (int xMin : {0, 1, 20}) {
        SCOPED_TRACE(xMin);
        control_.SetXRange(xMin, 200 + xMin, 10);
        Load(control_, {{xMin + 5, 10}, {xMin + 100, 0}});
        QPoint p0 = control_.ToDevice(xMin + 5, 10);
        LeftDrag(p0, p0 + QPoint(30, -10));
        EXPECT_EQ(Curve(control_), (Points{{xMin, 20}, {xMin + 100, 0}}));
    }
}

TEST_F(CurveControlTest, RightDragMovesOneUnitPerPixelWhereAPixelSpansMore) {
    // 30000 ms over 200 pixels: a left drag moves 150 ms a pixel, a right drag 1 ms.
    control_.SetXRange(0, 30000, 1000);
    // The middle point sits at pixel (100, 50), since 15000 / 150 = 100. The drags below start
    // there.
    Load(control_, {{0, 0}, {15000, 0}, {30000, 0}});
    QSignalSpy ended(&control_, &CCurveControl::EditEnded);
    QTest::mousePress(&control_, Qt::RightButton, {}, {100, 50});
    QTest::mouseMove(&control_, {105, 40});
    // Five pixels to the right add 5 units to 15000; the ordinary mapping of pixel 105 would give
    // 15750.
    EXPECT_EQ(Curve(control_)[1], std::make_pair(15005, 10)); // y keeps one unit a pixel
    QTest::mouseMove(&control_, {103, 40});
    // Moving back by two pixels takes two units off again, so the fine drag can be reversed.
    EXPECT_EQ(Curve(control_)[1], std::make_pair(15003, 10));
    QTest::mouseRelease(&control_, Qt::RightButton, {}, {103, 40});
    EXPECT_EQ(ended.size(), 0); // the coordinate text stays

    // The point at x 15003 still falls on pixel 100, so this press hits it. Pixel 102 then maps to
    // 102 * 150 = 15300, where a fine drag would have given 15005.
    LeftDrag({100, 40}, {102, 40}); // fine mode has ended
    EXPECT_EQ(Curve(control_)[1], std::make_pair(15300, 10));

    // Fine y on a tall axis: 1000 units over 100 pixels.
    control_.SetYRange(-500, 500, 100);
    Load(control_, {{0, 0}, {15000, 0}});
    QTest::mousePress(&control_, Qt::RightButton, {}, {100, 50});
    QTest::mouseMove(&control_, {100, 43});
    QTest::mouseRelease(&control_, Qt::RightButton, {}, {100, 43});
    // Seven pixels upwards add 7 units, where the ordinary mapping at 10 units a pixel would give
    // 70.
    EXPECT_EQ(Curve(control_)[1], std::make_pair(15000, 7));
}

// A right press that misses clears the selection, and the move after it has no point to drag.
TEST_F(CurveControlTest, RightClickOffEveryPointAddsNothing) {
    Load(control_, {{0, 0}, {100, 0}});
    control_.SetSelectedPoint(1);
    QSignalSpy edited(&control_, &CCurveControl::PointEdited);
    QTest::mousePress(&control_, Qt::RightButton, {}, {60, 20});
    QTest::mouseMove(&control_, {70, 30});
    QTest::mouseRelease(&control_, Qt::RightButton, {}, {70, 30});
    EXPECT_EQ(Curve(control_), (Points{{0, 0}, {100, 0}}));
    EXPECT_EQ(control_.SelectedPoint(), -1);
    EXPECT_EQ(edited.size(), 0);

    // A right double click on a point deletes nothing: its second press selects again.
    for (int press = 0; press < 2; ++press) {
        // The second press is sent as a double click event, as Qt would deliver it, so that the
        // control's double click handling is exercised with the right button.
        if (press == 0)
            QTest::mousePress(&control_, Qt::RightButton, {}, {100, 50});
        else
            QTest::mouseDClick(&control_, Qt::RightButton, {}, {100, 50});
        QTest::mouseRelease(&control_, Qt::RightButton, {}, {100, 50});
    }
    EXPECT_EQ(Curve(control_), (Points{{0, 0}, {100, 0}}));
    EXPECT_EQ(control_.SelectedPoint(), 1);
    // One notification for each of the two presses on the marker; the miss above sent none.
    EXPECT_EQ(edited.size(), 2);
}

TEST_F(CurveControlTest, DoubleClickDeletesEveryPointButPointZero) {
    struct Case {
        const char* what;
        QPoint at;
        Points after;
        int endings; // EditEnded: one per left release with capture, one per delete
        int selectedAfter;
    };
    const Points start = {{10, 0}, {100, 20}, {150, -10}};
    // For a middle point the first release ends the edit, the double click deletes and ends it
    // again, and the last release has no capture: two endings. Over empty space the first press
    // inserts (60, 0) and the double click hits that new point, which restores the curve. Point 0
    // is never deleted, so there only the first release counts and the selection stays.
    const Case cases[] = {
        {"a middle point", {100, 30}, {{10, 0}, {150, -10}}, 2, -1},
        {"point 0", {10, 50}, start, 1, 0},
        {"empty space: inserted, then deleted", {60, 50}, start, 2, -1},
        {"empty space before point 0: the new point 0 stays",
         {3, 50},
         {{3, 0}, {10, 0}, {100, 20}, {150, -10}},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(control_, start);
        QSignalSpy ended(&control_, &CCurveControl::EditEnded);
        DoubleClick(c.at);
        EXPECT_EQ(Curve(control_), c.after);
        EXPECT_EQ(ended.size(), c.endings);
        EXPECT_EQ(control_.SelectedPoint(), c.selectedAfter);
    }
}

// One key press moves the point by one unit, whatever the scale of the axis, and the neighbour,
// axis and point 0 limits of dragging still apply.
TEST_F(CurveControlTest, ArrowKeysMoveTheSelectedPointUnderTheDragRules) {
    struct Case {
        const char* what;
        int selected;
        std::vector<Qt::Key> keys;
        Qt::KeyboardModifiers modifiers;
        Points after;
        int selectedAfter;
    };
    const Points start = {{0, 0}, {100, 10}, {102, 50}};
    // The point at x 100 has its next neighbour at 102, so the second Right leaves it at 101.
    // Point 0 ignores Left and Right but follows Down. At y 50, the top of the axis, Up has no
    // effect while Right still moves the last point to 103. With Ctrl the selection moves instead
    // of the point and stops at the last one, so three presses from point 0 end at 2.
    const Case cases[] = {
        {"up, up, left",
         1,
         {Qt::Key_Up, Qt::Key_Up, Qt::Key_Left},
         {},
         {{0, 0}, {99, 12}, {102, 50}},
         1},
        {"right into the next point",
         1,
         {Qt::Key_Right, Qt::Key_Right},
         {},
         {{0, 0}, {101, 10}, {102, 50}},
         1},
        {"point 0 left and down",
         0,
         {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down},
         {},
         {{0, -1}, {100, 10}, {102, 50}},
         0},
        {"not out of the y range",
         2,
         {Qt::Key_Up, Qt::Key_Right},
         {},
         {{0, 0}, {100, 10}, {103, 50}},
         2},
        {"nothing selected: the first arrow selects point 0", -1, {Qt::Key_Up}, {}, start, 0},
        {"ctrl walks the points",
         0,
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right},
         Qt::ControlModifier,
         start,
         2},
        {"delete", 1, {Qt::Key_Delete}, {}, {{0, 0}, {102, 50}}, -1},
        {"delete spares point 0", 0, {Qt::Key_Delete}, {}, start, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(control_, start);
        // Set after loading, so that the index refers to the points of this case; -1 means no
        // selection.
        control_.SetSelectedPoint(c.selected);
        for (Qt::Key k : c.keys)
            QTest::keyClick(&control_, k, c.modifiers);
        EXPECT_EQ(Curve(control_), c.after);
        EXPECT_EQ(control_.SelectedPoint(), c.selectedAfter);
    }
}

TEST_F(CurveControlTest, TheStoredPointsArePackedWithYHighAndXLow) {
    control_.SetPointCount(2);
    control_.SetPoint(0, -2, 300);
    control_.SetPointRaw(3, 0xFFC4'03E8u); // past the end: grows, with zeros between
    // Each half is a signed 16-bit value: y 300 is 0x012C and x -2 is 0xFFFE. Setting index 3
    // extends the list from two points to four.
    EXPECT_EQ(control_.Points(), (std::vector<uint32_t>{0x012C'FFFEu, 0, 0, 0xFFC4'03E8u}));
    EXPECT_EQ(control_.PointX(3), 1000);
    EXPECT_EQ(control_.PointY(3), -60);
    // A negative index is ignored; it neither writes a point nor changes the count.
    control_.SetPoint(-1, 5, 5);
    EXPECT_EQ(control_.PointCount(), 4);
}

TEST_F(CurveControlTest, UnsignedXReadsTheLowWordAsZeroTo65535) {
    control_.SetPoints({CCurveControl::Pack(0, 0), CCurveControl::Pack(40000, -5)});
    // 40000 does not fit in a signed 16-bit value, so by default it reads as -25536.
    EXPECT_EQ(control_.PointX(1), 40000 - 65536);
    // The switch changes how the stored bits are read, not the bits themselves: the points are not
    // set again, and y stays signed.
    control_.SetUnsignedX(true);
    EXPECT_EQ(control_.PointX(1), 40000);
    EXPECT_EQ(control_.PointY(1), -5);
    // The search for the insertion place has to use the unsigned reading too. Compared with
    // -25536, x 39999 would wrongly go behind point 1.
    EXPECT_EQ(control_.InsertionIndex(39999), 1);
    EXPECT_EQ(control_.InsertionIndex(40001), 2);
}

// Pixels of the painted control ----------------------------------------------------------

const QColor kWhite(255, 255, 255), kGrey(192, 192, 192), kRed(255, 64, 64), kBlack(0, 0, 0),
    kGreen(0, 128, 0);

// grab() renders the widget without needing it on screen. RGB32 has no transparency, so pixels
// compare exactly with the opaque colours above.
QImage Paint(CCurveControl& c) {
    return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Both ends are included, so 4..56 covers 53 pixels. Only exact colour matches count; a blended
// edge pixel does not.
int CountInRow(const QImage& img, int y, int x0, int x1, const QColor& colour) {
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += img.pixelColor(x, y) == colour;
    return n;
}

TEST_F(CurveControlTest, PaintsTheGridWithTheRedZeroAndKeyLines) {
    struct Probe {
        int xMin, xMax, xStep;
        QPoint at;
        QColor colour;
    };
    // On 0..120 over 200 pixels, x 60 falls on pixel 100 and x 48 on pixel 80. The same x 60 is
    // red with step 12 and grey with step 10, so the step decides whether the axis is treated as a
    // key axis. The horizontal lines come from the y step of 25 set in SetUp().
    const Probe probes[] = {
        {0, 200, 20, {20, 10}, kGrey},                                // vertical grid line x = 20
        {0, 200, 20, {10, 25}, kGrey},                                // horizontal grid line y = 25
        {0, 200, 20, {10, 75}, kGrey},                                // y = -25
        {0, 200, 20, {10, 50}, kRed},                                 // y = 0, always red
        {0, 200, 20, {10, 10}, kWhite},                               // between lines
        {0, 200, 20, {21, 10}, kWhite}, {0, 200, 20, {0, 10}, kGrey}, // the line at the x minimum
        {0, 200, 0, {20, 10}, kWhite},  // no x step, no vertical lines
        {0, 120, 12, {100, 10}, kRed},  // key 60 on a key axis
        {0, 120, 12, {80, 10}, kGrey},  // key 48
        {0, 120, 10, {100, 10}, kGrey}, // x = 60 with step 10 is an ordinary line
        {0, 100, 20, {120, 10}, kGrey}, // key 60 on a step 20 axis
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.xMin << ".." << p.xMax << "/" << p.xStep << " at "
                                        << p.at.x() << "," << p.at.y());
        control_.SetXRange(p.xMin, p.xMax, p.xStep);
        // Without points there is no marker, polyline or hold line that could cover a probed
        // pixel.
        control_.Clear();
        EXPECT_EQ(Paint(control_).pixelColor(p.at), p.colour);
    }
}

TEST_F(CurveControlTest, PaintsMarkersInTheirBoxAndTheDottedHoldLine) {
    // Step 0 leaves out the vertical grid lines, which would otherwise show in the gaps of the
    // hold line and upset the count of green and white pixels.
    control_.SetXRange(0, 200, 0);
    control_.SetYRange(-50, 50, 0);
    Load(control_, {{100, 30}}); // device (100, 20)
    QImage img = Paint(control_);
    // Scans the whole image for black. The box is columns 97..102 and rows 17..22, the same extent
    // the hit test uses, and a single black pixel outside it fails the test. With one point there
    // is no polyline to add black of its own.
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (img.pixelColor(x, y) != kBlack) continue;
            (x >= 97 && x < 103 && y >= 17 && y < 23 ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 8);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(CountInRow(img, 17, 97, 102, kBlack), 0); // the marker touches its box
    EXPECT_GT(CountInRow(img, 22, 97, 102, kBlack), 0);
    EXPECT_EQ(img.pixelColor(99, 19), kWhite); // a ring filled white
    // The hold line runs from the point to the right edge, dotted.
    int green = CountInRow(img, 20, 104, 199, kGreen);
    // Columns 104..199 are 96 pixels. Both the dots and the gaps must take up more than 20 of
    // them, which rules out a solid line and a nearly empty one without fixing the dot pattern.
    EXPECT_GT(green, 20);
    EXPECT_LT(green, 96 - 20);
    // Green and white together fill the row, so no other colour appears on the line.
    EXPECT_EQ(CountInRow(img, 20, 104, 199, kGreen) + CountInRow(img, 20, 104, 199, kWhite), 96);
    // Nothing is drawn to the left of the marker, whose box starts at column 97.
    EXPECT_EQ(CountInRow(img, 20, 0, 96, kGreen), 0);
}

TEST_F(CurveControlTest, WithTheFocusTheSelectedPointIsFilled) {
    control_.SetXRange(0, 200, 0);
    control_.SetYRange(-50, 50, 0);
    Load(control_, {{100, 30}, {150, 30}});
    control_.SetSelectedPoint(0);
    EXPECT_EQ(Paint(control_).pixelColor(99, 19), kWhite); // no focus: a ring like the others
    // A widget has the focus only while it is visible in the active window, hence show, activate
    // and focus in this order.
    control_.show();
    control_.activateWindow();
    control_.setFocus(Qt::OtherFocusReason);
    // Activation may arrive through the event loop, so this keeps processing events until the
    // focus is there or the wait times out.
    QTRY_VERIFY(control_.hasFocus());
    QImage img = Paint(control_);
    EXPECT_EQ(img.pixelColor(99, 19), kBlack);
    // Point 1 has its marker at column 150 and stays a ring: the fill marks the selected point,
    // not the focused control as a whole.
    EXPECT_EQ(img.pixelColor(149, 19), kWhite);
}

TEST_F(CurveControlTest, PolylineStopsAfterThePointBeyondTheAxis) {
    control_.SetXRange(0, 200, 0);
    control_.SetYRange(-50, 50, 0);
    struct Case {
        const char* what;
        Points points;
        bool hold;
    };
    // Logical y 10 is row 40. In the second row the segment from x 60 runs to x 300, past the axis
    // maximum of 200, so it fills the row up to the right edge and no hold line is needed.
    const Case cases[] = {
        {"all points visible", {{0, 10}, {60, 10}, {120, 10}}, true},
        {"the last point beyond the x maximum", {{0, 10}, {60, 10}, {300, 10}, {400, -40}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(control_, c.points);
        QImage img = Paint(control_);
        // The ranges leave out the marker boxes, 57..62 around x 60 and 117..122 around x 120, so
        // only the line itself is counted.
        EXPECT_EQ(CountInRow(img, 40, 4, 56, kBlack), 53);   // the line from point 0 to 1
        EXPECT_EQ(CountInRow(img, 40, 64, 116, kBlack), 53); // from point 1 onwards
        // Right of column 130 the row is either the dotted green hold line after the last visible
        // point, or 70 unbroken black pixels of the segment leaving the graph.
        EXPECT_EQ(CountInRow(img, 40, 130, 199, kBlack), c.hold ? 0 : 70);
        EXPECT_EQ(CountInRow(img, 40, 130, 199, kGreen) > 0, c.hold);
        // No marker and no line towards the point after the one beyond the axis.
        EXPECT_EQ(CountInRow(img, 90, 0, 199, kBlack), 0);
    }
}

} // namespace
} // namespace hx::test
