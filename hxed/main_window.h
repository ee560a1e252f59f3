// CMainFrame: the editor's main window, a multiple-document area without toolbar or status
// bar. It owns the document windows, builds the menu bar for the active window's kind
// (File, the kind's own menus, Window, Help; File, Edit and Help when none is active),
// opens paths by their extension (activating a document that is already open), asks
// "Save changes to %1?" before a modified document's window closes, and closes every
// window on Exit.
#pragma once

#include "hxed/document_window.h"

#include <QMainWindow>
#include <QMap>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace hx::ed {

class CEditorApp;

// Command ids of the shell's menus and keys.
enum ShellCommand {
    kIdFileNew = 57600,
    kIdFileOpen = 57601,
    kIdFileClose = 57602,
    kIdFileSave = 57603,
    kIdFileSaveAs = 57604,
    kIdFileMru1 = 57616,
    kIdAppAbout = 57664,
    kIdAppExit = 57665,
    kIdHelpTopics = 57667,
    kIdHelpContents = 57670,
    kIdEditUndo = 57643,
    kIdWindowArrange = 57649,
    kIdWindowCascade = 57650,
    kIdWindowTile = 57651,
    kIdNextPane = 57680,
    kIdPrevPane = 57681,
    kCmdPreferences = 32822,
    kCmdOpenWave = 32832,
    kCmdOpenPatch = 32833,
    kCmdOpenLayer = 32834,
};

// The three document kinds in registration order.
enum class DocKind { Patch = 2, Layer = 3, Wave = 4 };

struct DocKindInfo {
    DocKind kind;
    const char* descriptor; // the seven fields, separated by '\n'
};
const std::vector<DocKindInfo>& DocumentKinds();
// Field n (0 = window title ... 6 = registration name) of a kind's descriptor.
QString KindField(DocKind kind, int field);
// The File New names, in registration order, of the kinds that offer one.
QStringList NewDocumentNames();
// The kind that opens a path: by its extension, any other extension as a patch file.
DocKind KindOfPath(const std::string& path);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CEditorApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QMdiArea* Area() const { return area_; }
    QAction* Action(int id) const { return actions_.value(id, nullptr); }
    // The action of id in the current menu bar (null when the menus do not hold it).
    QAction* MenuAction(int id) const;
    const ShellContext& Context() const { return context_; }

    // Opening a path as a document; the window that shows it, or null when loading failed.
    DocumentWindow* OpenDocumentFile(const std::string& path);
    // A new document of a kind (File New after its choice).
    DocumentWindow* NewDocument(DocKind kind);
    DocumentWindow* ActiveDocumentWindow() const;
    std::vector<DocumentWindow*> DocumentWindows() const;
    // Closes a document window with its questions; false when it stays open.
    bool CloseDocumentWindow(DocumentWindow* window);
    // Save and Save As for the active window; SaveActiveAs saves to path without a dialog.
    bool SaveActive();
    bool SaveActiveAs(const std::string& path);
    // Exit: closes every window, each with its question; false when one stayed open.
    bool CloseAllDocuments();
    // The title a document window shows: its file name, or "Patch1", "Wave File1", ...
    QString TitleOf(DocumentWindow* window) const;

public slots:
    void OnFileNew();
    void OnFileOpen();
    void OnOpenPatch();
    void OnOpenWave();
    void OnOpenLayer();
    void OnPreferences();
    void OnAbout();
    void OnHelp();
    void OnHelpTopics();
    void OnArrangeIcons();
    void OnNextPane(bool forward);
    void RebuildMenus();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QMdiSubWindow* sub = nullptr;
        std::unique_ptr<DocumentWindow> window;
        DocKind kind = DocKind::Patch;
        QString untitled;
    };

    void CreateActions();
    QAction* AddAction(int id, const QString& text, const QString& prompt,
                       const QKeySequence& key = QKeySequence());
    void FillFileMenu(QMenu* file, const Entry* active);
    void FillWindowMenu(QMenu* window);
    void RebuildRecent();
    DocumentWindow* Adopt(std::unique_ptr<DocumentWindow> window, DocKind kind, bool untitled);
    Entry* Find(DocumentWindow* window);
    const Entry* Find(DocumentWindow* window) const;
    Entry* FindSub(QObject* sub);
    Entry* ActiveEntry();
    const Entry* ActiveEntry() const;
    void Retitle(Entry& entry);
    // The window's title with "*" after it while its document is modified.
    QString CaptionOf(const Entry& entry) const;
    void ShowModifiedMark(DocumentWindow* window);
    void UpdateFrameCaption();
    bool SaveEntry(Entry& entry, bool askPath);
    void OpenRecent(int index);
    QString HelpAnchor() const;

    CEditorApp& app_;
    ShellContext context_;
    QMdiArea* area_;
    QMap<int, QAction*> actions_;
    QList<QAction*> recentActions_;
    QList<QAction*> windowItems_; // the Window menu's list of windows
    QAction* documentPreferences_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    std::vector<Entry> entries_;
    std::map<DocKind, int> untitledCount_;
    bool closingAll_ = false;
};

} // namespace hx::ed
