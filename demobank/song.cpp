/*
 * Composes a fixed piece of 25 bars in code and writes it as a MIDI file. The bar list is laid out
 * first and gives the parts their start ticks, meters and chords, so they stay aligned without
 * knowing of one another. Each instrument part then fills its own track on its own channel. The
 * parts find section changes by bar index (8, 16, 24) as well as by section number, so the bar
 * list and those indices have to change together.
 */
#include "demobank/song.h"

#include "demobank/bank.h"

#include "engine/midi_writer.h"
#include "platform/atomic_file.h"

#include <array>
#include <cmath>
#include <vector>

namespace hx::demobank {

namespace {

constexpr uint16_t kDivision = 480; // ticks per quarter note
// Note positions are whole fractions of this: an eighth is 240 ticks and a sixteenth 120, so the
// integer divisions below lose nothing.
constexpr uint32_t kBeat = kDivision;

struct Chord {
    int root; // key of the root in the octave above middle C's lower neighbour (48 = C)
    bool minor;
    int Tone(int index) const { // chord tone by index: root, third, fifth, root + 12, ...
        static constexpr int kMajor[3] = {0, 4, 7}, kMinor[3] = {0, 3, 7};
        // The second modulo keeps the step in 0 to 2 for negative indices too: -1 gives step 2 and
        // octave -1, the fifth below the root. Index 4 on C gives step 1 and octave 1, so 48 + 4 +
        // 12 = 64.
        const int step = ((index % 3) + 3) % 3;
        const int octave = (index - step) / 3;
        return root + (minor ? kMinor[step] : kMajor[step]) + 12 * octave;
    }
};

constexpr Chord C{48, false}, Dm{50, true}, E{52, false}, Em{52, true}, F{53, false}, G{55, false},
    Am{57, true};

struct Bar {
    uint32_t start;
    int beats; // 4 or 3
    Chord chord;
    int section; // 0 A, 1 B, 2 C, 3 the closing bar
    uint32_t Length() const { return beats * kBeat; }
};

// Lays the bars end to end with a running tick. The 3/4 section starts at 8 * 4 * 480 = 15360, the
// third section at 26880 and the closing bar at 42240.
std::vector<Bar> Bars() {
    const std::array<Chord, 8> a = {C, Am, F, G, C, Am, Dm, G};
    const std::array<Chord, 8> b = {Am, F, C, G, Am, F, Dm, E};
    const std::array<Chord, 8> c = {F, G, Em, Am, F, G, C, C};
    std::vector<Bar> bars;
    uint32_t tick = 0;
    auto add = [&](const std::array<Chord, 8>& chords, int beats, int section) {
        for (const Chord& chord : chords) {
            bars.push_back({tick, beats, chord, section});
            tick += beats * kBeat;
        }
    };
    add(a, 4, 0);
    add(b, 3, 1);
    add(c, 4, 2);
    bars.push_back({tick, 4, C, 3});
    return bars;
}

// Tempo and meter: 100 bpm in 4/4, 92 in 3/4, 112 in 4/4 slowing to 76 at the close.
MidiTrackWriter Conductor(const std::vector<Bar>& bars) {
    MidiTrackWriter t;
    t.Name("Harmolith demo");
    // The meter's lower number is a power of two, as in the MIDI event: 2 means quarters.
    t.TimeSignature(0, 4, 2, 24);
    t.Tempo(0, 100);
    t.TimeSignature(bars[8].start, 3, 2, 24);
    t.Tempo(bars[8].start, 92);
    t.TimeSignature(bars[16].start, 4, 2, 24);
    t.Tempo(bars[16].start, 112);
    // One step every two beats spreads the four tempos over the last two 4/4 bars, 22 and 23,
    // before the closing bar takes 76.
    const double ritardando[] = {106, 100, 94, 88};
    for (int i = 0; i < 4; ++i)
        t.Tempo(bars[22].start + i * 2 * kBeat, ritardando[i]);
    t.Tempo(bars[24].start, 76);
    return t;
}

// Puts the channel into a known state at tick 0: volume (7), pan (10), mod wheel (1) and centred
// bend. Strings relies on the wheel starting at 0, because it sends a wheel value only when its
// level changes.
void Setup(MidiTrackWriter& t, const char* name, int channel, int program, int volume, int pan) {
    t.Name(name);
    t.Program(0, channel, program);
    t.Control(0, channel, 7, volume);
    t.Control(0, channel, 10, pan);
    t.Control(0, channel, 1, 0);
    t.PitchBend(0, channel, 0);
}

// Piano chords with the sustain pedal; the same hands play organ in the middle section.
MidiTrackWriter Piano(const std::vector<Bar>& bars) {
    const int ch = 0;
    MidiTrackWriter t;
    Setup(t, "Piano", ch, 0, 110, 70);
    for (const Bar& bar : bars) {
        // Start ticks identify a bar, since no two bars share one.
        if (bar.start == bars[8].start) t.Program(bar.start, ch, 19);
        if (bar.start == bars[16].start) t.Program(bar.start, ch, 0);
        // The pedal lifts on the bar line to let the old chord go and comes down 30 ticks later,
        // while the new bar's first notes are still held, so it catches them. Pressing it without
        // the lift would run the harmonies together.
        t.Control(bar.start, ch, 64, 0);
        t.Control(bar.start + 30, ch, 64, 127);
        const uint32_t len = bar.Length();
        t.Note(bar.start, len, ch, bar.chord.root - 12, 84);
        // The organ holds one close triad for the whole bar. The other bars rotate the chord by
        // beat instead: tones 3 4 5, then 4 5 3, then 5 3 4.
        if (bar.section == 1) {
            for (int i = 3; i < 6; ++i)
                t.Note(bar.start, len, ch, bar.chord.Tone(i), 70);
            continue;
        }
        // Broken chord in the right hand: short notes held by the pedal.
        for (int beat = 0; beat < bar.beats; ++beat)
            for (int i = 0; i < 3; ++i)
                t.Note(bar.start + beat * kBeat + i * 40, kBeat / 2, ch,
                       bar.chord.Tone(3 + ((i + beat) % 3)), 64 + 10 * (beat == 0) + 4 * i);
    }
    // Without this the pedal pressed in the closing bar would stay down; lifting it a beat after
    // the bar lets the last chord ring on.
    t.Control(bars.back().start + bars.back().Length() + kBeat, ch, 64, 0);
    return t;
}

MidiTrackWriter Bass(const std::vector<Bar>& bars) {
    const int ch = 1;
    MidiTrackWriter t;
    Setup(t, "Bass", ch, 33, 115, 64);
    for (const Bar& bar : bars) {
        const int root = bar.chord.root - 24;
        if (bar.section == 1) {
            t.Note(bar.start, 2 * kBeat, ch, root, 96);
            t.Note(bar.start + 2 * kBeat, kBeat, ch, root + 7, 80);
        } else if (bar.section == 3) {
            t.Note(bar.start, 4 * kBeat, ch, root, 100);
        } else {
            // Semitones above the root for eight eighths. With four steps the index i * 8 / steps
            // takes entries 0, 2, 4 and 6, so a C bar in the first section plays keys 24, 31, 36,
            // 24; the third section plays all eight entries.
            const int pattern[8] = {0, 0, 7, 0, 12, 7, 0, 10};
            const int steps = bar.section == 2 ? 8 : 4;
            for (int i = 0; i < steps; ++i) {
                // The note is 20 ticks shorter than its step, so repeated roots are struck apart.
                const uint32_t step = 4 * kBeat / steps;
                t.Note(bar.start + i * step, step - 20, ch, root + pattern[(i * 8 / steps) % 8],
                       i % 2 == 0 ? 100 : 82);
            }
        }
    }
    return t;
}

// The wheel value that the bank's wheel-to-volume curve (0 to 6 dB over 0 to 127, in whole
// decibels) turns into `db`: the least one that reaches it.
int WheelForDb(int db) {
    // Adding 5 rounds the division up. For 1 dB it gives 132 / 6 = 22, while 21 would stay just
    // under 1 dB; 6 dB gives 127.
    return (db * 127 + 5) / 6;
}

// Long chords that overlap into the next bar, swelled with the mod wheel. The swell moves in
// whole decibels, so the wheel changes only when the level does, and on a beat, where the
// drums cover the step.
MidiTrackWriter Strings(const std::vector<Bar>& bars) {
    const int ch = 2;
    MidiTrackWriter t;
    Setup(t, "Strings", ch, 48, 96, 40);
    // The level last sent, in decibels, which must match the wheel value Setup wrote.
    int level = 0;
    auto swell = [&](uint32_t tick, int db) {
        if (db == level) return;
        t.Control(tick, ch, 1, WheelForDb(db));
        level = db;
    };
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const Bar& bar = bars[b];
        const uint32_t len = bar.Length() + kBeat / 2; // overlaps the next chord
        // Tones 1 to 3 are the third, the fifth and the root above them.
        for (int i = 1; i < 4; ++i)
            t.Note(bar.start, len, ch, bar.chord.Tone(i), 72);
        for (int beat = 0; beat < bar.beats; ++beat) {
            const uint32_t tick = bar.start + beat * kBeat;
            // Beats count from the start of each swell. Over bars 4 to 7 the sine reaches 6 dB at
            // beat 8 and is back to 1 at beat 15; the next section's first beat sets 0. In the
            // third section beat 5 gives 35 / 32 = 1 and beat 31 gives 217 / 32 = 6. The closing
            // bar matches no branch and keeps that 6.
            if (bar.section == 0 && b >= 4) // up over two bars and down again
                swell(tick, int(std::lround(6 * std::sin(M_PI * ((b - 4) * 4 + beat) / 16.0))));
            else if (bar.section == 2) // rising through the section
                swell(tick, int(((b - 16) * 4 + beat) * 7 / 32));
            else if (bar.section == 1)
                swell(tick, 0);
        }
    }
    return t;
}

// A scoop: the note starts bent down a little and rises to the pitch.
void Scoop(MidiTrackWriter& t, int ch, uint32_t tick) {
    // Seven steps 20 ticks apart end at 0 after 120 ticks, so no separate reset is needed.
    for (int k = 0; k <= 6; ++k)
        t.PitchBend(tick + k * 20, ch, -1800 + k * 300);
}

// Bends around the pitch from one tick to another. The sine starts at 0 and repeats about every 8
// steps, roughly 236 ticks or half a beat. The last event recentres the bend, or the following
// notes would sound off pitch.
void Vibrato(MidiTrackWriter& t, int ch, uint32_t from, uint32_t to) {
    int k = 0;
    for (uint32_t tick = from; tick < to; tick += 30, ++k)
        t.PitchBend(tick, ch, int(std::lround(350 * std::sin(k * 0.8))));
    t.PitchBend(to, ch, 0);
}

// The tune: flute, then clarinet in 3/4, then trumpet.
MidiTrackWriter Melody(const std::vector<Bar>& bars) {
    const int ch = 3;
    MidiTrackWriter t;
    Setup(t, "Melody", ch, 73, 122, 84);
    struct Step {
        uint32_t at, length; // in eighths
        int tone;            // chord tone index from the root an octave up
    };
    // Two rhythms per meter, for even and odd bars. The steps of a rhythm follow on without gaps
    // and fill the bar: 8 eighths here, 6 in the 3/4 ones.
    const std::vector<Step> four[2] = {{{0, 3, 5}, {3, 1, 4}, {4, 2, 3}, {6, 2, 4}},
                                       {{0, 2, 6}, {2, 2, 5}, {4, 3, 4}, {7, 1, 2}}};
    const std::vector<Step> three[2] = {{{0, 4, 4}, {4, 2, 5}}, {{0, 2, 6}, {2, 2, 5}, {4, 2, 3}}};
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const Bar& bar = bars[b];
        if (b == 8) t.Program(bar.start, ch, 71);
        if (b == 16) t.Program(bar.start, ch, 56);
        if (bar.section == 3) {
            // Tone 6 is the root two octaves up, key 72 on C, and is played without the extra
            // octave the other bars add.
            t.Note(bar.start, 3 * kBeat, ch, bar.chord.Tone(6), 100);
            Vibrato(t, ch, bar.start + kBeat, bar.start + 3 * kBeat);
            continue;
        }
        const auto& steps = bar.beats == 3 ? three[b % 2] : four[b % 2];
        for (const Step& s : steps) {
            const uint32_t at = bar.start + s.at * kBeat / 2;
            // Ten ticks short of the next step, so the notes do not overlap. The first step of an
            // even 4/4 bar lasts 3 * 240 - 10 = 710 ticks.
            const uint32_t length = s.length * kBeat / 2 - 10;
            t.Note(at, length, ch, bar.chord.Tone(s.tone) + 12, 90 + 8 * (s.at == 0));
            if (s.at == 0 && b % 4 == 1) Scoop(t, ch, at);
            // Only notes of three eighths or more get vibrato, and it waits an eighth so that the
            // note first sounds straight.
            if (s.length >= 3) Vibrato(t, ch, at + kBeat / 2, at + length);
        }
    }
    return t;
}

