// The splash picture shown when the program starts: a borderless window the size of the
// picture, centred on the main window. It goes away after 3.5 seconds or at the first
// key press or mouse button press anywhere in the program; the main window is then
// repainted.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace hx::ui {

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 3500;

    // Shows the splash over owner; returns null when the picture cannot be drawn.
    static CSplashWnd* ShowSplashScreen(QWidget* owner);
    ~CSplashWnd() override;

    void HideSplashScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CSplashWnd(QWidget* owner, QPixmap picture);

    QWidget* owner_;
    QPixmap picture_;
    int timer_ = 0;
};

} // namespace hx::ui
