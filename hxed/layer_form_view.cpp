/*
 * Edits the layers of a document through a working copy: opening a layer copies it into working_,
 * the fields and the keyboard edit from there, and storing reads the fields back and assigns the
 * copy to the document's layer. Keys are played from renditions, pitch-shifted audio made on
 * demand and kept per key. Whatever changes a key's sample or pitch has to drop its rendition, and
 * playback stops before that memory goes. The lists hold names that are looked up in the document
 * again for each command. Most selections made by code block signals, so that the save question
 * answers to the user's clicks.
 */
#include "hxed/layer_form_view.h"

#include "hxed/layer_keyboard.h"
#include "hxed/save_layer_as_dialog.h"

#include "audio/wave_device.h"
#include "objects/layer_doc.h"
#include "objects/layer_rendition.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/sample_playback.h"
#include "uikit/field_exchange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace hx::ed {
namespace {

// Given to the layer that is made when the list is empty, at opening or after the last deletion,
// so that there is a layer to edit.
constexpr const char* kEmptyLayerName = "Empty Layer";

void Tell(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

bool AskYes(const std::string& text) {
    return UserPrompts().Ask(text, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The id becomes the object name, 238 giving "id238". Auto-default is off so that Enter in a field
// does not press a button if the form sits in a dialog.
QPushButton* Button(const char* text, int id, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString("id%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

// The name lists sort ignoring case, as names are listed everywhere else.
class NameItem : public QListWidgetItem {
public:
    explicit NameItem(const QString& text) : QListWidgetItem(text) {}
    bool operator<(const QListWidgetItem& other) const override {
        // Names that differ only in case compare as 0 here; the case-sensitive comparison then
        // gives them a fixed order, "Bass" before "bass".
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

void AddName(QListWidget* list, const std::string& text) {
    list->addItem(new NameItem(Q(text)));
}

// Selects the entry of that text (signals blocked), adding it first when asked.
void SelectEntry(QListWidget* list, const std::string& text, bool add) {
    // Unblocked, a new current item in the layer list would run OnLayerSelectionChanged, with its
    // save question and reload.
    const QSignalBlocker block(list);
    if (add && list->findItems(Q(text), Qt::MatchExactly).isEmpty()) AddName(list, text);
    const auto found = list->findItems(Q(text), Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
}

void RemoveEntry(QListWidget* list, const std::string& text) {
    const QSignalBlocker block(list);
    // Deleting an item also takes it out of its widget. The loop runs over the separate list that
    // findItems returned, so the deletions do not disturb it.
    for (QListWidgetItem* item : list->findItems(Q(text), Qt::MatchExactly))
        delete item;
}

} // namespace

CLayerFormView::CLayerFormView(CLayerDoc& doc, std::function<std::string()> sampleRoot,
                               QWidget* parent)
    : QWidget(parent), doc_(doc), sampleRoot_(std::move(sampleRoot)) {
    // Both hooks start with the real dialogs; a caller may put others in their place after
    // construction.
    askSampleItem = [this](SampleItemValues& v) { return RunSampleDialog(v); };
    askLayerName = [this](const std::string& current) -> std::optional<std::string> {
        SaveLayerAsDialog dialog(Q(current), this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Name().toStdString();
    };
    // The order matters: the widgets must exist before they are filled, and OpenFirstLayer takes
    // its layer from the filled list.
    BuildForm();
    doc_.AddView(this);
    FillLists();
    OpenFirstLayer();
}

CLayerFormView::~CLayerFormView() {
    // The renditions are freed with the view, so playback has to end first.
    StopAudition();
    if (GetDocument()) GetDocument()->RemoveView(this);
}

void CLayerFormView::BuildForm() {
    setObjectName("form106");
    // Widgets made here without a parent get one when their layout is installed on a group box or
    // on the form, and are freed with it.
    samples_ = new QListWidget;
    samples_->setObjectName("id109");
    samples_->setSortingEnabled(true);
    newSample_ = Button("New", 238, this);
    editSample_ = Button("Edit", 237, this);
    deleteSample_ = Button("Delete", 239, this);
    auto* sampleGroup = new QGroupBox("Samples");
    auto* sampleLayout = new QVBoxLayout(sampleGroup);
    sampleLayout->addWidget(samples_, 1);
    auto* sampleButtons = new QHBoxLayout;
    sampleButtons->addWidget(newSample_);
    sampleButtons->addWidget(editSample_);
    sampleButtons->addWidget(deleteSample_);
    sampleLayout->addLayout(sampleButtons);

    layers_ = new QListWidget;
    layers_->setObjectName("id245");
    layers_->setSortingEnabled(true);
    level_ = new QLineEdit;
    level_->setObjectName("id124");
    transpose_ = new QLineEdit;
    transpose_->setObjectName("id303");
    ignoreKeyUp_ = new QCheckBox("Ignore Key-up");
    ignoreKeyUp_->setObjectName("id350");
    comment_ = new QLineEdit;
    comment_->setObjectName("id359");
    for (QLineEdit* e : {level_, transpose_})
        e->setMaximumWidth(70);
    auto* save = Button("Save", 168, this);
    reset_ = Button("Reset", 251, this);
    auto* saveAs = Button("Save as", 249, this);
    auto* clear = Button("Clear", 236, this);
    auto* remove = Button("Delete", 171, this);
    auto* layerGroup = new QGroupBox("Layers");
    auto* layerLayout = new QHBoxLayout(layerGroup);
    layerLayout->addWidget(layers_, 2);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Level"), 0, 0);
    fields->addWidget(level_, 0, 1);
    fields->addWidget(new QLabel("Transpose"), 1, 0);
    fields->addWidget(transpose_, 1, 1);
    fields->addWidget(ignoreKeyUp_, 2, 0, 1, 2);
    auto* layerButtons = new QVBoxLayout;
    for (QPushButton* b : {save, reset_, saveAs, clear, remove})
        layerButtons->addWidget(b);
    layerButtons->addStretch();
    fields->addLayout(layerButtons, 0, 3, 3, 1);
    fields->addWidget(new QLabel("Comment"), 3, 0);
    fields->addWidget(comment_, 3, 1, 1, 3);
    fields->setColumnStretch(2, 1);
    fields->setRowStretch(4, 1);
    layerLayout->addLayout(fields, 3);

    cacheBytes_ = new QLabel("0");
    cacheBytes_->setObjectName("id471");
    cacheBytes_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cacheBytes_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cacheBytes_->setMinimumWidth(90);
    auto* trim = Button("Trim", 387, this);
    auto* clearCache = Button("Clear", 252, this);
    auto* cacheGroup = new QGroupBox("Cache");
    auto* cacheLayout = new QVBoxLayout(cacheGroup);
    cacheLayout->addWidget(cacheBytes_);
    cacheLayout->addWidget(trim);
    cacheLayout->addWidget(clearCache);
    cacheLayout->addStretch();

    keySample_ = new QLabel;
    keySample_->setObjectName("id351");
    keySample_->setMinimumWidth(200);
    keyboard_ = new CLayerKeyboard;
    keyboard_->setObjectName("keyboard");
    auto* note = new QLabel("Note: loops may sound rough or out of tune when played from this "
                            "window");

    auto* top = new QHBoxLayout;
    top->addWidget(sampleGroup, 2);
    top->addWidget(layerGroup, 4);
    top->addWidget(cacheGroup, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(keySample_);
    layout->addWidget(keyboard_);
    layout->addWidget(note);

    connect(newSample_, &QPushButton::clicked, this, &CLayerFormView::NewSample);
    connect(editSample_, &QPushButton::clicked, this, &CLayerFormView::EditSample);
    connect(deleteSample_, &QPushButton::clicked, this, &CLayerFormView::DeleteSample);
    connect(samples_, &QListWidget::itemDoubleClicked, this, [this] { EditSample(); });
    connect(layers_, &QListWidget::itemSelectionChanged, this,
            &CLayerFormView::OnLayerSelectionChanged);
    connect(save, &QPushButton::clicked, this, &CLayerFormView::SaveLayer);
    connect(reset_, &QPushButton::clicked, this, &CLayerFormView::ResetLayer);
    connect(saveAs, &QPushButton::clicked, this, &CLayerFormView::SaveLayerAs);
    connect(clear, &QPushButton::clicked, this, &CLayerFormView::ClearLayer);
    connect(remove, &QPushButton::clicked, this, &CLayerFormView::DeleteLayer);
    connect(trim, &QPushButton::clicked, this, &CLayerFormView::Trim);
    connect(clearCache, &QPushButton::clicked, this, &CLayerFormView::ClearCache);
    // textChanged also fires when code sets the text; SetChanged ignores that while loading_ is
    // set.
    for (QLineEdit* e : {level_, comment_})
        connect(e, &QLineEdit::textChanged, this, [this] { SetChanged(); });
    // A new transposition changes every key's pitch.
    connect(transpose_, &QLineEdit::textChanged, this, [this] {
        // Filling the field from the working copy is not an edit, so it neither drops renditions
        // nor marks the layer changed.
        if (loading_) return;
        DropRenditions();
        SetChanged();
    });
    // clicked comes from the user alone, not from setChecked, so loading a layer does not raise
    // it.
    connect(ignoreKeyUp_, &QCheckBox::clicked, this, [this] { SetChanged(); });
    connect(keyboard_, &CLayerKeyboard::KeyPressed, this, &CLayerFormView::MapKey);
    connect(keyboard_, &CLayerKeyboard::KeyDoubleClicked, this, &CLayerFormView::UnmapKey);
    connect(keyboard_, &CLayerKeyboard::KeyHovered, this, &CLayerFormView::ShowKeySample);
    connect(keyboard_, &CLayerKeyboard::KeyAuditioned, this, &CLayerFormView::Audition);
    connect(keyboard_, &CLayerKeyboard::AuditionReleased, this, &CLayerFormView::StopAudition);
    // The keyboard holds a pointer to working_, so layers are switched by assigning into that
    // object, followed by Refresh, and not by replacing it.
    keyboard_->SetLayer(&working_);
}

// Clearing the lists loses their selection; a caller that needs one selects again afterwards. The
// blockers keep the emptying and refilling from looking like a click.
void CLayerFormView::FillLists() {
    const QSignalBlocker blockSamples(samples_);
    const QSignalBlocker blockLayers(layers_);
    samples_->clear();
    for (const auto& [name, sample] : doc_.Samples())
        AddName(samples_, name);
    layers_->clear();
    for (const auto& [name, layer] : doc_.Layers())
        AddName(layers_, name);
}

void CLayerFormView::OpenFirstLayer() {
    if (layers_->count() == 0) {
        CreateEmptyLayer();
        return;
    }
    // Row 0 is the first name in sorted order. SelectEntry is silent, so the layer has to be
    // loaded explicitly.
    const std::string first = layers_->item(0)->text().toStdString();
    SelectEntry(layers_, first, false);
    LoadLayer(first);
}

void CLayerFormView::CreateEmptyLayer() {
    doc_.SetLayer(kEmptyLayerName, std::make_unique<CLayer>());
    SelectEntry(layers_, kEmptyLayerName, true);
    LoadLayer(kEmptyLayerName);
}

// When the name is not found, the previous working copy, name and changed flag stay as they were.
void CLayerFormView::LoadLayer(const std::string& name) {
    CLayer* layer = doc_.FindLayer(name, false);
    if (!layer) {
        Tell("Internal error: can't find layer");
        return;
    }
    working_.Assign(*layer);
    currentName_ = name;
    // Renditions are keyed by key number alone, so those of the previous layer would otherwise be
    // played for the same keys of this one.
    DropRenditions();
    ShowWorkingLayer();
    changed_ = false;
    reset_->setEnabled(false);
    ShowCacheBytes();
}

void CLayerFormView::ShowWorkingLayer() {
    // Setting the fields emits textChanged; the flag stops the handlers from taking that for
    // typing.
    loading_ = true;
    ui::FieldExchange dx(ui::FieldExchange::Direction::ToControls);
    // The exchange works on an int, so the switch goes through a local, here and in TakeControls.
    int keyUp = working_.ignoreKeyUp;
    dx.Int(level_, working_.level);
    dx.Int(transpose_, working_.transpose);
    dx.Check(ignoreKeyUp_, keyUp);
    dx.Text(comment_, working_.comment);
    // Shows a long comment from its beginning instead of its end.
    comment_->setCursorPosition(0);
    loading_ = false;
    keyboard_->Refresh();
    emit WorkingLayerChanged();
}

// Reads into locals first and copies them to working_ when every check has passed. With a level of
// 95, above the limit of 90, the call fails and the working copy keeps its old transposition and
// comment too.
bool CLayerFormView::TakeControls() {
    ui::FieldExchange dx(ui::FieldExchange::Direction::FromControls);
    int level = working_.level, transpose = working_.transpose, keyUp = working_.ignoreKeyUp;
    std::string comment = working_.comment;
    dx.Int(level_, level, -90, 90);
    dx.Int(transpose_, transpose, -127, 127);
    dx.Check(ignoreKeyUp_, keyUp);
    dx.Text(comment_, comment);
    if (dx.Failed()) return false;
    working_.level = level;
    working_.transpose = transpose;
    working_.ignoreKeyUp = keyUp != 0;
    working_.comment = comment;
    return true;
}

bool CLayerFormView::StoreWorking() {
    // The layer is found by name before the fields are read, and the document is marked modified
    // after both steps succeed; a failure in either leaves the document untouched.
    CLayer* layer = doc_.FindLayer(currentName_, false);
    if (!layer) {
        Tell("Internal error: can't find old layer");
        return false;
    }
    if (!TakeControls()) return false;
    layer->Assign(working_);
    doc_.SetModifiedFlag();
    return true;
}

void CLayerFormView::SetChanged() {
    if (loading_) return;
    changed_ = true;
    reset_->setEnabled(true);
}

void CLayerFormView::SaveLayer() {
    // After a failure the changed flag and Reset stay on, so the edits are still known to be
    // unsaved.
    if (!StoreWorking()) return;
    changed_ = false;
    reset_->setEnabled(false);
}

void CLayerFormView::ResetLayer() {
    CLayer* layer = doc_.FindLayer(currentName_, false);
    if (!layer) {
        Tell("Internal error: can't find layer");
        return;
    }
    working_.Assign(*layer);
    // The mappings and the transposition may have gone back to other values, so no rendition can
    // be kept.
    DropRenditions();
    ShowWorkingLayer();
    changed_ = false;
    reset_->setEnabled(false);
}

void CLayerFormView::SaveLayerAs() {
    const std::optional<std::string> name = askLayerName(currentName_);
    if (!name) return;
    // The fields are read before the names are compared, so a bad field ends the command before
    // the overwrite question and before anything is stored.
    if (!TakeControls()) return;
    if (*name == currentName_) {
        SaveLayer();
        return;
    }
    if (CLayer* existing = doc_.FindLayer(*name, false)) {
        if (!AskYes("That layer exists: overwrite?")) return;
        existing->Assign(working_);
        doc_.SetModifiedFlag();
        changed_ = false;
        reset_->setEnabled(false);
        return;
    }
    // A new name gets its own copy, and the form goes on editing under that name. The layer it
    // came from keeps what was last stored in the document.
    auto copy = std::make_unique<CLayer>();
    copy->Assign(working_);
    doc_.SetLayer(*name, std::move(copy));
    currentName_ = *name;
    SelectEntry(layers_, *name, true);
    changed_ = false;
    reset_->setEnabled(false);
}

void CLayerFormView::ClearLayer() {
    working_.Clear();
    DropRenditions();
    ShowWorkingLayer();
    // Clearing touches the working copy alone, so Reset can bring the stored layer back.
    // ShowWorkingLayer silences the field handlers, which is why the change has to be marked here.
    SetChanged();
}

void CLayerFormView::DeleteLayer() {
    QListWidgetItem* item = layers_->currentItem();
    if (!item) return;
    // Copied out because RemoveEntry deletes the item.
    const std::string name = item->text().toStdString();
    const int row = layers_->row(item);
    doc_.DeleteLayer(name);
    // Removed silently: otherwise the list would move to a neighbour and the handler could ask to
    // save the layer just deleted.
    RemoveEntry(layers_, name);
    if (layers_->count() == 0) {
        CreateEmptyLayer();
        return;
    }
    // Picks the entry above the deleted one, or the new first entry. Deleting row 2 of 5 gives
    // min(1, 3) = 1; deleting row 0 gives max(0, -1) = 0.
    const int next = std::max(0, std::min(row - 1, layers_->count() - 1));
    const std::string other = layers_->item(next)->text().toStdString();
    SelectEntry(layers_, other, false);
    LoadLayer(other);
}

void CLayerFormView::SelectLayer(const std::string& name) {
    const auto found = layers_->findItems(Q(name), Qt::MatchExactly);
    // Signals are not blocked here, so the save question and the loading run as they do for a
    // click.
    if (!found.isEmpty()) layers_->setCurrentItem(found.first());
}

void CLayerFormView::SelectSample(const std::string& name) {
    SelectEntry(samples_, name, false);
}

void CLayerFormView::OnLayerSelectionChanged() {
    QListWidgetItem* item = layers_->currentItem();
    if (!item) return;
    const std::string name = item->text().toStdString();
    // A selection that lands on the layer already open must not reload it, as that would discard
    // the edits.
    if (name == currentName_) return;
    if (changed_) {
        if (AskYes("Save changes to " + currentName_ + "?")) {
            CLayer* old = doc_.FindLayer(currentName_, false);
            if (!old) {
                Tell("Internal error: can't find old layer");
                // The list already shows the new name, so the old one is selected again, silently,
                // to match the layer still being edited.
                SelectEntry(layers_, currentName_, false);
                return;
            }
            if (!TakeControls()) { // keep the edits and the field to mend
                SelectEntry(layers_, currentName_, false);
                return;
            }
            old->Assign(working_);
            doc_.SetModifiedFlag();
        }
        // Reached after a save and also after No, where LoadLayer then overwrites the unsaved
        // edits.
        changed_ = false;
    }
    LoadLayer(name);
    StopAudition();
    // Opening another layer also frees the document's cached audio. Trim comes last because it
    // refreshes the byte count, which must reflect both caches.
    doc_.ClearCache();
    Trim();
}

void CLayerFormView::CommitQuestion() {
    if (!changed_) return;
    if (AskYes("Save changes to " + currentName_ + "?")) StoreWorking();
    changed_ = false;
    reset_->setEnabled(false);
}

std::string CLayerFormView::SelectedSampleName() const {
    QListWidgetItem* item = samples_->currentItem();
    // In Qt an item can be current without being selected, so both are checked; an empty string
    // means that nothing is picked.
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void CLayerFormView::MapKey(int key) {
    const std::string name = SelectedSampleName();
    if (name.empty()) return;
    CSample* sample = doc_.FindSample(name);
    if (!sample) {
        Tell("Internal error: can find that sample by name");
        return;
    }
    CSample* old = nullptr;
    // Mapping the sample that the key already has skips the block, so a rendition already made
    // survives.
    if (!working_.Lookup(key, old) || old != sample) {
        working_.Map(key, sample);
        DropRendition(key);
    }
    keyboard_->Refresh();
    ShowKeySample(key);
    SetChanged();
    emit WorkingLayerChanged();
}

void CLayerFormView::UnmapKey(int key) {
    working_.Unmap(key);
    DropRendition(key);
    keyboard_->Refresh();
    // The key has no mapping now, so this clears the label.
    ShowKeySample(key);
    SetChanged();
    emit WorkingLayerChanged();
}

void CLayerFormView::ShowKeySample(int key) {
    CSample* sample = nullptr;
    // kNoKey means no key is meant; it is tested first, so Lookup is not asked about it, and the
    // label is cleared.
    if (key != kNoKey && working_.Lookup(key, sample) && sample)
        keySample_->setText(Q(sample->name));
    else
        keySample_->clear();
}

// Looks in the cache without making anything; GetRendition is the one that fills it.
const CSampleDoc* CLayerFormView::Rendition(int key) const {
    const auto it = renditions_.find(key);
    return it == renditions_.end() ? nullptr : it->second.get();
}

// Returns the cached rendition, or gets the key's sample through the document and shifts it by a
// ratio worked out from the key, the transposition and the audio's own pitch. A failure caches
// nothing, so the next call tries again. The view owns the result, and the pointer holds until
// that key's rendition is dropped.
const CSampleDoc* CLayerFormView::GetRendition(int key) {
    if (const CSampleDoc* made = Rendition(key)) return made;
    CSample* sample = doc_.GetSample(&working_, key);
    if (!sample || !sample->GetDocument()) return nullptr;
    const CSampleDoc& audio = *sample->GetDocument();
    std::unique_ptr<CSampleDoc> rendition =
        MakeRendition(audio, RenditionRatio(key, working_.transpose, audio.pitch));
    if (!rendition) return nullptr;
    // Counted at 2 bytes per frame, so 44100 frames add 88200. DropRendition subtracts by the same
    // formula, and the two must stay alike.
    renditionBytes_ += 2u * uint64_t(rendition->frames);
    return (renditions_[key] = std::move(rendition)).get();
}

void CLayerFormView::Audition(int key) {
    // The transposition as typed, when it is one (a field in the middle of an edit is left
    // for Save to check).
    const std::optional<int> transpose = ui::ParseInt(transpose_->text());
    // "5" is taken over at once, while "-" or "200" leaves the last good value in use. Renditions
    // need no dropping here, because typing in the field has already done that.
    if (transpose && *transpose >= -127 && *transpose <= 127) working_.transpose = *transpose;
    // Ends the previous sound and closes its device before another is opened.
    StopAudition();
    const CSampleDoc* rendition = GetRendition(key);
    if (!rendition) {
        UserPrompts().Beep();
        return;
    }
    // Shown before the device is opened, since the memory is in use even if opening fails.
    ShowCacheBytes();
    if (!OpenWaveDevice(false, rendition->sampleRate)) return;
    // Set once the device is open, so StopAudition closes it exactly when there is something to
    // close.
    playing_ = true;
    if (rendition->HasLoop())
        PlaySampleLooped(*rendition);
    else
        PlaySample(*rendition);
}

// The flag makes a call with nothing playing harmless, so callers need not check. It is cleared
// first, then playback stops before its device closes.
void CLayerFormView::StopAudition() {
    if (!playing_) return;
    playing_ = false;
    StopPlayback();
    CloseWaveDevice();
}

void CLayerFormView::DropRendition(int key) {
    const auto it = renditions_.find(key);
    if (it == renditions_.end()) return;
    // Which key is sounding is not recorded, so dropping any cached rendition stops playback.
    StopAudition();
    // Must come before the erase, which frees the document the frame count is read from.
    renditionBytes_ -= 2u * uint64_t(it->second->frames);
    renditions_.erase(it);
}

void CLayerFormView::DropRenditions() {
    StopAudition();
    renditions_.clear();
    renditionBytes_ = 0;
}

void CLayerFormView::ShowCacheBytes() {
    // The sum of the sample audio cached by the document and the renditions cached here.
    cacheBytes_->setText(QString::number(uint64_t(doc_.CacheBytes()) + renditionBytes_));
}

// Frees the renditions and leaves the document's audio cached, so the next audition of a key has
// only its rendition to make again.
void CLayerFormView::Trim() {
    DropRenditions();
    ShowCacheBytes();
}

void CLayerFormView::ClearCache() {
    // Playback ends before either cache is freed; Trim then handles the renditions and the
    // displayed count.
    StopAudition();
    doc_.ClearCache();
    Trim();
}

bool CLayerFormView::RunSampleDialog(SampleItemValues& values) {
    SampleListItemDialog dialog(values, sampleRoot_, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The caller's values are written on OK alone; Cancel leaves them as they were passed in.
    values = dialog.Values();
    return true;
}

void CLayerFormView::NewSample() {
    // Declared outside the loop, so that after a refused name the dialog opens again with what was
    // entered.
    SampleItemValues values;
    for (;;) {
        if (!askSampleItem(values)) return;
        if (values.name.empty()) {
            Tell("You must give the sample a name");
            continue;
        }
        if (doc_.FindSample(values.name)) {
            Tell("There is already a sample with that name");
            continue;
        }
        break;
    }
    auto sample = std::make_unique<CSample>();
    sample->path = values.path;
    // The dialog speaks of fixed pitch and the sample of key tracking, so the value is inverted
    // here and in EditSample.
    sample->keyTracking = !values.fixedPitch;
    sample->ignoreKeyUp = values.ignoreKeyUp;
    sample->level = values.level;
    doc_.AddSample(values.name, std::move(sample));
    doc_.SetModifiedFlag();
    SelectEntry(samples_, values.name, true);
}

void CLayerFormView::EditSample() {
    const std::string name = SelectedSampleName();
    CSample* sample = name.empty() ? nullptr : doc_.FindSample(name);
    if (!sample) {
        Tell("Internal error: can't find that sample");
        return;
    }
    SampleItemValues values{sample->path, name, sample->level, !sample->keyTracking,
                            sample->ignoreKeyUp};
    if (!askSampleItem(values)) return;
    // An unchanged name would find the sample itself and count as taken, so the name checks apply
    // to a rename. They come before the first write, so a refused edit changes nothing.
    const bool renamed = values.name != name;
    if (renamed && values.name.empty()) {
        Tell("You must give the sample a name");
        return;
    }
    if (renamed && doc_.FindSample(values.name)) {
        Tell("The name \"" + values.name + "\" is already in use");
        return;
    }
    doc_.SetModifiedFlag();
    const bool moved = values.path != sample->path;
    sample->path = values.path;
    sample->keyTracking = !values.fixedPitch;
    sample->ignoreKeyUp = values.ignoreKeyUp;
    sample->level = values.level;
    if (moved) { // the audio of the old file is no longer the sample's
        StopAudition();
        doc_.ClearCache();
        Trim();
    }
    if (renamed) {
        doc_.RenameSample(name, values.name);
        // The entry is removed and added again, which puts the new name at its sorted place.
        RemoveEntry(samples_, name);
        SelectEntry(samples_, values.name, true);
        // The label may still show the old name, so it is cleared until a key is shown again.
        ShowKeySample(kNoKey);
    }
}

void CLayerFormView::DeleteSample() {
    const std::string name = SelectedSampleName();
    if (name.empty()) return;
    const CSample* sample = doc_.FindSample(name);
    std::vector<int> keys; // gathered first: deleting the sample ends it
    for (const auto& [key, mapped] : working_.keyMap)
        if (sample && mapped == sample) keys.push_back(key);
    StopAudition();
    // When the document does not delete the sample, the list and the mappings stay as they are.
    if (!doc_.DeleteSample(name)) return;
    RemoveEntry(samples_, name);
    // The working copy is separate from the document's layers, so its pointers to the deleted
    // sample are removed here. Going through the gathered keys also avoids changing keyMap while
    // iterating over it.
    for (int key : keys) {
        working_.Unmap(key);
        DropRendition(key);
    }
    keyboard_->Refresh();
    emit WorkingLayerChanged();
}

void CLayerFormView::OnUpdate(View*, long hint) {
    // Hint 0 rebuilds the lists; other hints are ignored.
    if (hint != 0) return;
    FillLists();
    // Refilling lost the selection. Restoring it silently keeps the working copy, with any unsaved
    // edits, as it is.
    SelectEntry(layers_, currentName_, false);
}

} // namespace hx::ed
