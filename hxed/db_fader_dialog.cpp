/*
 * Keeps a list of integer dB values in step with an edit and a slider for each. A derived dialog
 * adds its faders and scale to a grid, then calls Finish to put the grid above the buttons. Slider
 * moves change the value at once, while typed text is read only when the focus leaves an edit or
 * on OK. The hooks Typed, EditLeft, Moved and ReadyToClose let the derived dialog link its values.
 */
#include "hxed/db_fader_dialog.h"

#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace hx::ed {

DbFaderDialog::DbFaderDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
}

int DbFaderDialog::AddFader(QGridLayout* grid, int column, const QString& label, int initial,
                            std::optional<std::pair<int, int>> range) {
    const int index = int(faders_.size());
    Fader f;
    f.value = initial;
    f.range = range;
    f.edit = new QLineEdit(this);
    f.edit->setMaximumWidth(48);
    f.edit->setAlignment(Qt::AlignRight);
    f.slider = new QSlider(Qt::Vertical, this);
    // Positions are negated values, so +12 dB is the minimum -12 and -96 dB the maximum 96.
    f.slider->setRange(kTop, kBottom);
    f.slider->setTickInterval(kTick);
    f.slider->setTickPosition(QSlider::TicksBothSides);
    f.slider->setPageStep(kTick);
    f.slider->setInvertedAppearance(true); // the smallest position is at the top
    f.slider->setInvertedControls(true);
    f.slider->setMinimumHeight(150);
    // The fader has to be in the list before SetValue and the handlers below look it up by index.
    // Indexes stay valid because faders are only appended.
    faders_.push_back(f);
    auto* caption = new QLabel(label, this);
    caption->setAlignment(Qt::AlignHCenter);
    grid->addWidget(caption, 0, column, Qt::AlignHCenter);
    grid->addWidget(f.edit, 1, column, Qt::AlignHCenter);
    grid->addWidget(f.slider, 2, column, Qt::AlignHCenter);
    SetValue(index, initial);
    f.edit->installEventFilter(this);
    // textEdited reports typing but not setText, so SetValue and WriteEdits can rewrite an edit
    // without coming back here.
    connect(f.edit, &QLineEdit::textEdited, this, [this, index] {
        PlaceSlider(index, kBottom);
        Typed(index);
    });
    // Position -6 stores the value 6. Moved runs before WriteEdits, so other values it changes are
    // shown in the same step.
    connect(f.slider, &QSlider::valueChanged, this, [this, index](int position) {
        faders_[size_t(index)].value = -position;
        Moved(index);
        WriteEdits();
    });
    return index;
}

void DbFaderDialog::AddScale(QGridLayout* grid, int column) {
    auto* scale = new QVBoxLayout;
    auto* top = new QLabel(QString("+%1").arg(-kTop), this);
    auto* bottom = new QLabel(QString::number(-kBottom), this);
    for (QLabel* l : {top, bottom})
        l->setEnabled(false);
    scale->addWidget(top, 0, Qt::AlignTop | Qt::AlignRight);
    scale->addStretch(1);
    scale->addWidget(bottom, 0, Qt::AlignBottom | Qt::AlignRight);
    // Row 2 is the sliders' row, so the stretch between the two labels holds them at the sliders'
    // ends.
    grid->addLayout(scale, 2, column);
}

void DbFaderDialog::Finish(QLayout* faders) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(faders);
    column->addWidget(buttons);
}

void DbFaderDialog::PlaceSlider(int index, int position) {
    // Without the blocker, sending the slider to the bottom during typing would store -96 and
    // overwrite the text being typed.
    QSignalBlocker quiet(faders_[size_t(index)].slider);
    faders_[size_t(index)].slider->setValue(position);
}

void DbFaderDialog::SetValue(int index, int value) {
    Fader& f = faders_[size_t(index)];
    f.value = value;
    f.edit->setText(QString::number(value));
    // The slider limits its position to its own range: a value of 20 leaves it at the top, while
    // the value and the edit keep 20.
    PlaceSlider(index, -value);
}

void DbFaderDialog::WriteEdits() {
    for (Fader& f : faders_)
        f.edit->setText(QString::number(f.value));
}

// Every edit that holds an integer gives its value; the others keep theirs until OK checks
// them.
void DbFaderDialog::ReadEdits() {
    for (Fader& f : faders_)
        if (std::optional<int> v = ui::ParseInt(f.edit->text())) f.value = *v;
}

// Only a focus that moves inside the dialog counts as leaving an edit: the focus the edit
// loses when the dialog closes or another window comes up must not change the values taken.
bool DbFaderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !closing_ &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        for (int i = 0; i < Count(); ++i)
            if (watched == faders_[size_t(i)].edit) {
                // Reads every edit, not just the one left, so EditLeft sees up-to-date values for
                // all faders. Only the slider of the edit that was left is placed here.
                ReadEdits();
                PlaceSlider(i, -faders_[size_t(i)].value);
                EditLeft(i);
            }
    return QDialog::eventFilter(watched, event);
}

void DbFaderDialog::accept() {
    // Asked before any edit is checked, so a derived dialog can refuse the OK without a range
    // message.
    if (!ReadyToClose()) return;
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    for (Fader& f : faders_) {
        if (f.range)
            dx.Int(f.edit, f.value, f.range->first, f.range->second);
        else
            dx.Int(f.edit, f.value);
    }
    if (dx.Failed()) return;
    // Set only after the checks pass, so a refused OK leaves the focus handling working. It must
    // precede the base call, because hiding the dialog takes the focus from the edit.
    closing_ = true;
    QDialog::accept();
}

void DbFaderDialog::reject() {
    // Keeps the focus loss on closing from reading half-typed text into the values.
    closing_ = true;
    QDialog::reject();
}

} // namespace hx::ed
