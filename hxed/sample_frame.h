// CSampleFrame, the window of one open sample: the main waveform view over the overview in a
// splitter (85 % / 15 %), the toolbar of playback, zoom, marker and display commands, the
// status bar with the play, loop, pitch and pointer panes, the loop-display switch, the
// modeless Set Pitch dialog, and the sample menus ("&Edit", "&Import", "&View") and
// "&Reopen" that the editor's shell shows while the window is active.
#pragma once

#include "hxed/sample_frame_link.h"

#include <QList>
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;

namespace hx {
class CSampleDoc;
}

namespace hx::ed {

class CSampleView1;
class CSampleView2;
class SetPitchDialog;

class CSampleFrame : public QMainWindow, public SampleFrameLink {
    Q_OBJECT
public:
    // Every command of the window, for its menus, toolbar and tests.
    enum Command {
        GainAdjust,
        Normalize,
        NormalizeChannels,
        ClearPlayRange,
        ClearLoop,
        Truncate,
        SwapChannels,
        RemixStereo,
        ReduceToMono,
        ChangePlaybackRate,
        Resample,
        Synthesize,
        CrossfadeLoop,
        GuessPitch,
        ImportKrz,
        NormalDisplay,
        LoopDisplayCmd,
        PitchGrid,
        Play,
        LoopPlay,
        Stop,
        HorizontalZoom,
        HorizontalUnzoom,
        VerticalZoom,
        VerticalUnzoom,
        SetStart,
        SetStop,
        SetLoopStart,
        SetLoopEnd,
        PitchDialog,
        Reopen,
        kCommandCount
    };

    explicit CSampleFrame(CSampleDoc& doc, QWidget* parent = nullptr);
    ~CSampleFrame() override;
    // Room for the waveform: the views have no natural size of their own, and a window
    // sized to its toolbar and status bar alone would show none of it.
    QSize sizeHint() const override { return {600, 380}; }

    CSampleDoc& Doc() { return doc_; }
    CSampleView1& MainView() { return *main_; }
    CSampleView2& Overview() { return *overview_; }
    SetPitchDialog& PitchDialogWindow() { return *pitchDialog_; }
    QSplitter& Splitter() { return *splitter_; }
    QAction* Action(Command c) const { return actions_[size_t(c)]; }
    QList<QMenu*> Menus() const { return {edit_, import_, view_}; }
    QLabel* Pane(SamplePane pane) const { return panes_[size_t(pane) - 1]; }

    // SampleFrameLink
    bool LoopDisplay() const override { return loopDisplay_; }
    void SetPaneText(SamplePane pane, const QString& text) override;
    void RefreshLoopPitch() override;
    void ActivateMainView() override;
    void RefreshCommands() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* Add(Command c, const QString& text, const QString& prompt, std::function<void()> run);
    void MakeActions();
    void MakeMenus();
    void MakeToolBar();
    void MakeStatusBar();
    void DivideRows();
    void ToggleLoopDisplay();
    void ShowPitchDialog();
    void DoReopen();
    // Runs a change of the audio: playback stops first (the device reads the audio), and
    // the busy cursor shows while it works.
    void EditAudio(const std::function<void()>& change);
    void RunRemix();
    void RunReduceToMono();
    void RunResample();
    void RunSynthesize();

    CSampleDoc& doc_;
    bool loopDisplay_ = false;
    bool watchingSubWindow_ = false;
    QSplitter* splitter_;
    CSampleView1* main_;
    CSampleView2* overview_;
    SetPitchDialog* pitchDialog_;
    std::array<QAction*, kCommandCount> actions_{};
    std::array<QLabel*, 5> panes_{};
    QMenu* edit_ = nullptr;
    QMenu* import_ = nullptr;
    QMenu* view_ = nullptr;
};

} // namespace hx::ed
