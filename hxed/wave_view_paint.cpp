// The main view's drawing: normal display and loop display.
#include "hxed/wave_view.h"

#include "hxed/sample_frame_link.h"
#include "hxed/wave_view_style.h"
#include "objects/sample_doc.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace hx::ed {

void CSampleView1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Also protects the division in the scale below.
    if (width_ <= 0) return;
    p.scale(double(width()) / double(width_), double(height()) / double(kWaveLogicalHeight));
    if (frame_.LoopDisplay())
        PaintLoop(p);
    else
        PaintNormal(p);
}

void CSampleView1::VerticalLine(QPainter& p, int x) {
    p.drawLine(x, 0, x, kWaveLogicalHeight);
}

void CSampleView1::PaintMarkers(QPainter& p) {
    const WavePens& pens = Pens();
    const uint32_t zoom = uint32_t(zoom_), start = doc_.viewStart;
    // The subtraction is unsigned and would wrap for a frame before the view, so each caller
    // checks against start first. With start 1000 and zoom 4, frame 1200 is drawn at x 50. Markers
    // past the right edge simply fall outside the widget.
    const auto x = [&](uint32_t frame) { return int((frame - start) / zoom); };
    if (doc_.HasLoop()) {
        p.setPen(pens.dottedGreen);
        if (doc_.loopStart >= start) VerticalLine(p, x(doc_.loopStart));
        p.setPen(pens.dottedRed);
        if (doc_.LoopEnd() >= start) VerticalLine(p, x(doc_.LoopEnd()));
    }
    p.setPen(pens.green);
    if (doc_.playStart >= start) VerticalLine(p, x(doc_.playStart));
    p.setPen(pens.red);
    if (doc_.PlayStop() >= start) VerticalLine(p, x(doc_.PlayStop()));
}

void CSampleView1::PaintTrace(QPainter& p, const WaveTrace& trace) {
    // A trace holds either vertical bars or a connected line. Both buffers are members, so their
    // memory is reused from paint to paint.
    if (trace.Bars()) {
        lines_.clear();
        for (const WaveBar& b : trace.BarList())
            lines_.emplace_back(b.x, b.top, b.x, b.bottom);
        p.drawLines(lines_.data(), int(lines_.size()));
        return;
    }
    points_.clear();
    for (const WavePoint& w : trace.Points())
        points_.emplace_back(w.x, w.y);
    p.drawPolyline(points_.data(), int(points_.size()));
}

void CSampleView1::PaintNormal(QPainter& p) {
    const WavePens& pens = Pens();
    p.setFont(WaveFont());
    p.setPen(pens.grey);
    p.drawLine(0, kWaveLogicalHeight / 2, width_, kWaveLogicalHeight / 2);
    // Markers and grid come before the wave, which is therefore drawn over them.
    PaintMarkers(p);
    // Emptied even with the grid off, so GridLines() reports no lines from an earlier paint.
    grid_.clear();
    if (pitchGrid_) {
        if (doc_.pitch <= 0.0) doc_.pitch = 440.0; // drawing needs a period; not a change
        PitchGridLines(doc_.sampleRate, doc_.pitch, doc_.viewStart, zoom_, width_, grid_);
        p.setPen(pens.dottedGrey);
        for (int x : grid_)
            VerticalLine(p, x);
    }
    // An empty sample ends here, with no format text, selection or status refresh.
    if (doc_.frames == 0) return;
    const uint32_t first = std::min(doc_.viewStart, doc_.frames);
    // With 5000 frames, a view from 4000 that is 800 wide at zoom 4 would reach 7200 and is cut to
    // 5000. The 64-bit sum can't wrap before the cut.
    const uint32_t end = uint32_t(
        std::min<uint64_t>(doc_.frames, uint64_t(first) + uint64_t(width_) * uint64_t(zoom_)));
    BuildWaveTraces(doc_.audio, doc_.Channels(), first, end, doc_.viewStart, zoom_, scale_, left_,
                    &right_);
    // The right channel goes first in grey, so the black left one stays on top where they overlap.
    if (doc_.stereo) {
        p.setPen(pens.grey);
        PaintTrace(p, right_);
    }
    p.setPen(pens.black);
    PaintTrace(p, left_);

    p.save();
    // The text and the highlight are placed in pixels; with the scaling still on, the letters
    // would be stretched with the wave.
    p.resetTransform();
    p.setPen(pens.black);
    const QString text = QString::asprintf("%ld Hz ", static_cast<long>(doc_.sampleRate)) +
                         (doc_.stereo ? "stereo" : "mono");
    p.drawText(QPoint(20, 10 + p.fontMetrics().ascent()), text);
    PaintSelection(p);
    p.restore();
    // Comes last, so the panes are refreshed after any pitch filled in for the grid above.
    RefreshStatus();
}

