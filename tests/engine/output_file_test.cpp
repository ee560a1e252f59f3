// The render's output WAV file: the layout of a new file, the checks and notices of an
// overlay, chunk reads and writes, and how an overlay grows or stops at the old end.
#include "engine/output_file.h"

#include "platform/prompts.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace hx {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Lowest byte goes first, as RIFF stores its numbers: 2036 is 0x7F4 and gives F4 07 00 00.
// Shifting the value keeps the result the same on any host byte order.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char(v >> (8 * i));
    return s;
}
std::string Le16(uint16_t v) {
    return std::string{char(v), char(v >> 8)};
}

// The size field counts the body alone. An odd body gets a zero byte after it so that the next
// chunk starts at an even offset, and that byte is left out of the size, as RIFF requires.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string s = id + Le32(uint32_t(body.size())) + body;
    if (body.size() & 1) s += '\0';
    return s;
}

// The 16-byte format body for 16-bit samples: tag at 0, channels at 2, rate at 4, bytes per second
// at 8, bytes per frame at 12, bits at 14. Mono at 44100 gives 88200 bytes per second and 2 per
// frame. The cases for refused files cut this string at offsets 2 and 14, so the field order
// matters to them.
std::string Fmt(int channels, uint32_t rate = 44100) {
    return Le16(1) + Le16(uint16_t(channels)) + Le32(rate) + Le32(rate * 2 * channels) +
           Le16(uint16_t(2 * channels)) + Le16(16);
}

std::string Samples(const std::vector<int16_t>& v) {
    std::string s;
    for (int16_t x : v)
        s += Le16(uint16_t(x));
    return s;
}

// The RIFF size covers the four bytes of the form name and the chunks, but not the eight bytes
// before it, so it equals the file length minus 8.
std::string Wave(const std::string& chunks) {
    return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// Inverse of Le32: it starts at the highest byte and shifts down to the lowest. The cast to
// uint8_t keeps a char of 0x80 or more from being sign-extended over the bytes already gathered.
// The caller must leave four bytes from pos on.
uint32_t At32(const std::string& s, size_t pos) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(s[pos + i]);
    return v;
}

// Opens with the question before an overlay switched on (second argument), but no file exists yet,
// so the test ends by expecting no prompt at all.
TEST(OutputFile, NewMonoFileOfThousandFrames) {
    TempFolder dir;
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    COutputFile file;
    int stereo = 0;
    ASSERT_EQ(file.Open(dir.File("out.wav"), true, false, stereo, 22050),
              COutputFile::OpenResult::kOpened);
    EXPECT_EQ(file.FrameSize(), 2);
    std::vector<int16_t> audio(1000);
    // The values run from -18000 to 18963, inside 16 bits and with both signs, and no two are
    // equal, so a lost, repeated or shifted sample changes the bytes compared below.
    for (int i = 0; i < 1000; ++i)
        audio[i] = int16_t(i * 37 - 18000);
    // Two chunks, as a pass writes them.
    EXPECT_EQ(file.ReadChunk(audio.data(), 1200), 0u);
    // The last argument says whether the chunk holds new sound. With false an overlay may skip the
    // write, but a new file must still store the samples or its audio would have a hole.
    ASSERT_TRUE(file.WriteChunk(audio.data(), 1200, false));
    // Sizes are in bytes and the pointer counts samples: 1200 bytes were 600 samples, so the
    // second chunk starts at sample 600 and its 800 bytes are the other 400.
    EXPECT_EQ(file.ReadChunk(audio.data() + 600, 800), 0u);
    ASSERT_TRUE(file.WriteChunk(audio.data() + 600, 800, false));
    ASSERT_TRUE(file.Finish());

    std::string bytes = ReadFile(dir.File("out.wav"));
    ASSERT_EQ(bytes.size(), 44u + 2000u);
    // The expected header is spelled out field by field, without Fmt and Wave, so that a mistake
    // in those helpers can't hide one in the file. 2036 is 44 + 2000 - 8.
    std::string header = "RIFF" + Le32(2036) + "WAVE" + "fmt " + Le32(16) + Le16(1) + Le16(1) +
                         Le32(22050) + Le32(44100) + Le16(2) + Le16(16) + "data" + Le32(2000);
    EXPECT_EQ(bytes.substr(0, 44), header);
    EXPECT_EQ(bytes.substr(44), Samples(audio));
    EXPECT_TRUE(prompts.Entries().empty());
}

