// "Save Layer As": the name to store the layer being edited under.
#pragma once

#include <QDialog>

class QLineEdit;

namespace hx::ed {

class SaveLayerAsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveLayerAsDialog(const QString& name, QWidget* parent = nullptr);
    QString Name() const;
    QLineEdit* NameEdit() const { return name_; }

private:
    QLineEdit* name_;
};

} // namespace hx::ed
