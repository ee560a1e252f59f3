// CPatchTreeView: the patch window's tree. Patches 0 to 127 at the root ("%d %s"), under
// each its layer parameters (a layer picture when the layer file has the layer, a crossed
// one when not), and under a found layer its samples, one per run of consecutive keys.
// Every notification of the document rebuilds the tree and selects the patch named by the
// hint; a selection change sets the frame's current patch and layer parameters and tells
// the other views. It also carries the patch commands on the selected item.
#pragma once

#include "platform/document.h"

#include <QTreeWidget>

#include <string>

namespace hx {
class CLayer;
class CLayerDoc;
class CLayerParams;
class CPatch;
class CPatchDoc;
} // namespace hx

namespace hx::ed {

class CPatchFrame;

class CPatchTreeView : public QTreeWidget, public View {
    Q_OBJECT
public:
    enum Image { kPatchImage = 0, kLayerImage = 1, kSampleImage = 2, kMissingLayerImage = 4 };
    static constexpr int kImageRole = Qt::UserRole;
    static constexpr int kObjectRole = Qt::UserRole + 1;

    CPatchTreeView(CPatchFrame& frame, QWidget* parent = nullptr);
    ~CPatchTreeView() override;

    void OnInitialUpdate();
    void OnUpdate(View* sender, long hint) override;

    static int ImageOf(const QTreeWidgetItem* item);
    // The patch item of number n among the root items, or null.
    QTreeWidgetItem* PatchItem(int number) const;

    // The commands (menu and toolbar of the frame).
    void NewPatch();
    void AddLayer(const std::string& layerName);
    void DeleteObject();
    void ReplaceLayer(const std::string& layerName);
    void OpenSelectedSample(); // double click

private:
    void Rebuild(long hint);
    QTreeWidgetItem* InsertPatch(CPatch* patch);
    QTreeWidgetItem* MakeLayerItem(CLayerParams* params);
    void AddSampleChildren(QTreeWidgetItem* item, const CLayer* layer);
    void OnSelectionChanged();
    CPatchDoc& Doc() const;

    CPatchFrame& frame_;
    CLayerDoc& layers_;
    bool rebuilding_ = false;
};

} // namespace hx::ed
