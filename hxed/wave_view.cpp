/*
 * Sets up the main waveform view and carries out its commands on a shared sample document. Three
 * units meet here: device pixels, logical x from 0 to width_, and frames, with zoom_ frames to one
 * logical step. Horizontal zoom changes the document's view range and then calls UpdateAllViews;
 * OnUpdate answers with Recompute, so that zoom_ and width_ fit the new range before the next
 * paint or mouse event. Commands that change the audio stop playback first, but only once their
 * dialog is accepted.
 */
#include "hxed/wave_view.h"

#include "audio/wave_device.h"
#include "hxed/crossfade_dialog.h"
#include "hxed/gain_dialog.h"
#include "hxed/krz_list_dialog.h"
#include "hxed/rate_dialog.h"
#include "hxed/sample_frame_link.h"
#include "hxed/sample_status_texts.h"
#include "hxed/wave_view_style.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/amplitude_ops.h"
#include "sampleops/krz_import.h"
#include "sampleops/loop_crossfade.h"
#include "sampleops/pitch_guess.h"
#include "sampleops/pitch_text.h"
#include "sampleops/rate_change.h"
#include "sampleops/sample_playback.h"

#include <QApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hx::ed {

CSampleView1::CSampleView1(CSampleDoc& doc, SampleFrameLink& frame, QWidget* parent)
    : QWidget(parent), doc_(doc), frame_(frame) {
    // Moves must arrive with no button down too, because the frame and seconds panes follow the
    // bare cursor.
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    resize(700, 260);
    doc_.AddView(this);
    // This order differs from the Mode enum, where PlaceLoopStart comes before PlaceStop, so
    // SetMode picks the index case by case instead of subtracting PlaceStart.
    markerCursors_ = {MarkerCursor(MarkerKind::Start), MarkerCursor(MarkerKind::Stop),
                      MarkerCursor(MarkerKind::LoopStart), MarkerCursor(MarkerKind::LoopEnd)};
    krzChooser_ = [this] {
        return QFileDialog::getOpenFileName(this, "Import from .KRZ file", QString(),
                                            "WAVE Files (*.kr?)");
    };
    Recompute();
}

CSampleView1::~CSampleView1() {
    StopPlayback();
    // The document must forget this view before it is gone, or a later UpdateAllViews would reach
    // a destroyed object.
    doc_.RemoveView(this);
}

void CSampleView1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the view reappears; the flag keeps it to one player widget,
    // which Qt deletes with its parent.
    if (shown_) return;
    shown_ = true;
    player_ = new QWidget(this);
    player_->setWindowTitle("Sample Player");
    player_->setGeometry(0, 0, 10, 10);
    player_->hide();
    Recompute();
}

void CSampleView1::OnUpdate(View*, long hint) {
    // A pitch change alters the status texts, but in the picture it moves only the grid lines, so
    // a repaint is needed just when the grid is on.
    if (hint == CSampleDoc::kPitchChangedHint) {
        RefreshStatus();
        if (pitchGrid_) {
            Recompute();
            update();
        }
        return;
    }
    Recompute();
    RefreshStatus();
    update();
    frame_.RefreshCommands();
}

void CSampleView1::Recompute() {
    zoom_ = WaveZoom(doc_.viewLength);
    // The division drops a remainder: 3001 frames at zoom 4 give a width of 750. An empty range
    // keeps the previous width.
    if (doc_.viewLength != 0) width_ = int(doc_.viewLength / uint32_t(zoom_));
}

int CSampleView1::LogicalX(int deviceX) const {
    // With width_ 800 in a widget 400 pixels wide, device x 100 becomes logical 200. The product
    // is taken in 64 bits so that it can't overflow.
    return width() > 0 ? int(int64_t(deviceX) * width_ / width()) : 0;
}

int CSampleView1::DeviceX(int logicalX) const {
    // Rounds down, so a round trip may lose a step: logical 1 of 800 lands on pixel 0 of 700.
    return width_ > 0 ? int(int64_t(logicalX) * width() / width_) : 0;
}

