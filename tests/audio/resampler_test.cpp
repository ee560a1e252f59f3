#include "audio/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace hx {
namespace {

struct Result {
    std::vector<float> out;
    double position = 0.0;
};

// Runs one routine over `audio` (frames × channels values). The audio is copied between
// two guard values of -32768, so a routine reading outside it shows in the output.
Result Resample(ResamplerMethod method, const std::vector<std::int16_t>& audio, int channels,
                int outChannels, double position, double step, int frames) {
    std::vector<std::int16_t> guarded(audio.size() + 2 * channels, -32768);
    std::copy(audio.begin(), audio.end(), guarded.begin() + channels);
    Result r;
    r.out.assign(static_cast<std::size_t>(frames) * outChannels, 12345.0f);
    r.position = position;
    ResampleRequest q;
    q.source = guarded.data() + channels;
    q.sourceFrames = static_cast<std::uint32_t>(audio.size() / channels);
    q.sourceChannels = channels;
    q.output = r.out.data();
    q.outputFrames = frames;
    q.outputChannels = outChannels;
    q.position = &r.position;
    q.step = step;
    ResampleFrames(method, q);
    return r;
}

std::vector<std::int16_t> Ramp(int frames, int channels) {
    std::vector<std::int16_t> v;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v.push_back(static_cast<std::int16_t>(i * 10 + c));
    return v;
}

TEST(SincTable, IsAWindowedSincWithEightStepsPerZeroCrossing) {
    BuildSincTable();
    const auto& t = SincTable();
    const auto& d = SincDifferenceTable();
    EXPECT_FLOAT_EQ(t[24], 1.0f);
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[48], 0.0f);
    for (int k = 1; k <= 24; ++k)
        EXPECT_EQ(t[24 - k], t[24 + k]) << k;
    // Zero crossings every 8 entries; sin(k*pi/8)/(k*pi/8) in between, windowed.
    for (int k : {8, 16})
        EXPECT_NEAR(t[24 + k], 0.0f, 1e-6f) << k;
    const double x = 4 * 0.3926991;
    const double w = 0.54 - 0.46 * std::cos(28 * 2 * M_PI / 48);
    EXPECT_NEAR(t[28], std::sin(x) / x * w, 1e-6);
    for (int m = 0; m < 48; ++m)
        EXPECT_EQ(d[m], t[m + 1] - t[m]) << m;
}

// The gain of the interpolation at every phase between two frames: a constant signal read
// at position i + phase comes out at its own level whatever the phase, so the kernel adds
// no ripple at the frame rate (which would sound as a tone at the sample's own rate).
TEST(SincTable, GainIsUnityAtEveryPhase) {
    BuildSincTable();
    const std::vector<std::int16_t> flat(200, 16384);
    double lowest = 2.0, highest = 0.0;
    for (double step : {1.0, 0.5, 0.25}) {
        for (int k = 0; k < 64; ++k) {
            const double phase = k / 64.0;
            const Result r =
                Resample(ResamplerMethod::Bandlimited, flat, 1, 1, 100.0 + phase, step, 1);
            const double gain = r.out[0] / 16384.0;
            lowest = std::min(lowest, gain);
            highest = std::max(highest, gain);
        }
    }
    EXPECT_GT(lowest, 0.99);
    EXPECT_LT(highest, 1.01);
}

// Read at a step of 2 the audio is halved in rate: a sine above the new half rate must be
// taken away rather than fold back below it, while one well below it passes. Measured as
// the energy out over the energy in, after the kernel has filled.
double EnergyRatio(ResamplerMethod method, double cyclesPerFrame, double step) {
    const int frames = 4096;
    std::vector<std::int16_t> sine(frames);
    for (int i = 0; i < frames; ++i)
        sine[i] =
            static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * cyclesPerFrame * i)));
    const int n = static_cast<int>((frames - 200) / step);
    const Result r = Resample(method, sine, 1, 1, 100.0, step, n);
    double out = 0;
    for (float v : r.out)
        out += double(v) * v;
    return out / n / (16000.0 * 16000.0 / 2);
}

