// harmolith render SONG.mid [-o OUT.wav]: renders a MIDI file through the instrument bank
// with the renderer's settings, overridden for this run only by the flags (nothing is
// written back to the profile). Progress goes to stderr on a terminal, the statistics to
// stdout. Ctrl-C stops the render; the output file is then finished and valid.
#include "cli/command.h"
#include "cli/render_batch.h"
#include "cli/terminal.h"

#include "engine/job_settings.h"
#include "engine/job_values.h"
#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "platform/profile.h"
#include "platform/prompts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace hx::cli {
namespace {

struct RenderOptions {
    std::string song;
    std::vector<std::string> songs; // more than one: a batch
    int jobs = 0;
    std::string output;
    bool noFile = false;
    bool overlay = false;
    bool replace = false;
    bool play = false;
    bool quiet = false;
    bool statsJson = false;
    bool noProfile = false;
    bool breakpoints = false;
    std::string patch, layer, tracks, start, end, method;
    std::optional<int64_t> padding, rate, granularity, buffer, attenuation, bendRange, cache;
    std::optional<int64_t> maxVoices;
    bool mono = false, stereo = false;
};

// A flag's value within the settings table's range, and within what a render can run with.
int64_t Checked(const char* flag, JobKey id, int64_t value, int64_t lowest = INT64_MIN) {
    const JobSetting& s = GetJobSetting(id);
    int64_t lo = std::max(s.min, lowest);
    if (value < lo || value > s.max)
        UsageError(std::string(flag) + ": Please enter an integer between " + std::to_string(lo) +
                   " and " + std::to_string(s.max) + ".");
    return value;
}

// "M:B:T", "M:B" or "M" (beat 1, tick 0 when left out).
void ParseMbt(const std::string& flag, const std::string& text, uint32_t v[3]) {
    v[0] = 1, v[1] = 1, v[2] = 0;
    std::stringstream in(text);
    std::string part;
    int i = 0;
    while (std::getline(in, part, ':')) {
        if (i == 3 || part.empty() || part.find_first_not_of("0123456789") != std::string::npos ||
            part.size() > 6)
            UsageError(flag + ": expected MEASURE:BEAT:TICK, got \"" + text + "\"");
        v[i++] = uint32_t(std::stoul(part));
    }
    if (i == 0 || v[0] < 1 || v[1] < 1)
        UsageError(flag + ": expected MEASURE:BEAT:TICK (measure and beat from 1), got \"" + text +
                   "\"");
}

// "1,3-5" to a track mask; every track must exist and be renderable (1 .. count - 1).
uint64_t ParseTracks(const std::string& text, int count) {
    uint64_t mask = 0;
    std::stringstream in(text);
    std::string item;
    auto number = [&](const std::string& s) {
        if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
            UsageError("--tracks: expected a list such as 1,3-5, got \"" + text + "\"");
        int n = std::stoi(s);
        if (n < 1 || n >= count)
            UsageError("--tracks: track " + s + " is not a track of this song (tracks 1 to " +
                       std::to_string(count - 1) + ")");
        return n;
    };
    while (std::getline(in, item, ',')) {
        size_t dash = item.find('-');
        int a = number(item.substr(0, dash));
        int b = dash == std::string::npos ? a : number(item.substr(dash + 1));
        if (b < a) UsageError("--tracks: range " + item + " runs backwards");
        for (int n = a; n <= b; ++n)
            mask |= uint64_t{1} << n;
    }
    if (!mask) UsageError("--tracks: no track given");
    return mask;
}

std::string Clock(double seconds) {
    if (seconds < 0) seconds = 0;
    int s = int(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", s / 60, s % 60, int((seconds - s) * 10));
    return text;
}

// The progress line: how much of the range is done, the speed and the time left.
class ProgressLine {
public:
    ProgressLine(CTovoDoc& doc, bool show) : doc_(doc), show_(show) {}
    void Update(bool force = false) {
        if (!show_) return;
        auto now = std::chrono::steady_clock::now();
        if (!force && now - shown_ < std::chrono::milliseconds(100)) return;
        shown_ = now;
        const RenderJob& job = doc_.Job();
        double span = double(job.passEnd) - double(job.passFirst);
        double done = span > 0 ? (double(job.passPosition) - job.passFirst) / span : 1.0;
        int passes = doc_.TrackMode() ? std::max(1, std::popcount(doc_.TrackMask())) : 1;
        double fraction = std::clamp((job.passIndex - 1 + done) / passes, 0.0, 1.0);
        double elapsed = std::chrono::duration<double>(now - started_).count();
        double audio = fraction * passes * span / double(doc_.OutputSampleRate());
        double speed = elapsed > 0 ? audio / elapsed : 0.0;
        double left = fraction > 0 ? elapsed * (1 - fraction) / fraction : 0.0;
        std::fprintf(stderr, "\r%5.1f%%  %s rendered  %.1fx real time  %s left   ",
                     fraction * 100.0, Clock(audio).c_str(), speed, Clock(left).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    void Clear() {
        if (drawn_) std::fprintf(stderr, "\r%70s\r", "");
        drawn_ = false;
    }

private:
    CTovoDoc& doc_;
    bool show_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown_{};
};

// The job values of the profile (or the built-in ones) with the flags' bank files and
// constants.
JobValues ConstantsOf(const RenderOptions& o) {
    JobValues v = o.noProfile ? DefaultJobValues() : ReadJobValues(Profile(kProfileName));
    if (!o.patch.empty()) v.patchPath = o.patch;
    if (!o.layer.empty()) v.layerPath = o.layer;
    if (o.rate) v.sampleRate = uint32_t(Checked("--rate", JobKey::OutputSampleRate, *o.rate, 1));
    if (o.mono) v.stereo = 0;
    if (o.stereo) v.stereo = 1;
    if (!o.method.empty()) {
        static const char* names[] = {"linear", "bandlimited", "drop"};
        int m = -1;
        for (int i = 0; i < 3; ++i)
            if (o.method == names[i]) m = i;
        if (m < 0) UsageError("--method: expected linear, bandlimited or drop");
        v.resampleMethod = m;
    }
    if (o.granularity)
        v.granularity = int(Checked("--granularity", JobKey::Granularity, *o.granularity, 1));
    if (o.buffer)
        v.bufferSize = uint32_t(Checked("--buffer", JobKey::OutputBufferSize, *o.buffer, 2));
    if (o.attenuation)
        v.attenuationDb = int(Checked("--attenuation", JobKey::AttenuatorDB, *o.attenuation));
    if (o.bendRange)
        v.bendRange = int(Checked("--bend-range", JobKey::DefaultBendRange, *o.bendRange));
    if (o.cache) v.cacheLimit = uint32_t(Checked("--cache", JobKey::MaximumSampleCache, *o.cache));
    if (o.maxVoices)
        v.maxVoices = uint32_t(Checked("--max-voices", JobKey::MaxVoices, *o.maxVoices));
    return v;
}

// Range, padding and tracks, converted as the settings sheet converts them: once a range
// flag is given, both ends are taken from their measure/beat/tick values (the other end as
// the document holds it), as OK on the sheet does.
void ApplyRangeAndTracks(CTovoDoc& doc, const RenderOptions& o) {
    JobValues v = JobValuesOf(doc);
    if (!o.start.empty() || !o.end.empty()) {
        uint32_t s[3] = {uint32_t(v.startMeasure), uint32_t(v.startBeat), uint32_t(v.startTick)};
        uint32_t e[3] = {uint32_t(v.endMeasure), uint32_t(v.endBeat), uint32_t(v.endTick)};
        if (!o.start.empty()) ParseMbt("--start", o.start, s);
        if (!o.end.empty()) ParseMbt("--end", o.end, e);
        v.startMeasure = int(s[0]), v.startBeat = int(s[1]), v.startTick = int(s[2]);
        v.endMeasure = int(e[0]), v.endBeat = int(e[1]), v.endTick = int(e[2]);
    } else {
        v.rangeFromMbt = false;
    }
    if (o.padding) v.eotPadding = uint32_t(Checked("--padding", JobKey::EotPadding, *o.padding));
    if (!o.tracks.empty()) v.trackMask = ParseTracks(o.tracks, doc.TrackCount());
    v.trackMode = o.breakpoints ? 1 : 0;
    ApplyJobValues(doc, v);
}

std::string ChooseOutput(const CTovoDoc& doc, const RenderOptions& o) {
    if (o.noFile) return "";
    if (!o.output.empty()) return o.output;
    if (!doc.OutputPath().empty()) return doc.OutputPath();
    return std::filesystem::path(o.song).filename().replace_extension(".wav").string();
}

void PrintStatistics(const CTovoDoc& doc, const RenderJob& job, bool json) {
    if (!json) {
        std::cout << job.statistics << '\n';
        return;
    }
    nlohmann::json j;
    j["elapsed"] = job.elapsedSeconds;
    j["audio"] = job.audioSeconds;
    j["speed"] = job.elapsedSeconds > 0 ? job.audioSeconds / job.elapsedSeconds : 0.0;
    j["notes"] = doc.NotesCounter();
    j["mem"] = doc.MemoryCounter();
    j["stolen"] = job.stolenVoices;
    j["voiceFrames"] = job.voiceFrames;
    std::cout << j.dump() << '\n';
}

int Render(const RenderOptions& o) {
    if (o.overlay && o.replace) UsageError("--overlay and --replace exclude each other");
    if (o.noFile && !o.output.empty()) UsageError("--no-file and --output exclude each other");
    if (o.mono && o.stereo) UsageError("--mono and --stereo exclude each other");
    InstallInterruptHandler();
    const JobValues values = ConstantsOf(o);
    std::unique_ptr<CTovoDoc> docPtr = std::make_unique<CTovoDoc>(values, CTovoDoc::Bank::Skip);
    CTovoDoc& doc = *docPtr;
    doc.LoadLayerFile();
    doc.LoadPatchFile();
    if (!doc.OnOpenDocument(o.song)) return kFailure;
    PrintFileWarnings(o.song, doc.Song().Warnings());
    ApplyRangeAndTracks(doc, o);

    const std::string output = ChooseOutput(doc, o);
    if (!output.empty() && !o.overlay && !o.replace && std::filesystem::exists(output)) {
        std::cerr << "harmolith: File exists: new tracks will be overlaid\n"
                  << "harmolith: " << output << " exists: pass --overlay to add this render to "
                  << "it, or --replace to write a new file in its place\n";
        return kFailure;
    }
    doc.SetOutputPath(output);
    doc.SetSoundOn(o.play);
    RenderJob& job = doc.Job();
    job.showStatistics = false;
    job.replaceOutput = o.replace;

    ProgressLine progress(doc, !o.quiet && StderrIsTerminal());
    bool stopAsked = false;
    doc.SetPumpHook([&] {
        if (Interrupted() && !stopAsked) {
            stopAsked = true;
            doc.Stop();
        }
        progress.Update();
    });
    doc.Go();
    progress.Clear();
    if (!job.ran) return kFailure;
    if (job.stolenVoices)
        std::cerr << "harmolith: warning: " << job.stolenVoices << " voices were ended early: more "
                  << "than " << doc.MaxVoices() << " notes sounded at once (raise --max-voices)\n";
    PrintStatistics(doc, job, o.statsJson);
    if (job.outputFailed || job.sampleLoadFailed) return kFailure;
    if (stopAsked || Interrupted()) return kInterrupted;
    return kSuccess;
}

void Setup(CLI::App& app) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand("render", "Render a MIDI file through the instrument bank "
                                                 "to a WAV file and/or the sound card");
    cmd->add_option("song", o->songs,
                    "Standard MIDI file(s) to render; several go to a WAV file each")
        ->required();
    cmd->add_option("--jobs", o->jobs, "Songs rendered at a time (default: the cores)");
    cmd->add_option("-o,--output", o->output,
                    "Output WAV file (default: the profile's OutPath, else SONG.wav here)");
    cmd->add_flag("--no-file", o->noFile, "Render without an output file (with --play: listen)");
    cmd->add_flag("--overlay", o->overlay, "Add the render to an existing output file");
    cmd->add_flag("--replace", o->replace, "Write a new file over an existing output file");
    cmd->add_flag("--play", o->play, "Play through the sound card while rendering");
    cmd->add_option("--patch", o->patch, "Patch file (.pat)");
    cmd->add_option("--layer", o->layer, "Layer file (.lay)");
    cmd->add_option("--tracks", o->tracks,
                    "Tracks to render, such as 1,3-5 (with "
                    "--breakpoints: the breakpoint tracks)");
    cmd->add_flag("--breakpoints", o->breakpoints,
                  "All tracks, one pass ending at each track of --tracks");
    cmd->add_option("--start", o->start, "Start of the range, MEASURE:BEAT:TICK");
    cmd->add_option("--end", o->end, "End of the range, MEASURE:BEAT:TICK");
    cmd->add_option("--padding", o->padding, "Time added after the range and each track (ms)");
    cmd->add_option("--rate", o->rate, "Output sample rate (Hz)");
    cmd->add_flag("--mono", o->mono, "Mono output");
    cmd->add_flag("--stereo", o->stereo, "Stereo output");
    cmd->add_option("--method", o->method, "Resampling: linear, bandlimited or drop");
    cmd->add_option("--granularity", o->granularity, "Frames per control step of the voices");
    cmd->add_option("--buffer", o->buffer, "Samples in each output buffer");
    cmd->add_option("--attenuation", o->attenuation, "Base attenuation (dB)");
    cmd->add_option("--bend-range", o->bendRange, "Pitch-wheel range (half steps)");
    cmd->add_option("--cache", o->cache, "Sample cache limit (bytes)");
    cmd->add_option("--max-voices", o->maxVoices,
                    "Most voices sounding at once; beyond it a note takes the voice that has "
                    "sounded longest");
    cmd->add_flag("--no-profile", o->noProfile, "Use the built-in settings, not the profile's");
    cmd->add_flag("-q,--quiet", o->quiet, "No progress display");
    cmd->add_flag(
        "--stats-json", o->statsJson,
        "Print the statistics as JSON: elapsed, audio, speed, notes, mem, stolen, voiceFrames");
    cmd->callback([o] {
        if (o->songs.size() > 1)
            return Finish(RenderBatch({o->songs, o->output, o->jobs, o->quiet, o->noFile},
                                      ForwardedRenderArgs(o->songs)));
        o->song = o->songs.front();
        Finish(Render(*o));
    });
}

Registrar reg("render", 10, &Setup);

} // namespace
} // namespace hx::cli
