// The About box: "About Harmolith Object Editor" with the program icon, its name, its
// version and OK.
#pragma once

#include <QDialog>

namespace hx::ed {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace hx::ed
