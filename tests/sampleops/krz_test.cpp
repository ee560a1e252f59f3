// The Kurzweil reader: the list of sample objects, reading one, files that are not what they
// claim, and the import into a sample document.
#include "objects/krz_file.h"
#include "sampleops/krz_import.h"

#include "krz_builder.h"
#include "sample_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace hx::test {
namespace {

// Feeds KrzFile whole files as byte strings, mostly made by KrzBuilder, and then hands finished
// KrzSample values to ImportKrzSample. Opening walks the object blocks and fills Entries();
// Read(i) then uses an entry's header to fetch audio, loop and rate, so a file can open and list
// its objects even when their audio is missing. Failures to open are checked through the recorded
// messages, and damaged fields through the number of entries and the clamped lengths. The import
// tests need no file: they check how a sample replaces what a document held.
TEST(KrzFile, ListsSampleObjectsInFileOrderWithRootKeyAndRate) {
    struct Case {
        uint8_t type;
        int rootKey;
        int32_t period;
        const char* text;
    };
    // The rate is 1e9 / period with the fraction dropped, and a period of 0 gives rate 0 instead
    // of a division by zero. The octave is key / 12 - 1, so 69 is A 4. Keys 0 to 11 would have
    // octave -1, shown as '/', the character just before '0'. A key of -1 has no note name and
    // shows ***.
    const Case cases[] = {
        {0x99, 69, 22676, "s0 (pitch A 4, rate 44099)"}, // 1e9 / 22676 = 44099.49
        {0x98, 60, 20833, "s1 (pitch C 4, rate 48000)"},
        {0x98, 11, 41666, "s2 (pitch B /, rate 24000)"},
        {0x99, 127, 22676, "s3 (pitch G 9, rate 44099)"},
        {0x98, -1, 22676, "s4 (pitch ***, rate 44099)"},
        {0x98, 0, 0, "s5 (pitch C /, rate 0)"},
    };
    KrzBuilder b;
    b.Other(0x90, 12); // objects of other types are skipped
    for (size_t i = 0; i < std::size(cases); ++i) {
        b.Sample({.name = "s" + std::to_string(i),
                  .rootKey = cases[i].rootKey,
                  .period = cases[i].period,
                  .audio = {1, 2},
                  .type = cases[i].type});
        // A foreign block of 38 bytes between samples makes the walk depend on each block's own
        // stored length, not on a fixed step.
        if (i == 2) b.Other(0x07, 30);
    }
    KrzFile krz;
    ASSERT_TRUE(krz.OpenBytes(b.Build()));
    ASSERT_EQ(krz.Entries().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(krz.Entries()[i].Text(), cases[i].text) << i;
    }
}

// One sample object written out byte by byte, big-endian: the list entry, the header
// offset, the audio at D + 4 x the start address, and the loop that runs to the end.
TEST(KrzFile, ReadsTheFieldsAtTheirOffsets) {
    const unsigned char bytes[] = {
        'P', 'R', 'A', 'M', 0x00, 0x00, 0x00, 0x8C,                             // magic, D = 140
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // not read
        // Block at 32, 104 bytes: negated length, type 0x98, 3 bytes, N = 4, "Hrn\0".
        0xFF, 0xFF, 0xFF, 0x98, 0x98, 0xAA, 0xBB, 0xCC, 0x00, 0x04, 'H', 'r', 'n', 0x00,
        // Sample header at 46: root key 69 at +10, start 1 at +20, loop start 2 at +28,
        // end 4 at +32, period 22676 ns at +40; the other bytes are not read.
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x45, 0x11, // +0
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x01, // +12
        0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, // +24
        0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x58, 0x94, 0x11, 0x11, 0x11, 0x11, // +36
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, // +48
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, // +60
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, // +72
        0x11, 0x11, 0x11, 0x11,                                                 // +84
        0x22, 0x22,                         // the rest of the block
        0x00, 0x00, 0x00, 0x00,             // at 136: a length of 0 ends the list
        0x7F, 0x7F, 0x7F, 0x7F,             // D = 140: the sample data, address 0
        0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00, // address 1 (offset 144): three frames
    };
    KrzFile krz;
    // The size is passed explicitly because the data holds zero bytes, at which a plain C string
    // would stop.
    ASSERT_TRUE(krz.OpenBytes(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes)));
    ASSERT_EQ(krz.Entries().size(), 1u);
    const KrzEntry& e = krz.Entries()[0];
    EXPECT_EQ(e.Text(), "Hrn (pitch A 4, rate 44099)");
    EXPECT_EQ(e.rootKey, 69);
    EXPECT_EQ(e.headerOffset, 46u);
    auto sample = krz.Read(0);
    ASSERT_TRUE(sample);
    // Addresses are scaled by 4 to find the audio, but their differences count 16-bit frames: end
    // 4 - start 1 = 3 frames, or 6 bytes from offset 144. In the same way the loop starts at 2 - 1
    // = 1 and lasts 4 - 2 = 2 frames.
    EXPECT_EQ(sample->frames, 3u);
    EXPECT_EQ(sample->audio, (std::vector<int16_t>{0x1234, -2, -32768}));
    EXPECT_EQ(sample->loopStart, 1u);
    EXPECT_EQ(sample->loopLength, 2u);
    EXPECT_EQ(sample->rate, 44099u);
}

