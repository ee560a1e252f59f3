// "Crossfade Loop": the crossfade radius in milliseconds (1..10000) and the contour of the
// weights (0..1000; 0 is linear, 100 equal squares).
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;

namespace hx::ed {

class CrossfadeDialog : public QDialog {
    Q_OBJECT
public:
    explicit CrossfadeDialog(QWidget* parent = nullptr);
    uint32_t Radius() const { return radius_; }
    uint32_t Contour() const { return contour_; }
    QLineEdit* RadiusEdit() const { return radiusEdit_; }
    QLineEdit* ContourEdit() const { return contourEdit_; }
    void accept() override;

private:
    QLineEdit* radiusEdit_;
    QLineEdit* contourEdit_;
    uint32_t radius_ = 0;
    uint32_t contour_ = 0;
};

} // namespace hx::ed
