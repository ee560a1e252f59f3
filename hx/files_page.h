// The Files page: the output WAV file, the patch file and the layer file, each with a
// Browse button.
#pragma once

#include "hx/sheet_page.h"

class QLineEdit;
class QPushButton;

namespace hx::ui {

class CFilesPage : public SheetPage {
    Q_OBJECT
public:
    explicit CFilesPage(SheetValues& values, QWidget* parent = nullptr);

    QLineEdit* OutputEdit() const { return output_; }
    QLineEdit* PatchEdit() const { return patch_; }
    QLineEdit* LayerEdit() const { return layer_; }

protected:
    void Exchange(FieldExchange& dx) override;

private:
    void Browse(QLineEdit* edit, const QString& title, const QString& filter);

    QLineEdit* output_;
    QLineEdit* patch_;
    QLineEdit* layer_;
};

} // namespace hx::ui
