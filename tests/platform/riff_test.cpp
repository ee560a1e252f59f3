// RIFF chunks: the header every PCM writer puts before its audio, byte for byte, and the
// chunk walk that steps over padded chunks and stops at the end it is given.
#include "platform/riff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hx {
namespace {

RiffReader ReaderOf(const std::string& bytes) {
    return [&bytes](uint64_t offset, unsigned char* out, size_t n) {
        if (offset > bytes.size() || bytes.size() - offset < n) return false;
        std::memcpy(out, bytes.data() + offset, n);
        return true;
    };
}

TEST(Riff, PcmHeaderLayout) {
    const unsigned char expected[44] = {
        'R',  'I',  'F',  'F',  0x2C, 0x01, 0x00, 0x00, 'W',  'A',  'V',  'E',  'f',  'm', 't',
        ' ',  0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x22, 0x56, 0x00, 0x00, // 22050 Hz
        0x88, 0x58, 0x01, 0x00,                                                       // bytes/s
        0x04, 0x00, 0x10, 0x00, 'd',  'a',  't',  'a',  0x08, 0x01, 0x00, 0x00};
    const std::string header = PcmWavHeader(2, 22050, 264);
    ASSERT_EQ(header.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(header.data(), expected, sizeof expected), 0);
}

TEST(Riff, ChunksAreFoundPastPaddedOnesAndNotPastTheEnd) {
    // "odd " has 3 bytes and a pad byte; "next" follows at 12.
    const std::string bytes = std::string("odd ") + '\3' + std::string(3, '\0') + "abc" + '\0' +
                              "next" + std::string(4, '\0');
    const RiffReader read = ReaderOf(bytes);
    RiffChunk chunk;
    ASSERT_TRUE(FindRiffChunk(read, 0, bytes.size(), "next", chunk));
    EXPECT_EQ(chunk.pos, 12u);
    EXPECT_EQ(chunk.size, 0u);
    EXPECT_FALSE(FindRiffChunk(read, 0, 12, "next", chunk)); // its header lies past the end
    EXPECT_FALSE(FindRiffChunk(read, 0, bytes.size(), "none", chunk));
}

// The walk stops at a header that is no chunk: a 4 GiB form of zeros after its "WAVE" costs
// one read, not half a billion. Ids of printable characters, spaces and punctuation included,
// are still stepped over.
TEST(Riff, TheWalkStopsAtAnIdThatIsNotPrintable) {
    constexpr uint64_t kLength = uint64_t(1) << 32;
    const std::string head = std::string("RIFF") + std::string(4, '\xFF') + "WAVE";
    size_t reads = 0;
    const RiffReader zeros = [&](uint64_t offset, unsigned char* out, size_t n) {
        if (++reads > 1000 || offset + n > kLength) return false; // a walk without end
        for (size_t i = 0; i < n; ++i)
            out[i] = offset + i < head.size() ? head[size_t(offset + i)] : 0;
        return true;
    };
    RiffChunk riff, chunk;
    uint64_t end = 0;
    ASSERT_TRUE(FindWaveForm(zeros, kLength, riff, end));
    reads = 0;
    EXPECT_FALSE(FindRiffChunk(zeros, riff.Body() + 4, end, "fmt ", chunk));
    EXPECT_EQ(reads, 1u);

    std::string bytes;
    for (const char* id : {"id3 ", "_PM~", "LIST", "a b!"})
        bytes += std::string(id) + '\2' + std::string(3, '\0') + "xy";
    bytes += std::string("data") + std::string(4, '\0');
    bytes += std::string("\x01ata") + std::string(4, '\0') + "late"; // past noise: not found
    ASSERT_TRUE(FindRiffChunk(ReaderOf(bytes), 0, bytes.size(), "data", chunk));
    EXPECT_EQ(chunk.pos, 40u);
    EXPECT_FALSE(FindRiffChunk(ReaderOf(bytes), 0, bytes.size(), "late", chunk));
}

TEST(Riff, TheWaveFormEndsAtTheFileWhenItsSizeSaysMore) {
    const std::string bytes = std::string("RIFF") + '\xF0' + std::string(3, '\0') + "WAVE" + "xx";
    RiffChunk riff;
    uint64_t end = 0;
    ASSERT_TRUE(FindWaveForm(ReaderOf(bytes), bytes.size(), riff, end));
    EXPECT_EQ(riff.pos, 0u);
    EXPECT_EQ(end, bytes.size());
}

} // namespace
} // namespace hx
