// The patch document: its file layout, every field through a write and a read, patches by
// number with the default patch, deep copies, and damaged files.
#include "objects/layer_params.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "platform/prompts.h"
#include "temp_folder.h"
#include "tests/objects/bank_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hx {
namespace {

using test::Bytes;
using test::LoadFrom;
using test::Stored;

// Patch 5 "Soft" (level -3, reserved 7) with one entry "Main" at -6 dB: envelope (0 ms,
// -96 dB), (100 ms, 0 dB), (2000 ms, -12 dB), linear first stage, release 500 ms; a key
// routing of velocity to volume over (0, -24)..(127, 0); a linear crossfade at 64 over 20;
// a continuous routing of controller 7 to volume over (0, 0).
const std::string kExample = Bytes({
    0x01, 0x00, 0x05, 0x00,                                                // one patch, number 5
    0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C',  'P',  'a',  't',  'c',  'h', // index 1, object 2
    0x04, 'S',  'o',  'f',  't',  0xFD, 0xFF, 0x07, 0x00,                  // name, level, reserved
    0x01, 0x00,                                                            // one entry
    0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00,                                    // index 3, object 4
    'C',  'L',  'a',  'y',  'e',  'r',  'P',  'a',  'r',  'a',  'm',  's', //
    0x04, 'M',  'a',  'i',  'n',  0xFA, 0xFF,                              // layer name, level
    0xF4, 0x01, 0x00, 0x00,                                                // release 500 ms
    0x01, 0x00, 0x00, 0x00,                                                // linear mask
    0x03, 0x00, 0x00, 0x00, 0xA0, 0xFF, 0x64, 0x00, 0x00, 0x00,            // points
    0xD0, 0x07, 0xF4, 0xFF,                                                //
    0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x12, 0x00,                        // key routings
    'C',  'N',  'o',  't',  'e',  'O',  'n',  'R',  'o',  'u',  't',  'i',  'n', 'g',
    'I',  't',  'e',  'm',  0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, // velocity to volume
    0x02, 0x00, 0x00, 0x00, 0xE8, 0xFF, 0x7F, 0x00, 0x00, 0x00,             // curve
    0x40, 0x00, 0x14, 0x00, 0x02, 0x00,                                     // crossfade
    0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x16, 0x00,                         // continuous routings
    'C',  'C',  'o',  'n',  't',  'r',  'o',  'l',  'l',  'e',  'r',  'R',  'o', 'u',
    't',  'i',  'n',  'g',  'I',  't',  'e',  'm',  //
    0x03, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, // controller 7 to volume
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00,             // curve
});

// Builds in memory the patch that kExample spells out in bytes, so the write test and the read
// test can be held against the same content. The number stays unset here because SetPatch gives
// it. The entry and routing pointers are borrowed: the patch owns what they point to.
std::unique_ptr<CPatch> ExamplePatch() {
    auto patch = std::make_unique<CPatch>();
    patch->name = "Soft";
    patch->level = -3;
    patch->reserved = 7;
    CLayerParams* entry = patch->AddLayer();
    entry->layerName = "Main";
    entry->level = -6;
    // A new envelope starts with one zero point, so index 0 overwrites that point while 1 and 2
    // extend the list. Setting them in rising order ends with the three points that the file's
    // count word states.
    entry->envelope.SetPoint(0, 0, -96);
    entry->envelope.SetPoint(1, 100, 0);
    entry->envelope.SetPoint(2, 2000, -12);
    // Sets bit 0 of the linear mask, which gives the dword 01 00 00 00 in the file; the other
    // stages keep a clear bit.
    entry->envelope.SetLinear(0, true);
    entry->envelope.SetReleaseMs(500);
    CNoteOnRoutingItem* key = entry->keyRoutings.Add();
    key->SetSource(CNoteOnRoutingItem::kVelocity);
    key->SetDestination(CNoteOnRoutingItem::kVolume);
    // PackWords puts x in the low word and y in the high word, so (0, -24) is stored as 00 00 E8
    // FF. The y half must be read back as signed to give -24 again.
    key->SetCurve({PackWords(0, -24), PackWords(127, 0)});
    entry->crossfade.Set(64, 20, CXfade::kLinear);
    // No curve is set for this routing. It keeps the single zero point that a new routing has,
    // which is why the file shows a count of 1 followed by four zero bytes.
    CControllerRoutingItem* cc = entry->continuousRoutings.Add();
    cc->SetSource(CControllerRoutingItem::kController);
    cc->SetDestination(CControllerRoutingItem::kVolume);
    cc->SetController(7);
    return patch;
}

// Pins the layout from the writer's side alone. A write followed by a read could not show a
// mistake made the same way in both directions, such as two swapped fields.
TEST(PatchFile, ExampleIsWrittenByteForByte) {
    CPatchDoc doc;
    // The number becomes the word 05 00 in front of the object; the patch's own fields do not
    // include it.
    doc.SetPatch(5, ExamplePatch());
    EXPECT_EQ(Stored(doc), kExample);
}

// The counterpart of the write test: it starts from the fixed bytes, so the reader is checked
// without help from the writer.
TEST(PatchFile, ExampleReadsEveryField) {
    CPatchDoc doc;
    LoadFrom(doc, kExample);
    CPatch* p = doc.GetPatch(5, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, 5);
    EXPECT_EQ(p->name, "Soft");
    EXPECT_EQ(p->level, -3);
    EXPECT_EQ(p->reserved, 7);
    ASSERT_EQ(p->GetLayerCount(), 1);
    const CLayerParams& e = *p->GetLayer(0);
    EXPECT_EQ(e.layerName, "Main");
    EXPECT_EQ(e.level, -6);
    ASSERT_EQ(e.envelope.PointCount(), 3);
    EXPECT_EQ(e.envelope.PointTime(2), 2000);
    EXPECT_EQ(e.envelope.PointLevel(0), -96);
    EXPECT_EQ(e.envelope.PointLevel(2), -12);
    EXPECT_TRUE(e.envelope.IsLinear(0));
    EXPECT_EQ(e.envelope.ReleaseMs(), 500);
    ASSERT_EQ(e.keyRoutings.GetCount(), 1);
    const CNoteOnRoutingItem& k = *e.keyRoutings.GetItem(0);
    // Plain numbers instead of the named constants tie the test to the values in the file.
    // Renumbering kVelocity or kVolume would break existing banks, and this check would show it.
    EXPECT_EQ(k.Source(), 2);
    EXPECT_EQ(k.Destination(), 1);
    EXPECT_EQ(k.Curve(), (std::vector<uint32_t>{PackWords(0, -24), PackWords(127, 0)}));
    EXPECT_EQ(e.crossfade.Center(), 64);
    EXPECT_EQ(e.crossfade.Width(), 20);
    EXPECT_EQ(e.crossfade.GetMethod(), 2);
    ASSERT_EQ(e.continuousRoutings.GetCount(), 1);
    const CControllerRoutingItem& c = *e.continuousRoutings.GetItem(0);
    EXPECT_EQ(c.Source(), 3);
    EXPECT_EQ(c.Destination(), 1);
    EXPECT_EQ(c.Controller(), 7);
    EXPECT_EQ(c.Segment(), 0);
    EXPECT_EQ(c.Curve(), std::vector<uint32_t>{0});
    // Reading fills in the points but leaves the envelope unprepared.
    EXPECT_FALSE(e.envelope.IsPrepared());
}

// With no patches the file is just the count word, and reading that word back must give an empty
// document instead of an error.
TEST(PatchFile, EmptyFileIsTwoZeroBytes) {
    CPatchDoc doc;
    EXPECT_EQ(Stored(doc), Bytes({0, 0}));
    LoadFrom(doc, Bytes({0, 0}));
    EXPECT_TRUE(doc.Patches().empty());
}

TEST(PatchFile, EveryFieldSurvivesAWriteAndARead) {
    CPatchDoc doc;
    // The numbers cover both ends of 0 to 127 and one above it. The level is the negated number,
    // so -300 also shows that the field is wider than a signed byte.
    for (int number : {0, 5, 127, 300}) {
        auto patch = ExamplePatch();
        patch->name = "P" + std::to_string(number);
        patch->level = -number;
        patch->reserved = -7;
        CLayerParams* silent = patch->AddLayer(); // empty layer name: plays nothing
        silent->level = 12;
        // The values from here on sit at the edges of their fields: a full 32-bit mask, a negative
        // release time, and crossfade words of 65535 that would turn into -1 if they were read as
        // signed.
        silent->envelope.SetLinearMask(0xFFFFFFFFu);
        silent->envelope.SetReleaseMs(-1);
        silent->crossfade.Set(65535, 65535, 65535);
        for (int i = 0; i < 3; ++i) {
            CNoteOnRoutingItem* k = silent->keyRoutings.Add();
            k->SetSource(i + 1);
            k->SetDestination(i + 3);
            k->SetController(65535 - i);
            k->SetSegment(i);
            // The first point holds the lowest and highest signed words, which catches a lost sign
            // or a carry from one half of the packed value into the other.
            k->SetCurve({PackWords(-32768, 32767), PackWords(i, -i)});
            CControllerRoutingItem* c = silent->continuousRoutings.Add();
            c->SetSource(5 - i);
            c->SetDestination(2);
            c->SetController(i * 50);
            c->SetSegment(9);
            // Replaces the default point with no points at all, so a count of 0 has to be written
            // and must not come back as the default curve.
            c->SetCurve({});
        }
        doc.SetPatch(number, std::move(patch));
    }
    const std::string bytes = Stored(doc);
    CPatchDoc back;
    LoadFrom(back, bytes);
    // Writing the loaded document again and comparing the bytes covers all four patches at once.
    // It cannot notice a field that the writer leaves out, hence the separate checks of patch 127
    // below.
    EXPECT_EQ(Stored(back), bytes);
    ASSERT_EQ(back.Patches().size(), 4u);
    CPatch* p = back.GetPatch(127, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, 127);
    EXPECT_EQ(p->name, "P127");
    EXPECT_EQ(p->level, -127);
    EXPECT_EQ(p->reserved, -7);
    ASSERT_EQ(p->GetLayerCount(), 2);
    const CLayerParams& s = *p->GetLayer(1);
    EXPECT_EQ(s.layerName, "");
    EXPECT_EQ(s.level, 12);
    EXPECT_EQ(s.envelope.LinearMask(), 0xFFFFFFFFu);
    EXPECT_EQ(s.envelope.ReleaseMs(), -1);
    // No point was set on this entry, so the one zero point of a new envelope must come back.
    EXPECT_EQ(s.envelope.Points(), std::vector<uint32_t>{0});
    uint16_t center, width;
    int method;
    s.crossfade.Get(center, width, method);
    EXPECT_EQ(center, 65535);
    EXPECT_EQ(width, 65535);
    EXPECT_EQ(method, 65535);
    ASSERT_EQ(s.keyRoutings.GetCount(), 3);
    ASSERT_EQ(s.continuousRoutings.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CNoteOnRoutingItem& k = *s.keyRoutings.GetItem(i);
        EXPECT_EQ(k.Source(), i + 1);
        EXPECT_EQ(k.Destination(), i + 3);
        EXPECT_EQ(k.Controller(), 65535 - i);
        EXPECT_EQ(k.Segment(), i);
        EXPECT_EQ(k.CurveX(0), -32768);
        EXPECT_EQ(k.CurveY(0), 32767);
        EXPECT_EQ(k.CurveY(1), -i);
        const CControllerRoutingItem& c = *s.continuousRoutings.GetItem(i);
        EXPECT_EQ(c.Source(), 5 - i);
        EXPECT_EQ(c.Controller(), i * 50);
        EXPECT_EQ(c.Segment(), 9);
        EXPECT_TRUE(c.Curve().empty());
    }
    // The second object of a class starts with its class tag, not its name.
    EXPECT_EQ(bytes.find("CPatch"), bytes.rfind("CPatch"));
    EXPECT_EQ(bytes.find("CNoteOnRoutingItem"), bytes.rfind("CNoteOnRoutingItem"));
}

TEST(PatchDoc, PatchesByNumberAndTheDefaultPatch) {
    CPatchDoc doc;
    // The second and third patches begin with 01 80, the word 0x8001: the high bit marks a class
    // seen before and the rest is its index, 1. After each one-letter name, six zero bytes give
    // level, reserved and an entry count of 0.
    LoadFrom(doc, Bytes({
                      0x03, 0x00, //
                      0x05, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C',  'P',  'a',  't',
                      'c',  'h',  0x01, 'a',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 5: "a"
                      0x07, 0x00, 0x01, 0x80, 0x01, 'b',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                      0xC8, 0x00, 0x01, 0x80, 0x01, 'c',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                  }));
    ASSERT_NE(doc.GetPatch(5, false), nullptr);
    EXPECT_EQ(doc.GetPatch(5, false)->number, 5);
    EXPECT_EQ(doc.GetPatch(7, false)->number, 7);
    EXPECT_EQ(doc.GetPatch(7, true)->name, "b");
    EXPECT_EQ(doc.GetPatch(6, false), nullptr);
    // With the second argument true, a number that has no patch gives the default patch instead of
    // null. The same object answers for 6 and for -1, so callers share it and a change made
    // through one pointer shows through the other.
    CPatch* def = doc.GetPatch(6, true);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, "New Patch");
    EXPECT_EQ(def->GetLayerCount(), 0);
    EXPECT_EQ(doc.GetPatch(-1, true), def);
    EXPECT_EQ(doc.GetPatch(6, true), def);
    // A patch under a key above 127 stays there with its number left at 0.
    ASSERT_NE(doc.GetPatch(200, false), nullptr);
    EXPECT_EQ(doc.GetPatch(200, false)->name, "c");
    EXPECT_EQ(doc.GetPatch(200, false)->number, 0);
    // Neither loading nor handing out the default patch counts as an edit.
    EXPECT_FALSE(doc.IsModified());
}

