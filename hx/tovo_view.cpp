#include "hx/tovo_view.h"

#include "engine/tovo_doc.h"
#include "uikit/monospace_font.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace hx::ui {
namespace {

// trunc() of a logical coordinate, kept inside a range that any int holds.
int Trunc(double v) {
    return int(std::trunc(std::clamp(v, -1.0e6, 1.0e6)));
}

// The font with a character cell (ascent and descent) of about `cell` window pixels.
QFont WithCellHeight(QFont font, double cell) {
    font.setPixelSize(100);
    double per100 = std::max(1, QFontMetrics(font).height());
    font.setPixelSize(std::max(7, int(cell * 100 / per100)));
    return font;
}

} // namespace

// The x scale and the row height are single precision, and so are the products and sums
// formed with them.
struct CTovoView::Geometry {
    int tracks = 0;      // N
    double length = 1;   // L (at least 1)
    double rate = 0;     // r
    float k = 0;         // 700 / L
    float rowHeight = 0; // 600 / (N - 1)
    int xs = 100, xe = 100;
    int RowTop(int track) const { return Trunc(float(track - 1) * rowHeight); }
    int RowBottom(int track) const { return Trunc(float(RowTop(track)) + rowHeight); }
    int BarEnd(uint32_t progress) const { return 100 + Trunc(float(progress) * k); }
};

CTovoView::CTovoView(CTovoDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    blackPen_ = QPen(QColor(0, 0, 0), 0);
    greyPen_ = QPen(QColor(96, 96, 96), 0);
    lightGreyPen_ = QPen(QColor(192, 192, 192), 0);
    rangePen_ = QPen(QColor(128, 32, 32), 0);
    breakpointPen_ = QPen(QColor(128, 32, 32), 3);
    breakpointPen_.setCapStyle(Qt::FlatCap);
    barBrush_ = QBrush(QColor(96, 96, 128));
    rangeBrush_ = QBrush(QColor(255, 192, 192), Qt::BDiagPattern);

    labelFont_ = QFont(QStringLiteral("MS Sans Serif"));
    labelFont_.setStyleHint(QFont::SansSerif);
    listingFont_ = MonospacedFont(QStringLiteral("Courier New"), 16).value_or(QFont());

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
    g.rowHeight = g.tracks > 1 ? 600.0f / float(g.tracks - 1) : 0.0f;
    g.xs = Trunc(doc_.StartSample() / g.length * 700) + 100;
    g.xe = Trunc(doc_.EndSample() / g.length * 700) + 100;
    return g;
}

QRect CTovoView::BarRect(int track) const {
    Geometry g = Measure();
    if (g.tracks < 2 || track < 1) return {};
    QRectF logical(QPointF(g.xs, g.RowTop(track)), QPointF(800, g.RowBottom(track) + 1));
    return Mapping().mapRect(logical).toAlignedRect().adjusted(-1, -1, 2, 2) & rect();
}

