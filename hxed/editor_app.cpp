/*
 * Starts the object editor and holds its settings for the session. InitInstance loads the recent
 * files, the folder paths and the settings, then creates the main frame, which is given this
 * object. Preferences changed later pass through ApplyPreferences, which updates the members, the
 * profile and the wave device together.
 */
#include "hxed/editor_app.h"

#include "audio/resampler.h"
#include "audio/wave_device.h"
#include "hxed/main_window.h"
#include "hxed/preferences_dialog.h"
#include "platform/profile.h"
#include "platform/prompts.h"
#include "platform/system.h"
#include "uikit/splash_window.h"
#include "uikit/svg_picture.h"

#include <QFile>

namespace hx::ed {

QIcon EditorIcon(const QString& name) {
    QString path = QStringLiteral(":/hxed/%1.svg").arg(name);
    if (!QFile::exists(path)) return QIcon();
    return QIcon(path);
}

QPixmap EditorSplashPicture(qreal devicePixelRatio) {
    return ui::DrawSvgPicture(QStringLiteral(":/hxed/splash.svg"), devicePixelRatio);
}

CEditorApp::CEditorApp() : recent_(kProfileName, kRecentFileCount) {}

CEditorApp::~CEditorApp() {
    // The frame was given a reference to this object, so it is destroyed while the other members
    // still exist.
    frame_.reset();
}

bool CEditorApp::SplashWanted(const QStringList& arguments) {
    return ui::SplashWanted(arguments);
}

void CEditorApp::LoadSettings() {
    Profile profile(kProfileName);
    sampleRoot_ = profile.GetString(kSettingsSection, kSampleRootKey, "");
    int64_t loop = profile.GetInt(kSettingsSection, kMinLoopKey, kDefaultMinLoop);
    // Out-of-range numbers fall back to the default before the cast: a stored -1 gives 300, where
    // a plain cast would give 4294967295.
    minimumLoop_ = loop < 0 || loop > int64_t(UINT32_MAX) ? kDefaultMinLoop : uint32_t(loop);
    SetWaveMinimumLoop(minimumLoop_);
}

bool CEditorApp::InitInstance(const QStringList& arguments, bool showMaximized) {
    const bool splash = SplashWanted(arguments);
    recent_.Load();
    programDirectory_ = ProgramFolder();
    layerFilePath_ = JoinPath(programDirectory_, "Hx.lay");
    // Paths and settings are filled in before the frame is built, so its constructor can already
    // read them through this object.
    LoadSettings();
    frame_ = std::make_unique<CMainFrame>(*this);
    frame_->setGeometry(25, 25, 750, 550);
    if (showMaximized)
        frame_->showMaximized();
    else
        frame_->show();
    // Comes after the frame is shown, since the splash takes the frame as its parent and its pixel
    // ratio for the picture.
    if (splash)
        ui::CSplashWnd::ShowSplashScreen(frame_.get(),
                                         EditorSplashPicture(frame_->devicePixelRatioF()));
    BuildSincTable();
    return true;
}

bool CEditorApp::OnPreferences(QWidget* parent) {
    CPreferencesDlg dialog(parent);
    dialog.SetValues(sampleRoot_, minimumLoop_);
    // Cancel leaves members, profile and wave device as they were.
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplyPreferences(dialog.SampleRoot(), dialog.MinimumLoop());
    return true;
}

void CEditorApp::ApplyPreferences(const std::string& sampleRoot, uint32_t minimumLoop) {
    Profile profile(kProfileName);
    // Collects both results with &=, so a successful second write cannot hide a failed first one.
    bool written = true;
    if (sampleRoot != sampleRoot_) {
        sampleRoot_ = sampleRoot;
        written &= profile.WriteString(kSettingsSection, kSampleRootKey, sampleRoot_);
    }
    if (minimumLoop != minimumLoop_) {
        minimumLoop_ = minimumLoop;
        written &= profile.WriteInt(kSettingsSection, kMinLoopKey, minimumLoop_);
        // The device keeps its own setting, so a new minimum must be handed over here as well as
        // in LoadSettings.
        SetWaveMinimumLoop(minimumLoop_);
    }
    // The values hold for this session; say that they will not be there next time.
    if (!written)
        UserPrompts().Show("The preferences could not be saved: " + profile.LastError(),
                           Icon::Exclamation);
}

} // namespace hx::ed
