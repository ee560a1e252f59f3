// CXfadePage, the "Crossfade" page of the patch property sheet: the centre velocity of the
// crossfade towards the next layer entry (0: none), its width in velocity steps (0: a hard
// switch) and its curve ("Inverse square", "Exponential", "Linear").
#pragma once

#include <QWidget>

#include <cstdint>

class QLineEdit;
class QRadioButton;

namespace hx {
class CXfade;
}
namespace hx::ui {
class FieldExchange;
}

namespace hx::ed {

class CXfadePage : public QWidget {
    Q_OBJECT
public:
    explicit CXfadePage(QWidget* parent = nullptr);

    void Load(const CXfade& xfade);
    // Reads the fields and sets the crossfade (centre and width keep their low 16 bits; no
    // curve button selected writes -1). False after the standard message when a field
    // failed its check; what was read up to there is still written.
    bool Store(CXfade& xfade);
    // The field whose check failed in the last Store; null when it passed.
    QWidget* FailedField() const { return failedField_; }

signals:
    // A field failed its check in Store; its message comes next.
    void FieldCheckFailing();

public:
    void EnableControls(bool enable);

private:
    void Exchange(ui::FieldExchange& dx);

    QLineEdit* centreEdit_;
    QLineEdit* widthEdit_;
    QRadioButton* curveButtons_[3];

    uint32_t centre_ = 0;
    uint32_t width_ = 0;
    int curve_ = -1;
    QWidget* failedField_ = nullptr;
};

} // namespace hx::ed
