// The About box: "About Harmolith Object Editor" with the program icon, its name, its
// version and OK.
#pragma once

#include "uikit/about_box.h"

namespace hx::ed {

class CAboutDlg : public ui::CAboutBox {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace hx::ed
