/*
 * Runs the main window: it builds the actions, menus and bars around the view, and passes commands
 * to the document. Actions are found by command id through one table, and UpdateCommandUI copies
 * the document's command states onto them. While a job runs inside OnGo, the document's hook calls
 * Pump so that the window still responds. An open or close request made in that time stops the
 * job, is remembered by DeferWhileBusy, and is carried out by RunPending after Go returns.
 */
#include "hx/main_frame.h"

#include "engine/tovo_doc.h"
#include "hx/about_dialog.h"
#include "hx/command_ids.h"
#include "hx/parameter_sheet.h"
#include "hx/pictures.h"
#include "hx/tovo_view.h"
#include "platform/prompts.h"
#include "uikit/elided_label.h"
#include "uikit/help_launcher.h"
#include "uikit/recent_files.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace hx::ui {
namespace {

const char* const kStopQuestion = "A job is being processed. Stop it?";

} // namespace

// The order matters: the menus and bars look up actions that CreateActions has registered, and
// UpdateCommandUI needs both the actions and the cache pane. The pump hook is set last, when every
// part that Pump touches exists.
CMainFrame::CMainFrame(CTovoDoc& doc, RecentFiles& recent, QWidget* parent)
    : QMainWindow(parent), doc_(doc), recent_(recent) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(PictureIcon(QStringLiteral("harmolith")));
    view_ = new CTovoView(doc_, this);
    setCentralWidget(view_);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    UpdateTitle();
    doc_.UpdateCacheStatus();
    RefreshCachePane();
    UpdateCommandUI();
    // Called after the bars and the view exist, because the minimum size hint depends on them.
    FitFirstSize();

    doc_.SetPumpHook([this] { Pump(); });
    // The command states follow the document whenever the program has nothing else to do.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &CMainFrame::UpdateCommandUI);
}

void CMainFrame::FitFirstSize() {
    QSize wanted(900, 680);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(wanted);
        return;
    }
    // Room for the title bar and the borders that the window manager adds.
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - QSize(16, 48);
    // The minimum size hint is applied last and so wins over the room on a small screen. With 800
    // x 600 available, the room is 784 x 552 and the window takes that size unless its contents
    // need more.
    resize(wanted.boundedTo(room).expandedTo(minimumSizeHint()));
    // Centres the window, less 32 pixels of height for the title bar: 900 x 680 in an area of 1024
    // x 768 is moved by 62 and 28. The lower limit of 0 keeps the top left corner on the screen
    // when the window is larger than the area.
    move(area.x() + std::max(0, (area.width() - width()) / 2),
         area.y() + std::max(0, (area.height() - height() - 32) / 2));
}

// The hook captures this window, so it must be cleared before the window goes; the document is
// only held by reference and may live longer.
CMainFrame::~CMainFrame() {
    doc_.SetPumpHook({});
}

QString CMainFrame::TitleFor(const QString& path) {
    QString title = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    return title + QStringLiteral(" - Harmolith");
}

// Creates the action for a command and registers it under its id, where Action(id) finds it later.
// An empty tip falls back to the menu text without its ampersands, so "&Go" would become "Go".
QAction* CMainFrame::AddAction(int id, const QString& text, const QString& prompt,
                               const QString& tip, const QString& icon) {
    auto* a = new QAction(text, this);
    a->setData(id);
    a->setObjectName(QStringLiteral("command%1").arg(id));
    a->setStatusTip(prompt);
    a->setToolTip(tip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : tip);
    if (!icon.isEmpty()) a->setIcon(PictureIcon(icon));
    actions_.insert(id, a);
    return a;
}

