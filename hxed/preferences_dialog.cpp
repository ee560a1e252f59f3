/*
 * Edits two settings held as plain members, with the line edits serving only as their display.
 * SetValues fills the members and pushes them to the edits, and OK pulls them back through the
 * same Exchange in the other direction. The dialog closes with OK only when that succeeds, after
 * which the caller reads the members through the getters.
 */
#include "hxed/preferences_dialog.h"

#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ed {

CPreferencesDlg::CPreferencesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preferences"));
    setObjectName(QStringLiteral("PreferencesDialog"));
    root_ = new QLineEdit(this);
    root_->setObjectName(QStringLiteral("edit375"));
    loop_ = new QLineEdit(this);
    loop_->setObjectName(QStringLiteral("edit376"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Root directory for samples"), root_);
    form->addRow(QStringLiteral("Minimum loop on playback"), loop_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPreferencesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(480, 110);
}

// One list of fields serves both directions, so a new field needs a single line here. The result
// is false when a field failed to convert.
bool CPreferencesDlg::Exchange(bool save) {
    using ui::FieldExchange;
    FieldExchange dx(save ? FieldExchange::Direction::FromControls
                          : FieldExchange::Direction::ToControls);
    dx.Text(root_, sampleRoot_);
    dx.Unsigned(loop_, minimumLoop_);
    return !dx.Failed();
}

// The members are set first because Exchange(false) copies from them into the edits.
void CPreferencesDlg::SetValues(const std::string& sampleRoot, uint32_t minimumLoop) {
    sampleRoot_ = sampleRoot;
    minimumLoop_ = minimumLoop;
    Exchange(false);
}

// Cancel is wired to QDialog::reject instead and does no exchange.
void CPreferencesDlg::accept() {
    if (Exchange(true)) QDialog::accept();
}

} // namespace hx::ed
