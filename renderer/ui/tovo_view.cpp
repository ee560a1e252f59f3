/*
 * Paints a document's tracks as progress bars on a time line, or its cache listing as text. The
 * time line uses logical units: labels lie left of x = 100, the song spans 100 to 800 and the rows
 * fill 0 to 600. OnUpdate records what changed in the pending bars and the erase and listing
 * flags, then asks Qt for a repaint. paintEvent turns these into either a few bars or a full
 * redraw and clears all but the listing flag.
 */
#include "renderer/ui/tovo_view.h"

#include "renderer/engine/tovo_doc.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hx::ui {
namespace {

// trunc() of a logical coordinate, kept inside a range that any int holds.
int Trunc(double v) {
    return int(std::trunc(std::clamp(v, -1.0e6, 1.0e6)));
}

} // namespace

struct CTovoView::Geometry {
    // Includes the conductor track 0, which has no row, so there are N - 1 rows.
    int tracks = 0;    // N
    double length = 1; // L (at least 1)
    double rate = 0;   // r
    double k = 0;      // 700 / L
    double rowHeight = 0;
    // Logical left and right edges of the range to render.
    int xs = 100, xe = 100;
};

CTovoView::CTovoView(CTovoDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide however the view is scaled. The
    // breakpoint pen's width of 3 scales with the view.
    blackPen_ = QPen(QColor(0, 0, 0), 0);
    greyPen_ = QPen(QColor(96, 96, 96), 0);
    lightGreyPen_ = QPen(QColor(192, 192, 192), 0);
    rangePen_ = QPen(QColor(128, 32, 32), 0);
    breakpointPen_ = QPen(QColor(128, 32, 32), 3);
    // Flat caps end the thick lines exactly at the range's edges.
    breakpointPen_.setCapStyle(Qt::FlatCap);
    barBrush_ = QBrush(QColor(96, 96, 128));
    rangeBrush_ = QBrush(QColor(255, 192, 192), Qt::BDiagPattern);

    labelFont_ = QFont(QStringLiteral("MS Sans Serif"));
    labelFont_.setStyleHint(QFont::SansSerif);
    listingFont_ = QFont(QStringLiteral("Courier New"));
    listingFont_.setStyleHint(QFont::TypeWriter);
    listingFont_.setFixedPitch(true);

    // Bars are painted over what is already on the screen, without erasing it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
    doc_.AddView(this);
}

QTransform CTovoView::Mapping() const {
    return QTransform::fromScale(double(width()) / kLogicalWidth,
                                 double(height()) / kLogicalHeight);
}

CTovoView::Geometry CTovoView::Measure() const {
    Geometry g;
    g.tracks = doc_.HasMidiFile() ? doc_.TrackCount() : 0;
    g.length = std::max<double>(doc_.SongLength(), 1.0);
    g.rate = doc_.OutputSampleRate();
    g.k = 700.0f / float(g.length);
    // Four tracks give three rows of 200 units; a lone track would divide by zero.
    g.rowHeight = g.tracks > 1 ? 600.0f / float(g.tracks - 1) : 0.0;
    // Samples become logical units: in a song of 1000 samples, a start at 250 gives 175 + 100 =
    // 275.
    g.xs = Trunc(doc_.StartSample() / g.length * 700) + 100;
    g.xe = Trunc(doc_.EndSample() / g.length * 700) + 100;
    return g;
}

// The window pixels that a track's bar may touch, from the range start to the right edge. The
// rectangle is widened a little so that rounding cannot leave part of a bar outside it. It is
// empty when there are no rows.
QRect CTovoView::BarRect(int track) const {
    Geometry g = Measure();
    if (g.tracks < 2 || track < 1) return {};
    int top = Trunc((track - 1) * g.rowHeight);
    QRectF logical(QPointF(g.xs, top), QPointF(800, Trunc(top + g.rowHeight) + 1));
    return Mapping().mapRect(logical).toAlignedRect().adjusted(-1, -1, 2, 2) & rect();
}