TEST(PatchDoc, SetAndRemoveMarkModified) {
    CPatchDoc doc;
    auto first = std::make_unique<CPatch>();
    // The raw pointer is kept because ownership moves into the document on the next line; it
    // serves to recognise the patch when it comes back out.
    CPatch* raw = first.get();
    EXPECT_EQ(doc.SetPatch(9, std::move(first)), nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(raw->number, 9);
    // Setting a number already in use hands the displaced patch back to the caller. The returned
    // owner is a temporary, so the old patch is destroyed at the end of this statement and raw
    // must not be followed afterwards.
    EXPECT_EQ(doc.SetPatch(9, std::make_unique<CPatch>()).get(), raw);
    // Clearing the flag first makes the next checks show the effect of RemovePatch alone: removing
    // a number that has no patch changes nothing, removing 9 does.
    doc.SetModifiedFlag(false);
    doc.RemovePatch(8);
    EXPECT_FALSE(doc.IsModified());
    doc.RemovePatch(9);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPatch(9, false), nullptr);
}

TEST(PatchDoc, AssignMakesDeepCopies) {
    auto source = ExamplePatch();
    source->number = 5;
    source->AddLayer()->layerName = "Second";
    CPatch copy;
    // A number of its own and three entries against the source's two: Assign must keep the first
    // and shrink the list for the second.
    copy.number = 9;
    copy.AddLayer();
    copy.AddLayer();
    copy.AddLayer();
    copy.Assign(*source);
    EXPECT_EQ(copy.number, 9);
    EXPECT_EQ(copy.name, "Soft");
    EXPECT_EQ(copy.level, -3);
    EXPECT_EQ(copy.reserved, 7);
    ASSERT_EQ(copy.GetLayerCount(), 2);
    EXPECT_NE(copy.GetLayer(0), source->GetLayer(0));
    EXPECT_EQ(copy.GetLayer(1)->layerName, "Second");
    CPatchDoc a, b;
    // The source moves into document a and its pointer is null from here on, so later checks reach
    // the patch through a.
    a.SetPatch(5, std::move(source));
    b.SetPatch(5, std::make_unique<CPatch>());
    b.GetPatch(5, false)->Assign(copy);
    // Document b holds a copy of a copy. Both patches sit under number 5, so equal bytes mean that
    // no stored field was lost in either step.
    EXPECT_EQ(Stored(b), Stored(a));
    // The copy's routings are its own.
    copy.GetLayer(0)->keyRoutings.GetItem(0)->SetSource(3);
    EXPECT_EQ(a.GetPatch(5, false)->GetLayer(0)->keyRoutings.GetItem(0)->Source(), 2);
}

