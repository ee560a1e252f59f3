// harmolith krz: listing the sample objects of a Kurzweil file and importing one of them.
#include "cli_run.h"
#include "temp_folder.h"

#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "tests/sampleops/krz_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

namespace hx::test {
namespace {

// Builds a small Kurzweil file with KrzBuilder, then lists it and imports from it through the krz
// command. The fixture writes two samples with an object of another kind between them; the listing
// numbers the samples from 1, and import takes that number. Imported files are opened again with
// CSampleDoc to compare audio, rate and loop with what was put in.
class KrzCommand : public ::testing::Test {
protected:
    void SetUp() override {
        krz_ = folder_.File("bank.krz");
        WriteFile(krz_, KrzBuilder()
                            .Sample({.name = "Strings", .rootKey = 69, .audio = {1, 2, 3}})
                            .Other(0x90, 16)
                            .Sample({.name = "Piano C4",
                                     .rootKey = 60,
                                     .period = 20833,
                                     .audio = {10, -20, 30, -40, 50},
                                     .loopOffset = 2,
                                     .type = 0x99})
                            .Build());
    }
    TempFolder folder_;
    std::string krz_;
};

TEST_F(KrzCommand, ListPrintsTheEntriesInFileOrder) {
    CliResult r = RunCli({"krz", "list", krz_});
    ASSERT_EQ(r.status, 0) << r.err;
    // The period 20833 is in nanoseconds: 1000000000 / 20833 is 48000.77, listed as 48000, so the
    // fraction is dropped.
    EXPECT_EQ(r.out, "Strings (pitch A 4, rate 44099)\nPiano C4 (pitch C 4, rate 48000)\n");
}

TEST_F(KrzCommand, ListAsJson) {
    CliResult r = RunCli({"krz", "list", krz_, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 2u);
    // The object between the two samples takes no number, so the second sample has index 2.
    EXPECT_EQ(list[1]["index"], 2);
    EXPECT_EQ(list[1]["name"], "Piano C4");
    EXPECT_EQ(list[1]["rootKey"], 60);
    EXPECT_EQ(list[1]["pitch"], "C 4");
    EXPECT_EQ(list[1]["rate"], 48000);
    EXPECT_EQ(list[0]["text"], "Strings (pitch A 4, rate 44099)");
}

TEST_F(KrzCommand, ImportWritesThePickedSample) {
    // Both output formats must give back the same sample, so the checks are shared.
    for (std::string name : {"piano.wav", "piano.sam"}) {
        std::string out = folder_.File(name);
        CliResult r = RunCli({"krz", "import", krz_, "--index", "2", "-o", out});
        ASSERT_EQ(r.status, 0) << r.err;
        CSampleDoc doc;
        RecordingPrompts quiet;
        // Declared after quiet, so it is destroyed first, while the prompts it was given still
        // exist.
        ScopedPrompts installed(quiet);
        ASSERT_TRUE(doc.OpenDocument(out));
        EXPECT_FALSE(doc.stereo);
        EXPECT_EQ(doc.audio, (std::vector<int16_t>{10, -20, 30, -40, 50}));
        EXPECT_EQ(doc.sampleRate, 48000u);
        EXPECT_EQ(doc.loopStart, 2u);
        // The loop runs from offset 2 to the end of the 5 frames, so its length is 3.
        EXPECT_EQ(doc.loopLength, 3u);
        EXPECT_EQ(doc.playStart, 0u);
        EXPECT_EQ(doc.playLength, 5u);
    }
}

TEST_F(KrzCommand, FailuresAndUsage) {
    std::string notKrz = folder_.File("not.krz"), out = folder_.File("out.wav");
    // The name ends in .krz, so the refusal has to come from the content.
    WriteFile(notKrz, "RIFF0000WAVE");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The upper bound 2 in the range message is the number of samples in the file, so the index
    // can be judged only after the file is read.
    const Case cases[] = {
        {{"krz", "import", krz_, "--index", "3", "-o", out},
         2,
         "Please enter an integer between 1 and 2."},
        {{"krz", "import", krz_, "--index", "0", "-o", out},
         2,
         "Please enter an integer between 1 and 2."},
        {{"krz", "list", notKrz}, 1, "File is not a Kurzweil PRAM file"},
        {{"krz", "import", notKrz, "--index", "1", "-o", out},
         1,
         "File is not a Kurzweil PRAM file"},
        {{"krz", "list", folder_.File("missing.krz")},
         1,
         "Error opening file " + folder_.File("missing.krz")},
        {{"krz", "import", krz_, "-o", out}, 2, "--index"},
        {{"krz"}, 2, ""},
    };
    for (const Case& c : cases) {
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The failing imports share this output path, so one check after the loop shows that none of
    // them left a file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
} // namespace hx::test