int CSampleView1::ClampedLogicalX(int deviceX) const {
    // The upper limit is width_ itself, not width_ - 1, so that a drag past the right edge reaches
    // the end of the last step.
    return std::clamp(LogicalX(deviceX), 0, width_);
}

uint32_t CSampleView1::FrameAt(int deviceX) const {
    return doc_.viewStart + uint32_t(zoom_) * uint32_t(ClampedLogicalX(deviceX));
}

void CSampleView1::SetSelection(uint32_t start, uint32_t length) {
    selStart_ = start;
    selLength_ = length;
    // A non-empty selection needs no pixel positions here, since PaintSelection derives them from
    // the frames at the next paint.
    if (length == 0) ClearHighlight();
    update();
    frame_.RefreshCommands();
}

void CSampleView1::ClearHighlight() {
    x1_ = x2_ = 0;
}

void CSampleView1::SetMode(Mode mode) {
    mode_ = mode;
    // The placing modes must stay last in the enum: this test and the one in mouseReleaseEvent
    // rely on it.
    if (mode >= PlaceStart)
        setCursor(markerCursors_[size_t(mode == PlaceStart       ? 0
                                        : mode == PlaceStop      ? 1
                                        : mode == PlaceLoopStart ? 2
                                                                 : 3)]);
    else
        unsetCursor();
    frame_.RefreshCommands();
}

// ---- commands

void CSampleView1::HorizontalZoom() {
    if (selLength_ != 0) {
        doc_.SetView(selStart_, std::max<uint32_t>(selLength_, 2));
        // The selection now fills the view, so it is dropped; the next zoom then halves the range
        // instead of setting the same one again.
        selStart_ = selLength_ = 0;
        ClearHighlight();
    } else {
        // At least two frames stay in view, so that unzoom can always widen it again.
        doc_.SetView(doc_.viewStart, std::max<uint32_t>(doc_.viewLength / 2, 2));
    }
    doc_.UpdateAllViews(nullptr, 0);
}

void CSampleView1::HorizontalUnzoom() {
    // Widens around the centre: start 1000 and length 2000 become 0 and 4000, both centred on
    // 2000. Nearer the beginning the start stops at 0 and the centre shifts.
    const uint32_t half = doc_.viewLength / 2;
    const uint32_t start = doc_.viewStart >= half ? doc_.viewStart - half : 0;
    const uint64_t length = uint64_t(doc_.viewLength) * 2;
    doc_.SetView(start, uint32_t(std::min<uint64_t>(length, UINT32_MAX)));
    doc_.UpdateAllViews(nullptr, 0);
}

void CSampleView1::VerticalZoom() {
    // Halving 1 would give a scale of 0, so 1 is the floor.
    if (scale_ < 2) return;
    scale_ /= 2;
    update();
}

void CSampleView1::VerticalUnzoom() {
    // With the logical height of 1024 the scale can double up to 64 and no further.
    if (scale_ * kWaveLogicalHeight >= 65536) return;
    scale_ *= 2;
    update();
}

void CSampleView1::Arm(Mode marker) {
    SetMode(marker);
}

void CSampleView1::TogglePitchGrid() {
    pitchGrid_ = !pitchGrid_;
    frame_.RefreshCommands();
    doc_.UpdateAllViews(nullptr, 0);
}

void CSampleView1::OpenDevice() {
    // The device is opened afresh for each play, so it follows the document's current channels and
    // rate.
    StopPlayback();
    OpenWaveDevice(doc_.stereo, doc_.sampleRate);
}

void CSampleView1::Play() {
    OpenDevice();
    if (selLength_ == 0) {
        PlaySample(doc_);
        return;
    }
    // The start is clipped first, which keeps the subtraction below from wrapping. With 1000
    // frames, a selection of 300 from 900 is cut to 100; in stereo that is 200 interleaved values
    // from index 1800.
    const uint32_t start = std::min(selStart_, doc_.frames);
    const uint32_t length = std::min(selLength_, doc_.frames - start);
    const size_t channels = size_t(doc_.Channels());
    QueueWaveBuffer(doc_.audio.data() + size_t(start) * channels,
                    uint32_t(size_t(length) * channels), false);
}

