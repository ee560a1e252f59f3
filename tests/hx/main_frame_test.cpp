// The renderer's main window: start-up, menu and toolbar, opening files, the command
// states while idle, loaded and busy, Go with its statistics, Stop and the window's own
// commands during a render, and the progress view's drawing.
#include "ui_fixture.h"

#include "hx/about_dialog.h"
#include "hx/pictures.h"
#include "hx/tovo_app.h"
#include "hx/tovo_view.h"
#include "uikit/splash_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace hx::test {
namespace {

using ui::CMainFrame;

// Drives the real main window through its menu actions and reads the outcome back from the
// document, the recorded prompts and the view's paint counters. Go returns when the render is
// over, so whatever must happen in the middle of one is registered with DuringRender before Go is
// triggered and runs inside the render's own event pump. After Go the tests look at the end state,
// and Statistics finds the message box that reports the render.
class MainFrameTest : public UiTest {
protected:
    // Runs fn on every pass of the event loop while a render runs (from its pump).
    void DuringRender(std::function<void()> fn) {
        // An interval of zero makes the timer fire on each pass of the event loop, so fn gets a
        // turn whenever the render pumps events.
        probe_.setInterval(0);
        // The connection holds a copy of fn and stays until probe_ is disconnected or destroyed. A
        // second call within one test would add a second callback, not replace the first.
        // Callbacks that capture a test's locals by reference must not outlive those locals.
        QObject::connect(&probe_, &QTimer::timeout, [this, fn] {
            // The timer keeps running after the render; this check makes later passes do nothing
            // once the document is no longer busy.
            if (doc_->Busy()) fn();
        });
        probe_.start();
    }
    // Returns the first recorded prompt that starts with "Elapsed:" and a tab, or an empty string
    // if none was shown. After two renders without a Clear of the prompts it would still give the
    // first one's text.
    std::string Statistics() const {
        // rfind with position 0 can match at the very start alone, so a message that merely
        // contains the word further on is passed over.
        for (const RecordingPrompts::Entry& e : prompts_.Entries())
            if (e.text.rfind("Elapsed:\t", 0) == 0) return e.text;
        return "";
    }
    QTimer probe_;
};

TEST_F(MainFrameTest, MenuAndToolbarCarryEveryCommand) {
    MakeFrame();
    QStringList menus;
    for (QAction* m : frame_->menuBar()->actions())
        menus << m->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Commands", "&Help"}));

    // One row per command: the text carries the & mnemonic, an empty shortcut means the action
    // must have none, prompt is the status bar line and tip the tool tip.
    struct Item {
        int id;
        const char* text;
        const char* shortcut;
        const char* prompt;
        const char* tip;
    };
    const Item items[] = {
        {ui::kIdFileOpen, "&Open...", "Ctrl+O", "Open an existing MIDI file", "Open"},
        {ui::kIdAppExit, "E&xit", "", "Quit the application", "Exit"},
        {kCmdSettings, "Settings", "", "Set up job parameters", "Edit Settings"},
        {ui::kIdViewToolbar, "&Toolbar", "", "Show or hide the toolbar", "Toggle Toolbar"},
        {ui::kIdViewStatusBar, "&Status Bar", "", "Show or hide the status bar",
         "Toggle Status Bar"},
        {kCmdProgress, "Progress", "", "Display sample cache", "Show Cache"},
        {kCmdSound, "Sound", "", "Audible output", "Audible"},
        {kCmdGo, "&Go", "", "Begin processing", "Go"},
        {kCmdStop, "&Stop", "", "Stop processing prematurely", "Stop"},
        {kCmdClearCache, "C&lear Cache", "", "Clear sample cache", "Clear Cache"},
        {ui::kIdHelpContents, "H&elp Contents", "F1", "Show the user's guide", "Help Contents"},
        {ui::kIdHelpTopics, "Help &Topics", "", "List the topics of the user's guide",
         "Help Topics"},
        {ui::kIdAppAbout, "&About Harmolith...", "",
         "Display program information and version number", "About"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        QAction* a = Act(item.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromLatin1(item.text));
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(item.shortcut));
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(item.prompt));
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(item.tip));
        // The action carries its command id as data; the toolbar check below relies on this to
        // turn buttons back into ids.
        EXPECT_EQ(a->data().toInt(), item.id);
    }
    // With no recent files the first entry is a disabled placeholder.
    ASSERT_NE(Act(ui::kIdFileMru1), nullptr);
    EXPECT_EQ(Act(ui::kIdFileMru1)->text(), QStringLiteral("Recent File"));
    EXPECT_FALSE(Act(ui::kIdFileMru1)->isEnabled());

    // Toolbar: Open, Settings | Go, Stop, Clear Cache | Progress, Sound | About.
    std::vector<int> buttons;
    // Separators are written as 0, so one comparison covers the buttons, their order and their
    // grouping.
    for (QAction* a : frame_->ToolBar()->actions())
        buttons.push_back(a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(buttons,
              (std::vector<int>{ui::kIdFileOpen, kCmdSettings, 0, kCmdGo, kCmdStop, kCmdClearCache,
                                0, kCmdProgress, kCmdSound, 0, ui::kIdAppAbout}));
    for (QAction* a : frame_->ToolBar()->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        }
    EXPECT_TRUE(frame_->ToolBar()->isMovable());
    EXPECT_EQ(frame_->ToolBar()->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_GE(frame_->CachePane()->width(), CMainFrame::kCachePaneWidth);
    // The comparison stops after the amount in use, because the pane shortens a text that is too
    // long for it.
    EXPECT_TRUE(frame_->CachePane()->text().startsWith(QStringLiteral("Cache in use 0.000 Mb")));

    // Both bars start out shown, so one trigger of each switch has to hide its bar.
    Act(ui::kIdViewToolbar)->trigger();
    EXPECT_FALSE(frame_->ToolBar()->isVisible());
    Act(ui::kIdViewStatusBar)->trigger();
    EXPECT_FALSE(frame_->statusBar()->isVisible());
}

// Checks two things for a list of arguments: whether a splash is wanted, and, for the rows without
// one, a complete start-up. The rows cover both switch prefixes, - and /, and a switch followed by
// a file name. An unknown switch such as -x does not suppress the splash.
TEST_F(MainFrameTest, StartUpShowsACommandLineAndNoSplashForAutomation) {
    struct Case {
        QStringList args;
        std::vector<std::string> messages;
        bool splash;
    };
    const Case cases[] = {
        {{}, {}, true},
        {{"-Automation"}, {"-Automation"}, false},
        {{"/embedding", "song.mid"}, {"/embedding song.mid"}, false},
        {{"song.mid", "-x"}, {"song.mid -x"}, true},
        {{"-Automation", "my song.mid"}, {"-Automation \"my song.mid\""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The recorder is shared by all rows, so it is emptied first; otherwise messages of an
        // earlier row would be counted again.
        prompts_.Clear();
        EXPECT_EQ(ui::CTovoApp::SplashWanted(c.args), c.splash);
        if (c.splash) continue; // the splash would stay for 3.5 s
        ui::CTovoApp app;
        ASSERT_TRUE(app.InitInstance(c.args));
        std::vector<std::string> shown;
        // Start-up may show other kinds of prompt; the command line is expected as an Information
        // message, so the list is narrowed to that icon.
        for (const RecordingPrompts::Entry& e : prompts_.Entries())
            if (e.icon == Icon::Information) shown.push_back(e.text);
        EXPECT_EQ(shown, c.messages);
        // Two of the rows that get here name a song, yet the document stays untitled and empty:
        // start-up shows the command line but does not open the file in it.
        EXPECT_EQ(app.Frame().windowTitle(), QStringLiteral("Untitled - Harmolith"));
        EXPECT_FALSE(app.Document().HasMidiFile());
        EXPECT_TRUE(app.Frame().findChildren<ui::CSplashWnd*>().isEmpty());
    }
}

// The text can be read back into the same arguments: an argument with a space or tab is put in
// double quotes, an empty one becomes a bare pair of quotes, and a double quote inside gets a
// backslash. An apostrophe alone needs no quoting, so it's stays as it is.
TEST_F(MainFrameTest, TheCommandLineIsShownAsTyped) {
    struct Case {
        QStringList args;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"song.mid", "-x"}, "song.mid -x"},
        {{"My Songs/first song.mid"}, "\"My Songs/first song.mid\""},
        {{"-o", "", "tab\there"}, "-o \"\" \"tab\there\""},
        {{"say \"hi\"", "it's"}, "\"say \\\"hi\\\"\" it's"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::CTovoApp::CommandLineText(c.args).toStdString(), c.text);
}

// The first size is 900 x 680 where the screen has room for it, and fits the screen's
// available area where it has not (the offscreen screen is 800 x 600 unless told otherwise).
TEST_F(MainFrameTest, TheFirstWindowSizeFitsTheScreen) {
    MakeFrame();
    // Leaves out the parts of the screen that the desktop keeps for itself, such as a task bar.
    const QRect area = frame_->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(frame_->geometry()))
        << frame_->width() << " x " << frame_->height() << " at " << frame_->x() << ","
        << frame_->y() << " on " << area.width() << " x " << area.height();
    EXPECT_LE(frame_->width(), 900);
    EXPECT_LE(frame_->height(), 680);
    // The exact size is required where the screen leaves a margin around 900 x 680. On an 800 x
    // 600 screen this is skipped, and the checks above just ask that the window fits.
    if (area.width() >= 1000 && area.height() >= 800) {
        EXPECT_EQ(frame_->size(), QSize(900, 680));
    }
}

// The key goes to the frame and the click to the view, not to the splash itself, so the splash has
// to notice input meant for other windows of the program.
TEST_F(MainFrameTest, SplashGoesAtTheFirstKeyOrMouseButton) {
    MakeFrame();
    for (bool key : {true, false}) {
        // QPointer turns null when the object is destroyed, which lets the wait at the end of the
        // loop tell a deleted splash from one that is merely hidden.
        QPointer<ui::CSplashWnd> splash =
            ui::CSplashWnd::ShowSplashScreen(frame_.get(), ui::SplashPicture());
        ASSERT_FALSE(splash.isNull());
        EXPECT_TRUE(splash->isVisible());
        EXPECT_FALSE(splash->size().isEmpty());
        if (key)
            QTest::keyClick(frame_.get(), Qt::Key_Space);
        else
            QTest::mouseClick(frame_->View(), Qt::LeftButton);
        // The wait runs the event loop, so a deletion that is put off until the next pass is seen
        // as well.
        QTRY_VERIFY(splash.isNull());
    }
}

TEST_F(MainFrameTest, OpeningAFileSetsTitleRecentFilesAndView) {
    MakeFrame();
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Untitled - Harmolith"));
    // The song has 3 tracks of 4 notes; the count of 4 below includes the conductor track in front
    // of them.
    std::string song = WriteSong("song.mid", Song(3, 4));
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(song)));
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("song.mid - Harmolith"));
    EXPECT_EQ(doc_->TrackCount(), 4);
    EXPECT_TRUE(Act(ui::kIdFileMru1)->isEnabled());
    // The entry is numbered with a mnemonic and ends in the file name. What stands between depends
    // on the temporary folder, so it is not compared.
    EXPECT_TRUE(Act(ui::kIdFileMru1)->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(Act(ui::kIdFileMru1)->text().endsWith(QStringLiteral("song.mid")));
    QTRY_VERIFY(frame_->View()->LastPaint().backgrounds > 0);

    // A file that does not load leaves an untitled, empty document.
    std::string broken = WriteSong("broken.mid", "This is not a MIDI file.");
    // The failure has to show up three ways: a false result, a prompt to the user, and a document
    // that no longer holds the song opened before.
    EXPECT_FALSE(frame_->OpenDocumentFile(QString::fromStdString(broken)));
    EXPECT_FALSE(prompts_.Texts().empty());
    EXPECT_FALSE(doc_->HasMidiFile());
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("Untitled - Harmolith"));

    // The recent entry opens the file again; one that is gone leaves the list.
    frame_->OnOpenRecent(0);
    // Entry 0 is still song.mid, so the broken file did not enter the list ahead of it.
    EXPECT_EQ(frame_->windowTitle(), QStringLiteral("song.mid - Harmolith"));
    std::filesystem::remove(song);
    frame_->OnOpenRecent(0);
    // Back to the placeholder: the list held song.mid alone, and the failed open took it out.
    EXPECT_EQ(Act(ui::kIdFileMru1)->text(), QStringLiteral("Recent File"));
}

