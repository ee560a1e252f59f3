// harmolith info FILE [--json]: loads a patch file, layer file or sample file (chosen by
// its extension) as the programs load it and describes what it holds: a summary for
// people on stdout, or with --json every field of the object model. A file that does not
// load exits 1 after its messages on stderr.
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/load_failure.h"

#include "engine/bank_loader.h"
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/music.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/routing_names.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/code_page.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <sstream>

namespace hx::cli {
namespace {

using Json = nlohmann::ordered_json;

// File texts are 8-bit; text that is not UTF-8 is taken as the 8-bit code page.
std::string Text(const std::string& s) {
    // The JSON library throws when it dumps a string that is not valid UTF-8, so every file text
    // that goes into the JSON has to pass through here first.
    return CodePageTextAsUtf8(s);
}

std::string Quoted(const std::string& s) {
    // Quotes inside the text are not escaped; this form is for people, and the JSON output does
    // not use it.
    return "\"" + Text(s) + "\"";
}

// ---- layer files

Json LayerFileJson(const CLayerDoc& doc) {
    // Started as an object so that a file without samples gives {} where a default value would
    // print null. The same holds for the layers, key maps and patches below.
    Json samples = Json::object();
    for (const auto& [name, s] : doc.Samples()) {
        samples[Text(name)] = {{"path", Text(s->path)},
                               {"keyTracking", s->keyTracking},
                               {"ignoreKeyUp", s->ignoreKeyUp},
                               {"level", s->level}};
    }
    Json layers = Json::object();
    for (const auto& [name, layer] : doc.Layers()) {
        // JSON object keys must be strings, so key 60 becomes "60". The value is the sample's
        // name, which leads to its entry under "samples".
        Json keyMap = Json::object();
        for (const auto& [key, sample] : layer->keyMap)
            keyMap[std::to_string(key)] = Text(sample->name);
        layers[Text(name)] = {{"level", layer->level},
                              {"transpose", layer->transpose},
                              {"ignoreKeyUp", layer->ignoreKeyUp},
                              {"comment", Text(layer->comment)},
                              {"keyMap", keyMap}};
    }
    return {{"samples", samples}, {"layers", layers}};
}

std::string KeyLabel(int key) {
    // Keys from 128 up have no note name to show and print as the bare number, so 200 gives "200",
    // while 60 gives its name followed by "(60)".
    return key < 128 ? KeyName(key) + " (" + std::to_string(key) + ")" : std::to_string(key);
}

void PrintLayerFile(const std::string& path, const CLayerDoc& doc) {
    std::cout << "Layer file " << path << ": " << doc.Samples().size() << " samples, "
              << doc.Layers().size() << " layers\n";
    if (!doc.Samples().empty()) std::cout << "Samples:\n";
    for (const auto& [name, s] : doc.Samples()) {
        // The flags are mentioned when they differ from the plain case: a sample that follows the
        // key prints nothing about it, and one that does not is marked "fixed pitch".
        std::cout << "  " << Quoted(name) << "  " << Text(s->path) << "  level " << s->level
                  << " dB" << (s->keyTracking ? "" : ", fixed pitch")
                  << (s->ignoreKeyUp ? ", ignores key-up" : "") << '\n';
    }
    if (!doc.Layers().empty()) std::cout << "Layers:\n";
    for (const auto& [name, layer] : doc.Layers()) {
        std::cout << "  " << Quoted(name) << "  level " << layer->level << " dB, transpose "
                  << layer->transpose << (layer->ignoreKeyUp ? ", ignores key-up" : "") << ", "
                  << layer->keyMap.size() << " keys";
        if (!layer->comment.empty()) std::cout << "  // " << Text(layer->comment);
        std::cout << '\n';
        for (const auto& [key, sample] : layer->keyMap)
            std::cout << "    " << KeyLabel(key) << "  " << Quoted(sample->name) << '\n';
    }
}

// ---- patch files

template <class List> Json RoutingsJson(const List& list) {
    // A template because the key routings and the continuous routings are both passed here; any
    // list works whose items offer these accessors. An empty list gives [].
    Json items = Json::array();
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto& item = *list.GetItem(i);
        Json curve = Json::array();
        for (int k = 0; k < item.CurveCount(); ++k)
            curve.push_back({item.CurveX(k), item.CurveY(k)});
        // Codes stay raw numbers here, so values that the text listing has no name for are kept
        // unchanged.
        items.push_back({{"source", item.Source()},
                         {"destination", item.Destination()},
                         {"controller", item.Controller()},
                         {"segment", item.Segment()},
                         {"curve", curve}});
    }
    return items;
}

// Unlike PrintEntry, this writes the crossfade even when its center is 0, and the linear segments
// as one mask instead of a mark on each point.
Json EntryJson(const CLayerParams& e) {
    Json points = Json::array();
    // Two numbers in braces become a two-element array, so a point at 10 ms and -6 dB is written
    // as [10,-6].
    for (int i = 0; i < e.envelope.PointCount(); ++i)
        points.push_back({e.envelope.PointTime(i), e.envelope.PointLevel(i)});
    return {{"layerName", Text(e.layerName)},
            {"level", e.level},
            {"envelope",
             {{"points", points},
              {"linearMask", e.envelope.LinearMask()},
              {"releaseMs", e.envelope.ReleaseMs()}}},
            {"keyRoutings", RoutingsJson(e.keyRoutings)},
            {"crossfade",
             {{"center", e.crossfade.Center()},
              {"width", e.crossfade.Width()},
              {"method", e.crossfade.GetMethod()}}},
            {"continuousRoutings", RoutingsJson(e.continuousRoutings)}};
}

Json PatchFileJson(const CPatchDoc& doc) {
    Json patches = Json::object();
    for (const auto& [number, p] : doc.Patches()) {
        Json layers = Json::array();
        for (const auto& e : p->layerParams)
            layers.push_back(EntryJson(*e));
        // The object key is the number the document files the patch under; "number" below is the
        // patch's own field, written separately so that a difference between the two would show.
        patches[std::to_string(number)] = {{"name", Text(p->name)},
                                           {"level", p->level},
                                           {"reserved", p->reserved},
                                           {"number", p->number},
                                           {"layers", layers}};
    }
    return {{"patches", patches}};
}

// Names a key routing's source through the shared name table. An empty name means the table has
// none, and the code is printed instead, so an unnamed code 99 reads "source 99".
std::string KeySource(int code, int controller) {
    std::string name = RoutingSourceName(code, controller, false);
    return name.empty() ? "source " + std::to_string(code) : name;
}

std::string KeyDestination(int code, int segment) {
    std::string name = RoutingDestinationName(code, segment);
    return name.empty() ? "destination " + std::to_string(code) : name;
}

// Continuous routings are named from this switch and not from the table KeySource uses, so the two
// must not be swapped. The controller number matters for code 3 alone: code 3 with controller 7
// gives "Controller 7", while code 4 ignores it.
std::string ControllerSource(int code, int controller) {
    switch (code) {
    case 3:
        return "Controller " + std::to_string(controller);
    case 4:
        return "Pitch Wheel";
    case 5:
        return "Channel Aftertouch";
    default:
        return "source " + std::to_string(code);
    }
}

// The counterpart of ControllerSource for the other end of a routing; an unlisted code keeps its
// number in the text, so odd files can still be described.
std::string ControllerDestination(int code) {
    switch (code) {
    case 1:
        return "Volume";
    case 2:
        return "Pitch";
    default:
        return "destination " + std::to_string(code);
    }
}

// Lists the curve's points in stored order with a space before each but the first: (0,0) and
// (127,10) give "(0,0) (127,10)". An empty curve gives an empty string.
std::string CurveText(const CRoutingItem& item) {
    std::ostringstream out;
    for (int k = 0; k < item.CurveCount(); ++k)
        out << (k ? " " : "") << "(" << item.CurveX(k) << "," << item.CurveY(k) << ")";
    return out.str();
}

void PrintEntry(int index, const CLayerParams& e) {
    // The position in this array is the method number, so the order must not change.
    static const char* kMethods[] = {"inverse square", "exponential", "linear"};
    // Entries are numbered from 1 for the reader, while the loops and GetLayer count from 0.
    std::cout << "    " << index + 1 << ". "
              << (e.layerName.empty() ? std::string("(no layer)") : Quoted(e.layerName))
              << "  level " << e.level << " dB\n      envelope";
    for (int i = 0; i < e.envelope.PointCount(); ++i)
        std::cout << (i ? ", " : " ") << e.envelope.PointTime(i) << " ms "
                  << e.envelope.PointLevel(i) << " dB"
                  << (e.envelope.IsLinear(i) ? " (linear)" : "");
    std::cout << "; release " << e.envelope.ReleaseMs() << " ms\n";
    const CXfade& x = e.crossfade;
    // A center of 0 leaves the crossfade line out of the text.
    if (x.Center() != 0) {
        int m = x.GetMethod();
        // The range test guards the array access, since the number comes from the file: 1 prints
        // "exponential" and 5 prints "method 5".
        std::cout << "      crossfade at velocity " << x.Center() << " over " << x.Width() << ", "
                  << (m >= 0 && m <= 2 ? kMethods[m] : "method " + std::to_string(m)) << '\n';
    }
    for (int i = 0; i < e.keyRoutings.GetCount(); ++i) {
        const auto& r = *e.keyRoutings.GetItem(i);
        std::cout << "      key: " << KeySource(r.Source(), r.Controller()) << " -> "
                  << KeyDestination(r.Destination(), r.Segment()) << "  " << CurveText(r) << '\n';
    }
    for (int i = 0; i < e.continuousRoutings.GetCount(); ++i) {
        const auto& r = *e.continuousRoutings.GetItem(i);
        std::cout << "      continuous: " << ControllerSource(r.Source(), r.Controller()) << " -> "
                  << ControllerDestination(r.Destination()) << "  " << CurveText(r) << '\n';
    }
}

void PrintPatchFile(const std::string& path, const CPatchDoc& doc) {
    std::cout << "Patch file " << path << ": " << doc.Patches().size() << " patches\n";
    for (const auto& [number, p] : doc.Patches()) {
        std::cout << "  " << number << "  " << Quoted(p->name) << "  level " << p->level << " dB, "
                  << p->GetLayerCount() << " layers\n";
        for (int i = 0; i < p->GetLayerCount(); ++i)
            PrintEntry(i, *p->GetLayer(i));
    }
}

// ---- sample files

Json SampleJson(const CSampleDoc& s) {
    // The fields are copied as stored, without the HasLoop test that PrintSample makes, so a
    // reader of the JSON has to judge the loop from its start and length.
    return {
        {"frames", s.frames},         {"stereo", s.stereo},         {"sampleRate", s.sampleRate},
        {"playStart", s.playStart},   {"playLength", s.playLength}, {"loopStart", s.loopStart},
        {"loopLength", s.loopLength}, {"viewStart", s.viewStart},   {"viewLength", s.viewLength},
        {"pitch", s.pitch},           {"loopPitch", s.loopPitch},   {"compensate", s.compensate}};
}

void PrintSample(const std::string& path, const CSampleDoc& s) {
    std::cout << "Sample file " << path << ": " << s.frames << " frames, "
              << (s.stereo ? "stereo" : "mono") << ", " << s.sampleRate << " Hz, pitch " << s.pitch
              << " Hz\n";
    // Ranges print as start + length, not start and end: "100 + 50" covers frames 100 to 149.
    std::cout << "  play " << s.playStart << " + " << s.playLength << ", loop ";
    if (s.HasLoop())
        std::cout << s.loopStart << " + " << s.loopLength;
    else
        std::cout << "none";
    std::cout << ", view " << s.viewStart << " + " << s.viewLength;
    // A loop pitch of 0 is treated as not set and left out.
    if (s.loopPitch != 0) std::cout << ", loop pitch " << s.loopPitch << " Hz";
    if (s.compensate) std::cout << ", compensate";
    std::cout << '\n';
}

// ---- the command

std::string Extension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "bank.v2/kick" the dot is at 4 and the
    // slash at 7, so the result is empty. "Kick.old.WAV" gives ".wav", because the last dot
    // counts.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    // The parameter is unsigned char because tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Loads by extension and prints only after the load has succeeded, so a failed file leaves nothing
// on stdout. The last branch takes whatever is neither .lay nor .pat; RunInfo has sorted out other
// extensions before.
int Describe(const std::string& path, const std::string& ext, bool json) {
    if (ext == ".lay") {
        auto doc = LoadLayerFile(path);
        if (!doc) return LoadFailed(path);
        if (json)
            std::cout << LayerFileJson(*doc).dump(2) << '\n';
        else
            PrintLayerFile(path, *doc);
    } else if (ext == ".pat") {
        auto doc = LoadPatchFile(path);
        if (!doc) return LoadFailed(path);
        if (json)
            std::cout << PatchFileJson(*doc).dump(2) << '\n';
        else
            PrintPatchFile(path, *doc);
    } else {
        CSampleDoc doc;
        if (!doc.Load(path)) return LoadFailed(path);
        if (json)
            std::cout << SampleJson(doc).dump(2) << '\n';
        else
            PrintSample(path, doc);
    }
    return kSuccess;
}

int RunInfo(const std::string& path, bool json) {
    const std::string ext = Extension(path);
    // One table both decides which extensions are accepted and supplies the word for the fallback
    // message; a new file type needs an entry here and a branch in Describe.
    const char* kind = ext == ".lay"   ? "layer file"
                       : ext == ".pat" ? "patch file"
                       : ext == ".wav" ? "WAV file"
                       : ext == ".sam" ? "sample file"
                                       : nullptr;
    if (!kind) UsageError(path + ": expected a .pat, .lay, .wav or .sam file");
    CliPrompts& messages = Messages();
    // Has to stay in scope until the function returns, so that messages raised while loading, and
    // the fallback below, get the path in front.
    CliPrompts::FileInContext file(messages, path);
    // Taken after the scope above has opened, because opening it flushes a message held from
    // earlier and can change the count. From here on, a higher count means that loading said
    // something.
    const int said = messages.Said();
    const int status = Describe(path, ext, json);
    // Some damage stops a reader without a word of its own: say that the file was not read.
    if (status != kSuccess && messages.Said() == said)
        messages.Show(std::string("could not be read as a ") + kind +
                          ": it is damaged or cut short",
                      Icon::Exclamation);
    // The fallback names no file, so Show holds it back. The scope ends after this return and
    // prints it, giving "harmolith: FILE: could not be read as a layer file" and the rest for a
    // .lay file.
    return status;
}

void SetupInfo(CLI::App& app) {
    auto* cmd = app.add_subcommand("info", "Describe a patch, layer or sample file");
    // Both values live on the heap because the parser writes to them after SetupInfo has returned;
    // the callback holds the pointers that keep them alive.
    auto path = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    cmd->add_option("FILE", *path, "A .pat, .lay, .wav or .sam file")->required();
    cmd->add_flag("--json", *json, "Print every field of the file's objects as JSON");
    cmd->callback([path, json] { Finish(RunInfo(*path, *json)); });
}

static Registrar reg("info", 30, &SetupInfo);

} // namespace
} // namespace hx::cli
