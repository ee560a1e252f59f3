/*
 * Asks for the radius and the contour of a crossfade loop in a small form with OK and Cancel. The
 * constructor shows the two members in the edits, and accept reads them back through a range
 * check. Callers run the dialog and then take the numbers from the getters.
 */
#include "hxed/crossfade_dialog.h"

#include "uikit/field_exchange.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hx::ed {

namespace {
constexpr uint32_t kMinRadius = 1, kMaxRadius = 10000, kMaxContour = 1000;
}

CrossfadeDialog::CrossfadeDialog(QWidget* parent)
    : QDialog(parent), radiusEdit_(new QLineEdit(this)), contourEdit_(new QLineEdit(this)) {
    setWindowTitle("Crossfade Loop");
    auto* form = new QFormLayout;
    form->addRow("Radius (msec)", radiusEdit_);
    form->addRow("Contour", contourEdit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(new QLabel("Contour: 0 = linear, 100 = equal squares", this));
    column->addWidget(buttons);
    // The radius starts at 0, outside the accepted 1 to 10000, so a number has to be typed before
    // OK.
    radiusEdit_->setText(QString::number(radius_));
    contourEdit_->setText(QString::number(contour_));
}

void CrossfadeDialog::accept() {
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    dx.Unsigned(radiusEdit_, radius_, kMinRadius, kMaxRadius);
    dx.Unsigned(contourEdit_, contour_, 0, kMaxContour);
    // Both edits have been read by now; skipping the base accept is what keeps the dialog open
    // after a bad number.
    if (!dx.Failed()) QDialog::accept();
}

} // namespace hx::ed
