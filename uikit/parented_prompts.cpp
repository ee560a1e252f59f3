#include "uikit/parented_prompts.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>

namespace hx::ui {
namespace {

QMessageBox::Icon BoxIcon(Icon icon) {
    static const QMessageBox::Icon kIcons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                               QMessageBox::Warning, QMessageBox::Question,
                                               QMessageBox::Critical};
    return kIcons[std::min<size_t>(size_t(icon), std::size(kIcons) - 1)];
}

QMessageBox::StandardButtons BoxButtons(Buttons buttons) {
    if (buttons == Buttons::OkCancel) return QMessageBox::Ok | QMessageBox::Cancel;
    if (buttons == Buttons::YesNo) return QMessageBox::Yes | QMessageBox::No;
    return QMessageBox::Ok;
}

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
    QWidget* parent = OnGuiThread() ? MessageParent() : nullptr;
    if (!parent) {
        if (buttons == Buttons::Ok) {
            otherwise_.Show(text, icon);
            return Answer::Ok;
        }
        return otherwise_.Ask(text, buttons, icon);
    }
    QMessageBox box(BoxIcon(icon), caption_, QString::fromUtf8(text.data(), qsizetype(text.size())),
                    BoxButtons(buttons), parent);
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

} // namespace hx::ui
