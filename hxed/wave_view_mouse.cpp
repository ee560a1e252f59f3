// The main view's mouse: selecting, panning and placing markers in normal display, dragging
// the loop's ends in loop display. Qt keeps the mouse with the widget under a pressed
// button; captured_ records that the press began here.
#include "hxed/wave_view.h"

#include "hxed/sample_frame_link.h"
#include "objects/sample_doc.h"

#include <QMouseEvent>

#include <algorithm>

namespace hx::ed {

void CSampleView1::mousePressEvent(QMouseEvent* event) {
    const int dx = int(event->position().x());
    if (event->button() == Qt::LeftButton) {
        if (frame_.LoopDisplay()) {
            // A press in loop display replaces whatever mode was set; the side of the splice under
            // the mouse decides which end of the loop the drag moves.
            captured_ = true;
            lastX_ = ClampedLogicalX(dx);
            SetMode(lastX_ < width_ / 2 ? LoopLeftHalf : LoopRightHalf);
            return;
        }
        // An armed marker mode survives the press, because the marker is placed on release, where
        // the button comes up.
        if (mode_ != Idle) return;
        captured_ = true;
        SetMode(Selecting);
        x1_ = x2_ = dx;
        selStart_ = FrameAt(dx);
        selLength_ = 0;
        update();
    } else if (event->button() == Qt::RightButton) {
        // Set even when a mode is already active, so that a right click while a marker is armed
        // reaches the release code and cancels the placing.
        captured_ = true;
        if (mode_ == Idle) {
            SetMode(frame_.LoopDisplay() ? LoopWhole : Panning);
            lastX_ = ClampedLogicalX(dx);
        }
    }
}

void CSampleView1::LoopDrag(int64_t d) {
    if (d == 0) return;
    // For LoopWhole both calls run and their second arguments cancel: with d = 8, (0, -8) and (-8,
    // 8) add up to (-8, 0).
    if (mode_ == LoopLeftHalf || mode_ == LoopWhole) doc_.MoveLoop(0, -d);
    if (mode_ == LoopRightHalf || mode_ == LoopWhole) doc_.MoveLoop(-d, d);
    update();
}

void CSampleView1::mouseMoveEvent(QMouseEvent* event) {
    const int dx = int(event->position().x());
    if (mode_ == Selecting && dx != x2_) {
        x2_ = dx;
        update();
    }
    const int x = ClampedLogicalX(dx);
    // Each move yields only the step since the last one, in frames: 10 logical steps at zoom 4 are
    // 40. That is why lastX_ is updated in every mode.
    const int64_t d = int64_t(x - lastX_) * zoom_;
    lastX_ = x;
    if (mode_ == Panning && d != 0) {
        // The sign is reversed so that the wave follows the hand: dragging right brings earlier
        // frames into view.
        doc_.ScrollView(-d, 0);
        Recompute();
        update();
    }
    if (mode_ == LoopLeftHalf || mode_ == LoopRightHalf || mode_ == LoopWhole) LoopDrag(d);
    if (frame_.LoopDisplay()) {
        // Left of the middle the frame is counted back from the loop end, right of it forward from
        // the loop start. With width 800 and zoom 2, x 390 is 20 frames before the loop end and x
        // 410 is 20 after the loop start.
        const int64_t offset = int64_t(x - width_ / 2) * zoom_;
        const int64_t f =
            x > width_ / 2 ? int64_t(doc_.loopStart) + offset : int64_t(doc_.LoopEnd()) + offset;
        ShowCursorFrame(std::max<int64_t>(f, 0));
    } else {
        ShowCursorFrame(int64_t(doc_.viewStart) + int64_t(zoom_) * x);
    }
}

void CSampleView1::PlaceMarker(uint32_t f) {
    // Reads mode_, so the caller may go back to Idle only after this call.
    switch (mode_) {
    case PlaceStart:
        doc_.SetPlayStart(f);
        break;
    case PlaceStop:
        doc_.SetPlayStop(f);
        break;
    case PlaceLoopStart:
        doc_.SetLoopStart(f);
        break;
    case PlaceLoopEnd:
        doc_.SetLoopEnd(f);
        break;
    default:
        break;
    }
}

void CSampleView1::mouseReleaseEvent(QMouseEvent* event) {
    const int dx = int(event->position().x());
    if (event->button() == Qt::LeftButton) {
        if (frame_.LoopDisplay()) {
            captured_ = false;
            SetMode(Idle);
            doc_.UpdateAllViews(nullptr, 0);
            return;
        }
        if (mode_ >= PlaceStart) {
            PlaceMarker(FrameAt(dx));
            SetMode(Idle);
            doc_.UpdateAllViews(nullptr, 0);
            captured_ = false;
            return;
        }
        const Mode was = mode_;
        if (was == Selecting) x2_ = dx;
        // Sorting the ends lets a leftward drag work like a rightward one. From view start 1000 at
        // zoom 4, logical 50 to 75 selects 100 frames from 1200; a plain click leaves length 0.
        const int a = ClampedLogicalX(std::min(x1_, x2_));
        const int b = ClampedLogicalX(std::max(x1_, x2_));
        selStart_ = doc_.viewStart + uint32_t(zoom_) * uint32_t(a);
        selLength_ = uint32_t(zoom_) * uint32_t(b - a);
        // This view already followed the pan move by move, so only the others are told.
        if (was == Panning) doc_.UpdateAllViews(this, 0);
        SetMode(Idle);
        captured_ = false;
        update();
        return;
    }
    if (event->button() == Qt::RightButton && captured_) {
        if (mode_ == LoopLeftHalf || mode_ == LoopRightHalf || mode_ == LoopWhole)
            doc_.UpdateAllViews(nullptr, 0);
        else if (mode_ == Panning)
            doc_.UpdateAllViews(this, 0);
        SetMode(Idle);
        captured_ = false;
    }
}

} // namespace hx::ed
