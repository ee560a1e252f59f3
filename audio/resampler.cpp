// Resampling routines. Each routine walks the source position in blocks: a scalar pass
// steps the position and records the frame index and fraction of every output frame, then
// one loop per block fetches the source frames and does the arithmetic (unchecked when the
// whole block lies inside the audio, checked near its ends).
//
// The position is kept as a whole frame index plus a 64-bit binary fraction, which is at
// least as fine as an extended-precision fraction in [0, 1): after each output frame the
// fraction grows by the step's fraction and the carry and the step's whole part advance
// the index, exactly as "f += step; a = trunc(f); i += a; f -= a" does. The linear
// routines interpolate with that fraction in double precision and round each output value
// to single precision once; the bandlimited routine works in single precision throughout,
// from the fraction rounded to the nearest float.
//
// Frames outside the audio (before frame 0, or at or after the frame count) read as
// silence. In particular, when the linear routines stand on the last frame, the frame
// after it counts as 0, as if the audio were followed by silence; the bandlimited routine
// drops the taps there, which amounts to the same.
//
// The bandlimited routine runs one of three paths, picked at run time: AVX-512 (16 output
// frames a pass, positions stepped in vector lanes too), AVX2 (8 frames a pass) or plain
// code, the reference. All give the same values bit for bit: each frame's operations and
// their order are kept (no fused multiply-add, nothing reassociated), and the frames a
// vector path cannot take go through the plain code.
#include "audio/resampler.h"

#include "platform/cpu_clones.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace hx {

namespace {

constexpr int kBlock = 128; // output frames per pass

struct Tables {
    std::array<float, kSincTableSize> t{};
    std::array<float, kSincTableSize - 1> d{};
    // D with one more entry (0) so that a tap at table position 48 reads T[48] = 0.
    std::array<float, kSincTableSize> dPadded{};
    // T and dPadded from entry kWindowPad on, zeros around them: any 16 entries starting
    // between kWindowPad - 8 and kWindowPad + 40 can be loaded as one vector.
    alignas(64) std::array<float, 64> tWindow{};
    alignas(64) std::array<float, 64> dWindow{};
};

constexpr int kWindowPad = 8;

Tables g_tables;

void FillTables(Tables& tables) {
    auto& t = tables.t;
    t.fill(0.0f);
    t[kSincCentre] = 1.0f;
    for (int k = 1; k < kSincCentre; ++k) {
        const double x = k * static_cast<double>(0.3926991f);
        const float v = static_cast<float>(std::sin(x) / x);
        t[kSincCentre - k] = v;
        t[kSincCentre + k] = v;
    }
    for (int i = 0; i < kSincTableSize; ++i) {
        const double w = static_cast<double>(0.54f) - 0.46 * std::cos(i * 0.1308996938995747);
        t[i] = static_cast<float>(t[i] * w);
    }
    for (int m = 0; m + 1 < kSincTableSize; ++m) {
        tables.d[m] = t[m + 1] - t[m];
        tables.dPadded[m] = tables.d[m];
    }
    tables.dPadded[kSincTableSize - 1] = 0.0f;
    for (int k = 0; k < kSincTableSize; ++k) {
        tables.tWindow[kWindowPad + k] = t[k];
        tables.dWindow[kWindowPad + k] = tables.dPadded[k];
    }
}

std::once_flag g_built;

// The fastest path the bandlimited routine may take (a BandlimitedPath).
std::atomic<int> g_pathLimit{0};

// The source position: frame index plus a fraction in units of 2^-64.
struct Stepper {
    std::int64_t i = 0;
    std::uint64_t f = 0;
    std::int64_t stepWhole = 0;
    std::uint64_t stepFraction = 0;

