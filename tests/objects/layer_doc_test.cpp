// The layer document: its file layout, every field through a write and a read, shared
// samples, the editing operations with their messages, and the sample cache.
#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/sample.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "temp_folder.h"
#include "tests/objects/bank_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

namespace hx {
namespace {

using test::Bytes;
using test::LoadFrom;
using test::Stored;

// One sample "Pno" (path of 10 characters, key tracking, level -3) and one layer "Main"
// (all zero, empty comment) mapping keys 60 and 61 to it.
const std::string kExample = Bytes({
    0x01, 0x00,                                                       // one sample
    0x03, 'P',  'n',  'o',                                            // its name
    0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00,                               // new class, schema 1
    'C',  'S',  'a',  'm',  'p',  'l',  'e',                          // (index 1, object 2)
    0x0A, 'p',  'i',  'a',  'n',  'o',  '.', 'w', 'a', 'v', 'e',      // path
    0x01, 0x00,                                                       // flags: key tracking
    0xFD, 0xFF,                                                       // level -3
    0x01, 0x00,                                                       // one layer
    0x04, 'M',  'a',  'i',  'n',                                      // its name
    0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'L', 'a', 'y', 'e', 'r', // index 3, object 4
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                               // level, transpose, key-up
    0x00,                                                             // empty comment
    0x02, 0x00,                                                       // two keys
    0x3C, 0x00, 0x02, 0x00,                                           // key 60: object 2
    0x3D, 0x00, 0x02, 0x00,                                           // key 61: object 2
});

// The expected bytes show that an object is written in full where it first occurs and as its index
// afterwards: both keys hold only the number 2 because the sample entry came before the layer.
TEST(LayerFile, ExampleIsWrittenByteForByte) {
    CLayerDoc doc;
    auto sample = std::make_unique<CSample>();
    sample->path = "piano.wave";
    sample->level = -3;
    // The document owns the sample from here on. The returned plain pointer is what the key maps
    // store, and it stays usable as long as the sample remains in the document.
    CSample* pno = doc.AddSample("Pno", std::move(sample));
    auto layer = std::make_unique<CLayer>();
    layer->Map(60, pno);
    layer->Map(61, pno);
    doc.SetLayer("Main", std::move(layer));
    EXPECT_EQ(Stored(doc), kExample);
}

TEST(LayerFile, ExampleReadsWithOneSharedSample) {
    CLayerDoc doc;
    LoadFrom(doc, kExample);
    ASSERT_EQ(doc.Samples().size(), 1u);
    CSample* pno = doc.FindSample("Pno");
    ASSERT_NE(pno, nullptr);
    // The stored sample has only path, flags and level. Its name comes from the entry that lists
    // it.
    EXPECT_EQ(pno->name, "Pno");
    EXPECT_EQ(pno->path, "piano.wave");
    EXPECT_TRUE(pno->keyTracking);
    EXPECT_FALSE(pno->ignoreKeyUp);
    EXPECT_EQ(pno->level, -3);
    CLayer* main = doc.FindLayer("Main", false);
    ASSERT_NE(main, nullptr);
    // Both keys must give the very pointer that the name gives; equal but separate samples would
    // be stored as two objects.
    EXPECT_EQ(main->keyMap, (std::map<uint16_t, CSample*>{{60, pno}, {61, pno}}));
    EXPECT_TRUE(doc.StraySamples().empty());
    // Writing the loaded document again catches anything the field checks above do not look at.
    EXPECT_EQ(Stored(doc), kExample);
}

// The file is two 16-bit counts, samples and then layers, both zero here.
TEST(LayerFile, EmptyFileIsFourZeroBytes) {
    CLayerDoc doc;
    EXPECT_EQ(Stored(doc), Bytes({0, 0, 0, 0}));
    LoadFrom(doc, Bytes({0, 0, 0, 0}));
    EXPECT_TRUE(doc.Samples().empty());
    EXPECT_TRUE(doc.Layers().empty());
}

TEST(LayerFile, EveryFieldSurvivesAndSamplesStayShared) {
    CLayerDoc doc;
    // The values sit at edges: both flags in all four combinations, an empty path, a path with a
    // backslash that must not be converted, and the lowest 16-bit level. Sample "c" is mapped by
    // no layer and still has to be saved.
    struct SampleSpec {
        const char* name;
        const char* path;
        bool keyTracking, ignoreKeyUp;
        int level;
    } specs[] = {{"a", "/banks/a.wav", true, false, 0},
                 {"b", "b.sam", false, true, -90},
                 {"c", "", false, false, 90},
                 {"d", "sub\\d.WAV", true, true, -32768}};
    for (const SampleSpec& s : specs) {
        auto sample = std::make_unique<CSample>();
        sample->path = s.path;
        sample->keyTracking = s.keyTracking;
        sample->ignoreKeyUp = s.ignoreKeyUp;
        sample->level = s.level;
        doc.AddSample(s.name, std::move(sample));
    }
    auto one = std::make_unique<CLayer>();
    one->level = -6;
    one->transpose = -12;
    one->ignoreKeyUp = true;
    // A length of 300 does not fit the one-byte length prefix, so this comment goes through the
    // longer form with a 16-bit length.
    one->comment = std::string(300, 'x');
    for (int key = 0; key < 128; ++key)
        one->Map(key, doc.FindSample(key < 64 ? "a" : "b"));
    auto two = std::make_unique<CLayer>();
    two->level = 90;
    two->transpose = 127;
    two->comment = "soft";
    two->Map(60, doc.FindSample("b"));
    // Key 1000 is beyond the 128 keys of a keyboard. The map takes 16-bit keys, and the file keeps
    // this one.
    two->Map(1000, doc.FindSample("d"));
    doc.SetLayer("One", std::move(one));
    doc.SetLayer("Two", std::move(two));
    doc.SetLayer("empty", std::make_unique<CLayer>());

    CLayerDoc back;
    LoadFrom(back, Stored(doc));
    ASSERT_EQ(back.Samples().size(), 4u);
    for (const SampleSpec& s : specs) {
        CSample* sample = back.FindSample(s.name);
        ASSERT_NE(sample, nullptr) << s.name;
        EXPECT_EQ(sample->name, s.name);
        EXPECT_EQ(sample->path, s.path);
        EXPECT_EQ(sample->keyTracking, s.keyTracking) << s.name;
        EXPECT_EQ(sample->ignoreKeyUp, s.ignoreKeyUp) << s.name;
        EXPECT_EQ(sample->level, s.level) << s.name;
    }
    CLayer* one2 = back.FindLayer("One", false);
    CLayer* two2 = back.FindLayer("Two", false);
    ASSERT_TRUE(one2 && two2 && back.FindLayer("empty", false));
    EXPECT_EQ(one2->level, -6);
    EXPECT_EQ(one2->transpose, -12);
    EXPECT_TRUE(one2->ignoreKeyUp);
    EXPECT_EQ(one2->comment, std::string(300, 'x'));
    // The size is checked before the lookups below, because operator[] on a map inserts a missing
    // key and would change the count.
    EXPECT_EQ(one2->keyMap.size(), 128u);
    EXPECT_EQ(one2->keyMap[0], back.FindSample("a"));
    EXPECT_EQ(one2->keyMap[127], back.FindSample("b"));
    EXPECT_EQ(two2->level, 90);
    EXPECT_EQ(two2->transpose, 127);
    EXPECT_FALSE(two2->ignoreKeyUp);
    EXPECT_EQ(two2->comment, "soft");
    EXPECT_EQ(two2->keyMap, (std::map<uint16_t, CSample*>{{60, back.FindSample("b")},
                                                          {1000, back.FindSample("d")}}));
    EXPECT_TRUE(back.StraySamples().empty());
    // Equal bytes also mean that entries are written in the same order whether the document was
    // built by hand or loaded.
    EXPECT_EQ(Stored(back), Stored(doc));
}

// Bit 0 of the 16-bit flag word is key tracking and bit 1 is ignore key-up. The low byte comes
// first, so 0xFD, 0x80 is 0x80FD: bit 0 set, bit 1 clear. The remaining bits must not affect
// either flag.
TEST(LayerFile, FlagsReaderIgnoresOtherBits) {
    struct Case {
        int low, high;
        bool keyTracking, ignoreKeyUp;
    } cases[] = {{0x00, 0x00, false, false},
                 {0x02, 0x00, false, true},
                 {0x03, 0x00, true, true},
                 {0xFC, 0xFF, false, false},
                 {0xFD, 0x80, true, false}};
    for (const Case& c : cases) {
        // One sample "S" with an empty path and the flags under test. The last four bytes are its
        // level and the number of layers, both zero.
        std::string file =
            Bytes({0x01, 0x00, 0x01, 'S', 0xFF, 0xFF, 0x01,  0x00,   0x07, 0x00, 'C',  'S',
                   'a',  'm',  'p',  'l', 'e',  0x00, c.low, c.high, 0x00, 0x00, 0x00, 0x00});
        CLayerDoc doc;
        LoadFrom(doc, file);
        CSample* s = doc.FindSample("S");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->keyTracking, c.keyTracking) << c.low;
        EXPECT_EQ(s->ignoreKeyUp, c.ignoreKeyUp) << c.low;
    }
}

// A layer whose key map creates its own sample instead of referring to a sample entry.
const std::string kStraySample = Bytes({
    0x00, 0x00,                                                         // no samples
    0x01, 0x00, 0x01, 'L',                                              // one layer "L"
    0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C',  'L',  'a', 'y', 'e', 'r', // index 1, object 2
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,                           // key-up on
    0x02, 0x00,                                                         // two keys
    0x3C, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00,                     // key 60: new sample
    'C',  'S',  'a',  'm',  'p',  'l',  'e',                            // index 3, object 4
    0x01, 'x',  0x01, 0x00, 0x00, 0x00,                                 // path "x"
    0x3D, 0x00, 0x04, 0x00,                                             // key 61: object 4
});

// The sample is defined in the middle of the key map, so no entry gives it a name or an owner. The
// document takes ownership in its list of stray samples, which keeps the layer's pointers valid.
TEST(LayerFile, KeyMapSampleOutsideTheSampleEntriesStaysMapped) {
    CLayerDoc doc;
    LoadFrom(doc, kStraySample);
    EXPECT_TRUE(doc.Samples().empty());
    CLayer* layer = doc.FindLayer("L", false);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->ignoreKeyUp);
    CSample* s60 = nullptr;
    CSample* s61 = nullptr;
    ASSERT_TRUE(layer->Lookup(60, s60));
    ASSERT_TRUE(layer->Lookup(61, s61));
    // Key 61 only holds the index of the object read for key 60, so both must lead to the same
    // sample.
    EXPECT_EQ(s60, s61);
    EXPECT_EQ(s60->name, "");
    EXPECT_EQ(s60->path, "x");
    ASSERT_EQ(doc.StraySamples().size(), 1u);
    EXPECT_EQ(doc.StraySamples()[0].get(), s60);
    // On writing, the sample appears inside the key map again and is not turned into a named
    // entry.
    EXPECT_EQ(Stored(doc), kStraySample);
}

