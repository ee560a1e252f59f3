// The Tracks page: the tracks of the MIDI file (a multiple-selection list of their
// labels), the track mode, and Set All / Clear All.
#pragma once

#include "hx/sheet_page.h"

class QListWidget;
class QRadioButton;

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

class CTracksPage : public SheetPage {
    Q_OBJECT
public:
    CTracksPage(SheetValues& values, const CTovoDoc& doc, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QRadioButton* AllTracksRadio() const { return allTracks_; }
    QRadioButton* SelectedRadio() const { return selected_; }
    void SetAll(bool select);

protected:
    void Exchange(FieldExchange&) override {}

private:
    void SelectionChanged();

    QListWidget* list_;
    QRadioButton* allTracks_;
    QRadioButton* selected_;
};

} // namespace hx::ui
