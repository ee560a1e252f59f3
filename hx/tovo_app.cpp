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
    QString line = arguments.join(QLatin1Char(' '));
    if (!line.isEmpty()) UserPrompts().Show(line.toStdString(), Icon::Information);
    // 5. The resampler's tables.
    BuildSincTable();
    return true;
}

} // namespace hx::ui
