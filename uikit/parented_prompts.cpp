/*
 * Chooses a parent window for each message and opens the box on it, or hands the message to the
 * fallback prompts when no parent is found. Show() is just Ask() with a single button.
 */
#include "uikit/parented_prompts.h"

#include "uikit/message_box.h"

#include <QApplication>
#include <QMainWindow>
#include <QThread>

namespace hx::ui {
namespace {

bool OnGuiThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

} // namespace

QWidget* ParentedPrompts::MessageParent() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return QApplication::activeWindow();
}

void ParentedPrompts::Show(std::string_view text, Icon icon) {
    Ask(text, Buttons::Ok, icon);
}

Answer ParentedPrompts::Ask(std::string_view text, Buttons buttons, Icon icon) {
    // Widgets may be touched only on the GUI thread, so other threads skip the search and take the
    // fallback path below.
    QWidget* parent = OnGuiThread() ? MessageParent() : nullptr;
    if (!parent) {
        if (buttons == Buttons::Ok) {
            otherwise_.Show(text, icon);
            return Answer::Ok;
        }
        return otherwise_.Ask(text, buttons, icon);
    }
    return AskInMessageBox(caption_, text, buttons, icon, parent);
}

} // namespace hx::ui
