// The Preferences dialog: the root folder for samples (a text) and the minimum loop on
// playback (an unsigned integer, "Please enter a positive integer." otherwise), OK and
// Cancel.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;

namespace hx::ed {

class CPreferencesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPreferencesDlg(QWidget* parent = nullptr);

    void SetValues(const std::string& sampleRoot, uint32_t minimumLoop);
    const std::string& SampleRoot() const { return sampleRoot_; }
    uint32_t MinimumLoop() const { return minimumLoop_; }

    QLineEdit* RootEdit() const { return root_; }
    QLineEdit* LoopEdit() const { return loop_; }

    void accept() override; // reads the fields; stays open on a field that does not parse

private:
    bool Exchange(bool save);

    QLineEdit* root_;
    QLineEdit* loop_;
    std::string sampleRoot_;
    uint32_t minimumLoop_ = 0;
};

} // namespace hx::ed