void CTovoView::OnUpdate(View*, long hint) {
    lastHint_ = hint;
    if (hint >= 1 && hint <= 63 && !listing_) {
        // Qt may merge several requests into one paint, so the tracks are collected as bits: hints
        // 2 and 5 leave bits 2 and 5 set.
        pendingBars_ |= uint64_t(1) << hint;
        update(BarRect(int(hint)));
    } else {
        if (hint >= 1 && hint <= 63) lastHint_ = 0; // the time line replaces the listing
        // Outlives the paint, unlike lastHint_, so a window that is uncovered later shows the same
        // content again.
        listing_ = hint == kHintCache;
        erase_ = true;
        update();
    }
}

void CTovoView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Anything beyond the bars asked for (the window was uncovered, resized...) is a full
    // redraw: background and every bar, or the listing while it is shown.
    QRegion bars;
    for (int t = 1; t < 64; ++t)
        if (pendingBars_ >> t & 1) bars += BarRect(t);
    // Pixels outside the pending bars have lost their content, so repainting bars alone would
    // leave holes.
    if (!(event->region() - bars).isEmpty()) erase_ = true;
    if (erase_ && lastHint_ != kHintCache) lastHint_ = listing_ ? kHintCache : 0;

    ++record_.paints;
    record_.listing = false;
    record_.bars.clear();
    Geometry g = Measure();
    if (erase_) p.fillRect(rect(), Qt::white);

    if (g.tracks == 0) {
        // Before a MIDI file is loaded the view is empty.
    } else if (lastHint_ == kHintCache) {
        DrawListing(p);
    } else if (g.tracks == 1) {
        // BarRect is empty with one track, so the test above has already forced an erase.
        DrawConductorOnly(p, g);
    } else {
        p.setTransform(Mapping());
        p.setPen(blackPen_);
        if (erase_) {
            DrawBackground(p, g);
            ++record_.backgrounds;
            // A full redraw also covers tracks past 63, which have no pending bit; bars without
            // visible progress are left out.
            for (int t = 1; t < g.tracks; ++t)
                if (100 + Trunc(doc_.ProgressOf(t) * g.k) != 100) DrawBar(p, g, t);
        } else {
            // Nothing is erased here, so a bar can grow on the screen, but showing a shorter one
            // takes a full redraw.
            for (int t = 1; t < g.tracks && t < 64; ++t)
                if (pendingBars_ >> t & 1) DrawBar(p, g, t);
        }
    }
    lastHint_ = 0;
    erase_ = false;
    pendingBars_ = 0;
}

// Paints from back to front: the selected range, the time grid, then row lines and labels. In
// track mode 1 one band spans all rows and each selected track gets a thick line at the bottom of
// its row; otherwise each selected track gets a band of its own.
void CTovoView::DrawBackground(QPainter& p, const Geometry& g) {
    const double R = g.rowHeight;
    if (doc_.TrackMode() == 1) {
        p.fillRect(QRectF(QPointF(g.xs, 1), QPointF(g.xe, 600)), rangeBrush_);
        p.setPen(rangePen_);
        p.drawLine(QLineF(g.xs, 0, g.xs, 600));
        p.drawLine(QLineF(g.xe, 0, g.xe, 600));
        p.setPen(breakpointPen_);
        for (int i = 1; i < g.tracks; ++i)
            if (doc_.TrackSelected(i)) {
                int y = Trunc(R * i);
                p.drawLine(QLineF(g.xs, y, g.xe, y));
            }
    } else {
        for (int i = 1; i < g.tracks; ++i) {
            if (!doc_.TrackSelected(i)) continue;
            int top = Trunc(R * (i - 1));
            int bottom = Trunc(R + top);
            p.fillRect(QRectF(QPointF(g.xs, top + 1), QPointF(g.xe, bottom)), rangeBrush_);
            p.setPen(rangePen_);
            p.drawLine(QLineF(g.xs, top + 1, g.xs, bottom));
            p.drawLine(QLineF(g.xe, top + 1, g.xe, bottom));
        }
    }
    const double r = g.rate, L = g.length;
    // Ten-second lines are drawn only when more than 6 units apart: a 10-minute song spaces them
    // about 11.7 units and gets them, a 20-minute one about 5.8 and does not.
    if (r > 0 && 10 * r / L * 700 > 6) {
        p.setPen(lightGreyPen_);
        for (double s = 10 * r; s < L; s += 10 * r) {
            int x = Trunc(s / L * 700) + 100;
            p.drawLine(QLineF(x, 0, x, 600));
        }
    }
    p.setPen(greyPen_);
    for (double s = 0; s < L; s += 60 * r) {
        int x = Trunc(s / L * 700) + 100;
        p.drawLine(QLineF(x, 0, x, 600));
        // With a rate of 0 the step is 0 and the loop would never end; one line at the start is
        // enough.
        if (r <= 0) break;
    }
    DrawRows(p, g);
    p.setPen(blackPen_);
}

