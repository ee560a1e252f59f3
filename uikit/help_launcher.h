// Opens the program's user's guide (HTML pages in the help folder of the program folder:
// beside the program in the build tree, <prefix>/share/harmolith/help when installed) in
// the desktop's browser, or in the program's own help window where the desktop has no
// browser. When the page is missing, the user sees "Failed to launch help.".
#pragma once

#include <QString>

namespace hx::ui {

// Full path of a page of the guide, or "" when it is not there.
QString HelpPage(const QString& page);

// Opens the page (optionally at an anchor); false after showing the failure message.
bool LaunchHelp(const QString& page = QStringLiteral("index.html"),
                const QString& anchor = QString());

} // namespace hx::ui