// Takes one document through idle, loaded, busy and loaded again, and compares the enabled
// commands at each point. Progress is available throughout, while Sound depends on whether the
// machine can play in real time and not on the state.
TEST_F(MainFrameTest, CommandStatesFollowIdleLoadedAndBusy) {
    MakeBank();
    MakeFrame();
    struct State {
        const char* when;
        bool settings, go, stop, clearCache;
    };
    const State idle{"idle", false, false, false, false};
    const State loaded{"loaded", true, true, false, false};
    const State busy{"busy", false, false, true, true};
    auto check = [this](const State& s) {
        SCOPED_TRACE(s.when);
        // Brings the actions up to date on the spot, so the result does not hang on when the event
        // loop would next do it.
        frame_->UpdateCommandUI();
        EXPECT_EQ(Act(kCmdSettings)->isEnabled(), s.settings);
        EXPECT_EQ(Act(kCmdGo)->isEnabled(), s.go);
        EXPECT_EQ(Act(kCmdStop)->isEnabled(), s.stop);
        EXPECT_EQ(Act(kCmdClearCache)->isEnabled(), s.clearCache);
        EXPECT_TRUE(Act(kCmdProgress)->isEnabled());
        EXPECT_EQ(Act(kCmdSound)->isEnabled(), doc_->RealtimePossible());
    };
    check(idle);
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(2, 8)))));
    check(loaded);

    int seen = 0;
    bool clearPending = false;
    DuringRender([&] {
        // The busy state is checked on the first pass alone, because the Clear Cache trigger that
        // follows changes the state being compared.
        if (seen++ == 0) {
            check(busy);
            Act(kCmdClearCache)->trigger(); // pending until the render takes it
            // Read right after the trigger with no UpdateCommandUI in between, so the command
            // itself must disable its action while the request is pending.
            clearPending = !Act(kCmdClearCache)->isEnabled();
        }
    });
    Act(kCmdGo)->trigger();
    // Shows that the probe ran at all; without a single pass the busy checks would be skipped
    // unnoticed.
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(clearPending);
    check(loaded);

    Act(kCmdProgress)->trigger();
    EXPECT_TRUE(Act(kCmdProgress)->isChecked());
    Act(kCmdProgress)->trigger();
    EXPECT_FALSE(Act(kCmdProgress)->isChecked());
}

