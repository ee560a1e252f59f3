// harmolith info: the summary and the JSON of the four kinds of file, from files written by
// the programs' own writers and from hand-made bytes, and the failures.
#include "cli_run.h"
#include "temp_folder.h"
#include "tests/objects/bank_bytes.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace hx::test {
namespace {

using Json = nlohmann::json;

// The one-sample, one-layer layer file of the format description.
const std::string kLayerExample = Bytes({
    0x01, 0x00, 0x03, 'P',  'n',  'o',  0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, //
    'C',  'S',  'a',  'm',  'p',  'l',  'e',                                //
    0x0A, 'p',  'i',  'a',  'n',  'o',  '.',  'w',  'a',  'v',  'e',  0x01, 0x00, 0xFD,
    0xFF, 0x01, 0x00, 0x04, 'M',  'a',  'i',  'n',  0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, //
    'C',  'L',  'a',  'y',  'e',  'r',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,       //
    0x02, 0x00, 0x3C, 0x00, 0x02, 0x00, 0x3D, 0x00, 0x02, 0x00,                         //
});

// Patch 5 with one entry whose envelope is (0 ms, -96 dB), (100 ms, 0 dB), (2000 ms,
// -12 dB), mask 1, release 500 ms; a pitch-wheel routing to pitch.
const std::string kPatchExample = Bytes({
    0x01, 0x00, 0x05, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C',  'P',  'a',  't',  'c',
    'h',  0x01, 'P',  0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00,                   //
    0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00,                                     //
    'C',  'L',  'a',  'y',  'e',  'r',  'P',  'a',  'r',  'a',  'm',  's',  //
    0x00, 0xF4, 0xFF,                                                       // "", -12 dB
    0xF4, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00,             //
    0x00, 0x00, 0xA0, 0xFF, 0x64, 0x00, 0x00, 0x00, 0xD0, 0x07, 0xF4, 0xFF, //
    0x00, 0x00,                                                             // no key routings
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                     // no crossfade
    0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x16, 0x00,                         //
    'C',  'C',  'o',  'n',  't',  'r',  'o',  'l',  'l',  'e',  'r',  'R',  'o',  'u',  't',
    'i',  'n',  'g',  'I',  't',  'e',  'm',  0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x02, 0x00, 0x00, 0x00, 0x38, 0xFF, 0x7F, 0x00, 0xC8, 0x00, // (0,-200) (127,200)
});

// A stereo native sample file of 3 frames: 64 bytes.
const std::string kStereoSample = Bytes({
    0x03, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // 3 frames, play 1+2
    0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFF, 0x03, 0x00, 0xFD, 0xFF, // audio
    0x22, 0x56, 0x00, 0x00,                                                 // 22050 Hz
    0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x7B, 0x40,                         // pitch 440
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // no loop pitch
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                         // loop 1 + 1
    0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,                         // view 0 + 3
    0x00, 0x00, 0x00, 0x00,                                                 //
});

// Runs info with --json and hands back the parsed output. The checks are EXPECTs because a gtest
// ASSERT cannot be used in a function that returns a value; if the run printed nothing, the parse
// throws and ends the calling test anyway. The error stream must be empty too: a file that loads
// does so without a message.
Json RunJson(const std::string& path) {
    CliResult r = RunCli({"info", path, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return Json::parse(r.out);
}

// Hand-made bytes keep this test independent of the writer, so a mistake shared by writer and
// reader still shows. Keys 60 and 61 both name Pno: one sample entry can serve several keys.
TEST(InfoCommand, LayerFileJsonFromExampleBytes) {
    TempFolder folder;
    WriteFile(folder.File("bank.lay"), kLayerExample);
    Json expected = Json::parse(R"({
      "samples": {"Pno": {"path": "piano.wave", "keyTracking": true, "ignoreKeyUp": false,
                          "level": -3}},
      "layers": {"Main": {"level": 0, "transpose": 0, "ignoreKeyUp": false, "comment": "",
                          "keyMap": {"60": "Pno", "61": "Pno"}}}
    })");
    EXPECT_EQ(RunJson(folder.File("bank.lay")), expected);
}

// Here the document is built in memory, saved by CLayerDoc and read back by the command. Layer L
// differs from the untouched layer S in each of its settings, so a field dropped on the way would
// show.
TEST(InfoCommand, LayerFileJsonFromTheWriter) {
    TempFolder folder;
    CLayerDoc doc;
    auto s = std::make_unique<CSample>();
    s->path = "a.wav";
    s->keyTracking = false;
    s->ignoreKeyUp = true;
    s->level = 12;
    // The move leaves s null, so the layers below have to use the pointer that AddSample returns.
    CSample* a = doc.AddSample("A", std::move(s));
    auto layer = std::make_unique<CLayer>();
    layer->level = -6;
    layer->transpose = -12;
    layer->ignoreKeyUp = true;
    layer->comment = "note";
    // 0 and 127 are the ends of the MIDI key range, so a loop that stops one key short would show.
    layer->Map(0, a);
    layer->Map(127, a);
    auto stray = std::make_unique<CLayer>();
    CSample orphan; // belongs to no sample entry: shown by its empty name
    orphan.path = "o.sam";
    stray->Map(64, &orphan);
    doc.SetLayer("L", std::move(layer));
    doc.SetLayer("S", std::move(stray));
    // The upper-case extension must be recognised as well as .lay.
    ASSERT_TRUE(doc.SaveFile(folder.File("w.LAY")));
    Json expected = Json::parse(R"({
      "samples": {"A": {"path": "a.wav", "keyTracking": false, "ignoreKeyUp": true,
                        "level": 12}},
      "layers": {
        "L": {"level": -6, "transpose": -12, "ignoreKeyUp": true, "comment": "note",
              "keyMap": {"0": "A", "127": "A"}},
        "S": {"level": 0, "transpose": 0, "ignoreKeyUp": false, "comment": "",
              "keyMap": {"64": ""}}}
    })");
    EXPECT_EQ(RunJson(folder.File("w.LAY")), expected);
}

TEST(InfoCommand, EightBitAndSixteenBitNamesShowTheirCharacters) {
    // Sample "Pé€" in 16-bit characters (the reader keeps it in the 8-bit code page, as
    // 'P', 0xE9, 0x80); layer "ö" and its comment "x™" in 8-bit characters.
    TempFolder folder;
    WriteFile(folder.File("names.lay"),
              Bytes({0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x03, 'P',  0x00, 0xE9, 0x00, 0xAC, 0x20,      //
                     0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'C',  'S',  'a',  'm',  'p',  'l',  'e', //
                     0x00, 0x01, 0x00, 0x00, 0x00,                                                //
                     0x01, 0x00, 0x01, 0xF6, 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00,                  //
                     'C',  'L',  'a',  'y',  'e',  'r',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,      //
                     0x02, 'x',  0x99, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00}));
    Json j = RunJson(folder.File("names.lay"));
    // JSON is UTF-8, so the names cannot be passed through byte by byte: in Windows-1252 0x80 is
    // the euro sign, U+20AC, and 0x99 is the trade mark sign, U+2122. A raw 0xE9 or 0x80 in the
    // output would be invalid UTF-8 and make the parse in RunJson throw.
    EXPECT_TRUE(j["samples"].contains("P\u00e9\u20ac")) << j.dump();
    EXPECT_EQ(j["layers"]["\u00f6"]["comment"], "x\u2122");
    // The key map refers to the sample by name, so that name has to go through the same conversion
    // as the key under "samples" to match it.
    EXPECT_EQ(j["layers"]["\u00f6"]["keyMap"]["1"], "P\u00e9\u20ac");
}

TEST(InfoCommand, PatchFileJsonFromExampleBytes) {
    TempFolder folder;
    WriteFile(folder.File("bank.pat"), kPatchExample);
    // The patch number appears twice, as the key and as "number". Both are 5 here, but they can
    // differ, as patch 130 in the writer test shows.
    Json expected = Json::parse(R"({"patches": {"5": {
      "name": "P", "level": 2, "reserved": -1, "number": 5,
      "layers": [{
        "layerName": "", "level": -12,
        "envelope": {"points": [[0, -96], [100, 0], [2000, -12]], "linearMask": 1,
                     "releaseMs": 500},
        "keyRoutings": [],
        "crossfade": {"center": 0, "width": 0, "method": 0},
        "continuousRoutings": [{"source": 4, "destination": 2, "controller": 0, "segment": 0,
                                "curve": [[0, -200], [127, 200]]}]}]}}})");
    EXPECT_EQ(RunJson(folder.File("bank.pat")), expected);
}

