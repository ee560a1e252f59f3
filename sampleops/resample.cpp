#include "sampleops/resample.h"

#include "sampleops/pitch_text.h"
#include "sampleops/rate_change.h"
#include "sampleops/sample_edit.h"
#include "sampleops/sample_saturate.h"

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace hx {

namespace {

constexpr const char* kInvalidPitch = "Invalid pitch specification";
constexpr const char* kNoMemory = "Not enough memory";

// Largest number of frames whose audio a sample can hold: its byte size must fit in the
// 32-bit sizes of the sample files.
uint64_t FrameLimit(int channels) {
    return std::numeric_limits<uint32_t>::max() / (2u * uint64_t(channels));
}

// The largest value among `values`, starting from 0.
float Largest(const float* values, std::size_t n) {
    float peak = 0.0f;
    for (std::size_t k = 0; k < n; ++k)
        peak = std::max(peak, values[k]);
    return peak;
}

float Largest(const std::vector<int16_t>& values) {
    int peak = 0;
    for (int16_t v : values)
        peak = std::max<int>(peak, v);
    return static_cast<float>(peak);
}

// The bandlimited result is brought to the source's peak. A work buffer with no positive
// value gives no usable quotient; it is then left as the kernel made it (factor 1), which
// keeps a constant signal at its own level.
float ScaleFactor(ResamplerMethod method, const std::vector<int16_t>& source,
                  const std::vector<float>& work) {
    if (method != ResamplerMethod::Bandlimited) return 1.0f;
    const float largestWork = Largest(work.data(), work.size());
    if (!(largestWork > 0.0f)) return 1.0f;
    return Largest(source) / largestWork;
}

uint32_t Scaled(uint32_t value, double step) {
    const double v = std::trunc(value / step);
    return v >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

// The step of the request, or nothing after showing why there is none.
std::optional<double> FindStep(const CSampleDoc& doc, const ResampleSettings& s, uint32_t& rate,
                               double& pitch) {
    rate = doc.sampleRate;
    pitch = doc.pitch;
    if (s.mode == ResampleMode::Rate) {
        if (!IsValidSampleRate(s.newRate)) {
            UserPrompts().Show(SampleRateRangeMessage(), Icon::Exclamation);
            return std::nullopt;
        }
        rate = s.newRate;
        return double(doc.sampleRate) / double(s.newRate);
    }
    const double newPitch = ParsePitch(s.pitchText);
    // A sample without a pitch has no pitch to move from.
    if (newPitch == 0.0 || !(doc.pitch > 0.0)) {
        UserPrompts().Show(kInvalidPitch, Icon::Exclamation);
        return std::nullopt;
    }
    pitch = newPitch;
    return newPitch / doc.pitch;
}

} // namespace

ResampleSettings DefaultResampleSettings(const CSampleDoc& doc) {
    ResampleSettings s;
    s.newRate = doc.sampleRate;
    s.pitchText = PitchText(doc.pitch);
    return s;
}

bool Resample(CSampleDoc& doc, const ResampleSettings& settings) {
    uint32_t newRate = 0;
    double newPitch = 0.0;
    const std::optional<double> found = FindStep(doc, settings, newRate, newPitch);
    if (!found) return false;
    const double step = *found;
    const int channels = doc.Channels();
    const uint32_t frames = std::min<uint64_t>(doc.frames, doc.audio.size() / channels);
    // A step of 0 (a sample without a rate) gives no finite length either.
    const double m = std::trunc(frames / step);
    if (!(step > 0.0 && m <= double(FrameLimit(channels)))) {
        UserPrompts().Show(kNoMemory, Icon::Exclamation);
        return false;
    }
    const uint32_t newFrames = static_cast<uint32_t>(m);
    const std::size_t values = std::size_t(newFrames) * channels;
    std::vector<int16_t> audio;
    std::vector<float> work;
    try {
        audio.resize(values);
        work.resize(values);
    } catch (const std::bad_alloc&) {
        UserPrompts().Show(kNoMemory, Icon::Exclamation);
        return false;
    }

    double position = 0.0;
    const ResampleRequest request{doc.audio.data(), frames,   channels,  work.data(),
                                  int(newFrames),   channels, &position, step};
    ResampleFrames(settings.method, request);
    const float scale = ScaleFactor(settings.method, doc.audio, work);
    for (std::size_t k = 0; k < values; ++k)
        audio[k] = SaturateToSample(std::floor(double(work[k] * scale) + 0.5));

    doc.audio = std::move(audio);
    doc.frames = newFrames;
    doc.sampleRate = newRate;
    doc.pitch = newPitch;
    for (uint32_t* marker : {&doc.playStart, &doc.playLength, &doc.loopStart, &doc.loopLength,
                             &doc.viewStart, &doc.viewLength})
        *marker = Scaled(*marker, step);
    FinishRateEdit(doc);
    return true;
}

} // namespace hx
