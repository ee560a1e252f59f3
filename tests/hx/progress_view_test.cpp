// The progress view's drawing, checked pixel by pixel in a window of exactly 800 x 600, where
// one logical unit is one pixel: the range, the breakpoint lines, the ten-second and minute
// lines, the rows and the bars of the rendered tracks.
#include "ui_fixture.h"

#include "hx/tovo_view.h"

#include <QAction>
#include <QImage>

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
