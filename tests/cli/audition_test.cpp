// harmolith audition patch: the note the patch window's Play mixes, written as a WAV file
// or played, with its usage errors and failures.
#include "cli_run.h"
#include "temp_folder.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "objects/wav_file.h"
#include "platform/prompts.h"
#include "sampleops/audition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace hx::test {
namespace {

class AuditionCommand : public ::testing::Test {
protected:
    // The three files build on each other: the layer file refers to the saved sample by its path,
    // and the patch file refers to layers by name only. That is why a patch can be saved with a
    // layer that does not exist.
    void SetUp() override {
        // A looped sample of a constant 1000 on every key of layer "Lead"; patch 5 plays
        // it at 4 dB (gain 1), patch 6 twice, a layer the file lacks and nothing else.
        CSampleDoc sample;
        sample.frames = 2000;
        // A constant signal reads the same at any playback speed, so the tests can use keys 50, 60
        // and 72 and still expect exact values.
        sample.audio.assign(2000, 1000);
        sample.sampleRate = 44100;
        // The frequency of middle C, which is key 60.
        sample.pitch = 261.6255653005986;
        sample.playLength = sample.viewLength = 2000;
        sample.loopStart = 0;
        // The loop covers the whole sample. A note of 150000 frames is far longer than these 2000,
        // so it stays at 1000 only because the loop repeats.
        sample.loopLength = 2000;
        ASSERT_TRUE(sample.SaveDocument(folder_.File("lead.wav")));

        CLayerDoc layers;
        auto entry = std::make_unique<CSample>();
        entry->path = folder_.File("lead.wav");
        // The entry is moved away here, so the keys are mapped with the pointer that AddSample
        // returns.
        CSample* s = layers.AddSample("lead", std::move(entry));
        auto layer = std::make_unique<CLayer>();
        for (int key = 0; key < 128; ++key)
            layer->Map(key, s);
        layers.SetLayer("Lead", std::move(layer));
        ASSERT_TRUE(layers.SaveFile(folder_.File("bank.lay")));

        CPatchDoc patches;
        auto one = std::make_unique<CPatch>();
        one->AddLayer()->layerName = "Lead";
        // Relies on AddLayer having made the matching entry in layerParams.
        one->layerParams[0]->level = 4;
        patches.SetPatch(5, std::move(one));
        auto two = std::make_unique<CPatch>();
        for (int i = 0; i < 2; ++i)
            two->AddLayer()->layerName = "Lead";
        two->AddLayer()->layerName = "Nowhere";
        for (auto& p : two->layerParams)
            p->level = 4;
        patches.SetPatch(6, std::move(two));
        ASSERT_TRUE(patches.SaveFile(folder_.File("bank.pat")));
    }

