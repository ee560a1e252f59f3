/*
 * Pure conversions from key numbers and decibels, without shared state.
 */
#include "objects/music.h"

#include <cmath>

namespace hx {

double KeyToFrequency(int key) {
    return 440.0 * std::exp2((key - 69) / 12.0);
}

std::string KeyName(int key) {
    static const char kNames[] = "C C#D D#E F F#G G#A A#B ";
    if (key < 0) key = 0;
    int note = key % 12;
    std::string name;
    name += kNames[note * 2];
    name += kNames[note * 2 + 1];
    // Code 47 is '/', just before '0', so key 60 gives 47 + 5, the digit '4'.
    name += static_cast<char>(47 + key / 12);
    return name;
}

double DbToGain(double db) {
    return std::exp2(db / 6.0);
}

} // namespace hx
