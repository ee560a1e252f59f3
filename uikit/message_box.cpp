/*
 * Translates the program's icon and button choices into Qt's, runs the box modally and translates
 * the pressed button back. The two ToQt overloads are told apart by their argument type.
 */
#include "uikit/message_box.h"

#include <QMessageBox>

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
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about an unhandled one.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        break;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

} // namespace

Answer AskInMessageBox(const QString& caption, std::string_view text, Buttons buttons, Icon icon,
                       QWidget* parent) {
    // The length is passed along because a string_view need not end in a null character.
    QMessageBox box(ToQt(icon), caption, QString::fromUtf8(text.data(), qsizetype(text.size())),
                    ToQt(buttons), parent);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Ok is the only offered button without a case of its own.
    default:
        return Answer::Ok;
    }
}

} // namespace hx::ui
