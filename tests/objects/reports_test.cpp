// The patch report and the samples report: their texts byte for byte for small banks made
// here and for the default bank, the routing names, the crossfade lines, the attack times
// and the peak.
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/reports.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "objects/wav_file.h"
#include "platform/prompts.h"
#include "sampleops/pitch_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <vector>

namespace hx {
namespace {

using test::TempFolder;

// Builds small banks in memory and compares the report texts made from them, down to padding and
// line ends. The patch report tests fill a CPatchDoc through AddPatch and AddEntry, whose raw
// pointers let a test go on editing what it has added. The attack tests measure sample documents
// directly, while the SamplesReport fixture writes real WAV files to a temporary folder so that
// the report loads them itself. Tests on the default bank are skipped when it has not been built,
// and the last test covers writing a report to disk.
CLayerParams* AddEntry(CPatch& patch, const std::string& layer, int level) {
    CLayerParams* entry = patch.AddLayer();
    entry->layerName = layer;
    entry->level = level;
    return entry;
}

// The raw pointer is taken before the move, because the unique_ptr is null afterwards. Callers use
// it to edit the patch in place, so it must not be used once the document is gone.
CPatch* AddPatch(CPatchDoc& doc, int number, const std::string& name, int level) {
    auto patch = std::make_unique<CPatch>();
    patch->name = name;
    patch->level = level;
    CPatch* raw = patch.get();
    doc.SetPatch(number, std::move(patch));
    return raw;
}

TEST(PatchReport, TwoPatchesWithAnEmptyEntryAndEveryKindOfLine) {
    CPatchDoc doc;
    CPatch* piano = AddPatch(doc, 0, "Piano", -2);
    AddEntry(*piano, "Grand", 0); // the default envelope: one breakpoint at 0 ms, 0 dB
    CPatch* strings = AddPatch(doc, 5, "Slow Strings", 3);
    // An entry without a layer name prints nothing but keeps its position, which is why the next
    // entry appears as "LAYER 2".
    AddEntry(*strings, "", 0);
    CLayerParams* e = AddEntry(*strings, "Strings", -6);
    e->envelope.SetPoint(0, 0, -60);
    e->envelope.SetPoint(1, 1500, 0);
    // The time wraps as a signed 16-bit number: 40000 - 65536 = -25536, printed as -25.536 sec.
    e->envelope.SetPoint(2, 40000, -12); // read as -25536 ms
    // The linear mark belongs to the segment that starts at this breakpoint, so it is printed on
    // the line of breakpoint 0 and not on the next one.
    e->envelope.SetLinear(0, true);
    e->envelope.SetReleaseMs(250);
    CNoteOnRoutingItem* key = e->keyRoutings.Add();
    key->SetSource(2);
    key->SetDestination(3);
    // Segments are stored from 0 and printed from 1, so this one reads "Amp Env Level 2".
    key->SetSegment(1);
    key->SetCurvePoint(0, 0, -24);
    key->SetCurvePoint(1, 127, 5);
    // The report prints half the width, rounded down, as the radius: 21 gives 10.
    e->crossfade.Set(64, 21, CXfade::kExponential);
    CControllerRoutingItem* wheel = e->continuousRoutings.Add();
    wheel->SetSource(4);
    wheel->SetDestination(2);
    wheel->SetCurvePoint(0, -64, -100);
    wheel->SetCurvePoint(1, 63, 100);

    // Curve values are right-aligned in three characters, so 5 gets two extra spaces, while -100
    // needs four and pushes the rest of its line to the right.
    EXPECT_EQ(PatchReportText(doc), "000 Piano\r\n"
                                    "   Master Level: -2 dB\r\n"
                                    "   LAYER 1: Grand (0 dB)\r\n"
                                    "      Amplitude Envelope\r\n"
                                    "         0 dB @ 0.000 sec\r\n"
                                    "         Release length 0.000 sec\r\n"
                                    "      Key Routings\r\n"
                                    "      Continuous Routings\r\n"
                                    "005 Slow Strings\r\n"
                                    "   Master Level: 3 dB\r\n"
                                    "   LAYER 2: Strings (-6 dB)\r\n"
                                    "      Amplitude Envelope\r\n"
                                    "         -60 dB @ 0.000 sec (linear)\r\n"
                                    "         0 dB @ 1.500 sec\r\n"
                                    "         -12 dB @ -25.536 sec\r\n"
                                    "         Release length 0.250 sec\r\n"
                                    "      Key Routings\r\n"
                                    "         Velocity to Amp Env Level 2\r\n"
                                    "            -24 @ 0\r\n"
                                    "              5 @ 127\r\n"
                                    "      Crossfade (exponential) at 64, radius 10\r\n"
                                    "      Continuous Routings\r\n"
                                    "         Pitch Wheel to Pitch\r\n"
                                    "            -100 @ -64\r\n"
                                    "            100 @ 63\r\n");
}

TEST(PatchReport, NumbersAbove127AreNotListed) {
    CPatchDoc doc;
    // 128 is the first number past the listed range of 0 to 127. The result is an empty text,
    // without even a heading for the patch.
    AddPatch(doc, 128, "Hidden", 0);
    EXPECT_EQ(PatchReportText(doc), "");
}

TEST(PatchReport, CrossfadeLineByMethod) {
    const struct {
        int method;
        const char* line;
    } cases[] = {
        {0, "      Crossfade (inverse square) at 30, radius 4\r\n"},
        {1, "      Crossfade (exponential) at 30, radius 4\r\n"},
        {2, "      Crossfade (linear) at 30, radius 4\r\n"},
        {7, "      Crossfade (undefined method) at 30, radius 4\r\n"},
    };
    for (const auto& c : cases) {
        CPatchDoc doc;
        // A width of 9 gives radius 4, and a method number without a name still gets its line,
        // marked as undefined.
        AddEntry(*AddPatch(doc, 1, "P", 0), "L", 0)->crossfade.Set(30, 9, c.method);
        EXPECT_NE(PatchReportText(doc).find(c.line), std::string::npos) << c.method;
    }
    CPatchDoc none; // center 0: no crossfade line whatever the width
    AddEntry(*AddPatch(none, 1, "P", 0), "L", 0)->crossfade.Set(0, 9, 1);
    EXPECT_EQ(PatchReportText(none).find("Crossfade"), std::string::npos);
}

TEST(PatchReport, RoutingNames) {
    const struct {
        bool continuous;
        int source, destination, controller, segment;
        const char* line;
    } cases[] = {
        {false, 0, 0, 0, 0, "         Nothing (error) to Nowhere (error)\r\n"},
        {false, 1, 1, 0, 0, "         Note Number to Volume\r\n"},
        {false, 2, 4, 0, 2, "         Velocity to Amp Env Duration 3\r\n"},
        {false, 3, 5, 11, 0, "         Controller 11 to Amp Env Hold Level\r\n"},
        {false, 4, 6, 0, 0, "         Unknown source (error) to Amp Env Release Duration\r\n"},
        {false, 5, 7, 0, 0, "         Unknown source (error) to Unknown destination (error)\r\n"},
        {true, 4, 2, 0, 0, "         Pitch Wheel to Pitch\r\n"},
        {true, 5, 1, 0, 0, "         Channel Aftertouch to Volume\r\n"},
        {true, 3, 1, 7, 0, "         Controller 7 to Volume\r\n"},
        {true, 9, 1, 0, 0, "         Unknown source (error) to Volume\r\n"},
    };
    // The same source number can mean different things in the two lists: 4 is the pitch wheel for
    // a continuous routing but unknown for a key routing. The controller number shows only with
    // source 3, and the segment only with the level and duration destinations, counted from 1.
    for (const auto& c : cases) {
        CPatchDoc doc;
        CLayerParams* e = AddEntry(*AddPatch(doc, 1, "P", 0), "L", 0);
        // The two Add calls return pointers to different classes, so both are cast to the shared
        // base to give the conditional expression one type.
        CRoutingItem* item = c.continuous ? static_cast<CRoutingItem*>(e->continuousRoutings.Add())
                                          : static_cast<CRoutingItem*>(e->keyRoutings.Add());
        item->SetSource(c.source);
        item->SetDestination(c.destination);
        item->SetController(c.controller);
        item->SetSegment(c.segment);
        const std::string text = PatchReportText(doc);
        const size_t line = text.find(c.line);
        ASSERT_NE(line, std::string::npos) << c.line;
        const size_t heading = text.find(c.continuous ? "Continuous Routings" : "Key Routings");
        // The key heading is printed first, so a continuous routing listed under it would come
        // before its own heading and fail here.
        EXPECT_LT(heading, line) << "listed under the other heading: " << c.line;
        // A routing whose curve was never set still has one point, value 0 at 0, and it must
        // follow the routing's own line directly.
        EXPECT_NE(text.find(std::string(c.line) + "              0 @ 0\r\n"), std::string::npos);
    }
}

TEST(PatchReport, DefaultBankPianoBlock) {
    // The bank is looked for in the build folder, so a build without it skips the test instead of
    // failing.
    if (!std::filesystem::exists(std::string(HARMOLITH_BIN_DIR) + "/Hx.lay"))
        GTEST_SKIP() << "the default bank is not built in " << HARMOLITH_BIN_DIR;
    CPatchDoc doc;
    ASSERT_TRUE(doc.OpenDocument(std::string(HARMOLITH_BIN_DIR) + "/Hx.pat"));
    const std::string text = PatchReportText(doc);
    // Program 0: two piano layers, the first crossfading into the second at velocity 80.
    const std::string layer = "      Amplitude Envelope\r\n"
                              "         0 dB @ 0.000 sec\r\n"
                              "         -8 dB @ 1.500 sec\r\n"
                              "         -28 dB @ 9.000 sec\r\n"
                              "         Release length 0.400 sec\r\n"
                              "      Key Routings\r\n"
                              "         Velocity to Volume\r\n"
                              "            -24 @ 0\r\n"
                              "              0 @ 127\r\n"
                              "         Note Number to Amp Env Duration 1\r\n"
                              "            180 @ 0\r\n"
                              "            100 @ 60\r\n"
                              "             40 @ 127\r\n";
    // Only the first layer has a crossfade line. The closing "001 " proves that nothing else is
    // printed between the second layer and the next program.
    const std::string piano = "000 Acoustic Grand Piano\r\n"
                              "   Master Level: -9 dB\r\n"
                              "   LAYER 1: Piano Soft (0 dB)\r\n" +
                              layer +
                              "      Crossfade (inverse square) at 80, radius 20\r\n"
                              "      Continuous Routings\r\n"
                              "   LAYER 2: Piano Bright (0 dB)\r\n" +
                              layer + "      Continuous Routings\r\n" + "001 ";
    EXPECT_EQ(text.substr(0, piano.size()), piano);
    // Every program once, in order, and every line ends in CR LF.
    size_t at = 0;
    for (int n = 0; n < 128; ++n) {
        char number[8];
        // The leading newline ties the number to the start of a line, so digits inside a line
        // cannot match. Program 0 has no line before it and is taken to be at position 0. The
        // longest result, such as "\n127 ", needs 6 bytes with its terminator.
        std::snprintf(number, sizeof number, "\n%03d ", n);
        const size_t found = n == 0 ? 0 : text.find(number, at);
        ASSERT_NE(found, std::string::npos) << n;
        // Each search starts just past the previous match, so a program listed out of order is not
        // found.
        at = found + 1;
    }
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_EQ(text[i - 1], '\r') << "at byte " << i;
}

// ---- samples report

std::unique_ptr<CSampleDoc> Mono(std::vector<int16_t> audio, uint32_t rate = 1000) {
    // The frame count is read before the audio is moved away, since the vector no longer holds its
    // values after that. The play range is set to the whole sample, and a test that needs less
    // narrows it later.
    auto doc = std::make_unique<CSampleDoc>();
    const auto n = uint32_t(audio.size());
    doc->SetAudio(std::move(audio), n, rate);
    doc->SetPlayRange(0, n);
    return doc;
}

TEST(AttackTimes, ThresholdsFollowTheLevel) {
    const struct {
        int level;
        std::array<int64_t, 4> thresholds;
    } cases[] = {
        {0, {2047, 4095, 8191, 16383}},
        {6, {1023, 2047, 4095, 8191}},
        {-6, {4095, 8191, 16383, 32767}},
        {-12, {8191, 16383, 32767, 65534}}, // the last can never be reached
    };
    const auto doc = Mono({1, 2});
    // The thresholds depend on the level alone, so the two audio values are only filler. At level
    // 0 they are 32767 divided by 16, 8, 4 and 2, rounded down. Each 6 dB of level halves or
    // doubles them before rounding, so -6 dB gives 4095 for the first and not 2 * 2047 = 4094.
    for (const auto& c : cases)
        EXPECT_EQ(MeasureAttack(*doc, c.level).thresholds, c.thresholds);
}

TEST(AttackTimes, AJumpFromSilenceReachesOneThresholdPerValue) {
    const auto doc = Mono({0, 0, 0, 32767, 32767, 32767, 32767, 32767});
    const AttackFigures fig = MeasureAttack(*doc, 0);
    EXPECT_EQ(fig.reached, 4);
    // The value at index 3 is already above all four thresholds, but one value can pass only one
    // of them. The following three values take the rest, hence 3, 4, 5, 6.
    EXPECT_EQ(fig.frames, (std::array<uint32_t, 4>{3, 4, 5, 6}));
    EXPECT_EQ(fig.peak, 32767);
}

TEST(AttackTimes, ValuesMustExceedTheThresholdAndStereoCountsFrames) {
    // Equal to the first threshold does not reach it; frames are value index / channels.
    CSampleDoc doc;
    // Index 3 (2048) passes 2047, index 4 (5000) passes 4095, index 5 (-9000) passes 8191 by its
    // magnitude and index 7 (-20000) passes 16383. Halved for two channels, these are frames 1, 2,
    // 2 and 3.
    doc.SetAudio({2047, 0, 0, 2048, 5000, -9000, 0, -20000, 0, 0}, 5, 1000);
    doc.stereo = true;
    doc.SetPlayRange(0, 5);
    const AttackFigures fig = MeasureAttack(doc, 0);
    EXPECT_EQ(fig.reached, 4);
    EXPECT_EQ(fig.frames, (std::array<uint32_t, 4>{1, 2, 2, 3}));
    EXPECT_EQ(fig.peak, 20000);
}

TEST(AttackTimes, FullScaleNegativeIsTheLoudestAndOnlyThePlayRangeCounts) {
    const auto doc = Mono({32767, 0, -32768, 100, 0});
    doc->SetPlayRange(1, 3);
    const AttackFigures fig = MeasureAttack(*doc, 0);
    // The magnitude of -32768 does not fit in 16 signed bits, so the peak has to be held in a
    // wider type. The 32767 at index 0 lies before the play range and is ignored.
    EXPECT_EQ(fig.peak, 32768);
    // The loud value passes the first threshold only, and the 100 after it is too small for the
    // second.
    EXPECT_EQ(fig.reached, 1);
    EXPECT_EQ(fig.frames[0], 1u); // counted from the play start
}

// Gives each test its own folder, layer document and prompt recorder. A test writes WAV files with
// AddWav, registers them with Add and compares the text from Report. The two steps are separate,
// so a sample can also point to a file that was never written.
class SamplesReport : public ::testing::Test {
protected:
    // The audio is interleaved, so the frame count is the number of values divided by the
    // channels: six stereo values make three frames.
    std::string AddWav(const std::string& file, uint16_t channels, uint32_t rate,
                       const WavMarkers& m, const std::vector<int16_t>& audio) {
        const std::string path = folder_.File(file);
        test::WriteFile(
            path, WavFileBytes(channels, rate, m, audio.data(), uint32_t(audio.size() / channels)));
        return path;
    }
    CSample* Add(const std::string& name, const std::string& path, int level) {
        auto s = std::make_unique<CSample>();
        s->path = path;
        s->level = level;
        return doc_.AddSample(name, std::move(s));
    }
    std::string Report(std::vector<ReportSample> samples) {
        return SamplesReportText(std::move(samples), doc_, &PitchText);
    }

