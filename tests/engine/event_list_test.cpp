// The event-list lines of the MIDI view, one case per line format.
#include "engine/event_list.h"

#include <gtest/gtest.h>

namespace hx {
namespace {

// Checks the text of event-list lines, from whole lines down to the position, controller, note and
// duration parts they are built from. Event() makes the input records and fixes the position at
// measure 2, beat 3, tick 0, which is why the expected lines begin with "002:03:000". Durations
// are counts of samples, so the functions that print seconds also take the sample rate.
MidiEvent Event(uint8_t status, uint16_t data1, uint16_t data2 = 0, uint32_t duration = 0) {
    MidiEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.duration = duration;
    e.measure = 2;
    e.beat = 3;
    e.tick = 0;
    return e;
}

// The channel prints as the low four bits of the status plus one, so 0x9F gives 16. Controller 64
// + 128 is looked up as 64, Sustain. Pitch wheel values print relative to the centre 8192: 0
// becomes -8192 and 16383 becomes 8191. A note-off gives an empty line.
TEST(EventListTest, EveryLineFormat) {
    struct Case {
        MidiEvent event;
        const char* line;
    } cases[] = {
        {Event(0x90, 60, 100, 22050), "002:03:000  Note On   1  C 4  100  0.500"},
        {Event(0x9F, 61, 7, 44100 * 3 + 441), "002:03:000  Note On  16  C#4    7  3.010"},
        {Event(0x93, 5, 64, 0), "002:03:000  Note On   4  F /   64  0.000"},
        {Event(0x90, 200, 1, 1), "002:03:000  Note On   1  ***    1  0.000"},
        {Event(0x80, 60, 64), ""},
        {Event(0xA1, 60, 33), "002:03:000  Poly Prs  2   60   33"},
        {Event(0xB9, 7, 127), "002:03:000  _Volume  10  127"},
        {Event(0xB0, 127, 0), "002:03:000  _PolyOn  1    0"},
        {Event(0xB0, 64 + 128, 5), "002:03:000  _Sustain  1    5"},
        {Event(0xC2, 12), "002:03:000  Program   3   12"},
        {Event(0xD2, 99), "002:03:000  Aftertch  3   99"},
        {Event(0xE0, 8192), "002:03:000  Pitch Wh  1    0"},
        {Event(0xE0, 0), "002:03:000  Pitch Wh  1  -8192"},
        {Event(0xEF, 16383), "002:03:000  Pitch Wh 16  8191"},
        {Event(0xF0, 0), "002:03:000  System exclusive"},
        {Event(0xF7, 0), "002:03:000  Data escape"},
        {Event(0xFF, 1), "002:03:000  *Text"},
        {Event(0xFF, 3), "002:03:000  *Track name"},
        {Event(0xFF, 4), "002:03:000  *Inst name"},
        {Event(0xFF, 47), "002:03:000  *End of track"},
        {Event(0xFF, 81), "002:03:000  *Tempo"},
        {Event(0xFF, 88), "002:03:000  *Time sig"},
        {Event(0xFF, 0x7F), "002:03:000  *Meta 7f (hex)"},
        {Event(0xFF, 0x05), "002:03:000  *Meta 05 (hex)"},
        {Event(0xF8, 0), "002:03:000  *Unknown type f8 (hex)"},
        {Event(0x00, 0), "002:03:000  *Unknown type 00 (hex)"},
    };
    for (const Case& c : cases) {
        // The cast makes a failure print the status as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(EventLine(c.event, 44100), c.line) << int(c.event.status);
    }
}

TEST(EventListTest, PositionText) {
    EXPECT_EQ(PositionText(2, 3, 0), "002:03:000");
    EXPECT_EQ(PositionText(1, 1, 95), "001:01:095");
    // The widths 3, 2 and 3 are minimums: longer numbers print in full.
    EXPECT_EQ(PositionText(1234, 12, 1000), "1234:12:1000");
}

TEST(EventListTest, ControllerNamesAreSevenCharactersButTheLast) {
    // Names are padded to seven characters to keep the columns aligned, and controller 0 shows its
    // number in place of a name. The loop stops at 126 because "PolyOn" has six, which moves the
    // rest of its line one place left.
    for (int c = 0; c < 127; ++c) {
        EXPECT_EQ(ControllerName(c).size(), 7u) << c;
    }
    EXPECT_EQ(ControllerName(127), "PolyOn");
    EXPECT_EQ(ControllerName(0), "0      ");
    EXPECT_EQ(ControllerName(33), "Mod LSB");
    EXPECT_EQ(ControllerName(100), "RgstMSB");
    EXPECT_EQ(ControllerName(123), "AllNOff");
}

// The octave is key / 12 - 1, so 60 gives 4 and 127 gives 9. Keys 0 to 11 would be octave -1 and
// show "/", the character before "0" in ASCII. Keys outside 0 to 127 give "***".
TEST(EventListTest, NoteNames) {
    const struct {
        int key;
        const char* name;
    } cases[] = {{60, "C 4"}, {61, "C#4"},  {0, "C /"},   {11, "B /"}, {12, "C 0"},
                 {69, "A 4"}, {127, "G 9"}, {128, "***"}, {-1, "***"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NoteName(c.key), c.name) << c.key;
    }
}

// Milliseconds are cut off, not rounded: 44 samples stay at .000 and 45 samples, 1.02 ms, give
// .001.
TEST(EventListTest, DurationText) {
    EXPECT_EQ(DurationText(22050, 44100), "0.500");
    EXPECT_EQ(DurationText(44100 * 61 + 44, 44100), "61.000"); // 44 samples = 0.998 ms
    EXPECT_EQ(DurationText(45, 44100), "0.001");
    // The largest 32-bit count times 1000 no longer fits in 32 bits, so this fails if the
    // milliseconds are worked out in that width.
    EXPECT_EQ(DurationText(0xFFFFFFFFu, 48000), "89478.485");
}

// The note-off, an empty string from EventLine, must leave no blank entry in the list.
TEST(EventListTest, TrackLinesSkipNoteOffs) {
    MidiTrack track;
    track.events = {Event(0xC0, 1), Event(0x80, 60, 0), Event(0xFF, 47)};
    EXPECT_EQ(EventLines(track, 44100), (std::vector<std::string>{"002:03:000  Program   1    1",
                                                                  "002:03:000  *End of track"}));
    EXPECT_TRUE(EventLines(MidiTrack{}, 44100).empty());
}

} // namespace
} // namespace hx
