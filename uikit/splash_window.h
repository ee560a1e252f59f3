// The splash picture a program shows when it starts: a borderless window the size of the
// picture, centred on the main window. It goes away after 3.5 seconds or at the first
// key press or mouse button press anywhere in the program; the main window is then
// repainted. Both programs show theirs unless started for automation or embedding.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace hx::ui {

// False when the program's arguments hold an automation or embedding flag ("-Automation",
// "/Embedding", any case).
bool SplashWanted(const QStringList& arguments);

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 3500;

    // Shows the picture over owner; returns null when the picture is null.
    static CSplashWnd* ShowSplashScreen(QWidget* owner, QPixmap picture);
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