    void Advance() {
        const std::uint64_t next = f + stepFraction;
        i += stepWhole + (next < f ? 1 : 0);
        f = next;
    }
    // Rounded once to the nearest float: halving with the dropped bit kept as a sticky bit
    // gives a signed value that converts in one instruction with the same rounding.
    float FractionFloat() const {
        const auto half = static_cast<std::int64_t>((f >> 1) | (f & 1));
        return static_cast<float>(half) * 0x1p-63f;
    }
    double Position() const { return static_cast<double>(i) + static_cast<double>(f) * 0x1p-64; }
};

// Splits v (clamped to a sane range) into a whole part and a 64-bit fraction.
void Split(double v, std::int64_t& whole, std::uint64_t& fraction) {
    constexpr double kLimit = 0x1p52;
    if (!(v > -kLimit)) v = std::isnan(v) ? 0.0 : -kLimit;
    if (v > kLimit) v = kLimit;
    const double w = std::floor(v);
    whole = static_cast<std::int64_t>(w);
    fraction = static_cast<std::uint64_t>((v - w) * 0x1p64);
}

Stepper Start(double position, double step) {
    Stepper s;
    Split(position, s.i, s.f);
    Split(step, s.stepWhole, s.stepFraction);
    return s;
}

bool Usable(const ResampleRequest& r) {
    return r.output != nullptr && r.position != nullptr && r.outputFrames > 0;
}

std::int64_t FrameCount(const ResampleRequest& r) {
    return r.source != nullptr ? static_cast<std::int64_t>(r.sourceFrames) : 0;
}

int OutputChannels(const ResampleRequest& r) {
    return r.outputChannels >= 2 ? 2 : 1;
}

// The drop/hold routines use no fraction.
struct NoFraction {};

// Records the frame index and (in the routine's precision) the fraction of the next n
// output frames. The linear routines keep the 64-bit fraction itself (std::uint64_t) and
// convert it where they use it.
template <class Frac> void Walk(Stepper& st, int n, std::int64_t* idx, Frac* frac) {
    for (int k = 0; k < n; ++k) {
        idx[k] = st.i;
        if constexpr (std::is_same_v<Frac, std::uint64_t>) frac[k] = st.f;
        if constexpr (std::is_same_v<Frac, float>) frac[k] = st.FractionFloat();
        st.Advance();
    }
}

// A 64-bit binary fraction as a double, rounded once to nearest as a direct conversion
// rounds: both halves convert exactly, the high one's scaling is exact, so the sum is the
// only rounding. Converting from signed 64-bit values needs no test of the top bit.
inline double FractionOf(std::uint64_t f) {
    const double hi = static_cast<double>(static_cast<std::int64_t>(f >> 32));
    const double lo = static_cast<double>(static_cast<std::int64_t>(f & 0xffffffffu));
    return (hi * 0x1p32 + lo) * 0x1p-64;
}

// (1 - f) * a + f * b in double precision, rounded to single.
inline float Lerp(double f, float a, float b) {
    return static_cast<float>((1.0 - f) * a + f * b);
}

// True when frames idx[k] .. idx[k] + extra of every k lie inside the audio (the indices
// of one block run in one direction, so the ends decide).
bool Inside(const std::int64_t* idx, int n, std::int64_t frames, int extra) {
    const std::int64_t lo = std::min(idx[0], idx[n - 1]);
    const std::int64_t hi = std::max(idx[0], idx[n - 1]);
    return lo >= 0 && hi + extra < frames;
}

float At(const std::int16_t* s, std::int64_t frames, std::int64_t j, int stride, int channel) {
    if (static_cast<std::uint64_t>(j) >= static_cast<std::uint64_t>(frames)) return 0.0f;
    return s[j * stride + channel];
}

// Fetches channel `channel` of frames idx[k] + offset into out[k].
void Fetch(const ResampleRequest& r, const std::int64_t* idx, int n, bool inside, int stride,
           int channel, int offset, float* out) {
    const std::int16_t* s = r.source;
    if (inside) {
        for (int k = 0; k < n; ++k)
            out[k] = s[(idx[k] + offset) * stride + channel];
    } else {
        const std::int64_t frames = FrameCount(r);
        for (int k = 0; k < n; ++k)
            out[k] = At(s, frames, idx[k] + offset, stride, channel);
    }
}

void PutTwice(int n, const float* v, float* out) {
    for (int k = 0; k < n; ++k) {
        out[2 * k] = v[k];
        out[2 * k + 1] = v[k];
    }
}

void PutPair(int n, const float* left, const float* right, float* out) {
    for (int k = 0; k < n; ++k) {
        out[2 * k] = left[k];
        out[2 * k + 1] = right[k];
    }
}

// The shared block loop: `block(n, idx, frac, out)` writes n frames.
template <class Frac, class Block> void Run(const ResampleRequest& r, double step, Block block) {
    if (!Usable(r)) return;
    Stepper st = Start(*r.position, step);
    const int channels = OutputChannels(r);
    std::int64_t idx[kBlock];
    Frac frac[kBlock];
    float* out = r.output;
    for (int done = 0; done < r.outputFrames; done += kBlock) {
        const int n = std::min(kBlock, r.outputFrames - done);
        Walk(st, n, idx, frac);
        block(n, idx, frac, out);
        out += static_cast<std::ptrdiff_t>(n) * channels;
    }
    *r.position = st.Position();
}

// Steps above this give the same cutoff; it keeps the tap count finite for absurd steps.
constexpr float kMaxCutoffStep = 4096.0f;

struct Kernel {
    float c;     // cutoff, in cycles per source frame
    float t;     // table positions per source frame
    float scale; // 2c: makes the taps pass a constant signal at its own level
};

Kernel MakeKernel(float step) {
    float c = 0.4f;
    if (step > 1.0f) c = 0.4f / std::min(step, kMaxCutoffStep);
    return {c, 16.0f * c, 2.0f * c};
}

// The taps of one output frame: first tap frame, count and table position of the first.
struct Taps {
    std::int64_t first;
    std::int64_t count;
    float x;
};

Taps PlaceTaps(const Kernel& kernel, std::int64_t i, float f, std::int64_t frames) {
    const float x0 = (kernel.c * f * -0.33333334f + 0.5f) * 48.0f;
    std::int64_t m = static_cast<std::int64_t>(x0 / kernel.t);
    if (m > i) m = i;
    const float x = x0 - static_cast<float>(m) * kernel.t;
    const float k = (48.0f - x) / kernel.t + 1.0f;
    std::int64_t count = k > 0.0f ? static_cast<std::int64_t>(k) : 0;
    const std::int64_t first = i - m;
    count = std::min(count, std::max<std::int64_t>(frames - first, 0));
    return {first, count, x};
}

float Coefficient(float x) {
    int k = static_cast<int>(x);
    k = std::clamp(k, 0, kSincTableSize - 1);
    return g_tables.t[k] + (x - static_cast<float>(k)) * g_tables.dPadded[k];
}

float SumMono(const std::int16_t* s, const Taps& taps, float t) {
    float sum = 0.0f;
    float x = taps.x;
    for (std::int64_t j = 0; j < taps.count; ++j) {
        sum += static_cast<float>(s[j]) * Coefficient(x);
        x += t;
    }
    return sum;
}

void SumStereo(const std::int16_t* s, const Taps& taps, float t, float& left, float& right) {
    float sumL = 0.0f, sumR = 0.0f;
    float x = taps.x;
    for (std::int64_t j = 0; j < taps.count; ++j) {
        const float g = Coefficient(x);
        sumL += static_cast<float>(s[2 * j]) * g;
        sumR += static_cast<float>(s[2 * j + 1]) * g;
        x += t;
    }
    left = sumL;
    right = sumR;
}

} // namespace

void BuildSincTable() {
    std::call_once(g_built, [] { FillTables(g_tables); });
}

namespace {
// Built before main as well, so that a routine called before BuildSincTable() still has
// the tables; later calls find them built and change nothing.
const bool g_builtAtStart = (BuildSincTable(), true);
} // namespace

const std::array<float, kSincTableSize>& SincTable() {
    return g_tables.t;
}

const std::array<float, kSincTableSize - 1>& SincDifferenceTable() {
    return g_tables.d;
}