// Assign must fit the target list to the source's size in both directions: one item grows to
// three, four shrink to none.
TEST(PatchDoc, RoutingListsResizeOnAssign) {
    CNoteOnRouting three, one;
    for (int i = 0; i < 3; ++i)
        three.Add()->SetSegment(i);
    one.Add()->SetSegment(42);
    CNoteOnRoutingItem* kept = one.GetItem(0);
    one.Assign(three);
    ASSERT_EQ(one.GetCount(), 3);
    // The existing item is reused and overwritten, so a pointer to it stays valid when the list
    // grows, but its segment changes from 42 to 0.
    EXPECT_EQ(one.GetItem(0), kept);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one.GetItem(i)->Segment(), i);
    CControllerRouting many, none;
    for (int i = 0; i < 4; ++i)
        many.Add()->SetController(i);
    many.Assign(none);
    EXPECT_EQ(many.GetCount(), 0);
    // An index outside the list gives null, here index 0 of an empty list.
    EXPECT_EQ(many.GetItem(0), nullptr);
}

TEST(PatchFile, CutShortFailsAtEveryLength) {
    // Cut inside the envelope's points: the reader fails at once with endOfFile.
    const size_t pointsStart = kExample.find(Bytes({0x03, 0x00, 0x00, 0x00, 0xA0, 0xFF})) + 2;
    // Each proper prefix of the example must fail, including length 0, where even the patch count
    // is missing. Failures other than CArchiveException are not caught and fail the test.
    for (size_t length = 0; length < kExample.size(); ++length) {
        CPatchDoc doc;
        try {
            LoadFrom(doc, kExample.substr(0, length));
            ADD_FAILURE() << "no failure at length " << length;
        } catch (const CArchiveException& e) {
            // The three points take 12 bytes, 4 each, so this range means that part of them is
            // present but not all. At other lengths the cause is left open.
            if (length > pointsStart && length < pointsStart + 12) {
                EXPECT_EQ(e.GetCause(), CArchiveException::endOfFile) << length;
            }
        }
    }
}

