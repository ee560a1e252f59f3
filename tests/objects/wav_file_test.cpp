// The sample WAV file, read and written through CSampleDoc.
#include "objects/wav_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "temp_folder.h"

namespace hx {
namespace {

// Checks how CSampleDoc reads and writes WAV files, mostly on images put together in memory. Small
// helpers build the number fields, the chunks and the RIFF chunk around them, so that a test can
// leave out, reorder, cut or misstate one part. The image goes to ReadWavImage, or to a file in a
// temporary folder for the tests of the disk paths. Messages to the user are caught by a
// RecordingPrompts, which a ScopedPrompts has to put in place before the call under test. Saving
// is checked byte for byte, by reading back, and by making the write fail.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Little-endian, lowest byte first: Le(8000, 4) gives 40 1F 00 00 in hex. Bytes above size are
// dropped, and size may be at most 4, as a 32-bit value can't be shifted by 32.
std::string Le(uint32_t v, int size) {
    std::string s;
    for (int i = 0; i < size; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A RIFF chunk: id, size, body and the pad byte of an odd size. size overrides the stated
// size when given.
std::string Chunk(const std::string& id, const std::string& body, int64_t size = -1) {
    // size is 64 bits wide so that a stated size such as 0xFFFFFFF0 stays positive and isn't taken
    // for the -1 that means "use the real size".
    std::string s = id + Le(size < 0 ? uint32_t(body.size()) : uint32_t(size), 4) + body;
    // The pad depends on the real body and isn't counted in the size: "abc" states 3 and takes 4
    // bytes.
    if (body.size() % 2) s += '\0';
    return s;
}

// The stated size covers the 4 bytes of the form and the children. A chunk appended to the result
// therefore lies outside the RIFF chunk.
std::string Riff(const std::string& children, const std::string& form = "WAVE") {
    return "RIFF" + Le(uint32_t(4 + children.size()), 4) + form + children;
}

std::string Fmt(int tag, int channels, int bits = 16, int blockAlign = -1, uint32_t rate = 8000) {
    // The default alignment assumes 2 bytes a sample whatever bits says, so a case with other bits
    // has to pass its own. Stereo gives 4, and at 8000 Hz a byte rate of 32000.
    const int align = blockAlign < 0 ? 2 * channels : blockAlign;
    return Chunk("fmt ", Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) +
                             Le(align, 2) + Le(bits, 2));
}

// The body of a plain 16-byte format chunk (16-bit PCM at 8000 Hz) without its header.
std::string FmtBody(int channels) {
    // Drops the 4-byte id and the 4-byte size.
    return Fmt(1, channels).substr(8);
}

// The 40-byte extensible format: its sub-format's tag (1 for PCM) and the size of its
// extension (22 for a well-formed one).
std::string Extensible(int channels, int subTag, int extension = 22) {
    // The plain tag, the first 2 bytes of the body, is replaced by the extensible one. The parts
    // add up to 2 + 14 + 2 + 2 + 4 + 2 + 14 = 40 bytes.
    std::string body =
        Le(0xFFFE, 2) + FmtBody(channels).substr(2) + Le(extension, 2) + Le(16, 2) +
        Le(channels == 2 ? 3 : 4, 4) + Le(subTag, 2) +
        Bytes({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return Chunk("fmt ", body);
}

// Builds the marker chunk with a fixed pitch of 264 and the compensate value 1, so that a test can
// tell values read from the chunk from the defaults 440 and 0. The fields add up to 56 bytes, and
// the loop pitch and view places stay zero.
std::string Marker(uint32_t playStart, uint32_t playLength, uint32_t loopStart, uint32_t loopLength,
                   int size = 56) {
    std::string body = Le(playStart, 4) + Le(playLength, 4) +
                       Bytes({0, 0, 0, 0, 0, 0x80, 0x70, 0x40}) + // pitch 264
                       std::string(8, '\0') + Le(loopStart, 4) + Le(loopLength, 4) + Le(0, 4) +
                       Le(0, 4) + Le(1, 4) + std::string(12, '\0');
    // Another size cuts or extends the body before the chunk is made, so the header states the
    // changed size as well: with 54 the last two zero bytes go.
    body.resize(size_t(size), '\0');
    return Chunk("vQrk", body);
}

// The values are stored as given, so for stereo they alternate between the channels. The cast to
// unsigned keeps the two's complement bits: -2 becomes FE FF.
std::string Data(std::initializer_list<int16_t> values) {
    std::string body;
    for (int16_t v : values)
        body += Le(uint16_t(v), 2);
    return Chunk("data", body);
}

// Makes writes beyond limit bytes fail (with EFBIG) for the life of the object.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not for one file, so an object should live just as
    // long as the write that is meant to fail.
    explicit FileSizeLimit(rlim_t limit) {
        // Must come before the limit: by default this signal ends the process, and when it is
        // ignored the write returns an error instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit l = previous_;
        // Lowers the soft limit alone. A process without privileges may raise that again up to the
        // hard limit, which the destructor relies on.
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        // Undone in reverse order, so that the signal is still ignored while the low limit is in
        // force.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST(WavFile, WritesTheThreeChunksByteForByte) {
    test::TempFolder dir;
    const std::string path = dir.File("two.wav");
    CSampleDoc doc;
    // The first value has two different bytes, so a wrong byte order would show: it is stored as
    // 02 01.
    doc.audio = {0x0102, -2};
    doc.frames = 2;
    doc.sampleRate = 22050;
    doc.playStart = 0;
    doc.playLength = 2;
    doc.pitch = 440.0;
    doc.loopPitch = 220.0; // not in WAV files
    doc.loopStart = 1;
    doc.loopLength = 1;
    doc.viewStart = 0;
    doc.viewLength = 2;
    doc.compensate = 1;
    // Set by hand so that the check after the save shows that saving cleared it.
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.SaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    // The RIFF size 0x68 is 104: 4 for the form, 8 + 16 for the format, 8 + 56 for the markers and
    // 8 + 4 for the audio. The eight zeros after the pitch stand where a loop pitch of 220 would
    // show if it were written.
    const std::string expected = Bytes({
        'R',  'I',  'F',  'F',  0x68, 0x00, 0x00, 0x00, 'W',  'A',  'V',  'E',  //
        'f',  'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00,                         //
        0x01, 0x00, 0x01, 0x00,                                                 // PCM, mono
        0x22, 0x56, 0x00, 0x00, 0x44, 0xAC, 0x00, 0x00,                         // 22050, 44100
        0x02, 0x00, 0x10, 0x00,                                                 // align 2, 16 bits
        'v',  'Q',  'r',  'k',  0x38, 0x00, 0x00, 0x00,                         //
        0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,                         // play 0 + 2
        0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x7B, 0x40,                         // pitch 440
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         //
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                         // loop 1 + 1
        0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,                         // view 0 + 2
        0x01, 0x00, 0x00, 0x00,                                                 // compensate
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
        'd',  'a',  't',  'a',  0x04, 0x00, 0x00, 0x00, 0x02, 0x01, 0xFE, 0xFF, //
    });
    EXPECT_EQ(test::ReadFile(path), expected);
}

TEST(WavFile, StereoRoundTrip) {
    test::TempFolder dir;
    const std::string path = dir.File("st.WAV");
    CSampleDoc doc;
    doc.audio = {1, 2, 3, 4, 5, 6, 7, 8};
    doc.frames = 4;
    doc.stereo = true;
    doc.sampleRate = 48000;
    doc.playStart = 1;
    doc.playLength = 3;
    doc.pitch = 261.5;
    doc.loopStart = 2;
    doc.loopLength = 1;
    // This view is written into the marker chunk, but reading doesn't take it over, as the last
    // two checks show.
    doc.viewStart = 1;
    doc.viewLength = 2;
    doc.compensate = 1;
    ASSERT_TRUE(doc.WriteWav(path));

    CSampleDoc back;
    // Set beforehand so that the 0.0 expected below proves that loading resets the field and
    // doesn't merely leave it alone.
    back.loopPitch = 300.0;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.frames, 4u);
    EXPECT_TRUE(back.stereo);
    EXPECT_EQ(back.audio, doc.audio);
    EXPECT_EQ(back.sampleRate, 48000u);
    EXPECT_EQ(back.playStart, 1u);
    EXPECT_EQ(back.playLength, 3u);
    // An exact comparison is fine because the pitch is stored as the 8 bytes of a double, with no
    // rounding on the way.
    EXPECT_EQ(back.pitch, 261.5);
    EXPECT_EQ(back.loopStart, 2u);
    EXPECT_EQ(back.loopLength, 1u);
    EXPECT_EQ(back.compensate, 1);
    EXPECT_EQ(back.loopPitch, 0.0); // WAV files carry none
    EXPECT_EQ(back.viewStart, 0u);  // the view shows the whole sample
    EXPECT_EQ(back.viewLength, 4u);
}

// The cases fill this by position, so the order of the fields matters: {4, 1, 2, 1, 1, 264.0, 1}
// is 4 frames, play 1 + 2, loop 1 + 1, pitch 264 and compensate 1.
struct Expect {
    uint32_t frames, playStart, playLength, loopStart, loopLength;
    double pitch;
    int compensate;
};

// Reads an image that must be accepted without a message and compares the document with e. A
// failed ASSERT leaves just this function, so the caller goes on with its next case.
void ExpectRead(const std::string& image, const Expect& e, std::vector<int16_t> audio = {}) {
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    ASSERT_TRUE(doc.ReadWavImage(image));
    // Markers out of range are corrected silently; a warning here would fail the case.
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(doc.frames, e.frames);
    EXPECT_EQ(doc.playStart, e.playStart);
    EXPECT_EQ(doc.playLength, e.playLength);
    EXPECT_EQ(doc.loopStart, e.loopStart);
    EXPECT_EQ(doc.loopLength, e.loopLength);
    EXPECT_EQ(doc.pitch, e.pitch);
    EXPECT_EQ(doc.compensate, e.compensate);
    EXPECT_EQ(doc.viewStart, 0u);
    EXPECT_EQ(doc.viewLength, e.frames);
    // An empty list means that the audio isn't compared, so a case that expects no audio needs a
    // check of its own.
    if (!audio.empty()) {
        EXPECT_EQ(doc.audio, audio);
    }
}

// Markers are fitted to the 4 frames. A play start of 50 falls back to the whole sample, 0 + 4. A
// start of 1 with length 10 is cut to 1 + 3, and a loop of 2 + 10 to 2 + 2. A loop that starts at
// 9 is dropped to 0 + 0. Without the chunk the pitch is 440 and compensate is 0.
TEST(WavFile, MarkersAndTheirDefaults) {
    struct Case {
        const char* what;
        std::string image;
        Expect e;
    } cases[] = {
        {"no marker chunk", Riff(Fmt(1, 1) + Data({1, 2, 3, 4})), {4, 0, 4, 0, 0, 440.0, 0}},
        {"markers",
         Riff(Fmt(1, 1) + Marker(1, 2, 1, 1) + Data({1, 2, 3, 4})),
         {4, 1, 2, 1, 1, 264.0, 1}},
        {"play length 0 is the whole sample",
         Riff(Fmt(1, 1) + Marker(0, 0, 0, 0) + Data({1, 2, 3, 4})),
         {4, 0, 4, 0, 0, 264.0, 1}},
        {"play start past the end",
         Riff(Fmt(1, 1) + Marker(50, 2, 0, 0) + Data({1, 2, 3, 4})),
         {4, 0, 4, 0, 0, 264.0, 1}},
        {"stop and loop past the end",
         Riff(Fmt(1, 1) + Marker(1, 10, 2, 10) + Data({1, 2, 3, 4})),
         {4, 1, 3, 2, 2, 264.0, 1}},
        {"loop past the end",
         Riff(Fmt(1, 1) + Marker(0, 4, 9, 10) + Data({1, 2, 3, 4})),
         {4, 0, 4, 0, 0, 264.0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRead(c.image, c.e, {1, 2, 3, 4});
    }
}

TEST(WavFile, OtherChunksAreSteppedOver) {
    const std::string junk = Chunk("JUNK", "abc"); // odd size with its pad byte
    const std::string list = Chunk("LIST", "INFOx");
    // Like the two bodies above, this one has an odd length, so a walk that forgot the pad byte
    // would look for the next chunk one byte too early.
    const std::string cue = Chunk("cue ", std::string(7, 'c'));
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"before the format", Riff(junk + Fmt(1, 2) + Marker(0, 2, 0, 0) + Data({1, 2, 3, 4}))},
        {"between all chunks",
         Riff(junk + Fmt(1, 2) + list + Marker(0, 2, 0, 0) + cue + Data({1, 2, 3, 4}) + junk)},
        {"after the data", Riff(Fmt(1, 2) + Marker(0, 2, 0, 0) + Data({1, 2, 3, 4}) + cue + list)},
        {"a chunk after the RIFF chunk",
         Riff(Fmt(1, 2) + Marker(0, 2, 0, 0) + Data({1, 2, 3, 4})) + Chunk("JUNK", "z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The four values are 2 stereo frames, and the result must be the same wherever the extra
        // chunks stand.
        ExpectRead(c.image, {2, 0, 2, 0, 0, 264.0, 1}, {1, 2, 3, 4});
    }
}

// Writers put 16-bit PCM in the 18-byte form (an empty extension) or the extensible form
// with the PCM sub-format: both read as the plain form does, markers and all.
TEST(WavFile, EveryFormOfThePcmFormatChunkIsRead) {
    // The last case has the plain tag and 24 zero bytes behind it: with that tag an extension size
    // of 0 is accepted, while the extensible tag with size 0 is refused in the next test.
    struct Case {
        const char* what;
        std::string format;
        int channels;
    } cases[] = {
        {"18 bytes, mono", Chunk("fmt ", FmtBody(1) + Le(0, 2)), 1},
        {"18 bytes, stereo", Chunk("fmt ", FmtBody(2) + Le(0, 2)), 2},
        {"extensible, mono", Extensible(1, 1), 1},
        {"extensible, stereo", Extensible(2, 1), 2},
        {"40 bytes with the plain tag", Chunk("fmt ", FmtBody(1) + std::string(24, '\0')), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        ASSERT_TRUE(doc.ReadWavImage(Riff(c.format + Marker(1, 2, 0, 0) + Data({1, 2, 3, 4}))));
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{});
        EXPECT_EQ(doc.Channels(), c.channels);
        EXPECT_EQ(doc.sampleRate, 8000u);
        EXPECT_EQ(doc.audio, (std::vector<int16_t>{1, 2, 3, 4}));
        // The play length isn't compared because it differs between the cases: the four values are
        // 4 frames in mono but 2 in stereo, where a length of 2 from frame 1 doesn't fit.
        EXPECT_EQ(doc.playStart, 1u);
    }
}

// Chunks are expected in the order format, markers, audio. Audio that stands before either of the
// others is reported as missing, and so is audio behind a chunk whose stated size runs past the
// end of the file.
TEST(WavFile, RejectedFilesShowTheirMessage) {
    const std::string data = Data({1, 2});
    const std::string marker = Marker(0, 0, 0, 0);
    // The cut images end inside a chunk body. The RIFF header takes 12 bytes and a chunk header 8,
    // so 40 bytes leave 20 of the 40 format bytes, and 30 leave 10 of 16. With a full format chunk
    // of 24 bytes in front, 60 leave 16 of the 56 marker bytes.
    struct Case {
        const char* what;
        std::string image;
        const char* message;
    } cases[] = {
        {"empty file", "", "Not a valid WAVE file"},
        {"not RIFF", "RIFX" + Riff(Fmt(1, 1) + data).substr(4), "Not a valid WAVE file"},
        {"other form", Riff(Fmt(1, 1) + data, "AVI "), "Not a valid WAVE file"},
        {"RIFF too short for a form", "RIFF" + Le(2, 4) + "WA", "Not a valid WAVE file"},
        {"no format chunk", Riff(marker + data), "Bad WAV file: no format chunk"},
        {"format chunk of 20 bytes", Riff(Chunk("fmt ", FmtBody(1) + Le(2, 2) + Le(0, 2)) + data),
         "Format chunk has unexpected size"},
        {"format chunk of 42 bytes",
         Riff(Chunk("fmt ", Extensible(1, 1).substr(8) + Le(0, 2)) + data),
         "Format chunk has unexpected size"},
        {"18-byte format of another tag",
         Riff(Chunk("fmt ", Le(3, 2) + FmtBody(1).substr(2) + Le(0, 2)) + data),
         "WAVE data type is not plain PCM"},
        {"extensible float", Riff(Extensible(1, 3) + data), "WAVE data type is not plain PCM"},
        {"extensible without its extension", Riff(Extensible(1, 1, 0) + data),
         "WAVE data type is not plain PCM"},
        {"extensible cut short", Riff(Extensible(1, 1)).substr(0, 40),
         "Format chunk has unexpected size"},
        {"format chunk cut short", Riff(Fmt(1, 1)).substr(0, 30),
         "Format chunk has unexpected size"},
        {"not PCM", Riff(Fmt(3, 1) + data), "WAVE data type is not plain PCM"},
        {"three channels", Riff(Fmt(1, 3) + data), "Can't handle more than two channels!"},
        {"8-bit mono", Riff(Fmt(1, 1, 8, 1) + data), "Can't handle other than 16-bit audio!"},
        {"block align 0", Riff(Fmt(1, 1, 16, 0) + data), "Bad WAV file: invalid block alignment"},
        {"block align too large", Riff(Fmt(1, 1, 16, 4) + data),
         "Bad WAV file: invalid block alignment"},
        {"no channels", Riff(Fmt(1, 0) + data), "Bad WAV file: invalid block alignment"},
        {"marker chunk of 54 bytes", Riff(Fmt(1, 1) + Marker(0, 0, 0, 0, 54) + data),
         "VERLUND's special information chunk has unexpected size"},
        {"marker chunk cut short", Riff(Fmt(1, 1) + marker).substr(0, 60),
         "VERLUND's special information chunk has unexpected size"},
        {"no data chunk", Riff(Fmt(1, 1) + marker), "Bad WAV file: no data chunk"},
        {"data before the format", Riff(data + Fmt(1, 1)), "Bad WAV file: no data chunk"},
        {"data before the marker chunk", Riff(Fmt(1, 1) + data + marker),
         "Bad WAV file: no data chunk"},
        {"chunk size beyond the file", Riff(Fmt(1, 1) + Chunk("JUNK", "", 0x7FFFFFF0) + data),
         "Bad WAV file: no data chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        CSampleDoc doc;
        // Gives the document 1000 frames, so that the checks at the end of the loop can tell an
        // untouched document from an emptied one.
        doc.InitNew();
        EXPECT_FALSE(doc.ReadWavImage(c.image));
        // The whole list is compared, so a second message for the same file would fail too.
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.frames, 1000u); // the document keeps its audio
        EXPECT_EQ(doc.audio.size(), 1000u);
    }
}

// The audio is cut to whole frames. Ten bytes of 4-byte stereo frames give 2 frames, and the last
// 2 bytes are dropped. A warning appears when fewer bytes are present than stated, so 5 stated and
// present mono bytes give 2 frames without one, and an empty chunk is a valid sample of 0 frames.
TEST(WavFile, DataChunkShorterThanStated) {
    struct Case {
        const char* what;
        std::string image;
        uint32_t frames;
        bool warning;
    } cases[] = {
        {"cut inside a frame",
         Riff(Fmt(1, 2) + Chunk("data", Bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 0}), 16)), 2, true},
        {"stated beyond any file", Riff(Fmt(1, 1) + Chunk("data", Bytes({1, 0, 2, 0}), 0xFFFFFFF0)),
         2, true},
        {"odd size, all present", Riff(Fmt(1, 1) + Chunk("data", Bytes({1, 0, 2, 0, 3}))), 2,
         false},
        {"empty", Riff(Fmt(1, 1) + Chunk("data", "")), 0, false},
    };
    test::TempFolder dir;
    const std::string path = dir.File("short.wav");
    for (const auto& c : cases)
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fromFile ? ", from a file" : ", from memory"));
            RecordingPrompts prompts;
            ScopedPrompts scope(prompts);
            CSampleDoc doc;
            test::WriteFile(path, c.image);
            // Both ways of reading must agree, so each image goes through memory and through a
            // file.
            ASSERT_TRUE(fromFile ? doc.ReadWav(path) : doc.ReadWavImage(c.image));
            EXPECT_EQ(doc.frames, c.frames);
            EXPECT_EQ(doc.audio.size(), size_t(c.frames) * doc.Channels());
            EXPECT_EQ(doc.playLength, c.frames);
            EXPECT_EQ(doc.viewLength, c.frames);
            // Stays empty when no warning is due, so the comparison below also catches an
            // unexpected one.
            std::vector<std::string> texts;
            if (c.warning)
                texts.push_back("Warning! The DATA chunk reported its size inaccurately.");
            EXPECT_EQ(prompts.Texts(), texts);
        }
}

// A WAV file of the largest size, zeros after its form (a sparse file: nothing is written),
// is refused for its missing format as soon as the walk meets the zeros.
TEST(WavFile, ZerosAfterTheFormAreNoChunks) {
    test::TempFolder dir;
    const std::string path = dir.File("zeros.wav");
    test::WriteFile(path, std::string("RIFF") + std::string(4, '\xFF') + "WAVE");
    // Extends the 12-byte file to the full size. The added part reads as zeros, which the walk
    // must not take for an endless run of empty chunks.
    ASSERT_EQ(truncate(path.c_str(), off_t(kMaxWavFileBytes)), 0);
    WavContents contents;
    // Calls the reader directly, without a document, and so gets an error code and not a message.
    EXPECT_EQ(ReadWavFile(path, contents), WavReadError::noFormat);
    EXPECT_EQ(std::filesystem::file_size(path), kMaxWavFileBytes);
}

// Load and OpenDocument must each show the message once, which makes two in all; a report at two
// levels of the same call would add a third.
TEST(WavFile, MissingFile) {
    test::TempFolder dir;
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    CSampleDoc doc;
    EXPECT_FALSE(doc.Load(dir.File("none.wav")));
    EXPECT_FALSE(doc.OpenDocument(dir.File("none.wav")));
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Error opening file", "Error opening file"}));
}

TEST(WavFile, FailedSaveKeepsTheOldFile) {
    test::TempFolder dir;
    const std::string path = dir.File("keep.wav");
    test::WriteFile(path, "old contents");
    std::filesystem::create_directory(dir.File("folder.wav"));
    // Something inside keeps the folder from being removed the way an empty one could be.
    test::WriteFile(dir.File("folder.wav/inside"), "x");
    CSampleDoc big;
    big.InitNew();
    // 100000 mono frames are 200000 bytes, far above the limit of 4096 set below, so that save has
    // to fail partway.
    big.audio.assign(100000, 5);
    big.frames = 100000;
    struct Case {
        const char* what;
        std::string path;
        bool limit;
        std::string message;
    } cases[] = {
        {"no such folder", dir.File("none/x.wav"), false, "Error opening output file"},
        {"disk full", path, true, "Write error ascending from main RIFF chunk"},
        {"a folder in the way", dir.File("folder.wav"), false,
         "Error ascending from main RIFF chunk: 15"}, // EISDIR
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPrompts prompts;
        ScopedPrompts scope(prompts);
        // Set again for each case, because a failed save must leave the document marked as
        // modified.
        big.SetModifiedFlag();
        bool saved;
        {
            // The inner block lifts the limit right after the save, before the checks, since it
            // would hit other files the process writes as well.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit) limit = std::make_unique<FileSizeLimit>(4096);
            saved = big.SaveDocument(c.path);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(big.IsModified());
    }
    // Checked after the loop: the save that failed partway had this path as its target, and the
    // old text must still be there in full.
    EXPECT_EQ(test::ReadFile(path), "old contents");
    // The two entries are keep.wav and folder.wav; the iterator doesn't go into folders. A partly
    // written file left behind, or a folder "none" created on the way, would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

} // namespace
} // namespace hx