#if defined(__x86_64__)
namespace {
// Mono source into two output channels, the usual case of a render, four frames at a time
// with AVX2: one 32-bit gather per frame reads the frame and the next one, the fractions
// convert as FractionOf converts them (each 32-bit half through the exponent of 2^52, exact),
// and the arithmetic is FractionOf's and Lerp's, operation for operation (AVX2 has no fused
// multiply-add, so nothing is contracted). The caller checks that every frame and the next
// lie inside the audio.
__attribute__((target("avx2"))) void LinearMonoTwiceAvx2(const std::int16_t* s, int n,
                                                         const std::int64_t* idx,
                                                         const std::uint64_t* frac, float* out) {
    const __m256i magic = _mm256_set1_epi64x(0x4330000000000000);
    const __m256i low = _mm256_set1_epi64x(0xffffffff);
    const __m256d two52 = _mm256_set1_pd(0x1p52);
    const __m256d two32 = _mm256_set1_pd(0x1p32);
    const __m256d twoM64 = _mm256_set1_pd(0x1p-64);
    const __m256d one = _mm256_set1_pd(1.0);
    const auto* base = reinterpret_cast<const int*>(s);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx + k));
        const __m128i pair = _mm256_i64gather_epi32(base, i, 2);
        const __m256d a = _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(pair, 16), 16));
        const __m256d b = _mm256_cvtepi32_pd(_mm_srai_epi32(pair, 16));
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frac + k));
        const __m256d hi = _mm256_sub_pd(
            _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(f, 32), magic)), two52);
        const __m256d lo = _mm256_sub_pd(
            _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(f, low), magic)), two52);
        const __m256d fr = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(hi, two32), lo), twoM64);
        const __m256d v =
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(one, fr), a), _mm256_mul_pd(fr, b));
        const __m128 w = _mm256_cvtpd_ps(v);
        _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(w, w));
        _mm_storeu_ps(out + 2 * k + 4, _mm_unpackhi_ps(w, w));
    }
    for (; k < n; ++k)
        out[2 * k] = out[2 * k + 1] = Lerp(FractionOf(frac[k]), s[idx[k]], s[idx[k] + 1]);
}

const bool g_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
} // namespace
#endif

// The linear routines carry most of a render. They are built twice, for the base
// instruction set and for AVX2, and the loader picks the one the processor runs; AVX2 brings
// wider registers and gathers but no fused multiply-add, so both give the same results.
HX_CLONES_AVX2 void ResampleLinearMono(const ResampleRequest& r) noexcept {
    const bool twice = OutputChannels(r) == 2;
    const std::int64_t frames = FrameCount(r);
    const std::int16_t* s = r.source;
    Run<std::uint64_t>(
        r, r.step, [&](int n, const std::int64_t* idx, const std::uint64_t* frac, float* out) {
            if (Inside(idx, n, frames, 1)) {
#if defined(__x86_64__)
                if (twice && g_avx2) return LinearMonoTwiceAvx2(s, n, idx, frac, out);
#endif
                if (twice) {
                    for (int k = 0; k < n; ++k)
                        out[2 * k] = out[2 * k + 1] =
                            Lerp(FractionOf(frac[k]), s[idx[k]], s[idx[k] + 1]);
                } else {
                    for (int k = 0; k < n; ++k)
                        out[k] = Lerp(FractionOf(frac[k]), s[idx[k]], s[idx[k] + 1]);
                }
                return;
            }
            const int stride = twice ? 2 : 1;
            for (int k = 0; k < n; ++k) {
                const float v = Lerp(FractionOf(frac[k]), At(s, frames, idx[k], 1, 0),
                                     At(s, frames, idx[k] + 1, 1, 0));
                out[stride * k] = v;
                out[stride * k + stride - 1] = v;
            }
        });
}

HX_CLONES_AVX2 void ResampleLinearStereo(const ResampleRequest& r) noexcept {
    const bool both = OutputChannels(r) == 2;
    const std::int64_t frames = FrameCount(r);
    const std::int16_t* s = r.source;
    Run<std::uint64_t>(
        r, r.step, [&](int n, const std::int64_t* idx, const std::uint64_t* frac, float* out) {
            if (Inside(idx, n, frames, 1)) {
                if (both) {
                    for (int k = 0; k < n; ++k) {
                        const double f = FractionOf(frac[k]);
                        const std::int16_t* p = s + 2 * idx[k];
                        out[2 * k] = Lerp(f, p[0], p[2]);
                        out[2 * k + 1] = Lerp(f, p[1], p[3]);
                    }
                } else {
                    for (int k = 0; k < n; ++k)
                        out[k] = Lerp(FractionOf(frac[k]), s[2 * idx[k]], s[2 * idx[k] + 2]);
                }
                return;
            }
            for (int k = 0; k < n; ++k) {
                const double f = FractionOf(frac[k]);
                const float left =
                    Lerp(f, At(s, frames, idx[k], 2, 0), At(s, frames, idx[k] + 1, 2, 0));
                if (!both) {
                    out[k] = left;
                    continue;
                }
                out[2 * k] = left;
                out[2 * k + 1] =
                    Lerp(f, At(s, frames, idx[k], 2, 1), At(s, frames, idx[k] + 1, 2, 1));
            }
        });
}

void ResampleDropMono(const ResampleRequest& r) noexcept {
    const bool twice = OutputChannels(r) == 2;
    Run<NoFraction>(r, r.step, [&](int n, const std::int64_t* idx, const NoFraction*, float* out) {
        const bool inside = Inside(idx, n, FrameCount(r), 0);
        if (!twice) return Fetch(r, idx, n, inside, 1, 0, 0, out);
        float v[kBlock];
        Fetch(r, idx, n, inside, 1, 0, 0, v);
        PutTwice(n, v, out);
    });
}

void ResampleDropStereo(const ResampleRequest& r) noexcept {
    const bool both = OutputChannels(r) == 2;
    Run<NoFraction>(r, r.step, [&](int n, const std::int64_t* idx, const NoFraction*, float* out) {
        const bool inside = Inside(idx, n, FrameCount(r), 0);
        if (!both) return Fetch(r, idx, n, inside, 2, 0, 0, out);
        float left[kBlock], right[kBlock];
        Fetch(r, idx, n, inside, 2, 0, 0, left);
        Fetch(r, idx, n, inside, 2, 1, 0, right);
        PutPair(n, left, right, out);
    });
}

