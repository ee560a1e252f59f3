// Synthesize: lengths, replace and add, the three waves, the amplitude curve, saturation
// and refusals.
#include "sampleops/synthesize.h"

#include "sample_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hx::test {
namespace {

// The default curve's level: -10 dB, six decibels per doubling, times full scale.
const double kDefaultAmplitude = 32767.0 * std::pow(2.0, -10.0 / 6.0);

// Sets the length and a pitch given in Hz, leaving the wave and the curve at their defaults: a
// sine at the default level unless a test changes them.
SynthesizeSettings Replace(uint32_t length, SynthLengthUnit unit, double frequency) {
    SynthesizeSettings s;
    s.existing = SynthExisting::Replace;
    s.length = length;
    s.unit = unit;
    s.pitchSource = SynthPitchSource::Frequency;
    s.frequency = frequency;
    return s;
}

// Milliseconds give rate * length / 1000 frames, so 10 ms are 441. Cycles give length * rate /
// frequency, so 3 at 100 Hz are 1323. One cycle at 1 MHz is 0.04 of a frame, which becomes 0: the
// call still succeeds and leaves an empty sample.
TEST(Synthesize, ReplaceMakesANewMonoSampleOfTheLength) {
    struct Case {
        uint32_t length;
        SynthLengthUnit unit;
        double frequency;
        uint32_t frames;
    } cases[] = {
        {1000, SynthLengthUnit::Msecs, 440.0, 44100},
        {3, SynthLengthUnit::Cycles, 100.0, 1323},
        {10, SynthLengthUnit::Msecs, 440.0, 441},
        {1, SynthLengthUnit::Cycles, 1000000.0, 0},
    };
    for (const Case& c : cases) {
        CSampleDoc doc;
        FillDoc(doc, std::vector<int16_t>(64, 5), true);
        // The loop is set after FillDoc, which clears it, so that the zeros expected below can
        // come from Synthesize alone. The stereo start serves the same end.
        doc.loopStart = 4;
        doc.loopLength = 20;
        ASSERT_TRUE(Synthesize(doc, Replace(c.length, c.unit, c.frequency)));
        EXPECT_EQ(doc.frames, c.frames);
        EXPECT_EQ(doc.audio.size(), c.frames);
        EXPECT_FALSE(doc.stereo);
        EXPECT_EQ(doc.pitch, c.frequency);
        EXPECT_EQ(doc.loopStart, 0u);
        EXPECT_EQ(doc.loopLength, 0u);
        EXPECT_EQ(doc.playStart, 0u);
        EXPECT_EQ(doc.playLength, c.frames);
        EXPECT_EQ(doc.viewStart, 0u);
        EXPECT_EQ(doc.viewLength, c.frames);
        EXPECT_TRUE(doc.IsModified());
    }
}

// Synthesize marks the document modified before the views update, in both modes.
TEST(Synthesize, MarksModifiedThenUpdatesTheViews) {
    for (SynthExisting existing : {SynthExisting::Replace, SynthExisting::Add}) {
        CSampleDoc doc;
        FillDoc(doc, std::vector<int16_t>(64, 5), false);
        // The spy is attached once the document is filled and marked unmodified, so what it
        // records comes from Synthesize: one update, with hint 0.
        UpdateSpy spy(doc);
        SynthesizeSettings s = Replace(10, SynthLengthUnit::Msecs, 440.0);
        s.existing = existing;
        ASSERT_TRUE(Synthesize(doc, s));
        EXPECT_EQ(spy.hints, std::vector<long>{0});
        EXPECT_TRUE(spy.modifiedAtUpdate);
    }
}

TEST(Synthesize, NoteTextGivesThePitch) {
    CSampleDoc doc;
    FillDoc(doc, {}, false);
    SynthesizeSettings s; // note "A 4", sine, 1000 msecs
    s.existing = SynthExisting::Replace;
    // C 5 is three semitones above A 4, so the pitch is 440 * 2^(3/12), about 523.25 Hz.
    s.noteText = "C 5";
    ASSERT_TRUE(Synthesize(doc, s));
    EXPECT_NEAR(doc.pitch, 523.2511306011972, 1e-9);
    EXPECT_EQ(doc.frames, 44100u);
}

TEST(Synthesize, SquareChangesSignAtHalfAPeriod) {
    CSampleDoc doc;
    FillDoc(doc, {}, false);
    SynthesizeSettings s = Replace(3, SynthLengthUnit::Cycles, 100.0); // period 441 frames
    s.wave = SynthWave::Square;
    ASSERT_TRUE(Synthesize(doc, s));
    // The default level comes to about 10321, and cutting off the fraction may cost one, hence the
    // tolerance of 1.
    const int a = int(kDefaultAmplitude);
    EXPECT_NEAR(doc.audio[0], a, 1);
    for (uint32_t i = 0; i < doc.frames; ++i) {
        // Half of 441 frames is 220.5, so the sign changes between frames 220 and 221. The low
        // half must be the exact negative of the high half.
        const bool high = std::fmod(double(i), 441.0) < 220.5;
        EXPECT_EQ(doc.audio[i], high ? doc.audio[0] : -doc.audio[0]) << i;
    }
    EXPECT_GT(doc.audio[220], 0);
    EXPECT_LT(doc.audio[221], 0);
}

// At a rate of 40000 and 100 Hz a period is exactly 400 frames, which puts the peaks and zero
// crossings on whole frames: up at 100, back to zero at 200, down at 300. Frame 450 is frame 50 of
// the second period.
TEST(Synthesize, SineAndTriangleFollowTheirShapes) {
    CSampleDoc doc;
    FillDoc(doc, {}, false, 40000);
    SynthesizeSettings s = Replace(2, SynthLengthUnit::Cycles, 100.0); // period 400 frames
    s.wave = SynthWave::Triangle;
    ASSERT_TRUE(Synthesize(doc, s));
    const struct {
        uint32_t frame;
        double value; // of the unit wave
    } triangle[] = {{0, 0.0},    {50, 0.5},   {100, 1.0}, {200, 0.0},
                    {300, -1.0}, {350, -0.5}, {450, 0.5}};
    for (const auto& p : triangle)
        EXPECT_NEAR(doc.audio[p.frame], p.value * kDefaultAmplitude, 1.0) << p.frame;
    // The second call replaces the triangle in the same document. The rate has to stay at 40000
    // for the period of 400 used below.
    s.wave = SynthWave::Sine;
    ASSERT_TRUE(Synthesize(doc, s));
    for (uint32_t i = 0; i < doc.frames; ++i)
        EXPECT_NEAR(doc.audio[i], std::sin(2 * M_PI * i / 400) * kDefaultAmplitude, 1.0) << i;
}

// Adding keeps the document's own length, pitch and loop: the settings ask for 1000 ms and 440 Hz,
// but the 500 frames and the pitch of 261 remain. The channels start at 1000 and -1000, so taking
// these away leaves the added wave, which must match on both.
TEST(Synthesize, AddPutsTheSameWaveOnBothChannels) {
    CSampleDoc doc;
    std::vector<int16_t> audio;
    for (int i = 0; i < 500; ++i) {
        audio.push_back(1000);
        audio.push_back(-1000);
    }
    FillDoc(doc, audio, true);
    doc.pitch = 261.0;
    doc.loopStart = 10;
    doc.loopLength = 100;
    SynthesizeSettings s; // add, note "A 4", sine
    ASSERT_TRUE(Synthesize(doc, s));
    EXPECT_EQ(doc.frames, 500u);
    EXPECT_TRUE(doc.stereo);
    EXPECT_EQ(doc.pitch, 261.0);
    EXPECT_EQ(doc.loopStart, 10u);
    EXPECT_EQ(doc.loopLength, 100u);
    bool changed = false;
    for (uint32_t i = 0; i < 500; ++i) {
        const int left = doc.audio[2 * i] - 1000, right = doc.audio[2 * i + 1] + 1000;
        EXPECT_EQ(left, right) << i;
        EXPECT_NEAR(left, std::sin(2 * M_PI * 440 * i / 44100) * kDefaultAmplitude, 1.0) << i;
        changed = changed || left != 0;
    }
    EXPECT_TRUE(changed);
}

// Curve times are percentages of the length: full level at the start falling to -60 dB
// at half the length and staying there.
TEST(Synthesize, AmplitudeCurveShapesTheWave) {
    CSampleDoc doc;
    FillDoc(doc, {}, false);
    SynthesizeSettings s = Replace(100, SynthLengthUnit::Msecs, 441.0);
    // A square wave has the same magnitude throughout its period, so the absolute value of a frame
    // is the curve's level there.
    s.wave = SynthWave::Square;
    s.curve = {CurvePoint(0, 0), CurvePoint(50, -60)};
    ASSERT_TRUE(Synthesize(doc, s));
    ASSERT_EQ(doc.frames, 4410u);
    EXPECT_EQ(doc.audio[0], 32767);
    // Straight in dB between the points: 1100 of 2205 frames down is -29.93 dB.
    EXPECT_NEAR(std::abs(doc.audio[1100]), 32767 * std::pow(2.0, -60.0 * 1100 / 2205 / 6), 2.0);
    // At six decibels per doubling, -60 dB is 2^-10 of full scale, and 32767 / 1024 is just under
    // 32.
    for (uint32_t i = 2205; i < doc.frames; ++i)
        EXPECT_LE(std::abs(doc.audio[i]), 32) << i;
}

TEST(Synthesize, SumsOutsideTheRangeSaturate) {
    CSampleDoc doc;
    FillDoc(doc, std::vector<int16_t>(200, 30000), false);
    SynthesizeSettings s;
    s.wave = SynthWave::Square;
    s.pitchSource = SynthPitchSource::Frequency;
    s.frequency = 441.0; // period 100 frames
    s.curve = {CurvePoint(0, 0)};
    ASSERT_TRUE(Synthesize(doc, s));
    // 30000 + 32767 is too large for 16 bits and is held at 32767. In the low half the sum is
    // -2767, which fits and must come through exactly.
    EXPECT_EQ(doc.audio[0], 32767);
    EXPECT_EQ(doc.audio[49], 32767);
    EXPECT_EQ(doc.audio[50], 30000 - 32767);
}

TEST(Synthesize, RefusalsLeaveTheDocumentAlone) {
    SynthesizeSettings badNote;
    badNote.noteText = "H 4";
    SynthesizeSettings badFrequency = Replace(1, SynthLengthUnit::Cycles, 2000000.0);
    // 1e-6 Hz is the lowest frequency allowed, so this case passes the frequency check and is
    // refused for its length of about 1.8e17 frames. The next one asks for about 1.8e11 frames,
    // also more than a 32-bit frame count can hold.
    SynthesizeSettings tooLong = Replace(4000000, SynthLengthUnit::Cycles, 1e-6);
    SynthesizeSettings tooLongMs = Replace(4000000000u, SynthLengthUnit::Msecs, 440.0);
    const struct {
        const SynthesizeSettings* settings;
        const char* message;
    } cases[] = {
        {&badNote, "Invalid pitch specification"},
        {&badFrequency, "Please enter a number between 1e-06 and 1000000."},
        {&tooLong, "Not enough memory!"},
        {&tooLongMs, "Not enough memory!"},
    };
    for (const auto& c : cases) {
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        FillDoc(doc, std::vector<int16_t>(10, 7), false);
        EXPECT_FALSE(Synthesize(doc, *c.settings)) << c.message;
        // The whole list is compared, so a refusal must show exactly one message, with nothing
        // before or after it.
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.audio, std::vector<int16_t>(10, 7));
        EXPECT_EQ(doc.frames, 10u);
        EXPECT_FALSE(doc.IsModified());
    }
}

} // namespace
} // namespace hx::test
