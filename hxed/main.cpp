// The object editor. Its windows for patches, layers and samples are still to come; for
// now it opens its main window with the About box.
#include "uikit/qt_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    hx::ui::QtPrompts prompts("Harmolith Object Editor");
    hx::ScopedPrompts installed(prompts);
    QMainWindow window;
    window.setWindowTitle("Harmolith Object Editor");
    QMenu* help = window.menuBar()->addMenu("&Help");
    help->addAction("&About Hxed...", &window, [&window] {
        QMessageBox::about(&window, "About Hxed",
                           "Hxed, the Harmolith object editor for patches, layers and samples.");
    });
    auto* label = new QLabel("Patch, layer and sample windows are not available yet.");
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
