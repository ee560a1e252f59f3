// Sample documents built in code for the sample-window tests, a stand-in for the window
// around a view, and a way to answer the next modal dialog.
#pragma once

#include "hxed/sample_frame_link.h"
#include "objects/sample_doc.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace hx::test {

// A document of `frames` frames whose samples follow fn(frame, channel); markers cover the
// whole sample, no loop.
inline void FillDoc(CSampleDoc& doc, uint32_t frames, bool stereo, uint32_t rate,
                    const std::function<int(uint32_t, int)>& fn) {
    const int channels = stereo ? 2 : 1;
    std::vector<int16_t> audio(size_t(frames) * size_t(channels));
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            audio[size_t(f) * size_t(channels) + size_t(c)] = int16_t(fn(f, c));
    doc.stereo = stereo;
    doc.SetAudio(std::move(audio), frames, rate);
    doc.SetPlayRange(0, frames);
    doc.pitch = 440.0;
    doc.SetModifiedFlag(false);
}

inline int Sine(uint32_t f, double period, double amplitude = 20000.0) {
    return int(amplitude * std::sin(2.0 * M_PI * double(f) / period));
}

// The window around a lone view: remembers the pane texts and the loop-display switch.
class FakeFrame : public ed::SampleFrameLink {
public:
    bool loopDisplay = false;
    int activations = 0;
    std::map<ed::SamplePane, QString> panes;
    bool LoopDisplay() const override { return loopDisplay; }
    void SetPaneText(ed::SamplePane pane, const QString& text) override { panes[pane] = text; }
    void RefreshLoopPitch() override {}
    void ActivateMainView() override { ++activations; }
    void RefreshCommands() override {}
};

// Runs fn on the next modal dialog of type D once it is open and active, so that no late
// focus change follows fn (which accepts or rejects it). The dialog is looked for on every
// pass of the event loop for up to ten seconds.
template <typename D>
void OnNextDialog(std::function<void(D&)> fn, QDeadlineTimer until = QDeadlineTimer(10000)) {
    QTimer::singleShot(0, [fn, until] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (d && d->isActiveWindow())
            fn(*d);
        else if (!until.hasExpired())
            OnNextDialog<D>(fn, until);
    });
}

} // namespace hx::test
