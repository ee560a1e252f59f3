// The program's own help window: the user's guide (the same HTML pages) in a text
// browser, for desktops that have no browser to show it. One window per program; a later
// call shows the page asked for in it and raises it.
#pragma once

#include <QUrl>

class QTextBrowser;
class QWidget;

namespace hx::ui {

// Shows page (a local file URL, with an optional fragment) in the help window.
void ShowHelpWindow(const QUrl& page);
// The help window once shown (null before), and its browser.
QWidget* HelpWindow();
QTextBrowser* HelpBrowser();

} // namespace hx::ui