TEST(LayerFile, RepeatedAndAliasedNamesKeepOneOwnerEach) {
    // Samples: "A" = new (path "x"), "A" = new (path "y"), "B" = object 4 again.
    // Layer "L" maps key 1 to object 2, the "A" that the second pair replaced.
    const std::string file = Bytes({
        0x03, 0x00,                                                                          //
        0x01, 'A',  0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'C',  'S',  'a', 'm', 'p', 'l', 'e', //
        0x01, 'x',  0x01, 0x00, 0x00, 0x00,                         // object 2
        0x01, 'A',  0x01, 0x80, 0x01, 'y',  0x00, 0x00, 0x05, 0x00, // object 3
        0x01, 'B',  0x03, 0x00,                                     // object 3 again
        0x01, 0x00, 0x01, 'L',  0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'L', 'a', 'y', 'e',
        'r',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x01, 0x00, 0x01, 0x00, 0x02, 0x00,             // key 1: object 2
    });
    // "B" refers to the same stored object as the second "A". Since each name owns its own sample,
    // "B" receives a copy with equal path and level but its own name. The first "A" loses its
    // entry to the second but is still mapped on key 1, so it moves to the stray samples instead
    // of being destroyed.
    CLayerDoc doc;
    LoadFrom(doc, file);
    CSample* a = doc.FindSample("A");
    CSample* b = doc.FindSample("B");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->path, "y");
    EXPECT_EQ(b->path, "y");
    EXPECT_EQ(b->level, 5);
    EXPECT_EQ(b->name, "B");
    CSample* mapped = nullptr;
    ASSERT_TRUE(doc.FindLayer("L", false)->Lookup(1, mapped));
    EXPECT_EQ(mapped->path, "x");
    EXPECT_EQ(doc.StraySamples().size(), 1u);
}

