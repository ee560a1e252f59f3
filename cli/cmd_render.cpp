// harmolith render SONG.mid [-o OUT.wav]: renders a MIDI file through the instrument bank
// with the renderer's settings, overridden for this run only by the flags (nothing is
// written back to the profile). Progress goes to stderr on a terminal, the statistics to
// stdout. Ctrl-C stops the render; the output file is then finished and valid.
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/load_failure.h"
#include "cli/output_rules.h"
#include "cli/render_batch.h"
#include "cli/resample_method.h"
#include "cli/terminal.h"

#include "audio/wave_device.h"

#include "engine/job_settings.h"
#include "engine/job_values.h"
#include "engine/render_job.h"
#include "engine/tovo_doc.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/prompts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace hx::cli {
namespace {

// Filled by the parser through Setup, then read by Render and its helpers; song alone is set by
// the command's callback, from songs. An empty string means the flag was not given.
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
    std::string patch, layer, percussion, tracks, start, end, method;
    // Optional, so that a flag left out keeps the profile's value while a given 0, as in
    // --attenuation 0, still counts as a value.
    std::optional<int64_t> padding, rate, granularity, buffer, attenuation, bendRange, cache;
    std::optional<int64_t> maxVoices;
    bool mono = false, stereo = false;
    // A bare --normalize stores "-1" here, --normalize=-3 stores "-3".
    std::string normalize = "off"; // else the target peak in dBFS
};

// The --normalize target in dBFS: a number from -96 to 0.
double NormalizeTarget(const std::string& text) {
    // Set by stod to the number of characters it read, which shows whether anything follows the
    // number.
    size_t used = 0;
    double v = 0.0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        // Text that is no number, such as "abc", throws; 0 characters read against a length of 3
        // then fails the test below.
        used = 0;
    }
    // "-3dB" is refused because only 2 of its 4 characters were read. The range test is written as
    // a negation so that NaN, which stod accepts and which fails both comparisons, is refused too.
    if (used != text.size() || !(v >= -96.0 && v <= 0.0))
        UsageError("--normalize: expected a peak level from -96 to 0 dBFS, got \"" + text + "\"");
    return v;
}

// A flag's value within the settings table's range, and within what a render can run with.
int64_t Checked(const char* flag, JobKey id, int64_t value, int64_t lowest = INT64_MIN) {
    const JobSetting& s = GetJobSetting(id);
    // lowest can only tighten the table's range: with a table minimum of 0 and lowest 1, the
    // accepted range starts at 1, and the message names that same bound.
    int64_t lo = std::max(s.min, lowest);
    if (value < lo || value > s.max)
        UsageError(std::string(flag) + ": Please enter an integer between " + std::to_string(lo) +
                   " and " + std::to_string(s.max) + ".");
    return value;
}

// "M:B:T", "M:B" or "M" (beat 1, tick 0 when left out).
void ParseMbt(const std::string& flag, const std::string& text, uint32_t v[3]) {
    // The defaults stand for the parts left out: "5" gives 5:1:0 and "5:3" gives 5:3:0. Values the
    // caller had in v are overwritten.
    v[0] = 1, v[1] = 1, v[2] = 0;
    std::stringstream in(text);
    std::string part;
    int i = 0;
    while (std::getline(in, part, ':')) {
        // The test for a fourth part must come before the store below, as v has three elements;
        // this relies on UsageError not returning. Six digits at most keep stoul well within 32
        // bits, and the digits-only test keeps out signs and spaces.
        if (i == 3 || part.empty() || part.find_first_not_of("0123456789") != std::string::npos ||
            part.size() > 6)
            UsageError(flag + ": expected MEASURE:BEAT:TICK, got \"" + text + "\"");
        v[i++] = uint32_t(std::stoul(part));
    }
    // The tick is not tested because 0 is its first value. Whether the place exists in the song is
    // left to CheckInMeasure.
    if (i == 0 || v[0] < 1 || v[1] < 1)
        UsageError(flag + ": expected MEASURE:BEAT:TICK (measure and beat from 1), got \"" + text +
                   "\"");
}

