// Loading the bank's layer file and patch file: the document, or null with the message
// that the fault calls for.
#include "engine/bank_loader.h"

#include "objects/layer.h"
#include "objects/layer_doc.h"
#include "objects/patch.h"
#include "objects/patch_doc.h"
#include "objects/sample.h"
#include "platform/prompts.h"
#include "temp_folder.h"
#include "tests/objects/bank_bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace hx {
namespace {

using test::Bytes;

// Feeds the layer and patch loaders broken, unreadable and good input, and compares the returned
// pointer and the exact prompt texts. A test installs RecordingPrompts through ScopedPrompts
// before it calls a loader and reads Texts() afterwards. Malformed input comes as rows of raw
// bytes, one layer file and one patch file per fault, because the two loaders word the same fault
// differently. An empty message list means that the loader must return null without showing a
// prompt.
struct FaultCase {
    const char* name;
    std::string layerBytes; // a malformed layer file
    std::string patchBytes; // a malformed patch file with the same fault
    std::vector<std::string> layerMessages;
    std::vector<std::string> patchMessages;
};

// A class name is stored after a two-byte length, low byte first: 07 00 precedes the seven letters
// of CSample. The WrongClass row puts CLayer where a layer file needs CSample, and CSample where a
// patch file needs CPatch. The WrongSchema row names the right class but changes the word before
// the name: it is 0 in the layer bytes, while the layer file that loads in the last test has 1.
std::vector<FaultCase> Faults() {
    const std::string cSample = Bytes({0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e'});
    const std::string cPatch = Bytes({0x06, 0x00, 'C', 'P', 'a', 't', 'c', 'h'});
    return {
        {"BackReferenceToNothing",
         Bytes({0x01, 0x00, 0x01, 'A', 0x05, 0x00}),
         Bytes({0x01, 0x00, 0x05, 0x00, 0x05, 0x00}),
         {"Error loading layer file: bad file format"},
         {"Error loading patch file: bad file format"}},
        {"WrongClass",
         Bytes({0x01, 0x00, 0x01, 'A', 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'L', 'a', 'y', 'e',
                'r'}),
         Bytes({0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00}) + cSample,
         {"Error loading layer file: bad object type"},
         {"Error loading patch file: bad object type"}},
        {"WrongSchema",
         Bytes({0x01, 0x00, 0x01, 'A', 0xFF, 0xFF, 0x00, 0x00}) + cSample,
         Bytes({0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x02, 0x00}) + cPatch,
         {},
         {"Error loading patch file"}},
        {"CutShort", Bytes({0x00, 0x00, 0x01}), Bytes({0x01}), {}, {"Error loading patch file"}},
    };
}

TEST(BankLoader, MalformedFilesGiveNullAndTheirMessage) {
    test::TempFolder folder;
    for (const FaultCase& c : Faults()) {
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        // Both file names are reused for every row, so each write has to replace the bytes of the
        // row before.
        test::WriteFile(folder.File("bad.lay"), c.layerBytes);
        test::WriteFile(folder.File("bad.pat"), c.patchBytes);
        EXPECT_EQ(LoadLayerFile(folder.File("bad.lay")), nullptr) << c.name;
        EXPECT_EQ(prompts.Texts(), c.layerMessages) << c.name;
        // The recorder keeps collecting until cleared; otherwise the patch comparison would also
        // see the layer loader's message.
        prompts.Clear();
        EXPECT_EQ(LoadPatchFile(folder.File("bad.pat")), nullptr) << c.name;
        EXPECT_EQ(prompts.Texts(), c.patchMessages) << c.name;
    }
}

// Checks the functions that turn a cause into text directly, which also covers generic, a cause
// that no row of malformed bytes stands for.
TEST(BankLoader, EveryFaultHasItsMessage) {
    // generic is never raised by the archive itself; the loaders still name it.
    using E = CArchiveException;
    // The empty layer texts for endOfFile and badSchema go with the CutShort and WrongSchema rows
    // above, where the layer loader returns null and shows nothing.
    const struct {
        E::Cause cause;
        const char* layer;
        const char* patch;
    } cases[] = {
        {E::badIndex, "Error loading layer file: bad file format",
         "Error loading patch file: bad file format"},
        {E::badClass, "Error loading layer file: bad object type",
         "Error loading patch file: bad object type"},
        {E::generic, "Error loading layer file", "Error loading patch file: generic error"},
        {E::endOfFile, "", "Error loading patch file"},
        {E::badSchema, "", "Error loading patch file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayerFileFailureText(c.cause), c.layer) << c.cause;
        EXPECT_EQ(PatchFileFailureText(c.cause), c.patch) << c.cause;
    }
}

// A file that cannot be opened is reported with its path, unlike malformed content. The prompts of
// all three calls are compared at once, so the expected list must follow the order of the calls.
TEST(BankLoader, UnreadableFilesSayWhich) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    test::TempFolder folder;
    std::string missing = folder.File("none");
    EXPECT_EQ(LoadLayerFile(missing + ".lay"), nullptr);
    EXPECT_EQ(LoadPatchFile(missing + ".pat"), nullptr);
    EXPECT_EQ(LoadLayerFile(folder.Path()), nullptr); // a folder cannot be read
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Error opening layer file " + missing + ".lay",
                                        "Error opening patch file" + missing + ".pat",
                                        "Error opening layer file " + folder.Path()}));
}

// Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never reaches
// an end, so a loader that simply opened and read them would hang. The message adds "not a regular
// file", which the folder in the test above does not get.
TEST(BankLoader, DevicesAndFifosAreNotRead) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    test::TempFolder folder;
    const std::string fifo = folder.File("pipe.lay");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // no writer: opening it must not wait
    EXPECT_EQ(LoadLayerFile("/dev/zero"), nullptr);
    EXPECT_EQ(LoadLayerFile(fifo), nullptr);
    EXPECT_EQ(LoadPatchFile("/dev/zero"), nullptr);
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Error opening layer file /dev/zero: not a regular file",
                                        "Error opening layer file " + fifo + ": not a regular file",
                                        "Error opening patch file/dev/zero: not a regular file"}));
}

TEST(BankLoader, LoadsDocumentsAndFindsSamplesBesideTheLayerFile) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    test::TempFolder folder;
    // The layer file stores only "tone.sam", so the sample has to lie in the same folder as
    // bank.lay.
    test::WriteFile(folder.File("tone.sam"), test::NativeSampleBytes(16, false));
    // One sample "T" with the relative path "tone.sam", mapped on key 60 of layer "L".
    test::WriteFile(folder.File("bank.lay"),
                    Bytes({0x01, 0x00, 0x01, 'T',  0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'C',  'S',
                           'a',  'm',  'p',  'l',  'e',  0x08, 't',  'o',  'n',  'e',  '.',  's',
                           'a',  'm',  0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 'L',  0xFF, 0xFF,
                           0x01, 0x00, 0x06, 0x00, 'C',  'L',  'a',  'y',  'e',  'r',  0x00, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x3C, 0x00, 0x02, 0x00}));
    // Two zero bytes are a complete patch file: it loads as a document with no patches, not as a
    // failure.
    test::WriteFile(folder.File("bank.pat"), Bytes({0x00, 0x00}));

    auto layers = LoadLayerFile(folder.File("bank.lay"));
    // ASSERT ends the test here on null, since the lines below dereference the document.
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetPathName(), folder.File("bank.lay"));
    EXPECT_EQ(layers->FileFolder(), folder.Path());
    CSample* tone = layers->GetSample(layers->FindLayer("L", true), 60);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->name, "T");
    auto patches = LoadPatchFile(folder.File("bank.pat"));
    ASSERT_NE(patches, nullptr);
    EXPECT_TRUE(patches->Patches().empty());
    EXPECT_TRUE(prompts.Entries().empty());
}

} // namespace
} // namespace hx
