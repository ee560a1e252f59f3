/*
 * Prepares a render and splits it into passes. The buffers and voice pool set up here are used
 * unchecked by RenderPass and MixVoices, so allocation must succeed and the resampling routines
 * must be chosen before the passes run. Each pass then walks the same sample range with its own
 * track mask.
 */
#include "engine/renderer.h"

#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <new>

namespace hx {
namespace {

// Method 1 uses one routine for mono and stereo sources; an unknown method falls back to linear,
// so the result is never null.
ResampleRoutine RoutineFor(int method, int sourceChannels) {
    switch (method) {
    case 1:
        return &ResampleBandlimited;
    case 2:
        return sourceChannels == 2 ? &ResampleDropStereo : &ResampleDropMono;
    default:
        return sourceChannels == 2 ? &ResampleLinearStereo : &ResampleLinearMono;
    }
}

} // namespace

bool CRenderer::AllocateBuffers() {
    const size_t n = doc_.outputBufferSize_;
    try {
        // One slot more than the limit: a new voice is started before the oldest goes.
        activeVoices_.Allocate(std::max<uint32_t>(doc_.maxVoices_, 1) + 1);
    } catch (const std::bad_alloc&) {
        UserPrompts().Show("Couldn't allocate memory (voices)", Icon::Exclamation);
        return false;
    }
    const bool shortBuffers = doc_.player_.AllocateBuffers(n);
    // Sized in samples, not frames: with n = 4096 a stereo chunk holds 2048 frames.
    mixBuffer_.reset(new (std::nothrow) float[n]());
    voiceBuffer_.reset(new (std::nothrow) float[n]());
    const char* failure = nullptr;
    if (!shortBuffers)
        failure = "Couldn't allocate memory (short output buffer)";
    else if (!mixBuffer_)
        failure = "Couldn't allocate memory (floating output buffer)";
    else if (!voiceBuffer_)
        failure = "Couldn't allocate memory (note buffer)";
    if (!failure) return true;
    UserPrompts().Show(failure, Icon::Exclamation);
    // Releases whatever did succeed, the voice pool included.
    FreeBuffers();
    return false;
}

void CRenderer::FreeBuffers() {
    doc_.player_.FreeBuffers();
    mixBuffer_.reset();
    voiceBuffer_.reset();
    activeVoices_.Free();
}

void CRenderer::ChooseRoutines(int method) {
    if (method < 0 || method > 2)
        UserPrompts().Show("Internal error: unrecognized resample method", Icon::Exclamation);
    // MixVoices picks index 1 for a two-channel sample, otherwise 0.
    routines_[0] = RoutineFor(method, 1);
    routines_[1] = RoutineFor(method, 2);
}

void CRenderer::RenderPasses(uint32_t padding) {
    if (doc_.trackMode_ == 0) {
        RenderPass(doc_.trackMask_, doc_.startSample_, doc_.endSample_ + padding, doc_.outputPath_,
                   true);
    } else {
        // Collects the bits since the last pass: with tracks 2 and 5 selected, the passes get bits
        // 0-2, then 3-5.
        uint64_t accumulated = 0;
        for (int n = 0; n < 64; ++n) {
            accumulated |= uint64_t{1} << n;
            if (!((doc_.trackMask_ >> n) & 1)) continue;
            doc_.busy_ = 1; // a pass that ended on a stop request cleared it, but Go still runs
            RenderPass(accumulated, doc_.startSample_, doc_.endSample_ + padding, doc_.outputPath_,
                       false);
            accumulated = 0;
            if (doc_.Job().stopped) break; // Stop ends the whole job, not only this pass
        }
    }
}

} // namespace hx