// A layer file in which one sample (path of `chars` characters) is listed under `copies`
// further names, or one layer (comment of `chars` characters) likewise.
std::string AliasedNamesFile(bool layer, uint32_t copies, uint32_t chars) {
    const std::string text(chars, 'x');
    // Strings below 255 characters have one length byte. Longer ones have 0xFF followed by a
    // 16-bit length, low byte first: 3000 becomes 0xFF, 0xB8, 0x0B.
    const std::string prefix =
        chars < 255 ? Bytes({int(chars)}) : Bytes({0xFF, int(chars & 0xFF), int(chars >> 8)});
    auto name = [](uint32_t i) { // "A0", "B1", "C2", ... with its length prefix
        const std::string n = char('A' + i % 26) + std::to_string(i);
        return Bytes({int(n.size())}) + n;
    };
    // The count fills only the low byte of its 16-bit field, so copies must stay at 254 or below.
    std::string f = Bytes({layer ? 0 : int(copies + 1), 0});
    const std::string cls = Bytes({0xFF, 0xFF, 0x01, 0x00});
    if (!layer) {
        f += name(0) + cls + Bytes({7, 0}) + "CSample" + prefix + text + Bytes({1, 0, 0, 0});
        // Index 1 went to the class and index 2 to the first object, so each further name is
        // followed by 2 and costs only a few bytes.
        for (uint32_t i = 1; i <= copies; ++i)
            f += name(i) + Bytes({2, 0});
        return f + Bytes({0, 0});
    }
    // The sample count of zero is already written, so this is the layer count.
    f += Bytes({int(copies + 1), 0});
    // The six zero bytes are level, transpose and key-up. The comment follows, and then a key
    // count of zero.
    f += name(0) + cls + Bytes({6, 0}) + "CLayer" + Bytes({0, 0, 0, 0, 0, 0}) + prefix + text +
         Bytes({0, 0});
    for (uint32_t i = 1; i <= copies; ++i)
        f += name(i) + Bytes({2, 0});
    return f;
}

