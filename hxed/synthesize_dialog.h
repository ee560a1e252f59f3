// "Synthesize": a sine, square or triangle wave of a note or a frequency, either replacing
// the audio (then with a length in msecs or cycles) or added to it, shaped by an amplitude
// curve over the length (time 0..100 %, level -60..0 dB) drawn on the curve control.
#pragma once

#include "sampleops/synthesize.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace hx::ui {
class CCurveControl;
}

namespace hx::ed {

class SynthesizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit SynthesizeDialog(SynthesizeSettings settings = {}, QWidget* parent = nullptr);
    const SynthesizeSettings& Settings() const { return settings_; }
    void accept() override;

    QRadioButton* ReplaceRadio() const { return replace_; }
    QRadioButton* AddRadio() const { return add_; }
    QLineEdit* LengthEdit() const { return lengthEdit_; }
    QRadioButton* MsecsRadio() const { return msecs_; }
    QRadioButton* CyclesRadio() const { return cycles_; }
    QRadioButton* NoteRadio() const { return note_; }
    QRadioButton* FrequencyRadio() const { return frequency_; }
    QLineEdit* NoteEdit() const { return noteEdit_; }
    QLineEdit* FrequencyEdit() const { return frequencyEdit_; }
    QRadioButton* WaveRadio(SynthWave wave) const;
    ui::CCurveControl* Curve() const { return curve_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeCurveArea();
    void EnableLength(bool enable);
    void SetPitchSource(SynthPitchSource source);
    void Exchange(bool saving);

    SynthesizeSettings settings_;
    QRadioButton* replace_;
    QRadioButton* add_;
    QLineEdit* lengthEdit_;
    QRadioButton* msecs_;
    QRadioButton* cycles_;
    QRadioButton* note_;
    QRadioButton* frequency_;
    QLineEdit* noteEdit_;
    QLineEdit* frequencyEdit_;
    QRadioButton* sine_;
    QRadioButton* square_;
    QRadioButton* triangle_;
    ui::CCurveControl* curve_ = nullptr;
};

} // namespace hx::ed
