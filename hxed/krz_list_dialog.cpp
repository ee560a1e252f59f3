/*
 * Fills a list from a Kurzweil file opened in the constructor, which stays open until OK or Cancel
 * closes it; a successful OK leaves the sample for TakeSample.
 */
#include "hxed/krz_list_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace hx::ed {

KrzListDialog::KrzListDialog(const std::string& path, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle("Kurzweil file: available samples");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accept is virtual, so OK and a double click both run the override below, which ends the
    // dialog only once a sample was read.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* column = new QVBoxLayout(this);
    column->addWidget(list_);
    column->addWidget(buttons);
    resize(360, 240);
    file_.Open(path); // shows its own message when the file cannot be used
    for (const KrzEntry& e : file_.Entries())
        list_->addItem(QString::fromStdString(e.Text()));
}

void KrzListDialog::accept() {
    const int row = list_->currentRow();
    if (row < 0 || !list_->currentItem() || !list_->currentItem()->isSelected()) return;
    // Rows match the file's entries because the list is left unsorted.
    sample_ = file_.Read(size_t(row));
    file_.Close();
    if (sample_) QDialog::accept();
}

void KrzListDialog::reject() {
    file_.Close();
    QDialog::reject();
}

} // namespace hx::ed
