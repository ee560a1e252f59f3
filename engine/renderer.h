// CRenderer: the render loop of the job document. It holds what a Go renders with: the
// voice pool (sized at Go), the float mix and note buffers, the resampling routines chosen
// at Go, the channel state the mixer reads and the diagnostic queue of the mixing loop.
// The document owns one and talks to it; the renderer reads the job's settings, the song
// and the bank from its document.
#pragma once

#include "audio/resampler.h"
#include "engine/diagnostic_queue.h"
#include "engine/voice_pool.h"

#include <cstdint>
#include <memory>
#include <string>

namespace hx {

class CTovoDoc;
class CPatch;
struct TrackReplay;

// One of the resampling routines (linear, bandlimited, drop/hold).
using ResampleRoutine = void (*)(const ResampleRequest& request) noexcept;

class CRenderer {
public:
    explicit CRenderer(CTovoDoc& doc) : doc_(doc) {}
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // The voice pool, the 16-bit buffers of the player and the float buffers, sized for a
    // Go; false after a shown failure (nothing stays allocated then).
    bool AllocateBuffers();
    void FreeBuffers();

    VoicePool& Voices() { return activeVoices_; }
    const VoicePool& Voices() const { return activeVoices_; }
    float* MixBuffer() const { return mixBuffer_.get(); }
    float* VoiceBuffer() const { return voiceBuffer_.get(); }

    // The passes of a Go over the job's range and its padding: one of the selected tracks,
    // or in breakpoint mode one per selected track, which takes along the unselected
    // tracks between it and the selected track before it; a stop ends them all.
    void RenderPasses(uint32_t padding);
    // One walk over [firstSample, endSample) of the tracks in trackMask, in chunks of one
    // output buffer, into the output file (when a path is given) and the player
    // (render_pass.cpp).
    void RenderPass(uint64_t trackMask, uint32_t firstSample, uint32_t endSample,
                    const std::string& outputPath, bool askBeforeOverlay);
    // One chunk of a pass, track by track, and one track's replay in it (render_track.cpp).
    void RenderChunk(float* mix, uint32_t chunkStart, uint32_t frames, uint64_t trackMask);
    void RenderTrack(float* mix, uint32_t chunkStart, uint32_t frames, int track);
    void StartVoices(int track, uint16_t key, uint16_t velocity, uint16_t channel,
                     uint32_t duration, CPatch* patch);

    // The resampling routines of this Go, for mono and for stereo samples.
    void ChooseRoutines(int method);
    // Advances the sounding voices of one track over one span between events and adds
    // them into the mix (render_mix.cpp).
    void MixVoices(int track, float* mixPosition, uint32_t frames) noexcept;

private:
    void ResetReplay(TrackReplay& replay, bool clearWrites);
    void ReplayEvents(TrackReplay& replay, float* mix, uint32_t chunkStart, uint32_t frames,
                      int track, bool record);

    CTovoDoc& doc_;
    ResampleRoutine resampler_ = nullptr;
    VoicePool activeVoices_;           // newest first
    ResampleRoutine routines_[2] = {}; // for mono and stereo samples, chosen at Go
    DiagnosticQueue diagnostics_;      // raised while mixing, shown between tracks
    int16_t pitchBend_[16] = {};       // the channel state of the track being mixed
    uint8_t channelPressure_[16] = {};
    int voiceFlag_ = 0;      // a voice sounded in the chunk
    uint32_t eventTime_ = 0; // output sample of the event being replayed
    std::unique_ptr<float[]> mixBuffer_;
    std::unique_ptr<float[]> voiceBuffer_;
};

} // namespace hx
