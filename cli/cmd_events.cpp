// harmolith events SONG.mid [--track N] [--rate HZ] [--json]: the stored events of a MIDI
// file. Text: the lines of the MIDI view for track N (default 1; nothing when the file has
// no track beyond track 0). JSON: one object a line for every stored event of track N, or
// of all tracks when --track is not given, with times and durations in output samples.
#include "cli/command.h"
#include "cli/song_listing.h"

#include "engine/event_list.h"
#include "engine/tovo_doc.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <optional>

namespace hx::cli {
namespace {

struct EventsOptions {
    std::string song;
    std::optional<int64_t> track;
    std::optional<int64_t> rate;
    bool json = false;
};

void PrintJson(const CTovoDoc& doc, int track) {
    for (const MidiEvent& e : doc.Track(track).events) {
        nlohmann::ordered_json j = {
            {"track", track},       {"time", e.time},   {"duration", e.duration},
            {"status", e.status},   {"data1", e.data1}, {"data2", e.data2},
            {"measure", e.measure}, {"beat", e.beat},   {"tick", e.tick}};
        std::cout << j.dump() << '\n';
    }
}

int ListEvents(const EventsOptions& o, const CTovoDoc& doc) {
    const int count = doc.TrackCount();
    if (o.track && (*o.track < 0 || *o.track >= count))
        UsageError("--track: the file has tracks 0 to " + std::to_string(count - 1));

    if (o.json) {
        if (o.track) {
            PrintJson(doc, int(*o.track));
        } else {
            for (int i = 0; i < count; ++i)
                PrintJson(doc, i);
        }
        return kSuccess;
    }
    const int shown = o.track ? int(*o.track) : 1;
    if (shown >= count) return kSuccess; // only track 0: the list stays empty
    for (const std::string& line : EventLines(doc.Track(shown), doc.OutputSampleRate()))
        std::cout << line << '\n';
    return kSuccess;
}

void Setup(CLI::App& app) {
    auto o = std::make_shared<EventsOptions>();
    CLI::App* cmd = app.add_subcommand("events", "List the stored events of a MIDI file");
    cmd->add_option("song", o->song, "Standard MIDI file")->required();
    cmd->add_option("--track", o->track, "Track to list (default 1; JSON: all tracks)");
    cmd->add_option("--rate", o->rate, "Output sample rate (Hz) for the times in samples");
    cmd->add_flag("--json", o->json, "Print one JSON object a line for every stored event");
    cmd->callback([o] {
        Finish(
            ListSong(o->song, o->rate, [&](const CTovoDoc& doc) { return ListEvents(*o, doc); }));
    });
}

Registrar reg("events", 21, &Setup);

} // namespace
} // namespace hx::cli
