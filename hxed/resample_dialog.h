// "Change Sample Rate/Pitch": resample to a new rate (same pitch) or to a new pitch (same
// rate) with one of three methods. Putting the focus in the rate or the pitch edit chooses
// that mode.
#pragma once

#include "sampleops/resample.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace hx::ed {

class ResampleDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResampleDialog(ResampleSettings settings, QWidget* parent = nullptr);
    const ResampleSettings& Settings() const { return settings_; }
    void accept() override;

    QLineEdit* RateEdit() const { return rateEdit_; }
    QLineEdit* PitchEdit() const { return pitchEdit_; }
    QRadioButton* RateRadio() const { return rateRadio_; }
    QRadioButton* PitchRadio() const { return pitchRadio_; }
    QRadioButton* MethodRadio(ResamplerMethod m) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(ResampleMode mode);

    ResampleSettings settings_;
    QLineEdit* rateEdit_;
    QLineEdit* pitchEdit_;
    QRadioButton* rateRadio_;
    QRadioButton* pitchRadio_;
    QRadioButton* linear_;
    QRadioButton* bandlimited_;
    QRadioButton* dropHold_;
};

} // namespace hx::ed