TEST_F(MainFrameTest, GoRendersTheSongAndShowsTheStatistics) {
    MakeBank();
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(3, 8)))));
    // Drops the prompts from opening the file, so what is found next belongs to the render.
    prompts_.Clear();
    Act(kCmdGo)->trigger();
    EXPECT_FALSE(doc_->Busy());

    // 3 tracks of 8 notes; 4 s of music.
    std::string stats = Statistics();
    ASSERT_FALSE(stats.empty()) << ::testing::PrintToString(prompts_.Texts());
    EXPECT_NE(stats.find("\nAudio:\t00:00:04\n"), std::string::npos) << stats;
    EXPECT_NE(stats.find("\nNotes:\t24\n"), std::string::npos) << stats;
    for (const RecordingPrompts::Entry& e : prompts_.Entries())
        if (e.text == stats) {
            EXPECT_EQ(e.icon, Icon::Information);
        }
    // Tracks 1 to 3 are the ones with notes. Progress may run past the last sample of the song,
    // hence at least and not equal.
    for (int t = 1; t <= 3; ++t)
        EXPECT_GE(doc_->ProgressOf(t), doc_->EndSample()) << t;

    std::string wav = ReadFile(files_.File("out.wav"));
    // An assertion, because the substr calls below would throw on a file shorter than 8 bytes. 44
    // is the size of a plain WAV header.
    ASSERT_GT(wav.size(), 44u);
    // Bytes 0 to 3 and 8 to 11 are fixed tags; the four between them hold a length and are left
    // out.
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    // 4 s and the second of padding, stereo 16-bit.
    EXPECT_GE(wav.size(), 44u + 5u * 44100u * 4u);
    EXPECT_FALSE(frame_->CachePane()->text().isEmpty());
    // The cache is empty again after the render, as it was at start-up.
    EXPECT_TRUE(frame_->CachePane()->text().startsWith(QStringLiteral("Cache in use 0.000 Mb")));
}

