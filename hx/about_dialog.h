// The About box: the program icon, its name and version, and OK.
#pragma once

#include "uikit/about_box.h"

namespace hx::ui {

class CAboutDlg : public CAboutBox {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace hx::ui
