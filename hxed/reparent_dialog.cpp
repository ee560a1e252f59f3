/*
 * Collects two path texts and hands them out unchanged; the dialog neither checks them nor touches
 * a document.
 */
#include "hxed/reparent_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hx::ed {

ReparentDialog::ReparentDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Reparent File Pointers");
    // The edits are made without a parent; they become children of the dialog once their form
    // joins its layout, and are deleted with it.
    oldRoot_ = new QLineEdit;
    oldRoot_->setObjectName("oldRoot");
    oldRoot_->setMinimumWidth(320);
    newRoot_ = new QLineEdit;
    newRoot_->setObjectName("newRoot");
    auto* form = new QFormLayout;
    form->addRow("Old Root", oldRoot_);
    form->addRow("New Root", newRoot_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The text is returned as UTF-8, untrimmed, and is empty for an empty field.
std::string ReparentDialog::OldRoot() const {
    return oldRoot_->text().toStdString();
}

std::string ReparentDialog::NewRoot() const {
    return newRoot_->text().toStdString();
}

} // namespace hx::ed
