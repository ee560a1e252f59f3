// harmolith report, reparent and audition layer: the report bytes on stdout and in a file,
// the reparented layer file and its questions, and the audition WAV file of one key.
#include "cli_run.h"
#include "temp_folder.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/wav_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace hx::test {
namespace {

// Held as a std::string so that a file name can be appended with +, as in kBin + "/Hx.pat".
const std::string kBin = HARMOLITH_BIN_DIR;

// Googletest builds a new fixture for each test, so every test gets its own temporary folder and
// its own bank.lay. A test may therefore overwrite the layer file without disturbing the others.
class ReportCli : public ::testing::Test {
protected:
    // A layer file "bank.lay" with samples "Lo" (lo.wav, 8 frames at 8000 Hz, pitch 440,
    // loop 2 + 4) and "Hi" (hi.wav, missing), layer "Keys" mapping 60, 69 and 81 to Lo and 61
    // to Hi, and the empty layer "None".
    void SetUp() override {
        // The values rise by 100 a frame, so a value names the frame it came from: 200 is frame 2.
        // The audition test relies on this to see which frames were taken.
        std::vector<int16_t> audio = {0, 100, 200, 300, 400, 500, 600, 700};
        WavMarkers m;
        m.pitch = 440.0;
        m.playLength = 8;
        m.loopStart = 2;
        m.loopLength = 4;
        // Only lo.wav is written. The path of "Hi" points at a file that does not exist, which the
        // report and audition tests use as their unreadable sample.
        WriteFile(folder_.File("lo.wav"), WavFileBytes(1, 8000, m, audio.data(), 8));
        CLayerDoc doc;
        // The samples must be in the document before the layer is filled, because Map takes the
        // pointers that Add returns.
        CSample* lo = Add(doc, "Lo", folder_.File("lo.wav"));
        CSample* hi = Add(doc, "Hi", folder_.File("hi.wav"));
        auto layer = std::make_unique<CLayer>();
        layer->Map(60, lo);
        layer->Map(61, hi);
        layer->Map(69, lo);
        layer->Map(81, lo);
        doc.SetLayer("Keys", std::move(layer));
        doc.SetLayer("None", std::make_unique<CLayer>());
        // A fatal failure in SetUp keeps the test body from running, so no test works on a layer
        // file that was not saved.
        ASSERT_TRUE(doc.SaveFile(folder_.File("bank.lay")));
    }
    // Ownership of the sample passes to the document; the returned pointer is only for mapping
    // keys. Nothing but the path is set here, so pitch, length and loop in the reports have to
    // come from the WAV file.
    static CSample* Add(CLayerDoc& doc, const std::string& name, const std::string& path) {
        auto s = std::make_unique<CSample>();
        s->path = path;
        return doc.AddSample(name, std::move(s));
    }
    std::string Lay() const { return folder_.File("bank.lay"); }

    TempFolder folder_;
};

TEST_F(ReportCli, PatchReportOnStdoutAndInAFile) {
    CPatchDoc doc;
    // Only the name, the level and one layer name are set. The other figures in the expected text,
    // such as the layer's 0 dB and the 0.000 sec times, are the defaults of a new patch and layer.
    auto patch = std::make_unique<CPatch>();
    patch->name = "Lead";
    patch->level = -4;
    patch->AddLayer()->layerName = "Saw";
    doc.SetPatch(7, std::move(patch));
    ASSERT_TRUE(doc.SaveFile(folder_.File("bank.pat")));
    // Patch number 7 is padded to three digits and layers count from 1. Lines end in CR LF, and
    // the two routing headings are printed even with nothing under them.
    const std::string expected = "007 Lead\r\n"
                                 "   Master Level: -4 dB\r\n"
                                 "   LAYER 1: Saw (0 dB)\r\n"
                                 "      Amplitude Envelope\r\n"
                                 "         0 dB @ 0.000 sec\r\n"
                                 "         Release length 0.000 sec\r\n"
                                 "      Key Routings\r\n"
                                 "      Continuous Routings\r\n";
    const CliResult out = RunCli({"report", "patches", folder_.File("bank.pat")});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, expected);
    // With -o the same bytes go to the file and stdout stays empty.
    const CliResult file =
        RunCli({"report", "patches", folder_.File("bank.pat"), "-o", folder_.File("P.TXT")});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, "");
    EXPECT_EQ(ReadFile(folder_.File("P.TXT")), expected);
}

