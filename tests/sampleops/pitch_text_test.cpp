/*
 * Checks the conversion between a frequency and its note, octave and cents, in both directions.
 * FrequencyToNote splits a frequency into those parts and PitchText shows them as text, while
 * ParsePitch turns typed text back into hertz and SetPitch stores a frequency built from octave,
 * note and cents in a document. A 4 at 440 Hz is the reference, and notes count from C as 0, so A
 * is 9.
 */
#include "sampleops/pitch_text.h"

#include "objects/sample_doc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hx {
namespace {

// 453 Hz lies 50.41 cents above A 4, past the halfway point, so it shows as 49.59 cents below A#4.
// Zero of either sign gives no text, whereas 0.5 and 100000 show as C 0.
TEST(PitchText, ShowsNoteOctaveAndCents) {
    const struct {
        double frequency;
        const char* text;
    } cases[] = {
        {0.0, ""},
        {-0.0, ""},
        {440.0, "A 4 +0.00"},
        {261.6255653, "C 4 -0.00"}, // just below a whole semitone
        {466.16, "A#4 -0.01"},
        {1000.0, "B 5 +21.31"},
        {0.5, "C 0 +0.00"},
        {100000.0, "C 0 +0.00"},
        {27.5, "A 0 +0.00"},
        {4186.01, "C 8 +0.00"},
        {453.0, "A#4 -49.59"}, // above 50 cents: the next note
        {452.0, "A 4 +46.58"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PitchText(c.frequency), c.text) << c.frequency;
}

TEST(PitchText, FrequencyToNoteSplitsAtHalfASemitone) {
    const NotePitch a = FrequencyToNote(440.0);
    EXPECT_EQ(a.octave, 4);
    EXPECT_EQ(a.note, 9);
    EXPECT_NEAR(a.cents, 0.0f, 1e-4f);
    const NotePitch b = FrequencyToNote(1000.0);
    EXPECT_EQ(b.octave, 5);
    EXPECT_EQ(b.note, 11);
    EXPECT_NEAR(b.cents, 21.309f, 1e-3f);
    // 40 cents below C 5 rounds up across the octave boundary into C 5.
    const NotePitch c = FrequencyToNote(523.2511306 * std::pow(2.0, -0.4 / 12));
    EXPECT_EQ(c.octave, 5);
    EXPECT_EQ(c.note, 0);
    EXPECT_NEAR(c.cents, -40.0f, 1e-3f);
    for (double f : {0.5, 100000.0, std::nan("")}) {
        const NotePitch z = FrequencyToNote(f);
        EXPECT_EQ(z.octave, 0);
        EXPECT_EQ(z.note, 0);
        EXPECT_EQ(z.cents, 0.0f);
    }
}

// The octave is the third character, so the second must be a space, # or lower-case b. That is why
// both A4 and AB4 fail.
TEST(PitchText, ParsePitchReadsNoteTexts) {
    const struct {
        const char* text;
        double frequency; // 0: not a pitch
    } cases[] = {
        {"A 4", 440.0},
        {"a 4", 440.0},
        {"C 4", 261.6255653005986},
        {"A#4", 466.1637615180899},
        {"Bb3", 233.08188075904496},
        {"C 10", 32.70319566257483}, // only the first digit counts
        {"A 5 and more", 880.0},
        {"H 4", 0.0},
        {"A-4", 0.0},
        {"A x", 0.0},
        {"AB4", 0.0},
        {"A4", 0.0},
        {"", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ParsePitch(c.text), c.frequency, 1e-9) << c.text;
}

TEST(PitchText, SetPitchStoresTheFrequencyAndMarksModified) {
    CSampleDoc doc;
    SetPitch(doc, 4, 9, 0);
    EXPECT_EQ(doc.pitch, 440.0);
    EXPECT_TRUE(doc.IsModified());
    // 100 cents above A 4 is 466.16 Hz, the same frequency as note 10 with no cents.
    SetPitch(doc, 4, 9, 100);
    const double up = doc.pitch;
    SetPitch(doc, 4, 10, 0);
    EXPECT_NEAR(doc.pitch, up, 1e-9);
    SetPitch(doc, 3, 0, -50);
    EXPECT_NEAR(doc.pitch, 261.6255653005986 / 2 * std::pow(2.0, -0.5 / 12), 1e-9);
}

TEST(PitchText, NoteIndexNamesComeFromTheTable) {
    EXPECT_EQ(NoteIndexName(0), "C ");
    EXPECT_EQ(NoteIndexName(1), "C#");
    EXPECT_EQ(NoteIndexName(11), "B ");
    EXPECT_EQ(NoteIndexName(12), "? ");
}

} // namespace
} // namespace hx
