// The timbres of the default bank: for each, the partials that the synthesis adds up (with
// their amplitude curves), whether the sound is sustained on a loop, and the patch
// envelope; the drum kit's fixed-pitch sounds (the hats, cymbals and snare wires made of
// dense clusters of unrelated sines) and the keys they lie on; and the General MIDI program
// names with the timbre each program plays.
#pragma once

#include "sampleops/synthesize.h"

#include <string>
#include <utility>
#include <vector>

namespace hx::demobank {

using CurvePoints = std::vector<std::pair<int, int>>; // (time, dB)

struct DemoPartial {
    double ratio;      // to the fundamental; rounded to whole numbers in looped timbres
    int levelDb;       // added to every level of the curve
    SynthWave wave;    // squares and triangles are built of their odd harmonics
    CurvePoints curve; // time in percent of the length; flat after 40 % when looped
};

struct DemoTimbre {
    std::string layer; // layer name
    std::string file;  // sample file prefix
    // Looped: the sample holds its onset and then a loop of whole periods, so a note sounds
    // for as long as it is held; the patch envelope shapes it from there (a piano's or a
    // string's slow decay, an organ's steady level).
    bool looped;
    int lengthMs; // of each sample
    std::vector<DemoPartial> partials;
    // Patch envelope breakpoints (ms, dB). The renderer holds a voice's level for a
    // granule (about a millisecond) at a time, so the envelope and its release fall slowly
    // enough to move at most half a decibel per granule.
    CurvePoints envelope;
    int releaseMs;
    bool modWheel;  // the mod wheel swells the volume
    int patchLevel; // dB
    // The onset, shaped in the sample itself frame by frame (the patch envelope is only
    // evaluated once per granule, so a fast rise there would step audibly).
    double attackMs;
};

// A fixed-pitch sound of the drum kit and the keys it lies on.
struct DemoDrum {
    std::string file;
    double frequency; // the partials' ratios are to this frequency
    int lengthMs;
    std::vector<DemoPartial> partials;
    std::vector<std::pair<int, int>> keys; // inclusive key ranges
    int levelDb;                           // of the sample in the kit (samples are normalised)
};

const std::vector<DemoTimbre>& DemoTimbres();
const std::vector<DemoDrum>& DemoDrums();
inline constexpr const char* kDemoKitLayer = "Drum Kit";

// What a program plays: the layers of its patch, in order (two layers with a velocity
// crossfade for the pianos; the drum kit for the percussive programs).
std::vector<std::string> DemoProgramLayers(int program);
// The General MIDI name of a program 0..127.
const char* DemoProgramName(int program);

} // namespace hx::demobank