// Windowed-sinc interpolation. The taps are scaled by 2c so that a constant signal comes
// out at its own level, as with the other two methods, whatever the step. A stereo source
// into one output channel gives half the left plus half the right sum.
#if defined(__x86_64__)
namespace {
constexpr int kLanes = 8;

// True when the taps of frames placed[0 .. 7] may be summed by SumsAvx2: every tap frame
// and, for a mono source, the one after it (its gather reads 32 bits) lies inside the audio.
bool LanesFit(const Taps* placed, std::int64_t frames, bool stereo) {
    if (frames >= (std::int64_t{1} << 30)) return false;
    for (int l = 0; l < kLanes; ++l) {
        const Taps& taps = placed[l];
        if (taps.count <= 0) continue;
        if (taps.first < 0 || taps.first + taps.count + (stereo ? 0 : 1) > frames) return false;
    }
    return true;
}

// The table windows. A frame whose first tap lies at table position 0 <= x < 8 is, at its
// j-th tap, at or after the j-th position of the sequence 0, t, t + t, ... (x += t rounds
// monotonically) and less than 9 past it, so all the table entries it uses lie within the
// 16 from 4 before that position. WindowBase gives the first of those 16 for every tap of
// such frames; a frame has at most MostTaps of them (the tap count's float arithmetic is
// monotonic in x too).
constexpr int kMaxWideTaps = 64;

inline int MostTaps(float t) {
    return static_cast<int>((48.0f - 0.0f) / t + 1.0f);
}

// Fills base[0 .. MostTaps(t)); false (and nothing filled) above kMaxWideTaps taps.
bool WindowBases(float t, int* base) {
    const int most = MostTaps(t);
    if (most > kMaxWideTaps) return false;
    float position = 0.0f;
    for (int j = 0; j < most; ++j, position += t)
        base[j] = std::clamp(static_cast<int>(position) - 4, -kWindowPad, 40);
    return true;
}

// One of 16 values held in two vectors of 8, per lane; `upper` marks the lanes whose
// entry is 8 or more.
__attribute__((target("avx2"))) inline __m256 Pick16(__m256 low, __m256 high, __m256i entry,
                                                     __m256 upper) {
    return _mm256_blendv_ps(_mm256_permutevar8x32_ps(low, entry),
                            _mm256_permutevar8x32_ps(high, entry), upper);
}

__attribute__((target("avx2"))) inline __m256i Pick16(__m256i low, __m256i high, __m256i entry,
                                                      __m256 upper) {
    return _mm256_castps_si256(
        Pick16(_mm256_castsi256_ps(low), _mm256_castsi256_ps(high), entry, upper));
}

// The sums of SumsAvx2 below. kWindow: every lane with taps starts at table position
// 0 <= x < 8, and the tables are read through the windows at `bases`, else gathered.
// kRun: the lanes' first frames lie within 16 frames from `run` and every run of 16
// frames read stays inside the audio; the source taps are picked from those runs, else
// gathered.
template <bool kWindow, bool kRun>
__attribute__((target("avx2"))) void
SumLanesAvx2(const std::int16_t* s, __m256i firsts, __m256i counts, __m256 x, int most, float t,
             bool stereo, const int* bases, int run, float* left, float* right) {
    const __m256i lastEntry = _mm256_set1_epi32(kSincTableSize - 1);
    const __m256 step = _mm256_set1_ps(t);
    const auto* frames32 = reinterpret_cast<const int*>(s);
    const __m256i offset = _mm256_sub_epi32(firsts, _mm256_set1_epi32(run));
    const __m256 offsetUpper =
        _mm256_castsi256_ps(_mm256_cmpgt_epi32(offset, _mm256_set1_epi32(7)));
    __m256 sumL = _mm256_setzero_ps(), sumR = _mm256_setzero_ps();
    for (int j = 0; j < most; ++j) {
        const __m256i tap = _mm256_set1_epi32(j);
        const __m256i active = _mm256_cmpgt_epi32(counts, tap);
        __m256i k = _mm256_cvttps_epi32(x);
        k = _mm256_min_epi32(_mm256_max_epi32(k, _mm256_setzero_si256()), lastEntry);
        __m256 table, slope;
        if constexpr (kWindow) {
            const float* tw = g_tables.tWindow.data() + kWindowPad + bases[j];
            const float* dw = g_tables.dWindow.data() + kWindowPad + bases[j];
            const __m256i entry = _mm256_sub_epi32(k, _mm256_set1_epi32(bases[j]));
            const __m256 upper =
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(entry, _mm256_set1_epi32(7)));
            table = Pick16(_mm256_loadu_ps(tw), _mm256_loadu_ps(tw + 8), entry, upper);
            slope = Pick16(_mm256_loadu_ps(dw), _mm256_loadu_ps(dw + 8), entry, upper);
        } else {
            table = _mm256_i32gather_ps(g_tables.t.data(), k, 4);
            slope = _mm256_i32gather_ps(g_tables.dPadded.data(), k, 4);
        }
        const __m256 g =
            _mm256_add_ps(table, _mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(k)), slope));
        __m256i l32, raw = _mm256_setzero_si256();
        if constexpr (kRun) {
            if (stereo) {
                const auto* p = reinterpret_cast<const __m256i*>(frames32 + run + j);
                raw = Pick16(_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1), offset, offsetUpper);
                l32 = _mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 16);
            } else {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + run + j));
                l32 = Pick16(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v)),
                             _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1)), offset,
                             offsetUpper);
            }
        } else {
            const __m256i frame = _mm256_add_epi32(firsts, tap);
            // The gather's scale must be a constant: 4 bytes a stereo frame, 2 a mono one.
            raw = stereo ? _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), frames32, frame,
                                                       active, 4)
                         : _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), frames32, frame,
                                                       active, 2);
            l32 = _mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 16);
        }
        const __m256 mask = _mm256_castsi256_ps(active);
        const __m256 l = _mm256_cvtepi32_ps(l32);
        sumL = _mm256_blendv_ps(sumL, _mm256_add_ps(sumL, _mm256_mul_ps(l, g)), mask);
        if (stereo) {
            const __m256 r = _mm256_cvtepi32_ps(_mm256_srai_epi32(raw, 16));
            sumR = _mm256_blendv_ps(sumR, _mm256_add_ps(sumR, _mm256_mul_ps(r, g)), mask);
        }
        x = _mm256_add_ps(x, step);
    }
    _mm256_storeu_ps(left, sumL);
    _mm256_storeu_ps(right, sumR);
}

