// What the waveform views draw, worked out from the audio without Qt: the zoom that fits a
// length into the view, the conversions between frames and logical coordinates, the trace of
// one channel (a polyline through the frames, or one min/max bar per block of frames when
// the zoom is high) and the pitch-grid lines. A trace keeps its buffers between paints, so
// drawing allocates nothing once the buffers have grown to the view's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace hx::ed {

inline constexpr int kWaveLogicalHeight = 1024;
inline constexpr int kWaveMaxColumns = 1200; // a view shows at most this many logical x units
inline constexpr int kWaveMaxScale = 64;     // largest vertical scale (sample units per y)

// Frames per logical x: 1, doubled while length / zoom > 1200.
int WaveZoom(uint32_t length);
// Every step-th frame is drawn: 1 up to zoom 2, else zoom / 2.
int WaveStep(int zoom);
// y of a sample: the centre line plus sample / scale (positive samples lie below it).
inline int WaveY(int sample, int scale) {
    return kWaveLogicalHeight / 2 + sample / scale;
}

struct WavePoint {
    int x = 0, y = 0;
};
struct WaveBar {
    int x = 0, top = 0, bottom = 0; // top: y of the block's minimum, bottom: of its maximum
};

// The drawing of one channel of interleaved audio.
class WaveTrace {
public:
    bool Bars() const { return bars_; }
    const std::vector<WavePoint>& Points() const { return points_; }
    const std::vector<WaveBar>& BarList() const { return barList_; }

    // A polyline through every step-th frame of [first, end), x = xOffset + (frame -
    // origin) / zoom, for the overview and loop display.
    void BuildSampled(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                      uint32_t end, uint32_t origin, int zoom, int step, int scale, int xOffset);

private:
    friend void BuildWaveTraces(std::span<const int16_t>, int, uint32_t, uint32_t, uint32_t, int,
                                int, WaveTrace&, WaveTrace*);
    void Reset(bool bars);

    bool bars_ = false;
    std::vector<WavePoint> points_;
    std::vector<WaveBar> barList_;
};

// The main view's drawing of the frames [first, end) of the left (or only) channel into
// left and, when right is given, of the right channel into right. Below step 8 each trace is
// a polyline from (0, y of the first frame) through every frame at x = (frame - origin) /
// zoom; from step 8 on it is one bar per block of step frames from first, from the block's
// minimum to its maximum at the x of the frame just after the block. The audio is read once
// for both channels.
void BuildWaveTraces(std::span<const int16_t> audio, int channels, uint32_t first, uint32_t end,
                     uint32_t origin, int zoom, int scale, WaveTrace& left, WaveTrace* right);

// Smallest and largest sample of each channel over frames [first, end) of interleaved
// audio (channel 1 only in stereo).
struct SampleRange {
    int min = 0, max = 0;
};
void ChannelRanges(std::span<const int16_t> audio, int channels, uint32_t first, uint32_t end,
                   SampleRange ranges[2]);
SampleRange ChannelRange(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                         uint32_t end);

// The x of every pitch-grid line of a view: periods of rate / pitch frames (single
// precision), drawn only when a period is longer than 8 * zoom frames. Empty otherwise.
void PitchGridLines(uint32_t rate, double pitch, uint32_t viewStart, int zoom, int width,
                    std::vector<int>& lines);

} // namespace hx::ed
