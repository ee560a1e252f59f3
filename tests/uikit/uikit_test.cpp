// The shared dialog kit: the field exchange (parsing of the number fields, the standard
// messages, the failed field keeping the focus with its text selected), the recent-file
// list and the help launcher.
#include "qt_test.h"

#include "uikit/recent_files.h"

#include "uikit/field_exchange.h"
#include "uikit/help_launcher.h"
#include "uikit/help_window.h"
#include "uikit/parented_prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QUrl>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <thread>

namespace hx::test {
namespace {

using ui::FieldExchange;

// Adds nothing to QtTest. The recorded prompts in prompts_ and the temporary files in files_ come
// from that base, which is why the recent-file, help and message-box tests below use this fixture
// as well.
class FieldExchangeTest : public QtTest {};

// Stands in for the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot: setUrlHandler is given the name "Open" as a string and finds the method
    // through the meta-object, so renaming it here without changing the string breaks the help
    // test at run time, not at compile time.
    void Open(const QUrl& url) { opened << url; }
};

// Runs each text through both parsers, since the same text can suit one type and not the other. A
// refusal is an empty optional, so 0 stays a valid result.
TEST_F(FieldExchangeTest, ParsesWholeNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<int> asInt;
        std::optional<uint32_t> asUnsigned;
    };
    // The large numbers sit on either side of the type limits: 2147483648 is one more than an int
    // holds and still fits uint32_t, while 4294967296 is one too many for both. "-12" must be
    // refused as unsigned, not wrapped round. Blanks around the number are accepted, blanks inside
    // it are not.
    const Case cases[] = {
        {"0", 0, 0u},
        {"  42 ", 42, 42u},
        {"+7", 7, 7u},
        {"-12", -12, std::nullopt},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"4294967295", std::nullopt, 4294967295u},
        {"4294967296", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"+-3", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ui::ParseInt(QString::fromLatin1(c.text)), c.asInt);
        EXPECT_EQ(ui::ParseUnsigned(QString::fromLatin1(c.text)), c.asUnsigned);
    }
}

