// The waveform views driven for real: zoom and coordinates, the commands of the main view,
// selecting, panning, marker placing with the document's refusals, loop-display drags, the
// overview's drags, the pitch grid and what is drawn at low and high zoom.
#include "qt_test.h"
#include "sample_fixtures.h"

#include "hxed/wave_view.h"
#include "hxed/wave_view_overview.h"
#include "hxed/wave_view_trace.h"

#include <QImage>
#include <QTest>

#include <random>

namespace hx::test {
namespace {

using ed::CSampleView1;
using ed::CSampleView2;

class WaveViewTest : public QtTest {
protected:
    // A main view whose device width equals its logical width, so device x = logical x.
    std::unique_ptr<CSampleView1> MainView(int height = 256) {
        auto view = std::make_unique<CSampleView1>(doc_, frame_);
        view->resize(view->LogicalWidth(), height);
        Show(*view);
        return view;
    }
    std::unique_ptr<CSampleView2> Overview() {
        auto view = std::make_unique<CSampleView2>(doc_, frame_);
        view->resize(view->LogicalWidth(), 64);
        Show(*view);
        return view;
    }
    // Shown, so that the pointer's moves reach the view without a button held.
    static void Show(QWidget& w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    void Press(QWidget& w, Qt::MouseButton b, int x) { QTest::mousePress(&w, b, {}, {x, 50}); }
    void Move(QWidget& w, int x) { QTest::mouseMove(&w, {x, 50}); }
    void Release(QWidget& w, Qt::MouseButton b, int x) { QTest::mouseRelease(&w, b, {}, {x, 50}); }
    void Drag(QWidget& w, Qt::MouseButton b, int from, int to) {
        Press(w, b, from);
        Move(w, (from + to) / 2);
        Move(w, to);
        Release(w, b, to);
    }

    CSampleDoc doc_;
    FakeFrame frame_;
};

TEST_F(WaveViewTest, ZoomKeepsAtMost1200ColumnsAndTheLogicalWidthFollows) {
    struct Case {
        uint32_t frames;
        int zoom, width;
    } cases[] = {{1200, 1, 1200}, {1201, 2, 600},  {2400, 2, 1200},       {2401, 2, 1200},
                 {2402, 4, 600},  {1000, 1, 1000}, {26460000, 32768, 807}};
    for (const Case& c : cases) {
        EXPECT_EQ(ed::WaveZoom(c.frames), c.zoom) << c.frames;
        if (c.frames > 100000) continue;
        FillDoc(doc_, c.frames, false, 44100, [](uint32_t, int) { return 0; });
        CSampleView1 main(doc_, frame_);
        CSampleView2 overview(doc_, frame_);
        doc_.UpdateAllViews(nullptr, 0);
        EXPECT_EQ(main.Zoom(), c.zoom) << c.frames;
        EXPECT_EQ(main.LogicalWidth(), c.width) << c.frames;
        EXPECT_EQ(overview.Zoom(), c.zoom) << c.frames;
        EXPECT_EQ(overview.LogicalWidth(), c.width) << c.frames;
    }
}

TEST_F(WaveViewTest, MainViewZoomsOnItsViewRangeAndTheOverviewOnTheWholeSample) {
    FillDoc(doc_, 10000, false, 44100, [](uint32_t, int) { return 0; });
    CSampleView1 main(doc_, frame_);
    CSampleView2 overview(doc_, frame_);
    doc_.SetView(100, 1000);
    doc_.UpdateAllViews(nullptr, 0);
    EXPECT_EQ(main.Zoom(), 1);
    EXPECT_EQ(main.LogicalWidth(), 1000);
    EXPECT_EQ(overview.Zoom(), 16);
    EXPECT_EQ(overview.LogicalWidth(), 625);
}

TEST_F(WaveViewTest, HorizontalZoomAndUnzoom) {
    FillDoc(doc_, 5000, false, 44100, [](uint32_t, int) { return 0; });
    auto view = MainView();
    // Without a selection the view length halves and the start stays.
    doc_.SetView(100, 1000);
    view->HorizontalZoom();
    EXPECT_EQ(doc_.viewStart, 100u);
    EXPECT_EQ(doc_.viewLength, 500u);
    // With a selection the view becomes the selection, which is cleared.
    view->SetSelection(1234, 100);
    view->HorizontalZoom();
    EXPECT_EQ(doc_.viewStart, 1234u);
    EXPECT_EQ(doc_.viewLength, 100u);
    EXPECT_EQ(view->SelectionLength(), 0u);
    EXPECT_EQ(view->Zoom(), 1);
    EXPECT_EQ(view->LogicalWidth(), 100);
    // Unzoom from start 100 and length 1000 gives start 0 and length 2000.
    doc_.SetView(100, 1000);
    view->HorizontalUnzoom();
    EXPECT_EQ(doc_.viewStart, 0u);
    EXPECT_EQ(doc_.viewLength, 2000u);
    // ... clamped to the frame count.
    view->HorizontalUnzoom();
    view->HorizontalUnzoom();
    EXPECT_EQ(doc_.viewStart, 0u);
    EXPECT_EQ(doc_.viewLength, 5000u);
    // Repeated zooming stops at two frames, from which unzoom widens again.
    for (int i = 0; i < 20; ++i)
        view->HorizontalZoom();
    EXPECT_EQ(doc_.viewLength, 2u);
    view->HorizontalUnzoom();
    EXPECT_EQ(doc_.viewLength, 4u);
}

TEST_F(WaveViewTest, VerticalScaleRunsFrom1To64) {
    FillDoc(doc_, 1000, false, 44100, [](uint32_t, int) { return 0; });
    auto view = MainView();
    EXPECT_EQ(view->Scale(), 64);
    view->VerticalUnzoom();
    EXPECT_EQ(view->Scale(), 64);
    for (int expected : {32, 16, 8, 4, 2, 1, 1}) {
        view->VerticalZoom();
        EXPECT_EQ(view->Scale(), expected);
    }
    view->VerticalUnzoom();
    EXPECT_EQ(view->Scale(), 2);
}

TEST_F(WaveViewTest, DraggingSelectsTheSameRangeInBothDirections) {
    FillDoc(doc_, 4000, false, 44100, [](uint32_t, int) { return 0; });
    doc_.SetView(400, 2400); // zoom 2, logical width 1200
    auto view = MainView();
    doc_.UpdateAllViews(nullptr, 0);
    ASSERT_EQ(view->Zoom(), 2);
    for (auto [from, to] : {std::pair{300, 500}, std::pair{500, 300}}) {
        Drag(*view, Qt::LeftButton, from, to);
        EXPECT_EQ(view->SelectionStart(), 400u + 2 * 300) << from;
        EXPECT_EQ(view->SelectionLength(), 2u * 200) << from;
        EXPECT_EQ(view->CurrentMode(), CSampleView1::Idle);
    }
    // A drag past the edge stops at the edge.
    Drag(*view, Qt::LeftButton, 1100, 1500);
    EXPECT_EQ(view->SelectionStart(), 400u + 2200);
    EXPECT_EQ(view->SelectionLength(), 200u);
    // A click without a drag leaves no selection.
    Drag(*view, Qt::LeftButton, 700, 700);
    EXPECT_EQ(view->SelectionLength(), 0u);
}

TEST_F(WaveViewTest, RightButtonPansTheViewByTheDraggedFrames) {
    FillDoc(doc_, 10000, false, 44100, [](uint32_t, int) { return 0; });
    doc_.SetView(3000, 2400);
    auto view = MainView();
    doc_.UpdateAllViews(nullptr, 0);
    auto overview = Overview();
    Press(*view, Qt::RightButton, 600);
    EXPECT_EQ(view->CurrentMode(), CSampleView1::Panning);
    Move(*view, 700); // 100 logical units at zoom 2 = 200 frames, to the left
    EXPECT_EQ(doc_.viewStart, 2800u);
    Move(*view, 400);
    EXPECT_EQ(doc_.viewStart, 3400u);
    Release(*view, Qt::RightButton, 400);
    EXPECT_EQ(view->CurrentMode(), CSampleView1::Idle);
    EXPECT_EQ(doc_.viewLength, 2400u);
}

// Marker placing: the frame under the release goes through the document's marker rules.
TEST_F(WaveViewTest, MarkersArePlacedThroughTheDocumentRules) {
    struct Case {
        CSampleView1::Mode mode;
        int x;
        uint32_t playStart, playStop, loopStart, loopEnd;
        const char* message; // "" when the marker is placed
    } cases[] = {
        {CSampleView1::PlaceStart, 100, 100, 1000, 400, 600, ""},
        {CSampleView1::PlaceStart, 500, 0, 1000, 400, 600,
         "Can't set sample start inside the loop"},
        {CSampleView1::PlaceStart, 700, 0, 1000, 400, 600, "Can't set sample start after loop end"},
        {CSampleView1::PlaceStop, 900, 0, 900, 400, 600, ""},
        {CSampleView1::PlaceStop, 550, 0, 1000, 400, 600, "Can't set sample stop inside the loop"},
        {CSampleView1::PlaceStop, 300, 0, 1000, 400, 600,
         "Can't set sample stop before loop start"},
        {CSampleView1::PlaceLoopStart, 450, 0, 1000, 450, 600, ""},
        {CSampleView1::PlaceLoopStart, 650, 0, 1000, 400, 600,
         "Can't set loop start after loop end"},
        {CSampleView1::PlaceLoopEnd, 800, 0, 1000, 400, 800, ""},
        {CSampleView1::PlaceLoopEnd, 350, 0, 1000, 400, 600,
         "Can't set loop end before loop start"},
    };
    for (const Case& c : cases) {
        FillDoc(doc_, 1000, false, 44100, [](uint32_t, int) { return 0; });
        doc_.SetLoop(400, 200);
        auto view = MainView();
        prompts_.Clear();
        view->Arm(c.mode);
        EXPECT_EQ(view->CurrentMode(), c.mode);
        // The mode stays armed until the release: a press does not select.
        Press(*view, Qt::LeftButton, c.x);
        EXPECT_EQ(view->CurrentMode(), c.mode);
        Release(*view, Qt::LeftButton, c.x);
        EXPECT_EQ(view->CurrentMode(), CSampleView1::Idle);
        EXPECT_EQ(doc_.playStart, c.playStart) << c.x;
        EXPECT_EQ(doc_.PlayStop(), c.playStop) << c.x;
        EXPECT_EQ(doc_.loopStart, c.loopStart) << c.x;
        EXPECT_EQ(doc_.LoopEnd(), c.loopEnd) << c.x;
        const std::vector<std::string> expected =
            *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        EXPECT_EQ(prompts_.Texts(), expected) << c.x;
    }
}

TEST_F(WaveViewTest, StartMarkerAfterTheStopMarkerIsRefused) {
    FillDoc(doc_, 1000, false, 44100, [](uint32_t, int) { return 0; });
    doc_.SetPlayRange(100, 400);
    doc_.SetModifiedFlag(false);
    auto view = MainView();
    view->Arm(CSampleView1::PlaceStart);
    Drag(*view, Qt::LeftButton, 700, 700);
    EXPECT_EQ(prompts_.Texts(),
              std::vector<std::string>{"Can't set sample start after sample stop"});
    EXPECT_EQ(doc_.playStart, 100u);
    EXPECT_EQ(doc_.playLength, 400u);
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(WaveViewTest, LoopDisplayDragsMoveTheLoopEnds) {
    struct Case {
        Qt::MouseButton button;
        int from, to;
        uint32_t loopStart, loopEnd;
    } cases[] = {
        // Right half dragged right: the loop start moves earlier, the end stays.
        {Qt::LeftButton, 800, 850, 3900, 6000},
        // Left half dragged right: the loop end moves earlier.
        {Qt::LeftButton, 200, 250, 4000, 5900},
        // Left half dragged left: the loop end moves later.
        {Qt::LeftButton, 200, 150, 4000, 6100},
        // The right button moves the whole loop.
        {Qt::RightButton, 300, 350, 3900, 5900},
    };
    for (const Case& c : cases) {
        FillDoc(doc_, 20000, false, 44100, [](uint32_t, int) { return 0; });
        doc_.SetLoop(4000, 2000);
        doc_.SetView(0, 2400); // zoom 2
        frame_.loopDisplay = true;
        auto view = MainView();
        doc_.UpdateAllViews(nullptr, 0);
        ASSERT_EQ(view->Zoom(), 2);
        const uint32_t selection = view->SelectionLength();
        Drag(*view, c.button, c.from, c.to);
        EXPECT_EQ(doc_.loopStart, c.loopStart) << c.from << " " << c.to;
        EXPECT_EQ(doc_.LoopEnd(), c.loopEnd) << c.from << " " << c.to;
        EXPECT_EQ(view->SelectionLength(), selection);
        EXPECT_EQ(view->CurrentMode(), CSampleView1::Idle);
    }
}

// Loop display: the left half ends on the loop end at mid-width; when the sample does not
// reach half a screen back, its start moves right one unit per zoom step.
TEST_F(WaveViewTest, LoopDisplayDrawsTheSpliceAtMidWidth) {
    FillDoc(doc_, 4000, false, 44100, [](uint32_t f, int) { return int(f) * 8 - 16000; });
    doc_.SetView(0, 2400); // zoom 2, logical width 1200, half a screen = 1200 frames
    struct Case {
        uint32_t loopStart, loopLength;
        int firstX;
    } cases[] = {{1500, 1000, 0}, {100, 300, 400}};
    for (const Case& c : cases) {
        doc_.SetLoop(c.loopStart, c.loopLength);
        frame_.loopDisplay = true;
        auto view = MainView();
        doc_.UpdateAllViews(nullptr, 0);
        view->grab();
        const std::vector<ed::WavePoint>& left = view->LeftTrace().Points();
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front().x, c.firstX) << c.loopStart;
        EXPECT_EQ(left.back().x, 600) << c.loopStart;
        EXPECT_EQ(left.back().y, 512 + doc_.audio[doc_.LoopEnd()] / 64) << c.loopStart;
        EXPECT_FALSE(view->LeftTrace().Bars());
    }
}

TEST_F(WaveViewTest, LoopDisplayCursorPanesCountFromTheSplice) {
    FillDoc(doc_, 20000, false, 44100, [](uint32_t, int) { return 0; });
    doc_.SetLoop(4000, 2000);
    doc_.SetView(0, 2400);
    frame_.loopDisplay = true;
    auto view = MainView();
    doc_.UpdateAllViews(nullptr, 0);
    Move(*view, 700); // right of mid-width (600): loop start + 100 * 2
    EXPECT_EQ(frame_.panes[ed::SamplePane::Frame], "  4200");
    Move(*view, 500); // left of it: loop end - 100 * 2
    EXPECT_EQ(frame_.panes[ed::SamplePane::Frame], "  5800");
    EXPECT_EQ(frame_.panes[ed::SamplePane::Seconds], QString::asprintf("%2.3f", 5800.0 / 44100));
}

TEST_F(WaveViewTest, OverviewDragSetsTheViewRangeInEitherDirection) {
    FillDoc(doc_, 9600, false, 44100, [](uint32_t, int) { return 0; }); // zoom 8, width 1200
    auto main = MainView();
    auto overview = Overview();
    ASSERT_EQ(overview->Zoom(), 8);
    for (auto [from, to] : {std::pair{100, 400}, std::pair{400, 100}}) {
        frame_.activations = 0;
        Drag(*overview, Qt::LeftButton, from, to);
        EXPECT_EQ(doc_.viewStart, 800u) << from;
        EXPECT_EQ(doc_.viewLength, 2400u) << from;
        EXPECT_EQ(main->Zoom(), 2) << from;
        EXPECT_EQ(frame_.activations, 1);
    }
    // A click without a drag still leaves two frames in view.
    Drag(*overview, Qt::LeftButton, 250, 250);
    EXPECT_EQ(doc_.viewStart, 2000u);
    EXPECT_EQ(doc_.viewLength, 2u);
    QTest::mouseDClick(overview.get(), Qt::LeftButton, {}, {300, 30});
    EXPECT_EQ(doc_.viewStart, 0u);
    EXPECT_EQ(doc_.viewLength, 9600u);
    // In loop display a press only hands the focus to the main view.
    frame_.loopDisplay = true;
    frame_.activations = 0;
    Drag(*overview, Qt::LeftButton, 100, 400);
    EXPECT_EQ(doc_.viewLength, 9600u);
    EXPECT_EQ(frame_.activations, 1);
}

TEST_F(WaveViewTest, PitchGridOnlyWhenAPeriodIsLongerThan8Zooms) {
    std::vector<int> lines;
    // 441 Hz at 44100 Hz: 100 frames a period.
    ed::PitchGridLines(44100, 441.0, 0, 16, 1200, lines);
    EXPECT_TRUE(lines.empty());
    ed::PitchGridLines(44100, 441.0, 0, 8, 100, lines);
    EXPECT_EQ(lines, (std::vector<int>{12, 24, 37, 49, 62, 74, 87, 99}));
    // The first line is the first period boundary after the view start.
    ed::PitchGridLines(44100, 441.0, 250, 1, 200, lines);
    EXPECT_EQ(lines, (std::vector<int>{50, 150}));
    ed::PitchGridLines(44100, 0.0, 0, 1, 200, lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(WaveViewTest, PitchGridIsDrawnByTheViewWhenSwitchedOn) {
    FillDoc(doc_, 1000, false, 44100, [](uint32_t f, int) { return Sine(f, 100.0); });
    doc_.pitch = 441.0;
    auto view = MainView();
    view->grab();
    EXPECT_TRUE(view->GridLines().empty());
    view->TogglePitchGrid();
    view->grab();
    ASSERT_EQ(view->GridLines().size(), 9u);
    EXPECT_EQ(view->GridLines().front(), 100);
    // A sample without a pitch is drawn with 440 Hz, without becoming modified.
    doc_.pitch = 0.0;
    view->grab();
    EXPECT_EQ(doc_.pitch, 440.0);
    EXPECT_FALSE(doc_.IsModified());
}

// Bars above step 8, a polyline through every frame below.
TEST_F(WaveViewTest, ZoomSixteenDrawsMinMaxBarsAndZoomEightAPolyline) {
    FillDoc(doc_, 16 * 1200, false, 44100, [](uint32_t f, int) { return Sine(f, 37.0); });
    doc_.SetView(0, 16 * 1200);
    auto view = MainView();
    doc_.UpdateAllViews(nullptr, 0);
    ASSERT_EQ(view->Zoom(), 16);
    view->grab();
    const ed::WaveTrace& bars = view->LeftTrace();
    ASSERT_TRUE(bars.Bars());
    ASSERT_EQ(bars.BarList().size(), 16u * 1200 / 8);
    for (size_t b = 0; b < bars.BarList().size(); b += 97) {
        int lo = 32767, hi = -32768;
        for (uint32_t f = uint32_t(b) * 8; f < uint32_t(b) * 8 + 8; ++f) {
            lo = std::min(lo, int(doc_.audio[f]));
            hi = std::max(hi, int(doc_.audio[f]));
        }
        const ed::WaveBar& bar = bars.BarList()[b];
        EXPECT_EQ(bar.x, int((b + 1) * 8 / 16)) << b;
        EXPECT_EQ(bar.top, 512 + lo / 64) << b;
        EXPECT_EQ(bar.bottom, 512 + hi / 64) << b;
    }

    doc_.SetView(0, 8 * 1200);
    doc_.UpdateAllViews(nullptr, 0);
    ASSERT_EQ(view->Zoom(), 8);
    view->grab();
    const ed::WaveTrace& line = view->LeftTrace();
    ASSERT_FALSE(line.Bars());
    ASSERT_EQ(line.Points().size(), 8u * 1200 + 1);
    EXPECT_EQ(line.Points()[0].x, 0);
    for (uint32_t f = 0; f < 8 * 1200; f += 333) {
        EXPECT_EQ(line.Points()[f + 1].x, int(f / 8)) << f;
        EXPECT_EQ(line.Points()[f + 1].y, 512 + doc_.audio[f] / 64) << f;
    }
}

// The lanes of the fast min/max against a plain walk, for both channels and odd lengths.
TEST_F(WaveViewTest, ChannelRangeMatchesAPlainWalk) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<int16_t> audio(2 * 5003);
    for (int16_t& s : audio)
        s = int16_t(value(random));
    for (int channels : {1, 2})
        for (auto [first, end] : {std::pair{0u, 1u}, {3u, 20u}, {5u, 2500u}, {0u, 5003u / 1u}}) {
            const uint32_t frames = uint32_t(audio.size()) / uint32_t(channels);
            end = std::min(end, frames);
            for (int c = 0; c < channels; ++c) {
                int lo = 32767, hi = -32768;
                for (uint32_t f = first; f < end; ++f) {
                    lo = std::min<int>(lo, audio[size_t(f) * size_t(channels) + size_t(c)]);
                    hi = std::max<int>(hi, audio[size_t(f) * size_t(channels) + size_t(c)]);
                }
                const ed::SampleRange r = ed::ChannelRange(audio, channels, c, first, end);
                EXPECT_EQ(r.min, lo) << channels << " " << c << " " << first << ".." << end;
                EXPECT_EQ(r.max, hi) << channels << " " << c << " " << first << ".." << end;
            }
        }
}

// Markers as painted: the view's device x equals its logical x here.
TEST_F(WaveViewTest, MarkersAtTheViewStartDrawAtXZeroAndEarlierOnesNotAtAll) {
    FillDoc(doc_, 3000, false, 44100, [](uint32_t, int) { return 0; });
    doc_.SetLoop(500, 1000);
    doc_.SetPlayRange(1000, 1500); // widened to contain the loop: start 500
    doc_.SetView(500, 1200);
    auto view = MainView();
    doc_.UpdateAllViews(nullptr, 0);
    const QImage at = view->grab().toImage();
    const auto column = [](const QImage& image, int x, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += image.pixel(x, y) == colour;
        return n;
    };
    // The solid green start marker is drawn last of the two at x = 0.
    EXPECT_GT(column(at, 0, qRgb(0, 191, 0)), at.height() / 2);
    doc_.SetView(700, 1200);
    doc_.UpdateAllViews(nullptr, 0);
    const QImage later = view->grab().toImage();
    int green = 0;
    for (int x = 0; x < later.width(); ++x)
        green += column(later, x, qRgb(0, 191, 0)) + column(later, x, qRgb(0, 255, 0));
    EXPECT_EQ(green, 0);
    // The loop end (1500) is still drawn, dotted.
    EXPECT_GT(column(later, 800, qRgb(255, 0, 0)), 0);
}

TEST_F(WaveViewTest, StatusPanesShowTheMarkersAndThePitch) {
    FillDoc(doc_, 100000, false, 44100, [](uint32_t, int) { return 0; });
    doc_.SetLoop(4000, 2000);
    doc_.SetPlayRange(10, 90000);
    auto view = MainView();
    doc_.UpdateAllViews(nullptr, 0);
    EXPECT_EQ(frame_.panes[ed::SamplePane::Play], "Play: 000010  090010");
    EXPECT_EQ(frame_.panes[ed::SamplePane::Loop], "Loop: 004000  006000");
    EXPECT_EQ(frame_.panes[ed::SamplePane::Pitch], "Pitch: A 4 +0.00 (440.00 Hz)");
    // A pitch change (hint 99999) rewrites the pitch pane.
    doc_.pitch = 880.0;
    doc_.UpdateAllViews(nullptr, CSampleDoc::kPitchChangedHint);
    EXPECT_EQ(frame_.panes[ed::SamplePane::Pitch], "Pitch: A 5 +0.00 (880.00 Hz)");
    Move(*view, 200);
    const int x = view->LogicalX(200);
    EXPECT_EQ(frame_.panes[ed::SamplePane::Frame], QString::asprintf("%6d", 128 * x));
}

} // namespace
} // namespace hx::test
