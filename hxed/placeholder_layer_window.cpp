// A stand-in for the layer window until it arrives: the layer file's layers and samples
// as a list, with the kind's menus and saving.
#include "hxed/window_factory.h"

#include "objects/layer_doc.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace hx::ed {
namespace {

// Owns the layer document, while the list, label and menus belong to the widget through Qt
// parenting. The contents are read once, in the constructor, and do not follow later changes of
// the document.
class CPlaceholderLayerWindow : public QWidget, public DocumentWindow {
public:
    CPlaceholderLayerWindow(std::unique_ptr<CLayerDoc> doc, const ShellContext& shell)
        : doc_(std::move(doc)) {
        setObjectName(QStringLiteral("LayerWindow"));
        auto* list = new QListWidget(this);
        for (const auto& [name, layer] : doc_->Layers())
            list->addItem(QString::fromStdString(name));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Layers: %1, samples: %2")
                                         .arg(doc_->Layers().size())
                                         .arg(doc_->Samples().size()),
                                     this));
        layout->addWidget(list);
        edit_ = new QMenu(QStringLiteral("&Edit"), this);
        // The preferences action comes from the shell and may be null. Adding it to the menu does
        // not transfer ownership, so it can appear in other menus as well.
        if (shell.preferences) edit_->addAction(shell.preferences);
        // Nothing is connected to this action or to the report actions below, so they are shown
        // disabled.
        edit_->addAction(QStringLiteral("Reparent file pointers..."))->setEnabled(false);
        reports_ = new QMenu(QStringLiteral("&Reports"), this);
        for (const char* text : {"&Layers", "&All samples", "&Samples for current layer"})
            reports_->addAction(QString::fromLatin1(text))->setEnabled(false);
        resize(420, 360);
    }
    QWidget* Widget() override { return this; }
    Document& WindowDocument() override { return *doc_; }
    QList<QMenu*> KindMenus() override { return {edit_, reports_}; }
    QString HelpTitle() const override { return QStringLiteral("Layer E&ditor Help"); }
    // Saving goes straight to the document; its result is passed on to the caller.
    bool SaveDocument(const std::string& path) override { return doc_->SaveDocument(path); }

private:
    std::unique_ptr<CLayerDoc> doc_;
    QMenu* edit_;
    QMenu* reports_;
};

} // namespace

// Returns null when the file cannot be opened, so callers must test the result.
std::unique_ptr<DocumentWindow> CreateLayerWindow(const std::string& path,
                                                  const ShellContext& shell) {
    auto doc = std::make_unique<CLayerDoc>();
    // An empty path skips OpenDocument and gives a window on a newly constructed document.
    if (!path.empty() && !doc->OpenDocument(path)) return nullptr;
    return std::make_unique<CPlaceholderLayerWindow>(std::move(doc), shell);
}

} // namespace hx::ed
