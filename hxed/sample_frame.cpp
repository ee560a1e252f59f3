/*
 * Builds the window around one sample document and turns its commands into calls on the main view,
 * operations on the document, or dialogs. Each command is one QAction in a table indexed by
 * Command, so a menu entry and a toolbar button for it are the same object and share their enabled
 * and checked state. The audio operations called from here run inside EditAudio, which stops
 * playback first. RefreshCommands recomputes the action states from the document and the main
 * view, at the end of construction and again whenever a menu opens. The document is held by
 * reference and must outlive the window.
 */
#include "hxed/sample_frame.h"

#include "audio/wave_device.h"
#include "hxed/mono_dialog.h"
#include "hxed/remix_dialog.h"
#include "hxed/resample_dialog.h"
#include "hxed/set_pitch_dialog.h"
#include "hxed/synthesize_dialog.h"
#include "hxed/wave_view.h"
#include "hxed/wave_view_overview.h"
#include "objects/sample_doc.h"
#include "sampleops/amplitude_ops.h"
#include "sampleops/channel_ops.h"
#include "sampleops/range_ops.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace hx::ed {

CSampleFrame::CSampleFrame(CSampleDoc& doc, QWidget* parent) : QMainWindow(parent), doc_(doc) {
    splitter_ = new QSplitter(Qt::Vertical, this);
    // Keeps the user from dragging the handle until one of the two views vanishes.
    splitter_->setChildrenCollapsible(false);
    main_ = new CSampleView1(doc_, *this, splitter_);
    overview_ = new CSampleView2(doc_, *this, splitter_);
    splitter_->addWidget(main_);
    splitter_->addWidget(overview_);
    setCentralWidget(splitter_);
    pitchDialog_ = new SetPitchDialog(this);
    pitchDialog_->SetDocument(&doc_);
    // The order matters: the actions bind to *main_, so the views must exist first, and the menus
    // and toolbar fetch their entries with Action(), which returns null until MakeActions has
    // filled the table.
    MakeActions();
    MakeMenus();
    MakeToolBar();
    MakeStatusBar();
    resize(620, 360);
    // The first update waits until the status bar is built, because SetPaneText writes through the
    // pane labels without a null test.
    doc_.UpdateAllViews(nullptr, 0);
    RefreshCommands();
}

// Playback reads the document's audio, so it ends here, while the document still exists.
CSampleFrame::~CSampleFrame() {
    StopPlayback();
}

// Creates the action for c and files it under c's index. The prompt may hold two parts split by a
// newline: "Play without loop\nPlay" gives the status tip "Play without loop" and the tooltip
// "Play". Without a newline the whole prompt is the status tip, and Qt derives the tooltip from
// the action's text. The window is the action's parent and deletes it.
QAction* CSampleFrame::Add(Command c, const QString& text, const QString& prompt,
                           std::function<void()> run) {
    auto* a = new QAction(text, this);
    const qsizetype cut = prompt.indexOf('\n');
    a->setStatusTip(cut < 0 ? prompt : prompt.left(cut));
    if (cut >= 0) a->setToolTip(prompt.mid(cut + 1));
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions_[size_t(c)] = a;
    return a;
}

