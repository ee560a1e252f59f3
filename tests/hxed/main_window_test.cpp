// The editor's shell: start-up settings, the menus of each document kind with their ids
// and shortcuts, File New, opening by extension with re-activation, Preferences, and the
// save question on close and exit.
#include "hxed_fixture.h"

#include "audio/wave_device.h"
#include "hxed/editor_app.h"
#include "hxed/main_window.h"
#include "hxed/preferences_dialog.h"
#include "hxed/sample_frame.h"
#include "hxed/wave_view.h"
#include "platform/profile.h"
#include "uikit/splash_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <filesystem>

namespace hx::test {
namespace {

using ed::CMainFrame;

// Fixture for tests that run a whole editor. A test first calls Start, or fills app_ itself,
// because MenuLines, Windows and ActivePath reach through app_ without checking it for null. File
// dialogs are answered by arming AnswerFileDialog beforehand, and message prompts by scripting
// prompts_ from the base class.
class ShellTest : public EditorTest {
protected:
    // The base class sets up first, because the layer is written into the environment it prepares.
    // Tests rely on the layer name: the patches of WritePatchFile refer to Bass, and the layer
    // window test expects a question that names it.
    void SetUp() override {
        EditorTest::SetUp();
        WriteLayers({{"Bass", {{0, 127, "bass"}}}});
    }
    void TearDown() override {
        // The editor goes before the base class tears down, so its windows and documents do not
        // outlive the environment they were opened in.
        app_.reset();
        EditorTest::TearDown();
    }
    // Also restarts the editor in tests that loop over cases. The new application object is built
    // first, then the assignment destroys the old one, and only then does InitInstance run.
    // References and window pointers from an earlier Start are dangling after this call.
    CMainFrame& Start() {
        app_ = std::make_unique<ed::CEditorApp>();
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so does not
        // compile in a function that returns a reference.
        EXPECT_TRUE(app_->InitInstance({QStringLiteral("-Automation")}, false));
        return app_->Frame();
    }
    std::string WritePatchFile(const std::string& name) {
        std::string path = program_.File(name);
        // Writes patches 0 and 1, both referring to the Bass layer. The save question test removes
        // patch 1 and looks for it in the file afterwards. Calling this again with the same name
        // writes the file anew, which gives each case of a loop both patches back.
        EXPECT_TRUE(Patches({0, 1}, {"Bass"})->SaveFile(path));
        return path;
    }
    // Saves a freshly initialised sample document under the given name, so no sample file has to
    // be kept with the tests. The name is used as given, which lets a test choose the extension
    // and its case.
    std::string WriteWave(const std::string& name) {
        CSampleDoc doc;
        doc.InitNew();
        std::string path = program_.File(name);
        EXPECT_TRUE(doc.SaveDocument(path));
        return path;
    }
    // The menu bar as "Title: item|item|..." lines (separators and hidden items left out).
    std::vector<std::string> MenuLines() {
        std::vector<std::string> lines;
        // Each entry of the menu bar must own a menu, because m->menu() is used without a check.
        for (QAction* m : app_->Frame().menuBar()->actions()) {
            std::string line = m->text().toStdString() + ":";
            for (QAction* a : m->menu()->actions())
                if (!a->isSeparator() && a->isVisible())
                    line += " " + a->text().toStdString() + "|";
            lines.push_back(line);
        }
        return lines;
    }
    // Counts minimised windows too, since the MDI area lists its subwindows whatever their state.
    int Windows() { return int(app_->Frame().Area()->subWindowList().size()); }

