// The list of the most recently opened files, newest first, kept in a program's profile
// (section "Recent File List", keys "File1", "File2", ...).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class QAction;

namespace hx::ui {

class RecentFiles {
public:
    RecentFiles(std::string program, int size);

    void Load();
    // Moves path to the top (adding it when new) and writes the list.
    void Add(const QString& path);
    // Drops path (a file that could no longer be opened) and writes the list.
    void Remove(const QString& path);
    const QStringList& Files() const { return files_; }
    int Size() const { return size_; }

    // The menu text of entry index (0-based): "&1 name" with the path shortened for show.
    static QString MenuText(int index, const QString& path);
    // Gives the File menu's recent-file items their texts: one per file, the rest hidden,
    // and a disabled "Recent File" in the first when the list is empty.
    void UpdateMenuItems(const QList<QAction*>& items) const;

private:
    void Save();

    std::string program_;
    int size_;
    QStringList files_;
};

} // namespace hx::ui
