// The splash picture shown when the editor starts: a borderless window the size of the
// picture (511 x 99), centred on the main window. It closes after 3.5 seconds or at the
// first key press or mouse button press anywhere in the program; the main window is then
// repainted. Without the picture no splash is shown.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace hx::ed {

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 3500;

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

} // namespace hx::ed
