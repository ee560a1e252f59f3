/*
 * Plays blocks on the default output device. PortAudio calls Callback on its own thread, which
 * pulls samples from the queue and fills any shortage with silence; Write just pushes, since the
 * callback keeps polling. Finished headers pass from the callback to the notifier thread, so user
 * code does not run inside the callback. A non-null stream_ is the sign of an open output, and
 * Reset and Close abort the stream before they empty the queue.
 */
#include "audio/audio_backend_portaudio.h"

#include "audio/audio_backend_queue.h"

#include <portaudio.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hx {
namespace {

// Starts PortAudio with stderr silenced: the sound systems it probes report every missing
// card and server there, which says nothing to our users.
bool InitialiseQuietly() {
    // Text already buffered must go out before the descriptor is redirected, or it would end up in
    // /dev/null.
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only if both descriptors are there; otherwise stderr could not be restored, and
    // PortAudio starts without silencing.
    if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
    bool ok = Pa_Initialize() == paNoError;
    if (saved >= 0 && quiet >= 0) dup2(saved, STDERR_FILENO);
    if (quiet >= 0) close(quiet);
    if (saved >= 0) close(saved);
    return ok;
}

class PortAudioBackend : public AudioBackend {
public:
    PortAudioBackend() : initialised_(InitialiseQuietly()) {}
    ~PortAudioBackend() override {
        // The stream has to be closed before Pa_Terminate, which is called just when the matching
        // Pa_Initialize succeeded.
        Close();
        if (initialised_) Pa_Terminate();
    }

    bool Supports(const WaveFormat& format) override;
    int Open(const WaveFormat& format, Done done) override;
    int Write(const WaveBlock& block) override;
    void BreakLoop() override { queue_.BreakLoop(); }
    void Reset() override;
    void Close() override;
    std::string ErrorText(int code) const override {
        // PortAudio's errors are negative and the shared codes are 0 or more, so the sign tells
        // which table holds the text.
        if (code < 0) return Pa_GetErrorText(PaError(code));
        return AudioBackend::ErrorText(code);
    }

private:
    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                        void* self) noexcept;
    bool Parameters(const WaveFormat& format, PaStreamParameters& p) const;

    bool initialised_;
    WaveFormat format_;
    PaStream* stream_ = nullptr;
    CompletionNotifier notifier_;
    PlayQueue queue_{notifier_};
};

// Fills p for the default output device as it is at this moment. On false, p may be unset and must
// not be used.
bool PortAudioBackend::Parameters(const WaveFormat& format, PaStreamParameters& p) const {
    if (!initialised_ || (format.channels != 1 && format.channels != 2) || format.rate == 0)
        return false;
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info) return false;
    // Clears the host-specific pointer as well, which PortAudio would otherwise follow.
    std::memset(&p, 0, sizeof p);
    p.device = device;
    p.channelCount = format.channels;
    p.sampleFormat = paInt16;
    // The render hands over long buffers: a generous latency costs nothing and keeps the
    // card fed when the system is busy.
    p.suggestedLatency = info->defaultHighOutputLatency;
    return true;
}

bool PortAudioBackend::Supports(const WaveFormat& format) {
    PaStreamParameters p;
    if (!Parameters(format, p)) return false;
    return Pa_IsFormatSupported(nullptr, &p, double(format.rate)) == paFormatIsSupported;
}

int PortAudioBackend::Open(const WaveFormat& format, Done done) {
    Close();
    PaStreamParameters p;
    if (!Parameters(format, p)) return paInvalidDevice;
    // The callback can run as soon as the stream starts, and it reads format_ and posts to the
    // notifier, so both are ready first.
    format_ = format;
    notifier_.Start(std::move(done));
    PaError err = Pa_OpenStream(&stream_, nullptr, &p, double(format.rate),
                                paFramesPerBufferUnspecified, paNoFlag, &Callback, this);
    if (err == paNoError) err = Pa_StartStream(stream_);
    if (err != paNoError) {
        // If opening worked but starting failed, the stream still exists and must be closed.
        // Setting stream_ to null makes Write answer kAudioNotOpen.
        if (stream_) Pa_CloseStream(stream_);
        stream_ = nullptr;
        notifier_.Stop();
        return err;
    }
    return kAudioOk;
}

int PortAudioBackend::Callback(const void*, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                               void* self) noexcept {
    auto* backend = static_cast<PortAudioBackend*>(self);
    auto* out = static_cast<int16_t*>(output);
    size_t n = size_t(frames) * size_t(backend->format_.channels);
    size_t got = backend->queue_.Pull(out, n);
    // For 256 stereo frames n is 512; if Pull gives 300 samples, the other 212 are zeroed, because
    // the buffer arrives with undefined contents.
    if (got < n) std::memset(out + got, 0, (n - got) * sizeof(int16_t));
    // The stream goes on through silence, so a later Write is heard without a restart.
    return paContinue;
}

int PortAudioBackend::Write(const WaveBlock& block) {
    if (!stream_) return kAudioNotOpen;
    return queue_.Push(block) ? kAudioOk : kAudioQueueFull;
}

void PortAudioBackend::Reset() {
    if (!stream_) return;
    // Once the stream is aborted the callback no longer runs and the queue is ours.
    Pa_AbortStream(stream_);
    queue_.ReturnAll();
    // Waits for the reports before the stream restarts, so that the caller has its blocks back
    // when Reset returns.
    notifier_.Flush();
    Pa_StartStream(stream_);
}

void PortAudioBackend::Close() {
    if (!stream_) return;
    // Abort drops the audio still pending in the device, where a normal stop would play it out
    // first.
    Pa_AbortStream(stream_);
    queue_.ReturnAll();
    notifier_.Flush();
    notifier_.Stop();
    Pa_CloseStream(stream_);
    stream_ = nullptr;
}

} // namespace

std::unique_ptr<AudioBackend> MakePortAudioBackend() {
    return std::make_unique<PortAudioBackend>();
}

} // namespace hx
