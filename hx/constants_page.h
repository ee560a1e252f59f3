// The Constants page: cache limit, output rate, buffer size, granularity, base
// attenuation, bend range, the resampling method, stereo output and strict locking.
#pragma once

#include "hx/sheet_page.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace hx::ui {

class CConstantsPage : public SheetPage {
    Q_OBJECT
public:
    explicit CConstantsPage(SheetValues& values, QWidget* parent = nullptr);

    QLineEdit* Field(int id) const; // 4162, 4236, 4237, 4239, 4240, 4249
    QRadioButton* MethodRadio(int method) const { return methods_[method]; }
    QCheckBox* StereoBox() const { return stereo_; }
    QCheckBox* StrictBox() const { return strict_; }

protected:
    void Exchange(FieldExchange& dx) override;
    void OnSetActive() override;

private:
    QLineEdit *cache_, *rate_, *buffer_, *granularity_, *attenuation_, *bendRange_, *maxVoices_;
    QRadioButton* methods_[3];
    QCheckBox* stereo_;
    QCheckBox* strict_;
};

} // namespace hx::ui
