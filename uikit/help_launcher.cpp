#include "uikit/help_launcher.h"

#include "platform/prompts.h"
#include "platform/system.h"
#include "uikit/help_window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace hx::ui {

QString HelpPage(const QString& page) {
    QString folder = QString::fromStdString(JoinPath(ProgramFolder(), "help"));
    QFileInfo info(folder + QLatin1Char('/') + page);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

bool LaunchHelp(const QString& page, const QString& anchor) {
    QString path = HelpPage(page);
    if (path.isEmpty()) {
        UserPrompts().Show("Failed to launch help.", Icon::Exclamation);
        return false;
    }
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    // Without a browser on the desktop the guide opens in a window of our own.
    if (!QDesktopServices::openUrl(url)) ShowHelpWindow(url);
    return true;
}

} // namespace hx::ui