// PlaceTaps for frames idx[0 .. 7] with the same operations, when every frame index and
// the frame count lie in 0 .. 2^30 (false, and nothing placed, otherwise).
__attribute__((target("avx2"))) bool PlaceTapsAvx2(const Kernel& kernel, const std::int64_t* idx,
                                                   const float* frac, std::int64_t frames,
                                                   Taps* placed) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    if (frames >= kLimit) return false;
    alignas(32) int index[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        if (static_cast<std::uint64_t>(idx[l]) >= static_cast<std::uint64_t>(kLimit)) return false;
        index[l] = static_cast<int>(idx[l]);
    }
    const __m256 t = _mm256_set1_ps(kernel.t);
    const __m256i i = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
    const __m256 x0 = _mm256_mul_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(kernel.c), _mm256_loadu_ps(frac)),
                                    _mm256_set1_ps(-0.33333334f)),
                      _mm256_set1_ps(0.5f)),
        _mm256_set1_ps(48.0f));
    const __m256i m = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_div_ps(x0, t)), i);
    const __m256 x = _mm256_sub_ps(x0, _mm256_mul_ps(_mm256_cvtepi32_ps(m), t));
    const __m256 k = _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_set1_ps(48.0f), x), t),
                                   _mm256_set1_ps(1.0f));
    const __m256i some = _mm256_castps_si256(_mm256_cmp_ps(k, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i first = _mm256_sub_epi32(i, m);
    const __m256i count = _mm256_min_epi32(
        _mm256_and_si256(_mm256_cvttps_epi32(k), some),
        _mm256_max_epi32(_mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(frames)), first),
                         _mm256_setzero_si256()));
    alignas(32) int firsts[kLanes], counts[kLanes];
    alignas(32) float xs[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(firsts), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(counts), count);
    _mm256_store_ps(xs, x);
    for (int l = 0; l < kLanes; ++l)
        placed[l] = {firsts[l], counts[l], xs[l]};
    return true;
}

// The tap sums of eight output frames at once, one frame per lane, each lane adding its
// taps in SumMono's (or SumStereo's) order with the same operations: coefficient from the
// tables, product rounded, then added; a lane whose taps have ended keeps its sum. A lane
// without taps sums to 0, as the scalar routine leaves it. `bases` holds the table windows
// (WindowBases), or is null.
__attribute__((target("avx2"))) void SumsAvx2(const std::int16_t* s, std::int64_t frames,
                                              const Taps* placed, float t, bool stereo,
                                              const int* bases, float* left, float* right) {
    alignas(32) int first[kLanes], count[kLanes];
    alignas(32) float start[kLanes];
    int most = 0, low = 0, high = 0;
    bool window = bases != nullptr;
    for (int l = 0; l < kLanes; ++l) {
        const bool some = placed[l].count > 0;
        first[l] = some ? static_cast<int>(placed[l].first) : 0;
        count[l] = some ? static_cast<int>(placed[l].count) : 0;
        start[l] = placed[l].x;
        if (!some) continue;
        window = window && start[l] >= 0.0f && start[l] < 8.0f;
        low = most == 0 ? first[l] : std::min(low, first[l]);
        high = most == 0 ? first[l] : std::max(high, first[l]);
        most = std::max(most, count[l]);
    }
    const __m256i firsts = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i counts = _mm256_load_si256(reinterpret_cast<const __m256i*>(count));
    const __m256 x = _mm256_load_ps(start);
    const bool run = high - low < 16 && low + most + 16 <= frames;
    if (window && run) {
        SumLanesAvx2<true, true>(s, firsts, counts, x, most, t, stereo, bases, low, left, right);
    } else if (window) {
        SumLanesAvx2<true, false>(s, firsts, counts, x, most, t, stereo, bases, 0, left, right);
    } else {
        SumLanesAvx2<false, false>(s, firsts, counts, x, most, t, stereo, nullptr, 0, left, right);
    }
}
} // namespace
#endif

namespace {
// Scales one frame's sums and writes it as the request asks.
inline void PutFrame(float* out, int k, int channels, bool stereo, float scale, float left,
                     float right) {
    left *= scale;
    right *= scale;
    if (channels == 2) {
        out[2 * k] = left;
        out[2 * k + 1] = stereo ? right : left;
    } else {
        out[k] = stereo ? 0.5f * left + 0.5f * right : left;
    }
}

// One output frame the plain way: place its taps, add them up, write it.
void BandlimitedFrame(const ResampleRequest& r, const Kernel& kernel, std::int64_t i, float f,
                      float* out, int k) {
    const bool stereo = r.sourceChannels == 2;
    const Taps taps = PlaceTaps(kernel, i, f, FrameCount(r));
    float left = 0.0f, right = 0.0f;
    if (taps.count > 0 && stereo) {
        SumStereo(r.source + 2 * taps.first, taps, kernel.t, left, right);
    } else if (taps.count > 0) {
        left = SumMono(r.source + taps.first, taps, kernel.t);
    }
    PutFrame(out, k, OutputChannels(r), stereo, kernel.scale, left, right);
}
} // namespace

#if defined(__x86_64__)
namespace {
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined vector,
// which its flow analysis takes for a use of an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// AVX-512 brings fused multiply-add, which GCC would otherwise use for a multiply followed
// by an add (C++ lets it), changing the roundings; these functions keep them apart.
#if defined(__GNUC__) && !defined(__clang__)
#define HX_AVX512                                                                                  \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), optimize("fp-contract=off")))
#else
#define HX_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#endif

const bool g_avx512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") &&
                                                 __builtin_cpu_supports("avx512bw") &&
                                                 __builtin_cpu_supports("avx512dq") &&
                                                 __builtin_cpu_supports("avx512vl"));

constexpr int kWide = 16; // output frames per pass of the AVX-512 routine

// Steps the AVX-512 routine takes: its positions and source frames then stay well inside
// 32-bit integers, and a frame has at most kMaxWideTaps taps (61 at step 8).
constexpr float kWideMaxStep = 8.0f;
constexpr std::int64_t kWideMaxFrame = std::int64_t{1} << 30;

// The positions of 16 consecutive output frames, two vectors of eight 64-bit frame indices
// and fractions. Advancing all of them by 16 frames at once gives what 16 single steps
// give: 16 × step is 16 × whole + (fraction >> 60) frames plus (fraction << 4) / 2^64, and
// a fraction that wraps carries one frame, so the sums are exact.
struct WidePositions {
    __m512i i[2];
    __m512i f[2];
    __m512i whole;
    __m512i fraction;
};