void CMainFrame::CreateActions() {
    AddAction(kIdFileOpen, "&Open...", "Open an existing MIDI file", "Open", "open")
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddAction(kIdAppExit, "E&xit", "Quit the application", "Exit");
    AddAction(kCmdSettings, "Settings", "Set up job parameters", "Edit Settings", "settings");
    AddAction(kIdViewToolbar, "&Toolbar", "Show or hide the toolbar", "Toggle Toolbar");
    AddAction(kIdViewStatusBar, "&Status Bar", "Show or hide the status bar", "Toggle Status Bar");
    AddAction(kCmdProgress, "Progress", "Display sample cache", "Show Cache", "progress");
    AddAction(kCmdSound, "Sound", "Audible output", "Audible", "sound");
    AddAction(kCmdGo, "&Go", "Begin processing", "Go", "go");
    AddAction(kCmdStop, "&Stop", "Stop processing prematurely", "Stop", "stop");
    AddAction(kCmdClearCache, "C&lear Cache", "Clear sample cache", "Clear Cache", "clear_cache");
    AddAction(kIdHelpContents, "H&elp Contents", "Show the user's guide", "Help Contents")
        ->setShortcut(QKeySequence(Qt::Key_F1));
    AddAction(kIdHelpTopics, "Help &Topics", "List the topics of the user's guide", "Help Topics");
    AddAction(kIdAppAbout, "&About Harmolith...", "Display program information and version number",
              "About", "about");

    // UpdateCommandUI sets check marks only on checkable actions, so the Progress and Sound states
    // would not show without this.
    for (int id : {int(kIdViewToolbar), int(kIdViewStatusBar), int(kCmdProgress), int(kCmdSound)})
        Action(id)->setCheckable(true);
    // In the View menu a check mark shows the state; the toolbar keeps the pictures.
    for (int id : {int(kCmdProgress), int(kCmdSound)})
        Action(id)->setIconVisibleInMenu(false);
    // Set before CreateToolBar and CreateStatusBar connect these actions, so the marks match the
    // bars' initial state without sending them a signal.
    Action(kIdViewToolbar)->setChecked(true);
    Action(kIdViewStatusBar)->setChecked(true);

    connect(Action(kIdFileOpen), &QAction::triggered, this, &CMainFrame::OnFileOpen);
    connect(Action(kIdAppExit), &QAction::triggered, this, &CMainFrame::OnAppExit);
    connect(Action(kCmdSettings), &QAction::triggered, this, &CMainFrame::OnSettings);
    connect(Action(kCmdGo), &QAction::triggered, this, &CMainFrame::OnGo);
    // Connects an action to a document command that takes no arguments. A checkable action flips
    // its own mark when triggered, so the refresh afterwards puts back whatever state the document
    // reports.
    auto job = [this](int id, void (CTovoDoc::*command)()) {
        connect(Action(id), &QAction::triggered, this, [this, command] {
            (doc_.*command)();
            UpdateCommandUI();
        });
    };
    job(kCmdStop, &CTovoDoc::Stop);
    job(kCmdClearCache, &CTovoDoc::ClearCache);
    job(kCmdProgress, &CTovoDoc::Progress);
    job(kCmdSound, &CTovoDoc::Sound);
    connect(Action(kIdHelpContents), &QAction::triggered, this, &CMainFrame::OnHelpContents);
    connect(Action(kIdHelpTopics), &QAction::triggered, this, &CMainFrame::OnHelpTopics);
    connect(Action(kIdAppAbout), &QAction::triggered, this, &CMainFrame::OnAbout);
}

void CMainFrame::CreateMenus() {
    fileMenu_ = menuBar()->addMenu("&File");
    fileMenu_->addAction(Action(kIdFileOpen));
    fileMenu_->addSeparator();
    // Creates a fixed set of entries, each bound to its position in the list and not to a path, so
    // the entries stay valid when the list changes and only their display is refreshed.
    for (int i = 0; i < kRecentFileCount; ++i) {
        auto* a = new QAction(this);
        a->setData(kIdFileMru1 + i);
        a->setObjectName(QStringLiteral("command%1").arg(kIdFileMru1 + i));
        a->setStatusTip(QStringLiteral("Open this file"));
        connect(a, &QAction::triggered, this, [this, i] { OnOpenRecent(i); });
        fileMenu_->addAction(a);
        recentActions_.append(a);
        // Only the first entry is in the id table; the others, with ids up to 57619, are reached
        // through recentActions_.
        if (i == 0) actions_.insert(kIdFileMru1, a);
    }
    recentAnchor_ = fileMenu_->addSeparator();
    fileMenu_->addAction(Action(kIdAppExit));
    // Has to follow the loop, because it works on the entries collected in recentActions_.
    RebuildRecentMenu();

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction(Action(kCmdSettings));

    QMenu* view = menuBar()->addMenu("&View");
    for (int id : {int(kIdViewToolbar), int(kIdViewStatusBar), int(kCmdProgress), int(kCmdSound)})
        view->addAction(Action(id));

    QMenu* commands = menuBar()->addMenu("&Commands");
    for (int id : {kCmdGo, kCmdStop, kCmdClearCache})
        commands->addAction(Action(id));

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(Action(kIdHelpContents));
    help->addAction(Action(kIdHelpTopics));
    help->addSeparator();
    help->addAction(Action(kIdAppAbout));
}

