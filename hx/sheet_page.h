// One page of the settings sheet: it edits the sheet's values and exchanges its fields
// with them when it is shown (values to controls) and when it is left or the sheet is
// closed with OK (controls to values, with the standard checks).
#pragma once

#include "hx/sheet_values.h"

#include <QWidget>

namespace hx::ui {

class FieldExchange;

class SheetPage : public QWidget {
    Q_OBJECT
public:
    SheetPage(SheetValues& values, const QString& title, QWidget* parent = nullptr);
    const QString& Title() const { return title_; }

    // Fills the controls from the values (every time the page is shown).
    virtual void OnSetActive();
    // Reads and checks the fields; false (after the message) keeps the page open.
    virtual bool OnKillActive();
    // Gives the field that failed the last check the focus again, its text selected.
    void SelectFailedField();

protected:
    // The page's fields in their declared order.
    virtual void Exchange(FieldExchange& dx) = 0;
    // Reads all fields; false after the standard message.
    bool UpdateData(bool save);

    SheetValues& values_;

private:
    QString title_;
    QWidget* failed_ = nullptr;
};

} // namespace hx::ui
