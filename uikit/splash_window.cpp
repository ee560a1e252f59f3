/*
 * Builds a short-lived window that watches the whole application's events to know when to leave.
 * The constructor arms two triggers, a timer and a filter on qApp, and both end in
 * HideSplashScreen, which disarms them before closing the window. Closing also deletes it, so a
 * pointer from ShowSplashScreen must not be used after that.
 */
#include "uikit/splash_window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace hx::ui {

bool SplashWanted(const QStringList& arguments) {
    for (const QString& a : arguments) {
        QString flag = a;
        // Strips every leading dash and slash, so "--Automation" matches too.
        while (flag.startsWith(QLatin1Char('-')) || flag.startsWith(QLatin1Char('/')))
            flag.remove(0, 1);
        if (flag.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0 ||
            flag.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

CSplashWnd* CSplashWnd::ShowSplashScreen(QWidget* owner, QPixmap picture) {
    if (picture.isNull()) return nullptr;
    auto* splash = new CSplashWnd(owner, picture);
    splash->show();
    return splash;
}

CSplashWnd::CSplashWnd(QWidget* owner, QPixmap picture)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(owner), picture_(std::move(picture)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SplashWindow"));
    QSize size = picture_.deviceIndependentSize().toSize();
    setFixedSize(size);
    QRect around = owner_ && owner_->isVisible() ? owner_->frameGeometry()
                   : screen()                    ? screen()->availableGeometry()
                                                 : QRect(QPoint(0, 0), size);
    // An area of 1000 by 800 at the origin has its centre at (499, 399), so a 400 by 300 picture
    // goes to (299, 249).
    move(around.center() - QPoint(size.width() / 2, size.height() / 2));
    qApp->installEventFilter(this);
    timer_ = startTimer(kShowMilliseconds);
}

CSplashWnd::~CSplashWnd() {
    qApp->removeEventFilter(this);
}

void CSplashWnd::HideSplashScreen() {
    if (timer_) killTimer(timer_);
    timer_ = 0;
    qApp->removeEventFilter(this);
    // Deletion waits for the event loop, so owner_ can still be read below.
    close();
    if (owner_) owner_->update();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        HideSplashScreen();
        // The event is not consumed, so the key or click still reaches its target.
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) HideSplashScreen();
}

} // namespace hx::ui
