// harmolith sample OP FILE [options] [-o OUT | --in-place]: the sample editor's operations
// on a .wav or .sam file. Each option holds what the operation's dialog holds, with the
// dialog's default and range; a value out of range gives the dialog's message (exit 2).
// Operations that change the sample write OUT (its extension picks the format) or, with
// --in-place, the file itself.
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/load_failure.h"
#include "cli/output_rules.h"
#include "cli/resample_method.h"

#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/amplitude_ops.h"
#include "sampleops/channel_ops.h"
#include "sampleops/loop_crossfade.h"
#include "sampleops/pitch_guess.h"
#include "sampleops/pitch_text.h"
#include "sampleops/range_ops.h"
#include "sampleops/rate_change.h"
#include "sampleops/resample.h"
#include "sampleops/sample_edit.h"
#include "sampleops/synthesize.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace hx::cli {
namespace {

// Sets which output options AddOp registers and whether Destination asks for a target. WithApply
// counts as writing only when --apply is given.
enum class Writes { Never, Always, WithApply };

// The options of one operation, kept as the texts typed so that each is checked with the
// dialog's own rule and message.
class OpOptions {
public:
    // app is the operation's own subcommand, kept as a plain pointer, so it must outlive this
    // object. AddOp meets this by storing the object in a callback that the subcommand owns.
    explicit OpOptions(CLI::App* app) : app_(app) {}

    // The parser keeps a reference to the mapped string and writes the typed text there later.
    // Entries of a std::map stay in place when others are added, so the references hold; a
    // container that moves its elements would break them.
    void Add(const std::string& flag, const std::string& help) {
        app_->add_option(flag, values_[flag], help);
    }
    // Counts occurrences on the command line, so a flag typed with empty text is still given. The
    // flag must have been passed to Add, or the parser throws.
    bool Given(const std::string& flag) const { return app_->count(flag) > 0; }
    const std::string& Text(const std::string& flag) const { return values_.at(flag); }

