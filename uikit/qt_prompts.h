// Prompts shown as modal message boxes with the program's caption, always on the GUI
// thread: a message raised on another thread is handed to the GUI thread (Show and Beep
// return at once; Ask waits there for the answer, so the GUI thread must not be waiting
// for the asking thread meanwhile). Without a running application a message from another
// thread goes nowhere and Ask gives the accepting answer.
#pragma once

#include "platform/prompts.h"

#include <QString>

namespace hx::ui {

class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QString caption) : caption_(std::move(caption)) {}
    void Show(std::string_view text, Icon icon) override;
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override;
    void Beep() override;

private:
    QString caption_;
};

} // namespace hx::ui
