// Draws the renderer's real windows offscreen and saves them as PNG pictures: the main
// window before, during and after a render of the demo song, each settings page, the
// statistics message and the About box. Usage: hx_screenshots OUTPUT_FOLDER [SONG.mid]
#include "engine/tovo_doc.h"
#include "hx/about_dialog.h"
#include "hx/command_ids.h"
#include "hx/main_frame.h"
#include "hx/parameter_sheet.h"
#include "hx/pictures.h"
#include "hx/tovo_view.h"
#include "platform/prompts.h"
#include "platform/system.h"
#include "uikit/recent_files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

bool Save(QWidget& w, const QString& folder, const QString& name) {
    QApplication::processEvents();
    QString path = folder + QLatin1Char('/') + name;
    bool ok = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // The pictures never touch the user's own settings.
    QTemporaryDir config;
    setenv("HARMOLITH_CONFIG_DIR", qPrintable(config.path()), 1);
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    QString folder = args.size() > 1 ? args[1] : QStringLiteral("screenshots");
    QString song = args.size() > 2
                       ? args[2]
                       : QString::fromStdString(hx::JoinPath(hx::ProgramFolder(), "demo.mid"));
    QDir().mkpath(folder);

    hx::RecordingPrompts prompts;
    hx::ScopedPrompts installed(prompts);
    hx::ui::RecentFiles recent("Hx", hx::ui::kRecentFileCount);
    hx::CTovoDoc doc;
    hx::ui::CMainFrame frame(doc, recent);
    frame.resize(1000, 720);
    frame.show();
    bool ok = Save(frame, folder, "main_empty.png");

    if (!frame.OpenDocumentFile(song)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(song));
        return 1;
    }
    doc.SetOutputPath(QDir(config.path()).filePath("demo.wav").toStdString());
    ok &= Save(frame, folder, "main_before.png");

    // A quarter into the render the view shows the sample cache for a while; halfway
    // through, the bars are growing.
    enum { kBars, kCache, kCacheShot, kHalf, kDone } stage = kBars;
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
            ok &= Save(frame, folder, "main_cache.png");
            frame.Action(hx::kCmdProgress)->trigger();
            stage = kCacheShot;
        } else if (stage == kCacheShot && part >= 0.5) {
            ok &= Save(frame, folder, "main_during.png");
            stage = kHalf;
        }
    });
    probe.start();
    frame.Action(hx::kCmdGo)->trigger();
    probe.stop();
    if (stage != kHalf) std::fprintf(stderr, "the render ended before its middle was seen\n");
    ok &= Save(frame, folder, "main_after.png");

    QString stats;
    for (const std::string& t : prompts.Texts())
        stats = QString::fromStdString(t);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Harmolith"), stats, QMessageBox::Ok,
                    &frame);
    box.show();
    ok &= Save(box, folder, "statistics.png");
    box.hide();

    hx::ui::CParameterSheet sheet(doc, &frame);
    sheet.show();
    const char* pages[] = {"settings_files.png", "settings_tracks.png", "settings_range.png",
                           "settings_constants.png", "settings_midi_view.png"};
    for (int i = 0; i < 5; ++i) {
        sheet.SetActivePage(i);
        ok &= Save(sheet, folder, pages[i]);
    }
    sheet.reject();

    hx::ui::CAboutDlg about(&frame);
    about.show();
    ok &= Save(about, folder, "about.png");
    about.hide();

    QLabel splash;
    splash.setPixmap(hx::ui::SplashPicture());
    splash.adjustSize();
    ok &= Save(splash, folder, "splash.png");
    return ok ? 0 : 1;
}
