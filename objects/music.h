// Small musical helpers shared by both programs: key frequencies, key names and the
// decibel rule of the whole system (six decibels per doubling of the gain).
#pragma once

#include <string>

namespace hx {

// Frequency in Hz of a MIDI key: 440 * 2^((key - 69) / 12).
double KeyToFrequency(int key);

// The three characters that name a key in lists and reports: "C 4" for 60, "C#4" for 61;
// keys 0 to 11 show '/' as the octave character. Negative keys are named as key 0.
std::string KeyName(int key);

// Linear gain of a level in dB: 2^(dB / 6).
double DbToGain(double db);

} // namespace hx