TEST(KrzFile, FirstObjectAtOffset32HasItsHeaderAfterTheName) {
    KrzFile krz;
    ASSERT_TRUE(krz.OpenBytes(KrzBuilder().Sample({.name = "Bell", .type = 0x99}).Build()));
    ASSERT_EQ(krz.Entries().size(), 1u);
    EXPECT_EQ(krz.Entries()[0].name, "Bell");
    // The 10 bytes are the length (4), the type and three more bytes (4) and the name length (2).
    // The 5 is "Bell" with its zero byte.
    EXPECT_EQ(krz.Entries()[0].headerOffset, 32u + 10 + 5);
}

TEST(KrzFile, ReadsBigEndianAudioWithLoopToTheEnd) {
    const std::vector<int16_t> audio = {0, 1, -1, 32767, -32768, 256, -256};
    struct Case {
        uint32_t loopOffset, loopStart, loopLength;
    };
    for (Case c : {Case{2, 2, 5}, Case{0, 0, 7}}) {
        KrzFile krz;
        // The first sample's 3 frames take two 4-byte units, so the second starts at address 2,
        // not 0. That shows its loop start is reported relative to its own start address.
        ASSERT_TRUE(krz.OpenBytes(
            KrzBuilder()
                .Sample({.name = "first", .audio = {9, 9, 9}})
                .Sample({.name = "x", .period = 20833, .audio = audio, .loopOffset = c.loopOffset})
                .Build()));
        auto s = krz.Read(1);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->audio, audio);
        EXPECT_EQ(s->frames, 7u);
        EXPECT_EQ(s->loopStart, c.loopStart);
        EXPECT_EQ(s->loopLength, c.loopLength);
        EXPECT_EQ(s->rate, 48000u);
        // The file has two entries, so index 2 is just past the list and must give no sample.
        EXPECT_FALSE(krz.Read(2));
    }
}

TEST(KrzFile, NameIsTheTextUpToItsZeroByteShortenedTo39Characters) {
    struct Case {
        KrzObjectSample object;
        std::string name;
    };
    // The second name needs its length of 5 spelled out, or the string would end at the inner zero
    // byte before reaching the builder. In the last row the builder still writes one zero byte
    // after a stored name length of 0, so only the name is worth checking there.
    const Case cases[] = {
        {{.name = std::string(50, 'n')}, std::string(39, 'n')},
        {{.name = std::string("ab\0cd", 5)}, "ab"},
        {{.name = "", .nameLength = 0}, ""}, // an empty name field
    };
    for (const Case& c : cases) {
        KrzFile krz;
        ASSERT_TRUE(krz.OpenBytes(KrzBuilder().Sample(c.object).Build()));
        ASSERT_EQ(krz.Entries().size(), 1u);
        EXPECT_EQ(krz.Entries()[0].name, c.name);
    }
}

