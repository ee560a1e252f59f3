// CPatchFrame: the patch window. A toolbar (New patch, Add layer, Delete object, Replace
// layer) over a splitter with the patch tree on the left and the patch form on the right,
// both views of the window's CPatchDoc. The frame loads its own copy of the layer file
// (to name layers and audition them), keeps the current patch and layer parameters that
// the tree's selection stands for, and carries the patch commands and the Edit and
// Reports menus.
#pragma once

#include "hxed/document_window.h"

#include <QMap>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QSplitter;
class QToolBar;

namespace hx {
class CLayerDoc;
class CLayerParams;
class CPatch;
class CPatchDoc;
} // namespace hx

namespace hx::ed {

class CPatchFormView;
class CPatchTreeView;

enum PatchCommand {
    kCmdNewPatch = 363,
    kCmdDeleteObject = 364,
    kCmdAddLayer = 367,
    kCmdReplaceLayer = 385,
    kCmdReportPatches = 32816,
};

class CPatchFrame : public QWidget, public DocumentWindow {
    Q_OBJECT
public:
    CPatchFrame(std::unique_ptr<CPatchDoc> doc, const ShellContext& shell,
                QWidget* parent = nullptr);
    ~CPatchFrame() override;

    // DocumentWindow.
    QWidget* Widget() override { return this; }
    Document& WindowDocument() override;
    QList<QMenu*> KindMenus() override;
    QString HelpTitle() const override;
    bool SaveDocument(const std::string& path) override;

    CPatchDoc& Doc() const { return *doc_; }
    CLayerDoc& Layers() const { return *layers_; }
    CPatchTreeView* Tree() const { return tree_; }
    CPatchFormView* Form() const { return form_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QSplitter* Splitter() const { return splitter_; }
    QAction* Action(int id) const { return actions_.value(id, nullptr); }
    const ShellContext& Shell() const { return shell_; }

    CPatch* CurrentPatch() const { return currentPatch_; }
    CLayerParams* CurrentLayerParams() const { return currentParams_; }
    void SetCurrentPatch(CPatch* patch) { currentPatch_ = patch; }
    void SetCurrentLayerParams(CLayerParams* params) { currentParams_ = params; }

    // The Select Layer choice the next Add layer or Replace layer uses instead of asking
    // (for tests and scripted use); nullopt stands for Cancel.
    using LayerChooser = std::function<std::optional<std::string>()>;
    void SetLayerChooser(LayerChooser chooser) { chooser_ = std::move(chooser); }
    // Enables the commands for the tree's selection.
    void UpdateCommands();

private:
    void CreateActions();
    void CreateToolBar();
    std::optional<std::string> ChooseLayer();

    const ShellContext shell_;
    std::unique_ptr<CPatchDoc> doc_;
    std::unique_ptr<CLayerDoc> layers_;
    CPatch* currentPatch_ = nullptr;
    CLayerParams* currentParams_ = nullptr;
    QSplitter* splitter_ = nullptr;
    CPatchTreeView* tree_ = nullptr;
    CPatchFormView* form_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMap<int, QAction*> actions_;
    QMenu* editMenu_ = nullptr;
    QMenu* reportsMenu_ = nullptr;
    LayerChooser chooser_;
};

} // namespace hx::ed
