/*
 * Lays out a decibel scale and two faders, left input before right, in one group box, and leaves
 * the base class to finish the dialog.
 */
#include "hxed/mono_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace hx::ed {

MonoDialog::MonoDialog(QWidget* parent) : DbFaderDialog("Reduce To Mono", parent) {
    auto* inputs = new QGroupBox("Inputs (dB)", this);
    auto* grid = new QGridLayout(inputs);
    AddScale(grid, 0);
    AddFader(grid, 1, "Left in", -6);
    AddFader(grid, 2, "Right in", -6);
    auto* row = new QHBoxLayout;
    row->addWidget(inputs);
    Finish(row);
}

} // namespace hx::ed
