/*
 * Builds two groups of faders, one for each input channel, and leaves their handling to
 * DbFaderDialog.
 */
#include "hxed/remix_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace hx::ed {

RemixDialog::RemixDialog(QWidget* parent) : DbFaderDialog("Remix Stereo", parent) {
    constexpr std::pair<int, int> kRange{-96, 96};
    auto* fromLeft = new QGroupBox("From left in (dB)", this);
    auto* fromRight = new QGroupBox("From right in (dB)", this);
    auto* leftGrid = new QGridLayout(fromLeft);
    auto* rightGrid = new QGridLayout(fromRight);
    AddScale(leftGrid, 0);
    AddScale(rightGrid, 0);
    // The faders are added in the order of RemixDialog::Field, so keep both in step. The starting
    // values, 0 dB straight and -96 dB across, leave left and right as they were.
    AddFader(leftGrid, 1, "Left out", 0, kRange);
    AddFader(leftGrid, 2, "Right out", -96, kRange);
    AddFader(rightGrid, 1, "Left out", -96, kRange);
    AddFader(rightGrid, 2, "Right out", 0, kRange);
    auto* row = new QHBoxLayout;
    row->addWidget(fromLeft);
    row->addWidget(fromRight);
    Finish(row);
}

} // namespace hx::ed
