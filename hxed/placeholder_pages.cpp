/*
 * Each page copies its part of the layer parameters in Load, shows a text summary of the copy, and
 * writes the copy back in Store. Nothing here edits the copies, so a Store returns what the last
 * Load took in. Load must come first, or Store overwrites the target with the page's initial
 * values.
 */
#include "hxed/placeholder_pages.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hx::ed {

CPlaceholderPage::CPlaceholderPage(QWidget* parent) : QWidget(parent) {
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("PageSummary"));
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    summary_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    setMinimumSize(380, 220);
}

// Only the label is greyed; the page widget itself stays enabled.
void CPlaceholderPage::EnableControls(bool enable) {
    summary_->setEnabled(enable);
}

void CPlaceholderPage::Show(const QString& text) {
    summary_->setText(text);
}

void CEnvelopePage::Load(const CEnvelope& envelope, int level) {
    envelope_.Assign(envelope);
    level_ = level;
    QStringList points;
    // Time 50 and level -6 read "50 ms -6 dB"; the points are joined by commas, and an envelope
    // without points leaves the list empty.
    for (int i = 0; i < envelope_.PointCount(); ++i)
        points << QStringLiteral("%1 ms %2 dB")
                      .arg(envelope_.PointTime(i))
                      .arg(envelope_.PointLevel(i));
    Show(QStringLiteral("Level %1 dB\nBreakpoints: %2\nRelease %3 ms")
             .arg(level_)
             .arg(points.join(QStringLiteral(", ")))
             .arg(envelope_.ReleaseMs()));
}

// No field can fail a check here, so the result is true, as in the other pages' Store.
bool CEnvelopePage::Store(CEnvelope& envelope, int& level) {
    envelope.Assign(envelope_);
    level = level_;
    return true;
}

void CNRoutingPage::Load(const CNoteOnRouting& list) {
    list_.Assign(list);
    Show(QStringLiteral("%1 key routings").arg(list_.GetCount()));
}

bool CNRoutingPage::Store(CNoteOnRouting& list) {
    list.Assign(list_);
    return true;
}

void CRoutingPage::Load(const CControllerRouting& list) {
    list_.Assign(list);
    Show(QStringLiteral("%1 continuous routings").arg(list_.GetCount()));
}

bool CRoutingPage::Store(CControllerRouting& list) {
    list.Assign(list_);
    return true;
}

void CXfadePage::Load(const CXfade& xfade) {
    xfade_.Assign(xfade);
    // A centre of 0 counts as no crossfade, whatever the width. Centre 64 and width 20 read
    // "Crossfade at velocity 64 over 20".
    Show(xfade_.Center() == 0 ? QStringLiteral("No crossfade")
                              : QStringLiteral("Crossfade at velocity %1 over %2")
                                    .arg(xfade_.Center())
                                    .arg(xfade_.Width()));
}

bool CXfadePage::Store(CXfade& xfade) {
    xfade.Assign(xfade_);
    return true;
}

} // namespace hx::ed
