// CTovoApp: the renderer's start-up. In this order: the command line (whose automation
// flags suppress the splash picture), the recent-file list of 4 from the profile, the one
// document (which reads its settings and loads the instrument bank) with its main window
// and view, a message showing a non-empty command line (no file is opened from it), and
// the resampler's sinc table.
#pragma once

#include "uikit/recent_files.h"

#include <QStringList>

#include <memory>

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

class CMainFrame;

class CTovoApp {
public:
    CTovoApp();
    ~CTovoApp();

    // arguments: the program's arguments after its name.
    bool InitInstance(const QStringList& arguments);

    // The splash picture is shown unless the program was started for automation or
    // embedding.
    static bool SplashWanted(const QStringList& arguments);
    // The command line as it was typed: the arguments joined by blanks, an argument that
    // is empty or holds white space or quotes in double quotes (its quotes as \").
    static QString CommandLineText(const QStringList& arguments);

    CTovoDoc& Document() const { return *doc_; }
    CMainFrame& Frame() const { return *frame_; }
    RecentFiles& Recent() { return recent_; }

private:
    RecentFiles recent_;
    std::unique_ptr<CTovoDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace hx::ui