TEST(SincTable, StepOfTwoKeepsThePassBandAndStopsWhatWouldFoldBack) {
    BuildSincTable();
    double passLow = 10, stopHigh = 0, linearStop = 0;
    for (double f = 0.01; f <= 0.1; f += 0.01)
        passLow = std::min(passLow, EnergyRatio(ResamplerMethod::Bandlimited, f, 2.0));
    for (double f = 0.3; f <= 0.49; f += 0.01) {
        stopHigh = std::max(stopHigh, EnergyRatio(ResamplerMethod::Bandlimited, f, 2.0));
        linearStop = std::max(linearStop, EnergyRatio(ResamplerMethod::Linear, f, 2.0));
    }
    // Within a few tenths of a dB in the pass band; more than 35 dB down where the sine
    // would fold back below the new half rate, where reading every other frame (linear
    // interpolation at whole positions) keeps all of it.
    EXPECT_GT(passLow, 0.95);
    EXPECT_LT(10 * std::log10(stopHigh), -35.0);
    EXPECT_GT(10 * std::log10(linearStop), -1.0);
}

// The position stepped as the routines define it, in extended precision.
struct Stepping {
    std::int64_t i;
    long double f;
    Stepping(double position) : i(static_cast<std::int64_t>(position)), f(position - i) {}
    void Next(long double step) {
        f += step;
        const auto a = static_cast<std::int64_t>(f);
        i += a;
        f -= a;
    }
};

std::vector<std::int16_t> Noise(int values, unsigned seed) {
    std::vector<std::int16_t> v(values);
    for (auto& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<std::int16_t>(seed >> 16);
    }
    return v;
}

// Linear interpolation with the extended-precision fraction, each value rounded to single
// precision once: a third of the way from 0 to 30000 is exactly 10000, not a value a few
// thousandths below it (which a fraction cut to single precision gives, and which the
// renderer would truncate to 9999).
TEST(Resampler, LinearInterpolatesWithTheFullFraction) {
    const Result third =
        Resample(ResamplerMethod::Linear, {0, 30000, -30000}, 1, 1, 0.0, 1.0 / 3.0, 6);
    EXPECT_EQ(third.out,
              (std::vector<float>{0.0f, 10000.0f, 20000.0f, 30000.0f, 10000.0f, -10000.0f}));
    for (int channels : {1, 2}) {
        const auto audio = Noise(3000 * channels, 99);
        for (double step : {1.0 / 3.0, 0.7, 1.0007, 1.7, 0.0123}) {
            const double start = 2.6180339887;
            const int n =
                static_cast<int>(2500 / step) < 1500 ? static_cast<int>(2500 / step) : 1500;
            const Result r = Resample(ResamplerMethod::Linear, audio, channels, 2, start, step, n);
            Stepping p(start);
            for (int k = 0; k < n; ++k, p.Next(step)) {
                for (int c = 0; c < 2; ++c) {
                    const int ch = channels == 2 ? c : 0;
                    const long double a = audio[p.i * channels + ch];
                    const long double b = audio[(p.i + 1) * channels + ch];
                    const float v = static_cast<float>((1 - p.f) * a + p.f * b);
                    ASSERT_EQ(r.out[2 * k + c], v) << step << " frame " << k << " channel " << c;
                }
            }
        }
    }
}

// The bandlimited routine step by step as defined: the step and the fraction in single
// precision, the first tap no earlier than frame 0, the tap count from the table position
// of the first tap, taps at or past the frame count dropped, interpolated coefficients,
// and each sum scaled by 2c.
std::vector<float> BandlimitedByDefinition(const std::vector<std::int16_t>& audio, int channels,
                                           int outChannels, double position, double step,
                                           int frames) {
    const auto& T = SincTable();
    const auto& D = SincDifferenceTable();
    const std::int64_t count = static_cast<std::int64_t>(audio.size()) / channels;
    const float s = static_cast<float>(step);
    const float c = s > 1.0f ? 0.4f / s : 0.4f;
    const float t = 16.0f * c;
    std::vector<float> out;
    Stepping p(position);
    for (int n = 0; n < frames; ++n, p.Next(s)) {
        const float f = static_cast<float>(p.f);
        const float x0 = (c * f * -0.33333334f + 0.5f) * 48.0f;
        std::int64_t m = static_cast<std::int64_t>(x0 / t);
        if (m > p.i) m = p.i;
        float x = x0 - static_cast<float>(m) * t;
        const auto taps = static_cast<std::int64_t>((48.0f - x) / t + 1.0f);
        float sum[2] = {0.0f, 0.0f};
        for (std::int64_t j = p.i - m; j < p.i - m + taps && j < count; ++j) {
            const int k = static_cast<int>(x);
            const float g = k < 48 ? T[k] + (x - static_cast<float>(k)) * D[k] : T[48];
            for (int ch = 0; ch < channels; ++ch)
                sum[ch] += static_cast<float>(audio[j * channels + ch]) * g;
            x += t;
        }
        const float left = sum[0] * (2.0f * c), right = sum[1] * (2.0f * c);
        if (outChannels == 2) {
            out.push_back(left);
            out.push_back(channels == 2 ? right : left);
        } else {
            out.push_back(channels == 2 ? 0.5f * left + 0.5f * right : left);
        }
    }
    return out;
}

