// The outputs without a sound card: "null" plays at the pace of real time, "null:fast" as
// fast as it can; with a capture path everything played is also written, in order, to a
// 16-bit PCM WAV file (complete when the output closes).
#pragma once

#include "audio/audio_backend.h"

#include <memory>
#include <string>

namespace hx {

std::unique_ptr<AudioBackend> MakeNullBackend(bool fast, std::string capturePath = {});

} // namespace hx
