// A program's About box: its icon, its name in large type, its version and OK.
#pragma once

#include <QDialog>
#include <QIcon>

namespace hx::ui {

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    CAboutBox(const QString& title, const QIcon& icon, const QString& name, const QString& version,
              QWidget* parent = nullptr);
};

} // namespace hx::ui
