#include "hx/tovo_app.h"

#include "audio/resampler.h"
#include "engine/job_settings.h"
#include "engine/tovo_doc.h"
#include "hx/command_ids.h"
#include "hx/main_frame.h"
#include "hx/pictures.h"
#include "platform/prompts.h"
#include "uikit/splash_window.h"

namespace hx::ui {

CTovoApp::CTovoApp() : recent_(kProfileName, kRecentFileCount) {}

CTovoApp::~CTovoApp() {
    frame_.reset();
    doc_.reset();
}

bool CTovoApp::SplashWanted(const QStringList& arguments) {
    return ui::SplashWanted(arguments);
}

QString CTovoApp::CommandLineText(const QStringList& arguments) {
    QStringList parts;
    for (const QString& a : arguments) {
        bool plain = !a.isEmpty();
        for (QChar c : a)
            if (c.isSpace() || c == QLatin1Char('"')) plain = false;
        if (plain)
            parts << a;
        else
            parts << QLatin1Char('"') +
                         QString(a).replace(QLatin1Char('"'), QLatin1String("\\\"")) +
                         QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

bool CTovoApp::InitInstance(const QStringList& arguments) {
    // 1. The command line decides about the splash picture.
    bool splash = SplashWanted(arguments);
    // 2. The recent files.
    recent_.Load();
    // 3. The document (settings and bank) with its window and view.
    doc_ = std::make_unique<CTovoDoc>();
    doc_->OnNewDocument();
    frame_ = std::make_unique<CMainFrame>(*doc_, recent_);
    frame_->show();
    if (splash)
        CSplashWnd::ShowSplashScreen(frame_.get(), SplashPicture(frame_->devicePixelRatioF()));
    // 4. No file is opened from the command line; a non-empty one is shown.
    QString line = CommandLineText(arguments);
    if (!line.isEmpty()) UserPrompts().Show(line.toStdString(), Icon::Information);
    // 5. The resampler's tables.
    BuildSincTable();
    return true;
}

} // namespace hx::ui
