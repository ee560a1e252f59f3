// CParameterSheet: the modal "Settings" sheet with its five pages (Files, Tracks, Range,
// Constants, MIDI View). A page is checked when it is left and when the sheet is closed
// with OK; a bad field keeps the sheet open on that page with the field selected.
#pragma once

#include "hx/sheet_values.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QTabWidget;

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

class SheetPage;
class CFilesPage;
class CTracksPage;
class CRangePage;
class CConstantsPage;
class CMidiPage;

class CParameterSheet : public QDialog {
    Q_OBJECT
public:
    CParameterSheet(const CTovoDoc& doc, QWidget* parent = nullptr);

    SheetValues& Values() { return values_; }
    QTabWidget* Tabs() const { return tabs_; }
    QDialogButtonBox* Buttons() const { return buttons_; }
    CFilesPage* FilesPage() const { return files_; }
    CTracksPage* TracksPage() const { return tracks_; }
    CRangePage* RangePage() const { return range_; }
    CConstantsPage* ConstantsPage() const { return constants_; }
    CMidiPage* MidiPage() const { return midi_; }
    // Shows page index as a click on its tab does (false when the current page refused).
    bool SetActivePage(int index);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TabChanged(int index);
    // Checks the page in front before another is shown; false (after the message, with
    // the bad field selected) keeps it in front.
    bool LeaveActivePage();

    SheetValues values_;
    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    QList<SheetPage*> pages_;
    CFilesPage* files_;
    CTracksPage* tracks_;
    CRangePage* range_;
    CConstantsPage* constants_;
    CMidiPage* midi_;
    int active_ = 0;
};

// The Settings command: shows the sheet with the document's values and applies them on
// OK. Does nothing while a render runs. Returns true when the sheet was closed with OK.
bool RunSettingsCommand(CTovoDoc& doc, QWidget* parent);

} // namespace hx::ui
