// Hxed, the object editor for patches, layers and samples.
#include "hxed/editor_app.h"
#include "uikit/qt_prompts.h"

#include <QApplication>

// The prompts are installed before InitInstance, so they are in place for startup messages, and
// they outlive the editor. A failed start returns 1 without entering the event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hxed"));
    QApplication::setWindowIcon(hx::ed::EditorIcon(QStringLiteral("hxed")));
    hx::ui::QtPrompts prompts(QString::fromLatin1(hx::ed::kCaption));
    hx::ScopedPrompts installed(prompts);
    hx::ed::CEditorApp editor;
    if (!editor.InitInstance(QApplication::arguments().mid(1))) return 1;
    return app.exec();
}
