// The SoundFont 2 reader: the tables of a sound file, its sample audio, and the message for
// each kind of damage.
#include "objects/sf2_file.h"
#include "temp_folder.h"
#include "tests/objects/sf2_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace hx::test {
namespace {

// Builds small SoundFont banks in memory with Sf2Builder, opens them with Sf2File and compares
// what the reader returns with what went in. The tests that need a bank start from the one made
// here: two samples, one instrument whose first zone names no sample, and two presets that both
// play that instrument. The expected numbers in the tests come from it, so a change here has to be
// followed there. Damage is done either to the builder before Build() or to the finished bytes
// after it, and the reader's result and error text are then checked.
Sf2Builder TwoPresets() {
    Sf2Builder b;
    // The loop points count from the sample's own first frame here, while the reader reports them
    // as positions in the whole sample data.
    b.Add(Sf2Builder::Sample{.name = "Sine",
                             .audio = {0, 100, 200, 300, 400, 500, 600, 700},
                             .loopStart = 2,
                             .loopEnd = 6,
                             .rate = 22050,
                             .rootKey = 69,
                             .correction = -7});
    b.Add(Sf2Builder::Sample{.name = "Click", .audio = {9, -9, 9}, .type = 1});
    // The first zone holds just an attenuation; the other two split the keyboard at key 60, keys 0
    // to 59 playing sample 0 and 60 to 127 sample 1.
    b.Add(
        Sf2Builder::Instrument{"Keys",
                               {Sf2Builder::Zone().Gen(kSf2Attenuation, 30),
                                Sf2Builder::Zone().Range(kSf2KeyRange, 0, 59).Gen(kSf2SampleId, 0),
                                Sf2Builder::Zone()
                                    .Range(kSf2KeyRange, 60, 127)
                                    .Mod({0x0502, kSf2Attenuation, 480, 0, 0})
                                    .Gen(kSf2SampleId, 1)}});
    b.Add(Sf2Builder::Preset{"Piano", 3, 0, {Sf2Builder::InstrumentZone(0)}});
    b.Add(Sf2Builder::Preset{
        "Kit", 0, 128, {Sf2Builder::Zone().Gen(kSf2Pan, -200), Sf2Builder::InstrumentZone(0)}});
    return b;
}

TEST(Sf2File, ReadsTheTablesAndTheAudio) {
    Sf2File sf;
    // ASSERT ends the test at once if the bank doesn't open, since the lines below index into its
    // tables.
    ASSERT_TRUE(sf.OpenBytes(TwoPresets().Build(), "test.sf2")) << sf.Error();
    EXPECT_EQ(sf.BankName(), "Test bank");
    ASSERT_EQ(sf.Presets().size(), 2u);
    EXPECT_EQ(sf.Presets()[0].name, "Piano");
    EXPECT_EQ(sf.Presets()[0].program, 3);
    EXPECT_EQ(sf.Presets()[1].bank, 128);
    // The argument is the preset's place in Presets(), not its program number: 1 is "Kit", whose
    // program is 0.
    const std::vector<Sf2Zone> kit = sf.PresetZones(1);
    ASSERT_EQ(kit.size(), 2u);
    EXPECT_EQ(kit[0].Get(kSf2Pan, 0), -200);
    EXPECT_FALSE(kit[0].Has(kSf2Instrument));
    // The fallback is -1 because 0 is a valid instrument index; a missing generator would
    // otherwise pass for instrument 0.
    EXPECT_EQ(kit[1].Get(kSf2Instrument, -1), 0);

    const std::vector<Sf2Zone> keys = sf.InstrumentZones(0);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Get(kSf2Attenuation, 0), 30);
    EXPECT_EQ(keys[1].RangeLow(kSf2KeyRange), 0);
    EXPECT_EQ(keys[1].RangeHigh(kSf2KeyRange), 59);
    EXPECT_EQ(keys[2].RangeLow(kSf2KeyRange), 60);
    EXPECT_EQ(keys[2].RangeLow(kSf2VelRange), 0); // not given: the whole range
    EXPECT_EQ(keys[2].RangeHigh(kSf2VelRange), 127);
    ASSERT_EQ(keys[2].modulators.size(), 1u);
    EXPECT_EQ(keys[2].modulators[0].amount, 480);
    // The modulator was given to the last zone, so a zone next to it must not pick it up.
    EXPECT_TRUE(keys[1].modulators.empty());

