// The modeless Set Pitch dialog of a sample window: three trackbars (octave 9 at the top to
// -1, note B to C, cents +50 to -50) set the document's pitch as they move; read-only edits
// show octave, note and cents; "Compensate" stores the document's loop-pitch compensation
// flag, enabled only while the loop has a pitch offset to show.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace hx {
class CSampleDoc;
}

namespace hx::ed {

class SetPitchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SetPitchDialog(QWidget* parent = nullptr);

    void SetDocument(CSampleDoc* doc) { doc_ = doc; }
    // Takes the document's pitch into the trackbars and fields.
    void Refresh();
    // Rewrites the loop-pitch text and enables "Compensate" to match.
    void RefreshLoopPitch();

    int Octave() const { return octave_; }
    int Note() const { return note_; }
    int Cents() const { return cents_; }
    QSlider* OctaveSlider() const { return octaveBar_; }
    QSlider* NoteSlider() const { return noteBar_; }
    QSlider* CentsSlider() const { return centsBar_; }
    QLineEdit* OctaveEdit() const { return octaveEdit_; }
    QLineEdit* NoteEdit() const { return noteEdit_; }
    QLineEdit* CentsEdit() const { return centsEdit_; }
    QCheckBox* Compensate() const { return compensate_; }
    QLabel* LoopPitch() const { return loopPitch_; }

private:
    QSlider* MakeBar(int top, int bottom, int tick);
    void WriteFields();
    void Moved();
    void PlaceBars();

    CSampleDoc* doc_ = nullptr;
    int octave_ = 4, note_ = 9, cents_ = 0;
    QSlider* octaveBar_;
    QSlider* noteBar_;
    QSlider* centsBar_;
    QLineEdit* octaveEdit_;
    QLineEdit* noteEdit_;
    QLineEdit* centsEdit_;
    QCheckBox* compensate_;
    QLabel* loopPitch_;
};

} // namespace hx::ed
