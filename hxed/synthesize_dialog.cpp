/*
 * Builds the Synthesize dialog and carries a SynthesizeSettings between settings_ and the
 * controls. The constructor makes the controls, Exchange(false) fills them and EnableLength then
 * greys the length row to suit the loaded choice. While the dialog is open, only the pitch source
 * is written to settings_ at once, by a click on its radio button or by focus entering its edit.
 * The other values stay in the controls until OK, when accept() runs Exchange(true), which closes
 * the dialog only if the exchange did not fail.
 */
#include "hxed/synthesize_dialog.h"

#include "uikit/curve_control.h"
#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::ed {

SynthesizeDialog::SynthesizeDialog(SynthesizeSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)) {
    setWindowTitle("Synthesize");
    // Radio buttons with the same parent exclude each other, so each group box makes an
    // independent choice. Putting two groups under one parent would join them into a single
    // choice.
    auto* existing = new QGroupBox(this);
    replace_ = new QRadioButton("Replace existing audio", existing);
    add_ = new QRadioButton("Add to existing", existing);
    auto* existingColumn = new QVBoxLayout(existing);
    existingColumn->addWidget(replace_);
    existingColumn->addWidget(add_);

    auto* length = new QGroupBox("Length", this);
    lengthEdit_ = new QLineEdit(length);
    msecs_ = new QRadioButton("msecs", length);
    cycles_ = new QRadioButton("Cycles", length);
    auto* lengthRow = new QHBoxLayout(length);
    lengthRow->addWidget(lengthEdit_);
    lengthRow->addWidget(msecs_);
    lengthRow->addWidget(cycles_);

    auto* pitch = new QGroupBox("Pitch", this);
    note_ = new QRadioButton("Note", pitch);
    frequency_ = new QRadioButton("Frequency", pitch);
    noteEdit_ = new QLineEdit(pitch);
    frequencyEdit_ = new QLineEdit(pitch);
    auto* pitchGrid = new QGridLayout(pitch);
    pitchGrid->addWidget(note_, 0, 0);
    pitchGrid->addWidget(noteEdit_, 0, 1);
    pitchGrid->addWidget(frequency_, 1, 0);
    pitchGrid->addWidget(frequencyEdit_, 1, 1);

    auto* function = new QGroupBox("Function", this);
    sine_ = new QRadioButton("Sine", function);
    square_ = new QRadioButton("Square", function);
    triangle_ = new QRadioButton("Triangle", function);
    auto* functionColumn = new QVBoxLayout(function);
    for (QRadioButton* r : {sine_, square_, triangle_})
        functionColumn->addWidget(r);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so this connection reaches the accept() override below and the
    // fields are read before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(existing);
    left->addWidget(length);
    left->addWidget(pitch);
    auto* right = new QVBoxLayout;
    right->addWidget(function);
    right->addWidget(MakeCurveArea(), 1);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addLayout(right, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons);

    // clicked comes from the user's action and not from setChecked, so loading the controls does
    // not run these handlers. That is why the constructor calls EnableLength itself at the end.
    connect(replace_, &QRadioButton::clicked, this, [this] { EnableLength(true); });
    connect(add_, &QRadioButton::clicked, this, [this] { EnableLength(false); });
    connect(note_, &QRadioButton::clicked, this,
            [this] { settings_.pitchSource = SynthPitchSource::Note; });
    connect(frequency_, &QRadioButton::clicked, this,
            [this] { settings_.pitchSource = SynthPitchSource::Frequency; });
    // The filter lets eventFilter see focus entering either edit, however it got there, by mouse
    // or by Tab.
    noteEdit_->installEventFilter(this);
    frequencyEdit_->installEventFilter(this);
    // This has to follow the creation of the controls, because the radio button and edit pointers
    // have no value before that. The curve is not loaded here: MakeCurveArea has already set its
    // points.
    Exchange(false);
    EnableLength(settings_.existing == SynthExisting::Replace);
}

