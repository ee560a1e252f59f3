// "Reduce To Mono": the gains in dB of the left and right inputs of the mono mix.
#pragma once

#include "hxed/db_fader_dialog.h"

namespace hx::ed {

class MonoDialog : public DbFaderDialog {
    Q_OBJECT
public:
    enum Field { LeftIn = 0, RightIn = 1 };
    explicit MonoDialog(QWidget* parent = nullptr);
};

} // namespace hx::ed
