// The Files page: the output WAV file, the patch file, the layer file and the percussion
// patch file (left empty, channel 10 plays from the patch file), each with a Browse button.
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
    QLineEdit* PercussionEdit() const { return percussion_; }

protected:
    void Exchange(FieldExchange& dx) override;

private:
    void Browse(QLineEdit* edit, const QString& title, const QString& filter);

    QLineEdit* output_;
    QLineEdit* patch_;
    QLineEdit* layer_;
    QLineEdit* percussion_;
};

} // namespace hx::ui
