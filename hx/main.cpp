// Hx, the renderer: renders a MIDI file through an instrument bank.
#include "hx/pictures.h"
#include "hx/tovo_app.h"
#include "uikit/parented_prompts.h"
#include "uikit/qt_prompts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harmolith"));
    QApplication::setWindowIcon(hx::ui::PictureIcon(QStringLiteral("harmolith")));
    hx::ui::QtPrompts prompts(QStringLiteral("Harmolith"));
    // Message boxes are centred on the main window (or the dialog in front).
    hx::ui::ParentedPrompts parented(prompts, QStringLiteral("Harmolith"));
    hx::ScopedPrompts installed(parented);
    hx::ui::CTovoApp renderer;
    if (!renderer.InitInstance(QApplication::arguments().mid(1))) return 1;
    return app.exec();
}
