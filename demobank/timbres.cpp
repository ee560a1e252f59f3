#include "demobank/timbres.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hx::demobank {

namespace {

constexpr SynthWave kSine = SynthWave::Sine;
constexpr SynthWave kSquare = SynthWave::Square;
constexpr SynthWave kTriangle = SynthWave::Triangle;

const CurvePoints kFlat = {{0, 0}};

// Sine harmonics 1..n at the given levels, each with the same curve.
std::vector<DemoPartial> Harmonics(const std::vector<int>& levels, const CurvePoints& curve) {
    std::vector<DemoPartial> partials;
    for (std::size_t k = 0; k < levels.size(); ++k)
        partials.push_back({double(k + 1), 0, levels[k], kSine, curve});
    return partials;
}

// Harmonics whose decay shortens as they rise: partial k falls to `floor` dB at
// `span` / (1 + k × speed) percent of the length.
std::vector<DemoPartial> Decaying(const std::vector<double>& ratios, const std::vector<int>& levels,
                                  int span, double speed, int floorDb) {
    std::vector<DemoPartial> partials;
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const int end = std::max(4, int(span / (1.0 + k * speed)));
        partials.push_back({ratios[k], 0, levels[k], kSine, {{0, 0}, {end, floorDb}}});
    }
    return partials;
}

