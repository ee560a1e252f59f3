// Draws the renderer's real windows and saves them as PNG pictures: the main window as the
// program starts (on a real display with the screen around it), with a song at three
// window sizes, before, during and after a render, each settings page as
// the Settings command opens the sheet, the help window, the About box and every message
// box a user would see on the way (the statistics among them), as the program shows it.
// On a real display (xcb) each message box is also taken with the screen around it, so
// that its place over the main window shows.
// Usage: hx_screenshots OUTPUT_FOLDER [SONG.mid]
#include "engine/tovo_doc.h"
#include "hx/about_dialog.h"
#include "hx/command_ids.h"
#include "hx/main_frame.h"
#include "hx/parameter_sheet.h"
#include "hx/pictures.h"
#include "hx/tovo_app.h"
#include "hx/tovo_view.h"
#include "platform/prompts.h"
#include "platform/system.h"
#include "uikit/help_window.h"
#include "uikit/parented_prompts.h"
#include "uikit/qt_prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString folder;
bool ok = true;

void Save(QWidget& w, const QString& name) {
    QApplication::processEvents();
    QString path = folder + QLatin1Char('/') + name;
    bool saved = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    ok &= saved;
}

// The whole screen, where the platform can take it (not offscreen).
void SaveScreen(const QString& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) return;
    QString path = folder + QLatin1Char('/') + name;
    std::fprintf(stderr, "%s %s\n", shot.save(path) ? "wrote" : "FAILED", qPrintable(path));
}

// Watches for the windows that appear inside modal loops: each message box is taken and
// then answered with its default button, as a user pressing Enter would; a settings sheet
// is handed to the waiting step once it is shown.
class Watcher {
public:
    Watcher() {
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    void OnSheet(std::function<void(hx::ui::CParameterSheet&)> step) { sheetStep_ = step; }
    int Messages() const { return messages_; }

private:
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            QString name = box->text().startsWith(QLatin1String("Elapsed:"))
                               ? QStringLiteral("statistics")
                               : QStringLiteral("message_%1").arg(++messages_);
            std::fprintf(stderr, "message box: %s\n", qPrintable(box->text()));
            Save(*box, name + QStringLiteral(".png"));
            SaveScreen(name + QStringLiteral("_screen.png"));
            QAbstractButton* answer = box->defaultButton();
            if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
            if (answer) answer->click();
            return;
        }
        if (!sheetStep_) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<hx::ui::CParameterSheet*>(w);
                sheet && sheet->isVisible()) {
                auto step = std::move(sheetStep_);
                sheetStep_ = nullptr;
                step(*sheet);
                return;
            }
    }

    QTimer timer_;
    int messages_ = 0;
    std::function<void(hx::ui::CParameterSheet&)> sheetStep_;
};

// A quarter into the render the view shows the sample cache for a while; halfway
// through, the bars are growing.
void Render(hx::CTovoDoc& doc, hx::ui::CMainFrame& frame) {
    enum { kBars, kCache, kCacheShot, kHalf } stage = kBars;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!doc.Busy() || doc.EndSample() <= doc.StartSample()) return;
        uint32_t done = 0;
        for (int t = 1; t < doc.TrackCount(); ++t)
            done = std::max(done, doc.ProgressOf(t));
        double part = double(done - doc.StartSample()) / (doc.EndSample() - doc.StartSample());
        if (stage == kBars && part >= 0.2) {
            frame.Action(hx::kCmdProgress)->trigger();
            stage = kCache;
        } else if (stage == kCache && part >= 0.3 && frame.View()->LastPaint().listing) {
            Save(frame, "main_cache.png");
            frame.Action(hx::kCmdProgress)->trigger();
            stage = kCacheShot;
        } else if (stage == kCacheShot && part >= 0.5) {
            Save(frame, "main_during.png");
            stage = kHalf;
        }
    });
    probe.start();
    frame.Action(hx::kCmdGo)->trigger();
    probe.stop();
    if (stage != kHalf) std::fprintf(stderr, "the render ended before its middle was seen\n");
}

} // namespace

