/*
 * Lists a document's layer names and keeps the chosen name and layer up to date as the selection
 * changes. OK and Cancel just close the dialog, so the caller reads the choice afterwards.
 */
#include "hxed/select_layer_dialog.h"

#include "objects/layer_doc.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ed {

CSelectLayerDlg::CSelectLayerDlg(CLayerDoc& layers, QWidget* parent)
    : QDialog(parent), layers_(layers) {
    setWindowTitle(QStringLiteral("Select Layer"));
    setObjectName(QStringLiteral("SelectLayerDialog"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list109"));
    list_->setSortingEnabled(true);
    for (const auto& [name, layer] : layers_.Layers())
        list_->addItem(QString::fromStdString(name));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // The first click of the double click has already selected the line, so the choice is set by
    // the time the dialog closes.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(280, 320);
}

// Sets the name and the layer together so that they agree; with no selection they become empty and
// null. The layer is found by name because sorting separates row numbers from the document's
// order.
void CSelectLayerDlg::OnSelectionChanged() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    QListWidgetItem* item = chosen.isEmpty() ? nullptr : chosen.first();
    name_ = item ? item->text().toStdString() : std::string();
    layer_ = item ? layers_.FindLayer(name_, false) : nullptr;
}

} // namespace hx::ed
