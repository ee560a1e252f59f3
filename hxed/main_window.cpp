/*
 * Runs the main frame: it opens, lists, saves and closes document windows inside an MDI area and
 * rebuilds the menus around the active one. Each open document is an Entry in entries_, which owns
 * the DocumentWindow and points to its subwindow. Opening goes from path to kind to window and
 * then through Adopt; closing goes through CloseDocumentWindow, whether it comes from a menu, the
 * subwindow's close button or the frame itself. Activation, opening, saving and closing lead to
 * RebuildMenus, while a change of the modified state updates just the captions.
 */
#include "hxed/main_window.h"

#include "hxed/about_dialog.h"
#include "hxed/editor_app.h"
#include "hxed/window_factory.h"
#include "platform/document.h"
#include "platform/prompts.h"
#include "uikit/help_launcher.h"
#include "uikit/recent_files.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace hx::ed {
namespace {

// The File New choice: the kinds' names in a list; -1 on Cancel.
int ChooseNewKind(QWidget* parent, const QStringList& names) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("New"));
    dialog.setObjectName(QStringLiteral("NewDialog"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("NewKinds"));
    list->addItems(names);
    // With the first row selected, OK pressed at once gives a valid index, and -1 is left to mean
    // Cancel.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("&New"), &dialog));
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(260, 180);
    if (dialog.exec() != QDialog::Accepted) return -1;
    return list->currentRow();
}

// The canonical path resolves links and ".." so that two spellings of one file compare equal. It
// is empty for a file that does not exist, and then the plain absolute path has to do.
QString AbsolutePath(const std::string& path) {
    QFileInfo info(QString::fromStdString(path));
    QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// An empty path asks for a new document. Null means that no window was made, and callers then
// leave entries_ and the recent files as they are.
std::unique_ptr<DocumentWindow> CreateWindowOf(DocKind kind, const std::string& path,
                                               const ShellContext& shell) {
    switch (kind) {
    case DocKind::Patch:
        return CreatePatchWindow(path, shell);
    case DocKind::Layer:
        return CreateLayerWindow(path, shell);
    case DocKind::Wave:
        return CreateSampleWindow(path, shell);
    }
    return nullptr;
}

} // namespace

// Each descriptor is a list of fields split at newlines. The leading newline makes field 0 empty;
// field 1 is the base of untitled names, 2 the name in the New list, 3 the file dialog filter and
// 4 the suffix with its dot. The order of the fields must stay, as KindField picks them by number.
const std::vector<DocKindInfo>& DocumentKinds() {
    static const std::vector<DocKindInfo> kinds = {
        {DocKind::Patch, "\nPatch\nPATCH File\nPATCH Files (*.pat)\n.pat\nPatchFileType\nPATCH "
                         "File Type"},
        {DocKind::Layer, "\nLayer\n\nLAYER Files (*.lay)\n.lay\nLayerFileType\nLAYER File Type"},
        {DocKind::Wave, "\nWave File\nWAVE File\nWAVE Files (*.wav)\n.wav\nWaveFile Type\nWAVE "
                        "File Type"},
    };
    return kinds;
}

QString KindField(DocKind kind, int field) {
    // For Wave, field 4 is ".wav". A number past the last field gives an empty string, because
    // value() checks its range.
    for (const DocKindInfo& k : DocumentKinds())
        if (k.kind == kind)
            return QString::fromLatin1(k.descriptor).split(QLatin1Char('\n')).value(field);
    return QString();
}

// A kind with an empty field 2 is left out. Layer has one, so the list is "PATCH File", "WAVE
// File".
QStringList NewDocumentNames() {
    QStringList names;
    for (const DocKindInfo& k : DocumentKinds()) {
        QString name = KindField(k.kind, 2);
        if (!name.isEmpty()) names << name;
    }
    return names;
}

// The suffix alone decides, in either case: "A.LAY" is a layer. Unknown suffixes and names without
// one count as patches.
DocKind KindOfPath(const std::string& path) {
    QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == QLatin1String("lay")) return DocKind::Layer;
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("sam")) return DocKind::Wave;
    return DocKind::Patch;
}

