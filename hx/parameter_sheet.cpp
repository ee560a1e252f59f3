#include "hx/parameter_sheet.h"

#include "engine/tovo_doc.h"
#include "hx/constants_page.h"
#include "hx/files_page.h"
#include "hx/midi_page.h"
#include "hx/range_page.h"
#include "hx/tracks_page.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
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
    pages_ = {files_, tracks_, range_, constants_, midi_};
    for (SheetPage* page : pages_) {
        page->setContentsMargins(6, 6, 6, 6);
        tabs_->addTab(page, page->Title());
    }
    pages_[0]->OnSetActive();
    connect(tabs_, &QTabWidget::currentChanged, this, &CParameterSheet::TabChanged);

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

void CParameterSheet::TabChanged(int index) {
    if (index == active_) return;
    if (!pages_[active_]->OnKillActive()) {
        // The page that was left has a bad field: it stays in front, with the field selected.
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(active_);
        pages_[active_]->SelectFailedField();
        return;
    }
    active_ = index;
    pages_[active_]->OnSetActive();
}

bool CParameterSheet::SetActivePage(int index) {
    tabs_->setCurrentIndex(index);
    return tabs_->currentIndex() == index;
}

void CParameterSheet::accept() {
    if (!pages_[active_]->OnKillActive()) return;
    QDialog::accept();
}

bool RunSettingsCommand(CTovoDoc& doc, QWidget* parent) {
    if (doc.Busy()) return false;
    CParameterSheet sheet(doc, parent);
    if (sheet.exec() != QDialog::Accepted) return false;
    ApplySheet(doc, sheet.Values());
    return true;
}

} // namespace hx::ui
