// Output frames per second of each resampling routine at a few steps, from a mono and a
// stereo source into stereo output, in spans of 512 frames as the renderer calls them.
#include "audio/resampler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSpan = 512;
constexpr std::uint32_t kSourceFrames = 1 << 18;
const double kSteps[] = {0.5, 1.0007, 1.7, 3.3};

const std::vector<std::int16_t>& Noise() {
    static const std::vector<std::int16_t> noise = [] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> dist(-20000, 20000);
        std::vector<std::int16_t> v(2 * kSourceFrames);
        for (auto& s : v)
            s = static_cast<std::int16_t>(dist(random));
        return v;
    }();
    return noise;
}

void Run(benchmark::State& state, void (*routine)(const hx::ResampleRequest&) noexcept,
         int channels) {
    hx::BuildSincTable();
    const double step = kSteps[state.range(0)];
    std::vector<float> out(2 * kSpan);
    double position = 0.0;
    hx::ResampleRequest q{Noise().data(), kSourceFrames, channels, out.data(), kSpan, 2,
                          &position,      step};
    const double wrap = kSourceFrames - 64 - kSpan * step;
    for (auto _ : state) {
        routine(q);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (position > wrap) position -= wrap;
    }
    state.SetItemsProcessed(state.iterations() * kSpan);
    state.SetLabel("step " + std::to_string(step) + (channels == 2 ? " stereo" : " mono"));
}

void LinearMono(benchmark::State& s) {
    Run(s, hx::ResampleLinearMono, 1);
}
void LinearStereo(benchmark::State& s) {
    Run(s, hx::ResampleLinearStereo, 2);
}
void BandlimitedMono(benchmark::State& s) {
    Run(s, hx::ResampleBandlimited, 1);
}
void BandlimitedStereo(benchmark::State& s) {
    Run(s, hx::ResampleBandlimited, 2);
}
// The bandlimited routine from a mono source on each of its instruction-set paths
// (0 AVX-512, 1 AVX2, 2 plain), at the steps above and at 3.3, where the AVX-512 path
// gathers its taps.
void BandlimitedPaths(benchmark::State& s) {
    const auto path = static_cast<hx::BandlimitedPath>(s.range(1));
    if (!hx::BandlimitedPathRuns(path)) return s.SkipWithError("not on this processor");
    hx::LimitBandlimitedPath(path);
    Run(s, hx::ResampleBandlimited, 1);
    hx::LimitBandlimitedPath(hx::BandlimitedPath::Avx512);
}
void DropMono(benchmark::State& s) {
    Run(s, hx::ResampleDropMono, 1);
}
void DropStereo(benchmark::State& s) {
    Run(s, hx::ResampleDropStereo, 2);
}

} // namespace

BENCHMARK(LinearMono)->DenseRange(0, 2);
BENCHMARK(LinearStereo)->DenseRange(0, 2);
BENCHMARK(BandlimitedMono)->DenseRange(0, 2);
BENCHMARK(BandlimitedStereo)->DenseRange(0, 2);
BENCHMARK(BandlimitedPaths)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});
BENCHMARK(DropMono)->DenseRange(0, 2);
BENCHMARK(DropStereo)->DenseRange(0, 2);