// Runs `check` once for every instruction-set path of the bandlimited routine the
// processor has, then gives the routine back its fastest.
template <class Check> void OnEveryBandlimitedPath(Check check) {
    for (BandlimitedPath path :
         {BandlimitedPath::Avx512, BandlimitedPath::Avx2, BandlimitedPath::Scalar}) {
        if (!BandlimitedPathRuns(path)) continue;
        LimitBandlimitedPath(path);
        SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)));
        check();
    }
    LimitBandlimitedPath(BandlimitedPath::Avx512);
}

TEST(Resampler, BandlimitedFollowsItsDefinitionExactly) {
    OnEveryBandlimitedPath([] {
        for (int channels : {1, 2}) {
            const auto audio = Noise(400 * channels, 5);
            for (int outChannels : {1, 2}) {
                for (double step : {0.5, 1.0, 1.0007, 1.7, 3.3, 0.123}) {
                    for (double start : {0.0, 0.75, 2.3, 377.9}) {
                        const int n = 120;
                        const Result r = Resample(ResamplerMethod::Bandlimited, audio, channels,
                                                  outChannels, start, step, n);
                        const std::vector<float> expected =
                            BandlimitedByDefinition(audio, channels, outChannels, start, step, n);
                        ASSERT_EQ(r.out, expected) << channels << "->" << outChannels << " step "
                                                   << step << " from " << start;
                    }
                }
            }
        }
    });
}

