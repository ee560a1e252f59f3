// The audio outputs behind the wave device: each takes 16-bit PCM blocks written to one of
// the device's two headers, plays them (a block may repeat a number of times) and reports,
// on a thread of its own, every block that has finished or that a reset returned.
// HARMOLITH_AUDIO chooses the output: "portaudio" (default), "null", "null:fast",
// "capture:PATH" or "capture:PATH:fast" (as null, and writes all it plays to a WAV file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace hx {

struct WaveFormat {
    int channels = 1; // 1 or 2
    uint32_t rate = 44100;
};

struct WaveBlock {
    int header = 0; // 0 or 1
    const int16_t* data = nullptr;
    uint32_t samples = 0; // 16-bit values, all channels
    uint32_t loops = 1;   // times the block is played
};

// Error codes shared by the backends; a backend may add its own (ErrorText knows them).
enum AudioError : int {
    kAudioOk = 0,
    kAudioInvalidParameter = 1,
    kAudioQueueFull = 2,
    kAudioNotOpen = 3,
    kAudioUnknownBackend = 4,
    kAudioCaptureFile = 5,
};

class AudioBackend {
public:
    // Runs on the backend's notification thread, never inside the audio callback; it may
    // take locks and write again.
    using Done = std::function<void(int header)>;

    virtual ~AudioBackend() = default;
    virtual bool Supports(const WaveFormat& format) = 0;
    virtual int Open(const WaveFormat& format, Done done) = 0;
    virtual int Prepare(const WaveBlock& block);
    virtual int Write(const WaveBlock& block) = 0;
    // Ends the repetition of the block playing now after its current pass.
    virtual void BreakLoop() = 0;
    // Stops at once; every block not yet reported is reported before Reset returns.
    virtual void Reset() = 0;
    virtual void Close() = 0;
    virtual std::string ErrorText(int code) const;
};

// The output named by HARMOLITH_AUDIO (or by the installed factory).
std::unique_ptr<AudioBackend> CreateAudioBackend();
std::unique_ptr<AudioBackend> CreateAudioBackend(const std::string& name);

// Lets tests put their own output behind the device; an empty factory restores the
// environment's choice. Returns the previous factory.
using AudioBackendFactory = std::function<std::unique_ptr<AudioBackend>()>;
AudioBackendFactory SetAudioBackendFactory(AudioBackendFactory factory);

} // namespace hx
