/*
 * Shows the document's pitch as octave, note and cents on three sliders and writes slider moves
 * back. Refresh goes from document to controls by way of octave_, note_ and cents_; Moved goes the
 * other way and then tells the views. The dialog works without a document too, in which case the
 * sliders change just the text fields.
 */
#include "hxed/set_pitch_dialog.h"

#include "hxed/sample_status_texts.h"
#include "objects/sample_doc.h"
#include "sampleops/pitch_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace hx::ed {

SetPitchDialog::SetPitchDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Set Pitch");
    setModal(false);
    // The ranges are negated values: octave -1 to 9, note 0 to 11 and cents -50 to 50.
    octaveBar_ = MakeBar(-9, 1, 1);
    noteBar_ = MakeBar(-11, 0, 1);
    centsBar_ = MakeBar(-50, 50, 10);
    octaveEdit_ = new QLineEdit(this);
    noteEdit_ = new QLineEdit(this);
    centsEdit_ = new QLineEdit(this);
    compensate_ = new QCheckBox("Compensate", this);
    loopPitch_ = new QLabel(this);
    auto* grid = new QGridLayout(this);
    const char* titles[] = {"Octave", "Note", "Cents"};
    QSlider* bars[] = {octaveBar_, noteBar_, centsBar_};
    QLineEdit* edits[] = {octaveEdit_, noteEdit_, centsEdit_};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(titles[i], this), 0, i, Qt::AlignHCenter);
        grid->addWidget(bars[i], 1, i, Qt::AlignHCenter);
        edits[i]->setReadOnly(true);
        edits[i]->setMaximumWidth(44);
        edits[i]->setAlignment(Qt::AlignCenter);
        grid->addWidget(edits[i], 2, i, Qt::AlignHCenter);
        connect(bars[i], &QSlider::valueChanged, this, [this] { Moved(); });
    }
    grid->addWidget(new QLabel("Loop pitch:", this), 3, 0, 1, 3);
    grid->addWidget(loopPitch_, 4, 0, 1, 3);
    grid->addWidget(compensate_, 5, 0, 1, 3);
    // Uses clicked, which setChecked does not emit, so loading the box in Refresh does not mark
    // the document as modified.
    connect(compensate_, &QCheckBox::clicked, this, [this](bool on) {
        if (!doc_) return;
        doc_->compensate = on ? 1 : 0;
        doc_->SetModifiedFlag(true);
    });
    WriteFields();
    RefreshLoopPitch();
}

// Trackbar positions are the negated values, so the largest value is at the top.
QSlider* SetPitchDialog::MakeBar(int top, int bottom, int tick) {
    auto* bar = new QSlider(Qt::Vertical, this);
    bar->setRange(top, bottom);
    bar->setTickInterval(tick);
    bar->setPageStep(tick);
    bar->setTickPosition(QSlider::TicksBothSides);
    // A vertical QSlider has its maximum at the top by default. Inverting it puts the minimum
    // there, so position -9, meaning octave 9, is uppermost. The inverted controls make the Up key
    // follow the picture and raise the octave.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    bar->setMinimumHeight(140);
    return bar;
}

void SetPitchDialog::WriteFields() {
    octaveEdit_->setText(QString::number(octave_));
    noteEdit_->setText(QString::fromStdString(NoteIndexName(note_)).trimmed());
    centsEdit_->setText(QString::number(cents_));
}

void SetPitchDialog::PlaceBars() {
    // Without the blockers the first setValue would call Moved, which reads the three bars while
    // two still hold old positions and would write that mixed pitch to the document.
    const QSignalBlocker a(octaveBar_), b(noteBar_), c(centsBar_);
    octaveBar_->setValue(-octave_);
    noteBar_->setValue(-note_);
    centsBar_->setValue(-cents_);
}

void SetPitchDialog::Refresh() {
    if (!doc_) return;
    const NotePitch n = FrequencyToNote(doc_->pitch);
    octave_ = n.octave;
    note_ = n.note;
    // Cuts toward zero: 12.7 shows as 12 and -12.7 as -12. The document keeps its exact pitch, as
    // loading the controls does not write it back.
    cents_ = int(std::trunc(n.cents));
    PlaceBars();
    compensate_->setChecked(doc_->compensate != 0);
    RefreshLoopPitch();
}

// Without a document ok stays false, so Compensate is disabled just as it is when the document has
// no loop pitch.
void SetPitchDialog::RefreshLoopPitch() {
    bool ok = false;
    loopPitch_->setText(doc_ ? LoopPitchText(*doc_, &ok) : QString("Loop pitch offset: n/a"));
    compensate_->setEnabled(ok);
    WriteFields();
}

// Positions -4, -9 and 0 mean octave 4, note 9 and 0 cents. The pitch is set before the views are
// notified, so they read the new value, and the hint tells them that the pitch is what changed.
void SetPitchDialog::Moved() {
    octave_ = -octaveBar_->value();
    note_ = -noteBar_->value();
    cents_ = -centsBar_->value();
    WriteFields();
    if (!doc_) return;
    SetPitch(*doc_, octave_, note_, cents_);
    doc_->UpdateAllViews(nullptr, CSampleDoc::kPitchChangedHint);
}

} // namespace hx::ed
