/*
 * Shows a patch document as a tree beside the patch form and offers the commands that edit it.
 * CreatePatchWindow loads the document and hands it to the frame, which owns it from then on. The
 * commands are created first, because the toolbar and menus look them up by id, and most of them
 * pass their work to the tree. The audition layers are loaded once, for both the form's mix and
 * the layer chooser. UpdateCommands matches the commands to the tree's current item.
 */
#include "hxed/patch_frame.h"

#include "hxed/editor_app.h"
#include "hxed/layer_reports.h"
#include "hxed/patch_form.h"
#include "hxed/patch_tree_view.h"
#include "hxed/select_layer_dialog.h"
#include "hxed/window_factory.h"
#include "objects/layer_doc.h"
#include "objects/patch_doc.h"
#include "sampleops/audition.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace hx::ed {

std::unique_ptr<DocumentWindow> CreatePatchWindow(const std::string& path,
                                                  const ShellContext& shell) {
    auto doc = std::make_unique<CPatchDoc>();
    // An empty path gives a new, empty document. A path that fails to open gives null, and no
    // window is built.
    if (!path.empty() && !doc->OpenDocument(path)) return nullptr;
    return std::make_unique<CPatchFrame>(std::move(doc), shell);
}

CPatchFrame::CPatchFrame(std::unique_ptr<CPatchDoc> doc, const ShellContext& shell, QWidget* parent)
    : QWidget(parent), shell_(shell), doc_(std::move(doc)) {
    setObjectName(QStringLiteral("PatchFrame"));
    layers_ = LoadAuditionLayers(shell_.layerFilePath);
    CreateActions();
    CreateToolBar();
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("PatchSplitter"));
    splitter_->setChildrenCollapsible(false);
    // Both views receive the frame while it is still being built, and tree_ is null until this
    // line has finished.
    tree_ = new CPatchTreeView(*this, splitter_);
    form_ = new CPatchFormView(*this, splitter_);
    tree_->setMinimumWidth(150);
    splitter_->addWidget(tree_);
    splitter_->addWidget(form_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({260, 480});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(splitter_, 1);
    resize(700, 560);
    // The form's first refresh reads the frame's current patch and layer, so whatever the tree
    // selects while starting has to come before it.
    tree_->OnInitialUpdate();
    form_->OnInitialUpdate();
    UpdateCommands();
}

CPatchFrame::~CPatchFrame() {
    // The views go before the documents they watch.
    delete splitter_;
    layers_->ClearCache();
}

Document& CPatchFrame::WindowDocument() {
    return *doc_;
}

QString CPatchFrame::HelpTitle() const {
    return QStringLiteral("Patch E&ditor Help");
}

bool CPatchFrame::SaveDocument(const std::string& path) {
    return doc_->SaveDocument(path);
}

void CPatchFrame::CreateActions() {
    struct Command {
        int id;
        const char* text;
        const char* prompt;
        const char* tip;
        const char* icon;
    };
    const Command commands[] = {
        {kCmdNewPatch, "&New patch...", "Add a new patch", "New patch", "new_patch"},
        {kCmdAddLayer, "&Add layer...", "Add a new layer at the current position", "Add layer",
         "add_layer"},
        {kCmdDeleteObject, "&Delete object", "Delete this object", "Delete object",
         "delete_object"},
        {kCmdReplaceLayer, "&Replace layer...", "Replace the current layer", "Replace layer",
         "replace_layer"},
        {kCmdReportPatches, "&Patches", "Write a report of all patches", "Patches report", ""},
    };
    for (const Command& c : commands) {
        auto* a = new QAction(QString::fromLatin1(c.text), this);
        // The command id is the action's data, part of its object name and its key in actions_.
        a->setData(c.id);
        a->setObjectName(QStringLiteral("command%1").arg(c.id));
        a->setStatusTip(QString::fromLatin1(c.prompt));
        a->setToolTip(QString::fromLatin1(c.tip));
        // The report command has an empty icon name and so gets no icon.
        if (*c.icon) a->setIcon(EditorIcon(QString::fromLatin1(c.icon)));
        actions_.insert(c.id, a);
    }
    // The handlers read tree_ when they run, so it may still be null while they are being
    // connected.
    connect(Action(kCmdNewPatch), &QAction::triggered, this, [this] { tree_->NewPatch(); });
    connect(Action(kCmdAddLayer), &QAction::triggered, this, [this] {
        // A cancelled choice returns no name, and the tree is left unchanged.
        if (auto name = ChooseLayer()) tree_->AddLayer(*name);
    });
    connect(Action(kCmdDeleteObject), &QAction::triggered, this, [this] { tree_->DeleteObject(); });
    connect(Action(kCmdReplaceLayer), &QAction::triggered, this, [this] {
        if (auto name = ChooseLayer()) tree_->ReplaceLayer(*name);
    });
    connect(Action(kCmdReportPatches), &QAction::triggered, this,
            [this] { WritePatchReport(*doc_); });

    editMenu_ = new QMenu(QStringLiteral("&Edit"), this);
    // This action comes from the shell and may be null. The menu only shows it and does not take
    // ownership.
    if (shell_.preferences) editMenu_->addAction(shell_.preferences);
    editMenu_->addSeparator();
    for (int id : {kCmdNewPatch, kCmdAddLayer, kCmdDeleteObject, kCmdReplaceLayer})
        editMenu_->addAction(Action(id));
    reportsMenu_ = new QMenu(QStringLiteral("&Reports"), this);
    reportsMenu_->addAction(Action(kCmdReportPatches));
}

// Uses the same action objects as the Edit menu, so enabling or disabling a command changes both
// places at once.
void CPatchFrame::CreateToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Patch"), this);
    toolBar_->setObjectName(QStringLiteral("PatchToolBar"));
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->addAction(Action(kCmdNewPatch));
    toolBar_->addAction(Action(kCmdAddLayer));
    toolBar_->addSeparator();
    toolBar_->addAction(Action(kCmdDeleteObject));
    toolBar_->addSeparator();
    toolBar_->addAction(Action(kCmdReplaceLayer));
}

QList<QMenu*> CPatchFrame::KindMenus() {
    return {editMenu_, reportsMenu_};
}

void CPatchFrame::UpdateCommands() {
    // Lets a call made before the tree exists pass without effect.
    if (!tree_) return;
    // The item's image tells its kind. A patch allows adding and deleting; a layer, even a missing
    // one, also allows replacing; any other image disables all three. New patch and the report are
    // not touched here.
    const int image = CPatchTreeView::ImageOf(tree_->currentItem());
    const bool layer =
        image == CPatchTreeView::kLayerImage || image == CPatchTreeView::kMissingLayerImage;
    const bool patchOrLayer = layer || image == CPatchTreeView::kPatchImage;
    Action(kCmdAddLayer)->setEnabled(patchOrLayer);
    Action(kCmdDeleteObject)->setEnabled(patchOrLayer);
    Action(kCmdReplaceLayer)->setEnabled(layer);
}

std::optional<std::string> CPatchFrame::ChooseLayer() {
    // When chooser_ is set it replaces the dialog, and its answer is returned as it is, including
    // no choice.
    if (chooser_) return chooser_();
    CSelectLayerDlg dialog(*layers_, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.LayerName();
}

} // namespace hx::ed