TEST_F(MainFrameTest, SoundAndProgressSwitchDuringARender) {
    MakeBank();
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(2, 16)))));
    // Each step switches one command at a pump of the render and checks its state.
    struct Step {
        int command;
        bool checked;
    };
    const Step steps[] = {
        {kCmdSound, true}, {kCmdProgress, true}, {kCmdProgress, false}, {kCmdSound, false}};
    size_t next = 0;
    std::vector<bool> seen;
    DuringRender([&] {
        // The render usually pumps more often than there are steps; the further passes leave the
        // switches alone.
        if (next >= std::size(steps)) return;
        Act(steps[next].command)->trigger();
        seen.push_back(Act(steps[next].command)->isChecked() == steps[next].checked);
        ++next;
    });
    Act(kCmdGo)->trigger();
    // Compares length and content at once: a render that pumped fewer than four times gives a
    // shorter list and fails too.
    EXPECT_EQ(seen, std::vector<bool>(std::size(steps), true));
    EXPECT_FALSE(doc_->SoundOn());
    EXPECT_FALSE(doc_->ShowCache());
    for (int t = 1; t <= 2; ++t)
        EXPECT_GE(doc_->ProgressOf(t), doc_->EndSample()) << t;
    // 2 tracks of 16 notes: switching sound and view on the way must not lose or repeat a note.
    EXPECT_NE(Statistics().find("\nNotes:\t32\n"), std::string::npos) << Statistics();
}

