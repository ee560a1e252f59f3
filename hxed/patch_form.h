// CPatchFormView: the right-hand pane of a patch window. It edits the current patch's
// number, name and level (its own Apply, with renumbering), hosts the property sheet of
// the current layer parameters (Apply and Reset), and auditions the patch: Play mixes
// every layer at the pitch and velocity of the two sliders and plays the 150,000-sample
// buffer through the wave device.
#pragma once

#include "platform/document.h"
#include "sampleops/audition.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace hx::ed {

class CPatchFrame;
class CPatchPropertySheet;

class CPatchFormView : public QWidget, public View {
    Q_OBJECT
public:
    static constexpr int kInitialKey = 64;
    static constexpr int kInitialVelocity = 100;

    explicit CPatchFormView(CPatchFrame& frame, QWidget* parent = nullptr);
    ~CPatchFormView() override;

    void OnInitialUpdate(); // first shown: slider ranges, the sheet, then a refresh
    void OnUpdate(View* sender, long hint) override;

    // The buttons.
    bool ApplyPatchFields(); // false when nothing was applied
    void ApplyLayer();
    void ResetLayer();
    bool PlayAudition(); // false when nothing was played

    int AuditionKey() const { return key_; }
    uint32_t AuditionVelocity() const { return velocity_; }
    const std::vector<int16_t>& AuditionBuffer() const { return buffer_; }
    const CAuditionMix& Mix() const { return mix_; }

    QLineEdit* NumberEdit() const { return numberEdit_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QLineEdit* LevelEdit() const { return levelEdit_; }
    QLineEdit* PitchText() const { return pitchEdit_; }
    QLineEdit* VelocityText() const { return velocityEdit_; }
    QSlider* PitchSlider() const { return pitchSlider_; }
    QSlider* VelocitySlider() const { return velocitySlider_; }
    QPushButton* ApplyPatchButton() const { return applyPatch_; }
    QPushButton* PlayButton() const { return play_; }
    QPushButton* ApplyLayerButton() const { return applyLayer_; }
    QPushButton* ResetButton() const { return reset_; }
    QLabel* LayerCaption() const { return caption_; }
    CPatchPropertySheet* Sheet() const { return sheet_; }

private:
    void CreateControls();
    bool Exchange(bool save);
    void Refresh();
    void OnSliderAction(QSlider* slider, int action);

    CPatchFrame& frame_;
    QSlider* pitchSlider_ = nullptr;
    QSlider* velocitySlider_ = nullptr;
    int level_ = 0;
    std::string name_;
    uint32_t number_ = 0;
    std::string pitchText_;
    uint32_t velocity_ = kInitialVelocity;
    int key_ = kInitialKey;
    CAuditionMix mix_;
    std::vector<int16_t> buffer_;
    bool shown_ = false;
    bool played_ = false;

    QLineEdit* numberEdit_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* levelEdit_ = nullptr;
    QLineEdit* pitchEdit_ = nullptr;
    QLineEdit* velocityEdit_ = nullptr;
    QPushButton* applyPatch_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* applyLayer_ = nullptr;
    QPushButton* reset_ = nullptr;
    QLabel* caption_ = nullptr;
    CPatchPropertySheet* sheet_ = nullptr;
};

} // namespace hx::ed
