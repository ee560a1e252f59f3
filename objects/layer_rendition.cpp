/*
 * Builds a mono, resampled copy of a sample for one key. RenditionRatio gives the step through the
 * source per output frame, and MakeRendition walks the play range by that step, then scales pitch
 * and loop to match. A ratio of exactly 1 selects a plain copy without interpolation.
 */
#include "objects/layer_rendition.h"

#include "objects/music.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"

#include <cmath>
#include <new>
#include <vector>

namespace hx {

double RenditionRatio(int key, int transpose, double pitch) {
    if (pitch == 0.0) return 1.0;
    // Key 81 is 880 Hz, so with no transposition and a pitch of 440 the ratio is 2.
    const double ratio = KeyToFrequency(key + transpose) / pitch;
    return ratio > 0.999 && ratio < 1.001 ? 1.0 : ratio;
}

std::unique_ptr<CSampleDoc> MakeRendition(const CSampleDoc& sample, double ratio) {
    // Writing the test as !(ratio > 0.0) also rejects NaN.
    if (sample.playLength < 2 || !(ratio > 0.0) || sample.audio.empty()) return nullptr;
    // A play length of 1001 at ratio 2 gives 500 frames. The limit below keeps the cast within
    // uint32_t when the ratio is tiny.
    const double lengthFrames = std::trunc(double(sample.playLength - 1) / ratio);
    const uint32_t count = lengthFrames >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(lengthFrames);
    if (count == 0) return nullptr;
    const size_t channels = size_t(sample.Channels());
    const size_t available = sample.audio.size() / channels;
    if (available == 0) return nullptr;
    const size_t last = available - 1;
    // Channels are interleaved, so i * channels picks the first one; indexes past the end repeat
    // the last frame.
    auto frame = [&](double index) -> double {
        const size_t i = index >= double(last) ? last : size_t(index);
        return sample.audio[i * channels];
    };
    std::unique_ptr<CSampleDoc> out;
    std::vector<int16_t> audio;
    try {
        out = std::make_unique<CSampleDoc>();
        audio.resize(count);
    } catch (const std::bad_alloc&) {
        UserPrompts().Show("Not enough memory", Icon::Exclamation);
        return nullptr;
    }
    const double start = sample.playStart;
    if (ratio == 1.0) {
        for (uint32_t j = 0; j < count; ++j)
            audio[j] = int16_t(frame(start + j));
    } else {
        double phi = start;
        for (uint32_t j = 0; j < count; ++j, phi += ratio) {
            const double base = std::floor(phi);
            const double a = frame(base);
            const double b = frame(base + 1);
            // At phi 10.25, with frames 10 and 11 holding 100 and 200, the result is 125.
            audio[j] = int16_t(a + (phi - base) * (b - a));
        }
    }
    out->SetAudio(std::move(audio), count, sample.sampleRate);
    out->stereo = false;
    out->pitch = sample.pitch * ratio;
    out->SetPlayRange(0, count);
    if (sample.HasLoop()) {
        const double offset = double(sample.loopStart) - double(sample.playStart);
        // A loop that starts before the play range begins at 0. An offset of 1000 at ratio 2
        // becomes 500.
        const double loopStart = offset > 0 ? std::trunc(offset / ratio) : 0.0;
        const double loopLength = std::trunc(double(sample.loopLength) / ratio + 0.5);
        out->SetLoop(loopStart >= count ? count : uint32_t(loopStart),
                     loopLength >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(loopLength));
    }
    out->SetModifiedFlag(false);
    return out;
}

} // namespace hx