TEST(KrzFile, ZeroLengthEndsTheListKeepingWhatWasFound) {
    KrzFile krz;
    // End() writes a zero length followed by four more bytes, so a complete block for "b" does
    // follow, but the walk must never reach it.
    ASSERT_TRUE(
        krz.OpenBytes(KrzBuilder().Sample({.name = "a"}).End().Sample({.name = "b"}).Build()));
    ASSERT_EQ(krz.Entries().size(), 1u);
    EXPECT_EQ(krz.Entries()[0].name, "a");
}

TEST(KrzFile, NotAPramFileIsReported) {
    std::string good = KrzBuilder().Sample({.name = "a"}).Build();
    std::string wrongMagic = good, shortFile = "PRA";
    wrongMagic[3] = 'X';
    // The three inputs are a wrong fourth letter, a file shorter than the magic itself, and no
    // bytes at all. Each must end in the same single message.
    for (const std::string& bytes : {wrongMagic, shortFile, std::string()}) {
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        KrzFile krz;
        EXPECT_FALSE(krz.OpenBytes(bytes));
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"File is not a Kurzweil PRAM file"});
        EXPECT_TRUE(krz.Entries().empty());
        EXPECT_FALSE(krz.Read(0));
    }
}

TEST(KrzFile, FileThatCannotBeOpenedIsReported) {
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    TempFolder folder;
    // The second path is the folder itself. Some systems let a folder be opened and fail only on
    // the first read, so both kinds of failure have to lead to the same message.
    for (std::string path : {folder.File("missing.krz"), folder.Path()}) {
        // One recorder serves both paths, so the first path's message has to go before the second
        // is checked.
        prompts.Clear();
        KrzFile krz;
        EXPECT_FALSE(krz.Open(path));
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error opening file " + path});
    }
}

TEST(KrzFile, OpensAFileOnDisk) {
    TempFolder folder;
    WriteFile(folder.File("bank.krz"),
              KrzBuilder().Sample({.name = "a", .audio = {5, -5}}).Build());
    KrzFile krz;
    ASSERT_TRUE(krz.Open(folder.File("bank.krz")));
    ASSERT_EQ(krz.Entries().size(), 1u);
    auto s = krz.Read(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->audio, (std::vector<int16_t>{5, -5}));
}

