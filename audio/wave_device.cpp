#include "audio/wave_device.h"

#include "audio/audio_backend.h"
#include "platform/prompts.h"
#include "platform/tokens.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace hx {
namespace {

std::atomic<uint32_t> g_minimumLoop{0};

// The device state. control_ orders open, close and stop; mutex_ guards the headers, the
// release names and the looping sample, which the completion also changes.
class WaveDevice {
public:
    bool Open(bool stereo, uint32_t rate);
    bool Queue(const int16_t* data, uint32_t samples, bool loop, std::string_view name);
    void Close();
    void Stop();
    void PlayOnce(WaveSpan once);
    void PlayLooped(WaveSpan intro, WaveLoopFeed loop);
    bool Playing();
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    // A failure's message is left in *message, to be shown once the lock is released.
    bool QueueLocked(const int16_t* data, uint32_t samples, bool loop, std::string_view name,
                     std::string* message);
    bool QueueLoopLocked(std::string* message);
    void Report(const std::string& message);
    void Done(int header);
    std::unique_ptr<AudioBackend> Detach(bool stopLoop);
    void Shut(std::unique_ptr<AudioBackend> backend, bool breakLoop);
    void DisposeRetired();

    std::mutex control_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::unique_ptr<AudioBackend> backend_; // null when closed
    std::unique_ptr<AudioBackend> retired_; // closed by a failed write, not yet shut
    bool free_[2] = {false, false};
    std::string release_[2];
    uint32_t minimumLoop_ = 0;
    int channels_ = 1;
    WaveLoopFeed looping_; // empty when no loop is fed
};

WaveDevice& Device() {
    // Never destroyed: completions may still arrive while the program exits.
    static WaveDevice* device = new WaveDevice;
    return *device;
}

void Show(const std::string& text) {
    UserPrompts().Show(text, Icon::Exclamation);
}

bool WaveDevice::Open(bool stereo, uint32_t rate) {
    std::lock_guard control(control_);
    DisposeRetired();
    std::unique_ptr<AudioBackend> old;
    {
        std::lock_guard lock(mutex_);
        minimumLoop_ = g_minimumLoop.load();
        old = std::move(backend_);
        free_[0] = free_[1] = false;
    }
    // An open device is closed first; its buffers are returned, never left playing.
    Shut(std::move(old), false);

    auto backend = CreateAudioBackend();
    WaveFormat format{stereo ? 2 : 1, rate};
    if (!backend->Supports(format)) {
        Show("No audio device capable of playing this data.");
        return false;
    }
    int err = backend->Open(format, [this](int header) { Done(header); });
    if (err != kAudioOk) {
        std::string text = backend->ErrorText(err).substr(0, 199);
        Show("Error opening wave device:\n" + text);
        return false;
    }
    std::lock_guard lock(mutex_);
    backend_ = std::move(backend);
    channels_ = format.channels;
    free_[0] = free_[1] = true;
    release_[0].clear();
    release_[1].clear();
    return true;
}

bool WaveDevice::Queue(const int16_t* data, uint32_t samples, bool loop, std::string_view name) {
    bool queued;
    std::string message;
    {
        std::lock_guard lock(mutex_);
        queued = QueueLocked(data, samples, loop, name, &message);
    }
    Report(message);
    return queued;
}

void WaveDevice::Report(const std::string& message) {
    if (message.empty()) return;
    DisposeRetired();
    Show(message);
}

bool WaveDevice::QueueLocked(const int16_t* data, uint32_t samples, bool loop,
                             std::string_view name, std::string* message) {
    if (!backend_) return false;
    int header;
    if (free_[0])
        header = 0;
    else if (free_[1])
        header = 1;
    else
        return false;
    free_[header] = false;
    release_[header] = std::string(name);

    WaveBlock block{header, data, samples, 1};
    // A short loop plays several times inside one buffer. (An empty one cannot loop.)
    if (loop && samples != 0 && samples < minimumLoop_) block.loops = minimumLoop_ / samples + 1;

    int err = backend_->Prepare(block);
    if (err != kAudioOk) {
        *message = "Error preparing wave header:\n" + backend_->ErrorText(err);
    } else if ((err = backend_->Write(block)) != kAudioOk) {
        *message = "Error writing to wave device:\n" + backend_->ErrorText(err);
    } else {
        return true;
    }
    // The header was never queued: it is free again, and nothing will release its token.
    // The device closes; its output is shut once no lock is held.
    free_[header] = true;
    release_[header].clear();
    looping_ = nullptr;
    retired_ = std::move(backend_);
    return false;
}

bool WaveDevice::QueueLoopLocked(std::string* message) {
    WaveSpan loop = looping_();
    return QueueLocked(loop.data, loop.samples, true, {}, message);
}

// The completion: runs on the output's notification thread.
void WaveDevice::Done(int header) {
    std::string message;
    {
        std::lock_guard lock(mutex_);
        if (header < 0 || header > 1) return;
        free_[header] = true;
        std::string name = std::move(release_[header]);
        release_[header].clear();
        if (!name.empty()) ReleaseToken(name);
        if (looping_) QueueLoopLocked(&message);
        idle_.notify_all();
    }
    // The output that failed is this thread's own: it is shut by the next open or close.
    if (!message.empty()) Show(message);
}

std::unique_ptr<AudioBackend> WaveDevice::Detach(bool stopLoop) {
    std::lock_guard lock(mutex_);
    if (stopLoop) looping_ = nullptr;
    return std::move(backend_);
}

// Stops an output that is no longer the device's: the buffers it still holds are
// returned through the completion (which frees their headers and releases their tokens).
void WaveDevice::Shut(std::unique_ptr<AudioBackend> backend, bool breakLoop) {
    if (!backend) return;
    if (breakLoop) backend->BreakLoop();
    backend->Reset();
    backend->Close();
}

void WaveDevice::DisposeRetired() {
    std::unique_ptr<AudioBackend> retired;
    {
        std::lock_guard lock(mutex_);
        retired = std::move(retired_);
    }
    Shut(std::move(retired), false);
}

void WaveDevice::Close() {
    std::lock_guard control(control_);
    // The looping sample goes too: nothing may re-queue from a document that may be gone.
    Shut(Detach(true), false);
    DisposeRetired();
    std::lock_guard lock(mutex_);
    free_[0] = free_[1] = false;
    idle_.notify_all();
}

void WaveDevice::Stop() {
    std::lock_guard control(control_);
    Shut(Detach(true), true);
    DisposeRetired();
    std::lock_guard lock(mutex_);
    idle_.notify_all();
}

void WaveDevice::PlayOnce(WaveSpan once) {
    std::unique_lock lock(mutex_);
    looping_ = nullptr;
    std::string message;
    QueueLocked(once.data, once.samples, false, {}, &message);
    lock.unlock();
    Report(message);
}

void WaveDevice::PlayLooped(WaveSpan intro, WaveLoopFeed loop) {
    std::unique_lock lock(mutex_);
    looping_ = nullptr;
    std::string message;
    QueueLocked(intro.data, intro.samples, false, {}, &message);
    if (backend_ && loop) {
        looping_ = std::move(loop);
        QueueLoopLocked(&message);
    }
    lock.unlock();
    Report(message);
}

bool WaveDevice::Playing() {
    std::lock_guard lock(mutex_);
    return backend_ && !(free_[0] && free_[1]);
}

bool WaveDevice::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return !backend_ || (free_[0] && free_[1]); });
}

} // namespace

bool OpenWaveDevice(bool stereo, uint32_t rate) {
    return Device().Open(stereo, rate);
}

bool QueueWaveBuffer(const int16_t* data, uint32_t samples, bool loop,
                     std::string_view releaseName) {
    return Device().Queue(data, samples, loop, releaseName);
}

void CloseWaveDevice() {
    Device().Close();
}
void PlayWaveBuffer(WaveSpan once) {
    Device().PlayOnce(once);
}
void PlayWaveLoop(WaveSpan intro, WaveLoopFeed loop) {
    Device().PlayLooped(intro, std::move(loop));
}
void StopPlayback() {
    Device().Stop();
}
void SetWaveMinimumLoop(uint32_t samples) {
    g_minimumLoop.store(samples);
}
bool WaveDevicePlaying() {
    return Device().Playing();
}
bool WaitWaveDeviceIdle(std::chrono::milliseconds timeout) {
    return Device().WaitIdle(timeout);
}

} // namespace hx
