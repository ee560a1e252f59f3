/*
 * Shows a patch document as a tree of patches, layer parameters and samples, and turns the
 * selected item into the frame's current patch and layer parameters. Each item carries its kind as
 * an image number and a raw pointer to the object it stands for, so an item must not be read once
 * its object is gone. Commands change the document and either rebuild the tree or alter the
 * affected items to match, then notify the other views. The rebuilding_ flag keeps selection
 * signals from reading items while they are being removed.
 */
#include "hxed/patch_tree_view.h"

#include "hxed/editor_app.h"
#include "hxed/patch_frame.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "platform/prompts.h"

#include <QHeaderView>

#include <algorithm>

namespace hx::ed {
namespace {

constexpr int kMaxPatch = 127;
constexpr int kNameLimit = 63;

// The cut counts bytes of the std::string and affects the display only: a 70-byte name shows its
// first 63 bytes, while the object keeps all of it.
QString Limited(const std::string& text) {
    return QString::fromStdString(text.substr(0, kNameLimit));
}

void Say(const char* text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

// The default case serves kMissingLayerImage, whose value is 4, as well as any number outside the
// enum.
QIcon ImageIcon(int image) {
    switch (image) {
    case CPatchTreeView::kPatchImage:
        return EditorIcon(QStringLiteral("patch"));
    case CPatchTreeView::kLayerImage:
        return EditorIcon(QStringLiteral("layer"));
    case CPatchTreeView::kSampleImage:
        return EditorIcon(QStringLiteral("sample"));
    default:
        return EditorIcon(QStringLiteral("layer_missing"));
    }
}

// The number is stored beside the icon because ImageOf reads it back as the item's kind. Setting
// the icon alone would leave the commands treating the item as its old kind.
void SetImage(QTreeWidgetItem* item, int image) {
    item->setData(0, CPatchTreeView::kImageRole, image);
    item->setIcon(0, ImageIcon(image));
}

// Nothing here checks the type. The pointer passes through an integer, so T must be exactly the
// type given to SetObject; callers test ImageOf first.
template <class T> T* ObjectOf(const QTreeWidgetItem* item) {
    return reinterpret_cast<T*>(item->data(0, CPatchTreeView::kObjectRole).value<quintptr>());
}

template <class T> void SetObject(QTreeWidgetItem* item, T* object) {
    item->setData(0, CPatchTreeView::kObjectRole, QVariant::fromValue(quintptr(object)));
}

bool IsLayerImage(int image) {
    return image == CPatchTreeView::kLayerImage || image == CPatchTreeView::kMissingLayerImage;
}

} // namespace

// The frame's patch and layer documents must exist before the tree is built, since layers_ is
// bound here and the view is registered with the patch document.
CPatchTreeView::CPatchTreeView(CPatchFrame& frame, QWidget* parent)
    : QTreeWidget(parent), frame_(frame), layers_(frame.Layers()) {
    setObjectName(QStringLiteral("PatchTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::StyledPanel);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelectedSample(); });
    frame.Doc().AddView(this);
}

CPatchTreeView::~CPatchTreeView() {
    if (GetDocument()) GetDocument()->RemoveView(this);
}

CPatchDoc& CPatchTreeView::Doc() const {
    return frame_.Doc();
}

// A null item gives -1, which matches no image, so callers can pass currentItem() without a null
// test of their own.
int CPatchTreeView::ImageOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kImageRole).toInt() : -1;
}

// Rebuild selects a patch; this then moves on to its first layer, if it has one, so that the
// window opens with layer parameters selected.
void CPatchTreeView::OnInitialUpdate() {
    Rebuild(0);
    QTreeWidgetItem* first = topLevelItem(0);
    if (!first) return;
    setCurrentItem(first->childCount() > 0 ? first->child(0) : first);
}

void CPatchTreeView::OnUpdate(View*, long hint) {
    Rebuild(hint);
}

// The hint is a patch number. With patches 3 and 10, hint 10 selects 10, while hint 0 finds no
// match and falls back to the first item, patch 3.
void CPatchTreeView::Rebuild(long hint) {
    // Clearing can signal a selection change while the items' objects may already be deleted. With
    // the flag set, the handler only nulls the frame's pointers.
    rebuilding_ = true;
    clear();
    rebuilding_ = false;
    QTreeWidgetItem* remembered = nullptr;
    for (int n = 0; n <= kMaxPatch; ++n) {
        CPatch* patch = Doc().GetPatch(n, false);
        if (!patch) continue;
        QTreeWidgetItem* item = InsertPatch(patch);
        if (n == hint) remembered = item;
    }
    // Selecting an item reaches OnSelectionChanged through the signal. An empty tree has nothing
    // to select, so the handler is called directly to clear the frame and update the commands.
    if (!remembered) remembered = topLevelItem(0);
    if (remembered)
        setCurrentItem(remembered);
    else
        OnSelectionChanged();
}

QTreeWidgetItem* CPatchTreeView::InsertPatch(CPatch* patch) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(
        0, QStringLiteral("%1 %2").arg(patch->number).arg(QString::fromStdString(patch->name)));
    SetImage(item, kPatchImage);
    SetObject(item, patch);
    // Children follow the order of layerParams; AddLayer relies on this when it uses a child index
    // as a vector position.
    for (const auto& params : patch->layerParams)
        item->addChild(MakeLayerItem(params.get()));
    return item;
}

// The item is returned without a parent, so the caller must insert it into the tree, which then
// owns it.
QTreeWidgetItem* CPatchTreeView::MakeLayerItem(CLayerParams* params) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, Limited(params->layerName));
    SetObject(item, params);
    const CLayer* layer = layers_.FindLayer(params->layerName, false);
    SetImage(item, layer ? kLayerImage : kMissingLayerImage);
    if (layer) AddSampleChildren(item, layer);
    return item;
}

