// "Adjust Gain": begin and end gains in dB of the left channel and, for a stereo sample, of
// the right channel. The begin-left value is copied to the other three and the end-left
// value to the end-right one; OK after typing in an edit only beeps once, so that Enter first
// finishes the edit.
#pragma once

#include "hxed/db_fader_dialog.h"

namespace hx::ed {

struct GainValues {
    int leftBegin = 0, leftEnd = 0, rightBegin = 0, rightEnd = 0;
};

class GainDialog : public DbFaderDialog {
    Q_OBJECT
public:
    enum Field { LeftBegin = 0, LeftEnd = 1, RightBegin = 2, RightEnd = 3 };

    explicit GainDialog(bool stereo, QWidget* parent = nullptr);
    GainValues Values() const;
    bool EditPending() const { return pending_; }

protected:
    void Typed(int index) override;
    void EditLeft(int index) override;
    void Moved(int index) override;
    bool ReadyToClose() override;

private:
    void Spread(int index);
    bool pending_ = false;
};

} // namespace hx::ed
