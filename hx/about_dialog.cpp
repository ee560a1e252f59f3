/*
 * Fills the shared About box with the program's fixed title, icon, name and version text.
 */
#include "hx/about_dialog.h"

#include "hx/pictures.h"

namespace hx::ui {

CAboutDlg::CAboutDlg(QWidget* parent)
    : CAboutBox(QStringLiteral("About Harmolith"), PictureIcon(QStringLiteral("harmolith")),
                QStringLiteral("Harmolith"), QStringLiteral("Version 1.0 beta"), parent) {}

} // namespace hx::ui
