// CActiveVoice: one sounding layer of one note. Built from a note-on and one layer entry
// of the channel's patch, it holds the note's level and pan, its own copy of the envelope
// (reshaped by the key routings), the sample it plays with its read position, its pitch
// ratios and loop state, and how long it still sounds. The mixer asks it once per block
// for its current gains (envelope and continuous routings) and playback ratio.
//
// A voice holds its sample's audio in use (the document's use count) from construction to
// destruction; the sample cache never frees audio that is in use.
#pragma once

#include "objects/envelope.h"

#include <cstdint>
#include <string>

namespace hx {

class CPatch;
class CLayerParams;
class CLayer;
class CSample;
class CSampleDoc;
class CLayerDoc;
class CControllerRouting;

// What a note-on hands to a new voice, in this order.
struct VoiceInit {
    uint16_t key = 0;
    uint16_t velocity = 0;
    uint16_t channel = 0;
    uint16_t track = 0;
    uint32_t noteDuration = 0; // output samples until key-up
    const CPatch* patch = nullptr;
    const CLayerParams* layerParams = nullptr;
    const CLayerParams* previousParams = nullptr; // the entry before it in the patch, or null
    const CLayer* layer = nullptr;
    CSample* sample = nullptr;
    int stereo = 0;                       // stereo output
    const uint8_t* controllers = nullptr; // the channel's 128 controller values
    uint32_t outputRate = 44100;
    CLayerDoc* layerDoc = nullptr;
    int* stopRequest = nullptr; // set when the sample's audio cannot be loaded
};

// The per-block exchange with the mixer: results first, then the channel's state.
struct VoiceBlock {
    float* left = nullptr;
    float* right = nullptr;
    float* ratio = nullptr;
    const uint8_t* controllers = nullptr;
    int bend = 0;      // -8192 .. 8191
    int bendRange = 0; // half steps
    int pressure = 0;
    int stereo = 0;
    int useLoopRatio = 0;
};

// The continuous routings' volume and pitch factors for one state of the channel.
struct VoiceRouting {
    float volume = 1.0f;
    float pitch = 1.0f;
};

// What the mixer notes when a voice cannot advance; shown later as DiagnosticText.
struct VoiceDiagnostic {
    long loopStart = 0, loopEnd = 0, readPosition = 0;
    double readFraction = 0.0;
    long totalDuration = 0, remaining = 0, computedFrames = 0;
    double ratio = 1.0;
    int shifting = 0;
    const CSample* sample = nullptr;
};

class CActiveVoice {
public:
    CActiveVoice() = default;                     // silent until started
    explicit CActiveVoice(const VoiceInit& init); // a level of 0 afterwards: do not start
    virtual ~CActiveVoice();
    // Starts the voice afresh from a note-on (reusing the storage of its envelope); a
    // level of 0 afterwards: do not start.
    void Start(const VoiceInit& init);
    // Lets go of the sample's audio (its use count); the voice then sounds no more.
    void Release();
    CActiveVoice(const CActiveVoice&) = delete;
    CActiveVoice& operator=(const CActiveVoice&) = delete;

    // Current left and right gains (envelope and continuous routings included) and the
    // current resampling ratio.
    void BlockParameters(const VoiceBlock& block);
    // The same with the routings' factors already evaluated (Routing) for the block's
    // channel state: they depend on nothing else, so a span between two events, where
    // that state stands still, evaluates them once.
    void BlockParameters(const VoiceBlock& block, const VoiceRouting& routing);
    VoiceRouting Routing(const VoiceBlock& block) const;
    // The message shown when the voice has time left but cannot produce a frame.
    std::string DiagnosticText(long computedFrames) const;
    VoiceDiagnostic Diagnostic(long computedFrames) const; // the same, noted without text
    static std::string DiagnosticText(const VoiceDiagnostic& d);
    bool LoadFailed() const { return loadFailed; }

    // State, in the declared order; the mixer advances it.
    uint16_t key = 0;
    uint16_t velocity = 0;
    uint16_t channel = 0;
    uint16_t track = 0;
    uint32_t totalDuration = 0;         // output samples in all
    uint32_t remaining = 0;             // output samples still to sound
    uint32_t noteDuration = 0;          // output samples until key-up (the release point)
    const int16_t* dataStart = nullptr; // the audio at its play start
    uint32_t readPosition = 0;          // source frame, absolute in the audio
    double readFraction = 0.0;          // 0 <= f < 1
    CSample* sample = nullptr;          // not owned
    CSampleDoc* sampleDoc = nullptr;    // not owned; in use while the voice lives
    CEnvelope envelope;                 // the voice's own copy
    const CControllerRouting* continuousRoutings = nullptr;
    int shifting = 0;
    int looping = 0;
    int looped = 0;
    double ratio = 1.0;      // source frames per output frame before the loop is reached
    double loopRatio = 1.0;  // after the first wrap
    float level = 0.0f;      // left (or only) channel
    float rightLevel = 0.0f; // 0 for mono output

private:
    bool loadFailed = false;
};

// The band within which a ratio counts as 1 (audio copied frame by frame).
inline bool RatioNeedsShifting(double ratio) {
    return ratio < 0.9994 || ratio > 1.0006;
}

} // namespace hx
