/*
 * Edits the frame's current patch and plays it through the wave device. Exchange moves values both
 * ways between the controls and the members: Refresh fills the members from the patch and shows
 * them, while ApplyPatchFields and PlayAudition read the controls first and stop when a field
 * fails. Each operation asks the frame for the current patch again, because renumbering replaces
 * the patch object. A refresh or a renumbering also invalidates the audition mix. The played
 * samples stay in a member, since the device may still read them after PlayAudition has returned.
 */
#include "hxed/patch_form.h"

#include "audio/wave_device.h"
#include "hxed/patch_frame.h"
#include "hxed/patch_property_sheet.h"
#include "objects/layer_params.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "platform/prompts.h"
#include "uikit/field_exchange.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace hx::ed {
namespace {

// Both sliders and the velocity field use 1 to 127, so neither a key nor a velocity of 0 can be
// chosen.
constexpr int kLowest = 1;
constexpr int kHighest = 127;
constexpr uint32_t kHighestPatch = 127;

QSlider* MakeSlider(QWidget* parent, const char* name) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setTickPosition(QSlider::NoTicks);
    s->setRange(kLowest, kHighest);
    return s;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

CPatchFormView::CPatchFormView(CPatchFrame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame) {
    setObjectName(QStringLiteral("PatchForm"));
    CreateControls();
    // Registers once the controls exist, because an update leads to Refresh, which touches them.
    // Refresh ignores updates that arrive before OnInitialUpdate.
    frame.Doc().AddView(this);
}

CPatchFormView::~CPatchFormView() {
    // The device may still read the buffer: stop it before the buffer goes.
    if (played_) {
        StopPlayback();
        CloseWaveDevice();
    }
    // Unregisters so that the document is not left with a pointer to a destroyed view.
    if (GetDocument()) GetDocument()->RemoveView(this);
}

void CPatchFormView::CreateControls() {
    numberEdit_ = MakeEdit(this, "edit162");
    nameEdit_ = MakeEdit(this, "edit163");
    levelEdit_ = MakeEdit(this, "edit164");
    nameEdit_->setMinimumWidth(160);
    numberEdit_->setMaximumWidth(60);
    levelEdit_->setMaximumWidth(60);
    applyPatch_ = new QPushButton(QStringLiteral("Apply"), this);
    applyPatch_->setObjectName(QStringLiteral("button365"));
    // Qt lets a default button answer Enter only inside a dialog; this form is a plain widget, so
    // the returnPressed connections below do that work.
    applyPatch_->setDefault(true);
    applyPatch_->setAutoDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Number"), this), 0, 0);
    fields->addWidget(numberEdit_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 2);
    fields->addWidget(nameEdit_, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("Level"), this), 0, 4);
    fields->addWidget(levelEdit_, 0, 5);
    fields->addWidget(new QLabel(QStringLiteral("dB"), this), 0, 6);
    fields->addWidget(applyPatch_, 0, 7);
    fields->setColumnStretch(3, 1);