TEST(InfoCommand, PatchFileJsonFromTheWriter) {
    TempFolder folder;
    CPatchDoc doc;
    auto patch = std::make_unique<CPatch>();
    CLayerParams* e = patch->AddLayer();
    e->layerName = "Main";
    e->crossfade.Set(64, 20, 1);
    CNoteOnRoutingItem* k = e->keyRoutings.Add();
    k->SetSource(3);
    k->SetDestination(4);
    k->SetController(11);
    k->SetSegment(2);
    // The move leaves patch null, so its entry is filled in before this line.
    doc.SetPatch(0, std::move(patch));
    doc.SetPatch(130, std::make_unique<CPatch>());
    ASSERT_TRUE(doc.SaveFile(folder.File("w.pat")));
    Json j = RunJson(folder.File("w.pat"));
    // The level, the envelope and the routing's curve were not set above, so these are the
    // defaults of a new entry: level 0, one point at [0, 0] and no release time. A change to those
    // defaults shows up here.
    Json expectedEntry = Json::parse(R"({
        "layerName": "Main", "level": 0,
        "envelope": {"points": [[0, 0]], "linearMask": 0, "releaseMs": 0},
        "keyRoutings": [{"source": 3, "destination": 4, "controller": 11, "segment": 2,
                         "curve": [[0, 0]]}],
        "crossfade": {"center": 64, "width": 20, "method": 1},
        "continuousRoutings": []})");
    // Wrapping the entry in an array also checks that the patch has exactly one layer.
    EXPECT_EQ(j["patches"]["0"]["layers"], Json::array({expectedEntry}));
    EXPECT_EQ(j["patches"]["0"]["name"], "New Patch");
    EXPECT_EQ(j["patches"]["130"]["number"], 0); // keys above 127 keep number 0
    EXPECT_EQ(j["patches"].size(), 2u);
}