    ASSERT_EQ(sf.Samples().size(), 2u);
    const Sf2SampleHeader& sine = sf.Samples()[0];
    EXPECT_EQ(sine.name, "Sine");
    // Header positions are frames from the start of all sample data, so lengths and loop points
    // are compared after subtracting start.
    EXPECT_EQ(sine.end - sine.start, 8u);
    EXPECT_EQ(sine.loopStart - sine.start, 2u);
    EXPECT_EQ(sine.loopEnd - sine.start, 6u);
    EXPECT_EQ(sine.rate, 22050u);
    EXPECT_EQ(sine.rootKey, 69);
    EXPECT_EQ(sine.correction, -7);
    const Sf2SampleHeader& click = sf.Samples()[1];
    EXPECT_EQ(click.start, 8u + 46u); // each sample is followed by 46 frames of silence
    std::vector<int16_t> audio;
    ASSERT_TRUE(sf.ReadFrames(click.start, 3, audio));
    EXPECT_EQ(audio, (std::vector<int16_t>{9, -9, 9}));
    // Starts on the last frame and asks for two, one more than there is; the read is refused, not
    // shortened.
    EXPECT_FALSE(sf.ReadFrames(sf.SampleFrames() - 1, 2, audio));
    // Reading nothing is allowed even at the position just after the last frame.
    EXPECT_TRUE(sf.ReadFrames(sf.SampleFrames(), 0, audio));
}

TEST(Sf2File, OpensFromDisk) {
    TempFolder folder;
    WriteFile(folder.File("bank.sf2"), TwoPresets().Build());
    Sf2File sf;
    ASSERT_TRUE(sf.Open(folder.File("bank.sf2"))) << sf.Error();
    std::vector<int16_t> audio;
    // Starts one frame into "Sine", so the first value, 0, is skipped and 100 and 200 follow.
    ASSERT_TRUE(sf.ReadFrames(sf.Samples()[0].start + 1, 2, audio));
    EXPECT_EQ(audio, (std::vector<int16_t>{100, 200}));
    // Reuses the object that holds an open bank: a failed Open must also drop the earlier tables,
    // which the empty preset list below shows.
    EXPECT_FALSE(sf.Open(folder.File("missing.sf2")));
    EXPECT_EQ(sf.Error(), folder.File("missing.sf2") + ": cannot be opened");
    EXPECT_TRUE(sf.Presets().empty());
}