void CTovoView::DrawRows(QPainter& p, const Geometry& g) {
    const double R = g.rowHeight;
    p.setPen(greyPen_);
    for (int j = 0; j < g.tracks; ++j) {
        int y = Trunc(R * (j - 1));
        p.drawLine(QLineF(100, y, 800, y));
    }
    // Labels are drawn in window units so that they keep their shape however the window
    // is stretched; the font is the row's height at most.
    QTransform map = Mapping();
    p.save();
    p.resetTransform();
    QFont font = labelFont_;
    // Four fifths of the row, at most 20 units: a 12-unit row gives 9.6. The vertical scale then
    // turns this into pixels, with 7 as the floor.
    double logicalSize = std::min(20.0, R * 0.8);
    font.setPixelSize(std::max(7, int(logicalSize * map.m22())));
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    QFontMetrics metrics(font);
    // The label column ends just short of x = 100, so longer names are elided before they reach
    // the time line.
    int margin = int(97 * map.m11());
    for (int j = 1; j < g.tracks; ++j) {
        int y = Trunc(R * (j - 1));
        QPointF at = map.map(QPointF(1, y + 2));
        QString label = QString::fromStdString(doc_.Track(j).label);
        label = metrics.elidedText(label, Qt::ElideRight, margin);
        // drawText takes the baseline, so the ascent is added to put the text's top at the row.
        p.drawText(QPointF(at.x() + 2, at.y() + metrics.ascent()), label);
    }
    p.restore();
}

void CTovoView::DrawBar(QPainter& p, const Geometry& g, int track) {
    const double R = g.rowHeight;
    int top = Trunc((track - 1) * R);
    int right = 100 + Trunc(doc_.ProgressOf(track) * g.k);
    int bottom = Trunc(top + R);
    // The bar starts at the range's left edge, not at the song's start, so progress up to that
    // edge shows nothing and is not recorded.
    if (right <= g.xs) return;
    p.fillRect(QRectF(QPointF(g.xs, top + 1), QPointF(right, bottom)), barBrush_);
    record_.bars.push_back(track);
}

// Expects an untransformed painter: the text is laid out in window pixels, and only the font size
// follows the view's height.
void CTovoView::DrawListing(QPainter& p) {
    QTransform map = Mapping();
    QFont font = listingFont_;
    font.setPixelSize(std::max(9, int(13 * map.m22())));
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    QString text = QString::fromStdString(doc_.CacheListing());
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
               text);
    record_.listing = true;
}

void CTovoView::DrawConductorOnly(QPainter& p, const Geometry& g) {
    // A file whose only track is the conductor track has no rows: show the time line and
    // say why nothing can be rendered.
    p.setTransform(Mapping());
    p.setPen(greyPen_);
    for (double s = 0; s < g.length; s += 60 * g.rate) {
        int x = Trunc(s / g.length * 700) + 100;
        p.drawLine(QLineF(x, 0, x, 600));
        if (g.rate <= 0) break;
    }
    p.resetTransform();
    p.setPen(QColor(64, 64, 64));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
               tr("This MIDI file holds only its conductor track (track 0):\n"
                  "there are no tracks to render."));
    ++record_.backgrounds;
}

} // namespace hx::ui
