// The MIDI View page: the stored events of one track of the loaded MIDI file as text,
// one line per event, in a fixed-width font; a drop-down list chooses the track. For
// information only: it changes nothing.
#pragma once

#include "hx/sheet_page.h"

class QComboBox;
class QListWidget;

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

class CMidiPage : public SheetPage {
    Q_OBJECT
public:
    CMidiPage(SheetValues& values, const CTovoDoc& doc, QWidget* parent = nullptr);

    QListWidget* EventList() const { return events_; }
    QComboBox* TrackChoice() const { return tracks_; }
    int TrackShown() const { return shown_; }

protected:
    void Exchange(FieldExchange&) override {}

private:
    void FillList(int track);

    const CTovoDoc& doc_;
    QListWidget* events_;
    QComboBox* tracks_;
    int shown_ = 0;
};

} // namespace hx::ui
