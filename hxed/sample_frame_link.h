// What the two waveform views of a sample window ask of the window around them: whether it
// is in loop display, the status-bar panes, the Set Pitch dialog's loop-pitch text, which
// view is active, and a refresh of the commands' enabled states.
#pragma once

#include <QString>

namespace hx::ed {

// Status-bar panes of the sample window (pane 0 holds the menu prompts).
enum class SamplePane { Play = 1, Loop = 2, Pitch = 3, Frame = 4, Seconds = 5 };

class SampleFrameLink {
public:
    virtual ~SampleFrameLink() = default;
    virtual bool LoopDisplay() const = 0;
    virtual void SetPaneText(SamplePane pane, const QString& text) = 0;
    virtual void RefreshLoopPitch() = 0;
    virtual void ActivateMainView() = 0;
    virtual void RefreshCommands() = 0;
};

} // namespace hx::ed
