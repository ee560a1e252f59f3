/*
 * Walks the chunks of a RIFF file through a caller's read function, finds the WAVE form among the
 * top-level chunks, and decodes the format chunk's body. The Append functions and PcmWavHeader do
 * the reverse for 16-bit PCM, building the bytes in a string.
 */
#include "platform/riff.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>

namespace hx {
namespace {

// The tail of the sub-format of an extensible "fmt " chunk; its first two bytes are the tag.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t kExtensibleTag = 0xFFFE;

} // namespace

bool FindRiffChunk(const RiffReader& read, uint64_t from, uint64_t end, std::string_view id,
                   RiffChunk& out) {
    uint64_t pos = from;
    // The 8 bytes of id and size must fit before end, but the body is not checked: a found chunk
    // may claim more than is there, so callers must clip it.
    while (pos + 8 <= end) {
        unsigned char header[8];
        if (!read(pos, header, 8)) return false;
        RiffChunk chunk;
        chunk.pos = pos;
        chunk.size = GetLe32(header + 4);
        if (id.size() == 4 && std::memcmp(header, id.data(), 4) == 0) {
            out = chunk;
            return true;
        }
        // Every chunk id is four printable characters: anything else is no chunk, but
        // zeros or noise that would otherwise be walked eight bytes at a time.
        if (!std::all_of(header, header + 4,
                         [](unsigned char c) { return c >= 0x20 && c <= 0x7E; }))
            return false;
        pos = chunk.End();
    }
    return false;
}

bool FindWaveForm(const RiffReader& read, uint64_t length, RiffChunk& riff, uint64_t& chunksEnd) {
    uint64_t pos = 0;
    RiffChunk chunk;
    while (FindRiffChunk(read, pos, length, "RIFF", chunk)) {
        unsigned char form[4];
        // A RIFF chunk of another form is passed over and the search goes on behind it.
        if (chunk.size >= 4 && read(chunk.Body(), form, 4) && std::memcmp(form, "WAVE", 4) == 0) {
            riff = chunk;
            // Clips a size that runs past the end of the file, as in a truncated recording.
            chunksEnd = std::min<uint64_t>(chunk.Body() + chunk.size, length);
            return true;
        }
        pos = chunk.End();
    }
    return false;
}

bool ParseWaveFormat(const unsigned char* body, uint32_t size, WaveFormatFields& out) {
    // Checking the size first keeps the fixed offsets below inside the body.
    if (size != 16 && size != 18 && size != kWaveFormatMaxSize) return false;
    out.tag = GetLe16(body);
    out.channels = GetLe16(body + 2);
    out.rate = GetLe32(body + 4);
    out.blockAlign = GetLe16(body + 12);
    out.bits = GetLe16(body + 14);
    // The real tag replaces 0xFFFE only if the extension is long enough and the tail matches: a
    // sub-format starting 01 00 gives tag 1.
    if (size == kWaveFormatMaxSize && out.tag == kExtensibleTag && GetLe16(body + 16) >= 22 &&
        std::memcmp(body + 26, kSubFormatTail, sizeof kSubFormatTail) == 0)
        out.tag = GetLe16(body + 24);
    // The result is still true, so callers must look at the tag.
    if (out.tag == kExtensibleTag) out.tag = 0; // not a sub-format this reader knows
    return true;
}

void AppendChunkHeader(std::string& out, std::string_view id, uint32_t size) {
    out.append(id.substr(0, 4));
    AppendLe32(out, size);
}

void AppendPcmFormatChunk(std::string& out, uint16_t channels, uint32_t rate) {
    // Two bytes per sample: stereo gives 4, and at 44100 Hz 176400 bytes a second.
    const auto blockAlign = static_cast<uint16_t>(2 * channels);
    AppendChunkHeader(out, "fmt ", 16);
    AppendLe16(out, kWavePcmTag);
    AppendLe16(out, channels);
    AppendLe32(out, rate);
    AppendLe32(out, rate * blockAlign);
    AppendLe16(out, blockAlign);
    AppendLe16(out, 16);
}

std::string PcmWavHeader(uint16_t channels, uint32_t rate, uint32_t dataBytes) {
    std::string h;
    // The size counts everything after its own field: 1000 data bytes give 4 + 24 + 8 + 1000 =
    // 1036.
    AppendChunkHeader(h, "RIFF", 4 + kPcmFormatChunkBytes + 8 + dataBytes);
    h += "WAVE";
    AppendPcmFormatChunk(h, channels, rate);
    AppendChunkHeader(h, "data", dataBytes);
    return h;
}

} // namespace hx
