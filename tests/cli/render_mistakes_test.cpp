// harmolith render and the mistakes a user makes with it: flags that contradict each
// other or the song, outputs a WAV file cannot hold, an overlay onto a file of another rate,
// playing with no device, and what --help says of the defaults.
#include "cli_run.h"
#include "cli_song.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace hx::test {
namespace {

std::string Le16(uint16_t v) {
    return std::string{char(v), char(v >> 8)};
}
std::string Le32(uint32_t v) {
    return Le16(uint16_t(v)) + Le16(uint16_t(v >> 16));
}

uint32_t At32(const std::string& s, size_t pos) {
    return uint8_t(s[pos]) | (uint8_t(s[pos + 1]) << 8) | (uint8_t(s[pos + 2]) << 16) |
           (uint32_t(uint8_t(s[pos + 3])) << 24);
}

// A song in 3/4: its measures hold beats 1 to 3 of 96 ticks.
std::string WaltzSong(const TempFolder& dir) {
    MidiBuilder midi(1, 96);
    midi.AddTrack().TimeSig(0, 3, 2).EndOfTrack();
    auto& t = midi.AddTrack();
    for (int q = 0; q < 12; ++q)
        t.NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60);
    t.EndOfTrack();
    const std::string path = dir.File("waltz.mid");
    WriteFile(path, midi.Build());
    return path;
}

TEST(RenderMistakes, ContradictoryFlagsAreUsageErrorsAndWriteNothing) {
    CliSong s;
    const std::string waltz = WaltzSong(s.dir);
    TempFolder out;
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"start after end", {"--start", "3:1:0", "--end", "2:1:0"}, "--start 3:1:0 lies after"},
        {"start after the song's end", {"--start", "6:1:0"}, "lies after the end of the range"},
        {"a beat the measure lacks", {"--start", "2:4:0"}, "--start: 2:4:0 is not in measure 2"},
        {"a tick the beat lacks", {"--end", "2:1:96"}, "--end: 2:1:96 is not in measure 2"},
        {"a measure past what a range names", {"--end", "70000"}, "--end: measure 70000"},
        {"no file and no play", {"--no-file"}, "--no-file renders nothing without --play"},
        {"an mp3 name", {"-o", out.File("song.mp3")}, "only WAV files are written"},
        {"a flac name", {"-o", out.File("song.FLAC")}, "only WAV files are written"},
        {"an ogg name", {"-o", out.File("song.ogg")}, "only WAV files are written"},
        {"a rate below 8000 Hz", {"--rate", "7999"}, "between 8000 and 384000"},
        {"a rate above 384000 Hz", {"--rate", "384001"}, "between 8000 and 384000"},
        {"a rate whose byte rate wraps", {"--rate", "1073741824"}, "between 8000 and 384000"},
        {"an unknown method", {"--method", "cubic"}, "--method: expected linear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {
            "render", waltz, "--patch", s.bank.PatchPath(), "--layer", s.bank.LayerPath(), "-q"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        if (c.flags[0] != "-o" && c.flags[0] != "--no-file") {
            args.push_back("-o");
            args.push_back(out.File("song.wav"));
        }
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("harmolith: " + std::string(c.flags[0] == "-o" ? "--output" : "")),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
    }
    // The edges themselves are fine: the last tick of a measure, the rates at the limits.
    for (std::vector<std::string> flags :
         {std::vector<std::string>{"--start", "1:3:95", "--end", "2:1:0"},
          {"--rate", "8000"},
          {"--rate", "384000"}}) {
        std::vector<std::string> args = {
            "render",           waltz, "--patch", s.bank.PatchPath(), "--layer",
            s.bank.LayerPath(), "-q",  "-o",      out.File("ok.wav"), "--replace"};
        args.insert(args.end(), flags.begin(), flags.end());
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << flags[0] << " " << flags[1] << ": " << r.err;
    }
    // At 384000 Hz the header's byte rate is four bytes a frame, in 32 bits.
    const std::string b = ReadFile(out.File("ok.wav"));
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(At32(b, 24), 384000u);
    EXPECT_EQ(At32(b, 28), 384000u * 4);
}

// The resampling method has one set of spellings in render and in sample resample.
TEST(RenderMistakes, MethodIsSpelledAlikeInRenderAndSampleResample) {
    CliSong s;
    TempFolder out;
    for (const char* spelling : {"drop", "drop-hold"}) {
        CliResult r =
            RunCli(s.Args({"-o", out.File(std::string(spelling) + ".wav"), "--method", spelling}));
        EXPECT_EQ(r.status, 0) << spelling << ": " << r.err;
        r = RunCli({"sample", "resample", s.dir.File("Ramp.sam"), "--rate", "22050", "--method",
                    spelling, "-o", out.File(std::string(spelling) + ".sam")});
        EXPECT_EQ(r.status, 0) << spelling << ": " << r.err;
    }
    EXPECT_EQ(ReadFile(out.File("drop.wav")), ReadFile(out.File("drop-hold.wav")));
    EXPECT_EQ(ReadFile(out.File("drop.sam")), ReadFile(out.File("drop-hold.sam")));
    CliResult r = RunCli(s.Args({"--no-file", "--play", "--method", "drop-hold", "--stats-json"}));
    EXPECT_EQ(r.status, 0) << r.err;
}

