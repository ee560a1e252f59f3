// The machine's ceiling for the renderer's inner work, independent of any bank: a mono
// 16-bit source read at a fractional step with linear interpolation, scaled by a left and
// a right gain and added into an interleaved stereo float buffer — the least any voice
// costs per output frame. Source positions of a span are computed first (a serial chain of
// additions), then the gather, interpolation and accumulation run as one loop the compiler
// vectorizes. Reported as voice-frames per second ("voice_frames/s"), the unit of the
// render's statistics, on one core. Built also for x86-64-v3 (AVX2 and FMA), picked at load
// time where the processor has it, so the ceiling is the machine's, not the base ISA's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSpan = 512;
constexpr std::uint32_t kSourceFrames =
    1 << 16; // stays in the caches, as a playing sample's span does

const std::vector<std::int16_t>& Source() {
    static const std::vector<std::int16_t> source = [] {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> dist(-20000, 20000);
        std::vector<std::int16_t> v(kSourceFrames + kSpan * 2 + 2);
        for (auto& s : v)
            s = static_cast<std::int16_t>(dist(random));
        return v;
    }();
    return source;
}

// One voice's span: positions first, then interpolate and accumulate.
__attribute__((noinline, target_clones("arch=x86-64-v3", "default"))) void
Span(const std::int16_t* __restrict source, double& position, double step, float gainL, float gainR,
     std::int32_t* __restrict index, float* __restrict fraction, float* __restrict out) {
    double p = position;
    for (int i = 0; i < kSpan; ++i) {
        const auto whole = static_cast<std::int32_t>(p);
        index[i] = whole;
        fraction[i] = static_cast<float>(p - whole);
        p += step;
    }
    position = p;
    for (int i = 0; i < kSpan; ++i) {
        const float a = source[index[i]];
        const float b = source[index[i] + 1];
        const float v = a + fraction[i] * (b - a);
        out[2 * i] += gainL * v;
        out[2 * i + 1] += gainR * v;
    }
}

void BM_InterpolateAccumulate(benchmark::State& state) {
    const double step = state.range(0) / 10000.0;
    std::vector<std::int32_t> index(kSpan);
    std::vector<float> fraction(kSpan);
    std::vector<float> out(2 * kSpan);
    double position = 0.0;
    const double wrap = kSourceFrames - kSpan * step - 2;
    for (auto _ : state) {
        Span(Source().data(), position, step, 0.7f, 0.3f, index.data(), fraction.data(),
             out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (position > wrap) position -= wrap;
    }
    state.counters["voice_frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSpan, benchmark::Counter::kIsRate);
    state.SetLabel("step " + std::to_string(step));
}

} // namespace

// Steps 0.5, about 1 and 1.7: an octave down, near the sample's own pitch, a fifth and more up.
BENCHMARK(BM_InterpolateAccumulate)->Arg(5000)->Arg(10007)->Arg(17000);