TEST_F(ReportCli, DefaultBankPatchReportStartsWithThePiano) {
    if (!std::filesystem::exists(std::string(HARMOLITH_BIN_DIR) + "/Hx.lay"))
        GTEST_SKIP() << "the default bank is not built in " << HARMOLITH_BIN_DIR;
    const CliResult out = RunCli({"report", "patches", kBin + "/Hx.pat"});
    EXPECT_EQ(out.status, 0) << out.err;
    // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
    // with" check. The rest of the report is left open.
    EXPECT_EQ(out.out.rfind("000 Acoustic Grand Piano\r\n   Master Level: -9 dB\r\n", 0), 0u);
}

TEST_F(ReportCli, SamplesReportOfAllAndOfOneLayer) {
    const std::string lo = folder_.File("lo.wav");
    const std::string hi = folder_.File("hi.wav");
    // The figures follow from lo.wav: 440 Hz is A 4 +0.00, 8 frames at 8000 Hz last 0.001 sec and
    // print as 0.00, the peak of 700 is 2.14 percent of full scale, and the loop of 2 + 4 ends at
    // 6.
    const std::string loBlock = "Lo                             (" + lo +
                                ")\r\n"
                                "  Pitch:A 4 +0.00  Stereo:N  Length:0000008  Time:0.00  "
                                "Level:0\r\n"
                                "  Attack (-24/-18/-12/-6dB): 0.000/0.000/0.000/0.000\r\n"
                                "  Max amplitude: 2.14  Loop from 2 to 6\r\n\r\n";
    const std::string hiBlock =
        "*** Error loading sample doc for Hi\r\n    " + hi + " could not be opened\r\n\r\n";
    const CliResult all = RunCli({"report", "samples", Lay()});
    // A sample that cannot be opened does not fail the report: the status stays 0, an error block
    // goes into the report and the loader's message goes to stderr.
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, hiBlock + loBlock);
    EXPECT_NE(all.err.find("Error opening file"), std::string::npos) << "the loader's message";
    // Keys 60, 61 and 69: Lo, Hi, then Lo again as a run of its own.
    const CliResult keys = RunCli({"report", "samples", Lay(), "--layer", "Keys"});
    // The error block comes first although Hi is on the second mapped key. Key 81 adds no third Lo
    // block, since it follows 69 with the same sample and belongs to that run.
    EXPECT_EQ(keys.out, hiBlock + loBlock + loBlock);
    // An empty layer is a valid request that prints nothing, while an unknown layer name ends with
    // status 1 and is named in the message.
    const CliResult none = RunCli({"report", "samples", Lay(), "--layer", "None"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    const CliResult missing = RunCli({"report", "samples", Lay(), "--layer", "Nope"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Nope"), std::string::npos);
}

TEST_F(ReportCli, ReportFileThatCannotBeWritten) {
    // The folders no/such do not exist and are not created for the output, so opening the file
    // fails.
    const CliResult r =
        RunCli({"report", "samples", Lay(), "-o", folder_.File("no/such/SAMPLES.TXT")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error opening output file"), std::string::npos) << r.err;
}

TEST_F(ReportCli, ReparentSavesTheFileAndPrintsTheCount) {
    const std::string root = folder_.Path();
    const std::string moved = folder_.File("moved");
    std::filesystem::create_directory(moved);
    // The target folder was created above, so no question is asked. No sample file is in it: the
    // command changes the paths stored in the layer file and does not need the samples to be
    // there.
    const CliResult r = RunCli({"reparent", Lay(), "--old-root", root, "--new-root", moved, "-o",
                                folder_.File("out.lay")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count is of samples, not keys: four keys are mapped, but they share two samples. Hi
    // counts too, although its file is missing.
    EXPECT_EQ(r.out, "2 pointers (out of 2 total) were modified.\n");
    CLayerDoc out;
    ASSERT_TRUE(out.OpenDocument(folder_.File("out.lay")));
    EXPECT_EQ(out.FindSample("Lo")->path, moved + "/lo.wav");
    EXPECT_EQ(out.FindLayer("Keys", false)->keyMap.size(), 4u);
    CLayerDoc original; // untouched with -o
    ASSERT_TRUE(original.OpenDocument(Lay()));
    EXPECT_EQ(original.FindSample("Lo")->path, folder_.File("lo.wav"));
}

TEST_F(ReportCli, ReparentToAMissingFolderAsksFirst) {
    // The bytes are kept so that the refused run can be shown to have left the file alone. That
    // run has to come first, because the one with --yes saves over the same file.
    const std::string before = ReadFile(Lay());
    const std::vector<std::string> args = {"reparent",     Lay(),        "--old-root",
                                           folder_.Path(), "--new-root", "/no/such/folder"};
    const CliResult no = RunCli(args);
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.err.find("Warning: the new directory does not exist.  Continue?"),
              std::string::npos)
        << no.err;
    EXPECT_EQ(no.out, "");
    EXPECT_EQ(ReadFile(Lay()), before);

    std::vector<std::string> yes = args;
    yes.push_back("--yes");
    const CliResult r = RunCli(yes);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 pointers (out of 2 total) were modified.\n");
    CLayerDoc saved; // over the file itself
    ASSERT_TRUE(saved.OpenDocument(Lay()));
    EXPECT_EQ(saved.FindSample("Hi")->path, "/no/such/folder/hi.wav");
}

TEST_F(ReportCli, ReparentWithAnEmptyOldRootPrefixesEveryPath) {
    const CliResult r = RunCli({"reparent", Lay(), "--old-root", "", "--new-root", "/x", "--yes",
                                "-o", folder_.File("out.lay")});
    EXPECT_EQ(r.status, 0) << r.err;
    CLayerDoc saved;
    ASSERT_TRUE(saved.OpenDocument(folder_.File("out.lay")));
    // Nothing is cut from the stored path: /x goes straight in front of it, with no separator
    // added.
    EXPECT_EQ(saved.FindSample("Lo")->path, "/x" + folder_.File("lo.wav"));
}

TEST_F(ReportCli, AuditionLayerWritesTheKeysRendition) {
    // Key 69 is the sample's own pitch; key 81, an octave above, takes every other frame.
    const struct {
        const char* key;
        std::vector<int16_t> audio;
        uint32_t loopStart, loopLength;
    } cases[] = {
        {"69", {0, 100, 200, 300, 400, 500, 600}, 2, 4},
        {"81", {0, 200, 400}, 1, 2},
    };
    for (const auto& c : cases) {
        // Each key gets a file of its own, so the result of one case cannot pass for that of the
        // next.
        const std::string wav = folder_.File(std::string("key") + c.key + ".wav");
        const CliResult r =
            RunCli({"audition", "layer", Lay(), "--layer", "Keys", "--key", c.key, "-o", wav});
        EXPECT_EQ(r.status, 0) << r.err;
        WavContents w;
        ASSERT_EQ(ReadWavFile(wav, w), WavReadError::none);
        EXPECT_EQ(w.channels, 1);
        // The rate stays that of the sample for both keys, so the higher pitch comes from the
        // frames taken and not from a changed rate.
        EXPECT_EQ(w.sampleRate, 8000u);
        EXPECT_EQ(w.audio, c.audio) << c.key;
        EXPECT_EQ(w.markers.loopStart, c.loopStart) << c.key;
        EXPECT_EQ(w.markers.loopLength, c.loopLength) << c.key;
        EXPECT_EQ(w.markers.playStart, 0u);
        EXPECT_EQ(w.markers.playLength, uint32_t(c.audio.size()));
    }
}

TEST_F(ReportCli, AuditionLayerFailures) {
    const std::string wav = folder_.File("key.wav");
    // Status 2 is for a command line that is wrong in itself, such as key 128 or no destination.
    // Status 1 is for a well-formed request that the layer file or its samples cannot meet: 62 is
    // a proper key, but "Keys" does not map it.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--layer", "Keys", "--key", "62", "-o", wav}, 1, "key 62"},    // unmapped
        {{"--layer", "Keys", "--key", "61", "-o", wav}, 1, "hi.wav"},    // file missing
        {{"--layer", "Gone", "--key", "60", "-o", wav}, 1, "Gone"},      // no such layer
        {{"--layer", "Keys", "--key", "128", "-o", wav}, 2, "128"},      // not a key
        {{"--layer", "Keys", "--key", "60"}, 2, "-o OUT.wav or --play"}, // nothing to do
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"audition", "layer", Lay()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // All cases share one output name, so a file left by a failing case would also show up in
        // those after it.
        EXPECT_FALSE(std::filesystem::exists(wav)) << c.says;
    }
}

} // namespace
} // namespace hx::test