std::vector<DemoPartial> Join(std::vector<DemoPartial> a, const std::vector<DemoPartial>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<DemoTimbre> MakeTimbres() {
    std::vector<DemoTimbre> t;
    t.push_back({"Piano Soft",
                 "piano_soft",
                 false,
                 3000,
                 Decaying({1, 2.002, 3.006, 4.012}, {0, -8, -16, -22}, 100, 1.2, -44),
                 {{0, 0}, {2500, -18}},
                 400,
                 false,
                 -2,
                 2});
    t.push_back({"Piano Bright",
                 "piano_bright",
                 false,
                 3000,
                 Decaying({1, 2.002, 3.006, 4.012, 5.02, 6.03, 7.04, 8.06, 9.08, 10.1},
                          {0, -3, -7, -10, -13, -16, -19, -21, -24, -26}, 100, 0.6, -48),
                 {{0, 0}, {2500, -18}},
                 400,
                 false,
                 -2,
                 1.5});
    t.push_back({"Vibraphone",
                 "mallet",
                 false,
                 2000,
                 {{1, 0, 0, kSine, {{0, 0}, {100, -44}}},
                  {4, 0, -10, kSine, {{0, 0}, {30, -60}}},
                  {10, 0, -18, kSine, {{0, 0}, {10, -60}}}},
                 {{0, 0}, {1500, -12}},
                 400,
                 false,
                 -2,
                 1.5});
    t.push_back({"Organ",
                 "organ",
                 true,
                 800,
                 Join(std::vector<DemoPartial>{{1, 0, 0, kSine, kFlat},
                                               {2, 0, -4, kSine, kFlat},
                                               {3, 0, -8, kSine, kFlat},
                                               {4, 0, -8, kSine, kFlat},
                                               {6, 0, -12, kSine, kFlat},
                                               {8, 0, -12, kSine, kFlat}},
                      {{12, 0, -18, kSine, {{0, 0}, {5, -60}}}}),
                 {{0, -3}, {30, 0}},
                 150,
                 true,
                 -4,
                 8});
    t.push_back({"Guitar",
                 "guitar",
                 false,
                 2500,
                 Decaying({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                          {0, -2, -5, -8, -10, -12, -14, -17, -19, -21, -23, -25}, 96, 0.5, -50),
                 {{0, 0}, {2000, -20}},
                 250,
                 false,
                 -2,
                 1});
    t.push_back({"Bass",
                 "bass",
                 false,
                 2500,
                 {{1, 0, 0, kSine, {{0, 0}, {100, -40}}},
                  {1, 0, -8, kTriangle, {{0, 0}, {50, -48}}},
                  {2, 0, -10, kSine, {{0, 0}, {20, -50}}},
                  {3, 0, -16, kSine, {{0, 0}, {10, -56}}}},
                 {{0, 0}, {1800, -10}},
                 150,
                 false,
                 0,
                 3});
    std::vector<int> saw;
    for (int k = 1; k <= 14; ++k)
        saw.push_back(int(std::lround(-6 * std::log2(k))));
    t.push_back(
        {"Strings",
         "strings",
         true,
         800,
         Join(Harmonics(saw, kFlat), {{1, 1, -6, kSine, kFlat}, {2, -1, -12, kSine, kFlat}}),
         {{0, -40}, {250, 0}, {600, -2}},
         500,
         true,
         -5,
         20});
    t.push_back(
        {"Brass",
         "brass",
         true,
         800,
         Join(Harmonics({-2, 0, -2, -4, -6, -8, -10, -12, -14, -16, -18, -20}, kFlat),
              {{5, 0, -10, kSine, {{0, 0}, {25, -60}}}, {7, 0, -12, kSine, {{0, 0}, {25, -60}}}}),
         {{0, -15}, {100, 0}, {350, -3}},
         200,
         true,
         -4,
         20});
    t.push_back({"Reed",
                 "reed",
                 true,
                 800,
                 {{1, 0, 0, kSine, kFlat},
                  {3, 0, -6, kSine, kFlat},
                  {5, 0, -10, kSine, kFlat},
                  {7, 0, -14, kSine, kFlat},
                  {9, 0, -18, kSine, kFlat},
                  {2, 0, -20, kSine, kFlat}},
                 {{0, -9}, {60, 0}, {250, -2}},
                 160,
                 true,
                 -3,
                 15});
    t.push_back({"Flute",
                 "flute",
                 true,
                 800,
                 {{1, 0, 0, kSine, kFlat},
                  {2, 0, -10, kSine, kFlat},
                  {3, 0, -18, kSine, kFlat},
                  {1, 0, -14, kTriangle, kFlat},
                  {7, 0, -24, kSine, {{0, 0}, {10, -60}}}},
                 {{0, -15}, {100, 0}, {350, -2}},
                 200,
                 true,
                 -2,
                 25});
    t.push_back(
        {"Lead",
         "lead",
         true,
         800,
         {{1, 0, -2, kSquare, kFlat}, {2, 0, -10, kSine, kFlat}, {1, 1, -8, kSquare, kFlat}},
         {{0, -3}, {20, 0}, {250, -3}},
         150,
         true,
         -8,
         5});
    t.push_back({"Pad",
                 "pad",
                 true,
                 1000,
                 {{1, 0, 0, kSine, kFlat},
                  {1, 1, -3, kSine, kFlat},
                  {1, -1, -3, kSine, kFlat},
                  {2, 0, -9, kSine, kFlat},
                  {3, 0, -15, kSine, kFlat},
                  {4, 0, -18, kSine, kFlat},
                  {1, 0, -12, kTriangle, kFlat}},
                 {{0, -48}, {800, 0}, {2000, -3}},
                 1200,
                 true,
                 -6,
                 10});
    return t;
}

// Many sines at unrelated frequencies between low and high (Hz), spread evenly on a
// logarithmic scale with a fixed pseudo-random jitter and level, make the noise of hats,
// cymbals and the snare's wires: a cluster dense enough to sound as noise, with nothing in
// it above the band limit.
std::vector<DemoPartial> Noise(double base, double low, double high, int count, uint32_t seed,
                               int levelDb, const CurvePoints& curve) {
    std::vector<DemoPartial> partials;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double jitter = double(seed >> 8) / double(1u << 24);
        const double f = low * std::pow(high / low, (i + jitter) / count);
        partials.push_back({f / base, 0, levelDb - int((seed >> 4) % 5), kSine, curve});
    }
    return partials;
}

std::vector<DemoPartial> Tom() {
    return {{1, 0, 0, kSine, {{0, 0}, {70, -56}}},
            {1.5, 0, -8, kSine, {{0, 0}, {20, -60}}},
            {2.3, 0, -16, kSine, {{0, 0}, {8, -60}}}};
}

std::vector<DemoDrum> MakeDrums() {
    std::vector<DemoDrum> d;
    d.push_back({"kick",
                 55.0,
                 450,
                 {{1, 0, 0, kSine, {{0, 0}, {75, -60}}},
                  {2, 0, -4, kSine, {{0, 0}, {15, -60}}},
                  {3, 0, -10, kTriangle, {{0, 0}, {6, -60}}}},
                 {{0, 36}},
                 0});
    d.push_back(
        {"snare",
         185.0,
         300,
         Join({{1, 0, 0, kSine, {{0, 0}, {30, -60}}}, {1.79, 0, -6, kSine, {{0, 0}, {20, -60}}}},
              Noise(185.0, 1200.0, 9000.0, 32, 38, -2, {{0, 0}, {70, -60}})),
         {{37, 40}, {56, 56}, {58, 58}},
         -2});
    d.push_back({"hat",
                 6000.0,
                 150,
                 Noise(6000.0, 6000.0, 15000.0, 32, 42, 0, {{0, 0}, {80, -60}}),
                 {{42, 42}, {44, 44}, {54, 54}, {80, 127}},
                 -10});
    d.push_back({"open_hat",
                 6000.0,
                 600,
                 Noise(6000.0, 6000.0, 15000.0, 40, 46, 0, {{0, 0}, {100, -50}}),
                 {{46, 46}, {51, 51}, {53, 53}, {59, 59}},
                 -12});
    d.push_back({"crash",
                 3000.0,
                 1800,
                 Noise(3000.0, 3000.0, 16000.0, 72, 49, 0, {{0, 0}, {100, -48}}),
                 {{49, 49}, {52, 52}, {55, 55}, {57, 57}},
                 -12});
    d.push_back({"tom_low", 90.0, 600, Tom(), {{41, 41}, {43, 43}, {45, 45}, {70, 79}}, -2});
    d.push_back({"tom_mid", 120.0, 600, Tom(), {{47, 48}, {65, 69}}, -2});
    d.push_back({"tom_high", 160.0, 600, Tom(), {{50, 50}, {60, 64}}, -2});
    return d;
}

const char* const kProgramNames[128] = {"Acoustic Grand Piano",
                                        "Bright Acoustic Piano",
                                        "Electric Grand Piano",
                                        "Honky-tonk Piano",
                                        "Electric Piano 1",
                                        "Electric Piano 2",
                                        "Harpsichord",
                                        "Clavinet",
                                        "Celesta",
                                        "Glockenspiel",
                                        "Music Box",
                                        "Vibraphone",
                                        "Marimba",
                                        "Xylophone",
                                        "Tubular Bells",
                                        "Dulcimer",
                                        "Drawbar Organ",
                                        "Percussive Organ",
                                        "Rock Organ",
                                        "Church Organ",
                                        "Reed Organ",
                                        "Accordion",
                                        "Harmonica",
                                        "Tango Accordion",
                                        "Acoustic Guitar (nylon)",
                                        "Acoustic Guitar (steel)",
                                        "Electric Guitar (jazz)",
                                        "Electric Guitar (clean)",
                                        "Electric Guitar (muted)",
                                        "Overdriven Guitar",
                                        "Distortion Guitar",
                                        "Guitar Harmonics",
                                        "Acoustic Bass",
                                        "Electric Bass (finger)",
                                        "Electric Bass (pick)",
                                        "Fretless Bass",
                                        "Slap Bass 1",
                                        "Slap Bass 2",
                                        "Synth Bass 1",
                                        "Synth Bass 2",
                                        "Violin",
                                        "Viola",
                                        "Cello",
                                        "Contrabass",
                                        "Tremolo Strings",
                                        "Pizzicato Strings",
                                        "Orchestral Harp",
                                        "Timpani",
                                        "String Ensemble 1",
                                        "String Ensemble 2",
                                        "Synth Strings 1",
                                        "Synth Strings 2",
                                        "Choir Aahs",
                                        "Voice Oohs",
                                        "Synth Choir",
                                        "Orchestra Hit",
                                        "Trumpet",
                                        "Trombone",
                                        "Tuba",
                                        "Muted Trumpet",
                                        "French Horn",
                                        "Brass Section",
                                        "Synth Brass 1",
                                        "Synth Brass 2",
                                        "Soprano Sax",
                                        "Alto Sax",
                                        "Tenor Sax",
                                        "Baritone Sax",
                                        "Oboe",
                                        "English Horn",
                                        "Bassoon",
                                        "Clarinet",
                                        "Piccolo",
                                        "Flute",
                                        "Recorder",
                                        "Pan Flute",
                                        "Blown Bottle",
                                        "Shakuhachi",
                                        "Whistle",
                                        "Ocarina",
                                        "Lead 1 (square)",
                                        "Lead 2 (sawtooth)",
                                        "Lead 3 (calliope)",
                                        "Lead 4 (chiff)",
                                        "Lead 5 (charang)",
                                        "Lead 6 (voice)",
                                        "Lead 7 (fifths)",
                                        "Lead 8 (bass + lead)",
                                        "Pad 1 (new age)",
                                        "Pad 2 (warm)",
                                        "Pad 3 (polysynth)",
                                        "Pad 4 (choir)",
                                        "Pad 5 (bowed)",
                                        "Pad 6 (metallic)",
                                        "Pad 7 (halo)",
                                        "Pad 8 (sweep)",
                                        "FX 1 (rain)",
                                        "FX 2 (soundtrack)",
                                        "FX 3 (crystal)",
                                        "FX 4 (atmosphere)",
                                        "FX 5 (brightness)",
                                        "FX 6 (goblins)",
                                        "FX 7 (echoes)",
                                        "FX 8 (sci-fi)",
                                        "Sitar",
                                        "Banjo",
                                        "Shamisen",
                                        "Koto",
                                        "Kalimba",
                                        "Bag pipe",
                                        "Fiddle",
                                        "Shanai",
                                        "Tinkle Bell",
                                        "Agogo",
                                        "Steel Drums",
                                        "Woodblock",
                                        "Taiko Drum",
                                        "Melodic Tom",
                                        "Synth Drum",
                                        "Reverse Cymbal",
                                        "Guitar Fret Noise",
                                        "Breath Noise",
                                        "Seashore",
                                        "Bird Tweet",
                                        "Telephone Ring",
                                        "Helicopter",
                                        "Applause",
                                        "Gunshot"};

} // namespace

