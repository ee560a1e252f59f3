// Command ids of the renderer's menu, toolbar and accelerators. The job commands
// (40772 ... 40777) are the document's own (engine/tovo_doc.h).
#pragma once

namespace hx::ui {

enum FrameCommand : int {
    kIdFileOpen = 57601,
    kIdFileMru1 = 57616, // the recent files take 57616 ... 57619
    kIdAppExit = 57665,
    kIdViewToolbar = 59392,
    kIdViewStatusBar = 59393,
    kIdHelpContents = 57670,
    kIdHelpTopics = 57667,
    kIdAppAbout = 57664,
};

constexpr int kRecentFileCount = 4;

} // namespace hx::ui