CMainFrame::CMainFrame(CEditorApp& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowIcon(EditorIcon(QStringLiteral("hxed")));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("DocumentArea"));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
    fileMenu_ = new QMenu(QStringLiteral("&File"), this);
    editMenu_ = new QMenu(QStringLiteral("&Edit"), this);
    windowMenu_ = new QMenu(QStringLiteral("&Window"), this);
    helpMenu_ = new QMenu(QStringLiteral("&Help"), this);
    // The actions must exist before the shell context copies documentPreferences_ and before
    // RebuildMenus looks them up.
    CreateActions();

    context_.preferences = documentPreferences_;
    // Document windows get these callbacks instead of the frame itself. The sample root is asked
    // for at each call, so a change in the preferences reaches windows that are already open; the
    // program folder and layer path are copied once.
    context_.openPath = [this](const std::string& path) { OpenDocumentFile(path); };
    context_.sampleRoot = [this] { return app_.SampleRoot(); };
    context_.programFolder = app_.ProgramDirectory();
    context_.layerFilePath = app_.LayerFilePath();

    connect(area_, &QMdiArea::subWindowActivated, this, &CMainFrame::RebuildMenus);
    RebuildMenus();
}

CMainFrame::~CMainFrame() {
    // The area must not call back into a window that is going away.
    disconnect(area_, nullptr, this, nullptr);
    // The filter and the modified watcher are taken off first, so that neither calls the frame
    // during the teardown. The document window goes before the subwindow that holds its widget.
    for (Entry& e : entries_) {
        e.sub->removeEventFilter(this);
        e.window->WindowDocument().WatchModified({});
        e.window.reset();
        delete e.sub;
    }
    entries_.clear();
}

// The id is stored as the action's data, for MenuAction, and is the key in actions_, for later
// lookup. Actions without a key are reachable through menus or code alone.
QAction* CMainFrame::AddAction(int id, const QString& text, const QString& prompt,
                               const QKeySequence& key) {
    auto* a = new QAction(text, this);
    a->setData(id);
    a->setObjectName(QStringLiteral("command%1").arg(id));
    a->setStatusTip(prompt);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        addAction(a); // the keys work whichever menus are shown
    }
    actions_.insert(id, a);
    return a;
}