void CSampleView1::LoopPlay() {
    OpenDevice();
    PlaySampleLooped(doc_);
}

void CSampleView1::Stop() {
    StopPlayback();
}

void CSampleView1::GainAdjust() {
    GainDialog dialog(doc_.stereo, window());
    if (dialog.exec() != QDialog::Accepted) return;
    StopPlayback();
    const GainValues v = dialog.Values();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AdjustGain(doc_, v.leftBegin, v.leftEnd, v.rightBegin, v.rightEnd, selStart_, selLength_);
    QApplication::restoreOverrideCursor();
}

void CSampleView1::ChangePlaybackRate() {
    RateDialog dialog(doc_.sampleRate, window());
    if (dialog.exec() != QDialog::Accepted) return;
    StopPlayback();
    // The hx:: prefix is needed, as the bare name would find this member function and not the
    // document operation.
    hx::ChangePlaybackRate(doc_, dialog.Rate());
}

void CSampleView1::ImportKrz() {
    const QString path = krzChooser_ ? krzChooser_() : QString();
    if (path.isEmpty()) return;
    KrzListDialog dialog(path.toStdString(), window());
    if (dialog.exec() != QDialog::Accepted) return;
    std::optional<KrzSample> sample = dialog.TakeSample();
    if (!sample) return;
    StopPlayback();
    // The selection counts frames of the old audio, so it is cleared before the new sample
    // replaces that. The early returns above leave selection and playback as they were.
    selStart_ = selLength_ = 0;
    ClearHighlight();
    ImportKrzSample(doc_, std::move(*sample));
}

void CSampleView1::CrossfadeLoop() {
    if (!doc_.HasLoop()) {
        UserPrompts().Show("No loop has been set", Icon::Exclamation);
        return;
    }
    CrossfadeDialog dialog(window());
    if (dialog.exec() != QDialog::Accepted) return;
    StopPlayback();
    hx::CrossfadeLoop(doc_, dialog.Radius(), dialog.Contour());
}

bool CSampleView1::CanGuessPitch() const {
    return !frame_.LoopDisplay() && hx::CanGuessPitch(doc_.sampleRate, selLength_);
}

namespace {

// Shows the busy cursor until the first message or question of the work it covers.
class BusyUntilAsked : public Prompts {
public:
    // outer_ must be fetched before this object is installed as the current prompts; otherwise it
    // would refer to itself and Show would call itself without end.
    BusyUntilAsked() : outer_(UserPrompts()) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyUntilAsked() override { Release(); }
    void Show(std::string_view text, Icon icon) override {
        Release();
        outer_.Show(text, icon);
    }
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override {
        Release();
        return outer_.Ask(text, buttons, icon);
    }
    void Beep() override { outer_.Beep(); }

private:
    void Release() {
        // Qt stacks override cursors, so each one set must be restored exactly once, however many
        // messages follow and whether or not one came.
        if (busy_) QApplication::restoreOverrideCursor();
        busy_ = false;
    }
    Prompts& outer_;
    bool busy_ = true;
};

} // namespace

// The estimate runs under the busy cursor, which is gone by the time the question comes.
void CSampleView1::GuessPitch() {
    if (!CanGuessPitch()) return;
    BusyUntilAsked busy;
    // Declared after busy, so it is destroyed first, while the object it installed still exists.
    ScopedPrompts asking(busy);
    hx::GuessPitch(doc_, selStart_, selLength_);
}

// ---- status

void CSampleView1::RefreshStatus() {
    frame_.SetPaneText(SamplePane::Play, PlayPaneText(doc_));
    frame_.SetPaneText(SamplePane::Pitch, PitchPaneText(doc_));
    frame_.SetPaneText(SamplePane::Loop, LoopPaneText(doc_));
    frame_.RefreshLoopPitch();
}

void CSampleView1::ShowCursorFrame(int64_t frame) {
    frame_.SetPaneText(SamplePane::Frame, FramePaneText(frame));
    frame_.SetPaneText(SamplePane::Seconds, SecondsPaneText(frame, doc_.sampleRate));
}

} // namespace hx::ed
