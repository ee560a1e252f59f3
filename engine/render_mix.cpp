// MixVoices: advances the sounding voices of one track over one span between events and
// adds them into the chunk's mix buffer, in granules of Granularity frames with the gains
// of each granule evaluated once. Real-time rules: no allocation, no locks, no I/O here.
// A voice that ends is only marked (the pool retires it after the track's mix), and the
// message of a voice that cannot advance goes into the diagnostic queue.
#include "engine/renderer.h"

#include "engine/tovo_doc.h"

#include "engine/active_voice.h"
#include "engine/render_job.h"
#include "objects/sample_doc.h"
#include "platform/cpu_clones.h"

#include <algorithm>
#include <cmath>

namespace hx {
namespace {

struct MixSetup {
    float* voiceBuffer;
    uint32_t bufferSize; // samples of the voice buffer
    int channels;        // output channels C
    int granularity;
    float attenuation;
    double loopBendFactor; // 2^(bend range / 24)
    ResampleRoutine routine;
    DiagnosticQueue* diagnostics;
    VoiceRouting routing; // of the voice being mixed, for the whole call
    uint64_t voiceFrames; // frames produced in this call
    VoiceBlock block;
};

// Copies frames without resampling: the left (or only) sample of each frame, and with two
// output channels the right one (or the left again for a mono sample).
void CopyFrames(const CSampleDoc& doc, uint32_t from, int64_t frames, float* __restrict out,
                int outChannels) {
    const int srcChannels = doc.Channels();
    int64_t have = from < doc.frames ? std::min<int64_t>(frames, doc.frames - from) : 0;
    const int16_t* __restrict src = doc.audio.data() + size_t(from) * size_t(srcChannels);
    if (outChannels == 2 && srcChannels == 2) {
        for (int64_t k = 0; k < 2 * have; ++k)
            out[k] = float(src[k]);
    } else if (outChannels == 2) {
        for (int64_t k = 0; k < have; ++k)
            out[2 * k] = out[2 * k + 1] = float(src[k]);
    } else if (srcChannels == 2) {
        for (int64_t k = 0; k < have; ++k)
            out[k] = float(src[2 * k]);
    } else {
        for (int64_t k = 0; k < have; ++k)
            out[k] = float(src[k]);
    }
    std::fill(out + have * outChannels, out + frames * outChannels, 0.0f);
}

// Adds g frames of the voice buffer into the mix with one gain per channel. Built for AVX2
// as well (wider registers, no fused multiply-add: the same products and sums).
HX_CLONES_AVX2 void AddGranule(float* __restrict mix, const float* __restrict voice, int g,
                               int channels, float left, float right) {
    if (channels == 2) {
        for (int j = 0; j < g; ++j) {
            mix[2 * j] += voice[2 * j] * left;
            mix[2 * j + 1] += voice[2 * j + 1] * right;
        }
    } else {
        for (int j = 0; j < g; ++j)
            mix[j] += voice[j] * left;
    }
}

// Produces K frames of the voice into the voice buffer and moves its read position on.
void ProduceFrames(CActiveVoice& v, const MixSetup& m, int64_t k, double step) {
    const CSampleDoc& doc = *v.sampleDoc;
    const uint32_t loopEnd = doc.loopStart + doc.loopLength;
    if (v.shifting) {
        double position = double(v.readPosition) + v.readFraction;
        ResampleRequest q;
        q.source = doc.audio.data();
        q.sourceFrames = doc.frames;
        q.sourceChannels = doc.Channels();
        q.output = m.voiceBuffer;
        q.outputFrames = int(k);
        q.outputChannels = m.channels;
        q.position = &position;
        q.step = step;
        m.routine(q);
        double whole = std::floor(position);
        v.readPosition = whole <= 0.0 ? 0u : uint32_t(whole);
        v.readFraction = position - whole;
        if (v.looping && v.readPosition + 1 >= loopEnd) {
            // A loop that starts at frame 0 cannot go one frame before it.
            if (v.readPosition >= doc.loopLength) {
                v.readPosition -= doc.loopLength;
            } else {
                v.readPosition = 0;
                v.readFraction = 0.0;
            }
            v.looped = 1;
        }
    } else {
        CopyFrames(doc, v.readPosition, k, m.voiceBuffer, m.channels);
        v.readPosition += uint32_t(k);
        if (v.looping && v.readPosition >= loopEnd) {
            v.readPosition -= doc.loopLength;
            v.looped = 1;
        }
    }
}

// A frame count from a real value, held where a conversion is defined (a ratio of 0 or
// near it, from a sample without a rate, would otherwise give infinities).
int64_t FrameCount(double k) {
    if (!(k > -1e15)) return k != k ? 0 : int64_t(-1e15);
    return k > 1e15 ? int64_t(1e15) : int64_t(k);
}

// Frames the voice can produce in one resampling span, before the loop test.
int64_t FramesAvailable(CActiveVoice& v, MixSetup& m, double& step, int64_t avail) {
    if (!v.shifting) return avail;
    float left, right, ratio;
    m.block.left = &left;
    m.block.right = &right;
    m.block.ratio = &ratio;
    m.block.useLoopRatio = v.looped;
    v.BlockParameters(m.block, m.routing);
    step = double(ratio);
    if (!(step > 0.0)) return 0;
    return FrameCount(std::floor(double(avail) / step));
}

void MixOneVoice(CActiveVoice& v, MixSetup& m, float* mix, uint32_t frames) {
    const CSampleDoc& doc = *v.sampleDoc;
    const int64_t loopEnd = int64_t(doc.loopStart) + doc.loopLength;
    const int64_t bufferFrames = m.bufferSize / uint32_t(doc.Channels());
    int64_t n = std::min<int64_t>(frames, v.remaining);
    while (n > 0) {
        int64_t avail = int64_t(doc.playStart) + doc.playLength - v.readPosition;
        double step = 1.0;
        int64_t k = FramesAvailable(v, m, step, avail);
        if (v.looping && double(k) > double(v.remaining) * m.loopBendFactor) {
            v.looping = 0; // the rest of the sample reaches the end of the note
            v.looped = 0;
        }
        bool clipped = false;
        if (n < k) k = n, clipped = true;
        if (bufferFrames < k) k = bufferFrames, clipped = true;
        double need = double(avail);
        if (clipped) need = v.shifting ? std::ceil(double(k) * step) : double(k);
        if (v.looping && double(loopEnd - v.readPosition) < need) {
            k = v.shifting ? FrameCount(std::ceil(
                                 (double(loopEnd - v.readPosition) - v.readFraction - 1.0) / step))
                           : loopEnd - v.readPosition;
            // The span that ends at the loop end never runs past the frames asked for.
            k = std::min({k, n, bufferFrames});
        }
        if (k <= 0) {
            m.diagnostics->Push(v.Diagnostic(long(k)));
            v.remaining = 0;
            return;
        }
        ProduceFrames(v, m, k, step);
        m.voiceFrames += uint64_t(k);
        n -= k;
        const float* voice = m.voiceBuffer;
        for (int64_t left = k; left > 0;) {
            int g = int(std::min<int64_t>(std::max(m.granularity, 1), left));
            float l, r, ratio;
            m.block.left = &l;
            m.block.right = &r;
            m.block.ratio = &ratio;
            m.block.useLoopRatio = v.looped;
            v.BlockParameters(m.block, m.routing);
            v.remaining -= uint32_t(g);
            AddGranule(mix, voice, g, m.channels, l * m.attenuation, r * m.attenuation);
            mix += g * m.channels;
            voice += g * m.channels;
            left -= g;
        }
    }
}

} // namespace

void CRenderer::MixVoices(int track, float* mixPosition, uint32_t frames) noexcept {
    MixSetup m;
    m.voiceBuffer = voiceBuffer_.get();
    m.bufferSize = doc_.outputBufferSize_;
    m.channels = doc_.stereoOut_ ? 2 : 1;
    m.granularity = doc_.granularity_;
    m.attenuation = doc_.attenuationFactor_ * doc_.outputGain_;
    m.loopBendFactor = std::pow(2.0, double(doc_.bendRange_) / 24.0);
    m.diagnostics = &diagnostics_;
    m.voiceFrames = 0;
    m.block.bendRange = doc_.bendRange_;
    m.block.stereo = doc_.stereoOut_;
    for (CActiveVoice* v = activeVoices_.First(); v; v = activeVoices_.Next(v)) {
        voiceFlag_ = 1; // any voice in the list counts, also one of another track
        // A voice without its sample has ended and waits to be retired.
        if (v->track != track || !v->sampleDoc) continue;
        m.routine = resampler_ = routines_[v->sampleDoc->Channels() == 2 ? 1 : 0];
        m.block.controllers = doc_.controllers_[v->channel & 15];
        m.block.bend = pitchBend_[v->channel & 15];
        m.block.pressure = channelPressure_[v->channel & 15];
        // The channel's controllers, bend and pressure stand still during this call.
        m.routing = v->Routing(m.block);
        MixOneVoice(*v, m, mixPosition, frames);
        if (v->remaining == 0) activeVoices_.Finish(v);
    }
    doc_.Job().voiceFrames += m.voiceFrames;
}

} // namespace hx