// Overwrites a little-endian number in place, lowest byte first: 99 in 2 bytes becomes 63 00 in
// hex. The file keeps its length, and offset + bytes must not pass its end, because the index
// isn't checked.
void PutAt(std::string& file, size_t offset, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        file[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// One row of the damage table. In each row one of the two steps does the damage and the other does
// nothing.
struct Damage {
    const char* what;
    // The loop calls both functions without testing them, so neither may be left empty: calling an
    // empty std::function throws.
    std::function<void(Sf2Builder&)> edit;       // before building
    std::function<void(std::string&)> editBytes; // after building
    // The text after the "test.sf2: " prefix, which the loop adds.
    const char* message;
};

TEST(Sf2File, RefusesDamagedFilesWithTheirMessage) {
    const auto none = [](Sf2Builder&) {};
    const auto asIs = [](std::string&) {};
    // The byte edits find a chunk by its id, skip the 8 bytes of id and size, and then add the
    // offset of a field in a record. With "phdr", + 8 + 24 is the first preset's zone index, set
    // to 99 where only a few zones exist. With "pbag", + 8 + 4 is the second zone's first
    // generator, set to 40 so that the zone after it starts lower.
    const Damage cases[] = {
        {"another RIFF form", none, [](std::string& f) { f.replace(8, 4, "WAVE"); },
         "is not a SoundFont 2 file"},
        {"too short for a header", none, [](std::string& f) { f.resize(10); },
         "is not a SoundFont 2 file"},
        {"cut short", none, [](std::string& f) { f.resize(f.size() - 10); },
         "is cut short: the file ends inside its RIFF chunk"},
        {"a list past the RIFF chunk", none,
         [](std::string& f) { PutAt(f, 4, uint32_t(f.size() - 8 - 20), 4); },
         "is cut short: the chunk \"LIST\" runs past the end of the file"},
        {"a chunk past its list", none,
         [](std::string& f) {
             const size_t at = Sf2Builder::ChunkAt(f, "smpl");
             // The mask keeps a size byte above 127 from turning negative where char is signed.
             // 103 frames (8 + 46 + 3 + 46) are 206 bytes, so the stated size becomes 1206, far
             // past the end of the list.
             PutAt(f, at + 4, uint32_t(f[at + 4] & 0xFF) + 1000, 4);
         },
         "is damaged: the chunk \"smpl\" runs past the end of its list"},
        {"no preset data", none,
         [](std::string& f) { f.replace(Sf2Builder::ChunkAt(f, "pdta"), 4, "pdtx"); },
         "has no preset data (the \"pdta\" list)"},
        {"no sample data", none,
         [](std::string& f) { f.replace(Sf2Builder::ChunkAt(f, "smpl"), 4, "smpX"); },
         "has no sample data (the \"smpl\" chunk)"},
        {"no sample headers", none,
         [](std::string& f) { f.replace(Sf2Builder::ChunkAt(f, "shdr"), 4, "shdX"); },
         "has no \"shdr\" chunk"},
        {"a broken record", [](Sf2Builder& b) { b.replace["pgen"] = std::string(6, '\0'); }, asIs,
         "is damaged: the \"pgen\" chunk is not a whole number of 4-byte records"},
        {"no closing record", [](Sf2Builder& b) { b.replace["inst"] = ""; }, asIs,
         "is damaged: the \"inst\" chunk lacks its closing record"},
        {"a preset past its zones", none,
         [](std::string& f) { PutAt(f, Sf2Builder::ChunkAt(f, "phdr") + 8 + 24, 99, 2); },
         "is damaged: a preset refers to zones outside the \"pbag\" chunk"},
        {"zones that run backwards", none,
         [](std::string& f) { PutAt(f, Sf2Builder::ChunkAt(f, "pbag") + 8 + 4, 40, 2); },
         "is damaged: a preset zone refers to records outside the \"pgen\" or \"pmod\" chunk"},
        {"an instrument zone past its generators", none,
         [](std::string& f) { PutAt(f, Sf2Builder::ChunkAt(f, "ibag") + 8 + 2, 50, 2); },
         "is damaged: an instrument zone refers to records outside the \"igen\" or \"imod\" "
         "chunk"},
        {"a missing instrument",
         [](Sf2Builder& b) { b.presets[0].zones[0] = Sf2Builder::InstrumentZone(5); }, asIs,
         "is damaged: a preset zone names instrument 5, which does not exist"},
        {"a missing sample",
         [](Sf2Builder& b) { b.instruments[0].zones[1] = Sf2Builder::SampleZone(7); }, asIs,
         "is damaged: an instrument zone names sample 7, which does not exist"},
        {"a sample past the data", none,
         [](std::string& f) { PutAt(f, Sf2Builder::ChunkAt(f, "shdr") + 8 + 24, 5000, 4); },
         "is damaged: the sample \"Sine\" lies outside the sample data"},
        {"SoundFont 3", [](Sf2Builder& b) { b.version = 3; }, asIs,
         "holds compressed samples (SoundFont 3), which cannot be imported"},
        {"compressed samples", [](Sf2Builder& b) { b.samples[1].type = 0x11; }, asIs,
         "holds compressed samples (SoundFont 3), which cannot be imported"},
        {"another version", [](Sf2Builder& b) { b.version = 1; }, asIs,
         "is SoundFont version 1, not 2"},
    };
    for (const Damage& c : cases) {
        // A fresh bank for each row, so that damage doesn't add up from one row to the next.
        Sf2Builder b = TwoPresets();
        c.edit(b);
        std::string bytes = b.Build();
        c.editBytes(bytes);
        Sf2File sf;
        EXPECT_FALSE(sf.OpenBytes(bytes, "test.sf2")) << c.what;
        EXPECT_EQ(sf.Error(), std::string("test.sf2: ") + c.message) << c.what;
        // No table may stay filled after a refusal, even when the damage is found late, as with a
        // sample that lies outside the data.
        EXPECT_TRUE(sf.Presets().empty() && sf.Samples().empty()) << c.what;
    }
}

TEST(Sf2File, AcceptsChunksItDoesNotKnowAndOddSizes) {
    Sf2Builder b = TwoPresets();
    b.bankName = "Odd"; // "Odd\0" is even; make it odd with another byte
    b.bankName += "!";
    std::string f = b.Build();
    // An unknown chunk at the end of the RIFF chunk, with an odd size and its pad byte.
    f += "junk";
    // The explicit length of 8 is needed because the text contains zero bytes: 4 for the size (3),
    // 3 for the body and 1 for the pad.
    f += std::string("\x03\0\0\0abc\0", 8);
    // The RIFF size has to grow with the file, or the new chunk would lie outside the RIFF chunk.
    // The 8 bytes of its own id and size aren't counted.
    PutAt(f, 4, uint32_t(f.size() - 8), 4);
    Sf2File sf;
    ASSERT_TRUE(sf.OpenBytes(f, "odd.sf2")) << sf.Error();
    EXPECT_EQ(sf.BankName(), "Odd!");
    EXPECT_EQ(sf.Presets().size(), 2u);
}

} // namespace
} // namespace hx::test
