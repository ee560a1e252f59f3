/*
 * Opens message boxes directly on the GUI thread and posts the work to the application object's
 * event loop from any other thread. Show() and Beep() queue it and return, while Ask() blocks
 * until the box has been answered.
 */
#include "uikit/qt_prompts.h"

#include "uikit/message_box.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

#include <string>

namespace hx::ui {
namespace {

// The application, when the caller is on another thread than the application's.
QCoreApplication* ForeignThreadApp() {
    // Null has two meanings here, no application or already on its thread; callers test
    // OnGuiThread() first, which leaves only the former.
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread() ? app : nullptr;
}

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

Answer AskBox(const QString& caption, std::string_view text, Buttons buttons, Icon icon) {
    return AskInMessageBox(caption, text, buttons, icon, QApplication::activeWindow());
}

} // namespace

void QtPrompts::Show(std::string_view text, Icon icon) {
    if (OnGuiThread()) {
        AskBox(caption_, text, Buttons::Ok, icon);
    } else if (QCoreApplication* app = ForeignThreadApp()) {
        // The prompts may be gone when the GUI thread gets to it: the box takes copies.
        QMetaObject::invokeMethod(
            app,
            [caption = caption_, message = std::string(text), icon] {
                AskBox(caption, message, Buttons::Ok, icon);
            },
            Qt::QueuedConnection);
    }
}

Answer QtPrompts::Ask(std::string_view text, Buttons buttons, Icon icon) {
    if (OnGuiThread()) return AskBox(caption_, text, buttons, icon);
    // This answer stands when there is no application to show the box.
    Answer answer = buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    if (QCoreApplication* app = ForeignThreadApp()) {
        // Capturing by reference works because the caller stays blocked until the box closes,
        // keeping text and answer alive. A blocking call to one's own thread would deadlock, hence
        // the thread check above.
        QMetaObject::invokeMethod(
            app, [&] { answer = AskBox(caption_, text, buttons, icon); },
            Qt::BlockingQueuedConnection);
    }
    return answer;
}

void QtPrompts::Beep() {
    if (OnGuiThread()) {
        QApplication::beep();
    } else if (QCoreApplication* app = ForeignThreadApp()) {
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
}

} // namespace hx::ui
