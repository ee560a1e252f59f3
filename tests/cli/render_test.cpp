// harmolith render, run as a program: the output file rules, the flags and their
// conversions, the statistics (text and JSON), the exit statuses (Ctrl-C included) and the
// demo song through the default bank, read back by sox.
#include "cli_run.h"
#include "cli_song.h"
#include "tests/engine/render_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hx {
namespace {

using test::BankBuilder;
using test::CliResult;
using test::CliSong;
using test::FlatVolume;
using test::MidiBuilder;
using test::ReadFile;
using test::ReadWav;
using test::RunCli;
using test::Song;
using test::SongSamples;
using test::TempFolder;
using test::Wav;
using test::WriteFile;

TEST(RenderCommand, WritesTheOutputFileWithStatistics) {
    CliSong s;
    std::string out = s.dir.File("o.wav");
    CliResult r = RunCli(s.Args({"-o", out}));
    ASSERT_EQ(r.status, 0) << r.err;
    // A result of 0 from rfind with start position 0 means that the text begins with "Elapsed:".
    EXPECT_EQ(r.out.rfind("Elapsed:\t", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nNotes:\t4\nMem:\t4000\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, ""); // no progress off a terminal
    Wav w = ReadWav(out);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100u);
    // The samples are interleaved, two per stereo frame. The frames are the song's own length plus
    // 44100, one second of padding at this rate.
    EXPECT_EQ(w.samples.size(), 2u * (SongSamples(s.song, 44100) + 44100));
}

TEST(RenderCommand, ChoosesTheOutputFile) {
    CliSong s;
    // No -o and no OutPath in the profile: the song's name in the current folder.
    TempFolder cwd;
    // The second argument is the folder the program runs in, which decides where song.wav goes
    // when nothing else names an output.
    CliResult r = RunCli(s.Args({}), cwd.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(cwd.File("song.wav")));
    // --no-file (to listen): nothing is written, the statistics are still printed.
    TempFolder empty;
    // --no-file goes with --play, since without either a file or playback there is nothing to
    // render for.
    r = RunCli(s.Args({"--no-file", "--play"}), empty.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(empty.Path()));
    EXPECT_NE(r.out.find("Notes:\t4"), std::string::npos);
    // The profile's OutPath when it is set.
    TempFolder config;
    std::string path = s.dir.File("from-profile.wav");
    WriteFile(config.File("Hx.ini"), "[Defaults]\nOutPath=" + path + "\n");
    const std::string saved = std::getenv("HARMOLITH_CONFIG_DIR");
    // The program inherits this variable from the test process. It is put back right after the two
    // runs and before their checks, because a failing ASSERT leaves the test at once and would
    // leak the changed folder into later tests.
    setenv("HARMOLITH_CONFIG_DIR", config.Path().c_str(), 1);
    // This runs in the folder that already holds song.wav, so if OutPath were ignored the render
    // would be refused for an existing output and the status check would fail.
    r = RunCli(s.Args({}), cwd.Path());
    CliResult plain = RunCli(s.Args({"--no-profile", "-o", s.dir.File("np.wav")}), cwd.Path());
    setenv("HARMOLITH_CONFIG_DIR", saved.c_str(), 1);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(path)) << r.err;
    EXPECT_EQ(plain.status, 0) << plain.err;
    // The run without a profile must give the same bytes as the first run, whose profile set no
    // OutPath.
    EXPECT_EQ(ReadFile(s.dir.File("np.wav")), ReadFile(cwd.File("song.wav")));
}