TEST(LayerFile, CopiesOfAliasedEntriesStayWithinTheFileSize) {
    // Each name owns its own object; the copies of one file may hold no more values than the
    // file has bytes. Two small aliases load; many large ones are a bad file.
    for (bool layer : {false, true}) {
        SCOPED_TRACE(layer ? "layer" : "sample");
        CLayerDoc small;
        LoadFrom(small, AliasedNamesFile(layer, 2, 5));
        EXPECT_EQ(layer ? small.Layers().size() : small.Samples().size(), 3u);
        if (layer)
            EXPECT_EQ(small.FindLayer("C2", false)->comment, "xxxxx");
        else
            EXPECT_EQ(small.FindSample("C2")->path, "xxxxx");
        // This file has about 4,300 bytes, yet 200 copies of 3000 characters would need 600,000.
        // Without a limit a small file could demand any amount of memory.
        CLayerDoc large;
        try {
            LoadFrom(large, AliasedNamesFile(layer, 200, 3000));
            // Reached only when the load does not throw; otherwise the test would pass without
            // having checked the cause.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
        }
        // A load that fails leaves the document empty, not holding the entries read before the
        // error.
        EXPECT_TRUE(large.Samples().empty());
        EXPECT_TRUE(large.Layers().empty());
    }
}

TEST(LayerDoc, FindSetAndDeleteLayers) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CLayerDoc doc;
    EXPECT_EQ(doc.FindLayer("x", false), nullptr);
    CLayer* empty = doc.FindLayer("x", true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(doc.FindLayer("y", true), empty);
    EXPECT_TRUE(empty->keyMap.empty());
    EXPECT_FALSE(doc.IsModified());

    auto first = std::make_unique<CLayer>();
    // The pointer has to be taken before the move, which leaves first empty.
    CLayer* raw = first.get();
    EXPECT_EQ(doc.SetLayer("x", std::move(first)), nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.FindLayer("x", true), raw);
    EXPECT_EQ(doc.FindLayer("X", false), nullptr); // names are case-sensitive
    // SetLayer hands the layer it replaces back to the caller, who then owns it; for a new name it
    // returns null. Holding the result keeps raw valid for the comparison.
    std::unique_ptr<CLayer> replaced = doc.SetLayer("x", std::make_unique<CLayer>());
    EXPECT_EQ(replaced.get(), raw);

    doc.SetModifiedFlag(false);
    doc.DeleteLayer("x");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.FindLayer("x", false), nullptr);
    // The second delete finds nothing. The single recorded text shows that the first one gave no
    // message.
    doc.DeleteLayer("x");
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Internal error: couldn't find layer"});
}

TEST(LayerDoc, LayerAssignSharesSamplesAndClearResets) {
    // Layers only point to samples and never delete them, so a sample on the stack can be mapped
    // here.
    CSample s;
    CLayer a;
    a.level = 3;
    a.transpose = -5;
    a.ignoreKeyUp = true;
    a.comment = "c";
    a.Map(10, &s);
    CLayer b;
    b.Map(99, &s);
    // Assign replaces the key map and does not merge it: key 99 of b disappears.
    b.Assign(a);
    EXPECT_EQ(b.level, 3);
    EXPECT_EQ(b.transpose, -5);
    EXPECT_TRUE(b.ignoreKeyUp);
    EXPECT_EQ(b.comment, "c");
    EXPECT_EQ(b.keyMap, (std::map<uint16_t, CSample*>{{10, &s}}));
    // Starts as a valid pointer, so that the check below proves a failed Lookup sets it to null.
    CSample* found = &s;
    EXPECT_FALSE(b.Lookup(99, found));
    EXPECT_EQ(found, nullptr);
    b.Clear();
    EXPECT_EQ(b.level, 0);
    EXPECT_EQ(b.transpose, 0);
    EXPECT_FALSE(b.ignoreKeyUp);
    EXPECT_TRUE(b.comment.empty());
    EXPECT_TRUE(b.keyMap.empty());
}

