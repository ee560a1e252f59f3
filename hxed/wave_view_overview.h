// CSampleView2, the overview under the main view: the whole sample with its markers, the
// main view's range shown inverted, and a drag that chooses a new view range.
#pragma once

#include "hxed/wave_view_trace.h"
#include "platform/document.h"

#include <QPoint>
#include <QWidget>

#include <vector>

namespace hx {
class CSampleDoc;
}

namespace hx::ed {

class SampleFrameLink;

class CSampleView2 : public QWidget, public hx::View {
    Q_OBJECT
public:
    CSampleView2(CSampleDoc& doc, SampleFrameLink& frame, QWidget* parent = nullptr);
    ~CSampleView2() override;

    void OnUpdate(View* sender, long hint) override;

    int Zoom() const { return zoom_; }
    int LogicalWidth() const { return width_; }
    bool Dragging() const { return dragging_; }
    const WaveTrace& Trace() const { return trace_; }
    int LogicalX(int deviceX) const;
    int DeviceX(int logicalX) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Recompute();
    int ClampedLogicalX(int deviceX) const;

    CSampleDoc& doc_;
    SampleFrameLink& frame_;
    int width_ = 800;
    int zoom_ = 1;
    int scale_ = 64;
    uint32_t dragStart_ = 0; // frame where the drag began
    int x1_ = 0, x2_ = 0;    // device x of the dragged strip
    bool dragging_ = false;
    WaveTrace trace_;
    std::vector<QPoint> points_;
};

} // namespace hx::ed