TEST(InfoCommand, SampleFileJsonForNativeAndWav) {
    TempFolder folder;
    WriteFile(folder.File("s.sam"), kStereoSample);
    // The audio is six 16-bit values and a stereo frame takes two of them, so frames is 3. The
    // ranges are a start and a length counted in frames: play 1 + 2 ends at 3, the end of the
    // audio.
    Json native = Json::parse(R"({"frames": 3, "stereo": true, "sampleRate": 22050,
      "playStart": 1, "playLength": 2, "loopStart": 1, "loopLength": 1, "viewStart": 0,
      "viewLength": 3, "pitch": 440.0, "loopPitch": 0.0, "compensate": 0})");
    EXPECT_EQ(RunJson(folder.File("s.sam")), native);

    // InitNew gives a mono sample of 1000 frames at 44100 Hz, as the checks below show. Pitch,
    // compensate and loop are changed from there, so they come back only if WriteWav stores them
    // in the file and the reader picks them up.
    CSampleDoc wav;
    wav.InitNew();
    wav.pitch = 261.5;
    wav.compensate = 1;
    wav.SetLoop(100, 50);
    ASSERT_TRUE(wav.WriteWav(folder.File("s.WAV")));
    Json j = RunJson(folder.File("s.WAV"));
    EXPECT_EQ(j["frames"], 1000);
    EXPECT_EQ(j["stereo"], false);
    EXPECT_EQ(j["sampleRate"], 44100);
    EXPECT_EQ(j["loopStart"], 100);
    EXPECT_EQ(j["loopLength"], 50);
    EXPECT_EQ(j["pitch"], 261.5);
    EXPECT_EQ(j["compensate"], 1);
    // Seven fields are checked one by one above. The count covers the presence of the other five,
    // the play and view ranges and loopPitch, and holds a WAV file to the same number of fields as
    // a native one.
    EXPECT_EQ(j.size(), 12u);
}