TEST(LayerDoc, AddAndRenameSamples) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CLayerDoc doc;
    CSample* s = doc.AddSample("old", std::make_unique<CSample>());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(s->name, "old");
    // A new sample has key tracking on, unlike its other flag and its level, which start at zero.
    EXPECT_TRUE(s->keyTracking);
    EXPECT_FALSE(s->ignoreKeyUp);
    EXPECT_EQ(s->level, 0);
    auto layer = std::make_unique<CLayer>();
    layer->Map(5, s);
    CLayer* raw = layer.get();
    doc.SetLayer("L", std::move(layer));

    doc.SetModifiedFlag(false);
    // Only the name and the entry change. The sample object stays the same, so the key maps that
    // point to it need no update.
    doc.RenameSample("old", "new");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.FindSample("old"), nullptr);
    EXPECT_EQ(doc.FindSample("new"), s);
    EXPECT_EQ(s->name, "new");
    EXPECT_EQ(raw->keyMap[5], s);

    // The old name is gone after the first rename, so this call changes nothing and only gives its
    // message.
    doc.RenameSample("old", "other");
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Internal error: can't find sample to rename"});
}

// Three layers each map "S" on two keys and "T" on one. Unmapping "S" therefore takes a key map
// from 3 entries to 1, and a map that still has 3 was not touched.
struct DeleteFixture {
    CLayerDoc doc;
    CSample* sample = nullptr;
    CLayer* layers[3] = {};

    DeleteFixture() {
        sample = doc.AddSample("S", std::make_unique<CSample>());
        CSample* other = doc.AddSample("T", std::make_unique<CSample>());
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            auto layer = std::make_unique<CLayer>();
            layer->Map(60, sample);
            layer->Map(61, sample);
            layer->Map(62, other);
            layers[i] = layer.get();
            doc.SetLayer(names[i], std::move(layer));
        }
        // Building the document sets the modified flag, so it is cleared to let the tests see what
        // a deletion does to it.
        doc.SetModifiedFlag(false);
    }
};

TEST(LayerDoc, DeleteSampleAsksOncePerLayerAndUnmaps) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    DeleteFixture f;
    // No answer is scripted, and the recorder's default lets all three questions pass. The sample
    // is destroyed here, so f.sample must not be used afterwards.
    EXPECT_TRUE(f.doc.DeleteSample("S"));
    EXPECT_EQ(f.doc.FindSample("S"), nullptr);
    EXPECT_TRUE(f.doc.IsModified());
    for (CLayer* layer : f.layers)
        EXPECT_EQ(layer->keyMap.size(), 1u);
    // There is one question per layer although each maps the sample on two keys, and the questions
    // come in the order of the layer names.
    ASSERT_EQ(prompts.Entries().size(), 3u);
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        const auto& e = prompts.Entries()[size_t(i)];
        EXPECT_EQ(e.text, std::string("Unmap this sample from layer ") + names[i] + "?");
        EXPECT_TRUE(e.question);
        EXPECT_EQ(e.buttons, Buttons::OkCancel);
        EXPECT_EQ(e.icon, Icon::Question);
    }
}

TEST(LayerDoc, CancelOnSecondLayerKeepsFirstUnmappedAndSample) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    DeleteFixture f;
    // Each layer is unmapped as soon as its question is confirmed. Cancelling stops there: "A"
    // stays unmapped, "B" and "C" keep their keys, and "C" is not asked about. Because "A" did
    // change, the document counts as modified even though the sample remains.
    prompts.Script(Answer::Ok);
    prompts.Script(Answer::Cancel);
    EXPECT_FALSE(f.doc.DeleteSample("S"));
    EXPECT_EQ(f.doc.FindSample("S"), f.sample);
    EXPECT_EQ(f.layers[0]->keyMap.size(), 1u);
    EXPECT_EQ(f.layers[1]->keyMap.size(), 3u);
    EXPECT_EQ(f.layers[2]->keyMap.size(), 3u);
    EXPECT_EQ(prompts.Entries().size(), 2u);
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(LayerDoc, DeleteUnknownSampleSaysSo) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    DeleteFixture f;
    EXPECT_FALSE(f.doc.DeleteSample("nope"));
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Internal error: can't find sample to delete"});
    // A failed deletion leaves the document unmodified.
    EXPECT_FALSE(f.doc.IsModified());
}