// A FIFO cannot seek back to the sizes: the render is finished elsewhere and reaches the
// FIFO whole, with the sizes filled in, and the FIFO stays a FIFO. It is never overlaid.
TEST(OutputFile, FifoGetsTheWholeFileAndIsNeverOverlaid) {
    TempFolder dir;
    const std::string fifo = dir.File("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    {
        // Without the replace flag (third argument) an existing path means an overlay. Nobody
        // holds the other end of the FIFO here, so an Open that waited for a writer would hang the
        // test instead of failing.
        COutputFile file;
        int stereo = 0;
        EXPECT_EQ(file.Open(fifo, false, false, stereo, 22050), COutputFile::OpenResult::kFailed);
        EXPECT_EQ(prompts.Texts(),
                  std::vector<std::string>{"Cannot overlay " + fifo + ": not a regular file"});
    }
    prompts.Clear();
    std::string got;
    // Opening a FIFO blocks until both ends are there, so the reader needs its own thread, started
    // before the render delivers its bytes. The string it fills may be looked at only after the
    // join.
    std::thread reader([&] { got = ReadFile(fifo); });
    const std::vector<int16_t> audio{1, -2, 3};
    {
        COutputFile file;
        int stereo = 0;
        ASSERT_EQ(file.Open(fifo, false, true, stereo, 22050), COutputFile::OpenResult::kOpened);
        EXPECT_EQ(file.ReadChunk(nullptr, 0), 0u);
        ASSERT_TRUE(file.WriteChunk(audio.data(), 6, true));
        ASSERT_TRUE(file.Finish());
    }
    reader.join();
    const std::string format = Le16(1) + Le16(1) + Le32(22050) + Le32(44100) + Le16(2) + Le16(16);
    EXPECT_EQ(got, Wave(Chunk("fmt ", format) + Chunk("data", Samples(audio))));
    struct stat st;
    // lstat looks at the path itself, without following a link, so a regular file or a link put in
    // the FIFO's place would show. The count of one directory entry then proves that the file the
    // render was finished in is gone.
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

// With no chunk written, Finish still has to leave a complete file: 44 bytes, a RIFF size of 36
// and a data size of 0. A stereo frame is two samples of two bytes.
TEST(OutputFile, NewStereoHeaderAndEmptyData) {
    TempFolder dir;
    COutputFile file;
    int stereo = 1;
    ASSERT_EQ(file.Open(dir.File("s.wav"), false, false, stereo, 44100),
              COutputFile::OpenResult::kOpened);
    EXPECT_EQ(file.FrameSize(), 4);
    ASSERT_TRUE(file.Finish());
    std::string bytes = ReadFile(dir.File("s.wav"));
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes, Wave(Chunk("fmt ", Fmt(2)) + Chunk("data", "")));
}

// The results are checked after each inner block because the destructor is what drops a render
// that never reached Finish. Until Finish the old file must keep its bytes, even when a chunk was
// already written.
TEST(OutputFile, UnfinishedFileLeavesNothingBehind) {
    TempFolder dir;
    WriteFile(dir.File("keep.wav"), "old bytes");
    {
        COutputFile file;
        int stereo = 1;
        ASSERT_EQ(file.Open(dir.File("keep.wav"), false, true, stereo, 44100),
                  COutputFile::OpenResult::kOpened);
        std::vector<int16_t> audio(8, 5);
        file.WriteChunk(audio.data(), 16, true);
    }
    EXPECT_EQ(ReadFile(dir.File("keep.wav")), "old bytes");
    {
        COutputFile file;
        int stereo = 1;
        ASSERT_EQ(file.Open(dir.File("new.wav"), false, false, stereo, 44100),
                  COutputFile::OpenResult::kOpened);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.wav")));
}

// Replacing ignores what the old file holds: the mono file doesn't switch the stereo setting to 0,
// its samples aren't read back for mixing (ReadChunk gives 0), and no question is asked although
// the second argument is true.
TEST(OutputFile, ReplaceWritesANewFileOverTheOld) {
    TempFolder dir;
    WriteFile(dir.File("r.wav"), Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({1, 2, 3}))));
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    COutputFile file;
    int stereo = 1;
    ASSERT_EQ(file.Open(dir.File("r.wav"), true, true, stereo, 44100),
              COutputFile::OpenResult::kOpened);
    EXPECT_EQ(stereo, 1);
    std::vector<int16_t> audio{7, -7};
    EXPECT_EQ(file.ReadChunk(audio.data(), 4), 0u);
    ASSERT_TRUE(file.WriteChunk(audio.data(), 4, true));
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(ReadFile(dir.File("r.wav")),
              Wave(Chunk("fmt ", Fmt(2)) + Chunk("data", Samples({7, -7}))));
    EXPECT_TRUE(prompts.Entries().empty());
}

