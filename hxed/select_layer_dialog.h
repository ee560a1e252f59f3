// The "Select Layer" dialog: the names of a layer document's layers in a sorted list; a
// double click acts as OK. The chosen name is empty when OK is pressed with no line chosen.
#pragma once

#include <QDialog>

#include <string>

class QListWidget;

namespace hx {
class CLayer;
class CLayerDoc;
} // namespace hx

namespace hx::ed {

class CSelectLayerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectLayerDlg(CLayerDoc& layers, QWidget* parent = nullptr);

    const std::string& LayerName() const { return name_; }
    CLayer* Layer() const { return layer_; }
    QListWidget* List() const { return list_; }

private:
    void OnSelectionChanged();

    CLayerDoc& layers_;
    QListWidget* list_;
    CLayer* layer_ = nullptr;
    std::string name_;
};

} // namespace hx::ed
