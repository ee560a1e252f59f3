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

namespace hx {

class CTovoDoc;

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

private:
    CTovoDoc& doc_;
    VoicePool activeVoices_; // newest first
    std::unique_ptr<float[]> mixBuffer_;
    std::unique_ptr<float[]> voiceBuffer_;
};

} // namespace hx