// Fills the table for each Command before kCommandCount. The menus, the toolbar and
// RefreshCommands use Action(c) without a null test, so a new Command needs an Add here too. The
// lambdas capture v and d by reference, which stays valid after this method returns because both
// are bound to the view and the document, not to local objects.
void CSampleFrame::MakeActions() {
    CSampleView1& v = *main_;
    CSampleDoc& d = doc_;
    Add(GainAdjust, "&Gain adjust...", "Change amplitude (whole or selection)",
        [&v] { v.GainAdjust(); });
    // The hx:: prefix is needed: inside this class plain Normalize names the Command enumerator,
    // which hides the function. The same holds for the other operations that share a name with a
    // command.
    Add(Normalize, "&Normalize", "Adjust to max amplitude",
        [this, &d] { EditAudio([&d] { hx::Normalize(d); }); });
    Add(NormalizeChannels, "N&ormalize L/R independently", "Normalize channels independently",
        [this, &d] { EditAudio([&d] { hx::NormalizeChannels(d); }); });
    // Clearing the play range or the loop calls the operation directly, without EditAudio, so
    // playback is not stopped here and no busy cursor appears.
    Add(ClearPlayRange, "&Clear start/stop points", "Remove start and/or stop points",
        [&d] { hx::ClearPlayRange(d); });
    Add(ClearLoop, "Clear &loop points", "Remove any loop points", [&d] { hx::ClearLoop(d); });
    Add(Truncate, "&Truncate to start/stop points", "Trim to start and stop points",
        [this, &d] { EditAudio([&d] { TruncateToPlayRange(d); }); });
    Add(SwapChannels, "&Swap channels", "Swap left and right channels",
        [this, &d] { EditAudio([&d] { hx::SwapChannels(d); }); });
    Add(RemixStereo, "Re&mix stereo...", "Rebalance or reduce seperation", [this] { RunRemix(); });
    Add(ReduceToMono, "Re&duce to mono...", "Mix a stereo sample down to mono",
        [this] { RunReduceToMono(); });
    Add(ChangePlaybackRate, "C&hange playback rate...", "Change nominal rate (audio not modified)",
        [&v] { v.ChangePlaybackRate(); });
    Add(Resample, "&Resample...", "Change sample rate (audio modified)", [this] { RunResample(); });
    Add(Synthesize, "Synthesi&ze...", "Synthesize a few simple waveforms",
        [this] { RunSynthesize(); });
    Add(CrossfadeLoop, "Cross&fade loop...", "Destructive crossfade at loop points",
        [&v] { v.CrossfadeLoop(); });
    Add(GuessPitch, "G&uess pitch", "Guess pitch near selection", [&v] { v.GuessPitch(); });
    Add(ImportKrz, "From .&KRZ", "Import from a Kurzweil .KRZ file", [&v] { v.ImportKrz(); });
    Add(NormalDisplay, "&Normal display", "", [] {});
    Add(LoopDisplayCmd, "&Loop display", "Split screen to show loop continuity\nLoop view",
        [this] { ToggleLoopDisplay(); });
    Add(PitchGrid, "&Pitch Grid", "Show or hide the pitch grid and scrollbar",
        [&v] { v.TogglePitchGrid(); });
    Add(Play, "Play", "Play without loop\nPlay", [&v] { v.Play(); });
    Add(LoopPlay, "Loop Play", "Playback with loop\nLoop Play", [&v] { v.LoopPlay(); });
    Add(Stop, "Stop", "Stop playback\nStop", [&v] { v.Stop(); });
    Add(HorizontalZoom, "Horizontal zoom", "Increase horizontal magnification\nHorizontal zoom",
        [&v] { v.HorizontalZoom(); });
    Add(HorizontalUnzoom, "Horizontal unzoom",
        "Decrease horizontal magnification\nHorizontal unzoom", [&v] { v.HorizontalUnzoom(); });
    Add(VerticalZoom, "Vertical zoom", "Increase vertical magnification\nVertical zoom",
        [&v] { v.VerticalZoom(); });
    Add(VerticalUnzoom, "Vertical unzoom", "Decrease vertical magnification\nVertical unzoom",
        [&v] { v.VerticalUnzoom(); });
    Add(SetStart, "Set start", "Set the start marker\nSet start",
        [&v] { v.Arm(CSampleView1::PlaceStart); });
    Add(SetStop, "Set stop", "Set the stop marker\nSet stop",
        [&v] { v.Arm(CSampleView1::PlaceStop); });
    Add(SetLoopStart, "Set loop start", "Set the loop start point\nSet loop start",
        [&v] { v.Arm(CSampleView1::PlaceLoopStart); });
    Add(SetLoopEnd, "Set loop end", "Set the loop end point\nSet loop end",
        [&v] { v.Arm(CSampleView1::PlaceLoopEnd); });
    Add(PitchDialog, "Pitch dialog", "Shows the pitch dialog box\nPitch dialog",
        [this] { ShowPitchDialog(); });
    Add(Reopen, "&Reopen", "Reload from disk", [this] { DoReopen(); });
    Action(Reopen)->setShortcut(QKeySequence("Ctrl+R"));
    // Qt flips the mark of a checkable action by itself on a click. RefreshCommands sets the marks
    // from the real state, so the mark is a display of that state and not its source.
    for (Command c : {LoopDisplayCmd, PitchGrid, SetStart, SetStop, SetLoopStart, SetLoopEnd})
        Action(c)->setCheckable(true);
}

// Builds the three menus that Menus() hands out; they are not put in a menu bar here.
void CSampleFrame::MakeMenus() {
    edit_ = new QMenu("&Edit", this);
    for (Command c : {GainAdjust, Normalize, NormalizeChannels})
        edit_->addAction(Action(c));
    edit_->addSeparator();
    for (Command c : {SwapChannels, RemixStereo, ReduceToMono})
        edit_->addAction(Action(c));
    edit_->addSeparator();
    for (Command c : {ClearPlayRange, ClearLoop, Truncate})
        edit_->addAction(Action(c));
    edit_->addSeparator();
    for (Command c : {ChangePlaybackRate, Resample, Synthesize})
        edit_->addAction(Action(c));
    edit_->addSeparator();
    for (Command c : {CrossfadeLoop, GuessPitch})
        edit_->addAction(Action(c));
    import_ = new QMenu("&Import", this);
    import_->addAction(Action(ImportKrz));
    view_ = new QMenu("&View", this);
    for (Command c : {NormalDisplay, LoopDisplayCmd, PitchGrid})
        view_->addAction(Action(c));
    // The document and the view can change between two openings of a menu, so the states are
    // recomputed just before it shows.
    for (QMenu* m : {edit_, import_, view_})
        connect(m, &QMenu::aboutToShow, this, &CSampleFrame::RefreshCommands);
}