// Each case reads one edit through the exchange call named by its kind, then a second, valid edit.
// The second one shows whether reading went on or stopped at the failure.
TEST_F(FieldExchangeTest, BadFieldShowsTheStandardMessageAndKeepsTheFocus) {
    enum Kind { Int, IntRange, Unsigned, UnsignedRange, Number };
    struct Case {
        Kind kind;
        const char* text;
        const char* message; // "" when the field is accepted
        double value;
    };
    const Case cases[] = {
        {Int, "x", "Please enter an integer.", 0},
        {Int, "-40", "", -40},
        {IntRange, "128", "Please enter an integer between 0 and 127.", 0},
        {IntRange, "-1", "Please enter an integer between 0 and 127.", 0},
        {IntRange, "127", "", 127},
        {Unsigned, "-1", "Please enter a positive integer.", 0},
        {Unsigned, "abc", "Please enter a positive integer.", 0},
        {Unsigned, "8000000", "", 8000000},
        {UnsignedRange, "0", "Please enter an integer between 1 and 10.", 0},
        {Number, "1e9", "Please enter a number between -1.5 and 2.5.", 0},
        {Number, "pitch", "Please enter a number.", 0},
        {Number, "2.25", "", 2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder belongs to the fixture and outlives the loop pass, so without this the
        // message of an earlier case would be compared again.
        prompts_.Clear();
        QWidget dialog;
        auto* other = new QLineEdit(QStringLiteral("5"), &dialog);
        auto* edit = new QLineEdit(QString::fromLatin1(c.text), &dialog);
        FieldExchange dx(FieldExchange::Direction::FromControls);
        // 99 differs from the 5 in the other edit, so the value afterwards tells whether that edit
        // was read: 99 after a failure, 5 after an accepted field.
        int i = 0, untouched = 99;
        uint32_t u = 0;
        double d = 0;
        switch (c.kind) {
        case Int:
            dx.Int(edit, i);
            break;
        case IntRange:
            dx.Int(edit, i, 0, 127);
            break;
        case Unsigned:
            dx.Unsigned(edit, u);
            break;
        case UnsignedRange:
            dx.Unsigned(edit, u, 1, 10);
            break;
        case Number:
            dx.Number(edit, d, -1.5, 2.5);
            break;
        }
        dx.Int(other, untouched); // a field after a failed one is not read
        if (*c.message) {
            ASSERT_EQ(prompts_.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(prompts_.Entries()[0].icon, Icon::Exclamation);
            EXPECT_TRUE(dx.Failed());
            EXPECT_EQ(dx.FailedField(), edit);
            // The dialog is never shown, so no widget has the real keyboard focus; focusWidget()
            // still names the child that setFocus was last called on.
            EXPECT_EQ(dialog.focusWidget(), edit);
            EXPECT_EQ(edit->selectedText(), edit->text());
            EXPECT_EQ(untouched, 99);
        } else {
            EXPECT_TRUE(prompts_.Texts().empty());
            EXPECT_FALSE(dx.Failed());
            // A case writes at most one of the three variables and the others keep their 0, so the
            // sum is the value read: for "2.25" it is 0 + 0 + 2.25.
            EXPECT_EQ(i + double(u) + d, c.value);
            EXPECT_EQ(untouched, 5);
        }
    }
}

// The same four calls run in both directions; only the Direction given to the constructor decides
// whether a variable fills its control or is filled from it.
TEST_F(FieldExchangeTest, ValuesGoToTheControlsAndBack) {
    QWidget dialog;
    auto* text = new QLineEdit(&dialog);
    auto* number = new QLineEdit(&dialog);
    auto* box = new QCheckBox(&dialog);
    auto* a = new QRadioButton(&dialog);
    auto* b = new QRadioButton(&dialog);
    auto* c = new QRadioButton(&dialog);
    std::string path = "/music/song.wav";
    // The check box is exchanged as an int of 0 or 1, the radio group as an index into the list
    // passed to Radio, so method 2 means the third button, c.
    int level = -6, stereo = 1, method = 2;

    FieldExchange load(FieldExchange::Direction::ToControls);
    load.Text(text, path);
    load.Int(number, level);
    load.Check(box, stereo);
    load.Radio({a, b, c}, method);
    EXPECT_EQ(text->text(), QStringLiteral("/music/song.wav"));
    EXPECT_EQ(number->text(), QStringLiteral("-6"));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(c->isChecked());

    text->setText(QStringLiteral("other.wav"));
    number->setText(QStringLiteral("12"));
    box->setChecked(false);
    // The three buttons share a parent and are auto-exclusive by default, so checking a also
    // unchecks c, and the group reads back as index 0.
    a->setChecked(true);
    FieldExchange save(FieldExchange::Direction::FromControls);
    save.Text(text, path);
    save.Int(number, level);
    save.Check(box, stereo);
    save.Radio({a, b, c}, method);
    EXPECT_FALSE(save.Failed());
    EXPECT_EQ(path, "other.wav");
    EXPECT_EQ(level, 12);
    EXPECT_EQ(stereo, 0);
    EXPECT_EQ(method, 0);
}

TEST_F(FieldExchangeTest, RecentFilesKeepTheNewestFourInTheProfile) {
    ui::RecentFiles recent("Hx", 4);
    recent.Load();
    EXPECT_TRUE(recent.Files().isEmpty());
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid", "e.mid", "c.mid"})
        recent.Add(QString::fromStdString(files_.File(name)));
    // Cuts each path down to the part after its last slash, because the temporary folder differs
    // from run to run.
    auto names = [](const ui::RecentFiles& r) {
        QStringList n;
        for (const QString& f : r.Files())
            n << f.section(QLatin1Char('/'), -1);
        return n;
    };
    EXPECT_EQ(names(recent), (QStringList{"c.mid", "e.mid", "d.mid", "b.mid"}));
    recent.Remove(QString::fromStdString(files_.File("e.mid")));

    // A second object under the same name sees the list without any save call on the first, so
    // both Add and Remove must have stored their change by the time they return.
    ui::RecentFiles again("Hx", 4);
    again.Load();
    EXPECT_EQ(names(again), (QStringList{"c.mid", "d.mid", "b.mid"}));
    // The index counts from 0 and the shown number from 1. The ampersand before the digit makes it
    // the menu shortcut, so one inside the path has to be doubled to appear as itself.
    EXPECT_EQ(ui::RecentFiles::MenuText(1, QStringLiteral("/x/R&B.mid")),
              QStringLiteral("&2 /x/R&&B.mid"));
}

TEST_F(FieldExchangeTest, RecentFileMenuItemsShowTheListAndHideTheRest) {
    ui::RecentFiles recent("Hxed", 4);
    recent.Load();
    QAction items[4];
    QList<QAction*> list = {&items[0], &items[1], &items[2], &items[3]};
    recent.UpdateMenuItems(list);
    // With an empty list the first item stays visible but disabled as a placeholder, while the
    // other items are hidden.
    EXPECT_EQ(items[0].text(), QStringLiteral("Recent File"));
    EXPECT_FALSE(items[0].isEnabled());
    EXPECT_TRUE(items[0].isVisible());
    EXPECT_FALSE(items[1].isVisible());
    recent.Add(QString::fromStdString(files_.File("a.pat")));
    recent.Add(QString::fromStdString(files_.File("b.pat")));
    recent.UpdateMenuItems(list);
    // The file added last comes first, so b.pat takes item 0 and a.pat item 1. The tool tip holds
    // the plain path, without the number and the doubled ampersands of the menu text.
    EXPECT_EQ(items[0].text(), ui::RecentFiles::MenuText(0, recent.Files()[0]));
    EXPECT_TRUE(items[0].isEnabled());
    EXPECT_EQ(items[0].toolTip(), QString::fromStdString(files_.File("b.pat")));
    EXPECT_TRUE(items[1].isVisible() && items[1].isEnabled());
    EXPECT_FALSE(items[2].isVisible());
    EXPECT_FALSE(items[3].isVisible());
}

// Goes through three outcomes in turn: no guide in the program folder, a guide handed to the
// desktop's browser, and a guide shown in the program's own window.
TEST_F(FieldExchangeTest, HelpOpensTheGuideOrSaysItFailed) {
    UrlRecorder browser;
    // While this handler is set, QDesktopServices passes file URLs to the recorder, so no real
    // browser starts during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
    const char* old = std::getenv("HARMOLITH_PROGRAM_DIR");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::string keep = old ? old : "";
    TempFolder program;
    setenv("HARMOLITH_PROGRAM_DIR", program.Path().c_str(), 1);

    // The new program folder is still empty, so there is no page to open: the launcher must report
    // that and not send the browser a dead address.
    EXPECT_FALSE(ui::LaunchHelp());
    EXPECT_EQ(prompts_.Texts(), std::vector<std::string>{"Failed to launch help."});
    EXPECT_TRUE(browser.opened.isEmpty());

    std::filesystem::create_directories(program.File("help"));
    WriteFile(program.File("help/index.html"), "<html></html>");
    prompts_.Clear();
    EXPECT_TRUE(ui::LaunchHelp(QStringLiteral("index.html"), QStringLiteral("topics")));
    EXPECT_TRUE(prompts_.Texts().empty());
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toLocalFile(),
              QString::fromStdString(program.File("help/index.html")));
    EXPECT_EQ(browser.opened[0].fragment(), QStringLiteral("topics"));

    // Needed before the last part, which would otherwise still reach the recorder and never get as
    // far as the help window.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // A desktop with no browser for the page (no launcher on the path): the guide opens in
    // the program's own help window, at the anchor, with no message.
    WriteFile(
        program.File("help/index.html"),
        "<html><body><h1>Guide</h1><p>First page.</p><h2 id=\"topics\">Topics</h2></body></html>");
    const char* oldPath = std::getenv("PATH");
    std::string keepPath = oldPath ? oldPath : "";
    TempFolder nothing;
    setenv("PATH", nothing.Path().c_str(), 1);
    prompts_.Clear();
    EXPECT_TRUE(ui::LaunchHelp(QStringLiteral("index.html"), QStringLiteral("topics")));
    // Put back before the checks, because a failing ASSERT leaves the test at once and later tests
    // would then run with the empty search path.
    setenv("PATH", keepPath.c_str(), 1);
    EXPECT_TRUE(prompts_.Texts().empty());
    // An ASSERT, not an EXPECT, since the next lines use the pointer.
    ASSERT_NE(ui::HelpWindow(), nullptr);
    EXPECT_TRUE(ui::HelpWindow()->isVisible());
    EXPECT_EQ(ui::HelpBrowser()->source().toLocalFile(),
              QString::fromStdString(program.File("help/index.html")));
    EXPECT_TRUE(ui::HelpBrowser()->toPlainText().contains(QStringLiteral("First page.")));
    ui::HelpWindow()->close();
    setenv("HARMOLITH_PROGRAM_DIR", keep.c_str(), 1);
}

// Message boxes are centred on the program's window: the main window, or the modal dialog
// in front of it; a message raised on another thread goes to the prompts underneath.
TEST_F(FieldExchangeTest, MessageBoxesBelongToTheMainWindowOrTheDialogInFront) {
    // Takes the place of the prompts that ParentedPrompts falls back on, so a message that opens
    // no box of its own can be seen here.
    RecordingPrompts underneath;
    ui::ParentedPrompts prompts(underneath, QStringLiteral("Caption"));
    QMainWindow main;
    main.show();
    QDialog dialog(&main);

    struct Seen {
        QWidget* parent = nullptr;
        QString caption, text;
    };
    // Answers the next message box with the given button once it is shown.
    auto answer = [](Seen& seen, QMessageBox::StandardButton button) {
        // Show and Ask block in the message box's own event loop, so the answer has to be queued
        // before they are called; the zero timer then fires inside that loop.
        QTimer::singleShot(0, [&seen, button] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    // Read before the click, which ends the box.
                    seen = {box->parentWidget(), box->windowTitle(), box->text()};
                    box->button(button)->click();
                }
        });
    };
    Seen seen;
    answer(seen, QMessageBox::Ok);
    prompts.Show("Over the main window", Icon::Information);
    EXPECT_EQ(seen.parent, &main);
    EXPECT_EQ(seen.caption.toStdString(), "Caption");
    EXPECT_EQ(seen.text.toStdString(), "Over the main window");

    // Starts as a value the No button cannot give, so the check below fails if Ask never ran.
    Answer got = Answer::Ok;
    // Runs inside the loop of dialog.exec(), when the dialog is the modal window in front. Ask
    // opens a further loop in which the queued answer presses No; reject() then lets exec()
    // return.
    QTimer::singleShot(0, [&] {
        answer(seen, QMessageBox::No);
        got = prompts.Ask("Over the dialog?", Buttons::YesNo, Icon::Question);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(seen.parent, &dialog);
    EXPECT_EQ(got, Answer::No);

    std::thread other([&] { prompts.Show("From another thread", Icon::Exclamation); });
    // The GUI thread is blocked here and handles no events, so Show on the other thread must
    // finish without its help. Joining also makes it sound to read the recorded texts afterwards.
    other.join();
    EXPECT_EQ(underneath.Texts(), std::vector<std::string>{"From another thread"});
}

// A three-way question offers all three answers, whichever window the box is centred on.
TEST_F(FieldExchangeTest, MessageBoxOverTheMainWindowOffersYesNoAndCancel) {
    RecordingPrompts underneath;
    ui::ParentedPrompts prompts(underneath, QStringLiteral("Caption"));
    QMainWindow main;
    main.show();
    QMessageBox::StandardButtons offered;
    // Notes which buttons the box has before closing it, as the box is gone once Ask returns.
    QTimer::singleShot(0, [&offered] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                offered = box->standardButtons();
                // If Cancel is absent the box is closed by other means, so Ask can return and the
                // check on the offered buttons fails, where the test would otherwise hang.
                if (QAbstractButton* cancel = box->button(QMessageBox::Cancel))
                    cancel->click();
                else
                    box->close();
            }
    });
    EXPECT_EQ(prompts.Ask("Save the changes?", Buttons::YesNoCancel, Icon::Exclamation),
              Answer::Cancel);
    EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(underneath.Texts().empty());
}

} // namespace
} // namespace hx::test

#include "uikit_test.moc"