void CTovoView::OnUpdate(View*, long hint) {
    lastHint_ = hint;
    if (hint >= 1 && hint <= 63 && !listing_) {
        pendingBars_ |= uint64_t(1) << hint;
        update(BarRect(int(hint)));
    } else {
        if (hint >= 1 && hint <= 63) lastHint_ = 0; // the time line replaces the listing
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
    if (!(event->region() - bars).isEmpty()) erase_ = true;
    if (erase_ && lastHint_ != kHintCache) lastHint_ = listing_ ? kHintCache : 0;

    ++record_.paints;
    record_.listing = false;
    record_.bars.clear();
    record_.labels.clear();
    Geometry g = Measure();
    if (erase_) p.fillRect(rect(), Qt::white);

    if (g.tracks == 0) {
        // Before a MIDI file is loaded the view is empty.
    } else if (lastHint_ == kHintCache) {
        DrawListing(p);
    } else if (g.tracks == 1) {
        DrawConductorOnly(p, g);
    } else {
        p.setPen(blackPen_);
        if (erase_) {
            DrawBackground(p, g);
            ++record_.backgrounds;
            for (int t = 1; t < g.tracks; ++t)
                if (g.BarEnd(doc_.ProgressOf(t)) != 100) DrawBar(p, g, t);
        } else {
            for (int t = 1; t < g.tracks && t < 64; ++t)
                if (pendingBars_ >> t & 1) DrawBar(p, g, t);
        }
    }
    lastHint_ = 0;
    erase_ = false;
    pendingBars_ = 0;
}

void CTovoView::DrawBackground(QPainter& p, const Geometry& g) {
    const float R = g.rowHeight;
    if (doc_.TrackMode() == 1) {
        Fill(p, g.xs, 1, g.xe, 600, rangeBrush_);
        p.setPen(rangePen_);
        VLine(p, g.xs, 0, 600);
        VLine(p, g.xe, 0, 600);
        QPen thick = breakpointPen_;
        thick.setWidth(std::max(1, int(std::lround(3 * height() / double(kLogicalHeight)))));
        p.setPen(thick);
        for (int i = 1; i < g.tracks; ++i)
            if (doc_.TrackSelected(i)) HLine(p, g.xs, g.xe, Trunc(R * float(i)));
    } else {
        for (int i = 1; i < g.tracks; ++i) {
            if (!doc_.TrackSelected(i)) continue;
            int top = g.RowTop(i);
            int bottom = g.RowBottom(i);
            Fill(p, g.xs, top + 1, g.xe, bottom, rangeBrush_);
            p.setPen(rangePen_);
            VLine(p, g.xs, top + 1, bottom);
            VLine(p, g.xe, top + 1, bottom);
        }
    }
    const double r = g.rate, L = g.length;
    if (r > 0 && 10 * r / L * 700 > 6) {
        p.setPen(lightGreyPen_);
        for (double s = 10 * r; s < L; s += 10 * r)
            VLine(p, Trunc(s / L * 700) + 100, 0, 600);
    }
    p.setPen(greyPen_);
    for (double s = 0; s < L; s += 60 * r) {
        VLine(p, Trunc(s / L * 700) + 100, 0, 600);
        if (r <= 0) break;
    }
    DrawRows(p, g);
    p.setPen(blackPen_);
}

void CTovoView::DrawRows(QPainter& p, const Geometry& g) {
    p.setPen(greyPen_);
    for (int j = 0; j < g.tracks; ++j)
        HLine(p, 100, 800, g.RowTop(j));
    // The labels are drawn in the logical area with both axes scaled, like the rest of the
    // picture, so they keep their proportion to the rows and the margin at every window
    // size: a character cell of 25 units, but no taller than a row, so that many tracks
    // never overlap. A label longer than the margin runs on into the time line; the row's
    // tool tip shows it whole.
    p.save();
    p.setTransform(Mapping(), true);
    QFont font = labelFont_;
    font.setPixelSize(100);
    const double per100 = std::max(1.0, QFontMetricsF(font).height());
    font.setPixelSize(std::max(1, int(std::min(25.0, double(g.rowHeight)) * 100 / per100)));
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    const double ascent = QFontMetricsF(font).ascent();
    for (int j = 1; j < g.tracks; ++j) {
        QString label = QString::fromStdString(doc_.Track(j).label);
        p.drawText(QPointF(1, g.RowTop(j) + 2 + ascent), label);
        record_.labels.append(label);
    }
    p.restore();
}

int CTovoView::TrackAt(QPoint pos) const {
    Geometry g = Measure();
    if (g.tracks < 2 || listing_ || height() <= 0) return 0;
    double y = pos.y() * double(kLogicalHeight) / height();
    for (int t = 1; t < g.tracks; ++t)
        if (y < g.RowTop(t) + double(g.rowHeight)) return t;
    return 0;
}

bool CTovoView::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    int track = TrackAt(help->pos());
    if (track == 0) {
        QToolTip::hideText();
        e->ignore();
    } else {
        QToolTip::showText(help->globalPos(), QString::fromStdString(doc_.Track(track).label),
                           this);
    }
    return true;
}

void CTovoView::DrawBar(QPainter& p, const Geometry& g, int track) {
    int right = g.BarEnd(doc_.ProgressOf(track));
    if (right <= g.xs) return;
    // A rectangle in the black pen, filled with the bar brush.
    QRect r(QPoint(DX(g.xs), DY(g.RowTop(track) + 1)),
            QPoint(DX(right) - 1, DY(g.RowBottom(track)) - 1));
    if (!r.isValid()) return;
    p.fillRect(r, barBrush_);
    p.setPen(blackPen_);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    record_.bars.push_back(track);
}

int CTovoView::DX(double x) const {
    return int(std::floor(std::clamp(x, -1.0e6, 1.0e6) * width() / kLogicalWidth));
}

int CTovoView::DY(double y) const {
    return int(std::floor(std::clamp(y, -1.0e6, 1.0e6) * height() / kLogicalHeight));
}

// Lines and rectangles are placed on whole window pixels, so that rows, bars and the
// lines between them line up at every window size. Rectangles leave out their right and
// bottom edges. Lines on the right or bottom edge of the logical area (the end of the song,
// the end of the last row) are kept on the window's last pixel, so that they show.
void CTovoView::HLine(QPainter& p, double x1, double x2, double y) const {
    int wy = std::min(DY(y), height() - 1);
    p.drawLine(QPoint(DX(x1), wy), QPoint(DX(x2), wy));
}

void CTovoView::VLine(QPainter& p, double x, double y1, double y2) const {
    int wx = std::min(DX(x), width() - 1);
    p.drawLine(QPoint(wx, DY(y1)), QPoint(wx, DY(y2)));
}

void CTovoView::Fill(QPainter& p, double x1, double y1, double x2, double y2,
                     const QBrush& brush) const {
    QRect r(QPoint(DX(x1), DY(y1)), QPoint(DX(x2) - 1, DY(y2) - 1));
    if (r.isValid()) p.fillRect(r, brush);
}

void CTovoView::DrawListing(QPainter& p) {
    // A character cell of 16 logical units.
    QFont font = WithCellHeight(listingFont_, 16 * height() / double(kLogicalHeight));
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
    p.setPen(greyPen_);
    for (double s = 0; s < g.length; s += 60 * g.rate) {
        VLine(p, Trunc(s / g.length * 700) + 100, 0, 600);
        if (g.rate <= 0) break;
    }
    p.setPen(QColor(64, 64, 64));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
               tr("This MIDI file holds only its conductor track (track 0):\n"
                  "there are no tracks to render."));
    ++record_.backgrounds;
}

} // namespace hx::ui
