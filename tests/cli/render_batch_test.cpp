// harmolith render with several songs: a WAV file per song (next to it or in the -o folder),
// each the same as the song rendered alone, failures reported without stopping the others.
#include "cli_run.h"
#include "tests/engine/render_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hx {
namespace {

using test::BankBuilder;
using test::CliResult;
using test::FlatVolume;
using test::MidiBuilder;
using test::ReadFile;
using test::RunCli;
using test::Song;
using test::TempFolder;
using test::WriteFile;

namespace fs = std::filesystem;

// A bank of one ramp sample on keys 60 and 64, and songs of one note each.
struct Batch {
    // The bank is built from dir, and members are built in the order they are declared, so dir has
    // to stay above bank.
    TempFolder dir;
    BankBuilder bank{dir};

    Batch() {
        CSample* s = bank.AddSample("Ramp", BankBuilder::Ramp(3000, 1, 3));
        CLayer* layer = bank.AddLayer("A");
        layer->Map(60, s);
        layer->Map(64, s);
        FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
        bank.Save();
    }
    // The name may hold a subfolder, as in "sub/two.mid", so its parent folders are created before
    // the file is written. The length is the ticks from the note's start to its end, and the full
    // path is returned for use in Args.
    std::string AddSong(const std::string& name, uint8_t key, uint32_t length) {
        fs::create_directories(fs::path(dir.File(name)).parent_path());
        MidiBuilder midi = Song(1);
        midi.Track(1).NoteOn(0, 0, key, 100).NoteOff(length, 0, key).EndOfTrack();
        WriteFile(dir.File(name), midi.Build());
        return dir.File(name);
    }
    // The songs come straight after the subcommand, then the bank, then the extra flags. With no
    // -o in the extra flags, the outputs land beside the songs.
    std::vector<std::string> Args(std::vector<std::string> songs,
                                  std::vector<std::string> more = {}) const {
        std::vector<std::string> a = {"render"};
        a.insert(a.end(), songs.begin(), songs.end());
        for (const std::string& x :
             {std::string("--patch"), bank.PatchPath(), std::string("--layer"), bank.LayerPath()})
            a.push_back(x);
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

// The good songs differ in key and length, and the bad one stands between them, so the second good
// song is reached only if the failure does not end the batch.
TEST(RenderBatch, EverySongGetsItsOwnFileAndAFailureStopsNoOther) {
    Batch b;
    const std::string one = b.AddSong("one.mid", 60, 96);
    const std::string two = b.AddSong("sub/two.mid", 64, 300);
    const std::string bad = b.dir.File("bad.mid");
    WriteFile(bad, "not a song");
    const std::string folder = b.dir.File("out");
    for (const char* jobs : {"1", "3"}) {
        // Each round starts without the folder. The render has to create it, and files left from
        // the one-job round can neither cause a refusal nor pass for the output of the three-job
        // round.
        fs::remove_all(folder);
        CliResult r = RunCli(b.Args({one, bad, two}, {"-o", folder, "--jobs", jobs, "--mono"}));
        // One failed song makes the whole run exit with 1, although the other two are written.
        EXPECT_EQ(r.status, 1) << jobs << r.err;
        EXPECT_NE(r.err.find(bad + ": failed"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("2 of 3 songs rendered, 1 failed"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(one + " -> " + folder + "/one.wav"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(folder + "/bad.wav"));
        // Each file is the song rendered alone with the same flags.
        for (const auto& [song, wav] : {std::pair{one, "one.wav"}, std::pair{two, "two.wav"}}) {
            const std::string alone = b.dir.File(std::string("alone-") + wav);
            // --replace is needed because the second round writes the same alone- files again.
            // With a single song, -o names the file itself and not a folder.
            CliResult a = RunCli(b.Args({song}, {"-o", alone, "--replace", "--mono", "-q"}));
            ASSERT_EQ(a.status, 0) << a.err;
            EXPECT_EQ(ReadFile(folder + "/" + wav), ReadFile(alone)) << wav << " jobs " << jobs;
        }
    }
    // Two different songs must give different files; otherwise the comparisons above could pass
    // with one song's render written under both names.
    EXPECT_NE(ReadFile(folder + "/one.wav"), ReadFile(folder + "/two.wav"));
}

TEST(RenderBatch, FilesGoNextToTheSongsWithoutAFolder) {
    Batch b;
    const std::string one = b.AddSong("a/one.mid", 60, 96);
    const std::string two = b.AddSong("b/two.mid", 64, 96);
    // Without -o each WAV takes its song's folder and name: a/one.mid becomes a/one.wav.
    CliResult r = RunCli(b.Args({one, two}, {"--stats-json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(b.dir.File("a/one.wav")));
    EXPECT_TRUE(fs::exists(b.dir.File("b/two.wav")));
    EXPECT_NE(r.out.find("\"voiceFrames\""), std::string::npos) << r.out;
    // A second run refuses to write over them, as a single render does, and says so.
    r = RunCli(b.Args({one, two}));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("pass --overlay"), std::string::npos) << r.err;
    // With --replace the same two songs go through, which shows that the existing files were the
    // only obstacle.
    EXPECT_EQ(RunCli(b.Args({one, two}, {"--replace"})).status, 0);
}

TEST(RenderBatch, UsageMistakesRenderNothing) {
    Batch b;
    // The two songs share a file name in different folders, so in one output folder both would
    // become same.wav. That clash is a usage error, status 2, found before either is written.
    const std::string one = b.AddSong("a/same.mid", 60, 96);
    const std::string two = b.AddSong("b/same.mid", 64, 96);
    const std::string folder = b.dir.File("out");
    CliResult r = RunCli(b.Args({one, two}, {"-o", folder}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("would both be rendered to"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder + "/same.wav"));
    WriteFile(b.dir.File("file.wav"), "x");
    // These songs have different names, so the only mistake left is that -o names an existing
    // regular file where several songs need a folder.
    r = RunCli(b.Args({one, b.AddSong("c/other.mid", 60, 96)}, {"-o", b.dir.File("file.wav")}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("give a folder"), std::string::npos) << r.err;
    // Without -o the two same.wav files would lie in different folders and not clash, so the
    // status comes from the job count alone.
    EXPECT_EQ(RunCli(b.Args({one, two}, {"--jobs", "-1"})).status, 2);
}

} // namespace
} // namespace hx
