/*
 * Asks for a layer name in a single text field that starts with the given name. The text is read
 * from the field on demand, so Name() can be called after exec() returns.
 */
#include "hxed/save_layer_as_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hx::ed {

SaveLayerAsDialog::SaveLayerAsDialog(const QString& name, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Save Layer As");
    setObjectName("dialog118");
    name_ = new QLineEdit(name);
    name_->setObjectName("id248");
    name_->setMinimumWidth(240);
    // Preselected, so typing replaces the suggested name.
    name_->selectAll();
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Name"));
    row->addWidget(name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns the text exactly as typed, without trimming; it may be empty.
QString SaveLayerAsDialog::Name() const {
    return name_->text();
}

} // namespace hx::ed