    auto* audition = new QGroupBox(QStringLiteral("Audition"), this);
    pitchSlider_ = MakeSlider(audition, "slider273");
    velocitySlider_ = MakeSlider(audition, "slider271");
    pitchEdit_ = MakeEdit(audition, "edit275", true);
    velocityEdit_ = MakeEdit(audition, "edit276", true);
    pitchEdit_->setMaximumWidth(50);
    velocityEdit_->setMaximumWidth(50);
    // The two audition texts only mirror the sliders, so neither a click nor Tab gives them the
    // focus.
    pitchEdit_->setFocusPolicy(Qt::NoFocus);
    velocityEdit_->setFocusPolicy(Qt::NoFocus);
    play_ = new QPushButton(QStringLiteral("Play"), audition);
    play_->setObjectName(QStringLiteral("button269"));
    auto* grid = new QGridLayout(audition);
    grid->addWidget(new QLabel(QStringLiteral("Pitch"), audition), 0, 0);
    grid->addWidget(pitchSlider_, 0, 1);
    grid->addWidget(pitchEdit_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Velocity"), audition), 1, 0);
    grid->addWidget(velocitySlider_, 1, 1);
    grid->addWidget(velocityEdit_, 1, 2);
    grid->addWidget(play_, 0, 3, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);

    sheet_ = new CPatchPropertySheet(this);
    applyLayer_ = new QPushButton(QStringLiteral("Apply"), this);
    applyLayer_->setObjectName(QStringLiteral("button116"));
    applyLayer_->setAutoDefault(false);
    reset_ = new QPushButton(QStringLiteral("Reset"), this);
    reset_->setObjectName(QStringLiteral("button117"));
    reset_->setAutoDefault(false);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("static491"));
    caption_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    caption_->setAlignment(Qt::AlignCenter);
    auto* layerButtons = new QHBoxLayout;
    layerButtons->addWidget(applyLayer_);
    layerButtons->addWidget(reset_);
    layerButtons->addWidget(caption_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(audition);
    layout->addWidget(sheet_, 1);
    layout->addLayout(layerButtons);

    connect(applyPatch_, &QPushButton::clicked, this, [this] { ApplyPatchFields(); });
    // Apply is the form's default button: Enter in a patch field presses it.
    for (QLineEdit* e : {numberEdit_, nameEdit_, levelEdit_})
        connect(e, &QLineEdit::returnPressed, this, [this] { ApplyPatchFields(); });
    connect(applyLayer_, &QPushButton::clicked, this, &CPatchFormView::ApplyLayer);
    connect(reset_, &QPushButton::clicked, this, &CPatchFormView::ResetLayer);
    connect(play_, &QPushButton::clicked, this, [this] { PlayAudition(); });
    // actionTriggered comes from user actions, before the slider commits its new value, so the
    // handler can still correct the position. A plain setValue does not raise it.
    for (QSlider* s : {pitchSlider_, velocitySlider_})
        connect(s, &QSlider::actionTriggered, this, [this, s](int a) { OnSliderAction(s, a); });
    // The layer row stays hidden until Refresh finds layer parameters to show.
    for (QWidget* w : {static_cast<QWidget*>(applyLayer_), static_cast<QWidget*>(reset_),
                       static_cast<QWidget*>(caption_)})
        w->hide();
}

// Handles all five fields in one pass and returns false if any of them failed. The pitch travels
// as text only; the key itself is in key_, which the slider handler changes. Reading the controls
// overwrites the members but not the patch, which changes only in ApplyPatchFields.
bool CPatchFormView::Exchange(bool save) {
    using ui::FieldExchange;
    FieldExchange dx(save ? FieldExchange::Direction::FromControls
                          : FieldExchange::Direction::ToControls);
    dx.Int(levelEdit_, level_);
    dx.Text(nameEdit_, name_);
    dx.Unsigned(numberEdit_, number_, 0, kHighestPatch);
    dx.Text(pitchEdit_, pitchText_);
    dx.Unsigned(velocityEdit_, velocity_, kLowest, kHighest);
    return !dx.Failed();
}

void CPatchFormView::OnInitialUpdate() {
    pitchSlider_->setValue(key_);
    pitchText_ = KeyName(key_);
    velocitySlider_->setValue(int(velocity_));
    // Needed here because Refresh calls Exchange only when there is a patch, and the pitch and
    // velocity texts must show without one.
    Exchange(false);
    shown_ = true;
    Refresh();
}

void CPatchFormView::OnUpdate(View*, long) {
    Refresh();
}

// Takes everything from the frame again, so patch fields that were typed but not applied are lost.
// Without a patch the three fields are disabled and keep their last text.
void CPatchFormView::Refresh() {
    if (!shown_) return;
    CPatch* patch = frame_.CurrentPatch();
    for (QLineEdit* e : {numberEdit_, nameEdit_, levelEdit_})
        e->setEnabled(patch != nullptr);
    if (patch) {
        number_ = patch->number;
        name_ = patch->name;
        level_ = patch->level;
        Exchange(false);
    }
    // The patch or its layers may have changed since the last Play, so an earlier mix must not be
    // reused.
    mix_.Invalidate();
    CLayerParams* params = frame_.CurrentLayerParams();
    // Null is passed on too, so the sheet does not hold on to parameters that are no longer
    // current.
    sheet_->SetLayerParams(params);
    // With patch "Piano" and layer "Soft" the caption reads "Piano -> Soft", and without a patch "
    // -> Soft". With no parameters the old text stays, but the label is hidden below.
    if (params && patch) {
        caption_->setText(QString::fromStdString(patch->name + " -> " + params->layerName));
    } else if (params) {
        caption_->setText(QString::fromStdString(" -> " + params->layerName));
    }
    for (QWidget* w : {static_cast<QWidget*>(applyLayer_), static_cast<QWidget*>(reset_),
                       static_cast<QWidget*>(caption_)})
        w->setVisible(params != nullptr);
    // Reset becomes available only after an Apply on the layer pages.
    reset_->setEnabled(false);
}

// Nothing in the patch changes until all the checks have passed: a missing patch, a failed field
// or a number in use returns false first.
bool CPatchFormView::ApplyPatchFields() {
    CPatch* patch = frame_.CurrentPatch();
    if (!patch) return false;
    if (!Exchange(true)) return false;
    CPatchDoc& doc = frame_.Doc();
    // Tracks a new name or number, which the other views are told about. A change of level alone
    // marks the document modified without updating them.
    bool changed = name_ != patch->name;
    // The lookup runs only for a different number; otherwise the patch would collide with itself.
    if (number_ != patch->number) {
        if (doc.GetPatch(int(number_), false)) {
            UserPrompts().Show("Can't change to that patch number because it's in use.",
                               Icon::Exclamation);
            return false;
        }
        // Renumbering 5 to 9, with 9 free: the patch is copied, 5 is removed, the copy is stored
        // under 9 and becomes the frame's current patch. The copy must come first, because removal
        // ends the old object. The raw pointer is taken before ownership moves to the document.
        auto copy = std::make_unique<CPatch>();
        copy->Assign(*patch);
        CPatch* moved = copy.get();
        // The old patch and its layer parameters go: nothing may keep pointing at them.
        frame_.SetCurrentLayerParams(nullptr);
        sheet_->SetLayerParams(nullptr);
        mix_.Invalidate();
        doc.RemovePatch(patch->number);
        doc.SetPatch(int(number_), std::move(copy));
        frame_.SetCurrentPatch(moved);
        patch = moved;
        changed = true;
    }
    // The cast loses nothing, as Exchange limits the number to 0 to 127.
    patch->number = uint16_t(number_);
    patch->name = name_;
    patch->level = level_;
    if (changed) doc.UpdateAllViews(this, long(patch->number));
    doc.SetModifiedFlag();
    return true;
}

void CPatchFormView::ApplyLayer() {
    if (!sheet_->LayerParams()) return;
    // A page whose field failed its check still leaves the other pages stored in the
    // document, so the Apply counts as an edit either way.
    sheet_->ApplyPages();
    // Stays enabled until the next reset or refresh.
    reset_->setEnabled(true);
    frame_.Doc().SetModifiedFlag();
}

// Leaves the document's modified flag as it stands.
void CPatchFormView::ResetLayer() {
    sheet_->ResetPages();
    reset_->setEnabled(false);
}

// Steps count from the stored key or velocity and stop at the limits. A page is 12 for pitch and
// 10 for velocity: paging down from velocity 5 gives max(1, -5) = 1, and paging up from key 120
// gives min(127, 132) = 127.
void CPatchFormView::OnSliderAction(QSlider* slider, int action) {
    const bool pitch = slider == pitchSlider_;
    const int line = 1;
    const int page = pitch ? 12 : 10;
    int value = pitch ? key_ : int(velocity_);
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        value = std::max(kLowest, value - line);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        value = std::min(kHighest, value + line);
        break;
    case QAbstractSlider::SliderPageStepSub:
        value = std::max(kLowest, value - page);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        value = std::min(kHighest, value + page);
        break;
    case QAbstractSlider::SliderMove:
        // While the thumb is dragged, Qt has already put the new place in sliderPosition.
        value = slider->sliderPosition();
        break;
    default:
        // Other scrolls (to the ends, release of the thumb) change nothing.
        slider->setSliderPosition(pitch ? key_ : int(velocity_));
        return;
    }
    if (pitch) {
        key_ = value;
        pitchText_ = KeyName(key_);
    } else {
        velocity_ = uint32_t(value);
    }
    // Replaces the position Qt worked out with its own step sizes. Qt commits this position after
    // the signal, so slider and member agree.
    slider->setSliderPosition(value);
    // Only the two audition texts are shown again: edits of the patch fields that have not
    // been applied stay as typed.
    pitchEdit_->setText(QString::fromStdString(pitchText_));
    velocityEdit_->setText(QString::number(velocity_));
}

bool CPatchFormView::PlayAudition() {
    CPatch* patch = frame_.CurrentPatch();
    if (!patch) return false;
    // Reads every field, so a bad patch number stops the audition as well. Typed but unapplied
    // values are not heard, because the mix takes the stored patch.
    if (!Exchange(true)) return false;
    // Must come before buffer_ is replaced, as the device may still be reading the old samples.
    StopPlayback();
    buffer_ = mix_.Mix(*patch, frame_.Layers(), key_, int(velocity_));
    // Set before the device is opened, so the destructor stops and closes it even if a later step
    // fails.
    played_ = true;
    if (!OpenWaveDevice(false, kAuditionRate)) return false;
    // The device gets a pointer into buffer_, so the vector must stay unchanged while it plays.
    // The size is counted in samples, not bytes.
    return QueueWaveBuffer(buffer_.data(), uint32_t(buffer_.size()), false);
}

} // namespace hx::ed
