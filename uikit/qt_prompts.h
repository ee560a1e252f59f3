// Prompts shown as modal message boxes with the program's caption.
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
