/*
 * Lays out four dB faders in two groups and keeps them in step: a change on the left side reaches
 * Spread, which copies it onward, and Values reads the four results. A pending flag set by typing
 * holds back the first attempt to close.
 */
#include "hxed/gain_dialog.h"

#include "platform/prompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>

namespace hx::ed {

GainDialog::GainDialog(bool stereo, QWidget* parent) : DbFaderDialog("Adjust Gain", parent) {
    auto* begin = new QGroupBox("Begin (dB)", this);
    auto* end = new QGroupBox("End (dB)", this);
    auto* beginGrid = new QGridLayout(begin);
    auto* endGrid = new QGridLayout(end);
    AddScale(beginGrid, 0);
    AddScale(endGrid, 0);
    // No index is passed, so the calls run in the order of Field: left begin, left end, right
    // begin, right end.
    AddFader(beginGrid, 1, "Left", 0);
    AddFader(endGrid, 1, "Left", 0);
    AddFader(beginGrid, 2, "Right", 0);
    AddFader(endGrid, 2, "Right", 0);
    for (int f : {RightBegin, RightEnd}) {
        Edit(f)->setEnabled(stereo);
        Slider(f)->setEnabled(stereo);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(begin);
    row->addWidget(end);
    Finish(row);
}

GainValues GainDialog::Values() const {
    return {Value(LeftBegin), Value(LeftEnd), Value(RightBegin), Value(RightEnd)};
}

// The begin-left value drives the other three, the end-left value the end-right one.
void GainDialog::Spread(int index) {
    if (index == LeftBegin)
        for (int f : {LeftEnd, RightBegin, RightEnd})
            SetValue(f, Value(LeftBegin));
    else if (index == LeftEnd)
        SetValue(RightEnd, Value(LeftEnd));
}

void GainDialog::Typed(int) {
    pending_ = true;
}

// pending_ is left set here, unlike in Moved, so the next attempt to close still beeps.
void GainDialog::EditLeft(int index) {
    Spread(index);
}

void GainDialog::Moved(int index) {
    pending_ = false;
    Spread(index);
}

bool GainDialog::ReadyToClose() {
    if (!pending_) return true;
    UserPrompts().Beep();
    pending_ = false;
    return false;
}

} // namespace hx::ed