TEST_F(MainFrameTest, StopDuringARenderEndsIt) {
    MakeBank();
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(3, 32)))));
    DuringRender([this] {
        // Waits until track 1 has made progress, so the stop falls inside the render and not
        // before its first note.
        if (doc_->ProgressOf(1) > 0 && Act(kCmdStop)->isEnabled()) Act(kCmdStop)->trigger();
    });
    Act(kCmdGo)->trigger();
    EXPECT_FALSE(doc_->Busy());
    // The last track falls short of the song's end, which tells a stopped render from one that
    // finished by itself.
    EXPECT_LT(doc_->ProgressOf(3), doc_->EndSample());
    // A stopped render reports its statistics as well.
    EXPECT_FALSE(Statistics().empty());
    EXPECT_TRUE(Act(kCmdGo)->isEnabled());
}

// Closing the window or opening another file during a render first asks the user. Yes stops the
// render and carries out the command afterwards; No drops the command and lets the render finish.
// In both cases document and window must stay as they are until the render has ended.
TEST_F(MainFrameTest, WindowCommandsDuringARenderAskAndWaitForTheStop) {
    struct Case {
        const char* what;
        bool close; // else open the other recent file
        Answer answer;
    };
    const Case cases[] = {
        {"open, stop", false, Answer::Yes},
        {"open, go on", false, Answer::No},
        {"close, stop", true, Answer::Yes},
        {"close, go on", true, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeBank();
        MakeFrame();
        // 1 track of 2 notes, so 2 tracks with the conductor against 4 for song.mid. The track
        // count alone tells which file is open.
        std::string other = WriteSong("other.mid", Song(1, 2));
        std::string song = WriteSong("song.mid", Song(3, 32));
        ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(other)));
        // Opened last, song.mid becomes recent entry 0 and moves other.mid to entry 1, which the
        // probe opens below.
        ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(song)));
        prompts_.Clear();
        prompts_.Script(c.answer);
        bool asked = false;
        bool keptDuringRender = true;
        DuringRender([&] {
            if (!asked) {
                // Set before the command runs, so a pass of the event loop nested inside it would
                // not issue the command a second time.
                asked = true;
                if (c.close)
                    frame_->close();
                else
                    frame_->OnOpenRecent(1); // other.mid
            }
            // Sampled on every pass, including the one that gave the command. A single pass with
            // the other file loaded or the window hidden leaves it false for good.
            keptDuringRender &= doc_->TrackCount() == 4 && frame_->isVisible();
        });
        Act(kCmdGo)->trigger();
        probe_.stop();
        // The callback refers to locals of this round. Left connected, it would also run in the
        // next round's render, after those locals are gone.
        probe_.disconnect();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(keptDuringRender);
        // The scripted answer was used up, so the question really was asked.
        EXPECT_EQ(prompts_.Unanswered(), 0u);
        bool stopped = c.answer == Answer::Yes;
        // Two signs of a stop: track 3 did not reach the end, or the other file with its 2 tracks
        // has replaced the song. After close and Yes the song is still loaded and the first sign
        // applies.
        EXPECT_EQ(doc_->ProgressOf(3) < doc_->EndSample() || doc_->TrackCount() != 4, stopped);
        if (c.close) {
            EXPECT_EQ(frame_->isVisible(), !stopped);
        } else {
            EXPECT_EQ(doc_->TrackCount(), stopped ? 2 : 4);
        }
        // The window goes before the document it displays; the next round starts with new ones.
        frame_.reset();
        doc_.reset();
    }
}

