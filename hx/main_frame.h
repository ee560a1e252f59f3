// CMainFrame: the renderer's main window. It holds the menu, the dockable toolbar, the
// status bar (message pane and the cache status pane) and the progress view of the one
// document, maps the menu items and toolbar buttons onto the document's commands, keeps
// their enabled and checked states, and pumps the event loop while a render runs.
#pragma once

#include "uikit/elided_label.h"

#include <QMainWindow>
#include <QMap>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace hx {
class CTovoDoc;
}

namespace hx::ui {

class CTovoView;
class RecentFiles;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kCachePaneWidth = 330; // a longer text is elided, whole in the tip

    CMainFrame(CTovoDoc& doc, RecentFiles& recent, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CTovoDoc& Document() const { return doc_; }
    CTovoView* View() const { return view_; }
    QToolBar* ToolBar() const { return toolBar_; }
    ElidedLabel* CachePane() const { return cachePane_; }
    // The menu and toolbar action of a command id (null for an unknown id).
    QAction* Action(int id) const { return actions_.value(id, nullptr); }

    // Opens a MIDI file as File Open does after its dialog; false when it failed to load.
    bool OpenDocumentFile(const QString& path);
    // Enables and checks the commands from the document's state.
    void UpdateCommandUI();
    // The title: the document's title, a dash and "Harmolith".
    static QString TitleFor(const QString& path);

public slots:
    void OnFileOpen();
    void OnOpenRecent(int index);
    void OnAppExit();
    void OnSettings();
    void OnGo();
    void OnHelpContents();
    void OnHelpTopics();
    void OnAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Pending { None, Open, OpenRecent, Close };

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // 900 x 680, or less where the screen's available area is smaller, centred in it.
    void FitFirstSize();
    QAction* AddAction(int id, const QString& text, const QString& prompt,
                       const QString& tip = QString(), const QString& icon = QString());
    void RebuildRecentMenu();
    void UpdateTitle();
    void RefreshCachePane();
    // While a render runs: asks whether to stop it. On yes the render is told to stop and
    // the action is remembered, to be carried out once the render has ended.
    bool DeferWhileBusy(Pending action, int recentIndex = -1);
    void RunPending();
    void Pump();

    CTovoDoc& doc_;
    RecentFiles& recent_;
    CTovoView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* readyPane_ = nullptr;
    ElidedLabel* cachePane_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* recentAnchor_ = nullptr; // the separator after the recent files
    QList<QAction*> recentActions_;
    QMap<int, QAction*> actions_;
    Pending pending_ = Pending::None;
    int pendingRecent_ = -1;
    bool closing_ = false;
};

} // namespace hx::ui