    // What the user met in a file dialog that AnswerFileDialog answered.
    struct FileDialogSeen {
        // Stays false when the timer found no file dialog, so a test checks it before it trusts
        // the other fields.
        bool shown = false;
        QString title;
        QString folder;
        QStringList filters;
    };
    // Answers the next file dialog: notes what it shows, then chooses path, or cancels when
    // path is empty.
    void AnswerFileDialog(const QString& path) {
        // Forgets the previous dialog, so that a command that shows none cannot pass on old
        // values.
        seen_ = {};
        // The path is captured by value because the lambda runs after this function has returned.
        QTimer::singleShot(0, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Noted before anything is chosen, because selecting a file by its full path can move
            // the dialog to another folder.
            seen_ = {true, dialog->windowTitle(), dialog->directory().absolutePath(),
                     dialog->nameFilters()};
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            // QFileDialog makes accept protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs and checks the selection.
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    // Gives an empty string both without a window and for a document that has no path yet. Tests
    // of a cancelled dialog compare this with an empty choice.
    QString ActivePath() {
        ed::DocumentWindow* w = app_->Frame().ActiveDocumentWindow();
        return w ? QString::fromStdString(w->WindowDocument().GetPathName()) : QString();
    }

    FileDialogSeen seen_;

    // Owns the editor, and through it the frame that Start returns by reference. It is null until
    // a test starts one.
    std::unique_ptr<ed::CEditorApp> app_;
};

// One expected menu entry. An empty key sequence states that the entry has no shortcut, which is
// checked as strictly as a real one.
struct MenuItem {
    int id;
    const char* text;
    QKeySequence key;
};

// Checks the listed entries only, so a menu may hold more than the list names. The state text goes
// into the failure messages, as the same list is used for several document kinds.
void ExpectItems(CMainFrame& frame, const std::vector<MenuItem>& items, const char* state) {
    for (const MenuItem& i : items) {
        QAction* a = frame.MenuAction(i.id);
        // A missing entry ends this function but not the calling test, so the later entries of
        // this list go unchecked while the test carries on with its next step.
        ASSERT_TRUE(a) << state << ": id " << i.id;
        EXPECT_EQ(a->text(), QString::fromLatin1(i.text)) << state << ": id " << i.id;
        EXPECT_EQ(a->shortcut(), i.key) << state << ": id " << i.id;
    }
}

// One editor goes through all the states, from no document to patch, layer and wave. Each step
// therefore also proves that the menus are exchanged when a window of another kind becomes active.
// An id can keep its meaning and change its caption: 32822 is "&Preferences" without a document
// and "&Preferences..." with a patch.
TEST_F(ShellTest, MenusWithoutADocumentAndForEachKind) {
    CMainFrame& frame = Start();
    const QKeySequence none;
    const std::vector<MenuItem> file = {{57600, "&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
                                        {32833, "Open &Patch File...", none},
                                        {32834, "Open &Layer File", none},
                                        {32832, "Open &Wave File...", none},
                                        {57665, "E&xit", none}};
    ExpectItems(frame, file, "no document");
    ExpectItems(frame,
                {{32822, "&Preferences", none},
                 {57670, "Help &Contents", QKeySequence(Qt::Key_F1)},
                 {57667, "Help &Topics", none},
                 {57664, "&About Hxed...", none}},
                "no document");
    // The full text is compared here, so an additional, missing or reordered entry fails as well,
    // which ExpectItems would not notice.
    EXPECT_EQ(MenuLines(),
              (std::vector<std::string>{
                  "&File: &New| Open &Patch File...| Open &Layer File| Open &Wave File...| Recent "
                  "File| E&xit|",
                  "&Edit: &Preferences|", "&Help: Help &Contents| Help &Topics| &About Hxed...|"}));
    EXPECT_FALSE(frame.MenuAction(57603)) << "no Save without a document";

    // The entries that the patch, layer and wave menus have in common, checked again after each
    // kind is opened.
    const std::vector<MenuItem> document = {
        {57602, "&Close", none},       {57603, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {57604, "Save &As...", none},  {57650, "&Cascade", none},
        {57651, "&Tile", none},        {57649, "&Arrange Icons", none},
        {57667, "Help &Topics", none}, {57664, "&About Hxed...", none}};

    ASSERT_TRUE(frame.OpenDocumentFile(WritePatchFile("a.pat")));
    ExpectItems(frame, file, "patch");
    ExpectItems(frame, document, "patch");
    ExpectItems(frame,
                {{32822, "&Preferences...", none},
                 {363, "&New patch...", none},
                 {367, "&Add layer...", none},
                 {364, "&Delete object", none},
                 {385, "&Replace layer...", none},
                 {32816, "&Patches", none},
                 {57670, "Patch E&ditor Help", QKeySequence(Qt::Key_F1)}},
                "patch");
    std::vector<std::string> titles;
    for (QAction* m : frame.menuBar()->actions())
        titles.push_back(m->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Reports", "&Window", "&Help"}));

    ASSERT_TRUE(frame.OpenDocumentFile(program_.File("Hx.lay")));
    ExpectItems(frame, document, "layer");
    ExpectItems(frame, {{57670, "Layer E&ditor Help", QKeySequence(Qt::Key_F1)}}, "layer");

    ASSERT_TRUE(frame.OpenDocumentFile(WriteWave("a.wav")));
    ExpectItems(frame, document, "wave");
    ExpectItems(frame,
                {{32834, "Open &Layer File...", none},
                 {57670, "Wave E&ditor Help", QKeySequence(Qt::Key_F1)}},
                "wave");
    // The sample window's own File items (Reopen, Ctrl+R) stand before the recent files.
    QMenu* fileMenu = frame.menuBar()->actions().value(0)->menu();
    ASSERT_TRUE(fileMenu);
    QList<QAction*> items = fileMenu->actions();
    // The window's own items must follow Save As directly and in their order: with Save As at
    // index 4, extra[0] is expected at 5 and extra[1] at 6. QList::value gives null past the end,
    // so a menu that is too short fails the comparison and does not crash.
    const int saveAs = int(items.indexOf(frame.MenuAction(ed::kIdFileSaveAs)));
    const QList<QAction*> extra = frame.ActiveDocumentWindow()->FileActions();
    ASSERT_FALSE(extra.isEmpty());
    for (int i = 0; i < extra.size(); ++i)
        EXPECT_EQ(items.value(saveAs + 1 + i), extra[i]);
    EXPECT_EQ(extra[0]->text(), QStringLiteral("&Reopen"));
    EXPECT_EQ(extra[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

TEST_F(ShellTest, WindowMenuListsTheWindowsAndArrangesMinimisedOnes) {
    CMainFrame& frame = Start();
    frame.resize(900, 700);
    ed::DocumentWindow* first = frame.OpenDocumentFile(WritePatchFile("a.pat"));
    frame.NewDocument(ed::DocKind::Wave);
    QMenu* window = nullptr;
    for (QAction* m : frame.menuBar()->actions())
        if (m->text() == QStringLiteral("&Window")) window = m->menu();
    ASSERT_TRUE(window);
    QStringList listed;
    QAction* toFirst = nullptr;
    // The window entries are told from the commands of this menu by being checkable, and the
    // active window is the checked one. The menu is never popped up here, so its entries must be
    // up to date without being shown.
    for (QAction* a : window->actions()) {
        if (!a->isCheckable()) continue;
        listed << a->text() + (a->isChecked() ? QStringLiteral(" (active)") : QString());
        if (a->text().endsWith(QStringLiteral("a.pat"))) toFirst = a;
    }
    EXPECT_EQ(listed, (QStringList{"&1 a.pat", "&2 Wave File1 (active)"}));
    ASSERT_TRUE(toFirst);
    // The wave window is active at this point, so the trigger has to bring the patch window back.
    toFirst->trigger();
    EXPECT_EQ(frame.ActiveDocumentWindow(), first);

    // Arranging concerns minimised windows, so both are minimised first.
    for (QMdiSubWindow* sub : frame.Area()->subWindowList())
        sub->showMinimized();
    frame.Action(ed::kIdWindowArrange)->trigger();
    const QList<QMdiSubWindow*> subs = frame.Area()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    const int bottom = frame.Area()->viewport()->height();
    // QRect::bottom is top plus height minus 1, hence the added 1. An icon 30 high at y 670 has a
    // bottom of 699 and touches the lower edge of a viewport 700 high.
    for (QMdiSubWindow* sub : subs)
        EXPECT_EQ(sub->geometry().bottom() + 1, bottom);
    // Equal x values would mean that the two icons lie on top of each other, since they share the
    // same bottom edge.
    EXPECT_NE(subs[0]->x(), subs[1]->x());
}

TEST_F(ShellTest, KeysWithoutAMenuItem) {
    CMainFrame& frame = Start();
    struct Key {
        int id;
        QKeySequence key;
    } keys[] = {{57601, QKeySequence(Qt::CTRL | Qt::Key_O)},
                {57643, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
                {57680, QKeySequence(Qt::Key_F6)},
                {57681, QKeySequence(Qt::SHIFT | Qt::Key_F6)}};
    for (const Key& k : keys) {
        ASSERT_TRUE(frame.Action(k.id)) << k.id;
        EXPECT_EQ(frame.Action(k.id)->shortcut(), k.key) << k.id;
        // Qt fires the shortcut of an action only when the action belongs to a widget. With no
        // menu entry to carry these keys, they would be dead unless the frame itself held the
        // actions.
        EXPECT_TRUE(frame.actions().contains(frame.Action(k.id))) << k.id;
    }
}

TEST_F(ShellTest, NextAndPreviousPaneMoveBetweenTreeAndForm) {
    CMainFrame& frame = Start();
    auto* w = dynamic_cast<ed::CPatchFrame*>(frame.OpenDocumentFile(WritePatchFile("a.pat")));
    ASSERT_TRUE(w);
    // Asks the frame for its focus widget and not the application, so the result does not depend
    // on the test window being the active one on the desktop. Focus may sit on a child of the
    // pane, such as an edit field of the form, so descendants count too.
    auto inPane = [&frame](QWidget* pane) {
        QWidget* focus = frame.focusWidget();
        return focus && (focus == pane || pane->isAncestorOf(focus));
    };
    w->Tree()->setFocus();
    frame.Action(ed::kIdNextPane)->trigger();
    EXPECT_TRUE(inPane(w->Form()));
    // There are two panes, so a second step forward wraps round to the tree, and a step back from
    // the tree wraps to the form.
    frame.Action(ed::kIdNextPane)->trigger();
    EXPECT_TRUE(inPane(w->Tree()));
    frame.Action(ed::kIdPrevPane)->trigger();
    EXPECT_TRUE(inPane(w->Form()));
}

TEST_F(ShellTest, AltBackspaceUndoesInTheFocusedField) {
    CMainFrame& frame = Start();
    auto* w = dynamic_cast<ed::CPatchFrame*>(frame.OpenDocumentFile(WritePatchFile("a.pat")));
    ASSERT_TRUE(w);
    QLineEdit* name = w->Form()->NameEdit();
    name->setFocus();
    ASSERT_EQ(frame.focusWidget(), name);
    const QString before = name->text();
    // Inserted and not set, because QLineEdit::setText clears the undo history and would leave
    // nothing to undo.
    name->insert(QStringLiteral(" typed"));
    frame.Action(ed::kIdEditUndo)->trigger();
    EXPECT_EQ(name->text(), before);
}

// Stands in for the browser. QDesktopServices calls its handler by slot name through the
// meta-object, so the class needs Q_OBJECT and a slot that takes one QUrl. The moc file included
// at the end of the source belongs to it.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST_F(ShellTest, HelpOpensTheGuideAtTheActiveWindowsSection) {
    std::filesystem::create_directories(program_.File("help"));
    // A stub page is enough, because only the address passed to the browser is checked here. The
    // sections of the real page have a test of their own.
    WriteFile(program_.File("help/hxed.html"), "<html></html>");
    UrlRecorder browser;
    // Registered for the file scheme, so the guide's address lands in the recorder and no browser
    // starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
    CMainFrame& frame = Start();
    frame.MenuAction(ed::kIdHelpContents)->trigger();
    frame.OpenDocumentFile(WritePatchFile("a.pat"));
    frame.MenuAction(ed::kIdHelpContents)->trigger();
    frame.NewDocument(ed::DocKind::Wave);
    frame.MenuAction(ed::kIdHelpContents)->trigger();
    frame.MenuAction(ed::kIdHelpTopics)->trigger();
    // The handler applies to the whole process and points to a local object, so it is taken away
    // before the test ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QStringList fragments;
    for (const QUrl& url : browser.opened) {
        EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/help/hxed.html")))
            << url.toString().toStdString();
        fragments << url.fragment();
    }
    // Without a document the guide opens at its top, with no fragment. Contents then follows the
    // active window, patch first and wave second, while Topics ignores the wave window that is
    // still active.
    EXPECT_EQ(fragments, (QStringList{"", "patch-window", "sample-window", "topics"}));
    EXPECT_TRUE(prompts_.Texts().empty());
}

// No help folder is created in the program folder here, so the command finds no guide and has to
// say so.
TEST_F(ShellTest, HelpWithoutTheGuideSaysItFailed) {
    CMainFrame& frame = Start();
    frame.MenuAction(ed::kIdHelpContents)->trigger();
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Failed to launch help."}));
}

TEST_F(ShellTest, SplashShowsAtAnOrdinaryStartAndGoesAtAKey) {
    EXPECT_TRUE(ed::CEditorApp::SplashWanted({}));
    EXPECT_FALSE(ed::CEditorApp::SplashWanted({QStringLiteral("/Embedding")}));
    // Started by hand and not through Start, whose command line argument would make this something
    // other than an ordinary start.
    app_ = std::make_unique<ed::CEditorApp>();
    ASSERT_TRUE(app_->InitInstance({}, false));
    // A QPointer turns null when the splash window is destroyed, so the test can see that it is
    // gone and not merely hidden.
    QPointer<ui::CSplashWnd> splash = app_->Frame().findChild<ui::CSplashWnd*>();
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash->size(), QSize(511, 99));
    QTest::keyClick(&app_->Frame(), Qt::Key_Space);
    // Keeps the event loop running until the splash is gone or the wait times out, since the
    // window need not be destroyed within the key event itself.
    QTRY_VERIFY(splash.isNull());
}

TEST_F(ShellTest, TheGuideIsBesideTheProgramWithTheSectionsHelpOpens) {
    // F1 opens the section of the active window's kind, Help Topics the list of topics.
    const std::string page = ReadFile(std::string(HARMOLITH_BIN_DIR) + "/help/hxed.html");
    ASSERT_FALSE(page.empty());
    for (const char* anchor : {"patch-window", "layer-window", "sample-window", "topics"})
        EXPECT_NE(page.find("id=\"" + std::string(anchor) + "\""), std::string::npos) << anchor;
}

TEST_F(ShellTest, FileNewOffersPatchAndWaveAndMakesThatKind) {
    EXPECT_EQ(ed::NewDocumentNames(), (QStringList{"PATCH File", "WAVE File"}));
    CMainFrame& frame = Start();
    QStringList offered;
    // Arms the answer to the next File New dialog, so it is called before the trigger. The row is
    // copied because this lambda has returned when the timer fires, while offered lives until the
    // end of the test and may be held by reference.
    auto choose = [&offered](int row) {
        QTimer::singleShot(0, [&offered, row] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            auto* list = dialog->findChild<QListWidget*>();
            ASSERT_TRUE(list);
            offered.clear();
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            list->setCurrentRow(row);
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    // Row 1 is the wave entry and row 0 the patch entry. Untitled documents are numbered by kind,
    // so the patch made second is still called Patch1.
    choose(1);
    frame.Action(ed::kIdFileNew)->trigger();
    EXPECT_EQ(offered, (QStringList{"PATCH File", "WAVE File"}));
    ASSERT_EQ(Windows(), 1);
    EXPECT_EQ(frame.ActiveDocumentWindow()->HelpTitle(), QStringLiteral("Wave E&ditor Help"));
    EXPECT_EQ(frame.TitleOf(frame.ActiveDocumentWindow()), QStringLiteral("Wave File1"));
    choose(0);
    frame.Action(ed::kIdFileNew)->trigger();
    ASSERT_EQ(Windows(), 2);
    EXPECT_EQ(frame.ActiveDocumentWindow()->HelpTitle(), QStringLiteral("Patch E&ditor Help"));
    EXPECT_EQ(frame.TitleOf(frame.ActiveDocumentWindow()), QStringLiteral("Patch1"));
    // A cancelled choice must make no document, so the count stays at the two windows from before.
    QTimer::singleShot(0,
                       [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    frame.Action(ed::kIdFileNew)->trigger();
    EXPECT_EQ(Windows(), 2);
}

TEST_F(ShellTest, PathsOpenByTheirExtensionInAnyCase) {
    struct Case {
        const char* name;
        bool patch; // else wave
        const char* help;
    } cases[] = {
        {"one.pat", true, "Patch E&ditor Help"},    {"TWO.PAT", true, "Patch E&ditor Help"},
        {"three.bank", true, "Patch E&ditor Help"}, {"four.wav", false, "Wave E&ditor Help"},
        {"FIVE.SAM", false, "Wave E&ditor Help"},   {"six.Wav", false, "Wave E&ditor Help"},
    };
    CMainFrame& frame = Start();
    for (const Case& c : cases) {
        // Only the extension tells the editor the kind, so the file's content is written to match
        // it. All six files stay open in one editor, which gives the window count below.
        std::string path = c.patch ? WritePatchFile(c.name) : WriteWave(c.name);
        ed::DocumentWindow* w = frame.OpenDocumentFile(path);
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(w->HelpTitle(), QString::fromLatin1(c.help)) << c.name;
    }
    // The layer extension is checked through the function alone, as no layer file is opened in
    // this test.
    EXPECT_EQ(ed::KindOfPath("x.LAY"), ed::DocKind::Layer);
    EXPECT_EQ(Windows(), 6);
    EXPECT_TRUE(prompts_.Texts().empty());
}

TEST_F(ShellTest, AnOpenDocumentIsActivatedNotOpenedTwice) {
    CMainFrame& frame = Start();
    const std::string a = WritePatchFile("a.pat");
    const std::string b = WritePatchFile("b.pat");
    ed::DocumentWindow* first = frame.OpenDocumentFile(a);
    ed::DocumentWindow* second = frame.OpenDocumentFile(b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(frame.ActiveDocumentWindow(), second);
    // The same file by another spelling of its path.
    EXPECT_EQ(frame.OpenDocumentFile(program_.Path() + "/./a.pat"), first);
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(frame.ActiveDocumentWindow(), first);
    // Opening a and then b puts b first in the recent files. Activating a again does not move it
    // to the front. The entry is compared in canonical form, with links and dots resolved.
    EXPECT_EQ(app_->Recent().Files().value(0).toStdString(),
              std::filesystem::canonical(b).string());
}

TEST_F(ShellTest, OpenLayerFileOpensHxLayOfTheProgramFolderOnce) {
    CMainFrame& frame = Start();
    EXPECT_EQ(app_->LayerFilePath(), program_.File("Hx.lay"));
    frame.Action(ed::kCmdOpenLayer)->trigger();
    ASSERT_EQ(Windows(), 1);
    EXPECT_EQ(frame.ActiveDocumentWindow()->WindowDocument().GetPathName(),
              std::filesystem::canonical(program_.File("Hx.lay")).string());
    // Puts another window in front, so the second command has to activate the layer window and not
    // just leave it alone. One layer and one patch make two windows; a second layer window would
    // make three.
    frame.NewDocument(ed::DocKind::Patch);
    frame.Action(ed::kCmdOpenLayer)->trigger();
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(frame.ActiveDocumentWindow()->HelpTitle(), QStringLiteral("Layer E&ditor Help"));
}

TEST_F(ShellTest, AFileThatDoesNotLoadOpensNoWindow) {
    CMainFrame& frame = Start();
    WriteFile(program_.File("bad.pat"), "nonsense");
    EXPECT_FALSE(frame.OpenDocumentFile(program_.File("bad.pat")));
    EXPECT_FALSE(frame.OpenDocumentFile(program_.File("missing.wav")));
    EXPECT_EQ(Windows(), 0);
    // One message for each failed open: one for the file with unreadable content and one for the
    // file that does not exist.
    EXPECT_EQ(prompts_.Texts().size(), 2u);
}

TEST_F(ShellTest, SettingsDefaultWithoutAProfile) {
    Start();
    EXPECT_EQ(app_->SampleRoot(), "");
    EXPECT_EQ(app_->MinimumLoop(), 300u);
    EXPECT_EQ(app_->ProgramDirectory(), program_.Path());
}

TEST_F(ShellTest, SettingsAreReadFromTheGeneralSection) {
    // Written before the editor starts, so the values are there when it takes its settings from
    // the profile.
    Profile profile("Hxed");
    profile.WriteString("General", "SamplePathRoot", "/samples/here");
    profile.WriteInt("General", "MinLoopPlay", 1234);
    Start();
    EXPECT_EQ(app_->SampleRoot(), "/samples/here");
    EXPECT_EQ(app_->MinimumLoop(), 1234u);
}

// The cases start from the defaults, an empty root and 300. A value equal to the current one must
// not appear in the profile: a root of "" with a loop of 512 writes MinLoopPlay and leaves
// SamplePathRoot out.
TEST_F(ShellTest, PreferencesWriteOnlyWhatChanged) {
    struct Case {
        const char* root;
        uint32_t loop;
        bool rootWritten, loopWritten;
    } cases[] = {
        {"", 300, false, false},
        {"", 512, false, true},
        {"/data/samples", 300, true, false},
        {"/data/samples", 40, true, true},
    };
    for (const Case& c : cases) {
        // Removes what the previous case wrote, so the editor starts from the defaults again.
        // Without this the later cases would compare with old values and their expected writes
        // would be wrong.
        std::filesystem::remove(Profile("Hxed").Path());
        Start();
        app_->ApplyPreferences(c.root, c.loop);
        Profile written("Hxed");
        EXPECT_EQ(written.Has("General", "SamplePathRoot"), c.rootWritten)
            << c.root << " " << c.loop;
        EXPECT_EQ(written.Has("General", "MinLoopPlay"), c.loopWritten) << c.root << " " << c.loop;
        // The fallbacks passed here equal the defaults, so these two reads hold whether the key
        // was written or left out.
        EXPECT_EQ(written.GetString("General", "SamplePathRoot", ""), c.root);
        EXPECT_EQ(written.GetInt("General", "MinLoopPlay", 300), int64_t(c.loop));
        EXPECT_EQ(app_->SampleRoot(), c.root);
        EXPECT_EQ(app_->MinimumLoop(), c.loop);
    }
}

TEST_F(ShellTest, PreferencesThatCannotBeWrittenAreReported) {
    Start();
    // A settings folder below a plain file cannot be made, whoever runs the test.
    WriteFile(config_.File("blocker"), "");
    // Set after the start, so only the write of the preferences meets the unusable folder.
    setenv("HARMOLITH_CONFIG_DIR", config_.File("blocker/settings").c_str(), 1);
    app_->ApplyPreferences("/somewhere", 300);
    ASSERT_EQ(prompts_.Texts().size(), 1u);
    // A search from position 0 backwards matches only at the start of the text. The rest of the
    // message is left open.
    EXPECT_EQ(prompts_.Texts()[0].rfind("The preferences could not be saved: ", 0), 0u)
        << prompts_.Texts()[0];
    EXPECT_EQ(app_->SampleRoot(), "/somewhere"); // still used for this session
}

TEST_F(ShellTest, PreferencesDialogChecksTheMinimumLoopAndCancelChangesNothing) {
    CMainFrame& frame = Start();
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<ed::CPreferencesDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->LoopEdit()->text(), QStringLiteral("300"));
        dialog->RootEdit()->setText(QStringLiteral("/new/root"));
        dialog->LoopEdit()->setText(QStringLiteral("-5"));
        // The refused value leaves the dialog open with its other field intact, so the same dialog
        // can be corrected and accepted, and the root typed earlier is still taken over.
        dialog->accept(); // refused: stays open
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Please enter a positive integer."}));
        dialog->LoopEdit()->setText(QStringLiteral("700"));
        dialog->accept();
    });
    frame.Action(ed::kCmdPreferences)->trigger();
    // Reached only after the dialog has closed, because the trigger blocks while it is open.
    EXPECT_EQ(app_->SampleRoot(), "/new/root");
    EXPECT_EQ(app_->MinimumLoop(), 700u);
    EXPECT_EQ(Profile("Hxed").GetInt("General", "MinLoopPlay", 0), 700);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ed::CPreferencesDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // A value that would be accepted, so only the cancel can be the reason that 700 remains.
        dialog->LoopEdit()->setText(QStringLiteral("9"));
        dialog->reject();
    });
    frame.Action(ed::kCmdPreferences)->trigger();
    EXPECT_EQ(app_->MinimumLoop(), 700u);
}

TEST_F(ShellTest, ClosingAModifiedDocumentAsksToSaveIt) {
    struct Case {
        Answer answer;
        bool closed;
        bool saved;
    } cases[] = {
        {Answer::Yes, true, true}, {Answer::No, true, false}, {Answer::Cancel, false, false}};
    for (const Case& c : cases) {
        CMainFrame& frame = Start();
        const std::string path = WritePatchFile("edit.pat");
        auto* w = dynamic_cast<ed::CPatchFrame*>(frame.OpenDocumentFile(path));
        ASSERT_TRUE(w);
        w->Doc().RemovePatch(1);
        // The flag is what the close question depends on. It is set explicitly after the document
        // was changed directly and not through the window.
        w->Doc().SetModifiedFlag();
        prompts_.Clear();
        prompts_.Script(c.answer);
        EXPECT_EQ(frame.CloseDocumentWindow(w), c.closed);
        ASSERT_EQ(prompts_.Entries().size(), 1u);
        EXPECT_EQ(prompts_.Entries()[0].text, "Save changes to edit.pat?");
        EXPECT_EQ(prompts_.Entries()[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(Windows(), c.closed ? 0 : 1);
        // Reads the file back with a separate document, to see what reached the disk. After Yes,
        // patch 1 is gone from the file and GetPatch gives null; after No or Cancel the file still
        // has it.
        CPatchDoc reread;
        ASSERT_TRUE(reread.OpenDocument(path));
        EXPECT_EQ(reread.GetPatch(1, false) == nullptr, c.saved);
    }
}

// Closing goes window by window, and a Cancel does not bring back the windows already closed. No
// drops Patch1, the clean patch closes without a question, and Cancel stops at Wave File1, which
// leaves one window and one question for the second attempt.
TEST_F(ShellTest, ExitAsksForEveryModifiedDocumentAndCancelKeepsTheEditorOpen) {
    CMainFrame& frame = Start();
    frame.NewDocument(ed::DocKind::Patch)->WindowDocument().SetModifiedFlag();
    frame.OpenDocumentFile(WritePatchFile("clean.pat"));
    frame.NewDocument(ed::DocKind::Wave)->WindowDocument().SetModifiedFlag();
    // The scripted answers are used up in the order of the questions.
    prompts_.Script(Answer::No);
    prompts_.Script(Answer::Cancel);
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(prompts_.Texts(),
              (std::vector<std::string>{"Save changes to Patch1?", "Save changes to Wave File1?"}));
    EXPECT_EQ(Windows(), 1);
    prompts_.Clear();
    prompts_.Script(Answer::No);
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Save changes to Wave File1?"}));
}

TEST_F(ShellTest, SaveAsRetitlesTheWindowAndAddsARecentFile) {
    CMainFrame& frame = Start();
    frame.NewDocument(ed::DocKind::Patch);
    const std::string path = program_.File("fresh.pat");
    // Saves to a given path without a file dialog. The command with its dialog has a test further
    // down.
    ASSERT_TRUE(frame.SaveActiveAs(path));
    EXPECT_EQ(frame.TitleOf(frame.ActiveDocumentWindow()), QStringLiteral("fresh.pat"));
    EXPECT_EQ(frame.Area()->currentSubWindow()->windowTitle(), QStringLiteral("fresh.pat"));
    EXPECT_FALSE(frame.ActiveDocumentWindow()->WindowDocument().IsModified());
    EXPECT_EQ(app_->Recent().Files().value(0).toStdString(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ShellTest, OpenCommandsShowTheirFileDialogAndOpenTheChosenFile) {
    const QString folder = QString::fromStdString(program_.Path());
    struct Case {
        int command;
        const char* title;
        const char* file; // empty: the user cancels
        const char* filter;
    } cases[] = {
        {ed::kIdFileOpen, "Open", "song.pat", "PATCH Files (*.pat)"},
        {ed::kIdFileOpen, "Open", "drum.wav", "WAVE Files (*.wav)"},
        {ed::kIdFileOpen, "Open", "", "LAYER Files (*.lay)"},
        {ed::kCmdOpenPatch, "Open Patch File", "song.pat", "Patch Files (*.pat)"},
        {ed::kCmdOpenPatch, "Open Patch File", "", "Patch Files (*.pat)"},
        {ed::kCmdOpenWave, "Open Sample File", "drum.wav", "Sample Files (*.wav *.sam)"},
        {ed::kCmdOpenWave, "Open Sample File", "", "Sample Files (*.wav *.sam)"},
    };
    // Each case gets a new editor, so the window count is 1 or 0 and no document is already open
    // that would only be activated.
    for (const Case& c : cases) {
        CMainFrame& frame = Start();
        WritePatchFile("song.pat");
        WriteWave("drum.wav");
        const QString chosen = *c.file ? folder + QLatin1Char('/') + c.file : QString();
        AnswerFileDialog(chosen);
        frame.Action(c.command)->trigger();
        ASSERT_TRUE(seen_.shown) << c.title;
        EXPECT_EQ(seen_.title, QString::fromLatin1(c.title));
        // The filter only has to be among those offered. The three File Open cases together check
        // that patch, wave and layer files can all be picked there.
        EXPECT_TRUE(seen_.filters.contains(QString::fromLatin1(c.filter)))
            << seen_.filters.join(';').toStdString();
        EXPECT_EQ(Windows(), *c.file ? 1 : 0) << c.title << " " << c.file;
        // On a cancel both sides are empty: no window is open and no path was chosen.
        EXPECT_EQ(ActivePath(), chosen);
        if (*c.file) {
            EXPECT_EQ(app_->Recent().Files().value(0), chosen);
        }
        EXPECT_TRUE(prompts_.Texts().empty());
    }
}

TEST_F(ShellTest, OpenPatchFileStartsInTheProgramFolder) {
    CMainFrame& frame = Start();
    AnswerFileDialog(QString());
    frame.Action(ed::kCmdOpenPatch)->trigger();
    ASSERT_TRUE(seen_.shown);
    // Both sides are absolute paths, so the comparison does not depend on how the test's folder is
    // spelled as relative or absolute.
    EXPECT_EQ(seen_.folder, QFileInfo(QString::fromStdString(program_.Path())).absoluteFilePath());
}

TEST_F(ShellTest, SaveAsAsksForTheNameAndAddsTheKindsExtension) {
    struct Case {
        ed::DocKind kind;
        const char* typed; // empty: the user cancels
        const char* saved;
    } cases[] = {
        {ed::DocKind::Patch, "strings", "strings.pat"},
        {ed::DocKind::Wave, "hit", "hit.wav"},
        {ed::DocKind::Patch, "", ""},
    };
    for (const Case& c : cases) {
        CMainFrame& frame = Start();
        frame.NewDocument(c.kind)->WindowDocument().SetModifiedFlag();
        const QString folder = QString::fromStdString(program_.Path()) + QLatin1Char('/');
        // The typed name has no extension, so the one in the saved path must come from the
        // document's kind: "strings" for a patch becomes "strings.pat".
        AnswerFileDialog(*c.typed ? folder + c.typed : QString());
        frame.Action(ed::kIdFileSaveAs)->trigger();
        ASSERT_TRUE(seen_.shown) << c.typed;
        EXPECT_EQ(seen_.title, QStringLiteral("Save As"));
        ed::DocumentWindow* w = frame.ActiveDocumentWindow();
        ASSERT_TRUE(w);
        if (*c.saved) {
            EXPECT_EQ(ActivePath(), folder + c.saved);
            EXPECT_TRUE(std::filesystem::exists((folder + c.saved).toStdString()));
            EXPECT_FALSE(w->WindowDocument().IsModified());
            EXPECT_EQ(frame.Area()->currentSubWindow()->windowTitle(), QString(c.saved));
        } else {
            EXPECT_TRUE(ActivePath().isEmpty());
            EXPECT_TRUE(w->WindowDocument().IsModified()) << "a cancelled Save As keeps the edits";
        }
    }
}

TEST_F(ShellTest, SavingAnUntitledDocumentOnCloseAsksForItsName) {
    CMainFrame& frame = Start();
    frame.NewDocument(ed::DocKind::Patch)->WindowDocument().SetModifiedFlag();
    const QString path = QString::fromStdString(program_.File("kept.pat"));
    prompts_.Script(Answer::Yes);
    // The save question is answered from the script, so the modal widget the timer meets is the
    // file dialog that follows it. The close succeeds only after the untitled document has
    // received a name and been written.
    AnswerFileDialog(path);
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(seen_.shown);
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Save changes to Patch1?"}));
    EXPECT_TRUE(std::filesystem::exists(path.toStdString()));
}

TEST_F(ShellTest, CaptionsMarkAModifiedDocument) {
    struct Case {
        ed::DocKind kind;
        const char* title;
    } cases[] = {
        {ed::DocKind::Patch, "Patch1"},
        {ed::DocKind::Wave, "Wave File1"},
        {ed::DocKind::Layer, "Hx.lay"},
    };
    for (const Case& c : cases) {
        CMainFrame& frame = Start();
        // File New does not offer layers, so the layer document comes from the file on disk and
        // has its file name as title from the start.
        ed::DocumentWindow* w = c.kind == ed::DocKind::Layer
                                    ? frame.OpenDocumentFile(program_.File("Hx.lay"))
                                    : frame.NewDocument(c.kind);
        ASSERT_TRUE(w) << c.title;
        QMdiSubWindow* sub = frame.Area()->currentSubWindow();
        const QString title = QString::fromLatin1(c.title);
        EXPECT_EQ(sub->windowTitle(), title);
        w->WindowDocument().SetModifiedFlag();
        // The mark must appear as soon as the flag changes, without a save, a switch of windows or
        // a run of the event loop.
        EXPECT_EQ(sub->windowTitle(), title + QLatin1Char('*'));
        EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral(" - ") + title + '*'))
            << frame.windowTitle().toStdString();
        // The question names the document without the mark.
        prompts_.Clear();
        // Cancel keeps the window open, because the steps below still use it to check that the
        // mark goes away again.
        prompts_.Script(Answer::Cancel);
        frame.CloseDocumentWindow(w);
        EXPECT_EQ(prompts_.Texts(),
                  (std::vector<std::string>{"Save changes to " + std::string(c.title) + "?"}));
        w->WindowDocument().SetModifiedFlag(false);
        EXPECT_EQ(sub->windowTitle(), title);
        EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral(" - ") + title));
    }
}

TEST_F(ShellTest, ASampleWindowOpensWithRoomForItsWaveform) {
    CMainFrame& frame = Start();
    // A modest frame size, so that the minimum sizes below are a real demand on the layout.
    frame.resize(750, 550);
    ed::DocumentWindow* window = frame.OpenDocumentFile(WriteWave("hit.wav"));
    ASSERT_TRUE(window);
    auto* w = qobject_cast<ed::CSampleFrame*>(window->Widget());
    ASSERT_TRUE(w);
    // Lets pending layout and resize events run; before that the sizes may not be the final ones.
    QApplication::processEvents();
    // Not squeezed to its toolbar and status bar: the waveform can be seen and clicked.
    EXPECT_GE(w->MainView().height(), 150) << w->MainView().height();
    EXPECT_GE(w->MainView().width(), 300) << w->MainView().width();
    EXPECT_LE(frame.Area()->currentSubWindow()->width(), frame.Area()->viewport()->width());
}

TEST_F(ShellTest, ClosingTheLayerWindowAsksForTheLayerThenForTheFile) {
    CMainFrame& frame = Start();
    const std::string path = program_.File("Hx.lay");
    const std::string before = ReadFile(path);
    ed::DocumentWindow* w = frame.OpenDocumentFile(path);
    ASSERT_TRUE(w);
    // Found by its object name, because the test has no typed access to the fields of the layer
    // form.
    auto* level = w->Widget()->findChild<QLineEdit*>("id124");
    ASSERT_TRUE(level);
    level->setText(QStringLiteral("5"));
    EXPECT_FALSE(w->WindowDocument().IsModified())
        << "an unsaved layer edit is not in the file yet";

    // Yes to the layer, then Cancel to the file: the window stays, with the layer stored.
    prompts_.Script(Answer::Yes);
    prompts_.Script(Answer::Cancel);
    EXPECT_FALSE(frame.CloseDocumentWindow(w));
    EXPECT_EQ(prompts_.Texts(),
              (std::vector<std::string>{"Save changes to Bass?", "Save changes to Hx.lay?"}));
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(w->WindowDocument().IsModified());
    EXPECT_EQ(frame.Area()->currentSubWindow()->windowTitle(), QStringLiteral("Hx.lay*"));

    // The layer question is not asked again; No to the file closes without writing it.
    prompts_.Clear();
    prompts_.Script(Answer::No);
    EXPECT_TRUE(frame.CloseDocumentWindow(w));
    EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Save changes to Hx.lay?"}));
    EXPECT_EQ(Windows(), 0);
    // The stored layer edit lived only in the document, so after No the file must be the same byte
    // for byte.
    EXPECT_EQ(ReadFile(path), before);
}

} // namespace
} // namespace hx::test

#include "main_window_test.moc"