// Vibraphone arpeggios: each note rings on over the next three.
MidiTrackWriter Vibes(const std::vector<Bar>& bars) {
    const int ch = 4;
    MidiTrackWriter t;
    Setup(t, "Vibes", ch, 11, 104, 100);
    for (std::size_t b = 4; b < bars.size(); ++b) {
        const Bar& bar = bars[b];
        if (bar.section == 1 || bar.section == 3) continue;
        for (int i = 0; i < 2 * bar.beats; ++i) {
            // Goes up and back through the triad: tones 3, 4, 5, 4, which on C are keys 72, 76,
            // 79, 76.
            const int tone = (i % 4 == 3) ? 4 : 3 + i % 4;
            t.Note(bar.start + i * kBeat / 2, 3 * kBeat / 2, ch, bar.chord.Tone(tone) + 12,
                   60 + (i % 2 == 0 ? 12 : 0));
        }
    }
    return t;
}

MidiTrackWriter Pad(const std::vector<Bar>& bars) {
    const int ch = 5;
    MidiTrackWriter t;
    Setup(t, "Pad", ch, 89, 90, 24);
    for (const Bar& bar : bars) {
        // The pad stays out of the first section and enters at bar 8.
        if (bar.section == 0) continue;
        for (int i = 0; i < 3; ++i)
            t.Note(bar.start, bar.Length(), ch, bar.chord.Tone(i) + 12, 64);
    }
    return t;
}