// A file that can't be overlaid and the one prompt its refusal must show.
struct BadCase {
    const char* name;
    std::string bytes;
    const char* message;
};

TEST(OutputFile, OverlayRefusesBadFiles) {
    // Most cases spoil one field of a good file. "not PCM" swaps the tag by keeping Fmt from
    // offset 2 on, "8-bit" keeps the first 14 bytes and replaces the bit count, and the 20-byte
    // format is the usual 16 bytes plus 4.
    const std::vector<BadCase> cases = {
        {"not riff", "JUNKJUNKJUNKJUNK", "Not a valid RIFF file"},
        {"riff of another form", "RIFF" + Le32(4) + "AVI ", "Not a valid RIFF file"},
        {"no format", Wave(Chunk("data", Samples({1, 2}))), "Bad WAV file: no format chunk"},
        {"format of 20 bytes", Wave(Chunk("fmt ", Fmt(1) + Le16(2) + Le16(0)) + Chunk("data", "")),
         "Format chunk has unexpected size"},
        {"not PCM", Wave(Chunk("fmt ", Le16(3) + Fmt(1).substr(2)) + Chunk("data", "")),
         "WAVE data type is not plain PCM"},
        {"8-bit", Wave(Chunk("fmt ", Fmt(1).substr(0, 14) + Le16(8)) + Chunk("data", "")),
         "Can't handle other than 16-bit audio!"},
        {"no data", Wave(Chunk("fmt ", Fmt(2)) + Chunk("LIST", "abcd")),
         "Bad WAV file: no data chunk"},
        {"three channels", Wave(Chunk("fmt ", Fmt(3)) + Chunk("data", "")),
         "Existing file has 3 channels: only mono and stereo files can be overlaid"},
        {"no channels", Wave(Chunk("fmt ", Fmt(0)) + Chunk("data", "")),
         "Existing file has 0 channels: only mono and stereo files can be overlaid"},
        // Refused before the channel notice: a mono file at another rate says one thing.
        {"half the rate", Wave(Chunk("fmt ", Fmt(1, 22050)) + Chunk("data", Samples({1, 2}))),
         "Existing file has a sample rate of 22050 Hz: only a file at the output rate, "
         "44100 Hz, can be overlaid"},
        {"a higher rate", Wave(Chunk("fmt ", Fmt(2, 48000)) + Chunk("data", "")),
         "Existing file has a sample rate of 48000 Hz: only a file at the output rate, "
         "44100 Hz, can be overlaid"},
        {"rate 0", Wave(Chunk("fmt ", Fmt(2, 0)) + Chunk("data", "")),
         "Existing file has a sample rate of 0 Hz: only a file at the output rate, "
         "44100 Hz, can be overlaid"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        WriteFile(dir.File("bad.wav"), c.bytes);
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        COutputFile file;
        int stereo = 1;
        EXPECT_EQ(file.Open(dir.File("bad.wav"), false, false, stereo, 44100),
                  COutputFile::OpenResult::kFailed);
        EXPECT_FALSE(file.IsOpen());
        // Comparing the whole list demands exactly one message, so a refusal that went on to a
        // later check and reported twice would fail. The file's bytes must also be untouched.
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadFile(dir.File("bad.wav")), c.bytes);
    }
}