// The readable form is checked by fragments, so the layout around them may change while the facts
// must stay. Where the JSON gives source 4 and destination 2, the summary must use names, Pitch
// Wheel -> Pitch.
TEST(InfoCommand, SummariesNameWhatTheFilesHold) {
    TempFolder folder;
    WriteFile(folder.File("a.lay"), kLayerExample);
    WriteFile(folder.File("a.pat"), kPatchExample);
    WriteFile(folder.File("a.sam"), kStereoSample);
    struct Case {
        const char* file;
        std::vector<std::string> parts;
    } cases[] = {
        {"a.lay", {"1 samples, 1 layers", "\"Pno\"  piano.wave  level -3 dB", "C 4 (60)  \"Pno\""}},
        {"a.pat",
         {"1 patches", "5  \"P\"  level 2 dB", "2000 ms -12 dB", "release 500 ms",
          "Pitch Wheel -> Pitch"}},
        {"a.sam", {"3 frames, stereo, 22050 Hz", "play 1 + 2, loop 1 + 1"}},
    };
    for (const Case& c : cases) {
        CliResult r = RunCli({"info", folder.File(c.file)});
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& part : c.parts)
            EXPECT_NE(r.out.find(part), std::string::npos) << c.file << ": " << part << "\n"
                                                           << r.out;
    }
}

// Status 1 means the file was tried and did not load; status 2 means the command could not be used
// as given.
TEST(InfoCommand, FailuresExitOneWithTheLoadersMessages) {
    TempFolder folder;
    // After the count 1 and the patch number 5 comes a 9, where kPatchExample has the FF FF that
    // opens its class header.
    WriteFile(folder.File("bad.pat"), Bytes({0x01, 0x00, 0x05, 0x00, 0x09, 0x00}));
    // The class header is well formed but names CLayer where a sample entry needs CSample, so the
    // reader gets as far as the type check.
    WriteFile(folder.File("bad.lay"), Bytes({0x01, 0x00, 0x01, 'A', 0xFF, 0xFF, 0x01, 0x00, 0x06,
                                             0x00, 'C', 'L', 'a', 'y', 'e', 'r'}));
    // 20 of the 64 bytes are the 12 before the audio and 8 of the audio's 12, so the file ends
    // inside the audio.
    WriteFile(folder.File("short.sam"), kStereoSample.substr(0, 20));
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {folder.File("bad.pat"), "Error loading patch file: bad file format"},
        {folder.File("bad.lay"), "Error loading layer file: bad object type"},
        {folder.File("none.lay"), "Error opening layer file " + folder.File("none.lay")},
        {folder.File("none.pat"), "Error opening patch file" + folder.File("none.pat")},
        {folder.File("none.sam"),
         "Loading sample document: can't open file " + folder.File("none.sam")},
        {folder.File("none.wav"), "Error opening file"},
    };
    for (const Case& c : cases) {
        // With --json a failed load must leave standard output empty, so that a caller parsing it
        // does not meet half an object.
        CliResult r = RunCli({"info", c.file, "--json"});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << ": " << r.err;
    }
    CliResult cut = RunCli({"info", folder.File("short.sam")});
    EXPECT_EQ(cut.status, 1);
    // notes.txt was never written, yet the status is 2 and not 1 as for none.lay: the extension is
    // judged before the file is opened.
    EXPECT_EQ(RunCli({"info", folder.File("notes.txt")}).status, 2);
    EXPECT_EQ(RunCli({"info"}).status, 2);
}

} // namespace
} // namespace hx::test