HX_AVX512 WidePositions StartWide(Stepper st) {
    alignas(64) std::int64_t idx[kWide];
    alignas(64) std::uint64_t frac[kWide];
    for (int l = 0; l < kWide; ++l) {
        idx[l] = st.i;
        frac[l] = st.f;
        st.Advance();
    }
    WidePositions w;
    for (int h = 0; h < 2; ++h) {
        w.i[h] = _mm512_load_si512(idx + 8 * h);
        w.f[h] = _mm512_load_si512(frac + 8 * h);
    }
    w.whole = _mm512_set1_epi64(static_cast<std::int64_t>(
        static_cast<std::uint64_t>(st.stepWhole) * kWide + (st.stepFraction >> 60)));
    w.fraction = _mm512_set1_epi64(static_cast<std::int64_t>(st.stepFraction << 4));
    return w;
}

HX_AVX512 void AdvanceWide(WidePositions& w) {
    for (int h = 0; h < 2; ++h) {
        const __m512i next = _mm512_add_epi64(w.f[h], w.fraction);
        const __mmask8 carry = _mm512_cmplt_epu64_mask(next, w.f[h]);
        w.i[h] = _mm512_add_epi64(w.i[h], w.whole);
        w.i[h] = _mm512_mask_add_epi64(w.i[h], carry, w.i[h], _mm512_set1_epi64(1));
        w.f[h] = next;
    }
}

// Stepper::FractionFloat of eight fractions.
HX_AVX512 __m256 FractionFloats(__m512i f) {
    const __m512i half =
        _mm512_or_si512(_mm512_srli_epi64(f, 1), _mm512_and_si512(f, _mm512_set1_epi64(1)));
    return _mm256_mul_ps(_mm512_cvtepi64_ps(half), _mm256_set1_ps(0x1p-63f));
}

// The 16 table entries tap j can use (see WindowBase): one permute reads each table.
struct TapWindow {
    __m512 table;
    __m512 slope;
    __m512i base; // the table position of the window's first entry
};

// The taps of 16 output frames: first frame, count (0 for none) and table position.
struct WideTaps {
    __m512i first;
    __m512i count;
    __m512 x;
};

// The sums of 16 output frames, one per lane, each lane adding its taps in SumMono's (or
// SumStereo's) order with the same operations; a lane whose taps have ended keeps its sum.
// The source taps come either from one contiguous run of source frames from `run` on,
// picked with a permute (kRun: the lanes' first frames lie within 32 frames from there
// and the runs stay inside the audio), or from gathers.
template <bool kStereo, bool kRun>
HX_AVX512 void WideSums(const std::int16_t* s, const WideTaps& w, const TapWindow* windows,
                        int taps, int run, float t, __m512& left, __m512& right) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lastEntry = _mm512_set1_epi32(kSincTableSize - 1);
    const __m512 step = _mm512_set1_ps(t);
    const auto* frames32 = reinterpret_cast<const int*>(s);
    // Lane l's frame within the run: mono picks 16-bit words (both halves of the lane take
    // the same word, so an arithmetic shift sign-extends it), stereo whole 32-bit frames.
    const __m512i offset = _mm512_sub_epi32(w.first, _mm512_set1_epi32(run));
    const __m512i pick = kStereo ? offset : _mm512_or_si512(offset, _mm512_slli_epi32(offset, 16));
    __m512 x = w.x;
    __m512 sumL = _mm512_setzero_ps(), sumR = _mm512_setzero_ps();
    for (int j = 0; j < taps; ++j) {
        const TapWindow& window = windows[j];
        const __mmask16 on = _mm512_cmpgt_epi32_mask(w.count, _mm512_set1_epi32(j));
        __m512i k = _mm512_cvttps_epi32(x);
        k = _mm512_min_epi32(_mm512_max_epi32(k, zero), lastEntry);
        const __m512i entry = _mm512_sub_epi32(k, window.base);
        const __m512 table = _mm512_permutexvar_ps(entry, window.table);
        const __m512 slope = _mm512_permutexvar_ps(entry, window.slope);
        const __m512 g =
            _mm512_add_ps(table, _mm512_mul_ps(_mm512_sub_ps(x, _mm512_cvtepi32_ps(k)), slope));
        __m512i raw;
        if constexpr (kRun && kStereo) {
            const int* p = frames32 + run + j;
            raw =
                _mm512_permutex2var_epi32(_mm512_loadu_si512(p), pick, _mm512_loadu_si512(p + 16));
        } else if constexpr (kRun) {
            raw = _mm512_permutexvar_epi16(pick, _mm512_loadu_si512(s + run + j));
        } else {
            const __m512i frame = _mm512_add_epi32(w.first, _mm512_set1_epi32(j));
            // The gather's scale must be a constant: 4 bytes a stereo frame, 2 a mono one.
            raw = kStereo ? _mm512_mask_i32gather_epi32(zero, on, frame, frames32, 4)
                          : _mm512_mask_i32gather_epi32(zero, on, frame, frames32, 2);
        }
        const __m512 l =
            _mm512_cvtepi32_ps(kStereo || !kRun ? _mm512_srai_epi32(_mm512_slli_epi32(raw, 16), 16)
                                                : _mm512_srai_epi32(raw, 16));
        sumL = _mm512_mask_add_ps(sumL, on, sumL, _mm512_mul_ps(l, g));
        if constexpr (kStereo) {
            const __m512 r = _mm512_cvtepi32_ps(_mm512_srai_epi32(raw, 16));
            sumR = _mm512_mask_add_ps(sumR, on, sumR, _mm512_mul_ps(r, g));
        }
        x = _mm512_add_ps(x, step);
    }
    left = sumL;
    right = sumR;
}

// Scales 16 frames' sums and stores the first n of them as PutFrame does.
HX_AVX512 void PutWide(float* out, int n, int channels, bool stereo, float scale, __m512 left,
                       __m512 right) {
    const __m512 level = _mm512_set1_ps(scale);
    left = _mm512_mul_ps(left, level);
    right = stereo ? _mm512_mul_ps(right, level) : left;
    if (channels == 1) {
        const __m512 half = _mm512_set1_ps(0.5f);
        const __m512 v =
            stereo ? _mm512_add_ps(_mm512_mul_ps(half, left), _mm512_mul_ps(half, right)) : left;
        return _mm512_mask_storeu_ps(out, static_cast<__mmask16>((1u << n) - 1), v);
    }
    const __m512i low = _mm512_set_epi32(23, 7, 22, 6, 21, 5, 20, 4, 19, 3, 18, 2, 17, 1, 16, 0);
    const __m512i high =
        _mm512_set_epi32(31, 15, 30, 14, 29, 13, 28, 12, 27, 11, 26, 10, 25, 9, 24, 8);
    const int values = 2 * n;
    const auto first = static_cast<__mmask16>(values >= 16 ? 0xffffu : (1u << values) - 1);
    const auto second = static_cast<__mmask16>(values > 16 ? (1u << (values - 16)) - 1 : 0u);
    _mm512_mask_storeu_ps(out, first, _mm512_permutex2var_ps(left, low, right));
    _mm512_mask_storeu_ps(out + 16, second, _mm512_permutex2var_ps(left, high, right));
}