// A file whose format chunk has the 18-byte form is overlaid like any other.
TEST(OutputFile, OverlayReadsThe18ByteFormat) {
    TempFolder dir;
    // The two extra bytes are an extension size of zero, which makes the body 18 bytes long. The
    // same string is expected back, so the overlay must keep the header as it found it and not
    // rewrite it in the 16-byte form.
    const std::string format = Chunk("fmt ", Fmt(1) + Le16(0));
    WriteFile(dir.File("o.wav"), Wave(format + Chunk("data", Samples({1, 2}))));
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    COutputFile file;
    int stereo = 0;
    ASSERT_EQ(file.Open(dir.File("o.wav"), false, false, stereo, 44100),
              COutputFile::OpenResult::kOpened);
    std::vector<int16_t> audio(2);
    ASSERT_EQ(file.ReadChunk(audio.data(), 4), 4u);
    EXPECT_EQ(audio, (std::vector<int16_t>{1, 2}));
    audio = {5, 6};
    // The write goes to where the last read began, not to where it ended: samples 1 and 2 are
    // replaced by 5 and 6 and the file doesn't grow.
    ASSERT_TRUE(file.WriteChunk(audio.data(), 4, true));
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(ReadFile(dir.File("o.wav")), Wave(format + Chunk("data", Samples({5, 6}))));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
}

// The largest file a RIFF header can state is 8 bytes of header and 4294967295 bytes of
// body after where the RIFF chunk starts; a render that would pass it is refused before it
// runs, and nothing is left behind.
TEST(OutputFile, RenderPastTheRiffLimitIsRefusedBeforeItRuns) {
    const std::string lead = Chunk("JUNK", std::string(100, 'j')); // RIFF chunk at 108
    // The two sizes are used only when the render is refused. They need 64 bits, since the limit
    // of 4294967303 bytes is itself above the largest 32-bit number.
    struct Case {
        const char* name;
        std::string existing; // "" for a new file
        int stereo;
        uint64_t frames;
        bool holds;
        uint64_t wouldBe, largest;
    };
    const std::string mono = Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({1, 2})));
    // The chunk after the audio keeps this overlay from growing, so even 4000000000 frames,
    // 8000000000 bytes, are accepted: the file stays as long as it was.
    const std::string notLast =
        Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({1, 2})) + Chunk("LIST", "abcd"));
    // New stereo: 44 + 1073741814 x 4 = 4294967300 fits under 4294967303, and one frame more gives
    // 4294967304. For the overlay, the 108 bytes in front raise the limit to 4294967411 and the
    // audio starts at 152: 152 + 2147483629 x 2 = 4294967410 fits, and one frame more gives
    // 4294967412.
    const std::vector<Case> cases = {
        {"new stereo, the last frame that fits", "", 1, 1073741814, true, 0, 0},
        {"new stereo, one frame more", "", 1, 1073741815, false, 4294967304, 4294967303},
        {"new mono, the last frame that fits", "", 0, 2147483629, true, 0, 0},
        {"new mono, seven hours", "", 0, 7ull * 3600 * 44100 * 2, false,
         44 + 7ull * 3600 * 44100 * 4, 4294967303},
        {"overlay of a file whose RIFF chunk starts late", lead + mono, 0, 2147483629, true, 0, 0},
        {"overlay, one frame more", lead + mono, 0, 2147483630, false, 4294967412, 4294967411},
        {"overlay that stops at the old end", notLast, 0, 4000000000, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir.File("out.wav");
        if (!c.existing.empty()) WriteFile(path, c.existing);
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        COutputFile file;
        int stereo = c.stereo;
        ASSERT_EQ(file.Open(path, false, false, stereo, 44100), COutputFile::OpenResult::kOpened);
        // Holds decides from the frame count alone, so no case writes gigabytes. When it refuses
        // it also shows the prompt and closes the file, after which Finish must fail.
        EXPECT_EQ(file.Holds(c.frames), c.holds);
        std::vector<std::string> expected;
        if (!c.holds)
            expected.push_back("Output file " + path + " would be " + std::to_string(c.wouldBe) +
                               " bytes, larger than a WAV file can be (" +
                               std::to_string(c.largest) +
                               " bytes): render a shorter range, in mono or at a lower rate");
        EXPECT_EQ(prompts.Texts(), expected);
        EXPECT_EQ(file.IsOpen(), c.holds);
        if (!c.holds) {
            EXPECT_FALSE(file.Finish());
            // A refused new render leaves no file and a refused overlay leaves the old one
            // unchanged. The entry count below also catches a working file under another name.
            EXPECT_EQ(std::filesystem::exists(path), !c.existing.empty());
            if (!c.existing.empty()) {
                EXPECT_EQ(ReadFile(path), c.existing);
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                    std::filesystem::directory_iterator()),
                      c.existing.empty() ? 0 : 1);
        }
    }
}