TEST(PatchFile, SharedReferencesGetOwnCopies) {
    // Patch 1 with an entry whose key routings list one item twice; patch 2 is patch 1
    // again under another number.
    const std::string file = Bytes({
        0x02, 0x00, 0x01, 0x00,                                                //
        0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C',  'P',  'a',  't',  'c',  'h', // object 2
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,                              //
        0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00,                                    // object 4
        'C',  'L',  'a',  'y',  'e',  'r',  'P',  'a',  'r',  'a',  'm',  's', //
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
        0x00, 0xFF, 0xFF, 0x01, 0x00, 0x12, 0x00, // object 6
        'C',  'N',  'o',  't',  'e',  'O',  'n',  'R',  'o',  'u',  't',  'i',  'n',  'g',
        'I',  't',  'e',  'm',  0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x06, 0x00,                                     // object 6 again
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        0x02, 0x00, 0x02, 0x00,                         // patch 2: object 2
    });
    CPatchDoc doc;
    // Object indexes count classes and objects together: CPatch is 1 and its object 2,
    // CLayerParams 3 and 4, the routing item 5 and 6. A bare word 6 or 2 later in the file
    // therefore names an object already read.
    LoadFrom(doc, file);
    CPatch* one = doc.GetPatch(1, false);
    CPatch* two = doc.GetPatch(2, false);
    ASSERT_TRUE(one && two);
    // The file names one object twice, but the document must hold two. With a shared object the
    // number could not be 1 and 2 at once, and an edit to one patch would change the other.
    EXPECT_NE(one, two);
    EXPECT_EQ(two->number, 2);
    const CNoteOnRouting& keys = one->GetLayer(0)->keyRoutings;
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_NE(keys.GetItem(0), keys.GetItem(1));
    EXPECT_EQ(keys.GetItem(1)->Destination(), 5);
    // Copying the patch also copies the list in which the repeated item had already become two
    // items.
    EXPECT_EQ(two->GetLayer(0)->keyRoutings.GetCount(), 2);
}