const std::vector<DemoTimbre>& DemoTimbres() {
    static const std::vector<DemoTimbre> timbres = MakeTimbres();
    return timbres;
}

const std::vector<DemoDrum>& DemoDrums() {
    static const std::vector<DemoDrum> drums = MakeDrums();
    return drums;
}

std::vector<std::string> DemoProgramLayers(int program) {
    switch (std::clamp(program, 0, 127) / 8) {
    case 0:
        return {"Piano Soft", "Piano Bright"};
    case 1:
        return {"Vibraphone"};
    case 2:
        return {"Organ"};
    case 3:
        return {"Guitar"};
    case 4:
        return {"Bass"};
    case 5:
        return {"Strings"};
    case 6:
        return {program == 55 ? "Brass" : program >= 52 ? "Pad" : "Strings"};
    case 7:
        return {"Brass"};
    case 8:
        return {"Reed"};
    case 9:
        return {"Flute"};
    case 10:
        return {"Lead"};
    case 11:
        return {"Pad"};
    case 12:
        return {program == 98 || program == 100 ? "Vibraphone" : "Pad"};
    case 13:
        return {program >= 108 && program <= 110 ? "Reed" : "Guitar"};
    case 14:
        return {program <= 114 ? "Vibraphone" : kDemoKitLayer};
    default:
        return {program == 121 ? "Flute" : "Pad"};
    }
}

const char* DemoProgramName(int program) {
    return kProgramNames[std::clamp(program, 0, 127)];
}

} // namespace hx::demobank
