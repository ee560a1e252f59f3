/*
 * Builds in-memory recipes for a synthesised General MIDI bank and maps each program number to the
 * layers it plays. Small helpers produce lists of sine, square and triangle partials, and
 * MakeTimbres and MakeDrums combine those lists with lengths, envelopes, levels and keys.
 * DemoTimbres and DemoDrums build their table on the first call and return the same one
 * afterwards. DemoProgramLayers refers to timbres by layer name, so its strings must match those
 * in the timbre table letter for letter. No audio is computed here; the tables only describe it.
 */
#include "demobank/timbres.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hx::demobank {

namespace {

constexpr SynthWave kSine = SynthWave::Sine;
constexpr SynthWave kSquare = SynthWave::Square;
constexpr SynthWave kTriangle = SynthWave::Triangle;

// One point at 0 dB adds nothing to a partial's levelDb, so the partial keeps its level for the
// whole sample.
const CurvePoints kFlat = {{0, 0}};

// Sine harmonics 1..n at the given levels, each with the same curve.
std::vector<DemoPartial> Harmonics(const std::vector<int>& levels, const CurvePoints& curve) {
    std::vector<DemoPartial> partials;
    // The first level belongs to the fundamental: {-2, 0, -2} gives ratio 1 at -2 dB, ratio 2 at 0
    // dB and ratio 3 at -2 dB. An empty list gives no partials.
    for (std::size_t k = 0; k < levels.size(); ++k)
        partials.push_back({double(k + 1), levels[k], kSine, curve});
    return partials;
}

// The harmonics of a struck or plucked string in a looped sample: partial k falls from its
// level to `settleDb` below it by `settle` / (1 + k × speed) percent of the length (at most
// the 40 % after which looped curves are flat), so the onset is bright and the loop holds
// the mellow rest of the sound, which the patch envelope then lets die away.
std::vector<DemoPartial> Struck(const std::vector<int>& levels, int settle, double speed,
                                int settleDb) {
    std::vector<DemoPartial> partials;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // With settle 40 and speed 1.2 the first four partials settle at 40, 18, 11 and 8 percent.
        // The floor of 4 keeps the second curve point clear of the first at 0 for large k or
        // speed.
        const int end = std::max(4, int(settle / (1.0 + k * speed)));
        // Higher partials also fall further, 3 dB more for each step of k. With settleDb -8 the
        // second partial falls 11 dB, so one that starts at -8 dB settles at -19 dB.
        const int fall = settleDb - int(3 * k);
        partials.push_back({double(k + 1), levels[k], kSine, {{0, 0}, {end, fall}}});
    }
    return partials;
}

// The levels of a sawtooth's harmonics 1..n (1/k, 6 dB per doubling).
std::vector<int> SawLevels(int n) {
    std::vector<int> levels;
    // k starts at 1 because it is the harmonic number itself, and log2(0) has no finite value. The
    // results run 0, -6, -10, -12: the third is -9.51 rounded to a whole decibel.
    for (int k = 1; k <= n; ++k)
        levels.push_back(int(std::lround(-6 * std::log2(k))));
    return levels;
}

