#include "hxed/wave_view_trace.h"

#include <algorithm>
#include <cmath>

namespace hx::ed {

int WaveZoom(uint32_t length) {
    int zoom = 1;
    while (length / uint32_t(zoom) > uint32_t(kWaveMaxColumns))
        zoom *= 2;
    return zoom;
}

int WaveStep(int zoom) {
    return zoom <= 2 ? 1 : zoom / 2;
}

namespace {

// Min and max over every channel-th value: the values are walked in fixed lanes so that the
// compiler keeps whole vectors of running minima and maxima, and the lanes of the wanted
// channel are combined at the end.
SampleRange InterleavedRange(const int16_t* p, size_t values, int channels, int channel) {
    constexpr size_t kLanes = 16;
    int16_t lo[kLanes], hi[kLanes];
    std::fill(lo, lo + kLanes, int16_t(32767));
    std::fill(hi, hi + kLanes, int16_t(-32768));
    size_t i = 0;
    for (; i + kLanes <= values; i += kLanes)
        for (size_t j = 0; j < kLanes; ++j) {
            lo[j] = std::min(lo[j], p[i + j]);
            hi[j] = std::max(hi[j], p[i + j]);
        }
    SampleRange r{32767, -32768};
    for (size_t j = size_t(channel); j < kLanes; j += size_t(channels)) {
        r.min = std::min<int>(r.min, lo[j]);
        r.max = std::max<int>(r.max, hi[j]);
    }
    for (size_t k = i + size_t(channel); k < values; k += size_t(channels)) {
        r.min = std::min<int>(r.min, p[k]);
        r.max = std::max<int>(r.max, p[k]);
    }
    return r;
}

} // namespace

SampleRange ChannelRange(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                         uint32_t end) {
    if (end <= first) return {};
    const size_t begin = size_t(first) * size_t(channels);
    const size_t values = std::min(size_t(end - first) * size_t(channels), audio.size() - begin);
    return InterleavedRange(audio.data() + begin, values, channels, channel);
}

void WaveTrace::Build(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                      uint32_t end, uint32_t origin, int zoom, int scale) {
    points_.clear();
    barList_.clear();
    const int step = WaveStep(zoom);
    bars_ = step >= 8;
    if (end <= first) return;
    const auto sample = [&](uint32_t f) {
        return int(audio[size_t(f) * size_t(channels) + size_t(channel)]);
    };
    if (!bars_) {
        points_.reserve(size_t(end - first) + 1);
        points_.push_back({0, WaveY(sample(first), scale)});
        for (uint32_t f = first; f < end; ++f)
            points_.push_back({int((f - origin) / uint32_t(zoom)), WaveY(sample(f), scale)});
        return;
    }
    barList_.reserve(size_t(end - first) / size_t(step) + 1);
    for (uint32_t block = first; block < end;) {
        const uint32_t next = std::min<uint64_t>(uint64_t(block) + uint32_t(step), end);
        const SampleRange r = ChannelRange(audio, channels, channel, block, next);
        barList_.push_back(
            {int((next - origin) / uint32_t(zoom)), WaveY(r.min, scale), WaveY(r.max, scale)});
        block = next;
    }
}

void WaveTrace::BuildSampled(std::span<const int16_t> audio, int channels, int channel,
                             uint32_t first, uint32_t end, uint32_t origin, int zoom, int step,
                             int scale, int xOffset) {
    points_.clear();
    barList_.clear();
    bars_ = false;
    if (end <= first) return;
    points_.reserve(size_t(end - first) / size_t(step) + 1);
    for (uint64_t f = first; f < end; f += uint32_t(step)) {
        const int y = WaveY(audio[size_t(f) * size_t(channels) + size_t(channel)], scale);
        points_.push_back({xOffset + int((uint32_t(f) - origin) / uint32_t(zoom)), y});
    }
}

void PitchGridLines(uint32_t rate, double pitch, uint32_t viewStart, int zoom, int width,
                    std::vector<int>& lines) {
    lines.clear();
    if (pitch <= 0.0) return;
    const float period = float(rate) / float(pitch);
    if (!(8.0f * float(zoom) < period)) return;
    const float k = std::trunc(float(viewStart) / period) + 1.0f;
    float x = std::trunc((k * period - float(viewStart)) / float(zoom));
    const float advance = period / float(zoom);
    while (x < float(width)) {
        lines.push_back(int(x));
        x += advance;
    }
}

} // namespace hx::ed