void CMainFrame::CreateActions() {
    AddAction(kIdFileNew, "&New", "Create a new document", QKeySequence(Qt::CTRL | Qt::Key_N));
    // FillFileMenu does not list this action; its shortcut works because AddAction also adds it to
    // the frame.
    AddAction(kIdFileOpen, "&Open...", "Open an existing document",
              QKeySequence(Qt::CTRL | Qt::Key_O));
    AddAction(kCmdOpenPatch, "Open &Patch File...", "Open a patch file");
    AddAction(kCmdOpenLayer, "Open &Layer File", "Open the layer file");
    AddAction(kCmdOpenWave, "Open &Wave File...", "Open a sample file");
    AddAction(kIdFileClose, "&Close", "Close the active document");
    AddAction(kIdFileSave, "&Save", "Save the active document", QKeySequence(Qt::CTRL | Qt::Key_S));
    AddAction(kIdFileSaveAs, "Save &As...", "Save the active document with a new name");
    AddAction(kIdAppExit, "E&xit", "Quit the application; prompts to save documents");
    AddAction(kCmdPreferences, "&Preferences", "Set the sample folder and the minimum loop");
    AddAction(kIdHelpContents, "Help &Contents", "Show the user's guide", QKeySequence(Qt::Key_F1));
    AddAction(kIdHelpTopics, "Help &Topics", "List the topics of the user's guide");
    AddAction(kIdAppAbout, "&About Hxed...", "Display program information and version number");
    AddAction(kIdWindowCascade, "&Cascade", "Arrange windows so they overlap");
    AddAction(kIdWindowTile, "&Tile", "Arrange windows as non-overlapping tiles");
    AddAction(kIdWindowArrange, "&Arrange Icons", "Arrange icons at the bottom of the window");
    AddAction(kIdNextPane, "Next Pane", "Switch to the next window pane", QKeySequence(Qt::Key_F6));
    AddAction(kIdPrevPane, "Previous Pane", "Switch back to the previous window pane",
              QKeySequence(Qt::SHIFT | Qt::Key_F6));
    // Edit fields undo with Ctrl+Z by themselves; Alt+Backspace is the other undo key.
    AddAction(kIdEditUndo, "Undo", "Undo the last edit in the field",
              QKeySequence(Qt::ALT | Qt::Key_Backspace));
    // A second action for the same command, with its own text, which document windows put into
    // their own Edit menu. It is kept out of actions_, where the id already stands for the frame's
    // action.
    documentPreferences_ = new QAction(QStringLiteral("&Preferences..."), this);
    documentPreferences_->setData(int(kCmdPreferences));
    documentPreferences_->setObjectName(QStringLiteral("command32822"));
    documentPreferences_->setStatusTip(Action(kCmdPreferences)->statusTip());
    for (int i = 0; i < kRecentFileCount; ++i) {
        auto* a = new QAction(this);
        a->setData(kIdFileMru1 + i);
        a->setObjectName(QStringLiteral("command%1").arg(kIdFileMru1 + i));
        a->setStatusTip(QStringLiteral("Open this document"));
        // The slot captures the position and not the path, so the file is looked up when the item
        // is chosen.
        connect(a, &QAction::triggered, this, [this, i] { OpenRecent(i); });
        recentActions_.append(a);
    }

    connect(Action(kIdFileNew), &QAction::triggered, this, &CMainFrame::OnFileNew);
    connect(Action(kIdFileOpen), &QAction::triggered, this, &CMainFrame::OnFileOpen);
    connect(Action(kCmdOpenPatch), &QAction::triggered, this, &CMainFrame::OnOpenPatch);
    connect(Action(kCmdOpenLayer), &QAction::triggered, this, &CMainFrame::OnOpenLayer);
    connect(Action(kCmdOpenWave), &QAction::triggered, this, &CMainFrame::OnOpenWave);
    // With no active window this passes null, which CloseDocumentWindow answers with false.
    connect(Action(kIdFileClose), &QAction::triggered, this,
            [this] { CloseDocumentWindow(ActiveDocumentWindow()); });
    connect(Action(kIdFileSave), &QAction::triggered, this, &CMainFrame::SaveActive);
    connect(Action(kIdFileSaveAs), &QAction::triggered, this, [this] {
        if (Entry* e = ActiveEntry()) SaveEntry(*e, true);
    });
    connect(Action(kIdAppExit), &QAction::triggered, this, &QWidget::close);
    connect(Action(kCmdPreferences), &QAction::triggered, this, &CMainFrame::OnPreferences);
    connect(documentPreferences_, &QAction::triggered, this, &CMainFrame::OnPreferences);
    connect(Action(kIdHelpContents), &QAction::triggered, this, &CMainFrame::OnHelp);
    connect(Action(kIdHelpTopics), &QAction::triggered, this, &CMainFrame::OnHelpTopics);
    connect(Action(kIdAppAbout), &QAction::triggered, this, &CMainFrame::OnAbout);
    connect(Action(kIdWindowCascade), &QAction::triggered, area_, &QMdiArea::cascadeSubWindows);
    connect(Action(kIdWindowTile), &QAction::triggered, area_, &QMdiArea::tileSubWindows);
    connect(Action(kIdWindowArrange), &QAction::triggered, this, &CMainFrame::OnArrangeIcons);
    connect(Action(kIdEditUndo), &QAction::triggered, this, [this] {
        // Only a single-line field with the focus is undone; with the focus elsewhere the key does
        // nothing.
        if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->undo();
    });
    connect(Action(kIdNextPane), &QAction::triggered, this, [this] { OnNextPane(true); });
    connect(Action(kIdPrevPane), &QAction::triggered, this, [this] { OnNextPane(false); });
}

