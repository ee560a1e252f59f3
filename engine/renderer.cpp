#include "engine/renderer.h"

#include "engine/tovo_doc.h"
#include "platform/prompts.h"

#include <algorithm>
#include <new>

namespace hx {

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

} // namespace hx