// Offsets, addresses and lengths that point outside the file or outside their block.
TEST(KrzFile, HostileFieldsNeverReadOutsideTheFile) {
    const std::vector<int16_t> audio(100, 7);
    struct Case {
        const char* what;
        std::string bytes;
        size_t entries;
        uint32_t frames, loopLength; // of entry 0 when listed
    };
    // Builds a file with one damaged sample. With the name "x" the block takes 10 + 2 + 88 + 2 =
    // 102 bytes, so the audio starts at 32 + 102 = 134 and its 100 frames end the file at 334.
    auto one = [&](KrzObjectSample s) {
        s.name = "x";
        if (s.audio.empty()) s.audio = audio;
        return KrzBuilder().Sample(s).Build();
    };
    std::string truncated = one({});
    // Cutting 40 bytes leaves 294 - 134 = 160 bytes of audio, which is 80 frames. The loop that
    // ran to the end shrinks with them.
    truncated.resize(truncated.size() - 40);
    // Audio is cut to what the file holds, and a loop start outside the sample gives a loop length
    // of 0. INT32_MIN has no positive counterpart in 32 bits, so negating it as an int32_t would
    // overflow; the entry must still be listed. In the name row the claimed block is long enough
    // for the name, so only the check against the file's size can reject it.
    const Case cases[] = {
        {"audio cut short by the end of the file", truncated, 1, 80, 80},
        {"start address past the end", one({.start = 1000000}), 1, 0, 0},
        {"end address before the start", one({.end = 0xffffffffu}), 1, 100, 100},
        {"loop start before the start", one({.loopStart = 0xfffffff0u}), 1, 100, 0},
        {"loop start past the end", one({.loopStart = 500}), 1, 100, 0},
        {"positive stored length", one({.storedLength = 200}), 0, 0, 0},
        // A block too short for its fields is still read where its fields lie; the walk then
        // goes on at the block's end (here into bytes that end the list).
        {"block shorter than its head", one({.storedLength = -4}), 1, 100, 100},
        {"block shorter than its name and header", one({.storedLength = -50}), 1, 100, 100},
        {"name running past the file", one({.storedLength = -70000, .nameLength = 65000}), 0, 0, 0},
        {"most negative stored length", one({.storedLength = INT32_MIN}), 1, 100, 100},
        {"data offset past the file", WithDataOffset(one({}), 1u << 20), 1, 0, 0},
        {"data offset beyond 2^31", WithDataOffset(one({}), 0x80000000u), 0, 0, 0},
        // The walk stops before the second block; the audio is read from offset 33 on.
        {"data offset inside the first block",
         WithDataOffset(
             KrzBuilder().Sample({.name = "x", .audio = audio}).Sample({.name = "y"}).Build(), 33),
         1, 100, 100},
    };
    for (const Case& c : cases) {
        KrzFile krz;
        // Opening succeeds in every row, even with nothing listed, because the magic is intact.
        // Damage shows up only in the entries and in what Read returns.
        EXPECT_TRUE(krz.OpenBytes(c.bytes)) << c.what;
        ASSERT_EQ(krz.Entries().size(), c.entries) << c.what;
        if (c.entries == 0) continue;
        auto s = krz.Read(0);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->frames, c.frames) << c.what;
        // The frame count must match the audio actually held, since code that trusts frames would
        // otherwise run past the array.
        EXPECT_EQ(s->audio.size(), c.frames) << c.what;
        EXPECT_EQ(s->loopLength, c.loopLength) << c.what;
    }
}

TEST(KrzImport, StereoDocumentBecomesMonoOfTheImportedLength) {
    CSampleDoc doc;
    FillDoc(doc, std::vector<int16_t>(40, 3), true);
    // An unusual pitch, so that the later check proves the import leaves this field alone while it
    // replaces the rate, loop, play range and view.
    doc.pitch = 261.5;
    UpdateSpy spy(doc);
    // The values after the audio are frames, loop start, loop length and rate. The loop covers 4 +
    // 6 = 10, the whole rest of the sample.
    KrzSample s{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 4, 6, 48000};
    ImportKrzSample(doc, s);
    EXPECT_FALSE(doc.stereo);
    EXPECT_EQ(doc.frames, 10u);
    EXPECT_EQ(doc.audio, s.audio);
    EXPECT_EQ(doc.sampleRate, 48000u);
    EXPECT_EQ(doc.pitch, 261.5);
    EXPECT_EQ(doc.loopStart, 4u);
    EXPECT_EQ(doc.loopLength, 6u);
    EXPECT_EQ(doc.playStart, 0u);
    EXPECT_EQ(doc.playLength, 10u);
    // The old document had 20 frames, so a view kept from before would reach past the 10 imported
    // ones.
    EXPECT_EQ(doc.viewStart, 0u);
    EXPECT_EQ(doc.viewLength, 10u);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(spy.hints.empty());
}

TEST(KrzImport, TooShortForALoopStillGivesAConsistentDocument) {
    for (uint32_t frames : {0u, 1u}) {
        CSampleDoc doc;
        FillDoc(doc, std::vector<int16_t>(40, 3), true);
        // The sample claims a loop over all its frames. With one frame that is a loop of length 1,
        // which the document must drop to 0 while still playing and showing the frame.
        KrzSample s{std::vector<int16_t>(frames, 5), frames, 0, frames, 44100};
        ImportKrzSample(doc, s);
        EXPECT_EQ(doc.frames, frames);
        EXPECT_EQ(doc.audio.size(), frames);
        EXPECT_EQ(doc.loopLength, 0u);
        EXPECT_EQ(doc.playLength, frames);
        EXPECT_EQ(doc.viewLength, frames);
    }
}

} // namespace
} // namespace hx::test
