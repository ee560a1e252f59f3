// CLayerFormView: the layer window's form onto a layer document. It lists the document's
// samples and layers, edits one layer at a time on a working copy (Save stores it, Reset
// discards it), maps samples onto the drawn keyboard with the mouse, plays the sample under
// a key at that key's pitch while the right button is down, and shows and frees the sample
// memory in use. Controls carry their form ids as object names ("id109", ...).
#pragma once

#include "hxed/sample_list_item_dialog.h"
#include "objects/layer.h"
#include "platform/document.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace hx {
class CLayerDoc;
class CSampleDoc;
} // namespace hx

namespace hx::ed {

class CLayerKeyboard;

class CLayerFormView : public QWidget, public View {
    Q_OBJECT
public:
    // sampleRoot: where the sample dialog's Browse starts.
    CLayerFormView(CLayerDoc& doc, std::function<std::string()> sampleRoot,
                   QWidget* parent = nullptr);
    ~CLayerFormView() override;

    // The dialogs, replaceable for tests. The sample dialog edits the values in place and
    // returns false on Cancel; the name dialog returns the name, or nothing on Cancel.
    std::function<bool(SampleItemValues&)> askSampleItem;
    std::function<std::optional<std::string>(const std::string&)> askLayerName;

    // The question before the document's save prompt: when there are unsaved changes, asks
    // "Save changes to <layer>?" and on Yes stores them as Save does. Clears the flag.
    void CommitQuestion();

    // The layer being edited.
    const std::string& CurrentLayerName() const { return currentName_; }
    const CLayer& WorkingLayer() const { return working_; }
    bool Changed() const { return changed_; }
    uint64_t RenditionBytes() const { return renditionBytes_; }
    const CSampleDoc* Rendition(int key) const;
    // The rendition of a key, made on first use (null when the key has none).
    const CSampleDoc* GetRendition(int key);

    // The form's commands.
    void SaveLayer();
    void ResetLayer();
    void SaveLayerAs();
    void ClearLayer();
    void DeleteLayer();
    void NewSample();
    void EditSample();
    void DeleteSample();
    void Trim();
    void ClearCache();
    void SelectLayer(const std::string& name); // as a click in the layer list
    void SelectSample(const std::string& name);

    // The keyboard's mouse actions.
    void MapKey(int key);
    void UnmapKey(int key);
    void ShowKeySample(int key);
    void Audition(int key);
    void StopAudition();

    CLayerKeyboard* Keyboard() const { return keyboard_; }
    CLayerDoc& LayerDocument() { return doc_; }

    void OnUpdate(View* sender, long hint) override;

signals:
    void WorkingLayerChanged(); // mapping or layer switched (menus follow it)

private:
    void BuildForm();
    void FillLists();
    void OpenFirstLayer();
    void CreateEmptyLayer();
    void LoadLayer(const std::string& name);
    void ShowWorkingLayer();
    bool TakeControls(); // control values -> working layer; false when a field fails
    bool StoreWorking(); // Save's work; false after its message
    void OnLayerSelectionChanged();
    void SetChanged();
    void DropRendition(int key);
    void DropRenditions();
    void ShowCacheBytes();
    std::string SelectedSampleName() const;
    bool RunSampleDialog(SampleItemValues& values);

    CLayerDoc& doc_;
    std::function<std::string()> sampleRoot_;
    CLayer working_;
    std::string currentName_;
    bool changed_ = false;
    bool loading_ = false;
    std::map<int, std::unique_ptr<CSampleDoc>> renditions_;
    uint64_t renditionBytes_ = 0;
    bool playing_ = false;

    QListWidget* samples_ = nullptr; // 109
    QPushButton* newSample_ = nullptr;
    QPushButton* editSample_ = nullptr;
    QPushButton* deleteSample_ = nullptr;
    QListWidget* layers_ = nullptr;    // 245
    QLabel* keySample_ = nullptr;      // 351
    QLineEdit* level_ = nullptr;       // 124
    QLineEdit* transpose_ = nullptr;   // 303
    QCheckBox* ignoreKeyUp_ = nullptr; // 350
    QLineEdit* comment_ = nullptr;     // 359
    QPushButton* reset_ = nullptr;     // 251
    QLabel* cacheBytes_ = nullptr;     // 471
    CLayerKeyboard* keyboard_ = nullptr;
};

} // namespace hx::ed