TEST(OutputFile, CannotCreateShowsThePath) {
    TempFolder dir;
    RecordingPrompts prompts;
    ScopedPrompts installed(prompts);
    COutputFile file;
    int stereo = 1;
    // The folder "missing" is never made, so the file can't be created there.
    std::string path = dir.File("missing/out.wav");
    EXPECT_EQ(file.Open(path, false, false, stereo, 44100), COutputFile::OpenResult::kFailed);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error opening output file " + path});
}

TEST(OutputFile, OverlayAsksAndMayBeDeclined) {
    TempFolder dir;
    std::string bytes = Wave(Chunk("fmt ", Fmt(2)) + Chunk("data", Samples({1, 2})));
    WriteFile(dir.File("o.wav"), bytes);
    // Cancel comes first, then Ok, on the same file. This works because neither changes it: a
    // declined overlay never opens, and an accepted one without any written chunk finishes with
    // the old bytes.
    for (Answer answer : {Answer::Cancel, Answer::Ok}) {
        RecordingPrompts prompts;
        prompts.Script(answer);
        ScopedPrompts installed(prompts);
        COutputFile file;
        int stereo = 1;
        auto result = file.Open(dir.File("o.wav"), true, false, stereo, 44100);
        EXPECT_EQ(result, answer == Answer::Ok ? COutputFile::OpenResult::kOpened
                                               : COutputFile::OpenResult::kDeclined);
        ASSERT_EQ(prompts.Entries().size(), 1u);
        EXPECT_EQ(prompts.Entries()[0].text, "File exists: new tracks will be overlaid");
        EXPECT_EQ(prompts.Entries()[0].buttons, Buttons::OkCancel);
        if (file.IsOpen()) {
            EXPECT_TRUE(file.Finish());
        }
        EXPECT_EQ(ReadFile(dir.File("o.wav")), bytes);
    }
}

// The stereo argument goes both ways: an overlay must use the channels of the existing file, so
// Open overwrites the caller's setting and gives a notice only when that changes it. Later reads
// and writes must use the frame size that results.
TEST(OutputFile, OverlayChangesTheStereoSetting) {
    struct Case {
        int fileChannels, stereoBefore, stereoAfter;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {1, 1, 0, {"Existing file is monophonic, overlaying in mono"}},
        {2, 0, 1, {"Existing file is stereo, overlaying in stereo"}},
        {1, 0, 0, {}},
        {2, 1, 1, {}},
    };
    for (const Case& c : cases) {
        // The trace number joins both inputs: 11 is a mono file with stereo asked for, 20 a stereo
        // file with mono asked for.
        SCOPED_TRACE(c.fileChannels * 10 + c.stereoBefore);
        TempFolder dir;
        WriteFile(dir.File("o.wav"), Wave(Chunk("fmt ", Fmt(c.fileChannels)) + Chunk("data", "")));
        RecordingPrompts prompts;
        ScopedPrompts installed(prompts);
        COutputFile file;
        int stereo = c.stereoBefore;
        ASSERT_EQ(file.Open(dir.File("o.wav"), false, false, stereo, 44100),
                  COutputFile::OpenResult::kOpened);
        EXPECT_EQ(stereo, c.stereoAfter);
        EXPECT_EQ(file.FrameSize(), 2 * c.fileChannels);
        EXPECT_EQ(prompts.Texts(), c.notices);
    }
}

