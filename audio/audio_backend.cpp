/*
 * Turns a name into an audio output and holds what the outputs share: the block check and the
 * error texts. CreateAudioBackend() asks an installed factory first and reads HARMOLITH_AUDIO if
 * there is none, handing the value to the overload that parses it. The factory is one process-wide
 * value, read and replaced under one mutex. A name that does not parse still yields an object,
 * whose Open returns the error.
 */
#include "audio/audio_backend.h"

#include "audio/audio_backend_null.h"
#include "audio/audio_backend_portaudio.h"

#include <cstdlib>
#include <mutex>

namespace hx {
namespace {

std::mutex& FactoryMutex() {
    static std::mutex m;
    return m;
}

// Callers hold FactoryMutex() for as long as they use the reference.
AudioBackendFactory& Factory() {
    static AudioBackendFactory f;
    return f;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An output that refuses every format, so that opening shows the usual message.
class UnknownBackend : public AudioBackend {
public:
    bool Supports(const WaveFormat&) override { return false; }
    int Open(const WaveFormat&, Done) override { return kAudioUnknownBackend; }
    int Write(const WaveBlock&) override { return kAudioNotOpen; }
    void BreakLoop() override {}
    void Reset() override {}
    void Close() override {}
};

} // namespace

int AudioBackend::Prepare(const WaveBlock& block) {
    // A null pointer is accepted for a block of 0 samples. The Write methods of the outputs do not
    // repeat this check.
    if ((block.data == nullptr && block.samples != 0) || block.header < 0 || block.header > 1)
        return kAudioInvalidParameter;
    return kAudioOk;
}

std::string AudioBackend::ErrorText(int code) const {
    switch (code) {
    case kAudioOk:
        return "The operation completed successfully.";
    case kAudioInvalidParameter:
        return "An invalid parameter was passed to the audio output.";
    case kAudioQueueFull:
        return "The audio output cannot take another buffer now.";
    case kAudioNotOpen:
        return "The audio output is not open.";
    case kAudioUnknownBackend:
        return "The audio output named by HARMOLITH_AUDIO is unknown.";
    default:
        return "Unknown audio output error " + std::to_string(code) + ".";
    }
}

std::unique_ptr<AudioBackend> CreateAudioBackend(const std::string& name) {
    if (name.empty() || name == "portaudio") return MakePortAudioBackend();
    if (name == "null") return MakeNullBackend(false);
    if (name == "null:fast") return MakeNullBackend(true);
    const std::string capture = "capture:";
    if (name.rfind(capture, 0) == 0) {
        std::string path = name.substr(capture.size());
        // "capture:a.wav:fast" leaves "a.wav:fast" here, then "a.wav" with fast set. "capture:"
        // and "capture::fast" leave an empty path and fall through to UnknownBackend.
        bool fast = EndsWith(path, ":fast");
        if (fast) path.resize(path.size() - 5);
        if (!path.empty()) return MakeNullBackend(fast, path);
    }
    return std::make_unique<UnknownBackend>();
}

std::unique_ptr<AudioBackend> CreateAudioBackend() {
    {
        std::lock_guard lock(FactoryMutex());
        // The factory runs with the mutex held, so it must not call SetAudioBackendFactory or this
        // function itself.
        if (Factory()) return Factory()();
    }
    const char* name = std::getenv("HARMOLITH_AUDIO");
    return CreateAudioBackend(name ? std::string(name) : std::string());
}

AudioBackendFactory SetAudioBackendFactory(AudioBackendFactory factory) {
    std::lock_guard lock(FactoryMutex());
    AudioBackendFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

} // namespace hx
