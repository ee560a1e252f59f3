// Repaint time of the sample window's waveform views on a 10-minute stereo sample at
// 44100 Hz (26,460,000 frames), in milliseconds per repaint ("ms" per iteration):
//  - BM_MainViewRepaint/<view length>: the main view showing that many frames, from the
//    whole sample (zoom 32768, min/max bars) down to 1200 frames (zoom 1, a polyline);
//  - BM_OverviewRepaint: the overview of the whole sample.
// The views paint into an image of 1200 x 400 pixels on the offscreen platform.
#include "hxed/sample_frame_link.h"
#include "hxed/wave_view.h"
#include "hxed/wave_view_overview.h"
#include "objects/sample_doc.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace hx {
namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 10 * 60 * kRate;

QApplication& App() {
    static int argc = 1;
    static char name[] = "wave_view_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A tone that rises and falls in loudness, different in each channel.
CSampleDoc& LongSample() {
    static CSampleDoc* doc = [] {
        auto* d = new CSampleDoc;
        std::vector<int16_t> audio(size_t(kFrames) * 2);
        for (uint32_t f = 0; f < kFrames; ++f) {
            const double level = 12000.0 + 8000.0 * std::sin(double(f) * 1e-5);
            audio[2 * size_t(f)] = int16_t(level * std::sin(double(f) * 0.0627));
            audio[2 * size_t(f) + 1] = int16_t(level * std::sin(double(f) * 0.0311));
        }
        d->stereo = true;
        d->SetAudio(std::move(audio), kFrames, kRate);
        d->SetPlayRange(kRate, kFrames - 2 * kRate);
        d->SetLoop(kFrames / 2, kRate);
        d->pitch = 440.0;
        return d;
    }();
    return *doc;
}

class NoFrame : public ed::SampleFrameLink {
public:
    bool LoopDisplay() const override { return false; }
    void SetPaneText(ed::SamplePane, const QString&) override {}
    void RefreshLoopPitch() override {}
    void ActivateMainView() override {}
    void RefreshCommands() override {}
};

template <typename View> void Repaint(benchmark::State& state, View& view) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image); // the buffers grow to the view's size once
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_MainViewRepaint(benchmark::State& state) {
    App();
    CSampleDoc& doc = LongSample();
    NoFrame frame;
    ed::CSampleView1 view(doc, frame);
    view.resize(1200, 400);
    const uint32_t length = uint32_t(state.range(0));
    doc.SetView(kFrames / 2 - std::min(length / 2, kFrames / 2), length);
    doc.UpdateAllViews(nullptr, 0);
    Repaint(state, view);
    state.counters["zoom"] = view.Zoom();
}
BENCHMARK(BM_MainViewRepaint)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kFrames)
    ->Arg(kFrames / 16)
    ->Arg(kFrames / 256)
    ->Arg(1200 * 64)
    ->Arg(1200 * 16)
    ->Arg(1200 * 8)
    ->Arg(1200 * 2)
    ->Arg(1200);

void BM_OverviewRepaint(benchmark::State& state) {
    App();
    CSampleDoc& doc = LongSample();
    NoFrame frame;
    ed::CSampleView2 view(doc, frame);
    view.resize(1200, 80);
    doc.SetView(0, kFrames);
    doc.UpdateAllViews(nullptr, 0);
    Repaint(state, view);
}
BENCHMARK(BM_OverviewRepaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace hx