void CMainFrame::CreateToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->addAction(Action(kIdFileOpen));
    toolBar_->addAction(Action(kCmdSettings));
    toolBar_->addSeparator();
    for (int id : {kCmdGo, kCmdStop, kCmdClearCache})
        toolBar_->addAction(Action(id));
    toolBar_->addSeparator();
    toolBar_->addAction(Action(kCmdProgress));
    toolBar_->addAction(Action(kCmdSound));
    toolBar_->addSeparator();
    toolBar_->addAction(Action(kIdAppAbout));
    addToolBar(Qt::TopToolBarArea, toolBar_);

    // The action and the toolbar drive each other, so hiding the toolbar by its own means also
    // clears the mark. This does not loop, because toggled is emitted only when the mark really
    // changes.
    connect(Action(kIdViewToolbar), &QAction::toggled, toolBar_, &QToolBar::setVisible);
    connect(toolBar_, &QToolBar::visibilityChanged, Action(kIdViewToolbar), &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
    readyPane_ = new QLabel(QStringLiteral("Ready"), this);
    readyPane_->setObjectName(QStringLiteral("MessagePane"));
    // An ordinary widget, so the status tips of the commands cover it for as long as they are
    // shown. The cache pane is added as a permanent widget and stays visible beside them.
    statusBar()->addWidget(readyPane_, 1);
    cachePane_ = new ElidedLabel(this);
    cachePane_->setObjectName(QStringLiteral("CachePane"));
    cachePane_->setFixedWidth(kCachePaneWidth);
    cachePane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(cachePane_);
    RefreshCachePane();
    connect(Action(kIdViewStatusBar), &QAction::toggled, statusBar(), &QStatusBar::setVisible);
}

void CMainFrame::RebuildRecentMenu() {
    recent_.UpdateMenuItems(recentActions_);
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(TitleFor(QString::fromStdString(doc_.GetPathName())));
}

void CMainFrame::RefreshCachePane() {
    // The pane keeps its width; a text too long for it is cut short with an ellipsis and
    // shown whole in the tool tip.
    cachePane_->SetFullText(QString::fromStdString(doc_.StatusText()));
}

// Runs each time the event loop is about to wait, after commands and from Pump, so it must stay
// cheap and must not start anything. setChecked emits toggled but not triggered, so copying a
// state here does not run the document command again.
void CMainFrame::UpdateCommandUI() {
    RefreshCachePane();
    for (int id : {kCmdSettings, kCmdGo, kCmdStop, kCmdClearCache, kCmdProgress, kCmdSound}) {
        CommandState state = doc_.GetCommandState(id);
        QAction* a = Action(id);
        a->setEnabled(state.enabled);
        if (a->isCheckable()) a->setChecked(state.checked);
    }
}

// Opens a file and brings title, recent list, views and commands into line with the result,
// whether it succeeded or not. Returns false on failure, which OnOpenRecent uses to drop the
// entry.
bool CMainFrame::OpenDocumentFile(const QString& path) {
    bool ok = doc_.OnOpenDocument(path.toStdString());
    // The bars of an earlier render belong to another song (or to this one as it was).
    doc_.ClearProgress();
    if (ok) {
        doc_.SetPathName(QFileInfo(path).absoluteFilePath().toStdString());
        recent_.Add(path);
    } else {
        // After a failure the old path stays if the document still has a MIDI file; otherwise it
        // is cleared and the title shows "Untitled".
        if (!doc_.HasMidiFile()) doc_.SetPathName("");
    }
    RebuildRecentMenu();
    UpdateTitle();
    doc_.UpdateAllViews(nullptr, kHintAll);
    UpdateCommandUI();
    return ok;
}

