/*
 * The renderer's main window, with the About box its menu opens.
 */
#pragma once

#include <QMainWindow>

namespace hx::ui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    void ShowAbout();
};

} // namespace hx::ui