TEST(OutputFile, SilentOverlayChunksAreNotWritten) {
    TempFolder dir;
    std::string bytes = Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({10, -20, 30, -40})));
    WriteFile(dir.File("o.wav"), bytes);
    COutputFile file;
    int stereo = 0;
    ASSERT_EQ(file.Open(dir.File("o.wav"), false, false, stereo, 44100),
              COutputFile::OpenResult::kOpened);
    std::vector<int16_t> buffer(2);
    // A skipped write must still leave the position after the chunk. The second read therefore
    // gives 30 and -40, not the first pair again.
    for (int chunk = 0; chunk < 2; ++chunk) {
        ASSERT_EQ(file.ReadChunk(buffer.data(), 4), 4u);
        EXPECT_EQ(buffer[0], chunk ? 30 : 10);
        EXPECT_EQ(buffer[1], chunk ? -40 : -20);
        ASSERT_TRUE(file.WriteChunk(buffer.data(), 4, false));
    }
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(file.BytesWritten(), 0u);
    EXPECT_EQ(ReadFile(dir.File("o.wav")), bytes);
}

// The audio is 6 bytes and the chunks are 4, so the second chunk straddles the old end: 2 bytes
// are read back and 4 are written. Since the data chunk is the last one, the file may grow from 50
// to 52 bytes.
TEST(OutputFile, OverlayAddsInPlaceAndExtendsTheLastChunk) {
    TempFolder dir;
    WriteFile(dir.File("o.wav"), Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({1, 2, 3}))));
    COutputFile file;
    int stereo = 0;
    ASSERT_EQ(file.Open(dir.File("o.wav"), false, false, stereo, 44100),
              COutputFile::OpenResult::kOpened);
    std::vector<int16_t> buffer(2);
    ASSERT_EQ(file.ReadChunk(buffer.data(), 4), 4u);
    buffer[0] += 100;
    ASSERT_TRUE(file.WriteChunk(buffer.data(), 4, true));
    // The second chunk reaches past the old end: it is written although silent.
    buffer = {0, 0};
    ASSERT_EQ(file.ReadChunk(buffer.data(), 4), 2u);
    // Only the first sample was filled by the short read. The part past the old end is the
    // caller's to set, here to silence.
    buffer[1] = 0;
    ASSERT_TRUE(file.WriteChunk(buffer.data(), 4, false));
    ASSERT_TRUE(file.Finish());
    std::string bytes = ReadFile(dir.File("o.wav"));
    EXPECT_EQ(bytes, Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({101, 2, 3, 0}))));
    // Both size fields must follow the growth; the RIFF size is now 52 - 8 = 44.
    EXPECT_EQ(At32(bytes, 4), bytes.size() - 8);
}

TEST(OutputFile, OverlayStopsAtTheOldEndWhenAChunkFollows) {
    TempFolder dir;
    std::string tail = Chunk("LIST", "tail");
    WriteFile(dir.File("o.wav"),
              Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({1, 2, 3})) + tail));
    COutputFile file;
    int stereo = 0;
    ASSERT_EQ(file.Open(dir.File("o.wav"), false, false, stereo, 44100),
              COutputFile::OpenResult::kOpened);
    std::vector<int16_t> buffer(4, 0);
    // Only the old audio is read back, never the chunk after it.
    ASSERT_EQ(file.ReadChunk(buffer.data(), 8), 6u);
    buffer = {5, 6, 7, 8};
    // The write is cut at the old end: 6 of the 8 bytes are stored and the sample 8 is dropped,
    // since it would overwrite the LIST header. This still counts as success, so a render may run
    // on past the end, and BytesWritten tells what was really stored.
    ASSERT_TRUE(file.WriteChunk(buffer.data(), 8, true));
    ASSERT_TRUE(file.Finish());
    EXPECT_EQ(file.BytesWritten(), 6u);
    EXPECT_EQ(ReadFile(dir.File("o.wav")),
              Wave(Chunk("fmt ", Fmt(1)) + Chunk("data", Samples({5, 6, 7})) + tail));
}

} // namespace
} // namespace hx
