#include "engine/renderer.h"

#include "engine/tovo_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <new>

namespace hx {
namespace {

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
    routines_[0] = RoutineFor(method, 1);
    routines_[1] = RoutineFor(method, 2);
}

} // namespace hx
