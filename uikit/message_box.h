// The modal message box every prompt of the programs opens: the caption, the text (UTF-8),
// the buttons and icon asked for, centred on the given window (none: the screen). Call it
// on the GUI thread only.
#pragma once

#include "platform/prompts.h"

#include <QString>

#include <string_view>

class QWidget;

namespace hx::ui {

// Opens the box and waits for its button; closing the box answers Ok.
Answer AskInMessageBox(const QString& caption, std::string_view text, Buttons buttons, Icon icon,
                       QWidget* parent);

} // namespace hx::ui
