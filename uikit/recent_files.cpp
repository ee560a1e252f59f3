/*
 * Keeps a list of absolute paths, newest first, and mirrors it in the program's profile. Load()
 * replaces the list from there, and changes made by Add() and Remove() are written back at once.
 * UpdateMenuItems() must be called again after a change for the menu to show it.
 */
#include "uikit/recent_files.h"

#include "platform/profile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace hx::ui {
namespace {

const char* const kSection = "Recent File List";

// Keys count from one: index 0 is "File1".
std::string Key(int i) {
    return "File" + std::to_string(i + 1);
}

bool SamePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

RecentFiles::RecentFiles(std::string program, int size)
    : program_(std::move(program)), size_(size) {}

void RecentFiles::Load() {
    files_.clear();
    Profile profile(program_);
    for (int i = 0; i < size_; ++i) {
        std::string path = profile.GetString(kSection, Key(i), "");
        // Blank slots are skipped, so the entries after a gap move up.
        if (!path.empty()) files_.append(QString::fromStdString(path));
    }
}

void RecentFiles::Add(const QString& path) {
    QString full = QFileInfo(path).absoluteFilePath();
    // Dropping the old entry first moves a reopened file to the front instead of listing it twice.
    files_.removeIf([&](const QString& f) { return SamePath(f, full); });
    files_.prepend(full);
    while (files_.size() > size_)
        files_.removeLast();
    Save();
}

void RecentFiles::Remove(const QString& path) {
    if (files_.removeIf([&](const QString& f) { return SamePath(f, path); }) > 0) Save();
}

void RecentFiles::Save() {
    Profile profile(program_);
    // Unused slots are written blank; otherwise removed entries would return at the next Load().
    for (int i = 0; i < size_; ++i)
        profile.WriteString(kSection, Key(i), i < files_.size() ? files_[i].toStdString() : "");
}

QString RecentFiles::MenuText(int index, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    QString home = QDir::homePath();
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(home.size());
    // A text of 61 characters becomes three dots plus its last 57, 60 in all.
    if (shown.size() > 60) shown = QStringLiteral("...") + shown.right(57);
    // A single ampersand would mark a menu shortcut. Doubling comes after the cut, which could
    // otherwise split a pair.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

void RecentFiles::UpdateMenuItems(const QList<QAction*>& items) const {
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        if (i < files_.size()) {
            a->setText(MenuText(i, files_[i]));
            a->setToolTip(files_[i]);
            a->setEnabled(true);
            a->setVisible(true);
        } else if (i == 0) {
            a->setText(QStringLiteral("Recent File"));
            a->setEnabled(false);
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
}

} // namespace hx::ui