TEST(RenderCommand, ExistingOutputFile) {
    CliSong s;
    std::string out = s.dir.File("o.wav");
    ASSERT_EQ(RunCli(s.Args({"-o", out})).status, 0);
    // The bytes serve the checks that nothing changed or that the same render came out again; the
    // decoded samples serve the overlay check further down.
    const std::string first = ReadFile(out);
    const Wav once = ReadWav(out);

    // Neither flag: refused with a hint naming the file, and without the overlay notice of
    // a render that does not happen; nothing changes.
    CliResult r = RunCli(s.Args({"-o", out}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("File exists: new tracks will be overlaid"), std::string::npos);
    EXPECT_NE(r.err.find("harmolith: " + out + " exists"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--overlay"), std::string::npos);
    EXPECT_NE(r.err.find("--replace"), std::string::npos);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(out), first);

    // --replace: a new file of the same render, also while playing it.
    r = RunCli(s.Args({"-o", out, "--replace"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out), first);
    // Playing while writing must not alter the file, so the bytes are compared again.
    r = RunCli(s.Args({"-o", out, "--replace", "--play"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out), first);
    r = RunCli(s.Args({"--no-file", "--play"}));
    EXPECT_EQ(r.status, 0) << r.err;

    // --overlay: the render is added to the file; a mono render follows the stereo file.
    r = RunCli(s.Args({"-o", out, "--overlay", "--mono"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("File exists: new tracks will be overlaid"), std::string::npos);
    EXPECT_NE(r.err.find("Existing file is stereo, overlaying in stereo"), std::string::npos);
    Wav twice = ReadWav(out);
    ASSERT_EQ(twice.samples.size(), once.samples.size());
    // Left and right samples alternate, and the step is odd, so the checked indexes 0, 997, 1994
    // and so on fall on both channels in turn.
    for (size_t i = 0; i < once.samples.size(); i += 997)
        ASSERT_EQ(twice.samples[i], 2 * once.samples[i]) << i;

    // The two flags ask for opposite things, so giving both is a usage error, status 2, and not a
    // refusal over the file, status 1.
    EXPECT_EQ(RunCli(s.Args({"-o", out, "--overlay", "--replace"})).status, 2);
}

TEST(RenderCommand, StatisticsAsJson) {
    CliSong s;
    CliResult r = RunCli(s.Args({"--no-file", "--play", "--stats-json", "--rate", "22050"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of stdout is parsed, so any text printed around the JSON object would make this
    // fail.
    nlohmann::json j = nlohmann::json::parse(r.out);
    for (const char* key : {"elapsed", "audio", "speed", "notes", "mem", "stolen"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["notes"], 4);
    EXPECT_EQ(j["mem"], 4000);
    EXPECT_EQ(j["stolen"], 0);
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    // The figure is the song's length in seconds, converted at the requested rate. It leaves out
    // the second of padding that is counted in a written file's length.
    EXPECT_DOUBLE_EQ(j["audio"].get<double>(), SongSamples(s.song, 22050) / 22050.0);
    double elapsed = j["elapsed"];
    EXPECT_GT(elapsed, 0.0);
    // Speed is seconds of audio per second of elapsed time, so 10 seconds rendered in 0.5 gives
    // 20. The tolerance covers rounding when the figures are printed and read back.
    EXPECT_NEAR(j["speed"].get<double>(), j["audio"].get<double>() / elapsed, 1e-9);
}

// With the argument 8 the song has 16 notes, 8 on each of two tracks. Choosing one track, or
// starting at measure 2 so that half of each track is left, therefore counts 8.
TEST(RenderCommand, FlagsShapeTheRender) {
    CliSong s(8);
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        int channels;
        uint32_t rate;
        uint32_t notes;
    };
    // The order matters: every case writes f.wav, and the check after the loop measures what the
    // last case left there. That case has to remain the one that starts at measure 2 with no
    // padding.
    const Case cases[] = {
        {"mono at 22050 Hz", {"--mono", "--rate", "22050"}, 1, 22050, 16},
        {"track 2 only", {"--tracks", "2"}, 2, 44100, 8},
        {"breakpoint at track 1: track 1 only", {"--tracks", "1", "--breakpoints"}, 2, 44100, 8},
        {"from measure 2 on", {"--start", "2:1:0", "--padding", "0"}, 2, 44100, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = s.dir.File("f.wav");
        std::vector<std::string> flags = c.flags;
        flags.insert(flags.end(), {"-o", out, "--replace"});
        CliResult r = RunCli(s.Args(flags));
        ASSERT_EQ(r.status, 0) << r.err;
        Wav w = ReadWav(out);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_NE(r.out.find("Notes:\t" + std::to_string(c.notes) + "\n"), std::string::npos)
            << r.out;
    }
    // The range is converted as the settings sheet converts it: both ends from their
    // measure/beat/tick values, the end as the loader left it.
    RecordingPrompts quiet;
    ScopedPrompts installed(quiet);
    CTovoDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(s.song));
    const Mbt e = doc.EndMbt();
    // The end is converted through measure, beat and tick, not taken straight from a tick count,
    // so that any rounding on the way matches the program's own.
    const uint32_t end = doc.TicksToSamples(doc.MbtToTicks(e.measure, e.beat, e.tick));
    const uint32_t start = doc.TicksToSamples(doc.MbtToTicks(2, 1, 0));
    // Start and end are each converted to samples and then subtracted. Converting the difference
    // in ticks instead could round to another length. The factor 2 is for the stereo channels.
    EXPECT_EQ(ReadWav(s.dir.File("f.wav")).samples.size(), 2u * (end - start));
    // An end alone: from the start of the song to measure 2, beat 3.
    std::string out = s.dir.File("e.wav");
    // A position may leave out its tick: 2:3 means measure 2, beat 3, tick 0, as the expected
    // length shows.
    ASSERT_EQ(RunCli(s.Args({"--end", "2:3", "--padding", "0", "-o", out})).status, 0);
    EXPECT_EQ(ReadWav(out).samples.size(), 2u * doc.TicksToSamples(doc.MbtToTicks(2, 3, 0)));
}

TEST(RenderCommand, ExitStatuses) {
    CliSong s;
    WriteFile(s.dir.File("bad.mid"), "not a midi file");
    CSample* gone = s.bank.AddMissingSample("Gone");
    // Only the layers in memory change here, and they are saved under another name. The bank's own
    // layer file on disk stays intact for the cases that use it.
    s.bank.Layers().FindLayer("A", false)->Map(60, gone);
    s.bank.Layers().SaveFile(s.dir.File("gone.lay"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 stands for a run that failed over a file: the song, the bank, a sample or the
    // output. Status 2 stands for a flag value that cannot be used. The track case belongs to the
    // second group although the song must be read to know that it has no track 3.
    const Case cases[] = {
        {"a file that is not MIDI",
         {"render", s.dir.File("bad.mid"), "--no-file", "--play"},
         1,
         "Not a standard MIDI file"},
        {"no patch file",
         {"render", s.song, "--no-file", "--play", "--patch", s.dir.File("none.pat"), "--layer",
          s.bank.LayerPath()},
         1,
         "A valid patch file was not specified in Settings."},
        {"a sample that does not load",
         {"render", s.song, "--no-file", "--play", "--patch", s.bank.PatchPath(), "--layer",
          s.dir.File("gone.lay")},
         1,
         "Could not load " + gone->path},
        {"an output file that cannot be created",
         s.Args({"-o", s.dir.File("no/such/folder/o.wav")}), 1,
         "Error opening output file " + s.dir.File("no/such/folder/o.wav")},
        {"unknown method", s.Args({"--no-file", "--play", "--method", "cubic"}), 2, "--method"},
        {"bend range out of range", s.Args({"--no-file", "--play", "--bend-range", "128"}), 2,
         "Please enter an integer between 0 and 127."},
        {"a track the song lacks", s.Args({"--no-file", "--play", "--tracks", "1,3"}), 2,
         "track 3"},
        {"a malformed range", s.Args({"--no-file", "--play", "--start", "2:x"}), 2, "--start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The message is searched for and not compared whole, so the text around it may change
        // without failing the test.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Ctrl-C, SIGTERM and SIGHUP each stop the render with a finished, valid file, exit with
// 128 + the signal's number, leave no temporary file, and count in the statistics only the
// audio that was rendered.
TEST(RenderCommand, InterruptStopsWithAFinishedFile) {
    // A long song rendered slowly; the signal comes once the output file has been started.
    CliSong s(600);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        // The statistics go to a folder of their own, because the wait below takes the first entry
        // in outDir as the sign that rendering has begun.
        TempFolder outDir, statsDir;
        std::string out = outDir.File("long.wav");
        std::string stats = statsDir.File("stats.json");
        std::vector<std::string> args =
            s.Args({"-o", out, "--method", "bandlimited", "--rate", "96000", "--stats-json"});
        // The argument list is finished before the fork, so the child only opens files and starts
        // the program. Its pointers lead into program and args, which must not change until then.
        std::vector<char*> argv;
        std::string program = HARMOLITH_CLI;
        argv.push_back(program.data());
        for (std::string& a : args)
            argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // The test forks by itself because it needs the process id to send a signal while the
        // render is still running.
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            int json = open(stats.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // In the child, stdout becomes the statistics file and stderr is discarded; execv
            // keeps both redirections.
            dup2(json, 1);
            dup2(null, 2);
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. _exit ends the child without running the exit handlers
            // or flushing the stream buffers it copied from the test process, and 127 cannot be
            // mistaken for the statuses expected below.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // The temporary file beside the target appears once the render runs.
        int status = 0;
        bool exited = false;
        // The wait is at most 3000 steps of 10 ms, about 30 seconds, and ends as soon as anything
        // appears in outDir.
        for (int i = 0; i < 3000 && std::filesystem::is_empty(outDir.Path()); ++i) {
            // WNOHANG returns at once while the child runs. If the child has already ended, this
            // call collects it, so the flag stops the test before it signals or waits for a
            // process that is gone.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(exited) << "the render ended before it could be interrupted";
        kill(pid, sig);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process must have exited by itself after handling the signal. A process killed by
        // the signal's default action fails here, before its status is looked at.
        ASSERT_TRUE(WIFEXITED(status));
        // This gives 130 for SIGINT (2), 143 for SIGTERM (15) and 129 for SIGHUP (1).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        // Only the finished file is left.
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(outDir.Path()))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"long.wav"});
        // A valid file: the sizes agree with the file's length.
        std::string b = ReadFile(out);
        ASSERT_GE(b.size(), 44u);
        // The header takes 44 bytes and each sample 2, so the samples must fill the rest of the
        // file exactly, with no half sample at the end.
        EXPECT_EQ(test::RenderFixture::Samples(b).size() * 2, b.size() - 44);
        // WAV sizes are stored with the lowest byte first. The top byte is made unsigned 32-bit
        // before the shift, since a value of 128 or more moved up 24 bits does not fit in an int.
        uint32_t riff = uint8_t(b[4]) | (uint8_t(b[5]) << 8) | (uint8_t(b[6]) << 16) |
                        (uint32_t(uint8_t(b[7])) << 24);
        uint32_t data = uint8_t(b[40]) | (uint8_t(b[41]) << 8) | (uint8_t(b[42]) << 16) |
                        (uint32_t(uint8_t(b[43])) << 24);
        // The RIFF size leaves out its own 8-byte chunk header, and the data size leaves out all
        // 44 header bytes. Both have to be rewritten when the render stops early.
        EXPECT_EQ(riff, b.size() - 8);
        EXPECT_EQ(data, b.size() - 44);
        // A whole render would hold the song plus one second, 96000 frames, at 2 channels of 2
        // bytes. Less than that proves the signal cut it short.
        EXPECT_LT(data, 2u * 2u * (SongSamples(s.song, 96000) + 96000));
        // The audio figure is the audio in the file: stereo frames of 4 bytes at 96000 Hz.
        nlohmann::json j = nlohmann::json::parse(ReadFile(stats), nullptr, false);
        ASSERT_TRUE(j.is_object()) << ReadFile(stats);
        EXPECT_DOUBLE_EQ(j["audio"].get<double>() * 96000.0, data / 4.0);
    }
}

TEST(RenderCommand, DemoSongThroughTheDefaultBank) {
    const std::string bin = HARMOLITH_BIN_DIR;
    // Both files are checked first, so a build without them skips the test and does not report a
    // failure.
    if (!std::filesystem::exists(bin + "/demo.mid") || !std::filesystem::exists(bin + "/Hx.pat"))
        GTEST_SKIP() << "the default bank and demo song are not built in " << bin;
    TempFolder dir;
    std::string out = dir.File("demo.wav");
    CliResult r = RunCli({"render", bin + "/demo.mid", "-o", out, "--no-profile"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const uint32_t frames = SongSamples(bin + "/demo.mid", 44100) + 44100;
    std::string info = dir.File("info.txt");
    // sox prints the length in samples per channel, which is the frame count and not twice that
    // for stereo. Its error output goes to the same file, so a failing command shows its reason.
    std::string command = "sox --i -s '" + out + "' > '" + info + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(info);
    EXPECT_EQ(std::stoul(ReadFile(info)), frames);
    command = "sox --i -c '" + out + "' > '" + info + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(std::stoi(ReadFile(info)), 2);
}

} // namespace
} // namespace hx

namespace hx {
namespace {

TEST(RenderCommand, StatisticsCountTheVoiceFramesTheVoicesMixed) {
    // Two notes of a 1000-frame one-shot sample, each held longer than the sample: at the
    // sample's own rate each voice copies all its frames; at half the rate each resamples
    // trunc(999 / 2) = 499 frames.
    CliSong s(1);
    CSample* shot = s.bank.AddSample("Shot", BankBuilder::Constant(1000, 1000));
    // Without key tracking the sample plays at its own pitch on key 62, so the number of frames
    // depends on the output rate alone.
    shot->keyTracking = false;
    s.bank.AddLayer("A")->Map(62, shot);
    s.bank.Save();
    MidiBuilder midi = Song(2);
    // The times are ticks since the previous event: the notes start at 0 and 96 and the note-off
    // comes at 296.
    midi.Track(1).NoteOn(0, 0, 62, 100).NoteOn(96, 0, 62, 100).NoteOff(200, 0, 62).EndOfTrack();
    midi.Track(2).EndOfTrack();
    // The song is written over the one CliSong made, so Args, which passes the same path, picks up
    // the new notes.
    WriteFile(s.song, midi.Build());
    // Two voices of 1000 frames give 2000 at 44100 Hz, and two of 499 give 998 at 22050 Hz.
    for (auto [rate, expected] : {std::pair{"44100", 2000}, std::pair{"22050", 998}}) {
        CliResult r = RunCli(s.Args({"--no-file", "--play", "--stats-json", "--rate", rate}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["voiceFrames"], expected) << rate;
    }
}

TEST(RenderCommand, MaxVoicesEndsTheLongestSoundingVoiceWithAWarning) {
    // Three notes of a long sample, started a quarter apart, sound together.
    CliSong s(1);
    CSample* held = s.bank.AddSample("Held", BankBuilder::Constant(100000, 1000));
    held->keyTracking = false;
    s.bank.AddLayer("A")->Map(62, held);
    s.bank.Save();
    MidiBuilder midi = Song(2);
    // With track 2 merged in, the notes start at ticks 0, 50 and 96, and the first note-off comes
    // only at 296, so all three overlap.
    midi.Track(1).NoteOn(0, 0, 62, 100).NoteOn(96, 0, 62, 100).NoteOff(200, 0, 62).EndOfTrack();
    midi.Track(2).NoteOn(50, 0, 62, 100).NoteOff(300, 0, 62).EndOfTrack();
    WriteFile(s.song, midi.Build());
    // The same song under the default limit steals nothing, so the count of 2 below comes from
    // --max-voices alone.
    CliResult all = RunCli(s.Args({"--no-file", "--play", "--stats-json"}));
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(nlohmann::json::parse(all.out)["stolen"], 0);
    CliResult r = RunCli(s.Args({"--no-file", "--play", "--stats-json", "--max-voices", "1"}));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["notes"], 3);
    // With room for one voice, the second note ends the first and the third ends the second. That
    // makes 2 stolen voices, while all 3 notes still count as played.
    EXPECT_EQ(j["stolen"], 2);
    EXPECT_NE(r.err.find("harmolith: warning: 2 voices were ended early: more than 1 notes "
                         "sounded at once (raise --max-voices)"),
              std::string::npos)
        << r.err;

    // 0 and 100001 lie just outside the accepted range of 1 to 100000.
    for (const char* bad : {"0", "100001", "-5"}) {
        CliResult u = RunCli(s.Args({"--no-file", "--play", "--max-voices", bad}));
        EXPECT_EQ(u.status, 2) << bad;
        EXPECT_NE(u.err.find("--max-voices: Please enter an integer between 1 and 100000."),
                  std::string::npos)
            << u.err;
    }
}

} // namespace
} // namespace hx

namespace hx {
namespace {

TEST(RenderCommand, APartlyReadSongSaysWhereReadingStoppedOnce) {
    // Track 1 ends in a note-on cut off after its key.
    CliSong s(1);
    MidiBuilder midi = Song(1);
    // The raw bytes are a zero delta time, a note-on status and key 60, with the velocity lacking.
    // The explicit length 3 is needed because the first byte is zero, which would otherwise end
    // the string at once.
    midi.Track(1).NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).Raw(std::string("\x00\x90\x3C", 3));
    const std::string bytes = midi.Build();
    WriteFile(s.song, bytes);
    // The cut event is the last thing in the file, so it starts 3 bytes before the end. The
    // position is counted from the start of the file and points at the event's delta time.
    const std::string warning =
        "harmolith: warning: " + s.song + ": track 1: reading stopped at byte " +
        std::to_string(bytes.size() - 3) + ": an event runs past the end of the track\n";
    const std::vector<std::vector<std::string>> commands = {
        s.Args({"--no-file", "--play"}), {"tracks", s.song}, {"events", s.song, "--track", "1"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The whole of stderr is compared, so a warning given twice, or any other message, fails
        // here. The status stays 0 because the part that was read is still used.
        EXPECT_EQ(r.err, warning);
    }
    // A whole file says nothing.
    WriteFile(s.song, Song(1).Build());
    EXPECT_EQ(RunCli({"tracks", s.song}).err, "");
}

TEST(RenderCommand, NotesOfTrackZeroArePlayed) {
    // The same chords, spread differently over the tracks (track 0 among them), start the
    // same voices through the default bank; the lyrics file holds its notes in track 0.
    const std::string bin = HARMOLITH_BIN_DIR;
    const std::string corpus = test::MidiCorpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "the shared MIDI corpus folder is absent";
    if (!std::filesystem::exists(bin + "/Hx.pat"))
        GTEST_SKIP() << "the default bank is not built in " << bin;
    auto notes = [&](const std::string& file) {
        CliResult r = RunCli({"render", corpus + "/" + file, "--no-file", "--play", "--no-profile",
                              "-q", "--stats-json"});
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // lambda that returns an int.
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out)["notes"].get<int>();
    };
    const int chords = notes("jazz-soft-test-midi-files/test-multichannel-chords-0.mid");
    // Without this check, four renders that all played nothing would agree with each other and
    // pass.
    EXPECT_GT(chords, 0);
    for (const char* file : {"jazz-soft-test-midi-files/test-multichannel-chords-1.mid",
                             "jazz-soft-test-midi-files/test-multichannel-chords-2.mid",
                             "jazz-soft-test-midi-files/test-multichannel-chords-3.mid"})
        EXPECT_EQ(notes(file), chords) << file;
    EXPECT_GT(notes("nfroidure-midifile/MIDIOkFormat1-lyrics.mid"), 0);
}

} // namespace
} // namespace hx

namespace hx {
namespace {

// Two notes of a loud constant sample at once: their sum passes the 16-bit limits.
struct LoudSong : CliSong {
    // The base class has already made a song and a bank. The loud sample is added to that bank,
    // and the song file is written anew at the same path.
    LoudSong() : CliSong(1) {
        CSample* loud = bank.AddSample("Loud", BankBuilder::Constant(20000, 30000));
        // Both keys play the constant sample at its own pitch, so the two voices simply add up.
        // Before any gain, 30000 twice is 60000, well past the 16-bit limit of 32767.
        loud->keyTracking = false;
        CLayer* layer = bank.AddLayer("A");
        layer->Map(60, loud);
        layer->Map(62, loud);
        bank.Save();
        MidiBuilder midi = Song(1);
        midi.Track(1)
            .NoteOn(0, 0, 60, 100)
            .NoteOn(0, 0, 62, 100)
            .NoteOff(48, 0, 60)
            .NoteOff(0, 0, 62)
            .EndOfTrack();
        WriteFile(song, midi.Build());
    }
};

int Peak(const Wav& w) {
    int peak = 0;
    for (int16_t v : w.samples)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

TEST(RenderCommand, ClippingIsCountedAndNormalizeAvoidsIt) {
    LoudSong s;
    const std::string out = s.dir.File("loud.wav");
    // An attenuation of 0 dB leaves the sum of the two notes loud enough to clip.
    CliResult r = RunCli(s.Args({"-o", out, "--stats-json", "--attenuation", "0"}));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    const uint64_t clipped = j["clipped"];
    EXPECT_GT(clipped, 1000u); // stereo, both channels of about 11,000 frames
    const std::string head = "harmolith: warning: " + std::to_string(clipped) +
                             " samples clipped at an attenuation of 0 dB; --attenuation ";
    // This is an ASSERT because the next line reads the number that must follow this text
    // directly.
    ASSERT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    const int avoid = std::stoi(r.err.substr(head.size()));
    // The message is rebuilt around the number just read and compared whole, so nothing else may
    // stand on stderr.
    EXPECT_EQ(r.err, head + std::to_string(avoid) + " or --normalize avoids it\n");
    EXPECT_EQ(Peak(ReadWav(out)), 32767);
    // The attenuation named is the least that clips nothing.
    for (int db : {avoid - 1, avoid}) {
        CliResult a = RunCli(
            s.Args({"--no-file", "--play", "--stats-json", "--attenuation", std::to_string(db)}));
        ASSERT_EQ(a.status, 0) << a.err;
        // Both sides must agree: if the warning names 5, then 4 dB must still clip and warn, and 5
        // dB must count no clipped samples and print nothing.
        EXPECT_EQ(nlohmann::json::parse(a.out)["clipped"] == 0, db == avoid) << db;
        EXPECT_EQ(a.err.empty(), db == avoid) << a.err;
    }

    struct Case {
        std::vector<std::string> flags;
        double dbfs;
    };
    // Without a value the flag aims at -1 dBFS; a value is attached with an equals sign.
    const Case cases[] = {{{"--normalize"}, -1.0}, {{"--normalize=-6"}, -6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags[0]);
        std::vector<std::string> flags = {"-o", out, "--replace", "--stats-json", "--attenuation",
                                          "0"};
        flags.insert(flags.end(), c.flags.begin(), c.flags.end());
        CliResult n = RunCli(s.Args(flags));
        ASSERT_EQ(n.status, 0) << n.err;
        // The same song at the same attenuation clipped above, so the missing warning is due to
        // --normalize.
        EXPECT_EQ(n.err, "");
        nlohmann::json nj = nlohmann::json::parse(n.out);
        EXPECT_EQ(nj["clipped"], 0);
        EXPECT_EQ(nj["notes"], j["notes"]); // the measuring render is not counted
        // The level is turned into a 16-bit peak: -1 dBFS gives about 29204 and -6 dBFS about
        // 16422. The check allows 2 steps either way for rounding.
        const double target = 32767.0 * std::pow(10.0, c.dbfs / 20.0);
        EXPECT_NEAR(Peak(ReadWav(out)), target, 2.0);
    }
    // The usual mistakes.
    for (const char* bad : {"--normalize=3", "--normalize=loud", "--normalize=-1dB"}) {
        // The values are a level above 0, a word, and a number with a unit behind it. The last
        // shows that the whole text must be a number, not only its start.
        CliResult u = RunCli(s.Args({"--no-file", "--play", bad}));
        EXPECT_EQ(u.status, 2) << bad;
        EXPECT_NE(u.err.find("--normalize: expected a peak level from -96 to 0 dBFS"),
                  std::string::npos)
            << u.err;
    }
    // The output exists by now, so --overlay alone would have a file to add to, and the error
    // comes from the pair of flags.
    CliResult both = RunCli(s.Args({"-o", out, "--overlay", "--normalize"}));
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--normalize and --overlay exclude each other"), std::string::npos);
}

} // namespace
} // namespace hx