// Sends update hints straight to the view and compares what each repaint drew. A track number
// redraws that one bar, 0 redraws background and all bars, and kHintCache switches to the cache
// listing. LastPaint keeps running totals of paints and backgrounds, while bars and listing
// describe the latest paint.
TEST_F(MainFrameTest, ProgressViewRepaintsOnlyTheBarOfATrackHint) {
    MakeBank();
    MakeFrame();
    ui::CTovoView* view = frame_->View();
    // A window that is not yet exposed gets no paint events, so the counters would stand still.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    QTRY_VERIFY(view->LastPaint().paints > 0);
    EXPECT_EQ(view->LastPaint().backgrounds, 0); // nothing loaded: an empty view

    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("s.mid", Song(3, 8)))));
    Act(kCmdGo)->trigger();
    QTRY_VERIFY(view->LastPaint().backgrounds > 0);

    struct Step {
        long hint;
        bool background;
        std::vector<int> bars;
        bool listing;
    };
    // After the listing, a track hint brings the whole time line back.
    // clang-format off
    const Step steps[] = {
        {2, false, {2}, false},
        {3, false, {3}, false},
        {0, true, {1, 2, 3}, false},
        {kHintCache, false, {}, true},
        {1, true, {1, 2, 3}, false},
        {1, false, {1}, false},
    };
    // clang-format on
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hint);
        // The totals grow over the whole test, so each step compares with the values taken just
        // before its hint.
        int paints = view->LastPaint().paints;
        int backgrounds = view->LastPaint().backgrounds;
        doc_->UpdateAllViews(nullptr, s.hint);
        // The hint schedules a repaint that comes with a later pass of the event loop, so the step
        // waits for the count to rise before it looks at the details.
        QTRY_VERIFY(view->LastPaint().paints > paints);
        EXPECT_EQ(view->LastPaint().backgrounds > backgrounds, s.background);
        EXPECT_EQ(view->LastPaint().bars, s.bars);
        EXPECT_EQ(view->LastPaint().listing, s.listing);
        // Hints from 1 to 63 name a track and so have a bar; 0 and the cache hint are skipped. The
        // height limit shows that the bar is a strip and not most of the view.
        if (s.hint >= 1 && s.hint <= 63) {
            QRect bar = view->BarRect(int(s.hint));
            EXPECT_FALSE(bar.isEmpty());
            EXPECT_LT(bar.height(), view->height() / 2);
        }
    }

    // Uncovering the window redraws background and every bar, or the listing while it
    // is shown.
    int backgrounds = view->LastPaint().backgrounds;
    // repaint() draws before it returns, so no wait is needed here, unlike after a hint.
    view->repaint();
    EXPECT_GT(view->LastPaint().backgrounds, backgrounds);
    EXPECT_EQ(view->LastPaint().bars, (std::vector<int>{1, 2, 3}));
    doc_->UpdateAllViews(nullptr, kHintCache);
    QTRY_VERIFY(view->LastPaint().listing);
    view->repaint();
    EXPECT_TRUE(view->LastPaint().listing);
    EXPECT_TRUE(view->LastPaint().bars.empty());
}