// The amplitude curve on the curve control, with its title and level labels.
QWidget* SynthesizeDialog::MakeCurveArea() {
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel("Amplitude vs. Time", area);
    auto* top = new QLabel("0 dB", area);
    auto* bottom = new QLabel("-60 dB", area);
    curve_ = new ui::CCurveControl(area);
    curve_->SetXRange(0, 100, 10);
    curve_->SetYRange(-60, 0, 10);
    curve_->SetPoints(settings_.curve);
    curve_->setMinimumSize(220, 120);
    grid->addWidget(title, 0, 1, Qt::AlignHCenter);
    grid->addWidget(top, 1, 0, Qt::AlignTop | Qt::AlignRight);
    // Both level labels share grid cell (1, 0), one held to its top and one to its bottom, so they
    // mark the ends of the -60 to 0 range beside the curve.
    grid->addWidget(bottom, 1, 0, Qt::AlignBottom | Qt::AlignRight);
    grid->addWidget(curve_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    return area;
}

// A value other than Square or Triangle gives the sine button, so the result is never null once
// the dialog is built.
QRadioButton* SynthesizeDialog::WaveRadio(SynthWave wave) const {
    switch (wave) {
    case SynthWave::Square:
        return square_;
    case SynthWave::Triangle:
        return triangle_;
    default:
        return sine_;
    }
}

void SynthesizeDialog::EnableLength(bool enable) {
    // The list type is spelled out because the edit and the radio buttons have different pointer
    // types, from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{lengthEdit_, msecs_, cycles_})
        w->setEnabled(enable);
}

// Neither setChecked call emits clicked, so settings_ is updated here directly. Qt ignores
// unchecking the checked button of an exclusive group; the change comes from checking the other
// one, which releases the first.
void SynthesizeDialog::SetPitchSource(SynthPitchSource source) {
    settings_.pitchSource = source;
    note_->setChecked(source == SynthPitchSource::Note);
    frequency_->setChecked(source == SynthPitchSource::Frequency);
}

bool SynthesizeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == noteEdit_) SetPitchSource(SynthPitchSource::Note);
        if (watched == frequencyEdit_) SetPitchSource(SynthPitchSource::Frequency);
    }
    // The event goes on to the base class, so the edit still takes the focus and shows its cursor.
    return QDialog::eventFilter(watched, event);
}

void SynthesizeDialog::Exchange(bool saving) {
    using ui::FieldExchange;
    FieldExchange dx(saving ? FieldExchange::Direction::FromControls
                            : FieldExchange::Direction::ToControls);
    // The choices travel as plain ints, used as positions in the button lists below, so the order
    // of the buttons must agree with the enum values. The locals are copied back only after the
    // Failed() check, so a failed exchange leaves these four members as they were.
    int existing = int(settings_.existing), unit = int(settings_.unit),
        source = int(settings_.pitchSource), wave = int(settings_.wave);
    dx.Radio({replace_, add_}, existing);
    dx.Unsigned(lengthEdit_, settings_.length);
    dx.Radio({msecs_, cycles_}, unit);
    dx.Radio({note_, frequency_}, source);
    dx.Text(noteEdit_, settings_.noteText);
    dx.Number(frequencyEdit_, settings_.frequency, kMinSynthFrequency, kMaxSynthFrequency);
    dx.Radio({sine_, square_, triangle_}, wave);
    if (dx.Failed()) return;
    settings_.existing = SynthExisting(existing);
    settings_.unit = SynthLengthUnit(unit);
    settings_.pitchSource = SynthPitchSource(source);
    settings_.wave = SynthWave(wave);
    // Loading ends here. Only saving reads the curve back and closes the dialog.
    if (!saving) return;
    settings_.curve = curve_->Points();
    // The base version is named on purpose: a plain accept() would call Exchange(true) again
    // without end.
    QDialog::accept();
}

void SynthesizeDialog::accept() {
    Exchange(true);
}

} // namespace hx::ed