// Adds one child per run of keys; kMaxPatch also serves as the highest key, 127. If keys 0 to 59
// and 61 to 127 give sample A and key 60 gives none, A appears twice, because the gap resets
// previous.
void CPatchTreeView::AddSampleChildren(QTreeWidgetItem* item, const CLayer* layer) {
    CSample* previous = nullptr;
    for (int key = 0; key <= kMaxPatch; ++key) {
        CSample* sample = nullptr;
        if (!layer->Lookup(key, sample) || !sample) {
            previous = nullptr;
            continue;
        }
        if (sample == previous) continue;
        previous = sample;
        auto* child = new QTreeWidgetItem(item);
        child->setText(0, Limited(sample->name));
        SetImage(child, kSampleImage);
        SetObject(child, sample);
    }
}

// Searches by number, since the tree skips unused numbers and a row index is therefore not a patch
// number.
QTreeWidgetItem* CPatchTreeView::PatchItem(int number) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (ImageOf(item) == kPatchImage && ObjectOf<CPatch>(item)->number == number) return item;
    }
    return nullptr;
}

// Both pointers are cleared first, so an empty selection leaves none behind. The walk then climbs
// from sample to layer to patch, setting what it passes: a selected sample yields its layer's
// parameters and their patch.
void CPatchTreeView::OnSelectionChanged() {
    frame_.SetCurrentPatch(nullptr);
    frame_.SetCurrentLayerParams(nullptr);
    if (rebuilding_) return;
    QTreeWidgetItem* item = currentItem();
    if (item && ImageOf(item) == kSampleImage) item = item->parent();
    if (item && IsLayerImage(ImageOf(item))) {
        frame_.SetCurrentLayerParams(ObjectOf<CLayerParams>(item));
        item = item->parent();
    }
    if (item && ImageOf(item) == kPatchImage) frame_.SetCurrentPatch(ObjectOf<CPatch>(item));
    frame_.UpdateCommands();
    Doc().UpdateAllViews(this, 0);
}

void CPatchTreeView::OpenSelectedSample() {
    QTreeWidgetItem* item = currentItem();
    if (ImageOf(item) != kSampleImage) return;
    const std::string path = ObjectOf<CSample>(item)->path;
    if (frame_.Shell().openPath) frame_.Shell().openPath(layers_.ResolveSamplePath(path));
}