void CSampleFrame::MakeToolBar() {
    QToolBar* bar = addToolBar("Sample");
    bar->setObjectName("SampleToolBar");
    bar->setIconSize(QSize(16, 16));
    // An entry with a null picture is a separator. Its kCommandCount is a filler that must not
    // reach Action(), since it is one past the last index of the table.
    const std::pair<Command, const char*> buttons[] = {
        {Play, "play"},
        {LoopPlay, "loop_play"},
        {Stop, "stop"},
        {kCommandCount, nullptr},
        {HorizontalZoom, "hzoom"},
        {HorizontalUnzoom, "hunzoom"},
        {VerticalZoom, "vzoom"},
        {VerticalUnzoom, "vunzoom"},
        {kCommandCount, nullptr},
        {SetStart, "set_start"},
        {SetStop, "set_stop"},
        {kCommandCount, nullptr},
        {SetLoopStart, "set_loop_start"},
        {SetLoopEnd, "set_loop_end"},
        {kCommandCount, nullptr},
        {LoopDisplayCmd, "loop_view"},
        {kCommandCount, nullptr},
        {PitchDialog, "pitch_dialog"},
    };
    for (const auto& [command, picture] : buttons) {
        if (!picture) {
            bar->addSeparator();
            continue;
        }
        QAction* a = Action(command);
        // The picture name completes a resource path: "hzoom" becomes ":/hxed/sample_hzoom.svg".
        a->setIcon(QIcon(QString(":/hxed/sample_%1.svg").arg(picture)));
        bar->addAction(a);
    }
}

void CSampleFrame::MakeStatusBar() {
    // One minimum width per pane, in the order of SamplePane, so this list must be at least as
    // long as panes_. Index 0 is SamplePane::Play (1) and index 4 is SamplePane::Seconds (5).
    constexpr int kWidths[] = {113, 118, 149, 41, 30};
    for (size_t i = 0; i < panes_.size(); ++i) {
        auto* pane = new QLabel(this);
        pane->setMinimumWidth(kWidths[i]);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Permanent widgets sit at the right and are not covered by temporary messages, so the
        // panes stay readable while a command's status tip shows.
        statusBar()->addPermanentWidget(pane);
        panes_[i] = pane;
    }
}

void CSampleFrame::SetPaneText(SamplePane pane, const QString& text) {
    Pane(pane)->setText(text);
}

void CSampleFrame::RefreshLoopPitch() {
    if (pitchDialog_) pitchDialog_->RefreshLoopPitch();
}

void CSampleFrame::ActivateMainView() {
    main_->setFocus();
}

// Derives the enabled and checked states afresh from the document and the main view, so it can be
// called at any time and as often as wanted.
void CSampleFrame::RefreshCommands() {
    // Index 0 is GainAdjust, the first action made. While it is null the table is empty and the
    // Action() calls below would return null.
    if (!actions_[0]) return; // still being built
    const bool stereo = doc_.stereo, loop = doc_.HasLoop();
    // Loop display makes no sense once the loop is gone, so it is switched off here. The flag is
    // cleared before the views update, so a view that asks LoopDisplay() sees the new value, and a
    // nested call of this method does not enter the branch again.
    if (!loop && loopDisplay_) {
        loopDisplay_ = false;
        doc_.UpdateAllViews(nullptr, 0);
    }
    for (Command c : {NormalizeChannels, SwapChannels, RemixStereo, ReduceToMono})
        Action(c)->setEnabled(stereo);
    // A play length of 0 or of the whole sample leaves nothing to clear. With 1000 frames, a
    // length of 400 enables the command, while 0 and 1000 disable it.
    Action(ClearPlayRange)->setEnabled(doc_.playLength != 0 && doc_.playLength != doc_.frames);
    Action(ClearLoop)->setEnabled(loop);
    Action(GuessPitch)->setEnabled(main_->CanGuessPitch());
    Action(NormalDisplay)->setEnabled(false);
    Action(LoopDisplayCmd)->setEnabled(loop);
    Action(LoopDisplayCmd)->setChecked(loopDisplay_);
    Action(PitchGrid)->setChecked(main_->PitchGrid());
    // The view has one mode at a time, so at most one of the four marker buttons is down, and none
    // when the mode is something else.
    const CSampleView1::Mode mode = main_->CurrentMode();
    Action(SetStart)->setChecked(mode == CSampleView1::PlaceStart);
    Action(SetStop)->setChecked(mode == CSampleView1::PlaceStop);
    Action(SetLoopStart)->setChecked(mode == CSampleView1::PlaceLoopStart);
    Action(SetLoopEnd)->setChecked(mode == CSampleView1::PlaceLoopEnd);
    // A document without a path has no file to reload. It may gain one by being saved, after which
    // this must run again.
    Action(Reopen)->setEnabled(!doc_.GetPathName().empty());
}

