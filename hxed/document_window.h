// What the editor's shell knows of a document window (patch, layer or sample window): its
// document, the menus its kind adds to the menu bar, and the question it asks before the
// document's own save prompt. The shell owns the multiple-document area, the File, Window
// and Help menus, opening by extension, saving and the "Save changes to %1?" prompt.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace hx {
class Document;
}

namespace hx::ed {

// What the shell gives every document window it creates.
struct ShellContext {
    QAction* preferences = nullptr;                   // the shell's Preferences command
    std::function<void(const std::string&)> openPath; // open a path as a document
    std::function<std::string()> sampleRoot;          // "SamplePathRoot" as it is now
    std::string programFolder;                        // where Hx.lay and the help live
    std::string layerFilePath;                        // programFolder + "/Hx.lay"
};

class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;
    virtual QWidget* Widget() = 0; // the window placed in the multiple-document area
    virtual Document& WindowDocument() = 0;
    // The menus of this kind that sit between File and Window ("&Edit", "&Reports", ...),
    // owned by the window. The shell shows them while the window is active.
    virtual QList<QMenu*> KindMenus() = 0;
    // Extra File menu items of this kind (the sample window's "&Reopen"); may be empty.
    virtual QList<QAction*> FileActions() { return {}; }
    // The title of the Help menu's first item ("Patch E&ditor Help", ...).
    virtual QString HelpTitle() const = 0;
    // Asked before the document's own save prompt when the window closes (the layer
    // window's commit question); false keeps the window open.
    virtual bool QueryClose() { return true; }
    // Saves the document to path with its own messages; false when it failed.
    virtual bool SaveDocument(const std::string& path) = 0;
};

} // namespace hx::ed