// Little-endian bytes of damaged files, written piece by piece.
struct ByteWriter {
    std::string bytes;
    // Keeps the low 16 bits and writes the low byte first. Like the other writers it returns the
    // object itself, so a record can be written as one chain in file order.
    ByteWriter& W(uint32_t v) { // word
        bytes += char(v & 0xFF);
        bytes += char((v >> 8) & 0xFF);
        return *this;
    }
    ByteWriter& D(uint32_t v) { // dword
        W(v & 0xFFFF);
        return W(v >> 16);
    }
    // Counts below 0xFFFF take one word; larger ones take 0xFFFF as a marker and then a dword. So
    // 3000 becomes B8 0B, and 65535 itself already needs the long form, FF FF FF FF 00 00.
    ByteWriter& Count(uint32_t n) { return n < 0xFFFF ? W(n) : W(0xFFFF).D(n); }
    // Introduces an object of a class not seen before: the marker 0xFFFF, schema 1, the name's
    // length and the name without a terminator. It uses up two indexes, first the class and then
    // the object, which is why the objects here are 2, 4 and 6.
    ByteWriter& NewClass(const std::string& name) {
        W(0xFFFF).W(1).W(uint32_t(name.size()));
        bytes += name;
        return *this;
    }
    ByteWriter& Zeros(size_t n) {
        bytes.append(n, '\0');
        return *this;
    }
};

