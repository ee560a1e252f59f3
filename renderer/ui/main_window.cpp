/*
 * Builds the main window with its title, its starting size and a Help menu whose one entry opens
 * the About box.
 */
#include "renderer/ui/main_window.h"

#include <QMenuBar>
#include <QMessageBox>

namespace hx::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Untitled - Hx");
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About Hx...", this, &MainWindow::ShowAbout);
    resize(800, 600);
}

void MainWindow::ShowAbout() {
    QMessageBox::about(this, "About Hx", "Hx, the Harmolith renderer");
}

} // namespace hx::ui
