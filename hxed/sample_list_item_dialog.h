// "Edit Sample List Item": the properties of one sample reference of a layer document
// (path with Browse, name, level in dB, fixed pitch, ignore key-up).
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace hx::ed {

struct SampleItemValues {
    std::string path;
    std::string name = "Untitled";
    int level = 0; // dB, -90 to 90
    bool fixedPitch = false;
    bool ignoreKeyUp = false;
};

// The name that Browse gives a sample still called "Untitled": the text after the last
// backslash or slash up to the last dot (or to the end without a dot).
std::string SampleNameFromPath(const std::string& path);

class SampleListItemDialog : public QDialog {
    Q_OBJECT
public:
    // sampleRoot gives the folder where Browse starts.
    SampleListItemDialog(const SampleItemValues& values, std::function<std::string()> sampleRoot,
                         QWidget* parent = nullptr);
    const SampleItemValues& Values() const { return values_; }
    // Browse's work once a file is chosen (the file dialog itself is not part of it).
    void TakeBrowsedPath(const QString& path);
    void accept() override; // takes the fields; a field that fails keeps the dialog open

    QLineEdit* PathEdit() const { return path_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* LevelEdit() const { return level_; }
    QCheckBox* FixedPitchBox() const { return fixedPitch_; }
    QCheckBox* IgnoreKeyUpBox() const { return ignoreKeyUp_; }

private:
    void Browse();
    bool Exchange(bool fromControls);

    SampleItemValues values_;
    std::function<std::string()> sampleRoot_;
    QLineEdit* path_;
    QPushButton* browse_;
    QLineEdit* name_;
    QLineEdit* level_;
    QCheckBox* fixedPitch_;
    QCheckBox* ignoreKeyUp_;
};

} // namespace hx::ed
