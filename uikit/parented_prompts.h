// Prompts shown as modal message boxes centred on the program's window rather than on the
// screen: on the modal dialog in front (a settings sheet) or else on the main window. A
// message raised on another thread, or while no window is shown, goes to the prompts
// given instead (the program's Qt prompts).
#pragma once

#include "platform/prompts.h"

#include <QString>

class QWidget;

namespace hx::ui {

class ParentedPrompts : public Prompts {
public:
    ParentedPrompts(Prompts& otherwise, QString caption)
        : otherwise_(otherwise), caption_(std::move(caption)) {}
    void Show(std::string_view text, Icon icon) override;
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override;
    void Beep() override { otherwise_.Beep(); }

    // The window a message box is centred on now: the modal dialog in front, else the
    // shown main window, else the active window; null when there is none.
    static QWidget* MessageParent();

private:
    Prompts& otherwise_;
    QString caption_;
};

} // namespace hx::ui
