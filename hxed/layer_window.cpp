/*
 * Joins a layer document to its form and supplies the menus that the frame shows while this window
 * is active. The form works on the document by reference, so the document has to outlive it. Menu
 * actions lead to the public commands, which read the form's working layer or change the document.
 * CreateLayerWindow is the way in, for new and for existing files.
 */
#include "hxed/layer_window.h"

#include "hxed/layer_form_view.h"
#include "hxed/layer_reports.h"
#include "hxed/reparent_dialog.h"
#include "hxed/window_factory.h"

#include "objects/layer_doc.h"
#include "objects/reparent.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

namespace hx::ed {

LayerWindow::LayerWindow(std::unique_ptr<CLayerDoc> doc, const ShellContext& shell)
    : doc_(std::move(doc)) {
    widget_ = new QWidget;
    widget_->setObjectName("layerWindow");
    form_ = new CLayerFormView(*doc_, shell.sampleRoot, widget_.data());
    auto* layout = new QVBoxLayout(widget_.data());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    widget_->resize(900, 520);

    // The default asks with the dialog and leaves both strings untouched on Cancel.
    askRoots = [this](std::string& oldRoot, std::string& newRoot) {
        ReparentDialog dialog(widget_.data());
        if (dialog.exec() != QDialog::Accepted) return false;
        oldRoot = dialog.OldRoot();
        newRoot = dialog.NewRoot();
        return true;
    };

    editMenu_ = std::make_unique<QMenu>("&Edit");
    // The action belongs to the shell; adding it to a menu does not pass on ownership.
    if (shell.preferences) editMenu_->addAction(shell.preferences);
    QAction* reparent = editMenu_->addAction("Reparent file pointers...");
    reparent->setStatusTip("Adjust pointers when samples have been moved");
    connect(reparent, &QAction::triggered, this, &LayerWindow::Reparent);

    reportsMenu_ = std::make_unique<QMenu>("&Reports");
    QAction* layers = reportsMenu_->addAction("&Layers");
    layers->setStatusTip("Generate a layer report");
    layers->setEnabled(false);
    QAction* all = reportsMenu_->addAction("&All samples");
    all->setStatusTip("Generate a samples report");
    connect(all, &QAction::triggered, this, &LayerWindow::ReportAllSamples);
    currentLayerReport_ = reportsMenu_->addAction("&Samples for current layer");
    currentLayerReport_->setStatusTip("Write a report on the current layer's samples");
    connect(currentLayerReport_, &QAction::triggered, this, &LayerWindow::ReportCurrentLayer);
    // The state is refreshed both when the menu opens and when the form changes its working layer,
    // since the key map may have changed in between.
    connect(reportsMenu_.get(), &QMenu::aboutToShow, this, &LayerWindow::UpdateReportActions);
    connect(form_, &CLayerFormView::WorkingLayerChanged, this, &LayerWindow::UpdateReportActions);
    UpdateReportActions();
}

LayerWindow::~LayerWindow() {
    // This runs before the members are destroyed, so doc_ is still alive while the form goes. If
    // the frame has already deleted the widget, the QPointer is null and the delete does nothing.
    delete widget_.data(); // the form leaves the document before it goes
}

QWidget* LayerWindow::Widget() {
    return widget_;
}

Document& LayerWindow::WindowDocument() {
    return *doc_;
}

QList<QMenu*> LayerWindow::KindMenus() {
    return {editMenu_.get(), reportsMenu_.get()};
}

bool LayerWindow::QueryClose() {
    // Pending edits are settled first, so the caller's check for a modified document sees them.
    // The close itself is not refused here.
    form_->CommitQuestion();
    return true;
}

bool LayerWindow::SaveDocument(const std::string& path) {
    return doc_->SaveDocument(path);
}

void LayerWindow::UpdateReportActions() {
    currentLayerReport_->setEnabled(!form_->WorkingLayer().keyMap.empty());
}

void LayerWindow::Reparent() {
    std::string oldRoot, newRoot;
    if (!askRoots(oldRoot, newRoot)) return;
    ReparentFilePointers(*doc_, oldRoot, newRoot);
}

void LayerWindow::ReportAllSamples() {
    WriteSamplesReport(*doc_, nullptr);
}

void LayerWindow::ReportCurrentLayer() {
    // The method can be called without the menu action, so the empty layer is checked again.
    if (form_->WorkingLayer().keyMap.empty()) return;
    WriteSamplesReport(*doc_, &form_->WorkingLayer());
}

// An empty path gives a new document; a file that fails to open gives null and no window.
std::unique_ptr<DocumentWindow> CreateLayerWindow(const std::string& path,
                                                  const ShellContext& shell) {
    auto doc = std::make_unique<CLayerDoc>();
    if (!path.empty() && !doc->OpenDocument(path)) return nullptr;
    return std::make_unique<LayerWindow>(std::move(doc), shell);
}

} // namespace hx::ed
