/*
 * Runs the settings dialog on one copy of the document's values, which its pages share. Input that
 * would change the tab is caught in eventFilter before the tab widget acts on it, and TabChanged
 * handles the switch itself; both go through LeaveActivePage, so the page in front is read and
 * checked before another takes its place. RunSettingsCommand hands the copy to ApplySheet only
 * after OK.
 */
#include "hx/parameter_sheet.h"

#include "engine/tovo_doc.h"
#include "hx/constants_page.h"
#include "hx/files_page.h"
#include "hx/midi_page.h"
#include "hx/range_page.h"
#include "hx/tracks_page.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hx::ui {

CParameterSheet::CParameterSheet(const CTovoDoc& doc, QWidget* parent)
    : QDialog(parent), values_(SheetValues::From(doc)) {
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("SettingsSheet"));
    tabs_ = new QTabWidget(this);
    files_ = new CFilesPage(values_, tabs_);
    tracks_ = new CTracksPage(values_, doc, tabs_);
    range_ = new CRangePage(values_, doc, tabs_);
    constants_ = new CConstantsPage(values_, tabs_);
    midi_ = new CMidiPage(values_, doc, tabs_);
    // The order here is also the tab order, and active_ indexes both, so a new page must take the
    // same place in each.
    pages_ = {files_, tracks_, range_, constants_, midi_};
    for (SheetPage* page : pages_) {
        page->setContentsMargins(6, 6, 6, 6);
        tabs_->addTab(page, page->Title());
    }
    // The first page became current before TabChanged was connected, so its fields are filled by
    // hand here.
    pages_[0]->OnSetActive();
    connect(tabs_, &QTabWidget::currentChanged, this, &CParameterSheet::TabChanged);
    // A click on a tab, the tab bar's keys and wheel and Ctrl+Tab are checked before the
    // tab widget sees them, so that a page with a bad field stays in front.
    tabs_->tabBar()->installEventFilter(this);
    tabs_->installEventFilter(this);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &CParameterSheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CParameterSheet::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);
    resize(640, 390);
}

// Runs when the tab widget has already switched, while active_ still names the page being left.
// After a switch that eventFilter or SetActivePage let through, that page is therefore read a
// second time here.
void CParameterSheet::TabChanged(int index) {
    if (index == active_) return;
    if (!LeaveActivePage()) {
        // A switch that was not checked before (none of the user's ways): go back.
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(active_);
        return;
    }
    active_ = index;
    pages_[active_]->OnSetActive();
}

bool CParameterSheet::LeaveActivePage() {
    if (pages_[active_]->OnKillActive()) return true;
    pages_[active_]->SelectFailedField();
    return false;
}

bool CParameterSheet::eventFilter(QObject* watched, QEvent* event) {
    QTabBar* bar = tabs_->tabBar();
    bool switching = false;
    if (watched == bar && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        int index = bar->tabAt(press->position().toPoint());
        // A click on the front tab, or beside the tabs where tabAt gives -1, switches nothing and
        // so triggers no check.
        switching = press->button() == Qt::LeftButton && index >= 0 && index != active_;
    } else if (watched == bar && event->type() == QEvent::Wheel) {
        // The wheel and the keys below are checked whatever their effect, even at the first or
        // last tab where no switch may follow.
        switching = true;
    } else if (watched == bar && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        switching = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                    key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
    } else if (watched == tabs_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The bitwise & binds tighter than &&, so this asks for Ctrl together with one of the four
        // keys.
        switching = key->modifiers() & Qt::ControlModifier &&
                    (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                     key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
    }
    if (switching && !LeaveActivePage()) return true; // the switch never happens
    return QDialog::eventFilter(watched, event);
}

bool CParameterSheet::SetActivePage(int index) {
    if (index != active_ && !LeaveActivePage()) return false;
    tabs_->setCurrentIndex(index);
    // The comparison yields false both when TabChanged went back to the old page and when the
    // index is out of range, which the tab widget ignores.
    return tabs_->currentIndex() == index;
}

void CParameterSheet::accept() {
    // Only the page in front needs reading: the others were read when they were left, or were
    // never shown and still hold the document's values.
    if (!pages_[active_]->OnKillActive()) return;
    QDialog::accept();
}

bool RunSettingsCommand(CTovoDoc& doc, QWidget* parent) {
    if (doc.Busy()) return false;
    CParameterSheet sheet(doc, parent);
    // After exec the dialog is closed but still exists, so its values can be read; on Cancel they
    // vanish with it and the document stays as it was.
    if (sheet.exec() != QDialog::Accepted) return false;
    ApplySheet(doc, sheet.Values());
    return true;
}

} // namespace hx::ui
