// RenderPass: one walk over the range in chunks of one output buffer. Each chunk reads
// back the existing file audio, renders the selected tracks into the float mix, adds the
// mix to the 16-bit buffer (saturating at the 16-bit limits), writes the buffer when it
// changed and hands it to the real-time player through the buffer tokens.
#include "engine/renderer.h"

#include "engine/tovo_doc.h"

#include "engine/active_voice.h"
#include "engine/output_file.h"
#include "engine/render_job.h"
#include "objects/layer_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hx {

void AddMixToBuffer(int16_t* buffer, const float* mix, size_t count) {
    MixLevels ignored;
    AddMixToBuffer(buffer, mix, count, ignored);
}

void AddMixToBuffer(int16_t* __restrict buffer, const float* __restrict mix, size_t count,
                    MixLevels& levels) {
    // Integer arithmetic throughout, so that the loop stays vectorised: the peak is the
    // magnitude of the truncated sum, the mix limited to a billion for it.
    uint32_t clipped = 0;
    int peak = 0;
    for (size_t j = 0; j < count; ++j) {
        float v = mix[j];
        v = v == v ? v : 0.0f; // NaN
        float wide = v > 1e9f ? 1e9f : v;
        wide = wide < -1e9f ? -1e9f : wide;
        const int sum = int(buffer[j]) + int(wide);
        const int magnitude = sum < 0 ? -sum : sum;
        peak = magnitude > peak ? magnitude : peak;
        v = v > 65536.0f ? 65536.0f : v;
        v = v < -65536.0f ? -65536.0f : v;
        int s = int(buffer[j]) + int(v); // truncation toward zero
        clipped += uint32_t(s > 32767) + uint32_t(s < -32768);
        s = s > 32767 ? 32767 : s;
        s = s < -32768 ? -32768 : s;
        buffer[j] = int16_t(s);
    }
    levels.clipped += clipped;
    levels.peak = std::max(levels.peak, float(peak));
}

void CRenderer::RenderPass(uint64_t trackMask, uint32_t firstSample, uint32_t endSample,
                           const std::string& outputPath, bool askBeforeOverlay) {
    RenderJob& job = doc_.Job();
    for (TrackReplay& r : job.replay)
        ResetReplay(r, true);
    uint32_t frameBytes = doc_.stereoOut_ ? 4 : 2;
    const bool handOver = doc_.realtimePossible_ && doc_.player_.HasTokens();
    doc_.player_.BeginPass(handOver);
    if (doc_.soundOn_ && doc_.realtimePossible_) {
        if (doc_.HasRealtimeThread())
            doc_.ResumeRealtimeThread();
        else
            doc_.StartRealtimeThread(false);
    }
    auto stopPlayer = [&] {
        doc_.player_.EndPass(handOver);
        doc_.soundOn_ = 0;
    };

    job.passReached = firstSample;
    COutputFile file;
    if (!outputPath.empty()) {
        const bool replace = job.replaceOutput;
        job.replaceOutput = false;
        int stereo = doc_.stereoOut_;
        COutputFile::OpenResult opened =
            file.Open(outputPath, askBeforeOverlay, replace, stereo, doc_.outputSampleRate_);
        doc_.stereoOut_ = stereo;
        const uint64_t frames = endSample > firstSample ? endSample - firstSample : 0;
        if (opened == COutputFile::OpenResult::kOpened && !file.Holds(frames))
            opened = COutputFile::OpenResult::kFailed;
        if (opened != COutputFile::OpenResult::kOpened) {
            if (opened == COutputFile::OpenResult::kFailed) job.outputFailed = true;
            stopPlayer();
            return;
        }
        frameBytes = uint32_t(file.FrameSize());
    }

    job.passFirst = firstSample;
    job.passEnd = endSample;
    ++job.passIndex;
    const bool loadFailedBefore = job.sampleLoadFailed;
    const uint32_t channels = doc_.stereoOut_ ? 2 : 1;
    const uint32_t chunkFrames = doc_.outputBufferSize_ / channels;
    float* mix = mixBuffer_.get();
    uint32_t pos = firstSample;
    while (pos < endSample && chunkFrames > 0) {
        job.passPosition = pos;
        const uint32_t frames = std::min(endSample - pos, chunkFrames);
        const uint32_t bytes = frames * frameBytes;
        int16_t* const fill = doc_.player_.FillBuffer();
        const uint32_t got = file.IsOpen() ? file.ReadChunk(fill, bytes) : 0;
        if (got < bytes) {
            const uint32_t from = got & ~1u;
            std::memset(reinterpret_cast<char*>(fill) + from, 0, bytes - from);
        }
        voiceFlag_ = 0;
        std::fill(mix, mix + size_t(frames) * channels, 0.0f);
        RenderChunk(mix, pos, frames, trackMask);
        pos += frames;
        job.passReached = pos;
        if (voiceFlag_) AddMixToBuffer(fill, mix, size_t(frames) * channels, job.levels);
        bool written = !file.IsOpen() || file.WriteChunk(fill, bytes, voiceFlag_ != 0);
        if (!written) job.outputFailed = true;

        // Hand the finished buffer over and take the other one.
        doc_.SwitchBuffers();
        if (doc_.stopRequest_) {
            if (job.sampleLoadFailed == loadFailedBefore) job.stopped = true;
            doc_.busy_ = 0;
            doc_.stopRequest_ = 0;
            doc_.clearCacheRequest_ = 0;
            break;
        }
        if (!written) break;
    }
    job.passPosition = endSample;

    stopPlayer();
    activeVoices_.Clear();
    diagnostics_.Drain();
    if (doc_.layerDoc_) {
        while (doc_.layerDoc_->ReleaseOneSample()) {
        }
        if (doc_.layerDoc_->CacheBytes() != 0)
            UserPrompts().Show("Error freeing all sample memory: reference counts not at zero?",
                               Icon::Exclamation);
    }
    doc_.UpdateCacheStatus();
    if (file.IsOpen() && !file.Finish()) job.outputFailed = true;
}

} // namespace hx