// Searches the menu bar depth first and returns the first visible action with the id, or null if
// the current menus do not show it. An action with a submenu is searched but not compared itself.
// The search is a std::function because the lambda has to call itself.
QAction* CMainFrame::MenuAction(int id) const {
    std::function<QAction*(const QList<QAction*>&)> search =
        [&](const QList<QAction*>& list) -> QAction* {
        for (QAction* a : list) {
            if (a->menu()) {
                if (QAction* found = search(a->menu()->actions())) return found;
            } else if (!a->isSeparator() && a->data().toInt() == id && a->isVisible()) {
                return a;
            }
        }
        return nullptr;
    };
    return search(menuBar()->actions());
}

void CMainFrame::FillFileMenu(QMenu* file, const Entry* active) {
    // Clearing deletes the separators, which the menu owns, but not the shared actions, whose
    // parent is the frame.
    file->clear();
    file->addAction(Action(kIdFileNew));
    file->addAction(Action(kCmdOpenPatch));
    file->addAction(Action(kCmdOpenLayer));
    file->addAction(Action(kCmdOpenWave));
    // Both texts belong to one command; the wording depends on the active kind and is set again at
    // every rebuild.
    Action(kCmdOpenLayer)
        ->setText(active && active->kind == DocKind::Wave ? QStringLiteral("Open &Layer File...")
                                                          : QStringLiteral("Open &Layer File"));
    if (active) {
        file->addAction(Action(kIdFileClose));
        file->addAction(Action(kIdFileSave));
        file->addAction(Action(kIdFileSaveAs));
        for (QAction* extra : active->window->FileActions())
            file->addAction(extra);
    }
    file->addSeparator();
    // The recent items are brought up to date before they are added, so a rebuild also shows
    // changes to the list.
    RebuildRecent();
    for (QAction* a : recentActions_)
        file->addAction(a);
    file->addSeparator();
    file->addAction(Action(kIdAppExit));
}

void CMainFrame::FillWindowMenu(QMenu* window) {
    // A list item may be the one being triggered now: it goes once the event is over.
    for (QAction* a : windowItems_) {
        window->removeAction(a);
        a->deleteLater();
    }
    windowItems_.clear();
    window->clear();
    window->addAction(Action(kIdWindowCascade));
    window->addAction(Action(kIdWindowTile));
    window->addAction(Action(kIdWindowArrange));
    if (!entries_.empty()) window->addSeparator();
    int n = 0;
    for (Entry& e : entries_) {
        // Items are numbered from 1 in opening order, with the number as mnemonic: the second
        // window, "bass.pat", becomes "&2 bass.pat".
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(++n).arg(TitleOf(e.window.get())), this);
        a->setCheckable(true);
        a->setChecked(e.sub == area_->currentSubWindow());
        // The item can outlive its subwindow, and the QPointer then turns null and the click is
        // ignored.
        QPointer<QMdiSubWindow> sub = e.sub;
        connect(a, &QAction::triggered, this, [this, sub] {
            if (!sub) return;
            if (sub->isMinimized()) sub->showNormal();
            area_->setActiveSubWindow(sub);
        });
        window->addAction(a);
        windowItems_.append(a);
    }
}

void CMainFrame::RebuildRecent() {
    app_.Recent().UpdateMenuItems(recentActions_);
}