MidiTrackWriter Drums(const std::vector<Bar>& bars) {
    // Channels count from 0 here, so this is MIDI channel 10, the percussion channel.
    const int ch = 9;
    enum {
        kKick = 36,
        kSnare = 38,
        kHat = 42,
        kOpenHat = 46,
        kCrash = 49,
        kTomLow = 41,
        kTomMid = 47,
        kTomHigh = 50
    };
    MidiTrackWriter t;
    Setup(t, "Drums", ch, kDemoDrumProgram, 122, 64);
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const Bar& bar = bars[b];
        const uint32_t eighth = kBeat / 2;
        if (b == 0 || b == 8 || b == 16 || bar.section == 3)
            t.Note(bar.start, kBeat, ch, kCrash, 100);
        if (bar.section == 3) {
            t.Note(bar.start, kBeat, ch, kKick, 110);
            continue;
        }
        for (int i = 0; i < 2 * bar.beats; ++i)
            t.Note(bar.start + i * eighth, eighth / 2, ch, i == 2 * bar.beats - 1 ? kOpenHat : kHat,
                   i % 2 == 0 ? 80 : 60);
        if (bar.beats == 3) {
            t.Note(bar.start, eighth, ch, kKick, 105);
            t.Note(bar.start + kBeat, eighth, ch, kSnare, 70);
            t.Note(bar.start + 2 * kBeat, eighth, ch, kSnare, 70);
            continue;
        }
        t.Note(bar.start, eighth, ch, kKick, 110);
        // In odd bars the second kick comes an eighth later, at tick 1200 of the bar instead of
        // 960.
        t.Note(bar.start + 2 * kBeat + (b % 2) * eighth, eighth, ch, kKick, 95);
        t.Note(bar.start + kBeat, eighth, ch, kSnare, 96);
        // The 3/4 bars have already continued, so the fills fall in bars 3, 7, 19 and 23.
        const bool fill = b % 4 == 3;
        if (!fill) {
            t.Note(bar.start + 3 * kBeat, eighth, ch, kSnare, 100);
            continue;
        }
        // Four sixteenths replace the snare on the last beat, falling in pitch while the velocity
        // climbs from 90 to 105.
        const int toms[4] = {kTomHigh, kTomMid, kTomLow, kTomLow};
        for (int i = 0; i < 4; ++i)
            t.Note(bar.start + 3 * kBeat + i * kBeat / 4, kBeat / 4, ch, toms[i], 90 + 5 * i);
    }
    return t;
}

} // namespace

std::string DemoSongBytes() {
    const std::vector<Bar> bars = Bars();
    std::vector<MidiTrackWriter> tracks;
    // The conductor goes first because a multitrack MIDI file keeps its tempo and meter map in the
    // first track.
    tracks.push_back(Conductor(bars));
    tracks.push_back(Piano(bars));
    tracks.push_back(Bass(bars));
    tracks.push_back(Strings(bars));
    tracks.push_back(Melody(bars));
    tracks.push_back(Vibes(bars));
    tracks.push_back(Pad(bars));
    tracks.push_back(Drums(bars));
    return MidiFileBytes(kDivision, tracks);
}

bool WriteDemoSong(const std::string& path, std::string* error) {
    return WriteFileAtomically(path, DemoSongBytes(), error);
}

} // namespace hx::demobank
