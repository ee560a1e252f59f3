/*
 * Edits a private copy of the resample settings. Mode and method are written to it as soon as a
 * button is clicked or an edit gets the focus, while the rate and the pitch text are read only on
 * OK. The caller takes Settings() after the dialog was accepted.
 */
#include "hxed/resample_dialog.h"

#include "sampleops/rate_change.h"
#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::ed {

ResampleDialog::ResampleDialog(ResampleSettings settings, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), rateEdit_(new QLineEdit(this)),
      pitchEdit_(new QLineEdit(this)),
      rateRadio_(new QRadioButton("Change sampling rate to", this)),
      pitchRadio_(new QRadioButton("Change pitch to", this)) {
    setWindowTitle("Change Sample Rate/Pitch");
    auto* target = new QGridLayout;
    target->addWidget(rateRadio_, 0, 0);
    target->addWidget(rateEdit_, 0, 1);
    target->addWidget(pitchRadio_, 1, 0);
    target->addWidget(pitchEdit_, 1, 1);
    auto* method = new QGroupBox("Method", this);
    // Qt makes radio buttons exclusive among siblings. The group box as parent keeps the three
    // methods apart from the rate and pitch buttons, which are children of the dialog.
    linear_ = new QRadioButton("Linear interpolation", method);
    bandlimited_ = new QRadioButton("Bandlimited interpolation", method);
    dropHold_ = new QRadioButton("Drop/hold", method);
    auto* methods = new QVBoxLayout(method);
    for (QRadioButton* r : {linear_, bandlimited_, dropHold_})
        methods->addWidget(r);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(target);
    column->addWidget(method);
    column->addWidget(buttons);

    // clicked comes from the user and not from setChecked, so SetMode can set the buttons without
    // calling itself again.
    connect(rateRadio_, &QRadioButton::clicked, this, [this] { SetMode(ResampleMode::Rate); });
    connect(pitchRadio_, &QRadioButton::clicked, this, [this] { SetMode(ResampleMode::Pitch); });
    const auto pick = [this](QRadioButton* r, ResamplerMethod m) {
        connect(r, &QRadioButton::clicked, this, [this, m] { settings_.method = m; });
    };
    pick(linear_, ResamplerMethod::Linear);
    pick(bandlimited_, ResamplerMethod::Bandlimited);
    pick(dropHold_, ResamplerMethod::DropHold);
    rateEdit_->installEventFilter(this);
    pitchEdit_->installEventFilter(this);

    // The controls are filled from the settings last, once all of them exist and are connected.
    ui::FieldExchange dx(ui::FieldExchange::Direction::ToControls);
    dx.Unsigned(rateEdit_, settings_.newRate, kMinSampleRate, kMaxSampleRate);
    dx.Text(pitchEdit_, settings_.pitchText);
    SetMode(settings_.mode);
    MethodRadio(settings_.method)->setChecked(true);
}

// A method without a case of its own shows as linear; settings_.method keeps its value until a
// button is clicked.
QRadioButton* ResampleDialog::MethodRadio(ResamplerMethod m) const {
    switch (m) {
    case ResamplerMethod::Bandlimited:
        return bandlimited_;
    case ResamplerMethod::DropHold:
        return dropHold_;
    default:
        return linear_;
    }
}

// Stores the mode and brings both buttons in line with it. Qt does not let the checked button of
// an exclusive group be unchecked directly, so in a change from rate to pitch it is the second
// call that clears the first button.
void ResampleDialog::SetMode(ResampleMode mode) {
    settings_.mode = mode;
    rateRadio_->setChecked(mode == ResampleMode::Rate);
    pitchRadio_->setChecked(mode == ResampleMode::Pitch);
}

// The event is only observed and then passed on, so the edit still takes the focus as usual.
bool ResampleDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == rateEdit_) SetMode(ResampleMode::Rate);
        if (watched == pitchEdit_) SetMode(ResampleMode::Pitch);
    }
    return QDialog::eventFilter(watched, event);
}

void ResampleDialog::accept() {
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    // Both fields are read in either mode, so a rate that fails its limits keeps the dialog open
    // even when the pitch is chosen.
    dx.Unsigned(rateEdit_, settings_.newRate, kMinSampleRate, kMaxSampleRate);
    dx.Text(pitchEdit_, settings_.pitchText);
    if (!dx.Failed()) QDialog::accept();
}

} // namespace hx::ed