// Takes the first free number from the selected patch upwards, then searches downwards below it.
// With patch 5 selected and 5 and 6 used, it picks 7; if 5 to 127 are all used, it tries 4 down to
// 0.
void CPatchTreeView::NewPatch() {
    int start = 0;
    for (QTreeWidgetItem* item = currentItem(); item; item = item->parent()) {
        if (ImageOf(item) == kPatchImage) {
            start = ObjectOf<CPatch>(item)->number;
            break;
        }
    }
    int number = -1;
    for (int n = start; n <= kMaxPatch && number < 0; ++n)
        if (!Doc().GetPatch(n, false)) number = n;
    for (int n = std::min(start, kMaxPatch + 1) - 1; n >= 0 && number < 0; --n)
        if (!Doc().GetPatch(n, false)) number = n;
    if (number < 0) {
        Say("All 128 patch numbers are in use");
        return;
    }
    auto patch = std::make_unique<CPatch>();
    patch->name = "New Patch";
    patch->level = 0;
    CPatch* created = patch.get();
    Doc().SetPatch(number, std::move(patch));
    frame_.SetCurrentPatch(created);
    // No view is named as sender, so this tree is rebuilt too and gains the new item. Hint 0 need
    // not select it, hence the lookup and setCurrentItem below.
    Doc().UpdateAllViews(nullptr, 0);
    if (topLevelItemCount() > 0 && ImageOf(topLevelItem(0)) != kPatchImage) {
        Say("Internal error: unexpected item type while searching tree");
        return;
    }
    QTreeWidgetItem* item = PatchItem(number);
    if (!item) {
        Say("Internal error: can't find patch in tree");
        return;
    }
    setCurrentItem(item);
    Doc().SetModifiedFlag();
}

// A selected patch gets the layer as its first; a selected layer gets it directly behind. With the
// layer at index 1 selected, the new one goes to index 2 in both vector and tree. A selected
// sample is ignored.
void CPatchTreeView::AddLayer(const std::string& layerName) {
    QTreeWidgetItem* selected = currentItem();
    const int image = ImageOf(selected);
    if (image != kPatchImage && !IsLayerImage(image)) return;
    QTreeWidgetItem* patchItem = image == kPatchImage ? selected : selected->parent();
    CPatch* patch = ObjectOf<CPatch>(patchItem);
    auto params = std::make_unique<CLayerParams>();
    params->layerName = layerName;
    // The raw pointer stays valid after the move, because only ownership passes to the patch.
    CLayerParams* added = params.get();
    QTreeWidgetItem* item = MakeLayerItem(added);
    if (image == kPatchImage) {
        patch->layerParams.insert(patch->layerParams.begin(), std::move(params));
        patchItem->insertChild(0, item);
    } else {
        const int k = patchItem->indexOfChild(selected);
        const size_t at = std::min<size_t>(size_t(k) + 1, patch->layerParams.size());
        patch->layerParams.insert(patch->layerParams.begin() + std::ptrdiff_t(at),
                                  std::move(params));
        patchItem->insertChild(k + 1, item);
    }
    patchItem->setExpanded(true);
    setCurrentItem(item);
    frame_.SetCurrentLayerParams(added);
    Doc().UpdateAllViews(this, 0);
    Doc().SetModifiedFlag();
}

void CPatchTreeView::DeleteObject() {
    QTreeWidgetItem* selected = currentItem();
    const int image = ImageOf(selected);
    if (image == kPatchImage) {
        // The number is read before the call, while the item's patch still exists.
        Doc().RemovePatch(ObjectOf<CPatch>(selected)->number);
    } else if (IsLayerImage(image)) {
        CLayerParams* params = ObjectOf<CLayerParams>(selected);
        CPatch* patch = ObjectOf<CPatch>(selected->parent());
        auto it = std::find_if(patch->layerParams.begin(), patch->layerParams.end(),
                               [params](const auto& p) { return p.get() == params; });
        if (it == patch->layerParams.end()) {
            Say("Internal error: didn't find layer");
        } else {
            patch->layerParams.erase(it);
        }
    } else {
        return;
    }
    // The objects are gone: while the item goes, the tree's new selection is not read.
    rebuilding_ = true;
    delete selected;
    rebuilding_ = false;
    Doc().SetModifiedFlag();
    // The frame and the form follow what the tree selects now.
    OnSelectionChanged();
}

// Changes only the layer name, so the other parameters of the entry carry over to the new layer.
void CPatchTreeView::ReplaceLayer(const std::string& layerName) {
    QTreeWidgetItem* selected = currentItem();
    if (!IsLayerImage(ImageOf(selected))) return;
    CLayerParams* params = ObjectOf<CLayerParams>(selected);
    params->layerName = layerName;
    selected->setText(0, Limited(layerName));
    SetImage(selected, kLayerImage);
    // takeChildren only detaches the old sample items, so they must be deleted here.
    qDeleteAll(selected->takeChildren());
    const CLayer* layer = layers_.FindLayer(layerName, false);
    if (!layer) {
        Say("Internal error: layer not found");
        return;
    }
    AddSampleChildren(selected, layer);
    Doc().SetModifiedFlag();
    // The form's caption and audition follow the new layer at once.
    Doc().UpdateAllViews(this, 0);
}

} // namespace hx::ed
