// How the command line speaks when something is wrong: one "harmolith: " prefix on every
// error, usage errors included; each message once, naming the file it concerns; the
// subcommands listed for an unknown one; no bell byte off a terminal; a message for every
// damaged file.
#include "cli_run.h"
#include "cli_song.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace hx::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

const char* const kSubcommands[] = {"render", "tracks", "events", "info", "sample", "krz", "bank"};

TEST(Messages, UnknownOrMissingSubcommandListsTheSubcommands) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c :
         {Case{{"no-such-command"}, "harmolith: unknown subcommand \"no-such-command\""},
          Case{{"rendr", "song.mid"}, "harmolith: unknown subcommand \"rendr\""},
          Case{{}, "harmolith: a subcommand is required"}}) {
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        for (const char* name : kSubcommands)
            EXPECT_NE(r.err.find(name), std::string::npos) << name << " in " << r.err;
    }
}

// Every line of an error starts with the program's name once; CLI11's own usage errors too.
TEST(Messages, EveryErrorLineCarriesOnePrefix) {
    CliSong s;
    const std::vector<std::vector<std::string>> mistakes = {
        {"render"},
        {"render", s.song, "--bogus"},
        {"render", s.dir.File("missing.mid"), "--no-file", "--play"},
        {"render", s.song, "--rate"},
        {"info"},
        {"info", s.dir.File("notes.txt")},
        {"info", s.dir.File("missing.lay")},
        {"sample", "gain"},
        {"sample", "gain", s.dir.File("Ramp.sam"), "--db=3"},
        {"sample", "frobnicate", s.dir.File("Ramp.sam")},
        {"tracks", s.dir.File("missing.mid")},
        {"events"},
        {"krz", "list", s.dir.File("missing.krz")},
        {"bank"},
    };
    for (const auto& args : mistakes) {
        CliResult r = RunCli(args);
        SCOPED_TRACE(args.size() > 1 ? args[0] + " " + args[1] : args[0]);
        EXPECT_NE(r.status, 0);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            if (line == "Run with --help for more information.") continue;
            EXPECT_EQ(line.rfind("harmolith: ", 0), 0u) << line;
            EXPECT_EQ(line.find("harmolith: ", 1), std::string::npos) << line;
        }
    }
}

TEST(Messages, NoBellOffATerminal) {
    TempFolder dir;
    // A sample file that cannot be opened rings the bell in the editor.
    CliResult r = RunCli({"info", dir.File("missing.sam")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\a'), std::string::npos) << r.err;
}

// A bank sample that is missing is named on the line that says it could not be loaded,
// and said once, however many notes ask for it.
TEST(Messages, MissingBankSamplesAreNamedOnce) {
    CliSong s(8);
    CSample* wav = s.bank.AddMissingSample("GoneWav");
    wav->path = s.dir.File("gone.wav");
    CSample* sam = s.bank.AddMissingSample("GoneSam");
    CLayer* layer = s.bank.Layers().FindLayer("A", false);
    layer->Map(60, wav);
    s.bank.Layers().SaveFile(s.dir.File("wav.lay"));
    layer->Map(60, sam);
    s.bank.Layers().SaveFile(s.dir.File("sam.lay"));
    for (const auto& [lay, path] : {std::pair{"wav.lay", wav->path}, {"sam.lay", sam->path}}) {
        SCOPED_TRACE(lay);
        CliResult r = RunCli({"render", s.song, "--patch", s.bank.PatchPath(), "--layer",
                              s.dir.File(lay), "-q", "--no-file", "--play"});
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_FALSE(lines.empty());
        std::set<std::string> distinct(lines.begin(), lines.end());
        EXPECT_EQ(distinct.size(), lines.size()) << r.err;
        for (const std::string& line : lines)
            EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(r.err.find("harmolith: Could not load " + path), std::string::npos) << r.err;
    }
}

// The readers' and writers' own messages that name no file are said with the file's name.
TEST(Messages, ErrorsNameTheirFile) {
    CliSong s;
    TempFolder dir;
    WriteFile(dir.File("junk.mid"), "junk");
    struct Case {
        std::vector<std::string> args;
        std::string file;
    };
    for (const Case& c :
         {Case{{"sample", "normalize", dir.File("missing.wav"), "-o", dir.File("out.wav")},
               dir.File("missing.wav")},
          Case{{"sample", "normalize", s.dir.File("Ramp.sam"), "-o", dir.File("no/out.wav")},
               dir.File("no/out.wav")},
          Case{{"info", dir.File("missing.wav")}, dir.File("missing.wav")},
          Case{{"tracks", dir.File("junk.mid")}, dir.File("junk.mid")},
          Case{{"events", dir.File("junk.mid")}, dir.File("junk.mid")},
          Case{{"render", dir.File("junk.mid"), "--no-file", "--play"}, dir.File("junk.mid")}}) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines)
            EXPECT_NE(line.find(c.file), std::string::npos) << line;
    }
}

// Damage that stops a reader without a message of its own still gets one, naming the file.
TEST(Messages, DamagedFilesSaySo) {
    CliSong s;
    TempFolder dir;
    const std::string sam = ReadFile(s.dir.File("Ramp.sam"));
    const std::string lay = ReadFile(s.bank.LayerPath());
    const std::string pat = ReadFile(s.bank.PatchPath());
    struct Case {
        std::string name;
        std::string bytes;
    };
    for (const Case& c : {Case{"cut.sam", sam.substr(0, sam.size() / 2)},
                          Case{"cut.lay", lay.substr(0, lay.size() / 2)},
                          Case{"cut.pat", pat.substr(0, pat.size() / 2)}, Case{"empty.sam", ""},
                          Case{"empty.lay", ""}, Case{"junk.wav", "RIFF\x04\0\0\0WAVE"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        WriteFile(path, c.bytes);
        CliResult r = RunCli({"info", path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_FALSE(lines.empty()) << "nothing said";
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("harmolith: ", 0), 0u) << line;
            EXPECT_NE(line.find(c.name), std::string::npos) << line;
        }
    }
}

} // namespace
} // namespace hx::test
