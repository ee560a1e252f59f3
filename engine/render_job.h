// The state of one Go beyond the job document's own members: how it is run (the replay
// strategy, whether the output file is replaced, whether the statistics are shown), what
// became of it (failures, stop, figures for the statistics), where the running pass stands
// (for progress displays), and per track where its replay of the MIDI events stands.
//
// The replay state lets a pass continue every track from where the previous chunk left it
// instead of replaying the track from its first event for every chunk; both give the same
// audio bit for bit (the replay from the first event is kept as the reference).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hx {

class CPatch;

// Where one track's replay stands at the start of a chunk: the next event to handle, the
// channel state that the events before it leave, and the last value this track's events
// before it wrote into each controller (the replay from the first event writes them again
// at the start of every chunk, over what other tracks wrote meanwhile).
struct TrackReplay {
    uint32_t next = 0;
    CPatch* patch[16] = {};
    int16_t bend[16] = {};
    uint8_t pressure[16] = {};
    uint8_t value[16][128] = {};
    uint64_t written[16][2] = {};   // bit set: value[channel][controller] was written
    uint16_t writes[16 * 128] = {}; // channel × 128 + controller, in order of first write
    uint16_t writeCount = 0;
};

// What the 16-bit conversion saw: samples held at the 16-bit limits, and the largest
// magnitude of the sums before they were held (truncated to whole numbers; a NaN of the
// mix counts as 0, as the conversion takes it).
struct MixLevels {
    uint64_t clipped = 0;
    float peak = 0.0f;
};

struct RenderJob {
    // How the Go runs.
    bool referenceReplay = false; // replay every track from its first event per chunk
    bool replaceOutput = false;   // the first pass writes a new file over an existing one
    bool showStatistics = true;   // show the statistics text in a message when Go ends

    // What became of the last Go.
    bool ran = false;              // the render passes ran (both bank documents existed)
    bool outputFailed = false;     // the output file could not be opened or written
    bool sampleLoadFailed = false; // a pass ended early: a sample could not be loaded
    bool stopped = false;          // a pass ended on Stop
    std::string statistics;        // the statistics text
    double elapsedSeconds = 0.0;   // wall-clock time of the render, exactly
    double audioSeconds = 0.0;     // the range's audio rendered, in seconds, exactly
    uint64_t peakSampleBytes = 0;  // most bytes of sample audio held at once
    uint64_t stolenVoices = 0;     // voices ended early to make room for a new note
    MixLevels levels;              // of every chunk of the Go
    uint64_t voiceFrames = 0;      // frames the voices produced and mixed, all voices together

    // Where the running pass stands.
    uint32_t passFirst = 0;
    uint32_t passEnd = 0;
    uint32_t passPosition = 0; // start of the chunk being rendered
    uint32_t passReached = 0;  // end of the audio the pass has rendered
    int passIndex = 0;         // passes run so far in this Go
    uint32_t padding = 0;      // EOT padding of the current pass, in output samples

    TrackReplay replay[64];
};

// Adds a chunk's float mix to its 16-bit buffer: each value truncated toward zero, the
// sum held within -32768 .. 32767 (a loud passage clips instead of wrapping around).
void AddMixToBuffer(int16_t* buffer, const float* mix, size_t count);
// The same, adding what it saw to levels.
void AddMixToBuffer(int16_t* buffer, const float* mix, size_t count, MixLevels& levels);
// The EOT padding in output samples: trunc(ms × rate × 0.001).
uint32_t PaddingSamples(uint32_t paddingMs, uint32_t rate);
// The statistics text of a Go.
std::string StatisticsText(uint32_t elapsedSeconds, uint16_t audioSeconds, float ratio,
                           uint32_t notes, uint32_t memory);

} // namespace hx
