/*
 * Keeps the track mask and mode in the shared sheet values in step with the page's controls. The
 * constructor fills the list from the document and restores selection and mode from the values;
 * from then on a change in the controls is written back at once, so Exchange has nothing to carry.
 * In the mask, bit t stands for track t.
 */
#include "hx/tracks_page.h"

#include "engine/tovo_doc.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::ui {

CTracksPage::CTracksPage(SheetValues& values, const CTovoDoc& doc, QWidget* parent)
    : SheetPage(values, QStringLiteral("Tracks"), parent) {
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list4152"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setUniformItemSizes(true);
    allTracks_ = new QRadioButton(QStringLiteral("All tracks (select breakpoints)"), this);
    selected_ = new QRadioButton(QStringLiteral("Selected tracks"), this);
    allTracks_->setObjectName(QStringLiteral("radio4153"));
    selected_->setObjectName(QStringLiteral("radio4154"));
    auto* setAll = new QPushButton(QStringLiteral("Set All"), this);
    auto* clearAll = new QPushButton(QStringLiteral("Clear All"), this);
    setAll->setObjectName(QStringLiteral("button4151"));
    clearAll->setObjectName(QStringLiteral("button4163"));

    // Line k is track k + 1; the selection is the mask.
    int count = doc.HasMidiFile() ? doc.TrackCount() : 0;
    // Track 0, the conductor track, gets no line, so a file with that track alone leaves the list
    // empty.
    for (int t = 1; t < count; ++t)
        list_->addItem(QString::fromStdString(doc.Track(t).label));
    for (int k = 0; k < list_->count() && k + 1 < 64; ++k)
        list_->item(k)->setSelected((values_.trackMask >> (k + 1)) & 1);
    (values_.trackMode == 1 ? allTracks_ : selected_)->setChecked(true);

    connect(list_, &QListWidget::itemSelectionChanged, this, &CTracksPage::SelectionChanged);
    connect(allTracks_, &QRadioButton::clicked, this, [this] { values_.trackMode = 1; });
    connect(selected_, &QRadioButton::clicked, this, [this] { values_.trackMode = 0; });
    connect(setAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { SetAll(false); });

    auto* mode = new QGroupBox(QStringLiteral("Render"), this);
    auto* modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(allTracks_);
    modeLayout->addWidget(selected_);
    auto* side = new QVBoxLayout;
    side->addWidget(mode);
    side->addSpacing(8);
    side->addWidget(setAll);
    side->addWidget(clearAll);
    side->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(side);
}

void CTracksPage::SelectionChanged() {
    uint64_t mask = 0;
    for (int k = 0; k < list_->count() && k < 64; ++k)
        if (list_->item(k)->isSelected() && k + 1 < 64) mask |= uint64_t(1) << (k + 1);
    values_.trackMask = mask;
}

void CTracksPage::SetAll(bool select) {
    if (select)
        list_->selectAll();
    else
        list_->clearSelection();
    // The list sends no signal when its selection is already as asked, so the mask is brought into
    // line here in any case.
    SelectionChanged();
}

} // namespace hx::ui
