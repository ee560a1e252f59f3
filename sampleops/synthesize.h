// Synthesize: writes a sine, square or triangle wave shaped by an amplitude curve, either
// replacing the audio (a new mono sample of the given length) or added to it. The
// settings are the values of the Synthesize dialog, with its defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hx {

class CSampleDoc;

enum class SynthExisting : int { Replace = 0, Add = 1 };
enum class SynthLengthUnit : int { Msecs = 0, Cycles = 1 };
enum class SynthPitchSource : int { Note = 0, Frequency = 1 };
enum class SynthWave : int { Sine = 0, Square = 1, Triangle = 2 };

inline constexpr double kMinSynthFrequency = 1e-6;
inline constexpr double kMaxSynthFrequency = 1000000.0;

// A point of the amplitude curve: time 0..100 (percent of the length) in the low 16 bits,
// level in dB (-60..0) in the high 16 bits.
constexpr uint32_t CurvePoint(int time, int levelDb) {
    return (uint32_t(uint16_t(levelDb)) << 16) | uint32_t(uint16_t(time));
}

struct SynthesizeSettings {
    SynthExisting existing = SynthExisting::Add;
    uint32_t length = 1000;
    SynthLengthUnit unit = SynthLengthUnit::Msecs;
    SynthPitchSource pitchSource = SynthPitchSource::Note;
    std::string noteText = "A 4";
    double frequency = 440.0; // 1e-6 .. 1000000
    SynthWave wave = SynthWave::Sine;
    std::vector<uint32_t> curve = {CurvePoint(0, -10)};
};

// "Please enter a number between 1e-06 and 1000000.", for the frequency field.
std::string SynthFrequencyRangeMessage();

// Synthesizes into the document. Refuses (false, with the message shown, document
// unchanged): a note text that is not a pitch ("Invalid pitch specification"), a frequency
// outside its range (the range message) and a length that cannot be held ("Not enough
// memory!"). Sums outside the 16-bit range saturate.
bool Synthesize(CSampleDoc& doc, const SynthesizeSettings& settings);

} // namespace hx
