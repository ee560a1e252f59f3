/*
 * Creates the QApplication first, since widgets need one, then the prompts and the window, and
 * runs the event loop.
 */
#include "renderer/ui/main_window.h"
#include "uikit/qt_prompts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hx::ui::QtPrompts prompts("Hx");
    hx::ScopedPrompts installed(prompts);
    hx::ui::MainWindow window;
    window.show();
    return app.exec();
}
