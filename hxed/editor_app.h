// CEditorApp: the object editor's start-up and settings. In this order: the command line
// (whose automation flags suppress the splash picture), the recent-file list of 4, the
// program folder with the layer file Hx.lay beside it, the "General" settings
// "SamplePathRoot" and "MinLoopPlay" (the wave device's minimum loop), the main window with
// its multiple-document area, the splash picture and the resampler's tables. No document
// is opened at start-up.
#pragma once

#include "uikit/recent_files.h"

#include <QIcon>
#include <QPixmap>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace hx::ed {

class CMainFrame;

inline constexpr const char* kCaption = "Harmolith Object Editor";
inline constexpr const char* kProfileName = "Hxed";
inline constexpr const char* kSettingsSection = "General";
inline constexpr const char* kSampleRootKey = "SamplePathRoot";
inline constexpr const char* kMinLoopKey = "MinLoopPlay";
inline constexpr uint32_t kDefaultMinLoop = 300;
inline constexpr int kRecentFileCount = 4;

// The editor's pictures compiled in from resources/hxed ("patch", "layer", ...).
QIcon EditorIcon(const QString& name);
// The splash picture (511 x 99) at the given device pixel ratio; null when it cannot be drawn.
QPixmap EditorSplashPicture(qreal devicePixelRatio = 1.0);

class CEditorApp {
public:
    CEditorApp();
    ~CEditorApp();

    // arguments: the program's arguments after its name. showMaximized: as the program
    // shows its main window (tests and picture tools show it at its normal size).
    bool InitInstance(const QStringList& arguments, bool showMaximized = true);
    static bool SplashWanted(const QStringList& arguments);

    // The settings as they are now.
    uint32_t MinimumLoop() const { return minimumLoop_; }
    const std::string& ProgramDirectory() const { return programDirectory_; }
    const std::string& LayerFilePath() const { return layerFilePath_; }
    const std::string& SampleRoot() const { return sampleRoot_; }

    // The Preferences command: the dialog, then on OK each value that changed is stored
    // and written. Returns true on OK.
    bool OnPreferences(QWidget* parent);
    // What OK does with the dialog's values: writes only what differs from the current.
    void ApplyPreferences(const std::string& sampleRoot, uint32_t minimumLoop);

    CMainFrame& Frame() const { return *frame_; }
    ui::RecentFiles& Recent() { return recent_; }

private:
    void LoadSettings();

    uint32_t minimumLoop_ = kDefaultMinLoop;
    std::string programDirectory_;
    std::string layerFilePath_;
    std::string sampleRoot_;
    ui::RecentFiles recent_;
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace hx::ed