// Sample files in a temporary folder, mapped on keys of one layer.
class SampleCache : public ::testing::Test {
protected:
    void SetUp() override {
        auto layer = std::make_unique<CLayer>();
        // The document owns the layer after SetLayer; this pointer is only for mapping keys and
        // for calling GetSample.
        layer_ = layer.get();
        doc_.SetLayer("L", std::move(layer));
    }

    // Maps key to a native sample file of that many frames (written only when frames > 0).
    CSample* Add(int key, uint32_t frames, bool stereo = false) {
        // With 0 frames the path is still set but no file exists, which is how the tests get a
        // sample that cannot be loaded.
        std::string path = folder_.File("s" + std::to_string(key) + ".sam");
        if (frames) test::WriteFile(path, test::NativeSampleBytes(frames, stereo));
        auto sample = std::make_unique<CSample>();
        sample->path = path;
        CSample* raw = doc_.AddSample("s" + std::to_string(key), std::move(sample));
        layer_->Map(key, raw);
        return raw;
    }

    std::vector<CSample*> Cached() const {
        // The order is that of the cache list, with the latest loaded sample first.
        return {doc_.CacheList().begin(), doc_.CacheList().end()};
    }

    // cacheBytes is the sum of the loaded documents' bytes.
    void ExpectBytesConsistent() const {
        // The document keeps its own running total. Adding up the list again shows whether a load
        // or release forgot to adjust it.
        uint64_t sum = 0;
        for (CSample* s : doc_.CacheList()) {
            ASSERT_NE(s->GetDocument(), nullptr);
            sum += s->GetDocument()->ByteSize();
        }
        EXPECT_EQ(doc_.CacheBytes(), sum);
    }

    test::TempFolder folder_;
    CLayerDoc doc_;
    CLayer* layer_ = nullptr;
};

TEST_F(SampleCache, LoadsOnFirstUseAndHitsDoNotReorder) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    EXPECT_EQ(doc_.CacheLimit(), 8000000u);
    CSample* a = Add(60, 100);
    CSample* b = Add(61, 50, true);
    // An unmapped key and a null layer are ordinary misses: both give null without a message,
    // unlike a file that cannot be loaded.
    EXPECT_EQ(doc_.GetSample(layer_, 62), nullptr); // unmapped: no message
    EXPECT_EQ(doc_.GetSample(nullptr, 60), nullptr);
    EXPECT_EQ(doc_.GetSample(layer_, 60), a);
    ASSERT_NE(a->GetDocument(), nullptr);
    EXPECT_EQ(a->GetDocument()->frames, 100u);
    EXPECT_EQ(doc_.GetSample(layer_, 61), b);
    // Values take 2 bytes each: 100 mono frames are 200 bytes, and so are 50 stereo frames.
    EXPECT_EQ(doc_.CacheBytes(), 200u + 200u);
    const CSampleDoc* loaded = a->GetDocument();
    // A hit returns the same loaded document and leaves the list order as it was, so the order
    // tells when a sample was loaded and not when it was last used.
    EXPECT_EQ(doc_.GetSample(layer_, 60), a);
    EXPECT_EQ(a->GetDocument(), loaded);
    EXPECT_EQ(Cached(), (std::vector<CSample*>{b, a}));
    ExpectBytesConsistent();
    EXPECT_TRUE(prompts.Entries().empty());
}

TEST_F(SampleCache, MissingFileShowsLoaderMessageThenCouldNotLoad) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSample* missing = Add(60, 0);
    EXPECT_EQ(doc_.GetSample(layer_, 60), nullptr);
    EXPECT_EQ(missing->GetDocument(), nullptr);
    // With an empty cache there is nothing to release, so the file is tried only once.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Loading sample document: can't open file " + missing->path,
                                        "Could not load " + missing->path}));
    EXPECT_EQ(doc_.CacheBytes(), 0u);
}

TEST_F(SampleCache, FailedLoadReleasesAndRetriesOncePerRelease) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSample* a = Add(60, 10);
    CSample* b = Add(61, 10);
    CSample* missing = Add(62, 0);
    ASSERT_TRUE(doc_.GetSample(layer_, 60) && doc_.GetSample(layer_, 61));
    // Removes anything recorded during the two loads, so that the texts below belong to the
    // failing one alone.
    prompts.Clear();
    EXPECT_EQ(doc_.GetSample(layer_, 62), nullptr);
    std::string open = "Loading sample document: can't open file " + missing->path;
    // The first attempt fails, one cached sample is released and the file is tried again, and the
    // same happens for the other. That makes three attempts for two releases, and the cache is
    // empty afterwards even though the load still failed.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{open, open, open, "Could not load " + missing->path}));
    EXPECT_EQ(a->GetDocument(), nullptr);
    EXPECT_EQ(b->GetDocument(), nullptr);
    EXPECT_EQ(doc_.CacheBytes(), 0u);
}