    std::vector<std::string> Args(std::vector<std::string> extra) {
        std::vector<std::string> args = {"audition", "patch", folder_.File("bank.pat")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // A failed read is reported but does not stop the test, since ASSERT cannot be used in a
    // function that returns a value.
    WavContents ReadOut(const std::string& path) {
        WavContents wav;
        EXPECT_EQ(ReadWavFile(path, wav), WavReadError::none) << path;
        return wav;
    }

    TempFolder folder_;
};

TEST_F(AuditionCommand, WritesTheMixAsAMonoWavFileOf150000Frames) {
    const std::string out = folder_.File("note.wav");
    CliResult r = RunCli(Args(
        {"--program", "5", "--key", "60", "--layer-file", folder_.File("bank.lay"), "-o", out}));
    ASSERT_EQ(r.status, 0) << r.err;
    WavContents wav = ReadOut(out);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 44100u);
    // This must be an ASSERT: the checks below index up to frame 149999 and would read past the
    // end of a shorter file.
    ASSERT_EQ(wav.frames, 150000u);
    EXPECT_EQ(wav.audio[0], 1000);
    EXPECT_EQ(wav.audio[149979], 1000);
    // The fade begins at 150000 - 20 = 149980 and its first sample is already one step down, 1000
    // * 19 / 20 = 950. The last of the 20 samples is 0.
    EXPECT_EQ(wav.audio[149980], 950); // the fade of the last 20 samples
    EXPECT_EQ(wav.audio[149999], 0);
}

// The same patch, key and velocity are mixed once by the command and once directly with
// CAuditionMix, and every sample must agree.
TEST_F(AuditionCommand, IsTheBufferPlayMixes) {
    // Two layers of 1000 and a missing one: the sum, with the warning on stderr.
    const std::string out = folder_.File("note.wav");
    CliResult r = RunCli(Args({"--program", "6", "--key", "72", "--velocity", "30", "--layer-file",
                               folder_.File("bank.lay"), "-o", out}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Warning: Nowhere does not exist"), std::string::npos) << r.err;
    WavContents wav = ReadOut(out);

    // Takes the messages of the direct mix, which meets the same missing layer.
    RecordingPrompts quiet;
    ScopedPrompts installed(quiet);
    CPatchDoc patches;
    ASSERT_TRUE(patches.OpenDocument(folder_.File("bank.pat")));
    auto layers = LoadAuditionLayers(folder_.File("bank.lay"));
    CAuditionMix mix;
    EXPECT_EQ(wav.audio, mix.Mix(*patches.GetPatch(6, false), *layers, 72, 30));
    // Twice 1000, with nothing added by the missing layer. The equality above would also hold for
    // two silent mixes, so one value is checked by number.
    EXPECT_EQ(wav.audio[10], 2000);
}

TEST_F(AuditionCommand, VelocityDefaultsTo100AndTheLayerFileToTheProgramFolder) {
    // Hx.lay is the name looked for in the program folder when no --layer-file is given.
    std::filesystem::copy_file(folder_.File("bank.lay"), folder_.File("Hx.lay"));
    const char* old = std::getenv("HARMOLITH_PROGRAM_DIR");
    const std::string saved = old ? old : "";
    setenv("HARMOLITH_PROGRAM_DIR", folder_.Path().c_str(), 1);
    CliResult implicit =
        RunCli(Args({"--program", "6", "--key", "50", "-o", folder_.File("a.wav")}));
    CliResult explicit_ =
        RunCli(Args({"--program", "6", "--key", "50", "--velocity", "100", "--layer-file",
                     folder_.File("bank.lay"), "-o", folder_.File("b.wav")}));
    // Put back before the first ASSERT, which would leave the test on failure and keep later tests
    // pointed at this folder.
    setenv("HARMOLITH_PROGRAM_DIR", saved.c_str(), 1);
    ASSERT_EQ(implicit.status, 0) << implicit.err;
    ASSERT_EQ(explicit_.status, 0) << explicit_.err;
    EXPECT_EQ(ReadFile(folder_.File("a.wav")), ReadFile(folder_.File("b.wav")));
    // Shows that the layers were really found, which equal files alone do not prove.
    EXPECT_EQ(ReadOut(folder_.File("a.wav")).audio[0], 2000);
}

// A missing layer file is a warning and not a failure: the status stays 0 and the note keeps its
// full 150000 frames, all zero because Lead cannot be resolved.
TEST_F(AuditionCommand, MissingLayerFileIsSaidAndTheNoteIsSilent) {
    const std::string out = folder_.File("note.wav");
    const std::string missing = folder_.File("none.lay");
    CliResult r =
        RunCli(Args({"--program", "5", "--key", "60", "--layer-file", missing, "-o", out}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The layer file, " + missing +
                         ", is missing.  Layer names will not be available."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Warning: Lead does not exist"), std::string::npos) << r.err;
    EXPECT_EQ(ReadOut(out).audio, std::vector<int16_t>(150000, 0));
}

// Playing counts as an output of its own, so the command accepts --play without -o.
TEST_F(AuditionCommand, PlaysThroughTheWaveDevice) {
    // The tests' audio goes to the fast null output.
    CliResult r = RunCli(Args(
        {"--program", "5", "--key", "60", "--layer-file", folder_.File("bank.lay"), "--play"}));
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(AuditionCommand, FailuresAndUsageErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // 1 for a command that was understood but could not be carried out, 2 for arguments that
        // are missing or out of range.
        int status;
        const char* message; // part of stderr
    };
    const std::string out = folder_.File("x.wav");
    // Key 0 and velocity 128 are refused as usage errors. The WAV file given as a patch file does
    // exist, so that case tests the format check and not the lookup.
    const Case cases[] = {
        {"no patch at the number", Args({"--program", "7", "--key", "60", "-o", out}), 1,
         "There is no patch 7"},
        {"a patch file that is not there",
         {"audition", "patch", folder_.File("none.pat"), "--program", "5", "--key", "60", "-o",
          out},
         1,
         "Failed to open document."},
        {"a file that is not a patch file",
         {"audition", "patch", folder_.File("lead.wav"), "--program", "5", "--key", "60", "-o",
          out},
         1,
         "Unexpected file format."},
        {"an output folder that is not there",
         Args({"--program", "5", "--key", "60", "--layer-file", folder_.File("bank.lay"), "-o",
               folder_.File("no/such/folder.wav")}),
         1, "Could not write"},
        {"no output and no --play", Args({"--program", "5", "--key", "60"}), 2, "-o"},
        {"key 0", Args({"--program", "5", "--key", "0", "-o", out}), 2, "--key"},
        {"velocity 128", Args({"--program", "5", "--key", "60", "--velocity", "128", "-o", out}), 2,
         "--velocity"},
        {"no key", Args({"--program", "5", "-o", out}), 2, "--key"},
        {"no program", Args({"--key", "60", "-o", out}), 2, "--program"},
    };
    for (const Case& c : cases) {
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
        // The cases share this path, so a file left behind by one of them would also fail those
        // after it.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
}

} // namespace
} // namespace hx::test