// The same over the shapes the vector paths treat apart: every remainder of 8 and 16
// frames and blocks past 128, steps up to 8 (up to 60 taps a frame, first frames more
// than 32 apart) and the limit of the widest path, positions before and near frame 0
// and across the end of the audio, and audio shorter than the kernel. The position
// after the call is the one the plain routine leaves.
TEST(Resampler, BandlimitedPathsAgreeWithTheDefinitionOnEveryShape) {
    struct Case {
        int audioFrames;
        double step;
        double start;
        int frames;
    };
    std::vector<Case> cases;
    for (int n = 1; n <= 48; ++n)
        cases.push_back({300, 1.0007, 3.1, n});
    for (double step : {0.25, 0.999, 1.5, 2.0, 2.2, 3.0, 5.5, 8.0, 64.0, 70.0})
        for (double start : {0.0, 0.4, 7.5, 60.25})
            for (int n : {15, 17, 33, 129, 300})
                cases.push_back({2000, step, start, n});
    for (double step : {0.5, 1.0, 1.9, 4.0})
        for (double end : {-40.5, -9.0, -2.7, -0.5, 0.0, 3.0})
            for (int n : {16, 47})
                cases.push_back({500, step, 500 + end - n * step, n});
    for (double step : {0.3, 1.0, 2.0, 8.0})
        for (int audioFrames : {1, 3, 5, 40})
            cases.push_back({audioFrames, step, 0.6, 40});
    cases.push_back({200, 1.0, -20.3, 40});
    cases.push_back({200, 2.5, -3.0, 40});
    cases.push_back({200, 0.0, 57.3, 40});
    for (int channels : {1, 2}) {
        for (int outChannels : {1, 2}) {
            for (const Case& c : cases) {
                const auto audio = Noise(c.audioFrames * channels, c.audioFrames + 11u);
                const std::vector<float> expected = BandlimitedByDefinition(
                    audio, channels, outChannels, c.start, c.step, c.frames);
                LimitBandlimitedPath(BandlimitedPath::Scalar);
                const double after = Resample(ResamplerMethod::Bandlimited, audio, channels,
                                              outChannels, c.start, c.step, c.frames)
                                         .position;
                OnEveryBandlimitedPath([&] {
                    const Result r = Resample(ResamplerMethod::Bandlimited, audio, channels,
                                              outChannels, c.start, c.step, c.frames);
                    ASSERT_EQ(r.out, expected)
                        << channels << "->" << outChannels << " step " << c.step << " from "
                        << c.start << ", " << c.frames << " of " << c.audioFrames << " frames";
                    ASSERT_EQ(r.position, after) << c.step << " from " << c.start;
                });
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(Resampler, LinearStepOneCopiesFramesExactly) {
    for (int channels : {1, 2}) {
        for (int outChannels : {1, 2}) {
            const auto audio = Ramp(40, channels);
            const Result r =
                Resample(ResamplerMethod::Linear, audio, channels, outChannels, 10.0, 1.0, 20);
            for (int n = 0; n < 20; ++n) {
                const int frame = 10 + n;
                EXPECT_EQ(r.out[n * outChannels], audio[frame * channels]) << n;
                if (outChannels == 2) {
                    // A mono source goes to both channels; a stereo one keeps its right.
                    EXPECT_EQ(r.out[n * 2 + 1], audio[frame * channels + channels - 1]) << n;
                }
            }
            EXPECT_EQ(r.position, 30.0);
        }
    }
}

TEST(Resampler, LinearHalfStepInterpolatesMidpoints) {
    const std::vector<std::int16_t> audio = {100, 300, -500, 7};
    const Result r = Resample(ResamplerMethod::Linear, audio, 1, 1, 0.0, 0.5, 6);
    const std::vector<float> expected = {100, 200, 300, -100, -500, -246.5f};
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.position, 3.0);
}

TEST(Resampler, DropHoldReadsWholeFrames) {
    const auto mono = Ramp(12, 1);
    const Result m = Resample(ResamplerMethod::DropHold, mono, 1, 1, 0.0, 1.5, 5);
    EXPECT_EQ(m.out, (std::vector<float>{0, 10, 30, 40, 60}));
    const auto stereo = Ramp(12, 2);
    const Result s = Resample(ResamplerMethod::DropHold, stereo, 2, 2, 0.0, 1.5, 3);
    EXPECT_EQ(s.out, (std::vector<float>{0, 1, 10, 11, 30, 31}));
    const Result left = Resample(ResamplerMethod::DropHold, stereo, 2, 1, 0.0, 1.5, 3);
    EXPECT_EQ(left.out, (std::vector<float>{0, 10, 30}));
}

TEST(Resampler, StereoLinearIntoOneChannelUsesTheLeft) {
    const std::vector<std::int16_t> audio = {100, -9000, 200, 9000, 300, 5};
    const Result r = Resample(ResamplerMethod::Linear, audio, 2, 1, 0.5, 0.5, 3);
    EXPECT_EQ(r.out, (std::vector<float>{150, 200, 250}));
}

// The frame after the last reads as silence, and frames wholly outside the audio give 0;
// the guard values around the audio would show if anything outside it were read.
TEST(Resampler, NeverReadsOutsideTheAudio) {
    const std::vector<std::int16_t> audio = {1000, 2000};
    struct Case {
        ResamplerMethod method;
        double position;
        double step;
        std::vector<float> expected;
    } cases[] = {
        {ResamplerMethod::Linear, 1.0, 0.5, {2000, 1000, 0, 0}},
        {ResamplerMethod::Linear, 0.5, 1.0, {1500, 1000, 0, 0}},
        {ResamplerMethod::DropHold, 0.0, 1.0, {1000, 2000, 0, 0}},
        {ResamplerMethod::Linear, -3.0, 1.0, {0, 0, 0, 1000}},
        {ResamplerMethod::DropHold, 1e12, 1.0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Result r = Resample(c.method, audio, 1, 1, c.position, c.step, 4);
        EXPECT_EQ(r.out, c.expected) << static_cast<int>(c.method) << " at " << c.position;
    }
    // Bandlimited: taps past the end are dropped; far outside there are none.
    const Result past = Resample(ResamplerMethod::Bandlimited, audio, 1, 2, 50.0, 1.0, 3);
    EXPECT_EQ(past.out, std::vector<float>(6, 0.0f));
    const std::vector<std::int16_t> stereo = {1000, -1000};
    const Result edge = Resample(ResamplerMethod::Bandlimited, stereo, 2, 2, 0.0, 1.0, 1);
    EXPECT_NEAR(edge.out[0], 800.0f, 1e-3f);
    EXPECT_NEAR(edge.out[1], -800.0f, 1e-3f);
}

// At position 0 the bandlimited kernel has no taps before frame 0: an impulse at frame 0
// meets the kernel centre (T[24] = 1, times the 2c = 0.8 level factor), and the guard
// value before the audio contributes nothing.
TEST(Resampler, BandlimitedStartsAtTheKernelCentre) {
    std::vector<std::int16_t> audio(16, 0);
    audio[0] = 1000;
    for (int outChannels : {1, 2}) {
        const Result r = Resample(ResamplerMethod::Bandlimited, audio, 1, outChannels, 0.0, 1.0, 2);
        EXPECT_NEAR(r.out[0], 800.0f * SincTable()[24], 1e-3f);
        if (outChannels == 2) {
            EXPECT_EQ(r.out[0], r.out[1]);
        }
        // One frame later the impulse sits one tap step (6.4 entries) left of the centre.
        const float x = 24.0f - 6.4f;
        const int k = static_cast<int>(x);
        const float g = SincTable()[k] + (x - k) * SincDifferenceTable()[k];
        EXPECT_NEAR(r.out[outChannels], 800.0f * g, 1e-2f);
    }
}

// All three methods pass a constant signal at about its own level at any step (the
// bandlimited taps are scaled by 2c); its windowed-sinc ripple stays within 3 %.
TEST(Resampler, ConstantSignalKeepsItsLevelInEveryMethod) {
    const int frames = 400;
    std::vector<std::int16_t> stereo;
    for (int i = 0; i < frames; ++i) {
        stereo.push_back(10000);
        stereo.push_back(-6000);
    }
    const std::vector<std::int16_t> mono(frames, 10000);
    for (double step : {0.5, 1.0, 1.0007, 1.7, 2.5, 4.0}) {
        for (ResamplerMethod method :
             {ResamplerMethod::Linear, ResamplerMethod::Bandlimited, ResamplerMethod::DropHold}) {
            const int n = static_cast<int>(300 / step);
            const Result m = Resample(method, mono, 1, 2, 40.0, step, n);
            const Result s = Resample(method, stereo, 2, 2, 40.0, step, n);
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(m.out[2 * k], 10000.0f, 300.0f) << step << " " << k;
                EXPECT_NEAR(s.out[2 * k], 10000.0f, 300.0f) << step << " " << k;
                EXPECT_NEAR(s.out[2 * k + 1], -6000.0f, 180.0f) << step << " " << k;
            }
        }
        // A stereo source into one channel mixes the halves of both sums.
        const Result one = Resample(ResamplerMethod::Bandlimited, stereo, 2, 1, 40.0, step, 50);
        for (float v : one.out)
            EXPECT_NEAR(v, 2000.0f, 60.0f) << step;
    }
}

TEST(Resampler, PositionAdvancesByFramesTimesStep) {
    const auto audio = Ramp(3000, 2);
    for (double step : {0.5, 1.0007, 1.7, 0.333333, 3.25}) {
        for (ResamplerMethod method :
             {ResamplerMethod::Linear, ResamplerMethod::Bandlimited, ResamplerMethod::DropHold}) {
            for (int channels : {1, 2}) {
                const double start = 3.25;
                const int n = 1000;
                const Result r = Resample(method, audio, channels, channels, start, step, n);
                // The bandlimited routine steps by the step rounded to single precision.
                const double used =
                    method == ResamplerMethod::Bandlimited ? static_cast<float>(step) : step;
                EXPECT_NEAR(r.position, start + n * used, 1e-9) << step;
            }
        }
    }
}

TEST(Resampler, DispatchFollowsMethodAndChannels) {
    const auto audio = Ramp(30, 2);
    double p1 = 2.25, p2 = 2.25;
    std::vector<float> a(16), b(16);
    ResampleRequest q{audio.data(), 30, 2, a.data(), 8, 2, &p1, 1.3};
    ResampleFrames(ResamplerMethod::Linear, q);
    q.output = b.data();
    q.position = &p2;
    ResampleLinearStereo(q);
    EXPECT_EQ(a, b);
    EXPECT_EQ(p1, p2);
}

TEST(Resampler, EmptyRequestsChangeNothing) {
    const std::vector<std::int16_t> audio = {1, 2, 3};
    double position = 1.5;
    float out = 7.0f;
    ResampleRequest q{audio.data(), 3, 1, &out, 0, 1, &position, 1.0};
    ResampleLinearMono(q);
    ResampleBandlimited(q);
    EXPECT_EQ(position, 1.5);
    EXPECT_EQ(out, 7.0f);
    q.outputFrames = 1;
    q.source = nullptr; // no audio: silence
    ResampleBandlimited(q);
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(position, 2.5);
}

} // namespace
} // namespace hx
