// harmolith bank import-sf2: converting a SoundFont written by the test into a bank, its
// summary and messages, rendering channel 10 through the percussion patch file, and (when
// TimGM6mb, FluidSynth and the openmsx songs are installed) how closely renders through an
// imported bank follow FluidSynth's.
#include "cli_run.h"
#include "midi_builder.h"
#include "temp_folder.h"

#include "objects/wav_file.h"
#include "tests/objects/sf2_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace hx::test {
namespace {

using Zone = Sf2Builder::Zone;

// Each test drives the command line through RunCli and judges it by exit status, output text and
// the files it leaves. The fixture writes a tiny SoundFont built in memory, so the expected
// counts, names and messages can be worked out from SmallSoundFont by hand. Channel 10 is tested
// by importing first and then rendering a short song through the files just written. The
// acceptance test does the same with a real SoundFont and compares loudness second by second,
// through Loudness and Correlation, because two synthesizers never agree sample for sample.
std::vector<int16_t> Tone(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = int16_t(8000 * std::sin(i * 0.1));
    return v;
}

// A melodic preset at program 5 (with a filter, which the bank cannot hold) and a drum kit
// at bank 128, program 0.
std::string SmallSoundFont() {
    // Zones refer to samples and instruments by index, in the order they are added here: sample 0
    // is Tone, instrument 0 is Inst and instrument 1 is Drum. Reordering the Add calls means
    // changing those numbers too.
    Sf2Builder b;
    b.Add(
        Sf2Builder::Sample{.name = "Tone", .audio = Tone(4000), .loopStart = 100, .loopEnd = 3900});
    // The cutoff is what makes the import report "filters" for Lead. Sample mode 1 asks for the
    // loop, which the drum zone leaves out.
    b.Add(Sf2Builder::Instrument{
        "Inst", {Zone().Gen(kSf2FilterFc, 4000).Gen(kSf2SampleModes, 1).Gen(kSf2SampleId, 0)}});
    // Only keys 36 to 38 are mapped, so the channel 10 test can use 36 as a drum that sounds and
    // 50 as one that does not.
    b.Add(
        Sf2Builder::Instrument{"Drum", {Zone().Range(kSf2KeyRange, 36, 38).Gen(kSf2SampleId, 0)}});
    b.Add(Sf2Builder::Preset{"Lead", 5, 0, {Sf2Builder::InstrumentZone(0)}});
    b.Add(Sf2Builder::Preset{"Standard", 0, 128, {Sf2Builder::InstrumentZone(1)}});
    return b.Build();
}

class ImportSf2Command : public ::testing::Test {
protected:
    void SetUp() override {
        sf2_ = folder_.File("small.sf2");
        WriteFile(sf2_, SmallSoundFont());
        out_ = folder_.File("out");
    }
    TempFolder folder_;
    std::string sf2_, out_;
};

TEST_F(ImportSf2Command, WritesTheBankAndListsWhatItCannotHold) {
    CliResult r = RunCli({"bank", "import-sf2", sf2_, out_});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole text is compared, so this also proves that the Standard kit is absent from the
    // list of losses: only presets that lose something appear there.
    EXPECT_EQ(r.out, "Wrote 1 patches (small.pat), 1 percussion patches (small-drums.pat), 2 "
                     "layers (small.lay) and 2 samples (small/) to " +
                         out_ +
                         "\nNot held by the bank format, by preset:\n  000:005 Lead: filters\n");
    EXPECT_EQ(r.err, ""); // no progress display off a terminal
    // Reading each file back with info, and expecting no message, checks that the import wrote
    // files the program itself accepts.
    for (const char* file : {"small.pat", "small-drums.pat", "small.lay", "small/000_Tone.wav"}) {
        CliResult info = RunCli({"info", out_ + "/" + file});
        EXPECT_EQ(info.status, 0) << file << ": " << info.err;
        EXPECT_EQ(info.err, "") << file;
    }
}

// The given name replaces "small" in the patch, percussion and layer files and in the sample
// folder alike.
TEST_F(ImportSf2Command, ReportsAsJsonUnderTheGivenName) {
    CliResult r = RunCli({"bank", "import-sf2", sf2_, out_, "--name", "Mine", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["patchFile"], out_ + "/Mine.pat");
    EXPECT_EQ(j["percussionFile"], out_ + "/Mine-drums.pat");
    EXPECT_EQ(j["layerFile"], out_ + "/Mine.lay");
    EXPECT_EQ(j["samples"], 2); // the kit plays the sample without its loop
    // Stops the test here if a preset is missing, since the lines below index both entries: the
    // melodic preset first, then the kit at bank 128.
    ASSERT_EQ(j["presets"].size(), 2u);
    EXPECT_EQ(j["presets"][0]["notHeld"], nlohmann::json::array({"filters"}));
    EXPECT_EQ(j["presets"][1]["bank"], 128);
    EXPECT_TRUE(std::filesystem::exists(out_ + "/Mine/000_Tone.wav"));
}

TEST_F(ImportSf2Command, RefusesDamagedFilesAndBadNames) {
    WriteFile(folder_.File("bad.sf2"), "RIFF\x04\0\0\0WAVE");
    // Status 1 stands for a file that cannot be used, 2 for a bad argument. The name ".." holds no
    // slash, yet is refused like "a/b".
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{folder_.File("bad.sf2"), out_},
         1,
         "harmolith: " + folder_.File("bad.sf2") + ": is not a SoundFont 2 file\n"},
        {{folder_.File("none.sf2"), out_},
         1,
         "harmolith: " + folder_.File("none.sf2") + ": cannot be opened\n"},
        {{sf2_, out_, "--name", "a/b"},
         2,
         "--name: the bank name becomes file names: give it without a folder.\n"},
        {{sf2_, out_, "--name", ".."},
         2,
         "--name: the bank name becomes file names: give it without a folder.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"bank", "import-sf2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A refused import must not leave a patch file behind.
    EXPECT_FALSE(std::filesystem::exists(out_ + "/bad.pat"));
}

TEST_F(ImportSf2Command, ChannelTenPlaysFromThePercussionFileWhenOneIsSet) {
    ASSERT_EQ(RunCli({"bank", "import-sf2", sf2_, out_, "-q"}).status, 0);
    MidiBuilder midi;
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    midi.AddTrack()
        .Program(0, 0, 5)
        .NoteOn(0, 0, 60, 100) // channel 1: program 5 of the patch file
        .NoteOn(0, 9, 36, 100) // channel 10: key 36 of the kit, or program 0 of the patch file
        .NoteOn(0, 9, 50, 100) // channel 10: a key the kit does not map
        .NoteOff(96, 0, 60)
        .NoteOff(0, 9, 36)
        .NoteOff(0, 9, 50)
        .EndOfTrack();
    WriteFile(folder_.File("song.mid"), midi.Build());
    // The options shared by the runs. Each run copies them before adding its own, so a
    // --percussion from one case cannot reach the next.
    const std::vector<std::string> base = {"render",
                                           folder_.File("song.mid"),
                                           "--no-profile",
                                           "--no-file",
                                           "--play",
                                           "--stats-json",
                                           "-q",
                                           "--patch",
                                           out_ + "/small.pat",
                                           "--layer",
                                           out_ + "/small.lay"};
    struct Case {
        std::vector<std::string> extra;
        int notes;
    } cases[] = {
        {{}, 1}, // the patch file has no program 0: channel 10 is silent
        {{"--percussion", out_ + "/small-drums.pat"}, 2},
    };
    // Of the three notes, the one on channel 1 sounds in both cases. With the drum file key 36
    // joins it, giving 2, while key 50 stays silent because it lies outside 36 to 38.
    for (const Case& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["notes"], c.notes) << c.extra.size();
    }
    // A percussion file that is named but missing must fail the run, not quietly leave channel 10
    // silent as when none is given.
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--percussion", out_ + "/missing.pat"});
    CliResult r = RunCli(args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("A valid percussion patch file was not specified in Settings."),
              std::string::npos)
        << r.err;
}

// RMS per second of a 16-bit WAV file, over all channels.
std::vector<double> Loudness(const std::string& path) {
    WavContents w;
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(ReadWavFile(path, w), WavReadError::none) << path;
    std::vector<double> out;
    // Samples are interleaved, so a second of stereo at 44100 Hz is 88200 values.
    const size_t n = size_t(w.sampleRate) * w.channels;
    // Testing n keeps a zero rate or channel count from looping forever. A last part shorter than
    // a second is dropped: 2.5 seconds give two values.
    for (size_t i = 0; n && i + n <= w.audio.size(); i += n) {
        double sum = 0;
        for (size_t k = i; k < i + n; ++k)
            sum += double(w.audio[k]) * w.audio[k];
        out.push_back(std::sqrt(sum / double(n)));
    }
    return out;
}

// Pearson's coefficient over the length both share, so a longer release tail in one render does
// not count. Overall gain cancels out: {1, 2, 3} against {2, 4, 6} gives cov 4, va 2 and vb 8,
// hence 4 / sqrt(16) = 1.
double Correlation(std::vector<double> a, std::vector<double> b) {
    const size_t m = std::min(a.size(), b.size());
    a.resize(m);
    b.resize(m);
    double ma = 0, mb = 0;
    for (size_t i = 0; i < m; ++i) {
        ma += a[i] / double(m);
        mb += b[i] / double(m);
    }
    double cov = 0, va = 0, vb = 0;
    for (size_t i = 0; i < m; ++i) {
        cov += (a[i] - ma) * (b[i] - mb);
        va += (a[i] - ma) * (a[i] - ma);
        vb += (b[i] - mb) * (b[i] - mb);
    }
    // Empty or constant input has no variance; it yields 0, which fails the 0.9 threshold, instead
    // of dividing by zero.
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
}

TEST(ImportSf2Acceptance, RendersThroughTimGM6mbFollowFluidSynth) {
    const std::string sf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::string songs = "/usr/share/games/openttd/baseset/openmsx";
    if (!std::filesystem::exists(sf2) || !std::filesystem::is_directory(songs) ||
        std::system("command -v fluidsynth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs timgm6mb-soundfont, openttd-openmsx and fluidsynth";
    TempFolder folder;
    CliResult r = RunCli({"bank", "import-sf2", sf2, folder.Path(), "--name", "tim", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"tim.pat", "tim-drums.pat", "tim.lay"}) {
        CliResult info = RunCli({"info", folder.File(file)});
        EXPECT_EQ(info.status, 0) << file;
        EXPECT_EQ(info.err, "") << file;
    }
    for (const char* song : {"coconut_run2", "ultimate_run", "flying_scotsman"}) {
        const std::string mid = songs + "/" + song + ".mid";
        if (!std::filesystem::exists(mid)) continue;
        const std::string ours = folder.File("ours.wav"), peer = folder.File("peer.wav");
        // Every song reuses the same two output paths, so --replace is needed from the second song
        // on.
        r = RunCli({"render", mid, "--no-profile", "-q", "--stereo", "--rate", "44100", "--patch",
                    folder.File("tim.pat"), "--layer", folder.File("tim.lay"), "--percussion",
                    folder.File("tim-drums.pat"), "-o", ours, "--replace"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Reverb and chorus are switched off and the rate matches our render, leaving the notes
        // and their envelopes to compare. The quotes keep the shell from splitting paths.
        const std::string command = "fluidsynth -ni -q -R 0 -C 0 -g 1 -r 44100 -F '" + peer +
                                    "' '" + sf2 + "' '" + mid + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_GE(Correlation(Loudness(ours), Loudness(peer)), 0.9) << song;
    }
}

} // namespace
} // namespace hx::test