TEST_F(MainFrameTest, ProgressViewOfAConductorOnlyFileDrawsNoRows) {
    MakeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    MidiBuilder midi(1, 96);
    // A single track with a tempo and an end mark but no notes: the song has a length and a time
    // line, yet nothing to draw a bar for.
    midi.AddTrack().Tempo(0, 500000).EndOfTrack(96 * 4 * 40);
    int paints = frame_->View()->LastPaint().paints;
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("c.mid", midi.Build()))));
    ASSERT_EQ(doc_->TrackCount(), 1);
    QTRY_VERIFY(frame_->View()->LastPaint().paints > paints);
    // The empty view drew no background, so the total is 1 after the first paint with the file
    // loaded.
    EXPECT_EQ(frame_->View()->LastPaint().backgrounds, 1);
    EXPECT_TRUE(frame_->View()->LastPaint().bars.empty());
    // The file's one track is number 0, so track 1 does not exist and gets an empty rectangle.
    EXPECT_TRUE(frame_->View()->BarRect(1).isEmpty());
}

TEST_F(MainFrameTest, OpeningAnotherFileClearsTheBarsOfTheLastRender) {
    MakeBank();
    MakeFrame();
    ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(WriteSong("a.mid", Song(3, 8)))));
    // After a render: a song that was never rendered, and the rendered song opened again.
    const std::string next[] = {WriteSong("b.mid", Song(2, 4)), files_.File("a.mid")};
    for (const std::string& path : next) {
        SCOPED_TRACE(path);
        Act(kCmdGo)->trigger();
        // Makes sure that there is progress to clear; otherwise the zeros checked below would
        // prove nothing.
        ASSERT_GT(doc_->ProgressOf(1), 0u);
        QTRY_VERIFY(!frame_->View()->LastPaint().bars.empty());
        const int paints = frame_->View()->LastPaint().paints;
        ASSERT_TRUE(frame_->OpenDocumentFile(QString::fromStdString(path)));
        // Goes through all 64 track numbers and not just those of the new song, so a value left by
        // a longer song is found too.
        for (int t = 0; t < 64; ++t)
            EXPECT_EQ(doc_->ProgressOf(t), 0u) << t;
        QTRY_VERIFY(frame_->View()->LastPaint().paints > paints);
        EXPECT_GT(frame_->View()->LastPaint().backgrounds, 0);
        EXPECT_TRUE(frame_->View()->LastPaint().bars.empty());
    }
}

