// CEnvelopePage, the "Amplitude Envelope" page of the patch property sheet: the envelope's
// breakpoints (time in ms, level in dB) in a curve control with a zoomable time axis, the
// release length, the "Linear first stage" switch and the layer entry's level.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace hx {
class CEnvelope;
}
namespace hx::ui {
class CCurveControl;
class FieldExchange;
} // namespace hx::ui

namespace hx::ed {

class CEnvelopePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kZoomLevels[8] = {10, 30, 100, 300, 1000, 3000, 10000, 30000};

    explicit CEnvelopePage(QWidget* parent = nullptr);

    void Load(const CEnvelope& envelope, int level);
    // Reads the fields, then writes level, release, bit 0 of the linear mask and the points.
    // False after the standard message when a field failed its check; what was read up to
    // there is still written.
    bool Store(CEnvelope& envelope, int& level);
    // The field whose check failed in the last Store; null when it passed.
    QWidget* FailedField() const { return failedField_; }

signals:
    // A field failed its check in Store; its message comes next.
    void FieldCheckFailing();

public:
    // Enables the level, release and linear fields; the graph and zoom stay usable.
    void EnableControls(bool enable);

    void Zoom(int index); // the time axis 0..kZoomLevels[index] ms
    int ZoomIndex() const { return zoomIndex_; }
    ui::CCurveControl& Curve() const { return *curve_; }

private:
    void Exchange(ui::FieldExchange& dx);
    void ZoomIn();
    void ZoomOut();

    QToolButton* zoomButton_;
    QToolButton* unzoomButton_;
    QCheckBox* linearBox_;
    QLineEdit* releaseEdit_;
    QLineEdit* levelEdit_;
    ui::CCurveControl* curve_ = nullptr;
    QLabel* coordinates_;
    QLabel* range_;

    int linearFirstStage_ = 0;
    int releaseMs_ = 0;
    int level_ = 0;
    int zoomIndex_ = 0;
    QWidget* failedField_ = nullptr;
};

} // namespace hx::ed
