// The sound card: the default output device through PortAudio.
#pragma once

#include "audio/audio_backend.h"

#include <memory>

namespace hx {

std::unique_ptr<AudioBackend> MakePortAudioBackend();

} // namespace hx
