/*
 * Sets up one playing note and supplies its gains and pitch ratio block by block. Start works out
 * level, pan, pitch ratios and duration, and marks the sample document as in use until Release,
 * the destructor or the next Start. BlockParameters then combines these stored values with the
 * envelope and the current controllers without changing them. Start can leave early with a silent
 * voice that holds no document. The diagnostic methods copy the state and format it as text.
 */
#include "engine/active_voice.h"

#include "objects/controller_routing.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/note_on_routing.h"
#include "objects/patch.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"

#include <cmath>
#include <cstdio>

namespace hx {
namespace {

constexpr float kPanStep = 0.011023622f; // 1.4 / 127 in single precision

// Play length in output samples of a sample that does not loop.
uint32_t OneShotLength(uint32_t playLength, bool shifting, double ratio) {
    if (!shifting) return playLength;
    // Stepping through the sample covers one interval less than it has frames: 1001 frames at
    // ratio 2 give 500 output samples.
    double n = std::trunc((double(playLength) - 1.0) / ratio);
    if (!(n > 0.0)) return 0; // also a zero play length
    // Converting a double beyond the 32-bit range would be undefined, so a tiny ratio saturates
    // here.
    return n >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(n);
}

} // namespace

CActiveVoice::CActiveVoice(const VoiceInit& in) {
    Start(in);
}

void CActiveVoice::Start(const VoiceInit& in) {
    Release();
    // Cleared before the early returns below, so a silent or failed voice keeps no duration,
    // sample or audio pointer from an earlier note.
    totalDuration = remaining = 0;
    dataStart = nullptr;
    readPosition = 0;
    readFraction = 0.0;
    sample = nullptr;
    shifting = looping = looped = 0;
    ratio = loopRatio = 1.0;
    rightLevel = 0.0f;
    loadFailed = false;
    // Decibels add up, and 6 dB counts as an exact doubling: a sum of -12 gives 0.25.
    const CLayerParams& lp = *in.layerParams;
    // 1-3: the level of the four sources in dB, then the key routings.
    level = float(std::pow(
        2.0, double(in.patch->level + in.sample->level + in.layer->level + lp.level) / 6.0));
    key = in.key;
    velocity = in.velocity;
    channel = in.channel;
    track = in.track;
    noteDuration = in.noteDuration;
    // Only the address is kept and Routing reads it later, so the layer parameters must outlive
    // their use by this voice.
    continuousRoutings = &lp.continuousRoutings;
    envelope.Assign(lp.envelope);
    lp.keyRoutings.Apply(level, envelope, in.key, in.velocity, in.controllers);
    envelope.Prepare(in.outputRate, false);

    // 5-6: crossfades with the neighbours in the patch's list.
    level *= lp.crossfade.Gain(in.velocity, false);
    if (in.previousParams) level *= in.previousParams->crossfade.Gain(in.velocity, true);
    // A silent voice ends before its sample is requested, and loadFailed stays false because this
    // is not an error.
    if (level < 0.000001) { // compared in double precision
        level = 0.0f;
        return;
    }

    // 7: the audio, through the cache.
    CSample* loaded = in.layerDoc->GetSample(const_cast<CLayer*>(in.layer), in.key);
    if (!loaded || !loaded->GetDocument()) {
        level = 0.0f;
        loadFailed = true;
        if (in.stopRequest) *in.stopRequest = 1;
        return;
    }
    sample = loaded;

    // 8: pan from controller 10. The step is a single-precision constant and its product
    // with the controller value a single-precision product; 0.3 and 1.7 are double, so the
    // sums and the products with the level are formed in double precision.
    if (in.stereo) {
        const float step = float(in.controllers[10]) * kPanStep;
        rightLevel = float((double(step) + 0.3) * double(level));
        // The right side is computed first because this line overwrites the level both sides need.
        // Controller 0 gives left 1.7 and right 0.3, 127 the reverse, and 64 nearly 1 for both.
        level = float((1.7 - double(step)) * double(level));
    } else {
        rightLevel = 0.0f;
    }

    // 9: hold the audio in use.
    sampleDoc = sample->GetDocument();
    const CSampleDoc& doc = *sampleDoc;
    // dataStart counts interleaved values and readPosition counts frames: with playStart 100 in
    // stereo, the pointer moves by 200.
    dataStart = doc.audio.data() + size_t(doc.playStart) * size_t(doc.Channels());
    readPosition = doc.playStart;
    readFraction = 0.0;
    // Counted after the last early return, so a non-null sampleDoc stands for exactly one use that
    // Release gives back.
    ++sampleDoc->useCount;

    // 10-12: pitch ratios and loop state.
    ratio = double(doc.sampleRate) / double(in.outputRate);
    if (doc.pitch != 0.0 && sample->keyTracking)
        ratio = ratio * KeyToFrequency(int(in.key) + in.layer->transpose) / doc.pitch;
    shifting = RatioNeedsShifting(ratio) ? 1 : 0;
    looping = doc.loopLength != 0 ? 1 : 0;
    // A loop with its own pitch is corrected to sound in tune with the onset: ratio 1 with pitches
    // 440 and 441 gives about 0.9977.
    loopRatio = (looping && doc.loopPitch != 0.0) ? ratio * doc.pitch / doc.loopPitch : ratio;

    // 13-14: how long it sounds.
    totalDuration = remaining = in.noteDuration + envelope.GetReleaseLength();
    // A note of 1000 with a release of 500 lasts 1500. If the sample gives only 1200, all three
    // durations become 1200; if it gives 2000, they change only when key-up is ignored. Looped
    // samples skip this.
    if (!looping) {
        uint32_t n = OneShotLength(doc.playLength, shifting != 0, ratio);
        if (n < totalDuration || in.layer->ignoreKeyUp || sample->ignoreKeyUp)
            noteDuration = remaining = totalDuration = n;
    }
}

CActiveVoice::~CActiveVoice() {
    Release();
}

// Clearing the pointer makes a second call harmless, so the count cannot drop twice.
void CActiveVoice::Release() {
    if (sampleDoc) --sampleDoc->useCount;
    sampleDoc = nullptr;
}

VoiceRouting CActiveVoice::Routing(const VoiceBlock& b) const {
    VoiceRouting routing;
    if (continuousRoutings)
        continuousRoutings->Evaluate(b.controllers, b.bend, b.bendRange, b.pressure, routing.volume,
                                     routing.pitch);
    return routing;
}

void CActiveVoice::BlockParameters(const VoiceBlock& b) {
    BlockParameters(b, Routing(b));
}

void CActiveVoice::BlockParameters(const VoiceBlock& b, const VoiceRouting& routing) {
    float left = level;
    float right = rightLevel;
    float r = float(b.useLoopRatio ? loopRatio : ratio);
    // The first argument is the time already played: a total of 1500 with 1200 remaining gives
    // 300.
    float e = envelope.GetLevel(totalDuration - remaining, noteDuration);
    left *= e;
    if (b.stereo) right *= e;
    left *= routing.volume;
    if (b.stereo) right *= routing.volume;
    r *= routing.pitch;
    *b.left = left;
    *b.right = right;
    *b.ratio = r;
}

VoiceDiagnostic CActiveVoice::Diagnostic(long computedFrames) const {
    VoiceDiagnostic d;
    d.loopStart = sampleDoc ? long(sampleDoc->loopStart) : 0;
    d.loopEnd = sampleDoc ? long(sampleDoc->loopStart) + long(sampleDoc->loopLength) : 0;
    d.readPosition = long(readPosition);
    d.readFraction = readFraction;
    d.totalDuration = long(totalDuration);
    d.remaining = long(remaining);
    d.computedFrames = computedFrames;
    d.ratio = ratio;
    d.shifting = shifting;
    d.sample = sample;
    return d;
}

std::string CActiveVoice::DiagnosticText(long computedFrames) const {
    return DiagnosticText(Diagnostic(computedFrames));
}

std::string CActiveVoice::DiagnosticText(const VoiceDiagnostic& d) {
    char buf[1000];
    std::string text;
    std::snprintf(buf, sizeof buf, "Logic error:\nLoop: %ld to %ld\nReading from: %ld + %f\n",
                  d.loopStart, d.loopEnd, d.readPosition, d.readFraction);
    text += buf;
    std::snprintf(buf, sizeof buf, "Voice duration: %ld\n", d.totalDuration);
    text += buf;
    std::snprintf(buf, sizeof buf, "Voice duration remaining: %ld\n", d.remaining);
    text += buf;
    std::snprintf(buf, sizeof buf, "Computed frames: %ld\n", d.computedFrames);
    text += buf;
    std::snprintf(buf, sizeof buf, "Pitch shift: %f\n", d.ratio);
    text += buf;
    text += d.shifting ? "Shifting: YES\n" : "Shifting: NO\n";
    // The name is appended directly, so the buffer size does not limit its length.
    text += "Sample: " + (d.sample ? d.sample->name : std::string());
    return text;
}

} // namespace hx