TEST_F(SampleCache, OverTheLimitReleasesAllNotInUseThenLoadsAnyway) {
    // In bytes, a and b take 3,000,000 each, c takes 6,000,000 and big takes 12,000,000, against a
    // limit of 8,000,000.
    CSample* a = Add(1, 1500000);
    CSample* b = Add(2, 1500000);
    CSample* c = Add(3, 1500000, true);
    CSample* big = Add(4, 3000000, true);
    ASSERT_TRUE(doc_.GetSample(layer_, 1) && doc_.GetSample(layer_, 2));
    ASSERT_TRUE(doc_.GetSample(layer_, 3)); // 6,000,000 bytes before it: no release
    // The limit is compared with what is cached before a load, not with the total after it, so the
    // cache may end up above it.
    EXPECT_EQ(doc_.CacheBytes(), 12000000u);
    // A positive use count protects b. Loading big finds 12,000,000 bytes cached and releases a
    // and c, which leaves 3,000,000 and makes 15,000,000 with the new sample.
    b->GetDocument()->useCount = 1;
    ASSERT_EQ(doc_.GetSample(layer_, 4), big);
    EXPECT_EQ(Cached(), (std::vector<CSample*>{big, b}));
    EXPECT_EQ(a->GetDocument(), nullptr);
    EXPECT_EQ(c->GetDocument(), nullptr);
    EXPECT_EQ(doc_.CacheBytes(), 15000000u); // above the limit afterwards
    ExpectBytesConsistent();
}

TEST_F(SampleCache, EachDocumentHasItsOwnLimit) {
    // A tight limit on another document leaves this one's cache alone.
    CLayerDoc other;
    other.SetCacheLimit(10);
    EXPECT_EQ(doc_.CacheLimit(), 8000000u);
    CSample* a = Add(1, 100);
    CSample* b = Add(2, 100);
    ASSERT_TRUE(doc_.GetSample(layer_, 1) && doc_.GetSample(layer_, 2));
    // The 400 bytes here are far above the limit of the other document, so a limit shared between
    // documents would have dropped a.
    EXPECT_EQ(Cached(), (std::vector<CSample*>{b, a}));
    // Below this document's own limit the earlier sample goes before a new one loads.
    doc_.SetCacheLimit(100);
    CSample* c = Add(3, 100);
    // The 400 cached bytes exceed 100, so both earlier samples go. The 200 bytes of c are above
    // the limit as well, but c stays because the check comes before its load.
    ASSERT_EQ(doc_.GetSample(layer_, 3), c);
    EXPECT_EQ(Cached(), std::vector<CSample*>{c});
    EXPECT_EQ(other.CacheLimit(), 10u);
    ExpectBytesConsistent();
}

TEST_F(SampleCache, ReleasingSkipsDocumentsInUse) {
    doc_.SetCacheLimit(1000);
    EXPECT_FALSE(doc_.ReleaseOneSample()); // empty cache
    CSample* a = Add(1, 100);
    CSample* b = Add(2, 100);
    ASSERT_TRUE(doc_.GetSample(layer_, 1) && doc_.GetSample(layer_, 2));
    a->GetDocument()->useCount = 1;
    b->GetDocument()->useCount = 2;
    // False means that nothing could be released: the cache is empty or all of its documents are
    // in use. A caller that releases in a loop needs this to stop.
    EXPECT_FALSE(doc_.ReleaseOneSample());
    b->GetDocument()->useCount = 0;
    EXPECT_TRUE(doc_.ReleaseOneSample());
    // The release passes over a, which is still in use, and takes b.
    EXPECT_EQ(Cached(), std::vector<CSample*>{a});
    a->GetDocument()->useCount = -1; // at or below zero counts as not in use
    EXPECT_TRUE(doc_.ReleaseOneSample());
    EXPECT_EQ(doc_.CacheBytes(), 0u);
}

TEST_F(SampleCache, ClearCacheIgnoresUseAndDeleteSampleUncaches) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    Add(1, 100);
    Add(2, 30, true);
    ASSERT_TRUE(doc_.GetSample(layer_, 1) && doc_.GetSample(layer_, 2));
    // 100 mono frames are 200 bytes and 30 stereo frames are 120. Deleting "s2" must subtract its
    // 120 from the total.
    EXPECT_EQ(doc_.CacheBytes(), 320u);
    EXPECT_TRUE(doc_.DeleteSample("s2"));
    EXPECT_EQ(doc_.CacheBytes(), 200u);
    ExpectBytesConsistent();
    doc_.FindSample("s1")->GetDocument()->useCount = 1;
    // Unlike a release, this drops documents whatever their use count is, so a pointer obtained
    // from GetDocument is not valid afterwards.
    doc_.ClearCache();
    EXPECT_EQ(doc_.CacheBytes(), 0u);
    EXPECT_TRUE(doc_.CacheList().empty());
    EXPECT_EQ(doc_.FindSample("s1")->GetDocument(), nullptr);
}

