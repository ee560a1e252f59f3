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

// The drawing of one channel of interleaved audio over the frames [first, end).
class WaveTrace {
public:
    // Polyline: from (0, y of the first frame) through every frame at x = (frame - origin)
    // / zoom. Bars: blocks of step frames from first, each a bar at the x of the frame just
    // after the block. Bars are used when the step is 8 or more.
    void Build(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
               uint32_t end, uint32_t origin, int zoom, int scale);
    // A polyline through every step-th frame from first, x = (frame - origin) / zoom, for
    // the overview and loop display; xOffset is added to every x.
    void BuildSampled(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                      uint32_t end, uint32_t origin, int zoom, int step, int scale, int xOffset);

    bool Bars() const { return bars_; }
    const std::vector<WavePoint>& Points() const { return points_; }
    const std::vector<WaveBar>& BarList() const { return barList_; }

private:
    bool bars_ = false;
    std::vector<WavePoint> points_;
    std::vector<WaveBar> barList_;
};

// Smallest and largest sample of one channel over frames [first, end) of interleaved audio.
struct SampleRange {
    int min = 0, max = 0;
};
SampleRange ChannelRange(std::span<const int16_t> audio, int channels, int channel, uint32_t first,
                         uint32_t end);

// The x of every pitch-grid line of a view: periods of rate / pitch frames (single
// precision), drawn only when a period is longer than 8 * zoom frames. Empty otherwise.
void PitchGridLines(uint32_t rate, double pitch, uint32_t viewStart, int zoom, int width,
                    std::vector<int>& lines);

} // namespace hx::ed
