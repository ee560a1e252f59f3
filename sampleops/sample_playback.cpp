#include "sampleops/sample_playback.h"

#include "audio/wave_device.h"
#include "objects/sample_doc.h"

#include <algorithm>
#include <cstdint>

namespace hx {
namespace {

// The data of frames [first, first + count) of doc, limited to its audio.
WaveSpan FramesOf(const CSampleDoc& doc, uint64_t first, uint64_t count) {
    uint64_t channels = uint64_t(doc.Channels());
    uint64_t total = std::min<uint64_t>(doc.audio.size() / channels, doc.frames);
    first = std::min(first, total);
    count = std::min(count, total - first);
    WaveSpan s;
    s.data = doc.audio.data() + first * channels;
    s.samples = uint32_t(std::min<uint64_t>(count * channels, UINT32_MAX));
    return s;
}

} // namespace

void PlaySample(const CSampleDoc& doc) {
    PlayWaveBuffer(FramesOf(doc, doc.playStart, doc.playLength));
}

void PlaySampleLooped(const CSampleDoc& doc) {
    if (doc.loopLength == 0) {
        PlaySample(doc);
        return;
    }
    uint32_t before = doc.loopStart > doc.playStart ? doc.loopStart - doc.playStart : 0;
    // The loop is read again for every buffer, so it follows the document's loop points.
    PlayWaveLoop(FramesOf(doc, doc.playStart, before),
                 [&doc] { return FramesOf(doc, doc.loopStart, doc.loopLength); });
}

} // namespace hx
