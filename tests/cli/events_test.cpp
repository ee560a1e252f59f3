// harmolith events: the MIDI view's lines of one track, and every stored event as JSON.
#include "cli_run.h"
#include "midi_builder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace hx::test {
namespace {

// Writes small MIDI files, runs the events command on them and compares its two outputs: the
// readable lines of one track, and one JSON object per stored event. The fixture writes a
// three-track song before each test, and tests that need another shape write their own file beside
// it. JsonLines keeps the print order, so a position in its result is the position of the event in
// the output.
std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    // parse throws on a line that is not one complete JSON value, an empty line included, so stray
    // output fails the test here.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class EventsCommand : public ::testing::Test {
protected:
    // A quarter is 96 ticks and 500000 microseconds, so 0.5 s or 22050 samples at 44100 Hz. The
    // note at tick 576 starts after 6 quarters, at 3 s or sample 132300. The bend has delta 0 and
    // so falls on the note's end, tick 672, which is measure 2, beat 4.
    void SetUp() override {
        MidiBuilder midi(1, 96);
        midi.AddTrack().Tempo(0, 500000).EndOfTrack();
        midi.AddTrack()
            .Control(0, 9, 7, 127)
            .NoteOn(576, 0, 60, 100) // measure 2, beat 3
            .NoteOff(96, 0, 60)
            .Bend(0, 0, 8192)
            .EndOfTrack();
        midi.AddTrack().Program(0, 1, 5).EndOfTrack();
        song_ = folder_.File("song.mid");
        WriteFile(song_, midi.Build());
    }
    TempFolder folder_;
    std::string song_;
};

TEST_F(EventsCommand, PrintsTheLinesOfOneTrack) {
    CliResult r = RunCli({"events", song_});
    ASSERT_EQ(r.status, 0) << r.err;
    // Channels are stored from 0 and printed from 1, so channel 9 shows as 10. The note-off has no
    // line of its own but becomes the note's length, and the centred bend 8192 prints as 0.
    EXPECT_EQ(r.out, "001:01:000  _Volume  10  127\n"
                     "002:03:000  Note On   1  C 4  100  0.500\n"
                     "002:04:000  Pitch Wh  1    0\n"
                     "002:04:000  *End of track\n");
    r = RunCli({"events", song_, "--track", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "001:01:000  Program   2    5\n001:01:000  *End of track\n");
    // At half the rate the note still lasts half a second.
    r = RunCli({"events", song_, "--rate", "22050"});
    EXPECT_NE(r.out.find("C 4  100  0.500"), std::string::npos) << r.out;
}

TEST_F(EventsCommand, OnlyAConductorTrackListsNothing) {
    MidiBuilder midi(1, 96);
    midi.AddTrack().Tempo(0, 500000).EndOfTrack();
    WriteFile(folder_.File("conductor.mid"), midi.Build());
    CliResult r = RunCli({"events", folder_.File("conductor.mid")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(EventsCommand, JsonListsStoredEventsOfAllTracksOrOne) {
    CliResult all = RunCli({"events", song_, "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::vector<nlohmann::json> lines = JsonLines(all.out);
    // Tempo and end, then controller, note, bend and end, then program and end; the note-off adds
    // no line here either.
    ASSERT_EQ(lines.size(), 2u + 4u + 2u);
    EXPECT_EQ(lines[0]["track"], 0);
    EXPECT_EQ(lines[0]["status"], 0xFF);
    EXPECT_EQ(lines[0]["data1"], 0x51);
    const nlohmann::json note = lines[3];
    EXPECT_EQ(note, nlohmann::json::parse(R"({"track": 1, "time": 132300, "duration": 22050,
        "status": 144, "data1": 60, "data2": 100, "measure": 2, "beat": 3, "tick": 0})"));
    // The fields come in their documented order.
    std::istringstream raw(all.out);
    // A parsed nlohmann::json object keeps its keys sorted, so the comparison above cannot see
    // their order and the raw text is needed. Four reads leave the fourth line, the same event as
    // lines[3].
    std::string line;
    for (int i = 0; i < 4; ++i)
        std::getline(raw, line);
    EXPECT_EQ(line, "{\"track\":1,\"time\":132300,\"duration\":22050,\"status\":144,\"data1\":60,"
                    "\"data2\":100,\"measure\":2,\"beat\":3,\"tick\":0}");
    EXPECT_EQ(lines[4]["data1"], 8192);
    EXPECT_EQ(lines.back()["track"], 2);

    CliResult one = RunCli({"events", song_, "--json", "--track", "1", "--rate", "48000"});
    ASSERT_EQ(one.status, 0) << one.err;
    lines = JsonLines(one.out);
    ASSERT_EQ(lines.size(), 4u);
    for (const nlohmann::json& j : lines) {
        EXPECT_EQ(j["track"], 1);
    }
    // 3 s at 48000 Hz is 144000 samples and half a second is 24000. The note is now at position 1,
    // since track 0 is filtered out.
    EXPECT_EQ(lines[1]["time"], 144000);
    EXPECT_EQ(lines[1]["duration"], 24000);
}

// A single-track file plays through track 1: its channel events move there and end with
// an end-of-track event of their own, while the names and tempo stay in track 0.
TEST_F(EventsCommand, SingleTrackFileListsItsChannelEventsAsTrackOne) {
    MidiBuilder midi(0, 96);
    midi.AddTrack()
        .TrackName(0, "Solo")
        .Tempo(0, 500000)
        .NoteOn(0, 0, 60, 100)
        .NoteOff(96, 0, 60)
        .EndOfTrack(96);
    const std::string path = folder_.File("single.mid");
    WriteFile(path, midi.Build());

    CliResult r = RunCli({"events", path, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"track\":0,\"time\":0,\"duration\":0,\"status\":255,\"data1\":3,\"data2\":0,"
        "\"measure\":1,\"beat\":1,\"tick\":0}\n"
        "{\"track\":0,\"time\":0,\"duration\":0,\"status\":255,\"data1\":81,\"data2\":0,"
        "\"measure\":1,\"beat\":1,\"tick\":0}\n"
        "{\"track\":0,\"time\":44100,\"duration\":0,\"status\":255,\"data1\":47,\"data2\":0,"
        "\"measure\":1,\"beat\":3,\"tick\":0}\n"
        "{\"track\":1,\"time\":0,\"duration\":22050,\"status\":144,\"data1\":60,\"data2\":100,"
        "\"measure\":1,\"beat\":1,\"tick\":0}\n"
        "{\"track\":1,\"time\":44100,\"duration\":0,\"status\":255,\"data1\":47,\"data2\":0,"
        "\"measure\":1,\"beat\":3,\"tick\":0}\n");

    r = RunCli({"events", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "001:01:000  Note On   1  C 4  100  0.500\n001:03:000  *End of track\n");
    r = RunCli({"tracks", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // The name Solo stays with track 0, so track 1 is listed with an empty one.
    EXPECT_EQ(r.out, "01 \n");
}

TEST_F(EventsCommand, FailuresAndUsageErrors) {
    CliResult missing = RunCli({"events", folder_.File("none.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.empty());
    // The song's tracks are 0 to 2, so 3 is just past the end. A bad track number is a usage error
    // with status 2, while a missing file gives 1.
    for (auto args : std::vector<std::vector<std::string>>{
             {"events", song_, "--track", "3"}, {"events", song_, "--track", "-1"}, {"events"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace hx::test