// How a pass of 16 frames is summed.
enum class WideWay : std::uint8_t { Silent, Run, Gather, Plain };

// The taps of the pass at `w`, placed as PlaceTaps places them, and how to sum them.
HX_AVX512 WideWay PlaceWide(const WidePositions& w, const Kernel& kernel, int frames, int most,
                            bool stereo, __mmask16 live, WideTaps& taps, int& run) {
    const __mmask16 inside = static_cast<__mmask16>(
        _mm512_cmplt_epu64_mask(w.i[0], _mm512_set1_epi64(kWideMaxFrame)) |
        (_mm512_cmplt_epu64_mask(w.i[1], _mm512_set1_epi64(kWideMaxFrame)) << 8));
    if ((inside & live) != live) return WideWay::Plain;
    const __m512 t = _mm512_set1_ps(kernel.t);
    const __m512i i = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(w.i[0])),
                                         _mm512_cvtepi64_epi32(w.i[1]), 1);
    const __m512 f = _mm512_insertf32x8(_mm512_castps256_ps512(FractionFloats(w.f[0])),
                                        FractionFloats(w.f[1]), 1);
    const __m512 x0 =
        _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_mul_ps(_mm512_set1_ps(kernel.c), f),
                                                  _mm512_set1_ps(-0.33333334f)),
                                    _mm512_set1_ps(0.5f)),
                      _mm512_set1_ps(48.0f));
    const __m512i m = _mm512_min_epi32(_mm512_cvttps_epi32(_mm512_div_ps(x0, t)), i);
    taps.x = _mm512_sub_ps(x0, _mm512_mul_ps(_mm512_cvtepi32_ps(m), t));
    const __m512 k = _mm512_add_ps(_mm512_div_ps(_mm512_sub_ps(_mm512_set1_ps(48.0f), taps.x), t),
                                   _mm512_set1_ps(1.0f));
    const __mmask16 some = _mm512_cmp_ps_mask(k, _mm512_setzero_ps(), _CMP_GT_OQ);
    taps.first = _mm512_sub_epi32(i, m);
    taps.count =
        _mm512_min_epi32(_mm512_maskz_cvttps_epi32(some & live, k),
                         _mm512_max_epi32(_mm512_sub_epi32(_mm512_set1_epi32(frames), taps.first),
                                          _mm512_setzero_si512()));
    const __mmask16 on = _mm512_cmpgt_epi32_mask(taps.count, _mm512_setzero_si512());
    if (on == 0) return WideWay::Silent;
    const __mmask16 window = _mm512_mask_cmp_ps_mask(on, taps.x, _mm512_setzero_ps(), _CMP_GE_OQ) &
                             _mm512_mask_cmp_ps_mask(on, taps.x, _mm512_set1_ps(8.0f), _CMP_LT_OQ);
    if (window != on) return WideWay::Plain;
    // The run starts two frames before lane 0's first tap (the lanes' first taps rise with
    // their frames, give or take one).
    run = _mm_cvtsi128_si32(_mm512_castsi512_si128(taps.first)) - 2;
    const __mmask16 near = _mm512_mask_cmplt_epu32_mask(
        on, _mm512_sub_epi32(taps.first, _mm512_set1_epi32(run)), _mm512_set1_epi32(32));
    if (near == on && run >= 0 && run + most + 32 <= frames) return WideWay::Run;
    // A mono gather reads the frame after each tap too.
    if (stereo ||
        _mm512_mask_reduce_max_epi32(on, _mm512_add_epi32(taps.first, taps.count)) < frames)
        return WideWay::Gather;
    return WideWay::Plain;
}

constexpr int kWidePasses = 8; // passes placed before they are summed