// "1,3-5" to a track mask; every track must exist and be renderable (1 .. count - 1).
uint64_t ParseTracks(const std::string& text, int count) {
    // Bit n stands for track n, so "1,3-5" sets bits 1, 3, 4 and 5, which is 2 + 8 + 16 + 32 = 58.
    // Bit 0 stays clear because number refuses track 0. Overlapping items do no harm: they set the
    // same bits again.
    uint64_t mask = 0;
    std::stringstream in(text);
    std::string item;
    auto number = [&](const std::string& s) {
        // At most three digits, so stoi cannot overflow. A second dash is caught here as well:
        // "3-5-7" is split at its first dash and leaves "5-7", which is not all digits.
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
        // An item without a dash is a range of one track: "4" runs from 4 to 4.
        int b = dash == std::string::npos ? a : number(item.substr(dash + 1));
        if (b < a) UsageError("--tracks: range " + item + " runs backwards");
        for (int n = a; n <= b; ++n)
            mask |= uint64_t{1} << n;
    }
    if (!mask) UsageError("--tracks: no track given");
    return mask;
}

// Minutes, seconds and tenths, cut off rather than rounded: 75.48 gives "1:15.4". Minutes do not
// roll over into hours, so 3700 seconds give "61:40.0". A negative time shows as zero.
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
    // With show false Update returns at once and drawn_ stays false, so Clear prints nothing
    // either. The document is held by reference and must outlive this object.
    ProgressLine(CTovoDoc& doc, bool show) : doc_(doc), show_(show) {}
    void Update(bool force = false) {
        if (!show_) return;
        auto now = std::chrono::steady_clock::now();
        // Update is called at every pump of the render; this limits the drawing to about ten times
        // a second.
        if (!force && now - shown_ < std::chrono::milliseconds(100)) return;
        shown_ = now;
        const RenderJob& job = doc_.Job();
        double span = double(job.passEnd) - double(job.passFirst);
        // The part of the current pass that is done, from 0 to 1. An empty range counts as done,
        // which avoids a division by zero.
        double done = span > 0 ? (double(job.passPosition) - job.passFirst) / span : 1.0;
        // In track mode there is one pass for each bit set in the mask; an empty mask counts as
        // one pass so that the division below holds.
        int passes = doc_.TrackMode() ? std::max(1, std::popcount(doc_.TrackMask())) : 1;
        // passIndex counts from 1. Halfway through the second of four passes this is (2 - 1 + 0.5)
        // / 4 = 0.375, shown as 37.5%.
        double fraction = std::clamp((job.passIndex - 1 + done) / passes, 0.0, 1.0);
        double elapsed = std::chrono::duration<double>(now - started_).count();
        // The span is in samples, so dividing by the rate gives seconds. At 0.375 of four passes,
        // one and a half spans have been rendered.
        double audio = fraction * passes * span / double(doc_.OutputSampleRate());
        double speed = elapsed > 0 ? audio / elapsed : 0.0;
        // Assumes the rest goes at the average speed so far: a quarter done after 10 seconds
        // leaves 10 * 0.75 / 0.25 = 30 seconds.
        double left = fraction > 0 ? elapsed * (1 - fraction) / fraction : 0.0;
        // The carriage return draws over the previous line, and the trailing spaces cover what a
        // longer one left behind.
        std::fprintf(stderr, "\r%5.1f%%  %s rendered  %.1fx real time  %s left   ",
                     fraction * 100.0, Clock(audio).c_str(), speed, Clock(left).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    void Clear() {
        // Blanks the line and returns to its start so that the next message begins on an empty
        // line. Nothing is sent unless a line was drawn, which keeps control characters out of a
        // redirected stderr.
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

// The overlay's question is answered at once on the command line, where --overlay already
// said yes; it is said only once the overlay is under way (at the first pump of the
// render, or with a notice of the overlay), not when the existing file is then refused.
class OverlayQuestion : public Prompts {
public:
    // Passes everything on to outer, which must outlive it, except the overlay question.
    explicit OverlayQuestion(Prompts& outer) : outer_(outer) {}
    void Show(std::string_view text, Icon icon) override {
        // While the answered question is held, the next notice decides its fate: a warning icon
        // drops it, any other icon lets it out first, so that it appears ahead of the notice.
        if (!held_.empty()) {
            if (icon == Icon::Exclamation)
                held_.clear(); // the overlay failed before it began
            else
                Release();
        }
        outer_.Show(text, icon);
    }
    Answer Ask(std::string_view text, Buttons buttons, Icon icon) override {
        // The match is on the exact text and buttons. If the engine's wording changes, kQuestion
        // must change with it, or the question goes to the outer prompts instead of being answered
        // here.
        if (text != kQuestion || buttons != Buttons::OkCancel) {
            Release();
            return outer_.Ask(text, buttons, icon);
        }
        held_ = text;
        // The answer is added to the text so that the message shows how the question was settled.
        held_ += " [OK]";
        return Answer::Ok;
    }
    void Beep() override { outer_.Beep(); }
    void Release() {
        // Called at every pump, so it must cost nothing when no text is held; clearing the text
        // afterwards makes it appear once.
        if (held_.empty()) return;
        outer_.Show(held_, Icon::Information);
        held_.clear();
    }

private:
    static constexpr std::string_view kQuestion = "File exists: new tracks will be overlaid";
    Prompts& outer_;
    std::string held_;
};

// The job values of the profile (or the built-in ones) with the flags' bank files and
// constants.
JobValues ConstantsOf(const RenderOptions& o) {
    // The profile or the built-in values form the base, and each flag that was given replaces one
    // value in this copy.
    JobValues v = o.noProfile ? DefaultJobValues() : ReadJobValues(Profile(kProfileName));
    if (!o.patch.empty()) v.patchPath = o.patch;
    if (!o.layer.empty()) v.layerPath = o.layer;
    if (!o.percussion.empty()) v.percussionPath = o.percussion;
    // The lower bound of 1 matters because the rate is a divisor, for example in the progress
    // line.
    if (o.rate) v.sampleRate = uint32_t(Checked("--rate", JobKey::OutputSampleRate, *o.rate, 1));
    // Render has already refused --mono together with --stereo, so at most one of these two lines
    // applies.
    if (o.mono) v.stereo = 0;
    if (o.stereo) v.stereo = 1;
    if (!o.method.empty()) v.resampleMethod = ParseResampleMethod("--method", o.method);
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

// A measure, beat and tick that name a place in the song's measure: the beat within the
// measure's beats and the tick within the beat.
void CheckInMeasure(const CTovoDoc& doc, const std::string& flag, const uint32_t v[3]) {
    auto text = [](const Mbt& m) {
        return std::to_string(m.measure) + ":" + std::to_string(m.beat) + ":" +
               std::to_string(m.tick);
    };
    // The casts wrap large numbers, 65537 becoming 1, so the test below also looks at the uncast
    // values.
    const Mbt given{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2])};
    // Converting to ticks and back shows whether the place exists: in a measure of four beats,
    // 2:5:0 comes back as 3:1:0 and no longer matches what was given.
    const Mbt back = doc.TicksToMbt(doc.MbtToTicks(given.measure, given.beat, given.tick));
    if (v[0] <= 0xFFFF && v[1] <= 0xFFFF && v[2] <= 0xFFFF && back.measure == given.measure &&
        back.beat == given.beat && back.tick == given.tick)
        return;
    const std::string asked =
        std::to_string(v[0]) + ":" + std::to_string(v[1]) + ":" + std::to_string(v[2]);
    if (v[0] > 0xFFFF)
        UsageError(flag + ": measure " + std::to_string(v[0]) +
                   " lies past the last measure a range can name, 65535");
    // The last place in a measure is one tick before the next measure starts. The test for 0 keeps
    // the unsigned subtraction from wrapping.
    const uint32_t next = doc.MbtToTicks(given.measure + 1, 1, 0);
    const Mbt last = doc.TicksToMbt(next > 0 ? next - 1 : 0);
    UsageError(flag + ": " + asked + " is not in measure " + std::to_string(v[0]) +
               ", which runs from " + std::to_string(v[0]) + ":1:0 to " + text(last));
}

// Range, padding and tracks, converted as the settings sheet converts them: once a range
// flag is given, both ends are taken from their measure/beat/tick values (the other end as
// the document holds it), as OK on the sheet does.
void ApplyRangeAndTracks(CTovoDoc& doc, const RenderOptions& o) {
    // Starts from what the document holds now that the song is open, so whatever no flag names
    // goes back unchanged.
    JobValues v = JobValuesOf(doc);
    if (!o.start.empty() || !o.end.empty()) {
        // Both ends are loaded first because a single flag replaces only its own end, while the
        // order of the two is checked as a pair.
        uint32_t s[3] = {uint32_t(v.startMeasure), uint32_t(v.startBeat), uint32_t(v.startTick)};
        uint32_t e[3] = {uint32_t(v.endMeasure), uint32_t(v.endBeat), uint32_t(v.endTick)};
        if (!o.start.empty()) {
            ParseMbt("--start", o.start, s);
            CheckInMeasure(doc, "--start", s);
        }
        if (!o.end.empty()) {
            ParseMbt("--end", o.end, e);
            CheckInMeasure(doc, "--end", e);
        }
        auto sample = [&](const uint32_t m[3]) {
            return doc.TicksToSamples(
                doc.MbtToTicks(uint16_t(m[0]), uint16_t(m[1]), uint16_t(m[2])));
        };
        // The ends are compared as sample positions, the unit the render works in. Equal ends
        // pass.
        if (sample(s) > sample(e))
            UsageError("--start " + std::to_string(s[0]) + ":" + std::to_string(s[1]) + ":" +
                       std::to_string(s[2]) + " lies after the end of the range, " +
                       std::to_string(e[0]) + ":" + std::to_string(e[1]) + ":" +
                       std::to_string(e[2]));
        v.startMeasure = int(s[0]), v.startBeat = int(s[1]), v.startTick = int(s[2]);
        v.endMeasure = int(e[0]), v.endBeat = int(e[1]), v.endTick = int(e[2]);
    } else {
        // Without a range flag the measure/beat/tick values must not be taken as a new range.
        v.rangeFromMbt = false;
    }
    if (o.padding) v.eotPadding = uint32_t(Checked("--padding", JobKey::EotPadding, *o.padding));
    // The song must be open by now, since its track count is the limit for the numbers in the
    // list.
    if (!o.tracks.empty()) v.trackMask = ParseTracks(o.tracks, doc.TrackCount());
    v.trackMode = o.breakpoints ? 1 : 0;
    ApplyJobValues(doc, v);
}

// An empty result means no output file, and Render tests for that. Otherwise --output comes first,
// then the document's own path, then the song's name in the current folder: "midi/a.mid" gives
// "a.wav".
std::string ChooseOutput(const CTovoDoc& doc, const RenderOptions& o) {
    if (o.noFile) return "";
    if (!o.output.empty()) return o.output;
    if (!doc.OutputPath().empty()) return doc.OutputPath();
    return std::filesystem::path(o.song).filename().replace_extension(".wav").string();
}

// Only WAV files are written: a name that promises another audio format is a mistake.
void CheckOutputName(const std::string& output) {
    // Lowercased before the comparison so that ".MP3" is caught as well. Only the listed endings
    // are refused; a name with another ending or none passes.
    std::string ext = std::filesystem::path(output).extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* other : {".mp3", ".flac", ".ogg", ".oga", ".opus", ".aac", ".m4a", ".wma",
                              ".aif", ".aiff", ".aifc", ".au", ".mid", ".midi"})
        if (ext == other)
            UsageError("--output: " + output + ": only WAV files are written; give a .wav name");
}

// On stdout, unless the WAV file goes there.
void PrintStatistics(const CTovoDoc& doc, const RenderJob& job, bool json, std::ostream& out) {
    // The plain text comes ready-made from the job; the JSON is built here from the counters and
    // written as a single line.
    if (!json) {
        out << job.statistics << '\n';
        return;
    }
    nlohmann::json j;
    j["elapsed"] = job.elapsedSeconds;
    j["audio"] = job.audioSeconds;
    j["speed"] = job.elapsedSeconds > 0 ? job.audioSeconds / job.elapsedSeconds : 0.0;
    j["notes"] = doc.NotesCounter();
    j["mem"] = doc.MemoryCounter();
    j["stolen"] = job.stolenVoices;
    j["clipped"] = job.levels.clipped;
    j["voiceFrames"] = job.voiceFrames;
    out << j.dump() << '\n';
}

// The warnings of a finished Go: voices ended early, samples held at the 16-bit limits
// (with the attenuation that keeps the loudest sum within them).
void PrintRenderWarnings(const CTovoDoc& doc, const RenderJob& job) {
    if (job.stolenVoices)
        std::cerr << "harmolith: warning: " << job.stolenVoices << " voices were ended early: more "
                  << "than " << doc.MaxVoices() << " notes sounded at once (raise --max-voices)\n";
    if (job.levels.clipped) {
        // The attenuation halves the level every 6 dB.
        const double over = std::log2(double(job.levels.peak) / 32767.0) * 6.0;
        // Rounded up because the flag takes whole decibels. A peak of 65534 is twice the limit, so
        // over is 6 and an attenuation of 10 becomes 16; a peak of 40000 gives about 1.7, which
        // becomes 2.
        const int avoid = doc.AttenuatorDB() + int(std::ceil(over));
        std::cerr << "harmolith: warning: " << job.levels.clipped << " samples clipped at an "
                  << "attenuation of " << doc.AttenuatorDB() << " dB; --attenuation " << avoid
                  << " or --normalize avoids it\n";
    }
}

// The gain that puts the peak of the song's mix at target dBFS: the song is rendered once
// into a temporary file, without sound, to find that peak. False when the render failed
// or was stopped.
bool MeasureGain(CTovoDoc& doc, double target, float& gain) {
    // The probe borrows the document, so its path, sound, replace flag and note count are saved
    // here and put back after Go, before any return. The path is held as a copy because
    // SetOutputPath changes the document's own.
    const std::string output = doc.OutputPath();
    const bool sound = doc.SoundOn();
    RenderJob& job = doc.Job();
    const bool replace = job.replaceOutput;
    const uint32_t notes = doc.NotesCounter(); // the measuring render does not count
    // The process number keeps renders running side by side in separate processes from sharing a
    // probe file.
    const std::filesystem::path probe =
        std::filesystem::temp_directory_path() /
        ("harmolith-normalize-" + std::to_string(getpid()) + ".wav");
    doc.SetOutputPath(probe.string());
    doc.SetSoundOn(false);
    // Lets the probe write over a file of the same name without a question about it.
    job.replaceOutput = true;
    doc.Go();
    std::error_code ec;
    // This form of remove reports through ec instead of throwing, so the state below is restored
    // even when the file cannot be deleted.
    std::filesystem::remove(probe, ec);
    doc.SetOutputPath(output);
    doc.SetSoundOn(sound);
    doc.SetNotesCounter(notes);
    job.replaceOutput = replace;
    // A stopped or incomplete render may have missed the loudest place, so its peak is not used.
    if (!job.ran || job.outputFailed || job.sampleLoadFailed || job.stopped) return false;
    const double peak = double(job.levels.peak);
    // A target of -1 dBFS is a level of 32767 * 0.891, about 29204; with a measured peak of 16384
    // the gain is about 1.78. Silence has no peak to scale, so its gain stays 1.
    gain = peak > 0.0 ? float(32767.0 * std::pow(10.0, target / 20.0) / peak) : 1.0f;
    return true;
}

// Contradictory flags are refused before anything is loaded. After that the order matters: bank,
// song, range and tracks, output checks, the optional measuring render, and the final Go.
int Render(const RenderOptions& o) {
    if (o.overlay && o.replace) UsageError("--overlay and --replace exclude each other");
    if (o.noFile && !o.output.empty()) UsageError("--no-file and --output exclude each other");
    if (o.mono && o.stereo) UsageError("--mono and --stereo exclude each other");
    if (o.noFile && !o.play) UsageError("--no-file renders nothing without --play");
    const bool normalize = o.normalize != "off";
    if (normalize && o.overlay) UsageError("--normalize and --overlay exclude each other");
    const double target = normalize ? NormalizeTarget(o.normalize) : 0.0;
    InstallInterruptHandler();
    CliPrompts& messages = Messages();
    const JobValues values = ConstantsOf(o);
    // The bank is skipped here and loaded file by file below, so that messages about each file
    // appear with its name. A bank file that fails to load does not end the run here; it shows
    // after Go, when job.ran is false.
    std::unique_ptr<CTovoDoc> docPtr = std::make_unique<CTovoDoc>(values, CTovoDoc::Bank::Skip);
    CTovoDoc& doc = *docPtr;
    {
        CliPrompts::FileInContext file(messages, doc.LayerPath());
        doc.LoadLayerFile();
    }
    {
        CliPrompts::FileInContext file(messages, doc.PatchPath());
        doc.LoadPatchFile();
    }
    if (!doc.PercussionPath().empty()) {
        CliPrompts::FileInContext file(messages, doc.PercussionPath());
        doc.LoadPercussionFile();
    }
    {
        CliPrompts::FileInContext file(messages, o.song);
        if (!doc.OnOpenDocument(o.song)) return LoadFailed(o.song);
    }
    PrintFileWarnings(o.song, doc.Song().Warnings());
    // Needs the open song: places and track numbers are checked against it.
    ApplyRangeAndTracks(doc, o);

    const std::string output = ChooseOutput(doc, o);
    const bool toStdout = output == "-";
    if (toStdout && o.overlay) UsageError("--overlay cannot add to the standard output (-o -)");
    if (!output.empty() && !OutputIsNoInput(output, {o.song, doc.PatchPath(), doc.LayerPath()}))
        return kFailure;
    if (!output.empty() && !toStdout) CheckOutputName(output);
    // Without either flag an existing file is left alone, and this is settled before any rendering
    // time is spent.
    if (!output.empty() && !toStdout && !o.overlay && !o.replace &&
        std::filesystem::exists(output)) {
        messages.Flush();
        std::cerr << "harmolith: " << output << " exists: pass --overlay to add this render to "
                  << "it, or --replace to write a new file in its place\n";
        return kFailure;
    }
    if (o.play) {
        // Refused before rendering when nothing can play it; the device says why.
        if (!OpenWaveDevice(doc.StereoOut(), doc.OutputSampleRate())) return kFailure;
        // The device was opened only as a test, with the channels and rate the render will use.
        CloseWaveDevice();
    }
    doc.SetOutputPath(output);
    doc.SetSoundOn(o.play);
    RenderJob& job = doc.Job();
    // The figures are printed by PrintStatistics below, which can choose the stream and the
    // format.
    job.showStatistics = false;
    job.replaceOutput = o.replace || toStdout;

    ProgressLine progress(doc, !o.quiet && StderrIsTerminal());
    OverlayQuestion question(messages);
    bool stopAsked = false;
    // Runs during the measuring render and the final one. It refers to locals of Render, so the
    // document must not pump once they are gone.
    doc.SetPumpHook([&] {
        question.Release();
        // stopAsked makes sure Stop is called once, however many pumps follow, and is read again
        // below to choose the exit status.
        if (Interrupted() && !stopAsked) {
            stopAsked = true;
            doc.Stop();
        }
        progress.Update();
    });
    if (normalize) {
        float gain = 1.0f;
        bool measured;
        {
            CliPrompts::FileInContext file(messages, output);
            measured = MeasureGain(doc, target, gain);
        }
        if (!measured) {
            progress.Clear();
            // Ctrl-C during the measuring render ends the command with its own status, not as a
            // failure.
            if (stopAsked || Interrupted()) return InterruptedStatus();
            return kFailure;
        }
        // Set after measuring, so the peak was found without this gain.
        doc.SetOutputGain(gain);
    }
    {
        CliPrompts::FileInContext file(messages, output);
        // Overlay answers are needed for this Go alone; the measuring render replaces its own
        // file.
        ScopedPrompts answering(question);
        doc.Go();
    }
    progress.Clear();
    if (!job.ran) {
        // Go has said which bank file is missing, but not always by its name.
        if (!doc.LayerDoc() && !doc.LayerPath().empty()) LoadFailed(doc.LayerPath());
        if (!doc.PatchDoc() && !doc.PatchPath().empty()) LoadFailed(doc.PatchPath());
        return kFailure;
    }
    // The output file's failure was said; figures of a render that was not kept would mislead.
    if (job.outputFailed) return kFailure;
    PrintRenderWarnings(doc, job);
    // Statistics mixed into WAV data would spoil it, so they move to stderr when the file goes to
    // stdout, whether it was named "-" or by the device's path.
    const bool wavOnStdout = toStdout || SameFile(output, "/dev/stdout");
    PrintStatistics(doc, job, o.statsJson, wavOnStdout ? std::cerr : std::cout);
    // The statistics are printed even when a sample failed to load or the render was stopped, but
    // the exit status still tells. A failed sample takes precedence over an interruption.
    if (job.sampleLoadFailed) return kFailure;
    if (stopAsked || Interrupted()) return InterruptedStatus();
    return kSuccess;
}

// The flag's default in --help: the profile's value, else the built-in default.
std::string Default(JobKey id) {
    const JobSetting& s = GetJobSetting(id);
    const std::string value = std::to_string(s.def);
    // An empty section name means the setting has no place in the profile, so only the built-in
    // value is mentioned.
    return *s.section ? " (default: the profile's, else " + value + ")"
                      : " (default: " + value + ")";
}

std::string Range(JobKey id) {
    const JobSetting& s = GetJobSetting(id);
    return ", " + std::to_string(s.min) + ".." + std::to_string(s.max);
}

// The parser writes into the fields of o by reference, so o must live until parsing ends; the
// callback's copy of the shared pointer sees to that.
void Setup(CLI::App& app) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand("render", "Render a MIDI file through the instrument bank "
                                                 "to a WAV file and/or the sound card");
    cmd->add_option("song", o->songs,
                    "Standard MIDI file(s) to render; several go to a WAV file each")
        ->required();
    cmd->add_option("--jobs", o->jobs, "Songs rendered at a time (default: the cores)");
    cmd->add_option("-o,--output", o->output,
                    "Output WAV file, - for stdout (default: the profile's OutPath, else "
                    "SONG.wav here); with several songs, the folder for their files");
    cmd->add_flag("--no-file", o->noFile, "Render without an output file (with --play only)");
    cmd->add_flag("--overlay", o->overlay, "Add the render to an existing output file");
    cmd->add_flag("--replace", o->replace, "Write a new file over an existing output file");
    cmd->add_flag("--play", o->play, "Play through the sound card while rendering");
    cmd->add_option("--patch", o->patch,
                    "Patch file (.pat) (default: the profile's, else Hx.pat beside the program)");
    cmd->add_option("--layer", o->layer,
                    "Layer file (.lay) (default: the profile's, else Hx.lay beside the program)");
    cmd->add_option("--percussion", o->percussion,
                    "Percussion patch file (.pat): channel 10 takes its patches from it "
                    "(default: the profile's, else none)");
    cmd->add_option("--tracks", o->tracks,
                    "Tracks to render, such as 1,3-5 (with "
                    "--breakpoints: the breakpoint tracks; default: all)");
    cmd->add_flag("--breakpoints", o->breakpoints,
                  "All tracks, one pass ending at each track of --tracks");
    cmd->add_option("--start", o->start,
                    "Start of the range, MEASURE:BEAT:TICK (default: the start of the song)");
    cmd->add_option("--end", o->end,
                    "End of the range, MEASURE:BEAT:TICK (default: the end of the song)");
    cmd->add_option("--padding", o->padding,
                    "Time added after the range and each track, ms" + Default(JobKey::EotPadding));
    cmd->add_option("--rate", o->rate,
                    "Output sample rate, Hz" + Range(JobKey::OutputSampleRate) +
                        Default(JobKey::OutputSampleRate));
    cmd->add_flag("--mono", o->mono, "Mono output (default: the profile's, else stereo)");
    cmd->add_flag("--stereo", o->stereo, "Stereo output");
    cmd->add_option(
        "--method", o->method,
        "Resampling: linear, bandlimited or drop (also drop-hold) (default: the "
        "profile's, else " +
            std::string(ResampleMethodName(int(GetJobSetting(JobKey::ResampleMethod).def))) + ")");
    // This and the other numeric settings are taken as given here; ConstantsOf checks their ranges
    // once the command runs.
    cmd->add_option("--granularity", o->granularity,
                    "Frames per control step of the voices" + Default(JobKey::Granularity));
    cmd->add_option("--buffer", o->buffer,
                    "Samples in each output buffer" + Default(JobKey::OutputBufferSize));
    cmd->add_option("--attenuation", o->attenuation,
                    "Base attenuation, dB" + Default(JobKey::AttenuatorDB));
    cmd->add_option("--bend-range", o->bendRange,
                    "Pitch-wheel range, half steps" + Range(JobKey::DefaultBendRange) +
                        Default(JobKey::DefaultBendRange));
    cmd->add_option("--cache", o->cache,
                    "Sample cache limit, bytes" + Default(JobKey::MaximumSampleCache));
    cmd->add_option("--max-voices", o->maxVoices,
                    "Most voices sounding at once; beyond it a note takes the voice that has "
                    "sounded longest" +
                        Range(JobKey::MaxVoices) + Default(JobKey::MaxVoices));
    cmd->add_flag("--normalize{-1}", o->normalize,
                  "Render twice: find the peak, then render with the gain that puts it at DBFS "
                  "(--normalize=DBFS; default -1)");
    cmd->add_flag("--no-profile", o->noProfile, "Use the built-in settings, not the profile's");
    cmd->add_flag("-q,--quiet", o->quiet, "No progress display");
    cmd->add_flag("--stats-json", o->statsJson,
                  "Print the statistics as JSON: elapsed, audio, speed, notes, mem, stolen, "
                  "clipped, voiceFrames");
    // Several songs go to RenderBatch with the arguments to pass on, and --output then names a
    // folder. One song is rendered in this process. The list cannot be empty because the option is
    // required, so front() is valid.
    cmd->callback([o] {
        if (o->songs.size() > 1)
            return Finish(RenderBatch({o->songs, o->output, o->jobs, o->quiet, o->noFile},
                                      ForwardedRenderArgs(o->songs)));
        o->song = o->songs.front();
        Finish(Render(*o));
    });
}

// Constructed at program start, which hands Setup over under the command's name; nothing else here
// calls Setup.
Registrar reg("render", 10, &Setup);

} // namespace
} // namespace hx::cli
