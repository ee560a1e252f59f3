// "Change Sample Rate": the new nominal rate of a sample (4000..96000 Hz); the audio stays.
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;

namespace hx::ed {

class RateDialog : public QDialog {
    Q_OBJECT
public:
    explicit RateDialog(uint32_t rate, QWidget* parent = nullptr);
    uint32_t Rate() const { return rate_; }
    QLineEdit* RateEdit() const { return edit_; }
    void accept() override;

private:
    QLineEdit* edit_;
    uint32_t rate_;
};

} // namespace hx::ed
