/*
 * Draws the whole sample in a narrow strip and turns a drag across it into a new view range for
 * the document. Its zoom comes from the full frame count, so panning or zooming the main view
 * leaves the wave here as it is and moves only the inverted strip. A drag stays local in x1_ and
 * x2_ until the button is released; then SetView stores the range, the other views are notified
 * and the main view is activated. In loop display the strip is hidden and a press only activates
 * the main view.
 */
#include "hxed/wave_view_overview.h"

#include "hxed/sample_frame_link.h"
#include "hxed/sample_status_texts.h"
#include "hxed/wave_view_style.h"
#include "objects/sample_doc.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hx::ed {

CSampleView2::CSampleView2(CSampleDoc& doc, SampleFrameLink& frame, QWidget* parent)
    : QWidget(parent), doc_(doc), frame_(frame) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(700, 50);
    doc_.AddView(this);
    Recompute();
}

CSampleView2::~CSampleView2() {
    doc_.RemoveView(this);
}

void CSampleView2::OnUpdate(View*, long hint) {
    // Nothing drawn here depends on the pitch.
    if (hint == CSampleDoc::kPitchChangedHint) return;
    Recompute();
    update();
}

void CSampleView2::Recompute() {
    zoom_ = WaveZoom(doc_.frames);
    // An empty sample keeps the last width, so the coordinate conversions still have a divisor.
    if (doc_.frames != 0) width_ = int(doc_.frames / uint32_t(zoom_));
}

int CSampleView2::LogicalX(int deviceX) const {
    return width() > 0 ? int(int64_t(deviceX) * width_ / width()) : 0;
}

int CSampleView2::DeviceX(int logicalX) const {
    return width_ > 0 ? int(int64_t(logicalX) * width() / width_) : 0;
}

int CSampleView2::ClampedLogicalX(int deviceX) const {
    return std::clamp(LogicalX(deviceX), 0, width_);
}

void CSampleView2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (width_ <= 0) return;
    // From here on drawing uses logical units, stretched to whatever size the widget has.
    p.scale(double(width()) / double(width_), double(height()) / double(kWaveLogicalHeight));
    const WavePens& pens = Pens();
    const auto line = [&](uint32_t frame) {
        const int x = int(frame / uint32_t(zoom_));
        p.drawLine(x, 0, x, kWaveLogicalHeight);
    };
    p.setPen(pens.grey);
    p.drawLine(0, kWaveLogicalHeight / 2, width_, kWaveLogicalHeight / 2);
    if (doc_.HasLoop()) {
        p.setPen(pens.dottedGreen);
        line(doc_.loopStart);
        p.setPen(pens.dottedRed);
        line(doc_.LoopEnd());
    }
    p.setPen(pens.green);
    line(doc_.playStart);
    p.setPen(pens.red);
    line(doc_.PlayStop());
    const bool loopDisplay = frame_.LoopDisplay();
    // Only channel 0 is traced, so a stereo sample shows its left channel here.
    trace_.BuildSampled(doc_.audio, doc_.Channels(), 0, 0, doc_.frames, 0, zoom_, WaveStep(zoom_),
                        scale_, 0);
    points_.clear();
    for (const WavePoint& w : trace_.Points())
        points_.emplace_back(w.x, w.y);
    p.setPen(loopDisplay ? pens.grey : pens.black);
    p.drawPolyline(points_.data(), int(points_.size()));
    if (loopDisplay) return;
    // The strip is measured in device pixels, so the scaling has to go before it is filled.
    p.resetTransform();
    int a = 0, b = 0;
    // During a drag the strip follows the mouse; otherwise it shows the range stored in the
    // document.
    if (dragging_) {
        a = std::min(x1_, x2_);
        b = std::max(x1_, x2_);
    } else {
        a = DeviceX(int(doc_.viewStart / uint32_t(zoom_)));
        // The sum is made in 64 bits, since start plus length may pass the 32-bit limit.
        b = DeviceX(int((uint64_t(doc_.viewStart) + doc_.viewLength) / uint32_t(zoom_)));
    }
    if (b <= a) return;
    // Exclusive-or with white inverts the pixels below, so the black wave stays visible as white.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(QPoint(a, 0), QPoint(b - 1, height())), Qt::white);
}

void CSampleView2::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (frame_.LoopDisplay()) {
        frame_.ActivateMainView();
        return;
    }
    dragging_ = true;
    x1_ = x2_ = int(event->position().x());
    dragStart_ = uint32_t(zoom_) * uint32_t(ClampedLogicalX(x1_));
    update();
}

void CSampleView2::mouseMoveEvent(QMouseEvent* event) {
    const int dx = int(event->position().x());
    if (dragging_ && dx != x2_) {
        x2_ = dx;
        update();
    }
    // Runs with or without a drag, so the panes follow the cursor over this view as well.
    const int64_t f = int64_t(zoom_) * ClampedLogicalX(dx);
    frame_.SetPaneText(SamplePane::Frame, FramePaneText(f));
    frame_.SetPaneText(SamplePane::Seconds, SecondsPaneText(f, doc_.sampleRate));
}

void CSampleView2::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_ || frame_.LoopDisplay()) return;
    // Cleared before the repaint, so that the strip switches from the mouse positions to the range
    // stored below.
    dragging_ = false;
    x2_ = int(event->position().x());
    const int a = ClampedLogicalX(std::min(x1_, x2_));
    const int b = ClampedLogicalX(std::max(x1_, x2_));
    // A click without a drag still leaves two frames in view.
    const uint32_t length = std::max<uint32_t>(uint32_t(zoom_) * uint32_t(b - a), 2);
    // At zoom 100, a drag from logical 20 to 50 shows 3000 frames from 2000. Frames left over by
    // the division in Recompute can't be reached this way: 1003 frames at zoom 10 end at 1000.
    doc_.SetView(uint32_t(zoom_) * uint32_t(a), length);
    update();
    // The sender is left out of the notification, hence its own update() just before.
    doc_.UpdateAllViews(this, 0);
    frame_.ActivateMainView();
}

void CSampleView2::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Qt delivers press, release, double click and a second release. The first release has already
    // set a tiny range, which the full one replaces; with the flag off, the second release returns
    // early and leaves that in place.
    dragging_ = false;
    if (!frame_.LoopDisplay()) {
        doc_.SetView(0, doc_.frames);
        update();
        doc_.UpdateAllViews(this, 0);
    }
    frame_.ActivateMainView();
}

} // namespace hx::ed