// Builds the whole menu bar anew for the active window. With a document, its own menus and the
// Window menu stand between File and Help; without one, the frame's small Edit menu does. It may
// run at any activation, so it relies on nothing left from the previous state.
void CMainFrame::RebuildMenus() {
    const Entry* active = ActiveEntry();
    // This takes the menus off the bar without deleting them, since the frame and the document
    // windows own them.
    menuBar()->clear();
    FillFileMenu(fileMenu_, active);
    menuBar()->addMenu(fileMenu_);
    helpMenu_->clear();
    QAction* help = Action(kIdHelpContents);
    if (active) {
        for (QMenu* m : active->window->KindMenus())
            menuBar()->addMenu(m);
        FillWindowMenu(windowMenu_);
        menuBar()->addMenu(windowMenu_);
        help->setText(active->window->HelpTitle());
    } else {
        editMenu_->clear();
        editMenu_->addAction(Action(kCmdPreferences));
        menuBar()->addMenu(editMenu_);
        help->setText(QStringLiteral("Help &Contents"));
    }
    helpMenu_->addAction(help);
    helpMenu_->addAction(Action(kIdHelpTopics));
    helpMenu_->addSeparator();
    helpMenu_->addAction(Action(kIdAppAbout));
    menuBar()->addMenu(helpMenu_);
    // The shortcuts are attached to the frame and work without a menu, so the actions are also
    // disabled when there is no document.
    for (int id : {kIdFileClose, kIdFileSave, kIdFileSaveAs})
        Action(id)->setEnabled(active != nullptr);
    UpdateFrameCaption();
}

void CMainFrame::UpdateFrameCaption() {
    const Entry* active = ActiveEntry();
    setWindowTitle(active
                       ? QString::fromLatin1(kCaption) + QStringLiteral(" - ") + CaptionOf(*active)
                       : QString::fromLatin1(kCaption));
}

// The pointer leads into the vector and is good until entries_ next grows or shrinks. Code that
// needs a window for longer keeps the DocumentWindow pointer, whose address does not change.
CMainFrame::Entry* CMainFrame::Find(DocumentWindow* window) {
    for (Entry& e : entries_)
        if (e.window.get() == window) return &e;
    return nullptr;
}

const CMainFrame::Entry* CMainFrame::Find(DocumentWindow* window) const {
    for (const Entry& e : entries_)
        if (e.window.get() == window) return &e;
    return nullptr;
}

CMainFrame::Entry* CMainFrame::FindSub(QObject* sub) {
    for (Entry& e : entries_)
        if (e.sub == sub) return &e;
    return nullptr;
}

// currentSubWindow still gives the window while another application is in front, when
// activeSubWindow may be null. The menus and commands therefore keep their target.
CMainFrame::Entry* CMainFrame::ActiveEntry() {
    return FindSub(area_->currentSubWindow());
}

const CMainFrame::Entry* CMainFrame::ActiveEntry() const {
    for (const Entry& e : entries_)
        if (e.sub == area_->currentSubWindow()) return &e;
    return nullptr;
}

DocumentWindow* CMainFrame::ActiveDocumentWindow() const {
    const Entry* e = ActiveEntry();
    return e ? e->window.get() : nullptr;
}

std::vector<DocumentWindow*> CMainFrame::DocumentWindows() const {
    std::vector<DocumentWindow*> windows;
    for (const Entry& e : entries_)
        windows.push_back(e.window.get());
    return windows;
}

// A document without a path shows the name it got in Adopt. Once saved under a path, it shows the
// file name without the folder.
QString CMainFrame::TitleOf(DocumentWindow* window) const {
    const Entry* e = Find(window);
    if (!e) return QString();
    const std::string& path = e->window->WindowDocument().GetPathName();
    return path.empty() ? e->untitled : QFileInfo(QString::fromStdString(path)).fileName();
}

// The star is added here and not in TitleOf, so the Window menu, the save question and the
// suggested file name stay free of it.
QString CMainFrame::CaptionOf(const Entry& entry) const {
    QString caption = TitleOf(entry.window.get());
    if (entry.window->WindowDocument().IsModified()) caption += QLatin1Char('*');
    return caption;
}

// Called by the document when its modified state changes. The menus show no star, so they need no
// rebuild.
void CMainFrame::ShowModifiedMark(DocumentWindow* window) {
    Entry* e = Find(window);
    if (!e) return;
    e->sub->setWindowTitle(CaptionOf(*e));
    UpdateFrameCaption();
}

