// Draws the editor's real windows and saves them as PNG pictures: the main window with no
// document, with a patch window on the default bank (a patch selected, then one of its
// layers), a message box, the save question, Preferences, About and the splash picture.
// Usage: hxed_screenshots OUTPUT_FOLDER [PATCHES.pat]
#include "hxed/about_dialog.h"
#include "hxed/editor_app.h"
#include "hxed/main_window.h"
#include "hxed/patch_form.h"
#include "hxed/patch_frame.h"
#include "hxed/patch_tree_view.h"
#include "hxed/preferences_dialog.h"
#include "platform/prompts.h"
#include "platform/system.h"
#include "uikit/qt_prompts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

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
    QString bank = args.size() > 2
                       ? args[2]
                       : QString::fromStdString(hx::JoinPath(hx::ProgramFolder(), "Hx.pat"));
    QDir().mkpath(folder);

    hx::RecordingPrompts prompts;
    hx::ScopedPrompts installed(prompts);
    hx::ed::CEditorApp editor;
    editor.InitInstance({QStringLiteral("/Automation")}, false);
    hx::ed::CMainFrame& frame = editor.Frame();
    frame.resize(1100, 760);
    bool ok = Save(frame, folder, "hxed_main_empty.png");

    auto* window = dynamic_cast<hx::ed::CPatchFrame*>(frame.OpenDocumentFile(bank.toStdString()));
    if (!window) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(bank));
        return 1;
    }
    frame.Area()->currentSubWindow()->showMaximized();
    hx::ed::CPatchTreeView* tree = window->Tree();
    tree->setCurrentItem(tree->topLevelItem(0));
    ok &= Save(frame, folder, "hxed_patch_window.png");

    QTreeWidgetItem* layer = tree->topLevelItem(0)->child(0);
    if (layer) {
        tree->setCurrentItem(layer);
        layer->setExpanded(true);
    }
    ok &= Save(frame, folder, "hxed_patch_layer.png");

    // A message of the real code through the editor's message boxes: the default bank uses
    // every patch number, so New patch says so.
    {
        hx::ui::QtPrompts boxes(QString::fromLatin1(hx::ed::kCaption));
        hx::ScopedPrompts shown(boxes);
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                ok &= Save(*box, folder, "hxed_message.png");
                box->close();
            }
        });
        window->Action(hx::ed::kCmdNewPatch)->trigger();
    }

    // The question a modified document asks when its window closes, as the user sees it.
    QMessageBox question(QMessageBox::Warning, QString::fromLatin1(hx::ed::kCaption),
                         QStringLiteral("Save changes to Hx.pat?"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &frame);
    question.show();
    ok &= Save(question, folder, "hxed_save_question.png");
    question.hide();

    hx::ed::CPreferencesDlg preferences(&frame);
    preferences.SetValues(editor.SampleRoot(), editor.MinimumLoop());
    preferences.show();
    ok &= Save(preferences, folder, "hxed_preferences.png");
    preferences.hide();

    hx::ed::CAboutDlg about(&frame);
    about.show();
    ok &= Save(about, folder, "hxed_about.png");
    about.hide();

    QLabel splash;
    splash.setPixmap(hx::ed::EditorSplashPicture());
    splash.adjustSize();
    ok &= Save(splash, folder, "hxed_splash.png");
    for (const std::string& text : prompts.Texts())
        std::fprintf(stderr, "message: %s\n", text.c_str());
    return ok ? 0 : 1;
}