// The first list is taken by value and extended, so the caller's lists stay unchanged. Ratios
// found in both lists are kept as separate partials rather than merged.
std::vector<DemoPartial> Join(std::vector<DemoPartial> a, const std::vector<DemoPartial>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The decay of a held piano-like note: quick at first, then slow, still sounding at 8 s.
const CurvePoints kStruckDecay = {{0, 0}, {1500, -8}, {9000, -28}};
// Times are in milliseconds because this is a patch envelope; the curves inside partials count in
// percent of the sample length instead.
const CurvePoints kPluckedDecay = {{0, 0}, {1000, -9}, {8000, -30}};

// Each entry gives, in order, layer name, file prefix, looped flag, sample length, partials, patch
// envelope, release, mod wheel flag, patch level and attack. All of these timbres are looped, so
// their partial ratios should be whole numbers, and a partial that must not be heard in the loop
// has to fade before 40 percent of the length. The sounds that die away have the mod wheel off,
// the sustained ones have it on.
std::vector<DemoTimbre> MakeTimbres() {
    std::vector<DemoTimbre> t;
    // The soft piano has only four partials and the bright one ten. Both use the same length,
    // decay and release, so the balance between the two layers holds while a note fades.
    t.push_back({"Piano Soft", "piano_soft", true, 1200, Struck({0, -8, -16, -22}, 40, 1.2, -8),
                 kStruckDecay, 400, false, -2, 2});
    // The lower speed lets the upper partials ring longer than they would at the soft layer's 1.2.
    // The tenth still settles early, at 40 / 6.4 = 6 percent, or 72 ms of the 1200.
    t.push_back({"Piano Bright", "piano_bright", true, 1200,
                 Struck({0, -3, -7, -10, -13, -16, -19, -21, -24, -26}, 40, 0.6, -9), kStruckDecay,
                 400, false, -2, 1.5});
    // The partials at 4 and 10 times the fundamental make the strike: they drop by 40 dB within
    // 300 ms and by 60 dB within 100 ms. Both are done before the 400 ms point, which leaves the
    // loop almost a pure sine.
    t.push_back({"Vibraphone",
                 "mallet",
                 true,
                 1000,
                 {{1, 0, kSine, {{0, 0}, {40, -10}}},
                  {4, -10, kSine, {{0, 0}, {30, -40}}},
                  {10, -18, kSine, {{0, 0}, {10, -60}}}},
                 {{0, 0}, {1200, -8}, {9000, -30}},
                 400,
                 false,
                 -2,
                 1.5});
    // The six steady partials form the held tone. The twelfth harmonic is only a click at the
    // onset, down 60 dB after 5 percent of 800 ms, which is 40 ms. The envelope has no decay, so a
    // held key stays at full level.
    t.push_back({"Organ",
                 "organ",
                 true,
                 800,
                 Join(std::vector<DemoPartial>{{1, 0, kSine, kFlat},
                                               {2, -4, kSine, kFlat},
                                               {3, -8, kSine, kFlat},
                                               {4, -8, kSine, kFlat},
                                               {6, -12, kSine, kFlat},
                                               {8, -12, kSine, kFlat}},
                      {{12, -18, kSine, {{0, 0}, {5, -60}}}}),
                 {{0, -3}, {30, 0}},
                 150,
                 true,
                 -4,
                 8});
    // Nylon strings: a round, soft pluck.
    t.push_back({"Guitar", "guitar", true, 1000,
                 Struck({0, -4, -9, -14, -18, -22, -26, -30}, 40, 0.8, -8), kPluckedDecay, 250,
                 false, -2, 1});
    // Steel strings: bright, the high harmonics ringing longer.
    t.push_back(
        {"Steel Guitar", "steel_guitar", true, 1000,
         Struck({0, -2, -4, -6, -8, -9, -10, -12, -13, -14, -16, -17, -18, -20}, 40, 0.25, -6),
         kPluckedDecay, 250, false, -2, 0.5});
    // The fundamental appears twice, as a sine and as a triangle 8 dB lower. The triangle falls to
    // -28 dB by the 40 percent point while the sine only reaches -6 dB, so the loop is dominated
    // by the sine and the edge is heard at the onset.
    t.push_back({"Bass",
                 "bass",
                 true,
                 1000,
                 {{1, 0, kSine, {{0, 0}, {40, -6}}},
                  {1, -8, kTriangle, {{0, 0}, {40, -20}}},
                  {2, -10, kSine, {{0, 0}, {20, -30}}},
                  {3, -16, kSine, {{0, 0}, {10, -40}}}},
                 {{0, 0}, {1000, -6}, {8000, -26}},
                 150,
                 false,
                 0,
                 3});
    // Fourteen sawtooth harmonics, from 0 down to -23 dB, stay constant in the sample. The slow
    // swell comes from the patch envelope, which climbs 20 dB in 120 ms, while the 20 ms attack
    // only smooths the start of the sample.
    t.push_back({"Strings",
                 "strings",
                 true,
                 800,
                 Harmonics(SawLevels(14), kFlat),
                 {{0, -20}, {120, 0}, {600, -2}},
                 500,
                 true,
                 -5,
                 20});
    // The second harmonic is stronger than the fundamental. Harmonics 5 and 7 occur twice, once
    // steady and once as a burst that is down 60 dB at 25 percent, or 200 ms. That lies before the
    // 40 percent point, so the loop holds little more than the steady set.
    t.push_back({"Brass",
                 "brass",
                 true,
                 800,
                 Join(Harmonics({-2, 0, -2, -4, -6, -8, -10, -12, -14, -16, -18, -20}, kFlat),
                      {{5, -10, kSine, {{0, 0}, {25, -60}}}, {7, -12, kSine, {{0, 0}, {25, -60}}}}),
                 {{0, -15}, {100, 0}, {350, -3}},
                 200,
                 true,
                 -4,
                 20});
    // Odd harmonics carry the hollow tone, and the second is added at only -20 dB. Their levels do
    // not change within the sample, so the movement in loudness comes from the envelope alone.
    t.push_back({"Reed",
                 "reed",
                 true,
                 800,
                 {{1, 0, kSine, kFlat},
                  {3, -6, kSine, kFlat},
                  {5, -10, kSine, kFlat},
                  {7, -14, kSine, kFlat},
                  {9, -18, kSine, kFlat},
                  {2, -20, kSine, kFlat}},
                 {{0, -9}, {60, 0}, {250, -2}},
                 160,
                 true,
                 -3,
                 15});
    // The seventh harmonic is a faint puff at the onset, down 60 dB after 80 ms. The triangle
    // shares the fundamental's ratio and adds a little of the odd harmonics above it.
    t.push_back({"Flute",
                 "flute",
                 true,
                 800,
                 {{1, 0, kSine, kFlat},
                  {2, -10, kSine, kFlat},
                  {3, -18, kSine, kFlat},
                  {1, -14, kTriangle, kFlat},
                  {7, -24, kSine, {{0, 0}, {10, -60}}}},
                 {{0, -15}, {100, 0}, {350, -2}},
                 200,
                 true,
                 -2,
                 25});
    // A square wave: odd harmonics only.
    t.push_back({"Lead",
                 "lead",
                 true,
                 800,
                 {{1, -2, kSquare, kFlat}, {2, -14, kSine, kFlat}},
                 {{0, -3}, {20, 0}, {250, -3}},
                 150,
                 true,
                 -8,
                 5});
    // A sawtooth: every harmonic.
    t.push_back({"Saw Lead",
                 "saw_lead",
                 true,
                 800,
                 Harmonics(SawLevels(24), kFlat),
                 {{0, -3}, {20, 0}, {250, -3}},
                 150,
                 true,
                 -8,
                 5});
    // Soft and round, reaching its level within a tenth of a second so short notes sound.
    t.push_back({"Pad",
                 "pad",
                 true,
                 1000,
                 {{1, 0, kSine, kFlat},
                  {2, -9, kSine, kFlat},
                  {3, -15, kSine, kFlat},
                  {4, -18, kSine, kFlat},
                  {1, -12, kTriangle, kFlat}},
                 {{0, -12}, {80, 0}, {2000, -3}},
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
    // Base must equal the frequency of the drum entry that receives the partials, because their
    // ratios are multiplied by that frequency again. Low must be above zero, and a count of zero
    // gives an empty list.
    std::vector<DemoPartial> partials;
    for (int i = 0; i < count; ++i) {
        // A linear congruential step whose unsigned overflow wraps modulo 2^32 by definition. The
        // same seed therefore gives the same cluster on every run and platform, and changing a
        // seed or the count changes how the drum sounds.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits give a value from 0 up to but not including 1, so a sine cannot leave
        // its own slot.
        const double jitter = double(seed >> 8) / double(1u << 24);
        // Each sine gets one of count slots of equal width in pitch. For the hat, 6000 to 15000 Hz
        // in 32 slots, the first slot runs from 6000 to about 6174 Hz. The exponent stays below 1,
        // so the frequencies rise with i and stay under high.
        const double f = low * std::pow(high / low, (i + jitter) / count);
        // The remainder is 0 to 4, so each sine lies at most 4 dB below levelDb and none lies
        // above it.
        partials.push_back({f / base, levelDb - int((seed >> 4) % 5), kSine, curve});
    }
    return partials;
}

// The toms share this recipe and differ in frequency, keys and file name. At their length of 600
// ms the upper two partials are down 60 dB after 120 and 48 ms, which leaves the fundamental to
// ring until about 420 ms. The ratios 1.5 and 2.3 would not survive in a looped timbre, where
// ratios are rounded to whole numbers.
std::vector<DemoPartial> Tom() {
    return {{1, 0, kSine, {{0, 0}, {70, -56}}},
            {1.5, -8, kSine, {{0, 0}, {20, -60}}},
            {2.3, -16, kSine, {{0, 0}, {8, -60}}}};
}

// The General MIDI percussion keys, each common sound on its own sample, at levels in
// proportion to one another (the kick loudest, the hats and the small percussion well
// below it).
std::vector<DemoDrum> MakeDrums() {
    // Together the ranges cover keys 35 to 127 without a gap or an overlap, and keys below 35 have
    // no sound. When a range is changed, its neighbours have to be adjusted to keep this so. Each
    // noise seed equals the first key of its drum, which also gives every noise sound a different
    // cluster.
    std::vector<DemoDrum> d;
    // The 55 Hz body lasts about 338 ms. The octave above it and a triangle at 165 Hz are down 60
    // dB after 68 and 27 ms, so they only add the knock at the start.
    d.push_back({"kick",
                 55.0,
                 450,
                 {{1, 0, kSine, {{0, 0}, {75, -60}}},
                  {2, -4, kSine, {{0, 0}, {15, -60}}},
                  {3, -10, kTriangle, {{0, 0}, {6, -60}}}},
                 {{35, 36}},
                 0});
    // The noise is down 60 dB at 75 ms, halfway through the sample, while the 1700 Hz tone falls
    // only 48 dB by the end and so outlasts it.
    d.push_back({"side_stick",
                 1700.0,
                 150,
                 Join({{1, 0, kSine, {{0, 0}, {100, -48}}}, {2.4, -8, kSine, {{0, 0}, {60, -60}}}},
                      Noise(1700.0, 2000.0, 6000.0, 16, 37, -10, {{0, 0}, {50, -60}})),
                 {{37, 37}},
                 -8});
    // The two drumhead tones are down 60 dB after 90 and 60 ms and the wires after 210 ms, so the
    // tail is noise. The keys are two separate ranges because key 39 between them belongs to the
    // clap.
    d.push_back({"snare",
                 185.0,
                 300,
                 Join({{1, 0, kSine, {{0, 0}, {30, -60}}}, {1.79, -6, kSine, {{0, 0}, {20, -60}}}},
                      Noise(185.0, 1200.0, 9000.0, 32, 38, -2, {{0, 0}, {70, -60}})),
                 {{38, 38}, {40, 40}},
                 -2});
    // Two quick bursts of noise, the second dying away.
    d.push_back({"clap",
                 1000.0,
                 250,
                 Noise(1000.0, 900.0, 5000.0, 40, 39, 0,
                       {{0, -8}, {6, 0}, {11, -14}, {16, -2}, {100, -60}}),
                 {{39, 39}},
                 -5});
    // Three of the toms also fill the keys from 60 to 79: tom_high takes 60 to 64, tom_mid 65 to
    // 69 and this one 70 to 79. Across those ranges the pitch falls as the keys go up.
    d.push_back({"tom_low", 82.0, 600, Tom(), {{41, 41}, {70, 79}}, -3});
    // The second range gives the keys from 80 to the top of the keyboard a short, quiet sound
    // instead of silence.
    d.push_back({"hat",
                 6000.0,
                 150,
                 Noise(6000.0, 6000.0, 15000.0, 32, 42, 0, {{0, 0}, {80, -60}}),
                 {{42, 42}, {80, 127}},
                 -11});
    d.push_back({"tom_floor", 98.0, 600, Tom(), {{43, 43}}, -3});
    // Its band starts and ends lower than that of the closed hat, and it sits 3 dB below it in the
    // kit, which makes the pedal sound duller and softer.
    d.push_back({"pedal_hat",
                 6000.0,
                 160,
                 Noise(6000.0, 5000.0, 12000.0, 28, 44, 0, {{0, 0}, {70, -60}}),
                 {{44, 44}},
                 -14});
    d.push_back({"tom_low_mid", 110.0, 600, Tom(), {{45, 45}}, -3});
    // The band is the same as the closed hat's, but the sample is four times as long and falls 50
    // dB over its whole length, where the closed hat is down 60 dB after 120 ms.
    d.push_back({"open_hat",
                 6000.0,
                 600,
                 Noise(6000.0, 6000.0, 15000.0, 40, 46, 0, {{0, 0}, {100, -50}}),
                 {{46, 46}},
                 -12});
    d.push_back({"tom_mid", 131.0, 600, Tom(), {{47, 47}, {65, 69}}, -3});
    d.push_back({"tom_high_mid", 147.0, 600, Tom(), {{48, 48}}, -3});
    // The longest sample of the kit, with the densest cluster: 72 sines over 3000 to 16000 Hz. Its
    // four keys are listed one by one because the ride, tambourine and cowbell lie between them.
    d.push_back({"crash",
                 3000.0,
                 1800,
                 Noise(3000.0, 3000.0, 16000.0, 72, 49, 0, {{0, 0}, {100, -48}}),
                 {{49, 49}, {52, 52}, {55, 55}, {57, 57}},
                 -10});
    d.push_back({"tom_high", 175.0, 600, Tom(), {{50, 50}, {60, 64}}, -3});
    // A bell-like ping over a quiet wash.
    d.push_back(
        {"ride",
         3200.0,
         1500,
         Join({{1, -4, kSine, {{0, 0}, {100, -40}}}, {1.47, -10, kSine, {{0, 0}, {60, -50}}}},
              Noise(3200.0, 3500.0, 12000.0, 48, 51, -6, {{0, 0}, {100, -44}})),
         {{51, 51}, {53, 53}, {59, 59}},
         -12});
    // The curve dips to -18 dB at 24 ms and returns to -6 dB at 42 ms, which is heard as a second
    // shake of the jingles before the long fade.
    d.push_back({"tambourine",
                 7000.0,
                 300,
                 Noise(7000.0, 5500.0, 14000.0, 40, 54, 0,
                       {{0, 0}, {8, -18}, {14, -6}, {40, -30}, {100, -60}}),
                 {{54, 54}, {58, 58}},
                 -12});
    // Two detuned square tones, as drum machines make a cowbell.
    d.push_back({"cowbell",
                 562.0,
                 300,
                 {{1, 0, kSquare, {{0, 0}, {15, -12}, {100, -60}}},
                  {1.5, -2, kSquare, {{0, 0}, {15, -12}, {100, -60}}}},
                 {{56, 56}},
                 -10});
    return d;
}

// The position in the table is the program number, so the order must not change. The fixed size
// rejects a 129th name at compile time, but with a name missing the last entries would silently
// become null pointers.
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

// The table is a local static: the first call builds it, concurrent first calls are serialised by
// the language, and the reference stays valid until the program shuts down. Building it copies the
// curve constants above, so the first call must come after this file's own globals are
// initialised.
const std::vector<DemoTimbre>& DemoTimbres() {
    static const std::vector<DemoTimbre> timbres = MakeTimbres();
    return timbres;
}

// Built and kept in the same way as the timbres.
const std::vector<DemoDrum>& DemoDrums() {
    static const std::vector<DemoDrum> drums = MakeDrums();
    return drums;
}

std::vector<std::string> DemoProgramLayers(int program) {
    // Programs come in families of eight, so 30 / 8 = 3 selects the guitars. Numbers outside 0 to
    // 127 take the result of the nearest end: 200 becomes 127, lands in the last family and plays
    // the pad. The tests inside the cases use the unclamped number, which is harmless because a
    // clamped value only reaches family 0, which has no test, or the last one, where it cannot
    // equal 121.
    switch (std::clamp(program, 0, 127) / 8) {
    case 0:
        return {"Piano Soft", "Piano Bright"};
    case 1:
        return {"Vibraphone"};
    case 2:
        return {"Organ"};
    case 3: // nylon and jazz: mellow; steel, clean and the driven ones: bright
        return {program == 24 || program == 26 || program == 28 ? "Guitar" : "Steel Guitar"};
    case 4:
        return {"Bass"};
    case 5:
        return {"Strings"};
    case 6:
        // Program 55 has to be tested first because it also satisfies the test for 52 and above.
        // The result is strings for 48 to 51, pad for 52 to 54 and brass for 55.
        return {program == 55 ? "Brass" : program >= 52 ? "Pad" : "Strings"};
    case 7:
        return {"Brass"};
    case 8:
        return {"Reed"};
    case 9:
        return {"Flute"};
    case 10: // the square, calliope and chiff leads; the sawtooth and the buzzier ones
        return {program == 80 || program == 82 || program == 83 ? "Lead" : "Saw Lead"};
    case 11:
        return {"Pad"};
    case 12:
        // Programs 98 and 100, crystal and brightness, get the struck metallic sound; the other
        // effects of the family get the pad.
        return {program == 98 || program == 100 ? "Vibraphone" : "Pad"};
    case 13:
        return {program >= 108 && program <= 110 ? "Reed" : "Guitar"};
    case 14:
        // Programs 112 to 114 are pitched and play the vibraphone. From 115 to 119 the drum kit is
        // used, which is not one of the entries of DemoTimbres.
        return {program <= 114 ? "Vibraphone" : kDemoKitLayer};
    default:
        // Only the last family, 120 to 127, arrives here. Breath noise borrows the flute, and the
        // other sound effects fall back to the pad.
        return {program == 121 ? "Flute" : "Pad"};
    }
}

// The clamp keeps the index inside the table: -5 gives the first name and 300 the last. The result
// points to a string literal, so the caller must not free it.
const char* DemoProgramName(int program) {
    return kProgramNames[std::clamp(program, 0, 127)];
}

} // namespace hx::demobank