    // An integer field: "Please enter an integer." when it does not parse, the range
    // message when it lies outside lo..hi. The default is checked like a typed value.
    int64_t Integer(const std::string& flag, int64_t fallback, int64_t lo, int64_t hi,
                    bool ranged = true) const {
        // v is 64 bits wide so that the callers' 32-bit limits, signed or unsigned, can be
        // compared without wrapping.
        int64_t v = fallback;
        if (Given(flag)) {
            const std::string& t = Text(flag);
            // The whole text has to be consumed: "12x", " 12" and "+12" are refused, and so is a
            // number too large for 64 bits.
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            if (ec != std::errc() || end != t.data() + t.size() || t.empty())
                UsageError(flag + ": Please enter an integer.");
        }
        // A caller whose default comes from the sample must bring it into lo..hi first, as
        // set-pitch does with clamp, or a command without the flag fails here.
        if (v < lo || v > hi) {
            UsageError(flag + (ranged ? ": Please enter an integer between " + std::to_string(lo) +
                                            " and " + std::to_string(hi) + "."
                                      : std::string(": Please enter an integer.")));
        }
        return v;
    }
    // A field that takes any integer (of the dialog's int).
    int AnyInteger(const std::string& flag, int fallback) const {
        // The limits are those of int, so the cast loses nothing. 3000000000 parses as 64 bits,
        // fails the range test and gets the plain integer message, because ranged is false.
        return int(Integer(flag, fallback, INT32_MIN, INT32_MAX, false));
    }
    // An unsigned field: "Please enter a positive integer." when it does not parse.
    uint32_t Unsigned(const std::string& flag, uint32_t fallback) const {
        // Parsing into an unsigned type refuses "-1", and 4294967296 overflows; both give the
        // message below. 0 parses and is returned, as --contour needs. The fallback is returned
        // unchecked.
        if (Given(flag)) {
            const std::string& t = Text(flag);
            uint32_t v = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            if (ec != std::errc() || end != t.data() + t.size() || t.empty())
                UsageError(flag + ": Please enter a positive integer.");
            return v;
        }
        return fallback;
    }
    // An unsigned field with a range: "Please enter a positive integer." when it does not
    // parse, the range message when it lies outside lo..hi (the default is checked too).
    uint32_t UnsignedInRange(const std::string& flag, uint32_t fallback, uint32_t lo,
                             uint32_t hi) const {
        // A fallback outside the range makes the option compulsory: --radius passes 0 with the
        // range 1..10000, so leaving it out gives the range message.
        const uint32_t v = Unsigned(flag, fallback);
        if (v < lo || v > hi) {
            UsageError(flag + ": Please enter an integer between " + std::to_string(lo) + " and " +
                       std::to_string(hi) + ".");
        }
        return v;
    }
    // One of a set of words (a group of radio buttons).
    int Choice(const std::string& flag, int fallback, const std::vector<std::string>& words) const {
        // Returns the index of the matching word, compared with case significant. Callers cast it
        // straight to an enum, so the words must stand in the enum's order: with sine, square,
        // triangle, "triangle" gives 2.
        if (!Given(flag)) return fallback;
        for (size_t i = 0; i < words.size(); ++i) {
            if (Text(flag) == words[i]) return int(i);
        }
        std::string all;
        for (const std::string& w : words)
            all += (all.empty() ? "" : ", ") + w;
        // No return follows, so this relies on UsageError not coming back.
        UsageError(flag + ": expected one of " + all + ", got \"" + Text(flag) + "\"");
    }

private:
    CLI::App* app_;
    std::map<std::string, std::string> values_;
};

// Options that AddOp does not register for an operation keep these defaults, so RunOp and
// Destination can read every field whatever the operation is.
struct OpArgs {
    std::string file, output;
    bool inPlace = false;
    bool replace = false;
    bool apply = false;
};

using OpRun = std::function<int(CSampleDoc&, const OpOptions&, const OpArgs&)>;

// Where a changed sample goes: OUT or the file itself; "" when it is not to be written.
std::string Destination(const OpArgs& a, Writes writes) {
    // For example, guess-pitch with -o but no --apply is refused, since it would write nothing,
    // while guess-pitch with --apply needs a target like any changing operation.
    bool writing = writes == Writes::Always || (writes == Writes::WithApply && a.apply);
    if (!writing) {
        if (!a.output.empty() || a.inPlace) UsageError("this operation writes no file");
        return "";
    }
    if (a.inPlace && !a.output.empty()) UsageError("give either -o OUT or --in-place, not both");
    if (!a.inPlace && a.output.empty()) UsageError("give -o OUT or --in-place");
    return a.inPlace ? a.file : a.output;
}

// Settles the target before the sample is loaded, so a wrong option or a refused target ends the
// command before any audio is read. Then it loads, runs the operation on the document in memory,
// and saves.
int RunOp(const OpArgs& a, const OpOptions& o, Writes writes, const OpRun& run) {
    std::string out = Destination(a, writes);
    // These checks concern -o alone, since with --in-place the target is FILE itself. The test
    // against the input comes first, so --replace does not get round it.
    if (!out.empty() && !a.inPlace &&
        (!OutputIsNoInput(out, {a.file}) || !OutputMayBeWritten(out, a.replace)))
        return kFailure;
    CSampleDoc doc;
    int status;
    {
        // This context ends with the block, so the one for the target, set up before saving, does
        // not overlap it.
        CliPrompts::FileInContext file(Messages(), a.file);
        if (!doc.OpenDocument(a.file)) return LoadFailed(a.file);
        status = run(doc, o, a);
    }
    // An operation that fails returns here and no file is written, so with --in-place FILE keeps
    // its old content. An empty out means an operation that only prints.
    if (status != kSuccess || out.empty()) return status;
    CliPrompts::FileInContext file(Messages(), out);
    return doc.SaveDocument(out) ? kSuccess : kFailure;
}

// Adds one operation: FILE, the output options and the operation's own.
void AddOp(CLI::App* sample, const std::string& name, const std::string& help, Writes writes,
           const std::vector<std::pair<std::string, std::string>>& options, OpRun run) {
    CLI::App* op = sample->add_subcommand(name, help);
    // The parser writes into these two objects after AddOp has returned. The callback copies both
    // pointers and so keeps them alive as long as the subcommand.
    auto args = std::make_shared<OpArgs>();
    auto opts = std::make_shared<OpOptions>(op);
    op->add_option("FILE", args->file, "Sample file (.wav or .sam)")->required();
    // For an operation that never writes, -o, --in-place and --replace do not exist, and the
    // parser itself rejects them.
    if (writes != Writes::Never) {
        op->add_option("-o,--output", args->output, "Write the result here (.wav or .sam)");
        op->add_flag("--in-place", args->inPlace, "Write the result over FILE");
        op->add_flag("--replace", args->replace, "Write OUT over an existing file");
    }
    if (writes == Writes::WithApply) {
        op->add_flag("--apply", args->apply, "Store the estimate as the sample's pitch");
    }
    for (const auto& [flag, text] : options)
        opts->Add(flag, text);
    // Captures by value: writes and run are parameters of AddOp and are gone by the time the
    // callback runs.
    op->callback([=] { Finish(RunOp(*args, *opts, writes, run)); });
}

// Turns an operation's refusal into the status on which RunOp skips saving.
Exit Result(bool ok) {
    return ok ? kSuccess : kFailure;
}

// The operations whose commands exist only for stereo samples.
bool StereoOnly(const CSampleDoc& doc) {
    // Operations call this after reading their options, so a value out of range is reported before
    // a mono sample is refused.
    if (doc.stereo) return true;
    UserPrompts().Show(kStereoOnly, Icon::Exclamation);
    return false;
}

void AddAmplitudeOps(CLI::App* s) {
    AddOp(s, "gain", "Change amplitude, with a ramp from begin to end (whole or selection)",
          Writes::Always,
          {{"--left-begin", "Left gain at the start, dB (default 0)"},
           {"--left-end", "Left gain at the end, dB (default: left begin)"},
           {"--right-begin", "Right gain at the start, dB (default: left begin)"},
           {"--right-end", "Right gain at the end, dB (default: left end)"},
           {"--start", "First frame of the selection (default 0)"},
           {"--length", "Frames in the selection (default 0: the whole sample)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // As in the dialog, the left begin value carries to the others and the left
              // end value to the right end.
              int lb = o.AnyInteger("--left-begin", 0);
              // Each default is a value read just before, so the order of these lines matters.
              // With --left-begin -6 --left-end 0, the right channel also runs from -6 to 0; with
              // --left-begin -6 alone, all four are -6.
              int le = o.AnyInteger("--left-end", lb);
              int rb = o.AnyInteger("--right-begin", lb);
              int re = o.AnyInteger("--right-end", le);
              // Read as a signed 64-bit value, so "-1" parses and gets the range message rather
              // than a parse error. The upper limit makes the cast exact.
              uint32_t first = uint32_t(o.Integer("--start", 0, 0, UINT32_MAX));
              uint32_t count = uint32_t(o.Integer("--length", 0, 0, UINT32_MAX));
              AdjustGain(doc, lb, le, rb, re, first, count);
              return kSuccess;
          });
    AddOp(s, "normalize", "Adjust to max amplitude", Writes::Always, {},
          [](CSampleDoc& doc, const OpOptions&, const OpArgs&) {
              // Success is returned whatever happens here, so the target is written in any case,
              // unlike normalize-lr, where a false result stops the save.
              Normalize(doc);
              return kSuccess;
          });
    AddOp(s, "normalize-lr", "Normalize channels independently", Writes::Always, {},
          [](CSampleDoc& doc, const OpOptions&, const OpArgs&) {
              return Result(NormalizeChannels(doc));
          });
}

void AddChannelOps(CLI::App* s) {
    AddOp(
        s, "swap", "Swap left and right channels", Writes::Always, {},
        [](CSampleDoc& doc, const OpOptions&, const OpArgs&) { return Result(SwapChannels(doc)); });
    AddOp(s, "remix", "Rebalance or reduce separation through a 2x2 matrix of gains in dB",
          Writes::Always,
          {{"--left-from-left", "Left out from left in, dB, -96..96 (default 0)"},
           {"--right-from-left", "Right out from left in, dB, -96..96 (default -96)"},
           {"--left-from-right", "Left out from right in, dB, -96..96 (default -96)"},
           {"--right-from-right", "Right out from right in, dB, -96..96 (default 0)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // In these names the first letter is the output channel and the second the input: rl
              // is what the right output takes from the left input. RemixStereo takes them in this
              // order, with both left inputs first.
              int ll = int(o.Integer("--left-from-left", 0, -96, 96));
              int rl = int(o.Integer("--right-from-left", -96, -96, 96));
              int lr = int(o.Integer("--left-from-right", -96, -96, 96));
              int rr = int(o.Integer("--right-from-right", 0, -96, 96));
              if (!StereoOnly(doc)) return kFailure;
              RemixStereo(doc, ll, rl, lr, rr);
              return kSuccess;
          });
    AddOp(s, "mono", "Mix a stereo sample down to mono", Writes::Always,
          {{"--left", "Left in, dB (default -6)"}, {"--right", "Right in, dB (default -6)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // -6 dB is a factor of about 0.5, so two equal channels add up to about their
              // original level.
              int l = o.AnyInteger("--left", -6), r = o.AnyInteger("--right", -6);
              if (!StereoOnly(doc)) return kFailure;
              return Result(ReduceToMono(doc, l, r));
          });
}

// The first frame and the length of a range within the sample; the start as the marker
// operations keep it (at most frames - 2).
std::pair<uint32_t, uint32_t> FrameRange(const CSampleDoc& doc, const OpOptions& o) {
    // frames is unsigned: with fewer than 2 frames, the limit frames - 2 below would wrap to a
    // huge number.
    if (doc.frames < 2) UsageError("the sample is too short to hold markers");
    uint32_t start = uint32_t(o.Integer("--start", 0, 0, doc.frames - 2));
    // start is at most frames - 2, so the subtraction cannot wrap. In a sample of 1000 frames,
    // --start 900 gives a default length of 100 and refuses 101.
    uint32_t length =
        uint32_t(o.Integer("--length", doc.frames - start, 0, int64_t(doc.frames) - start));
    return {start, length};
}

void AddRangeOps(CLI::App* s) {
    AddOp(s, "truncate", "Trim to start and stop points", Writes::Always, {},
          [](CSampleDoc& doc, const OpOptions&, const OpArgs&) {
              // A play range that already covers everything, or a sample without audio, counts as
              // success with nothing to trim, and the target is still written. In the return, ||
              // binds tighter than ?:, so TruncateToPlayRange runs only when whole is false, and
              // its result decides the status.
              bool whole =
                  doc.audio.empty() || (doc.playStart == 0 && doc.playLength == doc.frames);
              return whole || TruncateToPlayRange(doc) ? kSuccess : kFailure;
          });
    AddOp(s, "clear-loop", "Remove any loop points", Writes::Always, {},
          [](CSampleDoc& doc, const OpOptions&, const OpArgs&) {
              ClearLoop(doc);
              return kSuccess;
          });
    AddOp(s, "clear-range", "Remove start and/or stop points", Writes::Always, {},
          [](CSampleDoc& doc, const OpOptions&, const OpArgs&) {
              ClearPlayRange(doc);
              return kSuccess;
          });
    // Shared by set-range and set-loop. With neither option typed, FrameRange gives the whole
    // sample, so a plain set-loop loops all of it.
    const std::vector<std::pair<std::string, std::string>> range = {
        {"--start", "First frame (default 0)"},
        {"--length", "Frames (default: to the end of the sample)"}};
    AddOp(s, "set-range", "Set the start and stop points (widened to hold the loop)",
          Writes::Always, range, [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // FrameRange checks against the sample's length only and does not look at the loop.
              auto [start, length] = FrameRange(doc, o);
              doc.SetPlayRange(start, length);
              FinishSampleEdit(doc);
              return kSuccess;
          });
    AddOp(s, "set-loop", "Set the loop (length 0: no loop)", Writes::Always, range,
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // FrameRange lets a length of 0 through, which is how this command removes the loop.
              auto [start, length] = FrameRange(doc, o);
              doc.SetLoop(start, length);
              FinishSampleEdit(doc);
              return kSuccess;
          });
}

uint32_t SampleRateOption(const CSampleDoc& doc, const OpOptions& o) {
    // The sample's own rate is checked as well: a file whose rate lies outside the valid range is
    // refused until --rate names a valid one.
    uint32_t rate = o.Unsigned("--rate", doc.sampleRate);
    if (!IsValidSampleRate(rate)) UsageError("--rate: " + SampleRateRangeMessage());
    return rate;
}

void AddRateOps(CLI::App* s) {
    AddOp(s, "rate", "Change nominal rate (audio not modified)", Writes::Always,
          {{"--rate", "New rate in Hz, 4000..96000 (default: the sample's rate)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              return Result(ChangePlaybackRate(doc, SampleRateOption(doc, o)));
          });
    AddOp(s, "resample", "Change sample rate or pitch (audio modified)", Writes::Always,
          {{"--rate", "Change the sampling rate to this, 4000..96000 (the default mode)"},
           {"--pitch", "Change the pitch to this note, such as \"A 5\""},
           {"--method", "linear (default), bandlimited or drop (also drop-hold)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // Starts from the defaults for this sample; the lines below replace only what the
              // options decide.
              ResampleSettings st = DefaultResampleSettings(doc);
              if (o.Given("--rate") && o.Given("--pitch"))
                  UsageError("give either --rate or --pitch, not both");
              // This runs in pitch mode too, where --rate is absent and newRate becomes the
              // sample's own rate. A sample with an invalid rate therefore cannot be resampled by
              // --pitch either.
              st.newRate = SampleRateOption(doc, o);
              if (o.Given("--pitch")) {
                  st.mode = ResampleMode::Pitch;
                  // The note is passed on as typed and not parsed here; a false result from
                  // Resample becomes the command's failure.
                  st.pitchText = o.Text("--pitch");
              }
              st.method = ResamplerMethod(
                  o.Given("--method") ? ParseResampleMethod("--method", o.Text("--method")) : 0);
              return Result(Resample(doc, st));
          });
}

// "T:DB,T:DB,...": the points of the amplitude curve, time 0..100 and level -60..0 dB.
std::vector<uint32_t> ParseCurve(const std::string& text) {
    // Splits at commas, then each item at its first colon: "0:-10,50:0" gives two points in the
    // order typed. An empty text gives none and is refused at the end. One trailing comma is
    // accepted because getline finds no further item, but an empty item elsewhere has no colon and
    // is refused.
    std::vector<uint32_t> points;
    std::stringstream in(text);
    std::string item;
    auto bad = [&] {
        UsageError("--curve: expected points TIME:DB separated by commas (time 0..100, level "
                   "-60..0), got \"" +
                   text + "\"");
    };
    while (std::getline(in, item, ',')) {
        size_t colon = item.find(':');
        // bad() must not return: the pointer arithmetic below needs a real colon position.
        if (colon == std::string::npos) bad();
        int t = 0, db = 0;
        const char* a = item.data();
        auto [e1, c1] = std::from_chars(a, a + colon, t);
        auto [e2, c2] = std::from_chars(a + colon + 1, a + item.size(), db);
        // Both numbers have to fill their side of the colon exactly, so "50:-6dB" and "50: -6" are
        // refused, as is a level above 0.
        if (c1 != std::errc() || c2 != std::errc() || e1 != a + colon || e2 != a + item.size() ||
            t < 0 || t > 100 || db < -60 || db > 0)
            bad();
        points.push_back(CurvePoint(t, db));
    }
    if (points.empty()) bad();
    return points;
}

void AddSynthOp(CLI::App* s) {
    AddOp(s, "synth", "Synthesize a sine, square or triangle wave", Writes::Always,
          {{"--existing", "replace or add (default add: added to the existing audio)"},
           {"--length", "Length when replacing (default 1000)"},
           {"--unit", "msecs (default) or cycles"},
           {"--note", "Pitch as a note, such as \"A 4\" (the default)"},
           {"--frequency", "Pitch in Hz, 1e-06..1000000 (instead of the note)"},
           {"--wave", "sine (default), square or triangle"},
           {"--curve", "Amplitude vs. time, points TIME:DB (default 0:-10)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              SynthesizeSettings st;
              // The casts in this operation rely on each word list following its enum's order. The
              // fallback 1 is "add".
              st.existing = SynthExisting(o.Choice("--existing", 1, {"replace", "add"}));
              st.length = o.Unsigned("--length", st.length);
              st.unit = SynthLengthUnit(o.Choice("--unit", 0, {"msecs", "cycles"}));
              // Refused rather than ranked, since one pitch source would silently win over the
              // other.
              if (o.Given("--note") && o.Given("--frequency"))
                  UsageError("give either --note or --frequency, not both");
              if (o.Given("--note")) st.noteText = o.Text("--note");
              if (o.Given("--frequency")) {
                  // Without this the settings would keep their default source, the note, and the
                  // frequency would go unused.
                  st.pitchSource = SynthPitchSource::Frequency;
                  const std::string& t = o.Text("--frequency");
                  char* end = nullptr;
                  st.frequency = std::strtod(t.c_str(), &end);
                  // "440Hz" leaves end at the H and is refused. Empty text needs its own test,
                  // because end then points at the terminator. "inf", "nan" and an overflowing
                  // "1e999" are read in full, so isfinite has to catch them; NaN would also pass
                  // the range test below, where both comparisons are false.
                  if (t.empty() || *end != '\0' || !std::isfinite(st.frequency))
                      UsageError("--frequency: Please enter a number.");
                  if (st.frequency < kMinSynthFrequency || st.frequency > kMaxSynthFrequency)
                      UsageError("--frequency: " + SynthFrequencyRangeMessage());
              }
              st.wave = SynthWave(o.Choice("--wave", 0, {"sine", "square", "triangle"}));
              // Without --curve the settings' own default curve stays in force.
              if (o.Given("--curve")) st.curve = ParseCurve(o.Text("--curve"));
              return Result(Synthesize(doc, st));
          });
}

// Prints the question to stdout and answers it: Yes with --apply, else No. Messages go
// on to the prompts that were installed before.
class QuestionToStdout : public Prompts {
public:
    // outer is held by reference and must outlive this object, which is why it suits a short scope
    // around one call.
    QuestionToStdout(Prompts& outer, bool yes) : outer_(outer), yes_(yes) {}
    void Show(std::string_view text, Icon icon) override { outer_.Show(text, icon); }
    Answer Ask(std::string_view text, Buttons, Icon) override {
        std::cout << text << '\n';
        // Tells the caller afterwards that an estimate was reached, whichever answer was given.
        asked = true;
        return yes_ ? Answer::Yes : Answer::No;
    }
    void Beep() override { outer_.Beep(); }
    bool asked = false;

private:
    Prompts& outer_;
    bool yes_;
};

void AddPitchOps(CLI::App* s) {
    AddOp(s, "crossfade-loop", "Destructive crossfade at loop points", Writes::Always,
          {{"--radius", "Radius (msec), 1..10000"},
           {"--contour", "Contour, 0..1000: 0 = linear, 100 = equal squares (default 0)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              // Without a loop the command stops before its dialog opens.
              if (doc.loopLength == 0) return Result(CrossfadeLoop(doc, 0, 0));
              // There is no default radius: the fallback 0 fails the range check, so leaving the
              // option out is a usage error.
              uint32_t radius = o.UnsignedInRange("--radius", 0, 1, 10000);
              uint32_t contour = o.UnsignedInRange("--contour", 0, 0, 1000);
              return Result(CrossfadeLoop(doc, radius, contour));
          });
    AddOp(s, "guess-pitch", "Guess pitch near the selection; --apply stores it", Writes::WithApply,
          {{"--start", "First frame of the selection (default 0)"},
           {"--length", "Frames in the selection (default: to the end of the sample)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs& a) {
              uint32_t start = uint32_t(o.Integer("--start", 0, 0, UINT32_MAX));
              // The default reaches to the end of the sample. A start at or past the end gives 0
              // instead of an unsigned difference that wraps.
              uint32_t length = uint32_t(o.Integer(
                  "--length", start < doc.frames ? doc.frames - start : 0, 0, UINT32_MAX));
              if (!CanGuessPitch(doc.sampleRate, length)) {
                  // The division is in whole numbers: at 44100 Hz, 44100 / 4000 is 11, so the
                  // message asks for at least 22 frames.
                  UsageError("--length: the selection must hold at least " +
                             std::to_string(2 * (doc.sampleRate / 4000)) + " frames");
              }
              // UserPrompts() is read before the new prompts are installed; the other way round,
              // Show and Beep would forward to this same object without end. Being declared first,
              // it also outlives the ScopedPrompts that refers to it.
              QuestionToStdout prompts(UserPrompts(), a.apply);
              ScopedPrompts installed(prompts);
              GuessPitch(doc, start, length);
              // A question answered No is still a success, since the estimate was printed. If no
              // question came up there is no estimate, and the failure keeps RunOp from saving
              // even with --apply.
              return prompts.asked ? kSuccess : kFailure;
          });
    AddOp(s, "set-pitch", "Set the pitch from octave, note and cents", Writes::Always,
          {{"--octave", "Octave, -1..9 (default: the sample's)"},
           {"--note", "Note, C C# D D# E F F# G G# A A# B or 0..11 (default: the sample's)"},
           {"--cents", "Cents, -50..50 (default: the sample's)"},
           {"--compensate", "The Compensate box, 0 or 1 (default: the sample's)"}},
          [](CSampleDoc& doc, const OpOptions& o, const OpArgs&) {
              NotePitch now = FrequencyToNote(doc.pitch);
              // Integer checks its fallback too, so the sample's own octave is clamped first;
              // otherwise a very high or low pitch would fail the command when --octave is not
              // typed.
              int octave = int(o.Integer("--octave", std::clamp(now.octave, -1, 9), -1, 9));
              int note = now.note;
              if (o.Given("--note")) {
                  // Marks "no name matched", so that a text that is no note name is tried as a
                  // number below.
                  note = -1;
                  for (int i = 0; i < 12; ++i) {
                      std::string name = NoteIndexName(i);
                      // Names padded with a space are trimmed, so that a plain "C" typed by the
                      // user matches.
                      if (name.back() == ' ') name.pop_back();
                      if (o.Text("--note") == name) note = i;
                  }
                  // "3" is taken as index 3, "12" gets the range message and "H" the integer
                  // message. The fallback 0 is not used, since --note is known to be given.
                  if (note < 0) note = int(o.Integer("--note", 0, 0, 11));
              }
              int cents = int(o.Integer("--cents", std::clamp(int(now.cents), -50, 50), -50, 50));
              // The document is first touched here, after the other values have been checked; a
              // bad --compensate also stops before the assignment.
              doc.compensate = int(o.Integer("--compensate", doc.compensate ? 1 : 0, 0, 1));
              SetPitch(doc, octave, note, cents);
              doc.UpdateAllViews(nullptr, CSampleDoc::kPitchChangedHint);
              return kSuccess;
          });
    AddOp(s, "pitch", "Print the sample's pitch text", Writes::Never, {},
          [](CSampleDoc& doc, const OpOptions&, const OpArgs&) {
              // Registered with Writes::Never, so Destination returns an empty path and RunOp ends
              // after this without saving.
              std::cout << PitchText(doc.pitch) << '\n';
              return kSuccess;
          });
}

// Builds the sample command with one operation required per call. The operations only register
// here; their work runs from the callbacks.
void SetupSample(CLI::App& app) {
    CLI::App* s = app.add_subcommand("sample", "Edit the audio and markers of a sample file");
    s->require_subcommand(1);
    AddAmplitudeOps(s);
    AddChannelOps(s);
    AddRangeOps(s);
    AddRateOps(s);
    AddSynthOp(s);
    AddPitchOps(s);
}

// The sample-play command looks up the "sample" subcommand created by this setup and adds "play"
// to it, so this setup has to run first.
static Registrar reg("sample", 50, &SetupSample);

} // namespace
} // namespace hx::cli
