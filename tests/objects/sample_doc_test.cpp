/*
 * Checks how CSampleDoc places its play range, loop and view inside the audio, and what it tells
 * the user when it refuses. The tests mostly work from tables: a new document gets a known length
 * and markers, one call is made, and the resulting markers, modified flag and recorded prompts are
 * compared with the row. Positions and lengths count frames, and a range is kept as start plus
 * length, so its stop is the first frame after it. Frames beyond the end given to the
 * single-marker setters are refused, while the range setters limit their input.
 */
#include "objects/sample_doc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/prompts.h"

namespace hx {
namespace {

// Lengths, not end positions, are stored, so moving a start while keeping the stop changes two
// fields. In the tables a play length of 0 means that no stop is set, and a loop length of 0 that
// there is no loop. The defaulted comparison lets one EXPECT_EQ check all four markers.
struct Markers {
    uint32_t playStart, playLength, loopStart, loopLength;
    bool operator==(const Markers&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of Markers. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Markers& m) {
    return os << "play " << m.playStart << "+" << m.playLength << " loop " << m.loopStart << "+"
              << m.loopLength;
}

// A mono document of frames silent frames with these markers.
void Make(CSampleDoc& doc, uint32_t frames, Markers m) {
    // The markers are written straight into the fields, past the setters and their rules, so a
    // test can also start from markers that no setter would accept.
    doc.audio.assign(frames, 0);
    doc.frames = frames;
    doc.sampleRate = 44100;
    doc.playStart = m.playStart;
    doc.playLength = m.playLength;
    doc.loopStart = m.loopStart;
    doc.loopLength = m.loopLength;
    doc.viewStart = 0;
    doc.viewLength = frames;
    // Cleared last, so that a flag found set later comes from the call under test.
    doc.SetModifiedFlag(false);
}

Markers Of(const CSampleDoc& doc) {
    return {doc.playStart, doc.playLength, doc.loopStart, doc.loopLength};
}

enum class Rule { PlayStart, PlayStop, LoopStart, LoopEnd };

// Turns a table row into a call. f is an absolute frame for all four rules, also for the stop and
// the loop end, where the document stores a length instead.
bool Apply(CSampleDoc& doc, Rule rule, uint32_t f) {
    switch (rule) {
    case Rule::PlayStart:
        return doc.SetPlayStart(f);
    case Rule::PlayStop:
        return doc.SetPlayStop(f);
    case Rule::LoopStart:
        return doc.SetLoopStart(f);
    case Rule::LoopEnd:
        return doc.SetLoopEnd(f);
    }
    // Reached only by a value outside the four enumerators; it gives every path a return value.
    return false;
}

// In a document of 1000 frames the play range ends exactly at the end of the audio and the loop
// covers frames 400 to 599, so its end is 600.
constexpr Markers kLooped{0, 1000, 400, 200}; // play 0 + 1000, loop 400 + 200

// The rows probe both edges of each rule. With the loop at 400 to 600 a sample start of 400 and a
// stop of 600 are accepted, as they touch the loop without cutting it, while 500 and 550 fall
// inside and are refused. An accepted start keeps the old stop: from 0 + 1000 to 400 gives a
// length of 600. With no stop set, the range runs to the end of the audio: a start of 450 gives
// 1000 - 450 = 550.
TEST(SampleDocMarkers, RulesRefuseWithTheirMessageAndChangeNothing) {
    struct Case {
        const char* what;
        Markers before;
        Rule rule;
        uint32_t f;
        const char* message; // "" when the marker moves
        // Left empty in rows that expect a refusal, since those are compared with before instead.
        Markers after;       // when it moves
    } cases[] = {
        {"start inside the loop",
         kLooped,
         Rule::PlayStart,
         500,
         "Can't set sample start inside the loop",
         {}},
        {"start at the loop start", kLooped, Rule::PlayStart, 400, "", {400, 600, 400, 200}},
        {"start after the loop end",
         kLooped,
         Rule::PlayStart,
         700,
         "Can't set sample start after loop end",
         {}},
        {"start after the stop",
         {100, 300, 0, 0},
         Rule::PlayStart,
         450,
         "Can't set sample start after sample stop",
         {}},
        {"start with no stop runs to the end",
         {100, 0, 0, 0},
         Rule::PlayStart,
         450,
         "",
         {450, 550, 0, 0}},
        {"start earlier keeps the stop",
         {100, 300, 0, 0},
         Rule::PlayStart,
         50,
         "",
         {50, 350, 0, 0}},
        {"stop inside the loop",
         kLooped,
         Rule::PlayStop,
         550,
         "Can't set sample stop inside the loop",
         {}},
        {"stop at the start",
         {200, 800, 0, 0},
         Rule::PlayStop,
         200,
         "Can't set sample stop before sample start",
         {}},
        {"stop at the loop start",
         kLooped,
         Rule::PlayStop,
         400,
         "Can't set sample stop before loop start",
         {}},
        {"stop at the loop end", kLooped, Rule::PlayStop, 600, "", {0, 600, 400, 200}},
        {"loop start before the start",
         {100, 800, 0, 0},
         Rule::LoopStart,
         50,
         "Can't set loop start before sample start",
         {}},
        {"loop start after the stop",
         {100, 500, 0, 0},
         Rule::LoopStart,
         700,
         "Can't set loop start after sample stop",
         {}},
        {"loop start earlier keeps the loop end",
         kLooped,
         Rule::LoopStart,
         300,
         "",
         {0, 1000, 300, 300}},
        {"loop start at the loop end",
         kLooped,
         Rule::LoopStart,
         600,
         "Can't set loop start after loop end",
         {}},
        {"new loop runs to the stop",
         {100, 500, 0, 0},
         Rule::LoopStart,
         200,
         "",
         {100, 500, 200, 400}},
        {"new loop with no stop runs to the end",
         {100, 0, 0, 0},
         Rule::LoopStart,
         100,
         "",
         {100, 0, 100, 900}},
        {"loop end at the loop start",
         kLooped,
         Rule::LoopEnd,
         400,
         "Can't set loop end before loop start",
         {}},
        {"loop end after the stop",
         {0, 800, 400, 200},
         Rule::LoopEnd,
         900,
         "Can't set loop end after sample stop",
         {}},
        {"loop end at the start",
         {300, 500, 0, 0},
         Rule::LoopEnd,
         200,
         "Can't set loop end before sample start",
         {}},
        {"loop end moves", kLooped, Rule::LoopEnd, 700, "", {0, 1000, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        // Declared after the recorder, so it is destroyed first and the recorder outlives it.
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        Make(doc, 1000, c.before);
        const bool moved = Apply(doc, c.rule, c.f);
        // A broken marker rule is reported by text alone; the beep belongs to frames outside the
        // audio.
        EXPECT_EQ(prompts.Beeps(), 0);
        if (*c.message) {
            EXPECT_FALSE(moved);
            // ASSERT rather than EXPECT, because the next check reads entry 0 and needs it to
            // exist.
            ASSERT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(prompts.Entries()[0].icon, Icon::Exclamation);
            EXPECT_EQ(Of(doc), c.before);
            EXPECT_FALSE(doc.IsModified());
        } else {
            EXPECT_TRUE(moved);
            EXPECT_TRUE(prompts.Texts().empty());
            EXPECT_EQ(Of(doc), c.after);
            EXPECT_TRUE(doc.IsModified());
        }
    }
}

// Frame 1000 is one past the last frame of the audio. It is refused even as a stop or loop end,
// although a range ending at 1000 is valid, as kLooped shows.
TEST(SampleDocMarkers, FrameAtOrPastTheEndBeeps) {
    for (Rule rule : {Rule::PlayStart, Rule::PlayStop, Rule::LoopStart, Rule::LoopEnd}) {
        for (uint32_t f : {1000u, 5000u}) {
            SCOPED_TRACE(int(rule));
            RecordingPrompts prompts;
            ScopedPrompts scope(prompts);
            CSampleDoc doc;
            // A start of 1000 also lies after the loop end at 600, yet no text may appear. The
            // check against the audio length therefore has to come before the marker rules.
            Make(doc, 1000, kLooped);
            EXPECT_FALSE(Apply(doc, rule, f));
            EXPECT_EQ(prompts.Beeps(), 1);
            EXPECT_TRUE(prompts.Texts().empty());
            EXPECT_EQ(Of(doc), kLooped);
            EXPECT_FALSE(doc.IsModified());
        }
    }
}

// A start is limited to two frames before the end, then the length to what is left: 2000 + 5
// becomes 998 + 2. A play range may not cut the loop: 500 + 300 moves its start back to 400 and
// keeps the length, while 450 + 100 first becomes 400 to 500 and then stretches to the loop end at
// 600. A loop is not held back by the play range but widens it: a loop of 50 + 700 turns play 100
// + 500 into 50 + 700.
TEST(SampleDocRanges, PlayRangeAndLoopAreLimitedAndWidened) {
    struct Case {
        const char* what;
        Markers before;
        bool loop; // SetLoop rather than SetPlayRange
        uint32_t start, length;
        Markers after;
    } cases[] = {
        {"plain range", {0, 1000, 0, 0}, false, 100, 500, {100, 500, 0, 0}},
        {"limited to the end", {0, 1000, 0, 0}, false, 2000, 5, {998, 2, 0, 0}},
        {"length limited", {0, 1000, 0, 0}, false, 900, 500, {900, 100, 0, 0}},
        {"start moves to the loop start", kLooped, false, 500, 300, {400, 300, 400, 200}},
        {"stop moves to the loop end", kLooped, false, 450, 100, {400, 200, 400, 200}},
        {"loop inside the range", {100, 500, 0, 0}, true, 200, 100, {100, 500, 200, 100}},
        {"loop widens the range", {100, 500, 0, 0}, true, 50, 700, {50, 700, 50, 700}},
        {"loop limited", {0, 1000, 0, 0}, true, 999, 50, {0, 1000, 998, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSampleDoc doc;
        Make(doc, 1000, c.before);
        if (c.loop)
            doc.SetLoop(c.start, c.length);
        else
            doc.SetPlayRange(c.start, c.length);
        EXPECT_EQ(Of(doc), c.after);
        EXPECT_TRUE(doc.IsModified());
    }
}

// Both arguments are signed differences added to the loop 400 + 200. With -1000 and -1000 the sums
// are -600 and -800, which become start 0 and the least length of 2. With 700 and 0 the start 1100
// is limited to 998, which leaves 2 frames.
TEST(SampleDocRanges, MoveLoop) {
    struct Case {
        const char* what;
        int64_t dStart, dLength;
        Markers after;
    } cases[] = {
        {"later and longer", 100, 50, {0, 1000, 500, 250}},
        {"negative length becomes 2", -1000, -1000, {0, 1000, 0, 2}},
        {"start limited, length to the end", 700, 0, {0, 1000, 998, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSampleDoc doc;
        Make(doc, 1000, kLooped);
        doc.MoveLoop(c.dStart, c.dLength);
        EXPECT_EQ(Of(doc), c.after);
        EXPECT_TRUE(doc.IsModified());
    }
    // A loop moved before the play start takes the play start with it.
    CSampleDoc doc;
    // The play length stays 500, so the stop moves from 800 to 700 along with the start.
    Make(doc, 1000, {300, 500, 400, 200});
    doc.MoveLoop(-200, 0);
    // The parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(Of(doc), (Markers{200, 500, 200, 200}));
}

// The two calls limit differently. SetView keeps the start and cuts the length, so 990 + 50
// becomes 990 + 10. ScrollView keeps the length and pulls the start back: 950 + 100 becomes 900 +
// 100. Neither touches the modified flag, since the view is no edit of the sample.
TEST(SampleDocRanges, ViewChangesDoNotModify) {
    struct Case {
        const char* what;
        bool scroll;
        int64_t a, b; // SetView(start, length) or ScrollView(dStart, dLength)
        uint32_t viewStart, viewLength;
    } cases[] = {
        {"set", false, 100, 200, 100, 200},
        {"set limited", false, 990, 50, 990, 10},
        {"scroll past the end", true, 950, 0, 900, 100},
        {"scroll before the start, at least 2", true, -50, -200, 0, 2},
        {"zoom out beyond the sample", true, 0, 5000, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSampleDoc doc;
        Make(doc, 1000, kLooped);
        // A view of 100 frames at the start leaves room to scroll and zoom, which a view of the
        // whole sample would not.
        doc.SetView(0, 100);
        if (c.scroll)
            doc.ScrollView(c.a, c.b);
        else
            doc.SetView(uint32_t(c.a), uint32_t(c.b));
        EXPECT_EQ(doc.viewStart, c.viewStart);
        EXPECT_EQ(doc.viewLength, c.viewLength);
        EXPECT_FALSE(doc.IsModified());
    }
}

// The least length of 2 can't be met here, and a limit computed as frames - 2 in uint32_t would
// wrap to a huge number. Only the upper bounds are checked, not exact markers.
TEST(SampleDocRanges, TinySamplesStayWithinTheAudio) {
    for (uint32_t frames : {0u, 1u}) {
        SCOPED_TRACE(frames);
        CSampleDoc doc;
        Make(doc, frames, {0, frames, 0, 0});
        doc.SetPlayRange(5, 5);
        doc.SetLoop(5, 5);
        doc.SetView(5, 5);
        EXPECT_LE(doc.PlayStop(), frames);
        EXPECT_LE(doc.LoopEnd(), frames);
        EXPECT_LE(doc.viewStart + doc.viewLength, frames);
        doc.MoveLoop(-5, -5); // a negative length becomes 2 only where 2 frames exist
        doc.ScrollView(1, 1);
        EXPECT_LE(doc.PlayStop(), frames);
        EXPECT_LE(doc.LoopEnd(), frames);
        EXPECT_LE(doc.viewStart + doc.viewLength, frames);
    }
}

// The loop is taken as one period of the sound: 44100 / 441 is 100 Hz, which matches the pitch, so
// 0 cents. A loop of 420 gives 105 Hz, about 84.5 cents above, and 395 gives about 190.7; the
// expected 84 and 190 show that the fraction is dropped. The 390 row, at about 212 cents, is
// already too far off, as are loops an octave away. A pitch or loop length of zero fails as well.
TEST(SampleDoc, LoopPitchOffset) {
    struct Case {
        uint32_t loopLength;
        double pitch;
        bool ok;
        int cents;
    } cases[] = {
        {441, 100.0, true, 0},   {420, 100.0, true, 84}, {463, 100.0, true, -84},
        {395, 100.0, true, 190}, {390, 100.0, false, 0}, {882, 100.0, false, 0},
        {200, 100.0, false, 0},  {441, 0.0, false, 0},   {0, 100.0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loopLength);
        CSampleDoc doc;
        Make(doc, 2000, {0, 2000, 100, c.loopLength});
        doc.pitch = c.pitch;
        doc.loopPitch = 123.0;
        // A value that no row expects, so an output written on failure would show.
        int cents = 9999;
        EXPECT_EQ(doc.LoopPitchOffset(cents), c.ok);
        if (c.ok) {
            EXPECT_EQ(cents, c.cents);
            EXPECT_EQ(doc.loopPitch, 123.0); // left as it was
        } else {
            EXPECT_EQ(cents, 9999);
            EXPECT_EQ(doc.loopPitch, 0.0);
        }
    }
}

// Follows one document through its life, so the order of the steps matters: each block starts from
// the state the one before left.
TEST(SampleDoc, NewSetAndFreeAudio) {
    CSampleDoc doc;
    doc.InitNew();
    EXPECT_EQ(doc.frames, 1000u);
    EXPECT_EQ(doc.audio, std::vector<int16_t>(1000, 0));
    EXPECT_FALSE(doc.stereo);
    EXPECT_EQ(doc.sampleRate, 44100u);
    EXPECT_EQ(doc.pitch, 440.0);
    EXPECT_EQ(Of(doc), (Markers{0, 1000, 0, 0}));
    EXPECT_EQ(doc.viewStart, 0u);
    EXPECT_EQ(doc.viewLength, 1000u);
    EXPECT_EQ(doc.ByteSize(), 2000u);

    // Set before the audio is replaced, because SetAudio is given no channel count. The byte size
    // then comes to 3 frames * 2 channels * 2 bytes = 12.
    doc.stereo = true;
    doc.SetAudio(std::vector<int16_t>{1, 2, 3, 4, 5, 6}, 3, 22050);
    EXPECT_EQ(doc.frames, 3u);
    EXPECT_EQ(doc.sampleRate, 22050u);
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    // Unlike InitNew, SetAudio leaves the play range empty, so a caller that wants one has to set
    // it afterwards. The view does cover the new audio.
    EXPECT_EQ(Of(doc), (Markers{0, 0, 0, 0}));
    EXPECT_EQ(doc.viewLength, 3u);
    EXPECT_EQ(doc.ByteSize(), 12u);
    EXPECT_TRUE(doc.IsModified());

    // Cleared so that the last check can show that FreeAudio does not set it.
    doc.SetModifiedFlag(false);
    doc.FreeAudio();
    EXPECT_TRUE(doc.audio.empty());
    EXPECT_EQ(doc.frames, 0u);
    EXPECT_EQ(doc.viewLength, 0u);
    EXPECT_FALSE(doc.IsModified());
}

// An end that runs over is cut back, but a start outside the audio discards its range: play and
// view then cover everything, and the loop is removed. In the last row the loop end 99 +
// 0xFFFFFFFF wraps to 98 in 32 bits and would look valid, so a length has to be compared with the
// frames left after the start, here 1.
TEST(SampleDoc, MarkersFromAFileAreBroughtWithinTheAudio) {
    struct Case {
        const char* what;
        uint32_t frames;
        Markers before;
        uint32_t viewStart, viewLength;
        Markers after;
        uint32_t afterViewStart, afterViewLength;
    } cases[] = {
        {"no audio", 0, {5, 6, 7, 8}, 9, 10, {0, 0, 0, 0}, 0, 0},
        {"all within", 100, {10, 50, 20, 10}, 0, 100, {10, 50, 20, 10}, 0, 100},
        {"play start past the end", 100, {150, 10, 0, 0}, 0, 100, {0, 100, 0, 0}, 0, 100},
        {"stop past the end", 100, {50, 100, 0, 0}, 0, 100, {50, 50, 0, 0}, 0, 100},
        {"loop start past the end", 100, {0, 100, 120, 10}, 0, 100, {0, 100, 0, 0}, 0, 100},
        {"loop end past the end", 100, {0, 100, 90, 20}, 0, 100, {0, 100, 90, 10}, 0, 100},
        {"view start past the end", 100, {0, 100, 0, 0}, 200, 5, {0, 100, 0, 0}, 0, 100},
        {"view end past the end", 100, {0, 100, 0, 0}, 10, 200, {0, 100, 0, 0}, 10, 90},
        {"huge values",
         100,
         {0xFFFFFFFF, 0xFFFFFFFF, 99, 0xFFFFFFFF},
         99,
         0xFFFFFFFF,
         {0, 100, 99, 1},
         99,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSampleDoc doc;
        Make(doc, c.frames, c.before);
        // Set after Make, which would otherwise overwrite the view with the whole sample.
        doc.viewStart = c.viewStart;
        doc.viewLength = c.viewLength;
        doc.ClampMarkersToAudio();
        EXPECT_EQ(Of(doc), c.after);
        EXPECT_EQ(doc.viewStart, c.afterViewStart);
        EXPECT_EQ(doc.viewLength, c.afterViewLength);
    }
}

} // namespace
} // namespace hx