int main(int argc, char** argv) {
    // The pictures never touch the user's own settings.
    QTemporaryDir config;
    setenv("HARMOLITH_CONFIG_DIR", qPrintable(config.path()), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harmolith"));
    QApplication::setWindowIcon(hx::ui::PictureIcon(QStringLiteral("harmolith")));
    QStringList args = QApplication::arguments();
    folder = args.size() > 1 ? args[1] : QStringLiteral("screenshots");
    QString song = args.size() > 2
                       ? args[2]
                       : QString::fromStdString(hx::JoinPath(hx::ProgramFolder(), "demo.mid"));
    QDir().mkpath(folder);

    // The prompts the program itself installs: real message boxes over the main window.
    hx::ui::QtPrompts boxes(QStringLiteral("Harmolith"));
    hx::ui::ParentedPrompts prompts(boxes, QStringLiteral("Harmolith"));
    hx::ScopedPrompts installed(prompts);
    Watcher watcher;

    // Started as from automation (no splash picture), with the song on the command line:
    // the program shows the command line in a message and opens no file from it.
    hx::ui::CTovoApp renderer;
    if (!renderer.InitInstance({QStringLiteral("-Automation"), song})) return 1;
    hx::CTovoDoc& doc = renderer.Document();
    hx::ui::CMainFrame& frame = renderer.Frame();
    SaveScreen("main_first_screen.png");
    Save(frame, "main_empty.png");

    if (!frame.OpenDocumentFile(song)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(song));
        return 1;
    }
    const QSize sizes[] = {{640, 480}, {1000, 720}, {1260, 860}};
    for (QSize size : sizes) {
        frame.resize(size);
        Save(frame, QStringLiteral("main_%1x%2.png").arg(size.width()).arg(size.height()));
    }
    frame.resize(1000, 720);
    doc.SetOutputPath(QDir(config.path()).filePath("render.wav").toStdString());
    Save(frame, "main_before.png");
    Render(doc, frame);
    Save(frame, "main_after.png");

    // The View menu with its four switches (Progress switched on to show a check mark).
    frame.Action(hx::kCmdProgress)->trigger();
    for (QAction* a : frame.menuBar()->actions())
        if (QMenu* menu = a->menu(); menu && a->text() == QLatin1String("&View")) {
            menu->popup(frame.mapToGlobal(frame.menuBar()->actionGeometry(a).bottomLeft()));
            Save(*menu, "menu_view.png");
            menu->hide();
        }
    frame.Action(hx::kCmdProgress)->trigger();

    // The sheet as the Settings command opens it (with any message on the way).
    watcher.OnSheet([](hx::ui::CParameterSheet& sheet) {
        Save(sheet, "settings_opening.png");
        SaveScreen("settings_opening_screen.png");
        const char* pages[] = {"settings_files.png", "settings_tracks.png", "settings_range.png",
                               "settings_constants.png", "settings_midi_view.png"};
        for (int i = 0; i < 5; ++i) {
            sheet.SetActivePage(i);
            Save(sheet, pages[i]);
        }
        sheet.reject();
    });
    frame.Action(hx::kCmdSettings)->trigger();

    // Help: the desktop's browser, or the program's own help window.
    frame.Action(hx::ui::kIdHelpContents)->trigger();
    if (QWidget* help = hx::ui::HelpWindow(); help && help->isVisible()) {
        Save(*help, "help_window.png");
        help->close();
    }

    hx::ui::CAboutDlg about(&frame);
    about.show();
    Save(about, "about.png");
    about.hide();

    QLabel splash;
    splash.setPixmap(hx::ui::SplashPicture());
    splash.adjustSize();
    Save(splash, "splash.png");
    std::fprintf(stderr, "%d message boxes besides the statistics\n", watcher.Messages());
    return ok ? 0 : 1;
}
