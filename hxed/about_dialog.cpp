/*
 * Supplies only the title, icon, caption and version text; CAboutBox is the base that receives
 * them.
 */
#include "hxed/about_dialog.h"

#include "hxed/editor_app.h"

namespace hx::ed {

CAboutDlg::CAboutDlg(QWidget* parent)
    : CAboutBox(QStringLiteral("About Harmolith Object Editor"), EditorIcon(QStringLiteral("hxed")),
                QString::fromLatin1(kCaption), QStringLiteral("Version 1.0 beta 6"), parent) {}

} // namespace hx::ed