    TempFolder folder_;
    CLayerDoc doc_;
    RecordingPrompts prompts_;
    // Has to stay below prompts_, because members are built in order of declaration and destroyed
    // in reverse. The recorder therefore exists for as long as it is installed.
    ScopedPrompts installed_{prompts_};
};

TEST_F(SamplesReport, EntriesSortedIgnoringCaseWithTheirFigures) {
    // Eight frames at 4 Hz last 2.00 s, and the loop end is start plus length, 2 + 5 = 7. The jump
    // at frame 3 gives 3/4 = 0.750 s for the first attack time, and each later one comes a frame,
    // or 0.250 s, after it.
    WavMarkers m;
    m.pitch = 440.0;
    m.playStart = 0;
    m.playLength = 8;
    m.loopStart = 2;
    m.loopLength = 5;
    const std::string a = AddWav("a.wav", 1, 4, m, {0, 0, 0, 32767, 32767, 32767, 32767, 0});
    // Length counts the play range (2 frames) but Time the whole file: 3 frames at 2 Hz make 1.50
    // s. In the play range only -32768 is loud, at its frame 1, so the first attack time is 0.500
    // and the unreached ones print as 0.000. A pitch of 0 leaves the pitch text empty.
    WavMarkers s;
    s.pitch = 0.0;
    s.playStart = 1;
    s.playLength = 2;
    const std::string b = AddWav("b.wav", 2, 2, s, {9, 9, 0, 0, -32768, 3});
    Add("beta", b, -6);
    Add("Alpha", a, 0);
    // The names are added out of order, and a plain byte sort would put "Gone" before "beta", so
    // the expected order holds only when case is ignored.
    Add("Gone", folder_.File("missing.wav"), 0);

    const std::string text = Report(AllReportSamples(doc_));
    const std::string expected =
        "Alpha                          (" + a +
        ")\r\n"
        "  Pitch:A 4 +0.00  Stereo:N  Length:0000008  Time:2.00  Level:0\r\n"
        "  Attack (-24/-18/-12/-6dB): 0.750/1.000/1.250/1.500\r\n"
        "  Max amplitude: 100.00  Loop from 2 to 7\r\n"
        "\r\n"
        "beta                           (" +
        b +
        ")\r\n"
        "  Pitch:  Stereo:Y  Length:0000002  Time:1.50  Level:-6\r\n"
        "  Attack (-24/-18/-12/-6dB): 0.500/0.000/0.000/0.000\r\n"
        "  Max amplitude: 100.00  Loop from 0 to 0\r\n"
        "\r\n"
        "*** Error loading sample doc for Gone\r\n"
        "    " +
        folder_.File("missing.wav") + " could not be opened\r\n\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(prompts_.Entries().empty()) << "the loader's own message is shown";
}

TEST_F(SamplesReport, CurrentLayerListsEachRunOfASampleOnce) {
    CSample* a = Add("a", "a.wav", 0);
    CSample* b = Add("b", "b.wav", 0);
    CLayer layer;
    // Three neighbouring keys with the same sample make one entry. Only neighbouring runs are
    // merged, so the sample's return at key 30 is listed again.
    for (int k = 10; k < 13; ++k)
        layer.Map(k, a);
    layer.Map(20, b);
    layer.Map(30, a); // a run of its own
    const std::vector<ReportSample> samples = LayerReportSamples(layer);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].sample, a);
    EXPECT_EQ(samples[1].sample, b);
    EXPECT_EQ(samples[2].sample, a);
    // The name is the one the sample was added under, not its file name "a.wav".
    EXPECT_EQ(samples[2].name, "a");
}

