// harmolith tracks SONG.mid [--rate HZ] [--json]: the tracks of a MIDI file as the renderer
// loads them. Text: the labels of tracks 1 and above, one a line, as the settings sheet
// lists them. JSON: the header, the song length and range end, and every loaded track
// (track 0 included) with its label and stored event count.
#include "cli/command.h"
#include "cli/song_listing.h"

#include "engine/tovo_doc.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <optional>

namespace hx::cli {
namespace {

struct TracksOptions {
    std::string song;
    std::optional<int64_t> rate;
    bool json = false;
};

int ListTracks(const TracksOptions& o, const CTovoDoc& doc) {
    if (!o.json) {
        for (int i = 1; i < doc.TrackCount(); ++i)
            std::cout << doc.Track(i).label << '\n';
        return kSuccess;
    }
    nlohmann::ordered_json j;
    j["format"] = doc.MidiFormat();
    j["division"] = doc.Division();
    j["trackCount"] = doc.TrackCount();
    j["songLength"] = doc.SongLength();
    j["endMeasure"] = doc.EndMbt().measure;
    j["endBeat"] = doc.EndMbt().beat;
    j["endTick"] = doc.EndMbt().tick;
    j["tracks"] = nlohmann::ordered_json::array();
    for (int i = 0; i < doc.TrackCount(); ++i) {
        const MidiTrack& t = doc.Track(i);
        j["tracks"].push_back({{"index", i}, {"label", t.label}, {"events", t.eventCount}});
    }
    // Labels are the file's bytes: anything that is not UTF-8 is replaced.
    std::cout << j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kSuccess;
}

void Setup(CLI::App& app) {
    auto o = std::make_shared<TracksOptions>();
    CLI::App* cmd = app.add_subcommand("tracks", "List the tracks of a MIDI file");
    cmd->add_option("song", o->song, "Standard MIDI file")->required();
    cmd->add_option("--rate", o->rate, "Output sample rate (Hz) for the times in samples");
    cmd->add_flag("--json", o->json, "Print the file's facts as one JSON object");
    cmd->callback([o] {
        Finish(
            ListSong(o->song, o->rate, [&](const CTovoDoc& doc) { return ListTracks(*o, doc); }));
    });
}

Registrar reg("tracks", 20, &Setup);

} // namespace
} // namespace hx::cli