// The bandlimited routine 16 output frames at a time. The taps of 8 passes are placed
// first, so that their divisions overlap, then summed. A pass whose frames lie outside
// 0 .. 2^30 or whose first taps lie outside table positions 0 .. 8 (near frame 0, where
// the first tap cannot move further back) goes frame by frame, and so does a mono one
// whose gathers would read past the audio.
HX_AVX512 void BandlimitedAvx512(const ResampleRequest& r, const Kernel& kernel, Stepper& st) {
    const bool stereo = r.sourceChannels == 2;
    const int channels = OutputChannels(r);
    const auto frames = static_cast<int>(FrameCount(r));
    const int most = MostTaps(kernel.t);
    int bases[kMaxWideTaps];
    WindowBases(kernel.t, bases); // the caller checked that most <= kMaxWideTaps
    TapWindow windows[kMaxWideTaps];
    for (int j = 0; j < most; ++j) {
        windows[j] = {_mm512_loadu_ps(g_tables.tWindow.data() + kWindowPad + bases[j]),
                      _mm512_loadu_ps(g_tables.dWindow.data() + kWindowPad + bases[j]),
                      _mm512_set1_epi32(bases[j])};
    }
    WidePositions w = StartWide(st);
    WidePositions at[kWidePasses];
    WideTaps placed[kWidePasses];
    WideWay way[kWidePasses];
    int run[kWidePasses];
    float* out = r.output;
    for (int done = 0; done < r.outputFrames;) {
        int passes = 0;
        for (; passes < kWidePasses && done + passes * kWide < r.outputFrames; ++passes) {
            const int n = std::min(kWide, r.outputFrames - done - passes * kWide);
            at[passes] = w;
            way[passes] =
                PlaceWide(w, kernel, frames, most, stereo, static_cast<__mmask16>((1u << n) - 1),
                          placed[passes], run[passes]);
            AdvanceWide(w);
        }
        for (int p = 0; p < passes; ++p, done += kWide) {
            const int n = std::min(kWide, r.outputFrames - done);
            const WideTaps& taps = placed[p];
            __m512 left = _mm512_setzero_ps(), right = _mm512_setzero_ps();
            switch (way[p]) {
            case WideWay::Silent:
                break;
            case WideWay::Run:
                if (stereo) {
                    WideSums<true, true>(r.source, taps, windows, most, run[p], kernel.t, left,
                                         right);
                } else {
                    WideSums<false, true>(r.source, taps, windows, most, run[p], kernel.t, left,
                                          right);
                }
                break;
            case WideWay::Gather:
                if (stereo) {
                    WideSums<true, false>(r.source, taps, windows, most, 0, kernel.t, left, right);
                } else {
                    WideSums<false, false>(r.source, taps, windows, most, 0, kernel.t, left, right);
                }
                break;
            case WideWay::Plain: {
                alignas(64) std::int64_t idx[kWide];
                alignas(64) std::uint64_t frac[kWide];
                for (int h = 0; h < 2; ++h) {
                    _mm512_store_si512(idx + 8 * h, at[p].i[h]);
                    _mm512_store_si512(frac + 8 * h, at[p].f[h]);
                }
                for (int l = 0; l < n; ++l) {
                    Stepper lane = st;
                    lane.i = idx[l];
                    lane.f = frac[l];
                    BandlimitedFrame(r, kernel, lane.i, lane.FractionFloat(), out, l);
                }
                out += static_cast<std::ptrdiff_t>(n) * channels;
                continue;
            }
            }
            PutWide(out, n, channels, stereo, kernel.scale, left, right);
            out += static_cast<std::ptrdiff_t>(n) * channels;
        }
    }
    // The position after the last frame: in the last pass's lanes, or the next pass's first.
    const int last = (r.outputFrames - 1) / kWide % kWidePasses;
    const int after = r.outputFrames - (r.outputFrames - 1) / kWide * kWide; // 1 .. 16
    const WidePositions& end = after < kWide ? at[last] : w;
    const int lane = after < kWide ? after : 0;
    alignas(64) std::int64_t idx[kWide];
    alignas(64) std::uint64_t frac[kWide];
    for (int h = 0; h < 2; ++h) {
        _mm512_store_si512(idx + 8 * h, end.i[h]);
        _mm512_store_si512(frac + 8 * h, end.f[h]);
    }
    st.i = idx[lane];
    st.f = frac[lane];
}
} // namespace
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

void ResampleBandlimited(const ResampleRequest& r) noexcept {
    const float step = static_cast<float>(r.step);
    const Kernel kernel = MakeKernel(step);
    const int channels = OutputChannels(r);
    const bool stereo = r.sourceChannels == 2;
    const std::int64_t frames = FrameCount(r);
    const auto path = static_cast<BandlimitedPath>(g_pathLimit.load(std::memory_order_relaxed));
#if defined(__x86_64__)
    if (g_avx512 && path == BandlimitedPath::Avx512 && Usable(r) && frames < kWideMaxFrame &&
        step >= 0.0f && step <= kWideMaxStep && MostTaps(kernel.t) <= kMaxWideTaps) {
        Stepper st = Start(*r.position, step);
        BandlimitedAvx512(r, kernel, st);
        *r.position = st.Position();
        return;
    }
#endif
#if defined(__x86_64__)
    const bool avx2 = g_avx2 && path != BandlimitedPath::Scalar;
    int bases[kMaxWideTaps];
    const bool windowed = avx2 && WindowBases(kernel.t, bases);
#endif
    Run<float>(r, step, [&](int n, const std::int64_t* idx, const float* frac, float* out) {
        // The taps of the whole block are placed first: their divisions then overlap
        // instead of holding up each frame's sums.
        Taps placed[kBlock];
        int ready = 0; // frames placed
#if defined(__x86_64__)
        if (avx2) {
            while (ready + kLanes <= n &&
                   PlaceTapsAvx2(kernel, idx + ready, frac + ready, frames, placed + ready))
                ready += kLanes;
        }
#endif
        for (int k = ready; k < n; ++k)
            placed[k] = PlaceTaps(kernel, idx[k], frac[k], frames);
        float lanesL[kBlock], lanesR[kBlock];
        int vectored = 0; // frames whose sums are in lanesL and lanesR
#if defined(__x86_64__)
        if (avx2) {
            while (vectored + kLanes <= n && LanesFit(placed + vectored, frames, stereo)) {
                SumsAvx2(r.source, frames, placed + vectored, kernel.t, stereo,
                         windowed ? bases : nullptr, lanesL + vectored, lanesR + vectored);
                vectored += kLanes;
            }
        }
#endif
        for (int k = 0; k < n; ++k) {
            const Taps& taps = placed[k];
            float left = 0.0f, right = 0.0f;
            if (k < vectored) {
                left = lanesL[k];
                right = stereo ? lanesR[k] : 0.0f;
            } else if (taps.count > 0 && stereo) {
                SumStereo(r.source + 2 * taps.first, taps, kernel.t, left, right);
            } else if (taps.count > 0) {
                left = SumMono(r.source + taps.first, taps, kernel.t);
            }
            PutFrame(out, k, channels, stereo, kernel.scale, left, right);
        }
    });
}

bool BandlimitedPathRuns(BandlimitedPath path) noexcept {
    switch (path) {
#if defined(__x86_64__)
    case BandlimitedPath::Avx512:
        return g_avx512;
    case BandlimitedPath::Avx2:
        return g_avx2;
#endif
    case BandlimitedPath::Scalar:
        return true;
    default:
        return false;
    }
}

void LimitBandlimitedPath(BandlimitedPath fastest) noexcept {
    g_pathLimit.store(static_cast<int>(fastest), std::memory_order_relaxed);
}

void ResampleFrames(ResamplerMethod method, const ResampleRequest& r) noexcept {
    const bool stereo = r.sourceChannels == 2;
    switch (method) {
    case ResamplerMethod::Bandlimited:
        return ResampleBandlimited(r);
    case ResamplerMethod::DropHold:
        return stereo ? ResampleDropStereo(r) : ResampleDropMono(r);
    case ResamplerMethod::Linear:
    default:
        return stereo ? ResampleLinearStereo(r) : ResampleLinearMono(r);
    }
}

} // namespace hx
