/*
 * Shows and edits one crossfade through three members that stand between the object and the
 * controls. Load copies the object into the members and then into the controls; Store goes the
 * other way and records which field failed. Both directions run through Exchange, so the controls
 * and members are paired in one place.
 */
#include "hxed/xfade_page.h"

#include "objects/xfade.h"
#include "uikit/field_exchange.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx::ed {

CXfadePage::CXfadePage(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Crossfade"));
    centreEdit_ = new QLineEdit(this);
    centreEdit_->setObjectName(QStringLiteral("edit277"));
    widthEdit_ = new QLineEdit(this);
    widthEdit_->setObjectName(QStringLiteral("edit278"));
    for (QLineEdit* e : {centreEdit_, widthEdit_}) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(80);
    }
    const char* names[3] = {"Inverse square", "Exponential", "Linear"};
    auto* curves = new QGroupBox(QStringLiteral("Curve"), this);
    auto* curveLayout = new QVBoxLayout(curves);
    for (int i = 0; i < 3; ++i) {
        curveButtons_[i] = new QRadioButton(QString::fromLatin1(names[i]), curves);
        // The index is also the curve value, because Exchange hands the buttons over in this
        // order; the names run from radio296 to radio298.
        curveButtons_[i]->setObjectName(QStringLiteral("radio%1").arg(296 + i));
        curveLayout->addWidget(curveButtons_[i]);
    }

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Center"), centreEdit_);
    fields->addRow(QStringLiteral("Width"), widthEdit_);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(curves);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(24);
    layout->addLayout(right);
    layout->addStretch();

    // Shows the members' initial values, 0 and 0 with no curve selected, before any Load.
    ui::FieldExchange dx(ui::FieldExchange::Direction::ToControls);
    Exchange(dx);
}

void CXfadePage::Exchange(ui::FieldExchange& dx) {
    dx.Unsigned(centreEdit_, centre_);
    dx.Unsigned(widthEdit_, width_);
    // A group with no button selected reads as -1; showing -1 (or any other value outside
    // 0..2) clears every button, which needs the buttons' exclusiveness off for a moment.
    if (dx.Saving() && !dx.Failed()) curve_ = -1;
    // The reset above is skipped once a field has failed, so that it does not wipe the curve the
    // page already held.
    for (QRadioButton* b : curveButtons_)
        b->setAutoExclusive(false);
    dx.Radio({curveButtons_[0], curveButtons_[1], curveButtons_[2]}, curve_);
    for (QRadioButton* b : curveButtons_)
        b->setAutoExclusive(true);
}

void CXfadePage::Load(const CXfade& xfade) {
    // Get fills 16-bit variables, while the page's members are 32 bits wide for the exchange.
    uint16_t centre = 0, width = 0;
    xfade.Get(centre, width, curve_);
    centre_ = centre;
    width_ = width;
    ui::FieldExchange dx(ui::FieldExchange::Direction::ToControls);
    Exchange(dx);
}

bool CXfadePage::Store(CXfade& xfade) {
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    // Has to be registered before Exchange runs, since the checks and their messages happen in
    // there.
    dx.BeforeMessage([this] { emit FieldCheckFailing(); });
    Exchange(dx);
    // Runs even after a failed check, so a false result does not mean the object is unchanged. The
    // casts wrap: 65537 is stored as 1.
    xfade.Set(uint16_t(centre_), uint16_t(width_), curve_);
    failedField_ = dx.FailedField();
    return !dx.Failed();
}

// Switches only the input controls; the labels and the group box keep their state.
void CXfadePage::EnableControls(bool enable) {
    centreEdit_->setEnabled(enable);
    widthEdit_->setEnabled(enable);
    for (QRadioButton* b : curveButtons_)
        b->setEnabled(enable);
}

} // namespace hx::ed
