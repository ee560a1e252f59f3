// harmolith tracks: the track labels as text, and the file's facts as JSON.
#include "cli_run.h"
#include "midi_builder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace hx::test {
namespace {

// Runs the tracks command on a small three-track song that the fixture writes before each test,
// and checks its text, its JSON and its exit statuses. The expected labels, event counts and
// lengths all follow from the events added in SetUp, so a change there must be carried into the
// tests.
class TracksCommand : public ::testing::Test {
protected:
    void SetUp() override {
        MidiBuilder midi(1, 96);
        midi.AddTrack().TrackName(0, "Conductor").Tempo(0, 500000).EndOfTrack(384);
        midi.AddTrack().TrackName(0, "Piano").NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
        // Two name events in one track are joined into the label "Bass low". This track also ends
        // last, at tick 768, and so sets the song's length.
        midi.AddTrack().TrackName(0, "Bass").TrackName(0, " low").EndOfTrack(768);
        song_ = folder_.File("song.mid");
        WriteFile(song_, midi.Build());
    }
    TempFolder folder_;
    std::string song_;
};

TEST_F(TracksCommand, ListsTheLabelsOfTracksOneAndAbove) {
    CliResult r = RunCli({"tracks", song_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "01 Piano\n02 Bass low\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(TracksCommand, JsonGivesTheFileAndEveryTrack) {
    // 768 ticks at 96 per quarter note are 8 beats, or 4 seconds at 500000 microseconds each: 4 ×
    // 44100 = 176400 samples by default, and half that at 22050.
    const struct {
        std::vector<std::string> rate;
        uint32_t songLength;
    } cases[] = {{{}, 176400}, {{"--rate", "22050"}, 88200}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"tracks", song_, "--json"};
        args.insert(args.end(), c.rate.begin(), c.rate.end());
        CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["format"], 1);
        EXPECT_EQ(j["division"], 96);
        EXPECT_EQ(j["trackCount"], 3);
        EXPECT_EQ(j["songLength"], c.songLength);
        // With no time signature in the song, 4/4 applies: 8 beats fill two measures, so the end
        // falls on the start of measure 3.
        EXPECT_EQ(j["endMeasure"], 3);
        EXPECT_EQ(j["endBeat"], 1);
        EXPECT_EQ(j["endTick"], 0);
        // A note-on and its note-off count as one event, so Piano has 3: name, note and end of
        // track.
        nlohmann::json want = nlohmann::json::parse(R"([
            {"index": 0, "label": "00 Conductor", "events": 3},
            {"index": 1, "label": "01 Piano", "events": 3},
            {"index": 2, "label": "02 Bass low", "events": 3}])");
        EXPECT_EQ(j["tracks"], want);
    }
}

TEST_F(TracksCommand, FailuresAndUsageErrors) {
    WriteFile(folder_.File("text.mid"), "hello");
    CliResult bad = RunCli({"tracks", folder_.File("text.mid")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Not a standard MIDI file"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");

    // No file, a zero rate and a rate that is not a number are usage errors, with status 2 instead
    // of 1.
    for (auto args : std::vector<std::vector<std::string>>{
             {"tracks"}, {"tracks", song_, "--rate", "0"}, {"tracks", song_, "--rate", "x"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

} // namespace
} // namespace hx::test