// Used after a save, when the name and the recent files may have changed, so the menus are rebuilt
// as well.
void CMainFrame::Retitle(Entry& entry) {
    entry.sub->setWindowTitle(CaptionOf(entry));
    RebuildMenus();
}

// Takes ownership of a finished window, puts it into the area and makes it the active one. The
// returned pointer stays valid until the window is closed.
DocumentWindow* CMainFrame::Adopt(std::unique_ptr<DocumentWindow> window, DocKind kind,
                                  bool untitled) {
    Entry entry;
    entry.kind = kind;
    // The counter is kept per kind and goes up by one each time, so "Patch3" is followed by
    // "Patch4" even if earlier ones have been closed.
    if (untitled) entry.untitled = KindField(kind, 1) + QString::number(++untitledCount_[kind]);
    QWidget* widget = window->Widget();
    entry.sub = area_->addSubWindow(widget);
    // Qt would otherwise delete the subwindow on close, while CloseDocumentWindow still has to ask
    // and clean up.
    entry.sub->setAttribute(Qt::WA_DeleteOnClose, false);
    entry.sub->setWindowIcon(EditorIcon(kind == DocKind::Patch   ? QStringLiteral("patch")
                                        : kind == DocKind::Layer ? QStringLiteral("layer")
                                                                 : QStringLiteral("sample")));
    entry.sub->installEventFilter(this);
    entry.window = std::move(window);
    DocumentWindow* result = entry.window.get();
    entries_.push_back(std::move(entry));
    Entry& stored = entries_.back();
    stored.sub->setWindowTitle(CaptionOf(stored));
    // The callback holds the window's pointer and not the Entry, because entries_ may move its
    // elements when another document is added.
    result->WindowDocument().WatchModified([this, result] { ShowModifiedMark(result); });
    widget->show();
    stored.sub->show();
    // The entry is already stored by now, so the menu rebuild set off by this activation can find
    // it.
    area_->setActiveSubWindow(stored.sub);
    RebuildMenus();
    return result;
}

DocumentWindow* CMainFrame::OpenDocumentFile(const std::string& path) {
    const QString wanted = AbsolutePath(path);
    // A file is open in one window at most: a second request restores and activates the first.
    // Untitled documents have no path to compare and are skipped.
    for (Entry& e : entries_) {
        const std::string& open = e.window->WindowDocument().GetPathName();
        if (!open.empty() && AbsolutePath(open) == wanted) {
            if (e.sub->isMinimized()) e.sub->showNormal();
            area_->setActiveSubWindow(e.sub);
            return e.window.get();
        }
    }
    const DocKind kind = KindOfPath(path);
    std::unique_ptr<DocumentWindow> window = CreateWindowOf(kind, wanted.toStdString(), context_);
    if (!window) return nullptr;
    // The file enters the recent list after it has opened, so a failed attempt does not get there.
    app_.Recent().Add(wanted);
    return Adopt(std::move(window), kind, false);
}

DocumentWindow* CMainFrame::NewDocument(DocKind kind) {
    std::unique_ptr<DocumentWindow> window = CreateWindowOf(kind, std::string(), context_);
    if (!window) return nullptr;
    return Adopt(std::move(window), kind, true);
}

void CMainFrame::OpenRecent(int index) {
    const QStringList& files = app_.Recent().Files();
    if (index < 0 || index >= files.size()) return;
    // A copy is needed, since opening changes the list that files refers to. An entry that no
    // longer opens is removed, and the menu is rebuilt to show that.
    QString path = files[index];
    if (!OpenDocumentFile(path.toStdString())) {
        app_.Recent().Remove(path);
        RebuildMenus();
    }
}

