/*
 * Turns interleaved 16-bit audio into coordinates a view can draw. The zoom decides the step
 * between drawn frames, and the step decides whether BuildWaveTraces lists a point for each frame
 * or a minimum-to-maximum bar for each block. Bars take their extremes from ChannelRanges, which
 * lets LaneRanges handle the bulk in whole vectors and finishes the remaining values itself.
 * Traces measure x from an origin frame that must not lie after the first frame drawn, since the
 * subtraction is unsigned.
 */
#include "hxed/wave_view_trace.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hx::ed {

// The division drops its remainder, so 2401 frames still fit at zoom 2 (1200 columns). For 48000
// frames, zoom 32 gives 1500 and is doubled once more to 64, which gives 750.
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

constexpr size_t kLanes = 8; // 16-bit values in one 128-bit vector

// Running minimum and maximum of every lane over the first values of p, in whole vectors;
// returns how many values were taken (a multiple of kLanes). A lane holds one channel, since
// kLanes is a multiple of the channel count and p starts on a frame.
size_t LaneRanges(const int16_t* p, size_t values, int16_t lo[kLanes], int16_t hi[kLanes]) {
    size_t i = 0;
#if defined(__SSE2__)
    __m128i min0 = _mm_set1_epi16(32767), max0 = _mm_set1_epi16(-32768);
    __m128i min1 = min0, max1 = max0;
    // Two independent pairs of registers take 16 values a round and are merged after the loop.
    // With fewer than 16 values nothing is taken, and lo and hi receive only their starting
    // extremes.
    for (; i + 2 * kLanes <= values; i += 2 * kLanes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + kLanes));
        min0 = _mm_min_epi16(min0, a);
        max0 = _mm_max_epi16(max0, a);
        min1 = _mm_min_epi16(min1, b);
        max1 = _mm_max_epi16(max1, b);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm_min_epi16(min0, min1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm_max_epi16(max0, max1));
#else
    std::fill(lo, lo + kLanes, int16_t(32767));
    std::fill(hi, hi + kLanes, int16_t(-32768));
    for (; i + kLanes <= values; i += kLanes)
        for (size_t j = 0; j < kLanes; ++j) {
            lo[j] = std::min(lo[j], p[i + j]);
            hi[j] = std::max(hi[j], p[i + j]);
        }
#endif
    return i;
}

} // namespace

void ChannelRanges(std::span<const int16_t> audio, int channels, uint32_t first, uint32_t end,
                   SampleRange ranges[2]) {
    // Inverted start values let the first sample replace both. In mono the second entry keeps
    // them, as the remainder by 1 selects only the first.
    ranges[0] = ranges[1] = SampleRange{32767, -32768};
    const size_t ch = size_t(channels);
    const size_t begin = std::min(size_t(first) * ch, audio.size());
    const size_t values =
        end > first ? std::min(size_t(end - first) * ch, audio.size() - begin) : 0;
    // An empty range, or one wholly past the end of the audio, reports 0 and 0 instead of the
    // inverted start values.
    if (values == 0) {
        ranges[0] = ranges[1] = SampleRange{};
        return;
    }
    const int16_t* p = audio.data() + begin;
    int16_t lo[kLanes], hi[kLanes];
    const size_t taken = LaneRanges(p, values, lo, hi);
    if (taken > 0)
        for (size_t j = 0; j < kLanes; ++j) {
            SampleRange& r = ranges[j % ch];
            r.min = std::min<int>(r.min, lo[j]);
            r.max = std::max<int>(r.max, hi[j]);
        }
    // taken is a multiple of 8 and so of the channel count, which keeps k % ch on the right
    // channel.
    for (size_t k = taken; k < values; ++k) {
        SampleRange& r = ranges[k % ch];
        r.min = std::min<int>(r.min, p[k]);
        r.max = std::max<int>(r.max, p[k]);
    }
}

SampleRange ChannelRange(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                         uint32_t end) {
    // channel indexes this two-entry array, so it must be 0 or 1.
    SampleRange ranges[2];
    ChannelRanges(audio, channels, first, end, ranges);
    return ranges[channel];
}

void WaveTrace::Reset(bool bars) {
    bars_ = bars;
    points_.clear();
    barList_.clear();
}

void BuildWaveTraces(std::span<const int16_t> audio, int channels, uint32_t first, uint32_t end,
                     uint32_t origin, int zoom, int scale, WaveTrace& left, WaveTrace* right) {
    const int step = WaveStep(zoom);
    // Step 8 is first reached at zoom 16.
    const bool bars = step >= 8;
    WaveTrace* traces[2] = {&left, channels == 2 ? right : nullptr};
    for (WaveTrace* t : traces)
        if (t) t->Reset(bars);
    if (end <= first) return;
    const size_t ch = size_t(channels);
    const uint32_t z = uint32_t(zoom);
    // The polyline indexes audio directly, so all its frames must exist there; the bars go through
    // ChannelRanges, which clamps to the audio.
    if (!bars) {
        for (size_t c = 0; c < 2; ++c) {
            if (!traces[c]) continue;
            std::vector<WavePoint>& points = traces[c]->points_;
            points.reserve(size_t(end - first) + 1);
            points.push_back({0, WaveY(audio[size_t(first) * ch + c], scale)});
            for (uint32_t f = first; f < end; ++f)
                points.push_back({int((f - origin) / z), WaveY(audio[size_t(f) * ch + c], scale)});
        }
        return;
    }
    for (WaveTrace* t : traces)
        if (t) t->barList_.reserve(size_t(end - first) / size_t(step) + 1);
    for (uint32_t block = first; block < end;) {
        // The 64-bit sum cannot wrap near the top of the frame range, and the last block is cut at
        // end.
        const uint32_t next = uint32_t(std::min<uint64_t>(uint64_t(block) + uint32_t(step), end));
        SampleRange r[2];
        ChannelRanges(audio, channels, block, next, r);
        // With zoom 16, step 8 and origin 0, the blocks ending before frames 8 and 16 get x 0 and
        // 1.
        const int x = int((next - origin) / z);
        for (size_t c = 0; c < 2; ++c)
            if (traces[c])
                traces[c]->barList_.push_back({x, WaveY(r[c].min, scale), WaveY(r[c].max, scale)});
        block = next;
    }
}

void WaveTrace::BuildSampled(std::span<const int16_t> audio, int channels, int channel,
                             uint32_t first, uint32_t end, uint32_t origin, int zoom, int step,
                             int scale, int xOffset) {
    Reset(false);
    if (end <= first) return;
    points_.reserve(size_t(end - first) / size_t(step) + 1);
    // A 64-bit counter can step past end without wrapping back to 0. step must be positive, or the
    // loop would not advance.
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
    // The negated form also rejects a NaN period. Past this test advance is above 8, so the loop
    // below moves on.
    if (!(8.0f * float(zoom) < period)) return;
    // Number of the first period boundary after viewStart; one exactly at viewStart is skipped.
    // With a period of 100 frames, viewStart 250 and zoom 4, k is 3, x starts at 12 and the lines
    // fall at 12, 37, 62.
    const float k = std::trunc(float(viewStart) / period) + 1.0f;
    float x = std::trunc((k * period - float(viewStart)) / float(zoom));
    const float advance = period / float(zoom);
    while (x < float(width)) {
        lines.push_back(int(x));
        x += advance;
    }
}

} // namespace hx::ed