// The split is applied anew at each resize, so a handle position set by the user lasts until the
// next one.
void CSampleFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    DivideRows();
}

// Row 0 gets 85 % and row 1 15 % of their combined height, each at least 10.
void CSampleFrame::DivideRows() {
    const QList<int> sizes = splitter_->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    // The rows can have no size before the first layout; the splitter's height less its handle
    // stands in for their sum.
    if (total <= 0) total = splitter_->height() - splitter_->handleWidth();
    const int top = std::max(10, total * 85 / 100);
    const int bottom = std::max(10, total - top);
    splitter_->setSizes({top, bottom});
}

void CSampleFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    DivideRows();
    // In the editor's window area, the Set Pitch dialog hides when this window is no longer
    // the active one.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // A window can be shown many times, so the flag keeps the connection to a single one. It is
    // made here and not in the constructor because the subwindow becomes the parent later.
    if (!sub || watchingSubWindow_) return;
    watchingSubWindow_ = true;
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates, Qt::WindowStates now) {
                if (!(now & Qt::WindowActive)) pitchDialog_->hide();
            });
}

// Flips the display if there is a loop and otherwise forces it off. The flag changes before the
// views update, so they read the new value, and RefreshCommands corrects the mark that Qt flipped
// on the click.
void CSampleFrame::ToggleLoopDisplay() {
    loopDisplay_ = doc_.HasLoop() && !loopDisplay_;
    RefreshCommands();
    doc_.UpdateAllViews(nullptr, 0);
}

// The pitch may have changed while the dialog was hidden, so its controls are reloaded before it
// shows. Raising it helps when it is already open behind another window.
void CSampleFrame::ShowPitchDialog() {
    pitchDialog_->SetDocument(&doc_);
    pitchDialog_->Refresh();
    pitchDialog_->show();
    pitchDialog_->raise();
}

// Playback stops before the audio it reads is replaced. The selection is reset because its
// positions belong to the old audio and could lie past the end of a shorter file.
void CSampleFrame::DoReopen() {
    StopPlayback();
    main_->SetSelection(0, 0);
    doc_.Reopen();
    doc_.UpdateAllViews(nullptr, 0);
}

// The change runs before this returns, so callers may capture their local dialogs by reference. Qt
// keeps override cursors on a stack, so the set and the restore must stay paired.
void CSampleFrame::EditAudio(const std::function<void()>& change) {
    StopPlayback();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    change();
    QApplication::restoreOverrideCursor();
}

// The dialog comes before EditAudio, so cancelling it leaves both the audio and the playback as
// they were. The Run methods below follow the same pattern.
void CSampleFrame::RunRemix() {
    if (!doc_.stereo || doc_.frames == 0) return;
    RemixDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    using F = RemixDialog::Field;
    EditAudio([&] {
        // The arguments are positional and grouped by source: the two FromLeft values, then the
        // two FromRight values. Swapping two of them would still compile.
        hx::RemixStereo(doc_, dialog.Value(F::LeftFromLeft), dialog.Value(F::RightFromLeft),
                        dialog.Value(F::LeftFromRight), dialog.Value(F::RightFromRight));
    });
}

void CSampleFrame::RunReduceToMono() {
    MonoDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    EditAudio([&] {
        hx::ReduceToMono(doc_, dialog.Value(MonoDialog::LeftIn), dialog.Value(MonoDialog::RightIn));
    });
}

void CSampleFrame::RunResample() {
    // The dialog opens with settings derived from this document, whereas the synthesize dialog
    // starts from default ones.
    ResampleDialog dialog(DefaultResampleSettings(doc_), this);
    if (dialog.exec() != QDialog::Accepted) return;
    EditAudio([&] { hx::Resample(doc_, dialog.Settings()); });
}

void CSampleFrame::RunSynthesize() {
    SynthesizeDialog dialog({}, this);
    if (dialog.exec() != QDialog::Accepted) return;
    EditAudio([&] { hx::Synthesize(doc_, dialog.Settings()); });
}

} // namespace hx::ed