TEST_F(SampleCache, RelativePathsAreFoundBesideTheLayerFile) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    std::filesystem::create_directories(folder_.File("sub"));
    test::WriteFile(folder_.File("sub/r.sam"), test::NativeSampleBytes(8, false));
    auto sample = std::make_unique<CSample>();
    // The path is relative and uses a backslash, so it has to be converted and joined with the
    // folder of the layer file before it can be opened.
    sample->path = "sub\\r.sam";
    CSample* raw = doc_.AddSample("r", std::move(sample));
    layer_->Map(1, raw);
    EXPECT_EQ(doc_.GetSample(layer_, 1), nullptr); // not in the current directory
    // Drops the messages of the failed attempt. The failure itself is not remembered, so the same
    // call can succeed once the folder is known.
    prompts.Clear();
    doc_.SetFileFolder(folder_.Path());
    EXPECT_EQ(doc_.ResolveSamplePath("sub\\r.sam"), folder_.File("sub/r.sam"));
    // An absolute path comes back unchanged, whether or not the file exists.
    EXPECT_EQ(doc_.ResolveSamplePath("/no/such.sam"), "/no/such.sam");
    EXPECT_EQ(doc_.GetSample(layer_, 1), raw);
    // Resolving does not rewrite the stored path, so saving the document later keeps it relative.
    EXPECT_EQ(raw->path, "sub\\r.sam");
    EXPECT_TRUE(prompts.Entries().empty());
}

TEST(LayerDocSave, WritesThroughATemporaryFileAndReportsFailure) {
    test::TempFolder folder;
    CLayerDoc doc;
    LoadFrom(doc, kExample);
    doc.SetModifiedFlag();
    std::string path = folder.File("bank.lay");
    // The target already exists, so the save has to replace its content.
    test::WriteFile(path, "old");
    std::string error;
    ASSERT_TRUE(doc.SaveFile(path, &error)) << error;
    EXPECT_EQ(test::ReadFile(path), kExample);
    // A successful save clears the modified flag and takes over the path as the document's own.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    // Exactly one entry in the folder means that no temporary file is left beside the bank.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);

    // Sets the flag again, so that the checks at the end can show that failed saves neither clear
    // it nor change the path name.
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.SaveFile(folder.File("missing/bank.lay"), &error));
    EXPECT_FALSE(error.empty());
    // A folder occupies the target name, so the file cannot be put in place. The folder must still
    // be there afterwards.
    std::filesystem::create_directories(folder.File("dir.lay"));
    EXPECT_FALSE(doc.SaveFile(folder.File("dir.lay"), &error));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("dir.lay")));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
}

} // namespace
} // namespace hx

namespace hx {
namespace {

TEST(LayerDocOpen, EditorOpenAndSaveShowTheirMessages) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    test::TempFolder folder;
    test::WriteFile(folder.File("good.lay"), kExample);
    // Without its last byte the file ends in the middle of the object index of key 61.
    test::WriteFile(folder.File("bad.lay"), kExample.substr(0, kExample.size() - 1));
    CLayerDoc doc;
    ASSERT_TRUE(doc.OpenDocument(folder.File("good.lay")));
    // Opening also sets the folder from which relative sample paths are resolved.
    EXPECT_EQ(doc.FileFolder(), folder.Path());
    EXPECT_EQ(doc.GetPathName(), folder.File("good.lay"));
    EXPECT_NE(doc.FindSample("Pno"), nullptr);
    EXPECT_TRUE(prompts.Entries().empty());

    CLayerDoc bad;
    EXPECT_FALSE(bad.OpenDocument(folder.File("bad.lay")));
    // The file breaks off only at the very end, yet nothing of what was read before that point
    // remains.
    EXPECT_TRUE(bad.Samples().empty() && bad.Layers().empty());
    EXPECT_FALSE(bad.OpenDocument(folder.File("none.lay")));
    std::filesystem::create_directories(folder.File("dir.lay"));
    EXPECT_FALSE(doc.SaveDocument(folder.File("dir.lay")));
    EXPECT_TRUE(doc.SaveDocument(folder.File("copy.lay")));
    EXPECT_EQ(test::ReadFile(folder.File("copy.lay")), kExample);
    // One text for each failure, in order: the cut file, the file that does not exist, and the
    // save onto a folder. The successful save to copy.lay adds none.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Unexpected file format.", "Failed to open document.",
                                        "Failed to save document."}));
}

} // namespace
} // namespace hx
