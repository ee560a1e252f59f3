#include "demobank/samples.h"

#include "objects/sample_doc.h"
#include "sampleops/amplitude_ops.h"
#include "sampleops/synthesize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hx::demobank {

namespace {

constexpr uint32_t kMinLoop = 4000, kMaxLoop = 12000; // frames
constexpr int kFlatFrom = 40;                         // percent: looped curves are flat after
constexpr uint32_t kTail = 2048;                      // frames kept after the loop end
constexpr int kFloorDb = -60;                         // the synthesis curves' lowest level
constexpr int kMaxHarmonic = 63;                      // of square and triangle partials
constexpr int kHeadroomTries = 8;

int PeakDb(const DemoSine& s) {
    int top = kFloorDb;
    for (const auto& point : s.curve)
        top = std::max(top, point.second);
    return top + s.levelDb;
}

// The level offset that keeps the sum of the sines below full scale: the plain sum of their
// peaks for a few sines (harmonics that start in phase can come close to it), three times
// their power sum for many unrelated ones.
int Headroom(const std::vector<DemoSine>& sines) {
    double sum = 0.0, power = 0.0;
    for (const DemoSine& s : sines) {
        const double a = std::pow(2.0, PeakDb(s) / 6.0);
        sum += a;
        power += a * a;
    }
    const double peak = std::min(sum, 3.0 * std::sqrt(power));
    return peak > 1.0 ? -int(std::ceil(6.0 * std::log2(peak))) : 0;
}

std::vector<uint32_t> Curve(const DemoSine& s, int offsetDb) {
    std::vector<uint32_t> points;
    for (const auto& [time, db] : s.curve)
        points.push_back(CurvePoint(time, std::clamp(db + s.levelDb + offsetDb, kFloorDb, 0)));
    return points;
}

bool SynthesizeSines(CSampleDoc& doc, const std::vector<DemoSine>& sines, int offsetDb,
                     int lengthMs) {
    bool first = true;
    for (const DemoSine& s : sines) {
        // A sine that the offset takes below the floor would sound at the floor instead.
        if (!first && PeakDb(s) + offsetDb < kFloorDb) continue;
        SynthesizeSettings settings;
        settings.existing = first ? SynthExisting::Replace : SynthExisting::Add;
        settings.length = uint32_t(lengthMs);
        settings.unit = SynthLengthUnit::Msecs;
        settings.pitchSource = SynthPitchSource::Frequency;
        settings.frequency = s.frequency;
        settings.wave = SynthWave::Sine;
        settings.curve = Curve(s, offsetDb);
        if (!Synthesize(doc, settings)) return false;
        first = false;
    }
    return true;
}

bool Saturated(const CSampleDoc& doc) {
    for (int16_t v : doc.audio)
        if (v == 32767 || v == -32768) return true;
    return false;
}

// Raised-cosine fades: the first frame of a fade-in and the last of a fade-out are 0.
void Fade(CSampleDoc& doc, uint32_t first, uint32_t count, bool in) {
    for (uint32_t i = 0; i < count && first + i < doc.frames; ++i) {
        const double x = in ? double(i) / count : double(count - 1 - i) / count;
        const double w = 0.5 - 0.5 * std::cos(M_PI * x);
        int16_t& v = doc.audio[first + i];
        v = int16_t(std::lround(v * w));
    }
}

// Takes the sample's mean (its DC) out without a step anywhere: a smooth bump over
// [first, first + count), zero at both ends, scaled so that the whole sample's sum becomes
// zero, is subtracted. Looped samples take it before the loop, so the loop stays as it is.
void RemoveDc(CSampleDoc& doc, uint32_t first, uint32_t count) {
    double sum = 0.0;
    for (int16_t v : doc.audio)
        sum += v;
    std::vector<double> bump(count);
    double weight = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const double x = std::sin(M_PI * (i + 0.5) / count);
        bump[i] = x * x;
        weight += bump[i];
    }
    if (weight <= 0.0) return;
    const double scale = sum / weight;
    for (uint32_t i = 0; i < count && first + i < doc.frames; ++i) {
        int16_t& v = doc.audio[first + i];
        v = int16_t(std::clamp<long>(std::lround(v - scale * bump[i]), -32768, 32767));
    }
}

uint32_t MsFrames(double ms) {
    return uint32_t(std::lround(ms * kDemoSampleRate / 1000.0));
}

void AddWave(std::vector<DemoSine>& sines, const DemoPartial& p, double f, double limit) {
    if (p.wave == SynthWave::Sine) {
        if (f < limit) sines.push_back({f, p.levelDb, p.curve});
        return;
    }
    // Odd harmonics k at 1/k (square) or 1/k² (triangle), 6 dB per doubling.
    const double slope = p.wave == SynthWave::Square ? 6.0 : 12.0;
    for (int k = 1; k <= kMaxHarmonic && k * f < limit; k += 2) {
        const int level = p.levelDb - int(std::lround(slope * std::log2(double(k))));
        if (level < kFloorDb) break;
        sines.push_back({k * f, level, p.curve});
    }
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

std::vector<DemoSine> DemoSines(const std::vector<DemoPartial>& partials,
                                const DemoSampleShape& shape) {
    const DemoLoop loop =
        shape.looped ? FindDemoLoop(shape.frequency, kDemoSampleRate) : DemoLoop{};
    const double limit = kDemoBandLimit / std::pow(2.0, shape.shiftUp / 12.0);
    std::vector<DemoSine> sines;
    for (const DemoPartial& p : partials) {
        // In a loop every partial makes whole cycles, so the loop repeats exactly; so do
        // the odd harmonics of a square or triangle partial.
        const double f =
            shape.looped ? std::round(p.ratio) * loop.cycles * double(kDemoSampleRate) / loop.length
                         : p.ratio * shape.frequency;
        if (f > 0.0) AddWave(sines, p, f, limit);
    }
    return sines;
}

bool BuildDemoSample(CSampleDoc& doc, const std::vector<DemoPartial>& partials,
                     const DemoSampleShape& shape) {
    doc.InitNew();
    doc.sampleRate = kDemoSampleRate;
    const std::vector<DemoSine> sines = DemoSines(partials, shape);
    if (sines.empty()) return false;
    int offset = Headroom(sines);
    for (int tries = 0;; ++tries, offset -= 3) {
        if (!SynthesizeSines(doc, sines, offset, shape.lengthMs)) return false;
        if (!Saturated(doc) || tries == kHeadroomTries) break;
    }
    const DemoLoop loop =
        shape.looped ? FindDemoLoop(shape.frequency, kDemoSampleRate) : DemoLoop{};
    doc.pitch = shape.looped ? loop.Pitch(kDemoSampleRate) : shape.frequency;
    Fade(doc, 0, std::min(doc.frames / 4, MsFrames(shape.fadeInMs)), true);
    if (shape.looped) {
        const uint32_t start = doc.frames * kFlatFrom / 100 + 64;
        const uint32_t end = std::min(start + loop.length, doc.frames - kTail);
        doc.SetLoop(start, end - start);
        const uint32_t out = std::min(kTail / 2, MsFrames(20));
        Fade(doc, doc.frames - out, out, false);
    } else {
        const uint32_t share = uint32_t(doc.frames * shape.fadeOutShare);
        const uint32_t out = std::min(doc.frames / 2, std::max(share, MsFrames(10)));
        Fade(doc, doc.frames - out, out, false);
    }
    RemoveDc(doc, 0, shape.looped ? doc.loopStart : doc.frames);
    // After the fades, which may have taken away the onset's peak.
    Normalize(doc);
    return true;
}

} // namespace hx::demobank
