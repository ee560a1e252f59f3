// The dialogs of dB values (Adjust Gain, Remix Stereo, Reduce To Mono): each value has an
// edit box and a vertical trackbar from +12 dB at the top to -96 dB at the bottom, whose
// position is the negated value. Typing in an edit moves its trackbar to the bottom; leaving
// an edit sets its trackbar from it; moving a trackbar sets the value and rewrites the edits.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QGridLayout;
class QLineEdit;
class QSlider;

namespace hx::ed {

class DbFaderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTop = -12, kBottom = 96, kTick = 12;

    int Value(int index) const { return faders_[size_t(index)].value; }
    QLineEdit* Edit(int index) const { return faders_[size_t(index)].edit; }
    QSlider* Slider(int index) const { return faders_[size_t(index)].slider; }
    int Count() const { return int(faders_.size()); }

    void accept() override;
    void reject() override;

protected:
    DbFaderDialog(const QString& caption, QWidget* parent);
    // Adds a value in column `column` of grid, under its label; returns its index. A value
    // with a range is checked against it on OK.
    int AddFader(QGridLayout* grid, int column, const QString& label, int initial,
                 std::optional<std::pair<int, int>> range = std::nullopt);
    // The trackbars' scale, "+12" at the top and "-96" at the bottom, in a column of grid.
    void AddScale(QGridLayout* grid, int column);
    // Sets a value, its edit and its trackbar.
    void SetValue(int index, int value);
    void WriteEdits();
    // Finishes the layout: the faders' grid above OK and Cancel.
    void Finish(QLayout* faders);

    virtual void Typed(int index) {}
    virtual void EditLeft(int index) {}
    virtual void Moved(int index) {}
    // False keeps the dialog open (the values were not taken).
    virtual bool ReadyToClose() { return true; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Fader {
        QLineEdit* edit = nullptr;
        QSlider* slider = nullptr;
        int value = 0;
        std::optional<std::pair<int, int>> range;
    };
    void ReadEdits();
    void PlaceSlider(int index, int position);

    std::vector<Fader> faders_;
    bool closing_ = false;
};

} // namespace hx::ed
