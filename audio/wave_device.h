// The wave output device both programs share (one per process): 16-bit PCM, at most two
// buffers queued at once, a token released by name when a buffer has played, and short
// loops repeated inside one buffer up to the minimum loop length. The output behind it is
// chosen by HARMOLITH_AUDIO (audio/audio_backend.h). Failures are shown through
// UserPrompts(). Completions arrive on a thread of the output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace hx {

class CSampleDoc;

bool OpenWaveDevice(bool stereo, uint32_t rate);
// samples counts 16-bit values of all channels; releaseName (may be empty) is the token
// released when the buffer has played. False when both headers are busy, the device is
// closed, or the output refused the buffer (then the device closes).
bool QueueWaveBuffer(const int16_t* data, uint32_t samples, bool loop,
                     std::string_view releaseName = {});
void CloseWaveDevice();                       // stops at once; no queueing until the next open
void PlaySample(const CSampleDoc& doc);       // its play range, once
void PlaySampleLooped(const CSampleDoc& doc); // up to the loop, then the loop until stopped
void StopPlayback();                          // ends a loop, stops and closes

// The program's minimum loop length in 16-bit values (the editor's "MinLoopPlay"; 0 in the
// renderer). The device takes it each time it opens.
void SetWaveMinimumLoop(uint32_t samples);

// True while the device is open and a buffer is queued.
bool WaveDevicePlaying();
// Waits until nothing is queued (or the device is closed); false on time-out.
bool WaitWaveDeviceIdle(std::chrono::milliseconds timeout);

} // namespace hx