// The selection is shown inverted over the full height, in device coordinates.
void CSampleView1::PaintSelection(QPainter& p) {
    // While selecting, x1_ and x2_ come straight from the mouse. Otherwise they are worked out
    // again from the frames, so the highlight follows every zoom, pan and resize.
    if (mode_ != Selecting) {
        if (selLength_ == 0) return;
        const uint32_t zoom = uint32_t(zoom_);
        // Signed 64-bit arithmetic lets a selection start before the view. With view start 1000
        // and zoom 4, 100 frames from 1200 give logical 50 to 75.
        const int64_t a = (int64_t(selStart_) - doc_.viewStart) / zoom;
        const int64_t b = (int64_t(selStart_) + selLength_ - doc_.viewStart) / zoom;
        // The limits lie one step outside the view, which keeps far-off ends within int range and
        // their edges out of sight.
        x1_ = DeviceX(int(std::clamp<int64_t>(a, -1, width_ + 1)));
        x2_ = DeviceX(int(std::clamp<int64_t>(b, -1, width_ + 1)));
    }
    if (x1_ == x2_) return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // QRect includes its bottom right corner, so 1 is taken off for the strip to end just before
    // the larger x.
    p.fillRect(QRect(QPoint(std::min(x1_, x2_), 0), QPoint(std::max(x1_, x2_) - 1, height())),
               Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CSampleView1::PaintLoop(QPainter& p) {
    const WavePens& pens = Pens();
    // The splice: the loop end meets the loop start at this x, as they would when the loop
    // repeats.
    const int xm = width_ / 2;
    p.setPen(pens.grey);
    VerticalLine(p, xm);
    p.drawLine(0, kWaveLogicalHeight / 2, width_, kWaveLogicalHeight / 2);
    if (doc_.frames == 0 || !doc_.HasLoop()) return;
    const int channels = doc_.Channels(), step = WaveStep(zoom_);
    const uint64_t half = uint64_t(zoom_) * uint64_t(xm);
    // Subtracting 1 is possible because an empty sample has already returned.
    const uint32_t loopStart = std::min(doc_.loopStart, doc_.frames - 1);
    const uint32_t rightEnd = uint32_t(std::min<uint64_t>(loopStart + half, doc_.frames));
    // The left half ends on the loop end; it starts H frames before it, or a whole number of
    // zoom steps later when the sample does not reach that far back.
    const uint32_t loopEnd = std::min(doc_.LoopEnd(), doc_.frames - 1);
    int64_t leftStart = int64_t(loopEnd) - int64_t(half);
    int x0 = 0;
    // With the loop end at 90, zoom 4 and xm 400, the start is 90 - 1600 = -1510. After 378 steps
    // it is 2 and x0 is 378; the remaining 88 frames take 22 steps and end on x 400, still at the
    // splice.
    while (leftStart < 0) {
        leftStart += zoom_;
        ++x0;
    }
    // Counts down so that channel 0 is painted last, on top, and is the one left in left_ for
    // LeftTrace().
    for (int channel = channels - 1; channel >= 0; --channel) {
        p.setPen(channel == 1 ? pens.red : pens.black);
        right_.BuildSampled(doc_.audio, channels, channel, loopStart, rightEnd, loopStart, zoom_,
                            step, scale_, xm);
        PaintTrace(p, right_);
        // The end is exclusive, so 1 is added to include the loop end frame itself.
        left_.BuildSampled(doc_.audio, channels, channel, uint32_t(leftStart), loopEnd + 1,
                           uint32_t(leftStart), zoom_, step, scale_, x0);
        PaintTrace(p, left_);
    }
}

} // namespace hx::ed
