/*
 * Lists the events of one MIDI track as lines of text, with a drop-down list to pick the track.
 * The constructor fills the list for track 1 itself and connects the drop-down list only
 * afterwards; from then on a change of choice refills the list through FillList. Track 0 is never
 * offered, so entry k of the drop-down list stands for track k + 1.
 */
#include "hx/midi_page.h"

#include "engine/event_list.h"
#include "engine/tovo_doc.h"
#include "platform/prompts.h"
#include "uikit/monospace_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace hx::ui {

CMidiPage::CMidiPage(SheetValues& values, const CTovoDoc& doc, QWidget* parent)
    : SheetPage(values, QStringLiteral("MIDI View"), parent), doc_(doc) {
    events_ = new QListWidget(this);
    events_->setObjectName(QStringLiteral("list4009"));
    events_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    events_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    events_->setUniformItemSizes(true);
    // "Courier New" with a character height of 11, or another font whose characters all
    // have one width, so that the columns of the lines line up.
    if (std::optional<QFont> font = MonospacedFont(QStringLiteral("Courier New"), 11))
        events_->setFont(*font);
    else
        UserPrompts().Show("Error creating font for event list", Icon::Exclamation);

    tracks_ = new QComboBox(this);
    tracks_->setObjectName(QStringLiteral("combo4091"));
    tracks_->setMinimumWidth(260);
    int count = doc_.HasMidiFile() ? doc_.TrackCount() : 0;
    // With no file loaded count is 0 and the drop-down list stays empty; a count of 4 gives
    // entries 0 to 2 for tracks 1 to 3.
    for (int t = 1; t < count; ++t)
        tracks_->addItem(QString::fromStdString(doc_.Track(t).label));

    auto* trackLabel = new QLabel(QStringLiteral("Track"), this);
    trackLabel->setBuddy(tracks_);
    auto* note = new QLabel(QStringLiteral("This MIDI data view is for information only."), this);

    auto* top = new QHBoxLayout;
    top->addWidget(trackLabel);
    top->addWidget(tracks_, 1);
    top->addSpacing(16);
    top->addWidget(note);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(events_, 1);

    if (count > 1) {
        shown_ = 1;
        tracks_->setCurrentIndex(0);
        FillList(1);
    }
    connect(tracks_, &QComboBox::currentIndexChanged, this, [this](int k) {
        // Qt reports -1 when no entry is current, which would otherwise be taken as track 0.
        if (k < 0) return;
        shown_ = k + 1;
        FillList(shown_);
    });
}

void CMidiPage::FillList(int track) {
    events_->clear();
    QStringList lines;
    for (const MidiEvent& e : doc_.Track(track).events) {
        std::string line = EventLine(e, doc_.OutputSampleRate());
        // An event without text gets no row, so a row number is not an index into the track's
        // events.
        if (!line.empty()) lines.append(QString::fromStdString(line));
    }
    events_->addItems(lines);
}

} // namespace hx::ui