// A 42-byte song that lasts seven hours: the render is refused before it runs, naming what
// the file would be and what a WAV file can be; nothing is written.
TEST(RenderMistakes, OutputPastTheWavSizeLimitIsRefusedBeforeRendering) {
    CliSong s;
    const std::string track = std::string("\x00\xFF\x51\x03\xFF\xFF\xFF", 7) + // slowest tempo
                              std::string("\x00\x90\x3C\x40", 4) +             // a note
                              std::string("\x8B\x66\x80\x3C\x00", 5) +         // 1510 beats on
                              std::string("\x00\xFF\x2F\x00", 4);              // end
    const std::string song = std::string("MThd\0\0\0\6\0\0\0\1\0\1", 14) + "MTrk" +
                             std::string{'\0', '\0', '\0', char(track.size())} + track;
    ASSERT_EQ(song.size(), 42u);
    WriteFile(s.dir.File("long.mid"), song);
    TempFolder out;
    CliResult r =
        RunCli({"render", s.dir.File("long.mid"), "--patch", s.bank.PatchPath(), "--layer",
                s.bank.LayerPath(), "-q", "-o", out.File("long.wav"), "--stats-json"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("harmolith: Output file " + out.File("long.wav") + " would be "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("larger than a WAV file can be (4294967303 bytes)"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, ""); // no statistics for a render that did not run
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

// A song path that is a FIFO or a device is refused at once by every command that reads a
// song (never waited on, never read without end), with a message naming it.
TEST(RenderMistakes, SongThatIsNotARegularFileIsRefused) {
    CliSong s;
    const std::string fifo = s.dir.File("pipe.mid");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TempFolder out;
    for (const std::string& song : {fifo, std::string("/dev/zero")}) {
        const std::vector<std::vector<std::string>> commands = {
            {"render", song, "--patch", s.bank.PatchPath(), "--layer", s.bank.LayerPath(), "-q",
             "-o", out.File("out.wav")},
            {"events", song},
            {"tracks", song},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + song);
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("Error opening MIDI file " + song + ": not a regular file"),
                      std::string::npos)
                << r.err;
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

TEST(RenderMistakes, OverlayOntoAFileOfAnotherRateIsRefused) {
    CliSong s;
    TempFolder out;
    const std::string path = out.File("low.wav");
    const std::string audio(2000, '\x01');
    const std::string low = "RIFF" + Le32(uint32_t(36 + audio.size())) + "WAVEfmt " + Le32(16) +
                            Le16(1) + Le16(2) + Le32(22050) + Le32(22050 * 4) + Le16(4) + Le16(16) +
                            "data" + Le32(uint32_t(audio.size())) + audio;
    WriteFile(path, low);
    CliResult r = RunCli(s.Args({"-o", path, "--overlay"}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Existing file has a sample rate of 22050 Hz: only a file at the output "
                         "rate, 44100 Hz, can be overlaid"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err; // the message names the file
    // Nothing is overlaid, so the overlay's notice is not given.
    EXPECT_EQ(r.err.find("File exists: new tracks will be overlaid"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(path), low);
    // At the file's rate the overlay goes ahead.
    r = RunCli(s.Args({"-o", path, "--overlay", "--rate", "22050"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("File exists: new tracks will be overlaid"), std::string::npos) << r.err;
    EXPECT_NE(ReadFile(path), low);
}

TEST(RenderMistakes, PlayWithNoUsableDeviceFailsWithTheDevicesMessage) {
    CliSong s;
    TempFolder out;
    const char* saved = std::getenv("HARMOLITH_AUDIO");
    const std::string keep = saved ? saved : "";
    setenv("HARMOLITH_AUDIO", "no-such-output", 1);
    CliResult played = RunCli(s.Args({"--play", "-o", out.File("p.wav")}));
    CliResult listened = RunCli(s.Args({"--play", "--no-file"}));
    setenv("HARMOLITH_AUDIO", keep.c_str(), 1);
    for (const CliResult& r : {played, listened}) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("harmolith: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("device"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

TEST(RenderMistakes, HelpShowsEachDefault) {
    CliResult r = RunCli({"render", "--help"});
    ASSERT_EQ(r.status, 0);
    for (const char* line :
         {"--padding INT", "--rate INT", "--method TEXT", "--granularity INT", "--buffer INT",
          "--attenuation INT", "--bend-range INT", "--cache INT", "--patch TEXT", "--layer TEXT",
          "-o,--output TEXT", "--mono", "--start TEXT", "--end TEXT", "--tracks TEXT"}) {
        const size_t at = r.out.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        const std::string text = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(text.find("default"), std::string::npos) << text;
    }
    EXPECT_NE(r.out.find("else 44100)"), std::string::npos);
    EXPECT_NE(r.out.find("(default: the profile's, else linear)"), std::string::npos) << r.out;
}

} // namespace
} // namespace hx::test
