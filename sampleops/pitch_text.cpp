/*
 * Converts between frequencies in Hz and notes given as octave, note index from 0 (C) to 11, and
 * cents. FrequencyToNote feeds PitchText for display; ParsePitch and NoteToFrequency go the other
 * way, counting semitones from the A of 440 Hz in octave 4.
 */
#include "sampleops/pitch_text.h"

#include "objects/sample_doc.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace hx {

namespace {

// Middle C: 2^0.25 × 220 Hz.
const double kMiddleC = std::pow(2.0, 0.25) * 220.0;

} // namespace

std::string NoteIndexName(int note) {
    // The fallback is two characters long as well, because PitchText reads name[0] and name[1].
    if (note < 0 || note > 11) return "? ";
    return std::string(kNoteNames.substr(static_cast<std::size_t>(note) * 2, 2));
}

NotePitch FrequencyToNote(double f) {
    NotePitch p;
    // Written as a negation so that NaN is turned away too.
    if (!(f >= 1.0 && f <= 96000.0)) return p;
    double r = f / kMiddleC;
    int octave = 4;
    while (r >= 2.0) {
        r *= 0.5;
        ++octave;
    }
    while (r < 1.0) {
        r *= 2.0;
        --octave;
    }
    // r is now in 1..2, so s counts semitones above C: 450 Hz gives r = 1.72 and s = 9.39, which
    // is note 9 plus 39 cents.
    const double s = std::log(r) / std::log(2.0) * 12.0;
    int note = static_cast<int>(s);
    if (note >= 12) {
        note -= 12;
        ++octave;
    }
    // Cents are worked out in double and kept in single precision, so that a pitch just
    // below a semitone shows as "-0.00" of the next note.
    double cents = std::fmod(s, 1.0) * 100.0;
    if (cents > 50.0) {
        cents -= 100.0;
        ++note;
    }
    // Rounding up can pass the top note: s = 11.7 becomes note 12 at -30 cents, which is note 0 of
    // the next octave.
    if (note == 12) {
        note = 0;
        ++octave;
    }
    p.octave = octave;
    p.note = note;
    p.cents = static_cast<float>(cents);
    return p;
}

std::string PitchText(double frequency) {
    if (frequency == 0.0) return "";
    const NotePitch p = FrequencyToNote(frequency);
    const std::string name = NoteIndexName(p.note);
    char text[64];
    std::snprintf(text, sizeof text, "%c%c%d %-+5.2f", name[0], name[1], p.octave,
                  static_cast<double>(p.cents));
    return text;
}

// Reads just three characters, so cents after them are ignored; 0 means the text is no pitch. "C
// 4" gives -9 semitones, about 261.63 Hz.
double ParsePitch(std::string_view text) {
    if (text.size() < 3) return 0.0;
    static constexpr int kFromA[7] = {0, 2, -9, -7, -5, -4, -2}; // A B C D E F G
    const int letter = std::toupper(static_cast<unsigned char>(text[0]));
    if (letter < 'A' || letter > 'G') return 0.0;
    int semitones = kFromA[letter - 'A'];
    if (text[1] == '#') {
        ++semitones;
    } else if (text[1] == 'b') {
        --semitones;
    } else if (text[1] != ' ') {
        return 0.0;
    }
    if (text[2] < '0' || text[2] > '9') return 0.0;
    const int digit = text[2] - '0';
    return 440.0 * std::pow(2.0, semitones * 0.08333333333333333 + (digit - 4));
}

// Nothing is range-checked: note 12 of octave 4 equals note 0 of octave 5.
double NoteToFrequency(int octave, int note, int cents) {
    return 440.0 * std::pow(2.0, (note - 9) * 0.08333333333333333 + cents * 0.0008333333333333334 +
                                     (octave - 4));
}

void SetPitch(CSampleDoc& doc, int octave, int note, int cents) {
    doc.pitch = NoteToFrequency(octave, note, cents);
    doc.SetModifiedFlag(true);
}

} // namespace hx