// The View menu shows the four switches as check marks (no picture in place of the mark).
TEST_F(MainFrameTest, ViewMenuShowsItsSwitchesAsCheckMarks) {
    // initStyleOption is protected in QMenu; the using declaration makes it callable here. It
    // fills in the option from which the style draws a menu item, so the test can read how an item
    // would look without comparing pixels.
    struct MenuProbe : QMenu {
        using QMenu::initStyleOption;
    };
    MakeFrame();
    QMenu* view = nullptr;
    for (QAction* a : frame_->menuBar()->actions())
        if (a->text() == QStringLiteral("&View")) view = a->menu();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->actions().size(), 4);
    // Turns Sound on where the machine allows it, so that its item is checked in the checked state
    // too.
    if (doc_->RealtimePossible() && !doc_->SoundOn()) Act(kCmdSound)->trigger();
    MenuProbe probe;
    for (QAction* a : view->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        QStyleOptionMenuItem option;
        probe.initStyleOption(&option, a);
        // NonExclusive is a check mark of its own, as opposed to the round mark of an exclusive
        // group.
        EXPECT_EQ(option.checkType, QStyleOptionMenuItem::NonExclusive);
        EXPECT_EQ(option.checked, a->isChecked());
        // The menu item has no icon even where the action has one; the loop below shows that
        // Progress and Sound still carry theirs.
        EXPECT_TRUE(option.icon.isNull());
    }
    // The toolbar keeps the pictures of Progress and Sound.
    for (int id : {kCmdProgress, kCmdSound}) {
        EXPECT_NE(frame_->ToolBar()->widgetForAction(Act(id)), nullptr) << id;
        EXPECT_FALSE(Act(id)->icon().isNull()) << id;
    }
}

// The cache pane keeps its width in narrow and wide windows; a text longer than the pane is
// cut short with an ellipsis and shown whole in its tool tip.
TEST_F(MainFrameTest, CachePaneKeepsItsWidthAndElidesItsText) {
    MakeFrame();
    QFont large = frame_->font();
    large.setPixelSize(20); // the status text then needs far more than 330 pixels
    frame_->setFont(large);
    // The document supplies the whole text, which the tool tip must repeat and the pane must begin
    // with.
    const QString full = QString::fromStdString(doc_->StatusText());
    ASSERT_TRUE(full.startsWith(QStringLiteral("Cache in use ")));
    for (int width : {480, 900, 1600}) {
        SCOPED_TRACE(width);
        frame_->resize(width, 500);
        // The layout may settle a few passes after the resize, so the width is waited for.
        QTRY_COMPARE(frame_->CachePane()->width(), CMainFrame::kCachePaneWidth);
        ui::ElidedLabel* pane = frame_->CachePane();
        const QString shown = pane->text();
        EXPECT_EQ(pane->toolTip().toStdString(), full.toStdString());
        // U+2026 is the ellipsis, a single character. With it chopped off, the rest must be an
        // unchanged beginning of the full text.
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
        // Measured in the pane's own font, the shortened text has to fit inside the pane's
        // margins.
        EXPECT_LE(QFontMetrics(pane->font()).horizontalAdvance(shown),
                  pane->contentsRect().width());
    }
}

TEST_F(MainFrameTest, AboutBoxShowsNameAndVersion) {
    MakeFrame();
    ui::CAboutDlg about(frame_.get());
    // show() returns at once, where exec() would hold the test in the dialog's own loop until
    // somebody closed it.
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Harmolith"));
    QStringList texts;
    bool icon = false;
    // Gathers texts and pictures from all labels, so the box may use one label for the icon and
    // others for name and version. Labels without text are left out of the list.
    for (QLabel* l : about.findChildren<QLabel*>()) {
        if (!l->text().isEmpty()) texts << l->text();
        icon |= !l->pixmap().isNull();
    }
    EXPECT_EQ(texts, (QStringList{"Harmolith", "Version 1.0 beta"}));
    EXPECT_TRUE(icon);
    QList<QPushButton*> buttons = about.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // OK closes the box through accept, which sets this result.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
} // namespace hx::test
