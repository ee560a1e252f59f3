/*
 * Moves a page's values to and from its controls. A page lists its fields once, in Exchange, and
 * the FieldExchange that UpdateData makes for each call decides the direction and records a
 * failure.
 */
#include "hx/sheet_page.h"

#include "uikit/field_exchange.h"

#include <QLineEdit>

namespace hx::ui {

SheetPage::SheetPage(SheetValues& values, const QString& title, QWidget* parent)
    : QWidget(parent), values_(values), title_(title) {}

bool SheetPage::UpdateData(bool save) {
    FieldExchange dx(save ? FieldExchange::Direction::FromControls
                          : FieldExchange::Direction::ToControls);
    Exchange(dx);
    // Kept only when reading, so refilling the controls afterwards does not lose the field that
    // SelectFailedField needs.
    if (save) failed_ = dx.FailedField();
    return !dx.Failed();
}

void SheetPage::OnSetActive() {
    UpdateData(false);
}

bool SheetPage::OnKillActive() {
    return UpdateData(true);
}

void SheetPage::SelectFailedField() {
    if (!failed_) return;
    failed_->setFocus(Qt::OtherFocusReason);
    // A control of another kind only gets the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(failed_)) edit->selectAll();
}

} // namespace hx::ui