// The three levels at which a file can refer back to an object, from the outermost to the
// innermost.
enum class SharedPart { patch, entry, item };

// A patch file that refers back to one part `copies` times: patch 0 (object 2) under the
// numbers 1 to copies; its entry (object 4) as further entries of patch 0; or the entry's
// key routing (object 6) as further routings. The shared part holds `values` breakpoints
// or curve points.
std::string SharedPartFile(SharedPart part, uint32_t copies, uint32_t values) {
    ByteWriter f;
    // The count is copies + 1 because the original is listed along with the references to it. The
    // word after it is the original's patch number, 0.
    f.Count(part == SharedPart::patch ? copies + 1 : 1).W(0).NewClass("CPatch");
    // Five zero bytes are an empty name (1), the level (2) and the reserved word (2).
    f.Zeros(5).Count(part == SharedPart::entry ? copies + 1 : 1).NewClass("CLayerParams");
    // Eleven zero bytes are an empty layer name (1), the level (2), the release time (4) and the
    // linear mask (4). The envelope carries the bulk of the values unless the routing item is the
    // shared part; then it has a single point.
    f.Zeros(11)
        .Count(part == SharedPart::item ? 1 : values)
        .Zeros(4 * (part == SharedPart::item ? 1 : values));
    f.Count(part == SharedPart::item ? copies + 1 : 0);
    if (part == SharedPart::item) {
        // Eight zero bytes are source, destination, controller and segment, a word each; the curve
        // follows with 4 bytes a point.
        f.NewClass("CNoteOnRoutingItem").Zeros(8).Count(values).Zeros(4 * values);
        for (uint32_t i = 0; i < copies; ++i)
            f.W(6);
    }
    f.Zeros(6).W(0); // crossfade, no continuous routings
    // References to the entry can only follow once the first entry is complete, after its
    // crossfade and routing lists. Those to the routing item stand earlier, inside the list that
    // is still open.
    if (part == SharedPart::entry)
        for (uint32_t i = 0; i < copies; ++i)
            f.W(4);
    // Each further patch is a pair of words, its number and the reference to object 2. The numbers
    // start at 1 because the original holds 0.
    if (part == SharedPart::patch)
        for (uint32_t i = 1; i <= copies; ++i)
            f.W(i).W(2);
    return f.bytes;
}

