// The wave output device both programs share (one per process): 16-bit PCM, at most two
// buffers queued at once, a token released by name when a buffer has played, and short
// loops repeated inside one buffer up to the minimum loop length. The output behind it is
// chosen by HARMOLITH_AUDIO (audio/audio_backend.h). Failures are shown through
// UserPrompts(). Completions arrive on a thread of the output.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace hx {

// A run of 16-bit values of all channels.
struct WaveSpan {
    const int16_t* data = nullptr;
    uint32_t samples = 0;
};
// Gives the loop to queue next; called with the device's lock held, on the caller's thread
// or the output's completion thread, so it must not call back into the device.
using WaveLoopFeed = std::function<WaveSpan()>;

bool OpenWaveDevice(bool stereo, uint32_t rate);
// samples counts 16-bit values of all channels; releaseName (may be empty) is the token
// released when the buffer has played. False when both headers are busy, the device is
// closed, or the output refused the buffer (then the device closes).
bool QueueWaveBuffer(const int16_t* data, uint32_t samples, bool loop,
                     std::string_view releaseName = {});
void CloseWaveDevice(); // stops at once; no queueing until the next open
// Ends any loop being fed and queues once. Failures are shown.
void PlayWaveBuffer(WaveSpan once);
// Queues intro once, then the feed's loop (repeated up to the minimum loop length), and
// the feed's loop again each time a buffer has played, until StopPlayback or
// CloseWaveDevice. What the feed returns must stay valid until then.
void PlayWaveLoop(WaveSpan intro, WaveLoopFeed loop);
void StopPlayback(); // ends a loop, stops and closes

// The program's minimum loop length in 16-bit values (the editor's "MinLoopPlay"; 0 in the
// renderer). The device takes it each time it opens.
void SetWaveMinimumLoop(uint32_t samples);

// True while the device is open and a buffer is queued.
bool WaveDevicePlaying();
// Waits until nothing is queued (or the device is closed); false on time-out.
bool WaitWaveDeviceIdle(std::chrono::milliseconds timeout);

} // namespace hx