// Returns true when the caller must give up for now, which includes the case where the user
// answers No and nothing is remembered. With Yes, the action is stored and the job is told to
// stop; OnGo then repeats the action through RunPending.
bool CMainFrame::DeferWhileBusy(Pending action, int recentIndex) {
    if (!doc_.Busy()) return false;
    // Once one action is waiting, further requests are dropped without a question, so the first
    // one stands.
    if (pending_ == Pending::None &&
        UserPrompts().Ask(kStopQuestion, Buttons::YesNo, Icon::Question) == Answer::Yes) {
        pending_ = action;
        pendingRecent_ = recentIndex;
        doc_.Stop();
        UpdateCommandUI();
    }
    return true;
}

void CMainFrame::RunPending() {
    // Cleared before the action runs, because the handlers call DeferWhileBusy again, and a
    // leftover value would suppress its question for a later job.
    Pending action = pending_;
    pending_ = Pending::None;
    switch (action) {
    case Pending::None:
        break;
    case Pending::Open:
        OnFileOpen();
        break;
    case Pending::OpenRecent:
        OnOpenRecent(pendingRecent_);
        break;
    case Pending::Close:
        close();
        break;
    }
}

void CMainFrame::OnFileOpen() {
    if (DeferWhileBusy(Pending::Open)) return;
    QString folder = QFileInfo(QString::fromStdString(doc_.GetPathName())).absolutePath();
    QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open"), folder, QStringLiteral("MIDI Files (*.mid);;All Files (*)"));
    if (!path.isEmpty()) OpenDocumentFile(path);
}

// The index is passed along so that a deferred request can be repeated for the same entry.
void CMainFrame::OnOpenRecent(int index) {
    if (DeferWhileBusy(Pending::OpenRecent, index)) return;
    // There are always four menu entries, but the list can hold fewer files.
    if (index < 0 || index >= recent_.Files().size()) return;
    // A copy, since OpenDocumentFile changes the recent list and the path is still needed for
    // Remove.
    QString path = recent_.Files()[index];
    if (!OpenDocumentFile(path)) {
        // A file that can no longer be read leaves the list, as it would not open again.
        recent_.Remove(path);
        RebuildRecentMenu();
    }
}

void CMainFrame::OnAppExit() {
    close();
}

// The Exit command and the window's own close button both arrive here. Ignoring the event keeps
// the window open while the job winds down; RunPending then calls close() again, and this time the
// document is not busy.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (DeferWhileBusy(Pending::Close)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::OnSettings() {
    // Unlike opening or closing, this does not offer to stop the job.
    if (doc_.Busy()) return;
    RunSettingsCommand(doc_, this);
    UpdateCommandUI();
}

void CMainFrame::OnGo() {
    // Pump delivers user input during a job, so this handler can be entered while Go is still
    // running further up the stack; the test prevents a second start.
    if (doc_.Busy()) return;
    doc_.Go();
    RefreshCachePane();
    UpdateCommandUI();
    // Must come after Go has returned, as a waiting action may replace the document's song or
    // close the window.
    RunPending();
}

void CMainFrame::Pump() {
    // Updating first lets the buttons reflect the running job before any click is delivered. The
    // events include user input, so command handlers can run nested inside the job, and those that
    // must not do so test Busy.
    UpdateCommandUI();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CMainFrame::OnHelpContents() {
    LaunchHelp(QStringLiteral("index.html"));
}

void CMainFrame::OnHelpTopics() {
    LaunchHelp(QStringLiteral("index.html"), QStringLiteral("topics"));
}

void CMainFrame::OnAbout() {
    CAboutDlg about(this);
    // Modal, so the dialog can live on the stack until the user closes it.
    about.exec();
}

} // namespace hx::ui