TEST_F(SamplesReport, NameWiderThanItsColumnAndLongNumbers) {
    WavMarkers m;
    m.pitch = 880.0;
    const std::string p = AddWav("c.wav", 1, 44100, m, std::vector<int16_t>(100, 0));
    Add("a_name_longer_than_thirty_characters", p, 90);
    // The name column is 30 characters wide and followed by a space. This name has 36, so it is
    // printed in full and just moves the path along. Without play markers the length is the whole
    // file, and 100 frames at 44100 Hz round to 0.00 s.
    EXPECT_EQ(Report(AllReportSamples(doc_)),
              "a_name_longer_than_thirty_characters (" + p +
                  ")\r\n"
                  "  Pitch:A 5 +0.00  Stereo:N  Length:0000100  Time:0.00  Level:90\r\n"
                  "  Attack (-24/-18/-12/-6dB): 0.000/0.000/0.000/0.000\r\n"
                  "  Max amplitude: 0.00  Loop from 0 to 0\r\n\r\n");
}

TEST_F(SamplesReport, DefaultBankListsEverySampleWithItsPitch) {
    if (!std::filesystem::exists(std::string(HARMOLITH_BIN_DIR) + "/Hx.lay"))
        GTEST_SKIP() << "the default bank is not built in " << HARMOLITH_BIN_DIR;
    CLayerDoc bank;
    ASSERT_TRUE(bank.OpenDocument(std::string(HARMOLITH_BIN_DIR) + "/Hx.lay"));
    // The bank just opened is passed here, not the fixture's own document, since the samples
    // belong to it. Paths are printed as the bank stores them, relative to it.
    const std::string text = SamplesReportText(AllReportSamples(bank), bank, &PitchText);
    EXPECT_EQ(text.find("*** Error"), std::string::npos);
    EXPECT_TRUE(prompts_.Entries().empty());
    // The bass sample of key 6 (F sharp of octave -1) comes first and plays 2.5 s at 44100 Hz.
    const std::string first = "bass_006                       (samples/bass_006.wav)\r\n"
                              "  Pitch:F#-1 +0.05  Stereo:N  Length:0044100  Time:1.00  "
                              "Level:0\r\n  Attack";
    // The compared text stops at "Attack", so the measured figures of the first sample are left
    // open.
    EXPECT_EQ(text.substr(0, first.size()), first);
    // Each block ends with an empty line, so counting CR LF CR LF counts the samples. A block for
    // a failed load ends the same way, which is why the text is first searched for "*** Error".
    size_t blocks = 0;
    for (size_t at = text.find("\r\n\r\n"); at != std::string::npos;
         at = text.find("\r\n\r\n", at + 4))
        ++blocks;
    EXPECT_EQ(blocks, bank.Samples().size());
}

TEST(ReportFile, WrittenWholeOrNotAtAll) {
    TempFolder folder;
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    EXPECT_TRUE(WriteReportFile(folder.File("SAMPLES.TXT"), "SAMPLES.TXT", "a\r\nb\r\n"));
    // The bytes must come back unchanged, so the file may not be written in a mode that translates
    // line ends.
    EXPECT_EQ(test::ReadFile(folder.File("SAMPLES.TXT")), "a\r\nb\r\n");
    // The folder "no/such" does not exist, so the file cannot be opened and the call returns
    // false.
    EXPECT_FALSE(WriteReportFile(folder.File("no/such/SAMPLES.TXT"), "SAMPLES.TXT", "x"));
    // The message uses the short name from the second argument, not the full path. It is the only
    // text recorded, so the successful write before it showed nothing.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error opening output file SAMPLES.TXT"});
}

} // namespace
} // namespace hx