// Shows the dialog for Save As or for a document without a path, and otherwise saves to the known
// path. False means cancelled or failed, and CloseDocumentWindow then keeps the window open.
bool CMainFrame::SaveEntry(Entry& entry, bool askPath) {
    std::string path = entry.window->WindowDocument().GetPathName();
    if (askPath || path.empty()) {
        QString kindFilter = KindField(entry.kind, 3);
        // An untitled "Patch1" is offered as "Patch1.pat"; a saved document starts from its
        // present path.
        QString start = path.empty() ? TitleOf(entry.window.get()) + KindField(entry.kind, 4)
                                     : QString::fromStdString(path);
        QFileDialog dialog(this, QStringLiteral("Save As"), start, kindFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt gets the suffix without its dot, so ".pat" is passed as "pat".
        dialog.setDefaultSuffix(KindField(entry.kind, 4).mid(1));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first().toStdString();
    }
    // If the save fails, the recent files and the captions stay as they were.
    if (!entry.window->SaveDocument(path)) return false;
    app_.Recent().Add(QString::fromStdString(path));
    Retitle(entry);
    return true;
}

bool CMainFrame::SaveActive() {
    Entry* e = ActiveEntry();
    return e && SaveEntry(*e, false);
}

// Does the work of Save As for a path that is already known, without a dialog.
bool CMainFrame::SaveActiveAs(const std::string& path) {
    Entry* e = ActiveEntry();
    if (!e || !e->window->SaveDocument(path)) return false;
    app_.Recent().Add(QString::fromStdString(path));
    Retitle(*e);
    return true;
}

bool CMainFrame::CloseDocumentWindow(DocumentWindow* window) {
    Entry* e = Find(window);
    if (!e) return false;
    // The window settles its pending edits before the modified flag is read, because they may set
    // it.
    if (!e->window->QueryClose()) return false;
    if (e->window->WindowDocument().IsModified()) {
        QString text = QStringLiteral("Save changes to %1?").arg(TitleOf(window));
        switch (UserPrompts().Ask(text.toStdString(), Buttons::YesNoCancel, Icon::Exclamation)) {
        case Answer::Yes:
        case Answer::Ok:
            // A save that is cancelled or fails stops the close, so the changes are not lost.
            if (!SaveEntry(*e, false)) return false;
            break;
        case Answer::No:
            break;
        case Answer::Cancel:
            return false;
        }
        // The save may have run a dialog with its own event loop, during which entries_ can
        // change, so the entry is looked up again.
        e = Find(window);
        if (!e) return false;
    }
    // The subwindow and the document window are taken out of the entry before erase makes e
    // invalid. The entry goes before either object is destroyed, so an activation signal sent
    // meanwhile finds no half-closed window.
    QMdiSubWindow* sub = e->sub;
    std::unique_ptr<DocumentWindow> owned = std::move(e->window);
    // The distance from the start of the vector is the index: the third entry gives 2.
    entries_.erase(entries_.begin() + (e - entries_.data()));
    sub->removeEventFilter(this);
    // The watcher is cleared before the window is destroyed, so the document cannot report a
    // change for an entry that is gone.
    owned->WindowDocument().WatchModified({});
    owned.reset();
    area_->removeSubWindow(sub);
    // The close may have come from this subwindow's own event, so it must live until that event is
    // over.
    sub->deleteLater();
    RebuildMenus();
    return true;
}

// Closes from the front until none is left. The first refusal ends the loop; the windows closed
// before it stay closed.
bool CMainFrame::CloseAllDocuments() {
    while (!entries_.empty())
        if (!CloseDocumentWindow(entries_.front().window.get())) return false;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The questions asked while closing run event loops, and a second close request arriving there
    // must not start the loop again.
    if (closingAll_) return;
    closingAll_ = true;
    bool closed = CloseAllDocuments();
    closingAll_ = false;
    if (closed)
        event->accept();
    else
        event->ignore();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // A subwindow's close is taken over here: the event is ignored and swallowed, and
    // CloseDocumentWindow alone decides whether the window goes. Close events of other objects,
    // and all other events, pass through.
    if (event->type() == QEvent::Close) {
        if (Entry* e = FindSub(watched)) {
            event->ignore();
            CloseDocumentWindow(e->window.get());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnFileNew() {
    QStringList names = NewDocumentNames();
    int chosen = names.size() > 1 ? ChooseNewKind(this, names) : 0;
    if (chosen < 0) return;
    // The row is matched by name because the list leaves out kinds without one: row 1 is "WAVE
    // File", which stands third in DocumentKinds.
    for (const DocKindInfo& k : DocumentKinds())
        if (KindField(k.kind, 2) == names.value(chosen)) NewDocument(k.kind);
}

void CMainFrame::OnFileOpen() {
    QStringList filters;
    for (const DocKindInfo& k : DocumentKinds())
        filters << KindField(k.kind, 3);
    // Any file can be picked with this filter, and KindOfPath then chooses its window.
    filters << QStringLiteral("All Files (*)");
    QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                filters.join(QStringLiteral(";;")));
    if (!path.isEmpty()) OpenDocumentFile(path.toStdString());
}

void CMainFrame::OnOpenPatch() {
    QFileDialog dialog(this, QStringLiteral("Open Patch File"),
                       QString::fromStdString(app_.ProgramDirectory()),
                       QStringLiteral("Patch Files (*.pat)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The kind still comes from the chosen file's suffix and not from this command, so a ".lay"
    // picked here would open a layer window.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenDocumentFile(dialog.selectedFiles().first().toStdString());
}

void CMainFrame::OnOpenWave() {
    // Starts in the sample folder from the preferences and offers ".sam" too, which KindOfPath
    // treats as a wave.
    QFileDialog dialog(this, QStringLiteral("Open Sample File"),
                       QString::fromStdString(app_.SampleRoot()),
                       QStringLiteral("Sample Files (*.wav *.sam)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenDocumentFile(dialog.selectedFiles().first().toStdString());
}

// There is one layer file at a path the application knows, so no dialog is shown. If it is open
// already, its window comes to the front.
void CMainFrame::OnOpenLayer() {
    OpenDocumentFile(app_.LayerFilePath());
}

void CMainFrame::OnPreferences() {
    app_.OnPreferences(this);
}

void CMainFrame::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// Names the section of the guide for the active window's kind; with no document the anchor is
// empty.
QString CMainFrame::HelpAnchor() const {
    const Entry* e = ActiveEntry();
    if (!e) return QString();
    switch (e->kind) {
    case DocKind::Patch:
        return QStringLiteral("patch-window");
    case DocKind::Layer:
        return QStringLiteral("layer-window");
    case DocKind::Wave:
        return QStringLiteral("sample-window");
    }
    return QString();
}

void CMainFrame::OnHelp() {
    ui::LaunchHelp(QStringLiteral("hxed.html"), HelpAnchor());
}

void CMainFrame::OnHelpTopics() {
    ui::LaunchHelp(QStringLiteral("hxed.html"), QStringLiteral("topics"));
}

// Lines up the minimized windows from left to right along the lower edge. Two that are 160 wide
// land at x 0 and 160; windows that are not minimized stay where they are.
void CMainFrame::OnArrangeIcons() {
    int x = 0;
    const int bottom = area_->viewport()->height();
    for (QMdiSubWindow* sub : area_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void CMainFrame::OnNextPane(bool forward) {
    DocumentWindow* w = ActiveDocumentWindow();
    if (!w) return;
    auto* splitter = w->Widget()->findChild<QSplitter*>();
    if (!splitter || splitter->count() == 0) return;
    QWidget* focus = splitter->window()->focusWidget();
    int current = -1;
    for (int i = 0; i < splitter->count(); ++i) {
        QWidget* pane = splitter->widget(i);
        // The focus usually sits in a field deep inside a pane, so ancestors count too.
        if (focus && (pane == focus || pane->isAncestorOf(focus))) current = i;
    }
    int n = splitter->count();
    // Adding n - 1 steps back without a negative remainder: from pane 0 of 3, (0 + 2) % 3 = 2. If
    // no pane has the focus, either direction goes to the first.
    int next = current < 0 ? 0 : (current + (forward ? 1 : n - 1)) % n;
    splitter->widget(next)->setFocus(Qt::OtherFocusReason);
}

} // namespace hx::ed
