#include "uikit/qt_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace hx::ui {
namespace {

QMessageBox::Icon ToQt(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The application, when the caller is on another thread than the application's.
QCoreApplication* ForeignThreadApp() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread() ? app : nullptr;
}

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void ShowBox(const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

Answer AskBox(const QString& caption, const QString& text, Buttons buttons, Icon icon) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel) set = QMessageBox::Ok | QMessageBox::Cancel;
    if (buttons == Buttons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(ToQt(icon), caption, text, set, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

} // namespace

void QtPrompts::Show(std::string_view text, Icon icon) {
    QString message = FromUtf8(text);
    if (OnGuiThread()) {
        ShowBox(caption_, message, icon);
    } else if (QCoreApplication* app = ForeignThreadApp()) {
        // The prompts may be gone when the GUI thread gets to it: the box takes copies.
        QMetaObject::invokeMethod(
            app, [caption = caption_, message, icon] { ShowBox(caption, message, icon); },
            Qt::QueuedConnection);
    }
}

Answer QtPrompts::Ask(std::string_view text, Buttons buttons, Icon icon) {
    QString message = FromUtf8(text);
    if (OnGuiThread()) return AskBox(caption_, message, buttons, icon);
    Answer answer = buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    if (QCoreApplication* app = ForeignThreadApp()) {
        QMetaObject::invokeMethod(
            app, [&] { answer = AskBox(caption_, message, buttons, icon); },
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
