// CSampleView1, the main waveform view of a sample window: the document's view range with
// its markers, the selection and the pitch grid, or the splice around the loop in loop
// display. It owns the selection, the marker-placing modes, panning, zoom and playback, and
// runs the view-level commands (gain, playback rate, Kurzweil import, loop crossfade, pitch
// guess). The logical area (width x 1024) is stretched over the whole widget.
#pragma once

#include "hxed/wave_view_trace.h"
#include "platform/document.h"

#include <QCursor>
#include <QLine>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

namespace hx {
class CSampleDoc;
}

namespace hx::ed {

class SampleFrameLink;

class CSampleView1 : public QWidget, public hx::View {
    Q_OBJECT
public:
    enum Mode {
        Idle = 0,
        Selecting = 1,
        Panning = 2,
        LoopLeftHalf = 3,
        LoopRightHalf = 4,
        LoopWhole = 5,
        PlaceStart = 6,
        PlaceLoopStart = 7,
        PlaceStop = 8,
        PlaceLoopEnd = 9,
    };

    CSampleView1(CSampleDoc& doc, SampleFrameLink& frame, QWidget* parent = nullptr);
    ~CSampleView1() override;

    void OnUpdate(View* sender, long hint) override;

    // Commands.
    void HorizontalZoom();
    void HorizontalUnzoom();
    void VerticalZoom();
    void VerticalUnzoom();
    void Arm(Mode marker); // PlaceStart, PlaceStop, PlaceLoopStart or PlaceLoopEnd
    void Play();
    void LoopPlay();
    void Stop();
    void TogglePitchGrid();
    void GainAdjust();
    void ChangePlaybackRate();
    void ImportKrz();
    void CrossfadeLoop();
    void GuessPitch();
    bool CanGuessPitch() const;

    // State, for the window's enabled states and for tests.
    Mode CurrentMode() const { return mode_; }
    int Zoom() const { return zoom_; }
    int LogicalWidth() const { return width_; }
    int Scale() const { return scale_; }
    bool PitchGrid() const { return pitchGrid_; }
    uint32_t SelectionStart() const { return selStart_; }
    uint32_t SelectionLength() const { return selLength_; }
    void SetSelection(uint32_t start, uint32_t length);
    // The drawing of the last paint: the left (or only) channel (in loop display, the left
    // half of the splice) and the pitch grid.
    const WaveTrace& LeftTrace() const { return left_; }
    const std::vector<int>& GridLines() const { return grid_; }
    // Where the Import command asks for its file (a file dialog unless replaced).
    void SetKrzChooser(std::function<QString()> chooser) { krzChooser_ = std::move(chooser); }

    // Device x <-> logical x of this view.
    int LogicalX(int deviceX) const;
    int DeviceX(int logicalX) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Recompute();
    void RefreshStatus();
    void ShowCursorFrame(int64_t frame);
    void PaintNormal(QPainter& p);
    void PaintLoop(QPainter& p);
    void PaintMarkers(QPainter& p);
    void PaintTrace(QPainter& p, const WaveTrace& trace);
    void PaintSelection(QPainter& p);
    void VerticalLine(QPainter& p, int x);
    int ClampedLogicalX(int deviceX) const;
    uint32_t FrameAt(int deviceX) const;
    void PlaceMarker(uint32_t frame);
    void LoopDrag(int64_t delta);
    void SetMode(Mode mode);
    void OpenDevice();
    void ClearHighlight();

    CSampleDoc& doc_;
    SampleFrameLink& frame_;
    int width_ = 800;
    int zoom_ = 1;
    int scale_ = kWaveMaxScale;
    uint32_t selStart_ = 0;
    uint32_t selLength_ = 0;
    int x1_ = 0, x2_ = 0; // device x of the highlight's ends
    int lastX_ = 0;       // logical x of the previous mouse position
    Mode mode_ = Idle;
    bool pitchGrid_ = false;
    bool shown_ = false;
    bool captured_ = false;     // a button went down in this view and is not yet up
    QWidget* player_ = nullptr; // the hidden "Sample Player" window
    std::array<QCursor, 4> markerCursors_;
    WaveTrace left_, right_;
    std::vector<int> grid_;
    std::vector<QPoint> points_;
    std::vector<QLine> lines_;
    std::function<QString()> krzChooser_;
};

} // namespace hx::ed
