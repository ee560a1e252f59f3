#include "hxed/patch_property_sheet.h"

#include "hxed/envelope_page.h"
#include "hxed/routing_pages.h"
#include "hxed/xfade_page.h"

#include <QLineEdit>

namespace hx::ed {

CPatchPropertySheet::CPatchPropertySheet(QWidget* parent)
    : QTabWidget(parent), envelope_(new CEnvelopePage(this)), crossfade_(new CXfadePage(this)),
      routings_(new CRoutingPage(this)), keyRoutings_(new CNRoutingPage(this)) {
    setObjectName(QStringLiteral("PatchPropertySheet"));
    addTab(envelope_, QStringLiteral("Amplitude Envelope"));
    addTab(keyRoutings_, QStringLiteral("Key Routings"));
    addTab(crossfade_, QStringLiteral("Crossfade"));
    addTab(routings_, QStringLiteral("Continuous Routings"));
    setEnabled(false);
    // A field that fails its check on Apply is shown before its message.
    connect(envelope_, &CEnvelopePage::FieldCheckFailing, this,
            [this] { setCurrentWidget(envelope_); });
    connect(crossfade_, &CXfadePage::FieldCheckFailing, this,
            [this] { setCurrentWidget(crossfade_); });
}

CPatchPropertySheet::~CPatchPropertySheet() = default;

void CPatchPropertySheet::EnableActivePage(bool enable) {
    switch (currentIndex()) {
    case kEnvelopePage:
        envelope_->EnableControls(enable);
        break;
    case kKeyRoutingsPage:
        keyRoutings_->EnableControls(enable);
        break;
    case kCrossfadePage:
        crossfade_->EnableControls(enable);
        break;
    case kRoutingsPage:
        routings_->EnableControls(enable);
        break;
    default:
        break;
    }
}

void CPatchPropertySheet::LoadPages() {
    envelope_->Load(current_->envelope, current_->level);
    keyRoutings_->Load(current_->keyRoutings);
    crossfade_->Load(current_->crossfade);
    routings_->Load(current_->continuousRoutings);
}

void CPatchPropertySheet::SetLayerParams(CLayerParams* params) {
    if (params) setEnabled(true);
    EnableActivePage(params != nullptr);
    if (!params) {
        // Nothing to apply to any more: a later Apply or Reset does nothing.
        current_ = nullptr;
        setEnabled(false);
        return;
    }
    current_ = params;
    backup_.Assign(*params);
    LoadPages();
}

bool CPatchPropertySheet::ApplyPages() {
    if (!current_) return false;
    // Every page is stored even when an earlier one has a field that fails its check, so
    // one mistyped field does not drop the edits on the other pages.
    QWidget* failedPage = nullptr;
    auto note = [&failedPage](QWidget* page, bool stored) {
        if (!stored && !failedPage) failedPage = page;
    };
    note(envelope_, envelope_->Store(current_->envelope, current_->level));
    keyRoutings_->StoreCurve();
    note(keyRoutings_, keyRoutings_->Store(current_->keyRoutings));
    note(crossfade_, crossfade_->Store(current_->crossfade));
    routings_->StoreCurve();
    note(routings_, routings_->Store(current_->continuousRoutings));
    if (!failedPage) return true;
    ShowFailedField(failedPage);
    return false;
}

void CPatchPropertySheet::ShowFailedField(QWidget* page) {
    // The field that failed may sit on a page that is not showing: bring the page forward
    // so the user sees where the focus went.
    QWidget* field = page == envelope_    ? envelope_->FailedField()
                     : page == crossfade_ ? crossfade_->FailedField()
                                          : nullptr;
    setCurrentWidget(page);
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void CPatchPropertySheet::ResetPages() {
    if (!current_) return;
    current_->Assign(backup_);
    LoadPages();
}

} // namespace hx::ed
