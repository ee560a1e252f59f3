// CTovoView: the progress view of the renderer. It draws the loaded MIDI file as a time
// line in a logical area of 800 x 600 scaled to the window: the range to render, the
// ten-second and minute lines, one row per track with its label, and a bar per track that
// grows as the render proceeds. On the cache hint it shows the sample cache listing.
// Hints: 0 redraws everything, 1 ... 63 only that track's bar, 99999 the cache listing.
// The listing stays on the screen (also when the window is uncovered) until the next
// hint 0 or track hint brings the time line back.
#pragma once

#include "platform/document.h"

#include <QFont>
#include <QPen>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

class CTovoView : public QWidget, public View {
    Q_OBJECT
public:
    static constexpr int kLogicalWidth = 800;
    static constexpr int kLogicalHeight = 600;

    explicit CTovoView(CTovoDoc& doc, QWidget* parent = nullptr);

    void OnUpdate(View* sender, long hint) override;
    QSize sizeHint() const override { return {kLogicalWidth, kLogicalHeight}; }

    // What the last paint drew, for checking the drawing from outside.
    struct PaintRecord {
        int paints = 0;        // paint events so far
        int backgrounds = 0;   // how many of them drew the background
        bool listing = false;  // the last one drew the cache listing
        std::vector<int> bars; // tracks whose bars the last one drew
        QStringList labels;    // the track labels it drew, as drawn
    };
    const PaintRecord& LastPaint() const { return record_; }
    // The window rectangle that holds track t's bar (for repainting it alone).
    QRect BarRect(int track) const;
    // The track whose row holds pos (0 outside the rows or while the listing is shown).
    int TrackAt(QPoint pos) const;

protected:
    bool event(QEvent* e) override; // a row's tool tip is its whole track label
    void paintEvent(QPaintEvent* event) override;

private:
    struct Geometry;
    Geometry Measure() const;
    void DrawBackground(QPainter& p, const Geometry& g);
    void DrawRows(QPainter& p, const Geometry& g);
    void DrawBar(QPainter& p, const Geometry& g, int track);
    void DrawListing(QPainter& p);
    void DrawConductorOnly(QPainter& p, const Geometry& g);
    QTransform Mapping() const;
    int DX(double x) const; // logical to window coordinates
    int DY(double y) const;
    void HLine(QPainter& p, double x1, double x2, double y) const;
    void VLine(QPainter& p, double x, double y1, double y2) const;
    void Fill(QPainter& p, double x1, double y1, double x2, double y2, const QBrush& brush) const;

    CTovoDoc& doc_;
    QPen blackPen_, greyPen_, lightGreyPen_, rangePen_, breakpointPen_;
    QBrush barBrush_, rangeBrush_;
    QFont labelFont_, listingFont_;
    long lastHint_ = 0;
    bool erase_ = false;       // the whole window is to be redrawn
    uint64_t pendingBars_ = 0; // tracks whose progress changed since the last paint
    bool listing_ = false;     // the cache listing is on the screen
    PaintRecord record_;
};

} // namespace hx::ui
