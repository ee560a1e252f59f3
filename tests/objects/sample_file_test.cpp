// The native sample file, read and written through CSampleDoc.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "objects/krz_file.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace hx {
namespace {

// Takes ints because a braced list of char would reject values such as 0xFF as narrowing where
// char is signed. Appending one at a time also keeps zero bytes, at which a C string literal would
// end.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Three stereo frames with a loop, a loop pitch and a view.
void MakeThreeFrames(CSampleDoc& doc) {
    // Left and right samples alternate, so six values make three frames. The last frame holds both
    // extremes of int16_t, which shows up a wrong sign or byte order.
    doc.audio = {1, -1, 2, -2, 0x7FFF, -0x8000};
    doc.frames = 3;
    doc.stereo = true;
    doc.sampleRate = 44100;
    doc.playStart = 0;
    doc.playLength = 3;
    doc.pitch = 440.0;
    doc.loopPitch = 220.0;
    // The loop ends at 1 + 2 = 3, exactly at the end of the audio, so loading must not shorten it.
    doc.loopStart = 1;
    doc.loopLength = 2;
    doc.viewStart = 0;
    doc.viewLength = 3;
}

// Numbers are little-endian, and the top bit of the first dword marks stereo, leaving 31 bits for
// the frame count. The audio begins at offset 12, so the offsets after it depend on its size: 12
// bytes here, which puts the sample rate at 24, the loop start at 44 and the view start at 52.
// Tests below patch and cut the image by these offsets.
const std::string kThreeFrames = Bytes({
    0x03, 0x00, 0x00, 0x80,                         // 3 frames, stereo
    0x00, 0x00, 0x00, 0x00,                         // play start
    0x03, 0x00, 0x00, 0x00,                         // play length
    0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFF, // audio
    0xFF, 0x7F, 0x00, 0x80,                         //
    0x44, 0xAC, 0x00, 0x00,                         // 44100 Hz
    0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x7B, 0x40, // pitch 440
    0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x6B, 0x40, // loop pitch 220
    0x01, 0x00, 0x00, 0x00,                         // loop start
    0x02, 0x00, 0x00, 0x00,                         // loop length
    0x00, 0x00, 0x00, 0x00,                         // view start
    0x03, 0x00, 0x00, 0x00,                         // view length
    0x00, 0x00, 0x00, 0x00,                         // closing zero dword
});

void ExpectThreeFrames(const CSampleDoc& doc) {
    EXPECT_EQ(doc.frames, 3u);
    EXPECT_TRUE(doc.stereo);
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{1, -1, 2, -2, 0x7FFF, -0x8000}));
    EXPECT_EQ(doc.sampleRate, 44100u);
    EXPECT_EQ(doc.playStart, 0u);
    EXPECT_EQ(doc.playLength, 3u);
    EXPECT_EQ(doc.pitch, 440.0);
    EXPECT_EQ(doc.loopPitch, 220.0);
    EXPECT_EQ(doc.loopStart, 1u);
    EXPECT_EQ(doc.loopLength, 2u);
    EXPECT_EQ(doc.viewStart, 0u);
    EXPECT_EQ(doc.viewLength, 3u);
    // The format has no field for this, so a loaded document shows 0 even if the saved one had 1.
    EXPECT_EQ(doc.compensate, 0);
}

// Makes writes beyond limit bytes fail (with EFBIG) for the life of the object.
class FileSizeLimit {
public:
    // The signal has to be ignored before the limit drops: by default SIGXFSZ ends the process,
    // and only when it is ignored does the write return an error. Both settings hold for the whole
    // process, so an object should live no longer than the write under test.
    explicit FileSizeLimit(rlim_t limit) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Starts from the old values to keep the hard limit, which a process without privileges
        // could not raise again after lowering it.
        rlimit l = previous_;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        // Undone in reverse order, so the signal is still ignored for as long as the small limit
        // holds.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

// The size is 12 bytes of header, 3 * 4 bytes of audio and 40 bytes of fields after it. Comparing
// the raw bytes as well as loading them back catches an error that reader and writer share.
TEST(SampleFile, ThreeStereoFramesAre64Bytes) {
    test::TempFolder dir;
    const std::string path = dir.File("three.sam");
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    MakeThreeFrames(doc);
    doc.compensate = 1; // not stored
    // Set so that the check after saving proves that SaveDocument clears it.
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.SaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(test::ReadFile(path), kThreeFrames);

    CSampleDoc back;
    ASSERT_TRUE(back.Load(path));
    ExpectThreeFrames(back);
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST(SampleFile, ReadsWithOrWithoutTheClosingDword) {
    for (size_t size : {size_t(64), size_t(60)}) {
        SCOPED_TRACE(size);
        CSampleDoc doc;
        ASSERT_TRUE(doc.LoadNativeImage(kThreeFrames.substr(0, size)));
        ExpectThreeFrames(doc);
    }
}

TEST(SampleFile, CutShortFailsAndLeavesTheDocument) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    // Most sizes stop one byte short of a field's end: 11 in the play length, 23 in the last audio
    // sample, 27 in the sample rate, 35 and 43 in the two pitches and 59 in the view length. 13
    // leaves a single byte of audio.
    for (size_t size : {0, 3, 11, 13, 23, 27, 35, 43, 59}) {
        SCOPED_TRACE(size);
        CSampleDoc doc;
        // Gives the document contents of its own, so a loader that filled in fields before
        // reaching the end of the image would be noticed.
        doc.InitNew();
        EXPECT_FALSE(doc.LoadNativeImage(kThreeFrames.substr(0, size)));
        EXPECT_EQ(doc.frames, 1000u); // untouched
        EXPECT_EQ(doc.audio.size(), 1000u);
    }
    // The end of the file is an archive failure that the cache's loader passes over.
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST(SampleFile, DeclaredAudioBeyondTheFileIsNotAllocated) {
    // 0x7FFFFFFF stereo frames declared in a 16-byte file.
    const std::string image = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4});
    // Those frames would need almost 8 GiB, while only 4 bytes follow the 12-byte header. The
    // declared size has to be compared with the bytes present before memory is reserved for it.
    CSampleDoc doc;
    EXPECT_FALSE(doc.LoadNativeImage(image));
    EXPECT_EQ(doc.frames, 0u);
}

