// The rules of every writing subcommand for its output: an output that is one of the
// inputs is refused whatever the flags; an existing output is written only with --replace
// (--in-place is the sample's own explicit form); "-o -" sends the render to stdout.
#include "cli_run.h"
#include "tests/engine/render_fixture.h"
#include "tests/sampleops/krz_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hx {
namespace {

namespace fs = std::filesystem;
using test::BankBuilder;
using test::CliResult;
using test::ReadFile;
using test::RunCli;
using test::TempFolder;
using test::WriteFile;

// A one-note song through a bank of one sample, saved in a temporary folder.
struct OneNote {
    TempFolder dir;
    BankBuilder bank{dir};
    std::string song = dir.File("song.mid");

    OneNote() {
        CSample* s = bank.AddSample("Ramp", BankBuilder::Ramp(2000, 1, 3));
        bank.AddLayer("A")->Map(60, s);
        test::FlatVolume(BankBuilder::AddEntry(bank.AddPatch(0), "A"));
        bank.Save();
        test::MidiBuilder midi = test::Song(1);
        midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
        WriteFile(song, midi.Build());
    }
    std::vector<std::string> Render(std::vector<std::string> more) const {
        std::vector<std::string> a = {"render",         song,          "--patch",
                                      bank.PatchPath(), "--layer",     bank.LayerPath(),
                                      "--quiet",        "--no-profile"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

TEST(OutputRules, AnInputIsNeverTheOutput) {
    OneNote n;
    fs::create_symlink("song.mid", n.dir.File("link.mid"));
    const std::string songBytes = ReadFile(n.song);
    const std::string patchBytes = ReadFile(n.bank.PatchPath());
    struct Case {
        std::vector<std::string> args;
        std::string output, input;
    } cases[] = {
        {n.Render({"-o", n.song, "--replace"}), n.song, n.song},
        {n.Render({"-o", n.dir.File("link.mid"), "--overlay"}), n.dir.File("link.mid"), n.song},
        {n.Render({"-o", n.bank.PatchPath(), "--replace"}), n.bank.PatchPath(), n.bank.PatchPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "harmolith: " + c.output + " is the same file as the input " + c.input +
                             ": choose another output\n");
    }
    EXPECT_EQ(ReadFile(n.song), songBytes);
    EXPECT_EQ(ReadFile(n.bank.PatchPath()), patchBytes);
    EXPECT_TRUE(fs::is_symlink(n.dir.File("link.mid")));
}

TEST(OutputRules, RenderToStdoutIsTheFileItWouldWrite) {
    OneNote n;
    const CliResult file = RunCli(n.Render({"-o", n.dir.File("out.wav")}));
    ASSERT_EQ(file.status, 0) << file.err;
    const CliResult piped = RunCli(n.Render({"-o", "-", "--stats-json"}), n.dir.Path());
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, ReadFile(n.dir.File("out.wav")));                  // header sizes and all
    EXPECT_NE(piped.err.find("\"audio\""), std::string::npos) << piped.err; // stats off stdout
    EXPECT_FALSE(fs::exists(n.dir.File("-")));
    // The standard output by a name in /proc (where /dev/stdout leads): written to, not
    // replaced. (/proc cannot be replaced even when a fault tries, unlike /dev.)
    const CliResult device =
        RunCli(n.Render({"-o", "/proc/self/fd/1", "--replace", "--stats-json"}));
    ASSERT_EQ(device.status, 0) << device.err;
    EXPECT_EQ(device.out, ReadFile(n.dir.File("out.wav")));
    const CliResult overlay = RunCli(n.Render({"-o", "-", "--overlay"}));
    EXPECT_EQ(overlay.status, 2);
    EXPECT_NE(overlay.err.find("--overlay cannot add to the standard output (-o -)"),
              std::string::npos)
        << overlay.err;
    EXPECT_EQ(overlay.out, "");
}

TEST(OutputRules, SampleAndKrzImportReplaceAnExistingOutputOnlyWhenAsked) {
    TempFolder dir;
    CSampleDoc in;
    in.SetAudio({100, 200, 300}, 3, 22050);
    ASSERT_TRUE(in.WriteWav(dir.File("in.wav")));
    WriteFile(
        dir.File("bank.krz"),
        test::KrzBuilder().Sample({.name = "Strings", .rootKey = 69, .audio = {1, 2, 3}}).Build());
    const std::string out = dir.File("out.wav");
    const std::string refused =
        "harmolith: " + out + " exists: pass --replace to write a new file in its place\n";
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"sample", "normalize", dir.File("in.wav"), "-o", out}},
        {{"krz", "import", dir.File("bank.krz"), "--index", "1", "-o", out}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        WriteFile(out, "keep me");
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, refused);
        EXPECT_EQ(ReadFile(out), "keep me");
        std::vector<std::string> replace = c.args;
        replace.push_back("--replace");
        r = RunCli(replace);
        EXPECT_EQ(r.status, 0) << r.err;
        CSampleDoc back;
        EXPECT_TRUE(back.ReadWav(out));
        fs::remove(out);
        r = RunCli(c.args); // a new output needs no flag
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // The same file as the input is refused even with --replace; --in-place is the way.
    const std::string before = ReadFile(dir.File("in.wav"));
    CliResult r =
        RunCli({"sample", "normalize", dir.File("in.wav"), "-o", dir.File("in.wav"), "--replace"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(dir.File("in.wav")), before);
    r = RunCli({"krz", "import", dir.File("bank.krz"), "--index", "1", "-o", dir.File("bank.krz"),
                "--replace"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the same file as the input"), std::string::npos) << r.err;
    r = RunCli({"sample", "normalize", dir.File("in.wav"), "--in-place"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(dir.File("in.wav")), before);
}

} // namespace
} // namespace hx