TEST(PatchFile, CopiesOfSharedPartsStayWithinTheFileSize) {
    // Each owner gets its own copy of a part that the file refers back to; the copies of
    // one file may hold no more values than the file has bytes, so a small file cannot make
    // the reader build a huge document. A few small copies load; many large ones are a bad
    // file (the loader's "bad file format").
    const SharedPart parts[] = {SharedPart::patch, SharedPart::entry, SharedPart::item};
    for (SharedPart part : parts) {
        SCOPED_TRACE(int(part));
        CPatchDoc small;
        // Two copies of three values add only 6 values, far fewer than the file has bytes, so the
        // load must succeed.
        LoadFrom(small, SharedPartFile(part, 2, 3));
        const CPatch* zero = small.GetPatch(0, false);
        ASSERT_NE(zero, nullptr);
        // The checks look at the last copy, number or index 2, since the original is at 0; its
        // three points show that the content was copied too.
        switch (part) {
        case SharedPart::patch:
            ASSERT_NE(small.GetPatch(2, false), nullptr);
            EXPECT_EQ(small.GetPatch(2, false)->GetLayer(0)->envelope.PointCount(), 3);
            break;
        case SharedPart::entry:
            ASSERT_EQ(zero->GetLayerCount(), 3);
            EXPECT_EQ(zero->GetLayer(2)->envelope.PointCount(), 3);
            break;
        case SharedPart::item:
            ASSERT_EQ(zero->GetLayer(0)->keyRoutings.GetCount(), 3);
            EXPECT_EQ(zero->GetLayer(0)->keyRoutings.GetItem(2)->CurveCount(), 3);
            break;
        }
        CPatchDoc large;
        try {
            // Here 3000 copies of 3000 values would make 9,000,000 values from a file of roughly
            // 18,000 to 24,000 bytes, so the reader has to stop with badIndex.
            LoadFrom(large, SharedPartFile(part, 3000, 3000));
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badIndex);
        }
        // In the patch case, patch 0 was complete before the references began. It must still be
        // absent, since a failed load keeps none of what it had read.
        EXPECT_EQ(large.GetPatch(0, false), nullptr);
    }
}

TEST(PatchDocSave, WritesThroughATemporaryFileAndReportsFailure) {
    test::TempFolder folder;
    CPatchDoc doc;
    doc.SetPatch(5, ExamplePatch());
    std::string path = folder.File("bank.pat");
    std::string error;
    ASSERT_TRUE(doc.SaveFile(path, &error)) << error;
    EXPECT_EQ(test::ReadFile(path), kExample);
    EXPECT_FALSE(doc.IsModified());
    // The successful save cleared the flag. It is set again so that the last checks can show that
    // failed saves leave it set.
    doc.SetModifiedFlag();
    // A folder standing at the target path makes the save fail there, while the later path fails
    // because its folder does not exist.
    std::filesystem::create_directories(folder.File("dir.pat"));
    EXPECT_FALSE(doc.SaveFile(folder.File("dir.pat"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(doc.SaveFile(folder.File("no/bank.pat"), &error));
    EXPECT_TRUE(doc.IsModified());
    // The failed saves went to other paths, and the file saved first must still hold its bytes.
    EXPECT_EQ(test::ReadFile(path), kExample);
}

} // namespace
} // namespace hx

namespace hx {
namespace {

TEST(PatchDocOpen, EditorOpenAndSaveShowTheirMessages) {
    // Declared before the scope that uses it, so it is destroyed after that scope has ended.
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    test::TempFolder folder;
    test::WriteFile(folder.File("good.pat"), kExample);
    // Forty bytes end inside the class name of the entry, after "CLayerP", so the file opens
    // normally but its content breaks off.
    test::WriteFile(folder.File("bad.pat"), kExample.substr(0, 40));
    CPatchDoc doc;
    ASSERT_TRUE(doc.OpenDocument(folder.File("good.pat")));
    EXPECT_EQ(doc.GetPathName(), folder.File("good.pat"));
    ASSERT_NE(doc.GetPatch(5, false), nullptr);
    EXPECT_TRUE(prompts.Entries().empty());

    CPatchDoc bad;
    EXPECT_FALSE(bad.OpenDocument(folder.File("bad.pat")));
    EXPECT_TRUE(bad.Patches().empty());
    EXPECT_FALSE(bad.OpenDocument(folder.File("none.pat")));
    EXPECT_FALSE(doc.SaveDocument(folder.File("no/such/folder.pat")));
    EXPECT_TRUE(doc.SaveDocument(folder.File("copy.pat")));
    EXPECT_EQ(test::ReadFile(folder.File("copy.pat")), kExample);
    // One message for each failure, in the order of the calls: the cut file, the file that does
    // not exist, then the save into a missing folder. The successful open and save add nothing to
    // the list.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Unexpected file format.", "Failed to open document.",
                                        "Failed to save document."}));
}

} // namespace
} // namespace hx
