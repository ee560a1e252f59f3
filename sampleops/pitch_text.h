// Pitch texts: the note names, the split of a frequency into octave, note and cents, the
// text shown for a pitch ("A 4 +0.00"), the reader of note texts ("A 4", "Bb3", "c#5") and
// the setting of a sample's pitch from octave, note and cents.
#pragma once

#include <string>
#include <string_view>

namespace hx {

class CSampleDoc;

// Twelve two-character names, C (0) to B (11).
inline constexpr std::string_view kNoteNames = "C C#D D#E F F#G G#A A#B ";

// The two-character name of note index 0..11 ("C ", "C#", ...); "? " outside.
std::string NoteIndexName(int note);

struct NotePitch {
    int octave = 0;
    int note = 0;       // 0 (C) .. 11 (B)
    float cents = 0.0f; // -50 .. +50
};

// Octave 4, note 9, 0 cents is 440 Hz; frequencies outside 1 .. 96000 Hz give 0, 0, 0.
NotePitch FrequencyToNote(double frequency);

// "%c%c%d %-+5.2f" of the note name, octave and cents; empty for a frequency of zero.
std::string PitchText(double frequency);

// The frequency of a note text (letter A-G in either case, then ' ', '#' or 'b', then an
// octave digit; anything after is ignored), or 0.0 when the text is not a pitch.
double ParsePitch(std::string_view text);

// The frequency of octave, note and cents.
double NoteToFrequency(int octave, int note, int cents);

// Sets the document's pitch from octave, note and cents and marks it modified.
void SetPitch(CSampleDoc& doc, int octave, int note, int cents);

} // namespace hx
