// Draws the layer window and its dialogs into PNG files of a folder (the first argument):
// a window onto the default bank's layer file with a mapped keyboard, and each dialog.
#include "hxed/layer_form_view.h"
#include "hxed/layer_keyboard.h"
#include "hxed/layer_window.h"
#include "hxed/reparent_dialog.h"
#include "hxed/sample_list_item_dialog.h"
#include "hxed/save_layer_as_dialog.h"
#include "hxed/window_factory.h"

#include "objects/layer_doc.h"
#include "platform/system.h"
#include "uikit/qt_prompts.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// Shows the widget and lets Qt handle the pending layout and paint events before grabbing it. The
// widget stays visible afterwards. The path goes to standard output on success, and a failed write
// is reported on standard error.
bool Save(QWidget& widget, const QString& folder, const char* name) {
    widget.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Draws the next modal window (a message box) once it shows, then closes it.
void GrabNextModal(const QString& folder, const char* name, bool& ok) {
    // A message box runs its own event loop inside the call that opens it, so that call does not
    // return while the box is up. The zero timer fires within that loop. It must therefore be set
    // before the box is opened, and ok must outlive it because it is held by reference.
    QTimer::singleShot(0, [folder, name, &ok] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            std::fprintf(stderr, "no message box for %s\n", name);
            ok = false;
            return;
        }
        // Save stands first so that the picture is still written when an earlier one has failed;
        // the same order is used in main.
        ok = Save(*box, folder, name) && ok;
        // Closing the box ends its event loop and lets the call that opened it return.
        box->close();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // These prompts show real message boxes, which GrabNextModal needs in order to find a modal
    // window.
    hx::ui::QtPrompts prompts("Harmolith Object Editor");
    hx::ScopedPrompts installed(prompts);
    const QString folder = argc > 1 ? argv[1] : ".";
    QDir().mkpath(folder);
    hx::ed::ShellContext shell;
    shell.programFolder = hx::ProgramFolder();
    shell.layerFilePath = hx::JoinPath(shell.programFolder, "Hx.lay");
    shell.sampleRoot = [] { return std::string("/usr/share/sounds"); };
    auto window = hx::ed::CreateLayerWindow(shell.layerFilePath, shell);
    // Without a layer window there is nothing to draw, so the program ends with code 1 before any
    // picture.
    if (!window) return 1;
    auto* layerWindow = static_cast<hx::ed::LayerWindow*>(window.get());
    hx::ed::CLayerFormView* form = layerWindow->Form();
    form->SelectLayer("Piano Soft");
    QWidget* widget = window->Widget();
    widget->setWindowTitle("Hx.lay");
    widget->resize(1000, 560);
    widget->show();
    QApplication::processEvents();
    // The mouse rests on a key, so the sample under it is named.
    hx::ed::CLayerKeyboard* keyboard = form->Keyboard();
    // The point is 5 units right of the left edge of key 60 and 50 down, in the keyboard's own
    // drawing coordinates; ToWidget turns it into a widget position.
    const hx::ed::KeyRect c4 = hx::ed::KeyRectangle(60);
    const QPointF at = keyboard->ToWidget(QPointF(c4.left + 5, 50));
    QMouseEvent move(QEvent::MouseMove, at, keyboard->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the keyboard has handled it when the
    // window is grabbed.
    QApplication::sendEvent(keyboard, &move);
    bool ok = Save(*widget, folder, "layer_window.png");

    hx::ed::SampleItemValues item{"samples/piano_060.wav", "piano_060", -3, false, true};
    hx::ed::SampleListItemDialog sampleDialog(item, shell.sampleRoot);
    ok = Save(sampleDialog, folder, "layer_sample_item_dialog.png") && ok;
    hx::ed::SampleListItemDialog newDialog(hx::ed::SampleItemValues{}, shell.sampleRoot);
    ok = Save(newDialog, folder, "layer_sample_item_new.png") && ok;
    hx::ed::SaveLayerAsDialog saveAs("Piano Soft");
    ok = Save(saveAs, folder, "layer_save_as_dialog.png") && ok;
    hx::ed::ReparentDialog reparent;
    ok = Save(reparent, folder, "layer_reparent_dialog.png") && ok;
    QList<QMenu*> menus = window->KindMenus();
    for (int i = 0; i < menus.size(); ++i) {
        // The menus are shown as plain widgets and not popped up, so they are given their size
        // here.
        menus[i]->adjustSize();
        ok = Save(*menus[i], folder, i == 0 ? "layer_edit_menu.png" : "layer_reports_menu.png") &&
             ok;
    }
    // The question on switching layers with changes, and the count after reparenting.
    form->findChild<QLineEdit*>("id124")->setText("-3");
    // Set before SelectLayer, which stays inside the question until the box is closed.
    GrabNextModal(folder, "layer_question.png", ok);
    form->SelectLayer("Piano Bright");
    // This stands in for asking the user: it supplies both roots and returns true, so Reparent
    // goes on without a dialog of its own.
    layerWindow->askRoots = [](std::string& oldRoot, std::string& newRoot) {
        oldRoot = "samples/";
        newRoot = hx::JoinPath(hx::ProgramFolder(), "samples/");
        return true;
    };
    GrabNextModal(folder, "layer_reparent_count.png", ok);
    layerWindow->Reparent();
    return ok ? 0 : 1;
}