// Markers out of range are repaired and the load still succeeds. With 3 frames a play start of 10
// resets the range to 0 + 3, a loop of 2 + 2 is cut to 2 + 1, and a view start of 7 brings back
// the whole view.
TEST(SampleFile, MarkersBeyondTheAudioAreBroughtWithin) {
    std::string image = kThreeFrames;
    image[4] = 10; // play start 10
    image[44] = 2; // loop start 2 (loop length 2 runs past the end)
    image[52] = 7; // view start 7
    CSampleDoc doc;
    ASSERT_TRUE(doc.LoadNativeImage(image));
    EXPECT_EQ(doc.playStart, 0u);
    EXPECT_EQ(doc.playLength, 3u);
    EXPECT_EQ(doc.loopStart, 2u);
    EXPECT_EQ(doc.loopLength, 1u);
    EXPECT_EQ(doc.viewStart, 0u);
    EXPECT_EQ(doc.viewLength, 3u);
}

// Both ways of loading report a missing file with a text and a beep. They differ on a file cut
// short: the cache says nothing, the editor shows a message.
TEST(SampleFile, MessagesOfTheLoaders) {
    test::TempFolder dir;
    const std::string missing = dir.File("missing.sam");
    const std::string broken = dir.File("broken.sam");
    // 20 bytes end in the middle of the audio, which runs from offset 12 to 24.
    test::WriteFile(broken, kThreeFrames.substr(0, 20));
    struct Case {
        const char* what;
        std::string path;
        bool editor; // OpenDocument rather than the cache's Load
        std::vector<std::string> texts;
        int beeps;
    } cases[] = {
        {"cache, missing file",
         missing,
         false,
         {"Loading sample document: can't open file " + missing},
         1},
        {"cache, cut short", broken, false, {}, 0},
        {"editor, missing file",
         missing,
         true,
         {"Loading sample document: can't open file " + missing},
         1},
        {"editor, cut short", broken, true, {"Unexpected file format."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        EXPECT_FALSE(c.editor ? doc.OpenDocument(c.path) : doc.Load(c.path));
        EXPECT_EQ(prompts.Texts(), c.texts);
        EXPECT_EQ(prompts.Beeps(), c.beeps);
        // A failed load must not leave its path behind in the document.
        EXPECT_EQ(doc.GetPathName(), "");
    }
}

TEST(SampleFile, ArchiveFailureMessagesOfTheCache) {
    using E = CArchiveException;
    const struct {
        E::Cause cause;
        const char* text;
    } cases[] = {
        {E::badIndex, "Error loading sample: bad file format"},
        {E::badClass, "Error loading sample: bad object type"},
        {E::generic, "Error loading sample"},
        {E::endOfFile, ""},
        {E::badSchema, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SampleLoadFailureText(c.cause), c.text) << c.cause;
}

// A sparse file of the given size (no disk space taken).
void Sparse(const std::string& path, uint64_t size) {
    // truncate needs an existing file, so an empty one is written first.
    test::WriteFile(path, "");
    // In a helper ASSERT_EQ leaves only the helper, not the test that called it, and it requires a
    // void return type.
    ASSERT_EQ(truncate(path.c_str(), off_t(size)), 0);
}

// Devices and FIFOs are refused before a byte is read (a FIFO without a writer would hold
// the open, /dev/zero would never end), and so is a file larger than its format addresses.
TEST(SampleFile, ReadersTakeOnlyRegularFilesWithinTheirFormat) {
    test::TempFolder dir;
    ASSERT_EQ(mkfifo(dir.File("pipe.sam").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.krz").c_str(), 0600), 0);
    // Native and KRZ files are refused from 2^32 bytes on. The size in a WAV header leaves out the
    // first 8 bytes, so the largest file is 0xFFFFFFFF + 8 = 2^32 + 7 bytes, and 2^32 + 8 is the
    // first one too many.
    Sparse(dir.File("huge.sam"), (uint64_t(1) << 32));
    Sparse(dir.File("huge.wav"), (uint64_t(1) << 32) + 8);
    Sparse(dir.File("huge.krz"), (uint64_t(1) << 32));
    const std::string noFile = "Error opening file: not a regular file";
    const std::string tooLarge = "larger than 4 GiB, more than this kind of file can hold";
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.File("pipe.sam"), "Loading sample document: can't open file " + dir.File("pipe.sam") +
                                   ": not a regular file"},
        {dir.File("pipe.wav"), noFile},
        {"/dev/zero", "Loading sample document: can't open file /dev/zero: not a regular file"},
        {dir.File("huge.sam"),
         "Loading sample document: can't open file " + dir.File("huge.sam") + ": " + tooLarge},
        {dir.File("huge.wav"),
         "Error opening file: larger than 4 GiB, more than a WAV file can hold"},
    };
    // Load picks the reader by the path's ending, which is why the wording differs. /dev/zero has
    // no .wav ending and so goes to the native reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        EXPECT_FALSE(doc.Load(c.path));
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
    }
    // The largest WAV file its header can describe is still read (a short file, then a
    // hole up to the limit).
    CSampleDoc small;
    small.SetAudio({1, 2, 3}, 3, 22050);
    ASSERT_TRUE(small.WriteWav(dir.File("largest.wav")));
    // One byte less than the refused size. The file's own chunks still describe three frames, so
    // the zeros after them must not turn into audio.
    ASSERT_EQ(truncate(dir.File("largest.wav").c_str(), off_t((uint64_t(1) << 32) + 7)), 0);
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    EXPECT_TRUE(doc.Load(dir.File("largest.wav")));
    EXPECT_EQ(doc.audio, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
    for (const std::string name : {"pipe.krz", "huge.krz"}) {
        // Both rounds share one recorder, and the check compares its whole list of texts.
        prompts.Clear();
        KrzFile krz;
        EXPECT_FALSE(krz.Open(dir.File(name)));
        EXPECT_EQ(prompts.Texts(),
                  std::vector<std::string>{"Error opening file " + dir.File(name) + ": " +
                                           (name == "pipe.krz" ? "not a regular file" : tooLarge)});
    }
}

TEST(SampleFile, PathsEndingInWavAreWavFiles) {
    // Case is ignored and only the end of the path counts. A bare ".wav" is accepted too, although
    // std::filesystem would report no extension for it.
    const struct {
        const char* path;
        bool wav;
    } cases[] = {{"a.wav", true}, {"A.WAV", true},  {"b.WaV", true},   {".wav", true},
                 {"wav", false},  {"a.sam", false}, {"a.wave", false}, {"a.wav.sam", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CSampleDoc::IsWavPath(c.path), c.wav) << c.path;

    // The cache's loader takes a native file named .WaV for a WAV file.
    test::TempFolder dir;
    test::WriteFile(dir.File("x.WaV"), kThreeFrames);
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    EXPECT_FALSE(doc.Load(dir.File("x.WaV")));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Not a valid WAVE file"});
}

TEST(SampleFile, ReopenReadsTheFileAgain) {
    test::TempFolder dir;
    const std::string path = dir.File("s.sam");
    test::WriteFile(path, kThreeFrames);
    CSampleDoc doc;
    ASSERT_TRUE(doc.OpenDocument(path));
    // The loop goes through a setter, the sample value straight into the buffer. Reopen has to
    // undo both, so it can't rely on the markers alone.
    doc.SetLoop(0, 3);
    doc.audio[0] = 99;
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.Reopen());
    ExpectThreeFrames(doc);
    EXPECT_FALSE(doc.IsModified());
}

// In each row the document has to stay modified and without a path, as if no save had been tried.
TEST(SampleFile, FailedSaveKeepsTheOldFile) {
    test::TempFolder dir;
    const std::string path = dir.File("keep.sam");
    test::WriteFile(path, kThreeFrames);
    std::filesystem::create_directory(dir.File("folder.sam"));
    CSampleDoc big;
    big.InitNew();
    // At 2 bytes a frame this comes to 200000 bytes, far above the limit of 4096, so the write
    // fails partway and not at the start.
    big.audio.assign(100000, 5);
    big.frames = 100000;
    struct Case {
        const char* what;
        std::string path;
        bool limit;
    } cases[] = {
        {"no such folder", dir.File("none/x.sam"), false},
        {"a folder in the way", dir.File("folder.sam"), false},
        {"disk full", path, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        big.SetModifiedFlag();
        bool saved;
        {
            // The inner block lifts the limit before the checks run; otherwise test output going
            // to a file could fail as well.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit) limit = std::make_unique<FileSizeLimit>(4096);
            saved = big.SaveDocument(c.path);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Failed to save document."});
        EXPECT_TRUE(big.IsModified());
        EXPECT_EQ(big.GetPathName(), "");
    }
    // The limit lets the first 4096 bytes through, so writing straight over this 64-byte file
    // would have destroyed it.
    EXPECT_EQ(test::ReadFile(path), kThreeFrames);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.sam")));
    // Nothing but the old file and the folder remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

} // namespace
} // namespace hx
