// The progress view's drawing, checked pixel by pixel in a window of exactly 800 x 600, where
// one logical unit is one pixel: the range, the breakpoint lines, the ten-second and minute
// lines, the rows and the bars of the rendered tracks.
#include "ui_fixture.h"

#include "hx/tovo_view.h"

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <vector>

namespace hx::test {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(96, 96, 96);
const QRgb kLightGrey = qRgb(192, 192, 192);
const QRgb kRange = qRgb(128, 32, 32);
const QRgb kHatch = qRgb(255, 192, 192);
const QRgb kBar = qRgb(96, 96, 128);
const QRgb kBlack = qRgb(0, 0, 0);

struct Pixel {
    int x, y;
    QRgb colour;
    const char* what;
};

class ProgressViewTest : public UiTest {
protected:
    // The view of the document drawn into a picture of 800 x 600.
    QImage Draw() {
        ui::CTovoView view(*doc_);
        view.resize(ui::CTovoView::kLogicalWidth, ui::CTovoView::kLogicalHeight);
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static void Expect(const QImage& image, const std::vector<Pixel>& pixels) {
        for (const Pixel& p : pixels)
            EXPECT_EQ(QColor(image.pixel(p.x, p.y)).name(), QColor(p.colour).name())
                << p.what << " at " << p.x << "," << p.y;
    }
    static bool RowHas(const QImage& image, int y, int x1, int x2, QRgb colour) {
        for (int x = x1; x < x2; ++x)
            if (image.pixel(x, y) == colour) return true;
        return false;
    }
};

// Three tracks of two measures (4 s): the row height is 600 / 3 = 200 and the second
// measure ends at x = 100 + 700 / 2 = 450.
TEST_F(ProgressViewTest, RangeRowsAndBarsOfTheSelectedTracks) {
    MakeBank();
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(3, 8)))));
    ASSERT_EQ(doc_->SongLength(), 2 * kMeasure);
    doc_->SetEndSample(kMeasure);
    doc_->SetEotPadding(0);
    doc_->SetTrackMask(0b1010); // tracks 1 and 3
    doc_->SetTrackMode(0);

    QImage before = Draw();
    Expect(before, {
                       {100, 300, kGrey, "minute line at sample 0"},
                       {300, 0, kGrey, "top row line"},
                       {300, 200, kGrey, "row line between tracks 1 and 2"},
                       {300, 400, kGrey, "row line between tracks 2 and 3"},
                       {450, 100, kRange, "end of the range in track 1"},
                       {450, 500, kRange, "end of the range in track 3"},
                       {450, 300, kWhite, "track 2 is not in the range"},
                       {600, 100, kWhite, "after the range"},
                   });
    EXPECT_TRUE(RowHas(before, 100, 101, 450, kHatch)) << "track 1's range is hatched";
    EXPECT_FALSE(RowHas(before, 300, 101, 800, kHatch)) << "track 2 has no range";
    EXPECT_FALSE(RowHas(before, 100, 451, 800, kHatch)) << "nothing hatched after the range";
    EXPECT_FALSE(RowHas(before, 100, 101, 800, kLightGrey)) << "4 s have no ten-second line";
    EXPECT_TRUE(RowHas(before, 10, 1, 95, kBlack)) << "track 1's label";
    EXPECT_TRUE(RowHas(before, 410, 1, 95, kBlack)) << "track 3's label";

    Act(kCmdGo)->trigger();
    ASSERT_EQ(doc_->ProgressOf(1), kMeasure);
    ASSERT_EQ(doc_->ProgressOf(2), 0u);
    ASSERT_EQ(doc_->ProgressOf(3), kMeasure);
    // A bar is the rectangle (100, top + 1) - (450, bottom), outlined in black.
    Expect(Draw(), {
                       {300, 100, kBar, "inside track 1's bar"},
                       {300, 500, kBar, "inside track 3's bar"},
                       {300, 1, kBlack, "top edge of track 1's bar"},
                       {300, 199, kBlack, "bottom edge of track 1's bar"},
                       {449, 100, kBlack, "right edge of track 1's bar"},
                       {450, 100, kRange, "the range end beside the bar"},
                       {300, 200, kGrey, "the row line below the bar"},
                       {300, 300, kWhite, "track 2 has no bar"},
                       {300, 401, kBlack, "top edge of track 3's bar"},
                   });
}

