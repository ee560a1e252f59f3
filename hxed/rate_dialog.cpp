/*
 * Asks for one number, shown on opening and read back on OK through the same kind of field
 * exchange with the same limits. A failed exchange keeps the dialog open.
 */
#include "hxed/rate_dialog.h"

#include "sampleops/rate_change.h"
#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hx::ed {

RateDialog::RateDialog(uint32_t rate, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), rate_(rate) {
    setWindowTitle("Change Sample Rate");
    auto* form = new QFormLayout;
    form->addRow("New Rate", edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so the signal ends up in the override below and its check runs
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    ui::FieldExchange dx(ui::FieldExchange::Direction::ToControls);
    dx.Unsigned(edit_, rate_, kMinSampleRate, kMaxSampleRate);
}

// Rate() is meaningful as the user's choice only after this has closed the dialog.
void RateDialog::accept() {
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    dx.Unsigned(edit_, rate_, kMinSampleRate, kMaxSampleRate);
    if (!dx.Failed()) QDialog::accept();
}

} // namespace hx::ed
