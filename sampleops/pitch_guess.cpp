#include "sampleops/pitch_guess.h"

#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/pitch_text.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace hx {
namespace {

// Average squared difference of x against itself shifted by lag. The squared differences
// are whole numbers below 2^33 and at most 2^31 of them are summed, so a 64-bit integer
// holds the sum exactly, as extended precision would; it is rounded to single precision
// before the division.
float AverageSquaredDifference(const int16_t* x, size_t stride, uint32_t lag) {
    int64_t sum = 0;
    for (size_t j = 0; j < lag; ++j) {
        int64_t d = int64_t(x[j * stride]) - int64_t(x[(j + lag) * stride]);
        sum += d * d;
    }
    return static_cast<float>(sum) / static_cast<float>(lag);
}

// The lag in lo..hi with the smallest difference; the first one on ties.
uint32_t BestLag(const int16_t* x, size_t stride, uint32_t lo, uint32_t hi) {
    uint32_t best = lo;
    float bestD = std::numeric_limits<float>::infinity();
    for (uint32_t lag = lo; lag <= hi; ++lag) {
        float d = AverageSquaredDifference(x, stride, lag);
        if (d < bestD) {
            bestD = d;
            best = lag;
        }
    }
    return best;
}

// How far above the deepest bottom (relative difference) a dip of the first search may lie.
constexpr double kFirstDipTolerance = 0.01;

// The bottom of a dip at i, between the lags on either side: the parabola through the three
// values. A period that falls between two lags leaves both of them well above the bottom the
// dip would reach at the period itself, the more so the shorter the period (at 3.5 kHz and
// 44.1 kHz half a frame is 1/25 of the period); the parabola recovers that bottom.
double DipBottom(const std::vector<double>& v, uint32_t i) {
    const double a = v[i - 1], b = v[i], c = v[i + 1];
    const double curve = a - 2 * b + c;
    if (curve <= 0) return b;
    return std::max(0.0, b - (a - c) * (a - c) / (8 * curve));
}

// The first search. When the period is not a whole number of frames no lag matches the
// audio exactly, and the smallest difference tends to fall on a long lag that happens to lie
// close to a multiple of the period, an octave or more below the fundamental. So each lag's
// difference is taken relative to the mean difference of the lags from 1 up to it (on audio
// that changes slowly the shortest lags differ little without being periods; relative to
// their own mean they stand at 1; the lags below the shortest one searched count in the mean
// so that a period only a little longer than that lag is not measured against the dip it
// lies in), each dip (a lag lower than the lag before it and not higher than the lag after
// it) is judged by its bottom between the neighbouring lags, and the search takes the
// shortest dip before the smallest relative difference whose bottom lies within 0.01 of the
// deepest bottom. Where no dip qualifies, the lag with the smallest relative difference is
// taken, the first on ties.
uint32_t FirstLag(const int16_t* x, size_t stride, uint32_t lo, uint32_t hi) {
    // relative[lag] for every lag from 1 to hi; only lo..hi are candidates.
    std::vector<double> relative(size_t(hi) + 1, 1.0);
    double running = 0;
    uint32_t smallest = lo;
    for (uint32_t lag = 1; lag <= hi; ++lag) {
        const double d = AverageSquaredDifference(x, stride, lag);
        running += d;
        relative[lag] = running > 0 ? d * lag / running : 1.0;
        if (lag >= lo && relative[lag] < relative[smallest]) smallest = lag;
    }
    // The deepest bottom: of the dips, and the smallest difference itself (which may lie on
    // the last lag, where there is no lag after it to make a dip).
    std::vector<std::pair<uint32_t, double>> dips;
    double deepest = relative[smallest];
    for (uint32_t lag = std::max(lo, 2u); lag < hi; ++lag) {
        if (relative[lag] < relative[lag - 1] && relative[lag] <= relative[lag + 1]) {
            dips.emplace_back(lag, DipBottom(relative, lag));
            deepest = std::min(deepest, dips.back().second);
        }
    }
    for (const auto& [lag, bottom] : dips)
        if (lag < smallest && bottom <= deepest + kFirstDipTolerance) return lag;
    return smallest;
}

constexpr const char* kTooClose = "The selection range is too close to the end of the sample "
                                  "(or the sample is too small to guess).";

} // namespace

bool CanGuessPitch(uint32_t rate, uint32_t selectionLength) {
    return uint64_t(selectionLength) >= 2ull * (rate / 4000);
}

std::optional<PitchSearch> EstimatePitch(std::span<const int16_t> audio, uint32_t frames,
                                         bool stereo, uint32_t rate, uint32_t selectionStart,
                                         uint32_t selectionLength) {
    const size_t stride = stereo ? 2 : 1;
    // Rates below 4000 Hz would make the shortest lag 0; the search starts at lag 1.
    uint32_t lagMin = rate / 4000 > 0 ? rate / 4000 : 1;
    uint32_t lagCap = rate / 20;
    uint32_t lagMax = lagCap < selectionLength / 2 ? lagCap : selectionLength / 2;
    bool fits = selectionStart < frames && frames - selectionStart >= 2ull * lagCap &&
                audio.size() >= size_t(frames) * stride;
    if (!fits || lagMin > lagMax) {
        UserPrompts().Show(kTooClose, Icon::Exclamation);
        return std::nullopt;
    }
    const int16_t* x = audio.data() + size_t(selectionStart) * stride;

    PitchSearch s;
    s.firstLag = s.bestLag = FirstLag(x, stride, lagMin, lagMax);
    for (;;) {
        uint64_t lo = uint64_t(s.bestLag) * 195 / 100, hi = uint64_t(s.bestLag) * 205 / 100;
        if (hi > lagCap) break;
        // A best lag of 1 would give the window 1..2 again and again; the octave search
        // always moves above the current best.
        if (lo <= s.bestLag) lo = s.bestLag + 1;
        // Once the best lag spans several periods, the window of 195 % to 205 % holds
        // more than one multiple of the period; one that is not the double would be taken
        // as the double. The window is kept within half a period of the double.
        const uint64_t half = s.bestLag / (2 * s.multiplier);
        lo = std::max<uint64_t>(lo, 2ull * s.bestLag - half);
        hi = std::min<uint64_t>(hi, 2ull * s.bestLag + half);
        s.bestLag = BestLag(x, stride, uint32_t(lo), uint32_t(hi));
        s.refinement.push_back({uint32_t(lo), uint32_t(hi), s.bestLag});
        s.multiplier *= 2;
    }
    s.frequency = (double(rate) / s.bestLag) * s.multiplier;
    return s;
}

std::string PitchGuessQuestion(double f) {
    char hz[64];
    std::snprintf(hz, sizeof hz, "%.2f", f);
    return "The estimated pitch is " + PitchText(f) + " (" + hz + " Hz).  Change to this value?";
}

bool GuessPitch(CSampleDoc& doc, uint32_t selectionStart, uint32_t selectionLength) {
    std::optional<PitchSearch> s = EstimatePitch(doc.audio, doc.frames, doc.stereo, doc.sampleRate,
                                                 selectionStart, selectionLength);
    if (!s) return false;
    if (UserPrompts().Ask(PitchGuessQuestion(s->frequency), Buttons::YesNo, Icon::Exclamation) !=
        Answer::Yes)
        return false;
    doc.pitch = s->frequency;
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr, 0);
    return true;
}

} // namespace hx
