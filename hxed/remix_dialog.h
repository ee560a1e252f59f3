// "Remix Stereo": the four gains in dB of the 2x2 mix (each -96..96; -96 silences its input).
#pragma once

#include "hxed/db_fader_dialog.h"

namespace hx::ed {

class RemixDialog : public DbFaderDialog {
    Q_OBJECT
public:
    enum Field { LeftFromLeft = 0, RightFromLeft = 1, LeftFromRight = 2, RightFromRight = 3 };
    explicit RemixDialog(QWidget* parent = nullptr);
};

} // namespace hx::ed
