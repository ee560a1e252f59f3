/*
 * Keeps a single top-level window holding a text browser, built at the first request and reused
 * afterwards. Both are held by guarded pointers that turn null when the widgets are destroyed, so
 * a later request can build a new pair.
 */
#include "uikit/help_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace hx::ui {
namespace {

QPointer<QWidget> window;
QPointer<QTextBrowser> browser;

void Create() {
    window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HelpWindow"));
    // An open help window must not keep the application running once its other windows are closed.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    QString name = QApplication::applicationName();
    window->setWindowTitle(name.isEmpty() ? QStringLiteral("Help")
                                          : name + QStringLiteral(" Help"));
    browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    browser->setOpenExternalLinks(true); // web links go to the desktop, pages stay here
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    QSize size(760, 640);
    // On a screen with 800 x 600 available, the window becomes 760 x 552.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    window->resize(size);
}

} // namespace

void ShowHelpWindow(const QUrl& page) {
    if (!window) Create();
    QUrl file = page;
    // Compared without its fragment, a page already loaded is not loaded again just to reach
    // another anchor.
    file.setFragment(QString());
    if (browser->source() != file) browser->setSource(file);
    if (page.hasFragment()) browser->scrollToAnchor(page.fragment());
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* HelpWindow() {
    return window;
}

QTextBrowser* HelpBrowser() {
    return browser;
}

} // namespace hx::ui
