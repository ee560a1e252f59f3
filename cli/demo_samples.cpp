#include "cli/demo_samples.h"

#include "editor/samples/amplitude_ops.h"
#include "objects/sample_doc.h"

#include <algorithm>
#include <cmath>

namespace hx::cli {

namespace {

constexpr uint32_t kMinLoop = 4000, kMaxLoop = 12000; // frames
constexpr int kFlatFrom = 40;                         // percent: looped curves are flat after
constexpr uint32_t kTail = 2048;                      // frames kept after the loop end

// The frequencies above which a partial would fold back below the rate's half.
bool Audible(const DemoPartial& p, double frequency) {
    const double limit = 0.45 * kDemoSampleRate;
    // Squares and triangles carry overtones: keep a few of them below the limit as well.
    const double overtones = p.wave == SynthWave::Sine ? 1.0 : 7.0;
    return frequency * overtones < limit;
}

// Levels are lowered together so that the partials cannot add up past full scale.
int Headroom(const std::vector<DemoPartial>& partials) {
    double sum = 0.0;
    for (const DemoPartial& p : partials) {
        int top = -60;
        for (const auto& point : p.curve)
            top = std::max(top, point.second);
        sum += std::pow(2.0, (top + p.levelDb) / 6.0);
    }
    return sum > 1.0 ? -int(std::ceil(6.0 * std::log2(sum))) : 0;
}

std::vector<uint32_t> Curve(const DemoPartial& p, int offsetDb) {
    std::vector<uint32_t> points;
    for (const auto& [time, db] : p.curve)
        points.push_back(CurvePoint(time, std::clamp(db + p.levelDb + offsetDb, -60, 0)));
    return points;
}

} // namespace

DemoLoop FindDemoLoop(double frequency, uint32_t rate) {
    DemoLoop best;
    double bestError = 1e9;
    for (uint32_t length = kMinLoop; length <= kMaxLoop; ++length) {
        const double cycles = std::max(1.0, std::round(frequency * length / rate));
        const double error = std::abs(std::log2(cycles * rate / length / frequency));
        if (error < bestError) {
            bestError = error;
            best = {length, uint32_t(cycles)};
        }
    }
    return best;
}

bool BuildDemoSample(CSampleDoc& doc, const std::vector<DemoPartial>& partials, double frequency,
                     bool looped, int lengthMs) {
    doc.InitNew();
    doc.sampleRate = kDemoSampleRate;
    const DemoLoop loop = looped ? FindDemoLoop(frequency, kDemoSampleRate) : DemoLoop{};
    const double pitch = looped ? loop.Pitch(kDemoSampleRate) : frequency;
    const int offset = Headroom(partials);
    bool first = true;
    for (const DemoPartial& p : partials) {
        // In a loop every partial makes whole cycles, so the loop repeats exactly.
        const double f = looped ? (std::round(p.ratio) * loop.cycles + p.detune) *
                                      double(kDemoSampleRate) / loop.length
                                : p.ratio * frequency;
        if (!first && (!(f > 0.0) || !Audible(p, f))) continue;
        SynthesizeSettings s;
        s.existing = first ? SynthExisting::Replace : SynthExisting::Add;
        s.length = uint32_t(lengthMs);
        s.unit = SynthLengthUnit::Msecs;
        s.pitchSource = SynthPitchSource::Frequency;
        s.frequency = f;
        s.wave = Audible(p, f) ? p.wave : SynthWave::Sine;
        s.curve = Curve(p, offset);
        if (!Synthesize(doc, s)) return false;
        first = false;
    }
    Normalize(doc);
    doc.pitch = pitch;
    if (looped) {
        const uint32_t start = doc.frames * kFlatFrom / 100 + 64;
        const uint32_t end = std::min(start + loop.length, doc.frames - kTail);
        doc.SetLoop(start, end - start);
    }
    return true;
}

} // namespace hx::cli
