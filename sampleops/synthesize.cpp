/*
 * Settles the request's frequency first, since both the length in cycles and the wave depend on
 * it. Replacing then swaps in a silent mono sample and adding keeps the audio as it is, so one
 * mixing loop serves both cases. Whatever can be refused is checked before the document changes,
 * and the closing rate edit runs only on success.
 */
#include "sampleops/synthesize.h"

#include "objects/envelope.h"
#include "sampleops/pitch_text.h"
#include "sampleops/sample_edit.h"
#include "sampleops/sample_saturate.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace hx {

namespace {

constexpr const char* kInvalidPitch = "Invalid pitch specification";
constexpr const char* kNoMemory = "Not enough memory!";

// The envelope is prepared for 10 × the frame count and its sample positions are 32-bit,
// so longer syntheses cannot be shaped; they count as not fitting.
constexpr double kMaxFrames = std::numeric_limits<uint32_t>::max() / 10;

std::string FormatNumber(double v) {
    char text[32];
    // With the default six digits, %g would print the upper limit as 1e+06; fifteen give 1000000.
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

// The frequency of the request, or 0 after showing why there is none.
double FindFrequency(const SynthesizeSettings& s) {
    if (s.pitchSource == SynthPitchSource::Note) {
        const double f = ParsePitch(s.noteText);
        if (f == 0.0) UserPrompts().Show(kInvalidPitch, Icon::Exclamation);
        return f;
    }
    // Written as a negated range test so that NaN is refused too.
    if (!(s.frequency >= kMinSynthFrequency && s.frequency <= kMaxSynthFrequency)) {
        UserPrompts().Show(SynthFrequencyRangeMessage(), Icon::Exclamation);
        return 0.0;
    }
    return s.frequency;
}

// Frame count of a new sample of the requested length, or -1 when it does not fit.
double NewFrameCount(uint32_t rate, const SynthesizeSettings& s, double f) {
    // The product is formed in double, so it cannot wrap at 32 bits. At 44100 Hz, 100 cycles of
    // 440 Hz give 10022.7, cut to 10022 frames.
    const double frames = s.unit == SynthLengthUnit::Cycles
                              ? std::trunc(double(rate) * s.length / f)
                              : std::trunc(double(rate) * s.length * double(0.001f));
    return frames <= kMaxFrames ? frames : -1.0;
}

// Replaces the audio with `frames` frames of mono silence at pitch f, with no loop and the
// play and view ranges over the whole sample.
bool StartNewSample(CSampleDoc& doc, uint32_t frames, double f) {
    std::vector<int16_t> audio;
    try {
        // Allocated apart from the document, so a failure here leaves the old audio in place.
        audio.assign(frames, 0);
    } catch (const std::bad_alloc&) {
        UserPrompts().Show(kNoMemory, Icon::Exclamation);
        return false;
    }
    doc.audio = std::move(audio);
    doc.frames = frames;
    doc.stereo = false;
    doc.pitch = f;
    doc.loopStart = doc.loopLength = 0;
    doc.playStart = doc.viewStart = 0;
    doc.playLength = doc.viewLength = frames;
    return true;
}

// The phase comes from the frame index, not a running sum, so rounding does not build up and the
// period may be fractional. With a period of 100, the square turns to -1 at frame 50, and the
// triangle peaks at 25, crosses zero at 50 and bottoms at 75.
double Wave(SynthWave wave, uint32_t i, double period, double omega) {
    switch (wave) {
    case SynthWave::Square:
        return period * 0.5 > std::fmod(double(i), period) ? 1.0 : -1.0;
    case SynthWave::Triangle: {
        const double x = std::fmod(double(i), period);
        const double slope = 4 / period;
        if (x < period * 0.25) return x * slope;
        if (x < period * 0.75) return 1 - (x - period * 0.25) * slope;
        return (x - period * 0.75) * slope - 1;
    }
    case SynthWave::Sine:
    default:
        return std::sin(i * omega);
    }
}

void AddWave(CSampleDoc& doc, const SynthesizeSettings& s, double f, uint32_t frames) {
    CEnvelope envelope;
    envelope.SetPoints(s.curve);
    // The product fits 32 bits only because the caller holds frames to kMaxFrames: 429496729 gives
    // 4294967290.
    envelope.Prepare(10 * frames);
    const double period = double(doc.sampleRate) / f;
    const double omega = 6.283185307 * f / double(doc.sampleRate);
    const int channels = doc.Channels();
    for (uint32_t i = 0; i < frames; ++i) {
        const float a = static_cast<float>(envelope.GetLevel(i, frames) * 32767.0);
        const double v = std::trunc(Wave(s.wave, i, period, omega) * a);
        int16_t* frame = doc.audio.data() + std::size_t(i) * channels;
        // Each channel gets the same value. The sum is a double, so it can pass the 16-bit range
        // before being saturated.
        for (int c = 0; c < channels; ++c)
            frame[c] = SaturateToSample(frame[c] + v);
    }
}

} // namespace

std::string SynthFrequencyRangeMessage() {
    return "Please enter a number between " + FormatNumber(kMinSynthFrequency) + " and " +
           FormatNumber(kMaxSynthFrequency) + ".";
}

bool Synthesize(CSampleDoc& doc, const SynthesizeSettings& settings) {
    const double f = FindFrequency(settings);
    if (f == 0.0) return false;
    const int channels = doc.Channels();
    // Takes the smaller of the stated and the stored frame count, so mixing stays inside the
    // audio.
    uint32_t frames = std::min<uint64_t>(doc.frames, doc.audio.size() / channels);
    if (settings.existing == SynthExisting::Replace) {
        const double count = NewFrameCount(doc.sampleRate, settings, f);
        // Must precede the cast, as -1 has no unsigned value.
        if (count < 0.0) {
            UserPrompts().Show(kNoMemory, Icon::Exclamation);
            return false;
        }
        if (!StartNewSample(doc, static_cast<uint32_t>(count), f)) return false;
        frames = doc.frames;
    } else if (frames > kMaxFrames) {
        UserPrompts().Show(kNoMemory, Icon::Exclamation);
        return false;
    }
    // A length of 0 still succeeds, leaving an empty sample; a zero rate would make the period 0
    // and divide by it.
    if (frames > 0 && doc.sampleRate > 0) AddWave(doc, settings, f, frames);
    FinishRateEdit(doc);
    return true;
}

} // namespace hx