// Long labels keep their proportion to the rows and the margin at every window size (drawn
// in the logical area with both axes scaled), are drawn whole, and show whole in a tool tip
// over their row. Three tracks: rows of 200 units.
TEST_F(ProgressViewTest, LongLabelsKeepTheirProportionAndShowWholeInTheRowsToolTip) {
    const char* names[] = {"Grand Piano Left Hand", "Grand Piano Right Hand", "Trumpet in B flat"};
    MidiBuilder midi(1, 96);
    midi.AddTrack().Tempo(0, 500000).TimeSig(0, 4, 2).EndOfTrack();
    for (int t = 0; t < 3; ++t)
        midi.AddTrack()
            .TrackName(0, names[t])
            .NoteOn(0, t, 60, 100)
            .NoteOff(384, t, 60)
            .EndOfTrack();
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("l.mid", midi.Build()))));
    const QStringList labels = {"01 Grand Piano Left Hand", "02 Grand Piano Right Hand",
                                "03 Trumpet in B flat"};
    auto drawn = [](const ui::CTovoView& v) {
        return v.LastPaint().labels.join(" | ").toStdString();
    };
    const std::string whole = labels.join(" | ").toStdString();

    // The box of the dark (text) pixels of each row, in logical units.
    auto textBoxes = [&](ui::CTovoView& view) {
        QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double sx = image.width() / 800.0, sy = image.height() / 600.0;
        std::vector<QRectF> boxes;
        for (int t = 0; t < 3; ++t) {
            int x1 = image.width(), y1 = image.height(), x2 = -1, y2 = -1;
            for (int y = int((t * 200 + 1) * sy); y < int((t + 1) * 200 * sy); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 64) {
                        x1 = std::min(x1, x), x2 = std::max(x2, x);
                        y1 = std::min(y1, y), y2 = std::max(y2, y);
                    }
            boxes.push_back(
                x2 < 0 ? QRectF()
                       : QRectF(QPointF(x1 / sx, y1 / sy), QPointF((x2 + 1) / sx, (y2 + 1) / sy)));
        }
        return boxes;
    };
    ui::CTovoView reference(*doc_);
    reference.resize(800, 600);
    const std::vector<QRectF> expected = textBoxes(reference);
    EXPECT_EQ(drawn(reference), whole);

    const QSize sizes[] = {{400, 300}, {1600, 600}, {800, 1200}, {1280, 400}};
    for (QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        ui::CTovoView view(*doc_);
        view.resize(size);
        const std::vector<QRectF> boxes = textBoxes(view);
        EXPECT_EQ(drawn(view), whole);
        for (int t = 0; t < 3; ++t) {
            // Within the rounding of a pixel of the smallest window (two units) and the
            // smoothing of the glyphs' edges.
            const QRectF &got = boxes[size_t(t)], &want = expected[size_t(t)];
            ASSERT_FALSE(got.isNull()) << t;
            EXPECT_NEAR(got.left(), want.left(), 4) << t;
            EXPECT_NEAR(got.right(), want.right(), 4) << t;
            EXPECT_NEAR(got.top(), want.top(), 4) << t;
            EXPECT_NEAR(got.bottom(), want.bottom(), 4) << t;
        }
    }

    // The tool tip of a row is its whole label, wherever the pointer is in the row.
    ui::CTovoView view(*doc_);
    view.resize(640, 480);
    view.show();
    const QPoint points[] = {{5, 10}, {600, 200}, {320, 470}};
    for (int t = 0; t < 3; ++t) {
        QHelpEvent help(QEvent::ToolTip, points[t], view.mapToGlobal(points[t]));
        QApplication::sendEvent(&view, &help);
        EXPECT_EQ(QToolTip::text().toStdString(), labels[t].toStdString()) << t;
    }
    QToolTip::hideText();
}

TEST_F(ProgressViewTest, AllTracksModeDrawsBreakpointLinesAtTheRowEnds) {
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(3, 8)))));
    doc_->SetStartSample(kMeasure);
    doc_->SetTrackMask(0b0010); // track 1 ends a pass
    doc_->SetTrackMode(1);
    QImage image = Draw();
    Expect(image, {
                      {450, 50, kRange, "start of the range"},
                      {450, 550, kRange, "start of the range, last row"},
                      {799, 300, kRange, "end of the range at the song's end"},
                      {600, 199, kRange, "breakpoint line, upper pixel"},
                      {600, 200, kGrey, "the row line over its middle"},
                      {600, 201, kRange, "breakpoint line, lower pixel"},
                      {300, 199, kWhite, "the breakpoint line stays in the range"},
                  });
    EXPECT_FALSE(RowHas(image, 399, 451, 799, kRange)) << "track 2 ends no pass";
    EXPECT_TRUE(RowHas(image, 300, 451, 799, kHatch)) << "every row of the range is hatched";
    EXPECT_FALSE(RowHas(image, 300, 101, 450, kHatch)) << "nothing before the range";
}

TEST_F(ProgressViewTest, TenSecondLinesOnlyWhenMoreThanSixUnitsApart) {
    struct Case {
        const char* what;
        uint32_t quarters; // of rest after one note (a quarter lasts 0.5 s)
        bool tenSeconds;
    };
    const Case cases[] = {{"40 seconds", 79, true}, {"an hour", 7199, false}};
    MakeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiBuilder midi(1, 96);
        midi.AddTrack().Tempo(0, 500000).EndOfTrack();
        midi.AddTrack().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack(96 * c.quarters);
        ASSERT_TRUE(
            frame_->OpenDocumentFile(QString::fromStdString(WriteSong("l.mid", midi.Build()))));
        const double L = doc_->SongLength(), r = 44100;
        ASSERT_EQ(L, (c.quarters + 1) * double(kQuarter));
        doc_->SetTrackMask(0);
        QImage image = Draw();
        // The first ten-second and minute lines after sample 0, below the conductor row.
        int ten = int(10 * r / L * 700) + 100, minute = int(60 * r / L * 700) + 100;
        EXPECT_EQ(image.pixel(ten, 300) == kLightGrey, c.tenSeconds) << ten;
        EXPECT_EQ(RowHas(image, 300, 101, 800, kLightGrey), c.tenSeconds);
        if (minute < 800) {
            EXPECT_EQ(QColor(image.pixel(minute, 300)).name(), QColor(kGrey).name()) << minute;
        }
    }
}

} // namespace
} // namespace hx::test
