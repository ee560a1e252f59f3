// RIFF files as the WAV readers and writers meet them: chunks of a four-character id, a
// little-endian 32-bit size and a body padded to an even length; the "RIFF" chunk of form
// "WAVE" holding them; the "fmt " chunk of a PCM file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hx {

struct RiffChunk {
    uint64_t pos = 0; // offset of the id
    uint32_t size = 0;
    uint64_t Body() const { return pos + 8; }
    uint64_t End() const { return Body() + size + (size & 1u); } // where the next one starts
};

// Reads exactly n bytes at offset into out; false when they are not all there.
using RiffReader = std::function<bool(uint64_t offset, unsigned char* out, size_t n)>;

// The first chunk with this id whose header lies in [from, end), stepping over other
// chunks and their pad bytes. The walk ends at a header whose id is not four printable
// ASCII characters (zeros, noise, a chunk size that led astray): no chunk is found past it.
bool FindRiffChunk(const RiffReader& read, uint64_t from, uint64_t end, std::string_view id,
                   RiffChunk& out);

// The first top-level "RIFF" chunk of form "WAVE" in a file of length bytes, and where its
// chunks end: its own end, or the file's when that comes first.
bool FindWaveForm(const RiffReader& read, uint64_t length, RiffChunk& riff, uint64_t& chunksEnd);

// The fields of a "fmt " chunk. The extensible form's sub-format stands in for its tag, so
// a PCM file in any of the three forms has tag 1.
struct WaveFormatFields {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};
constexpr uint16_t kWavePcmTag = 1;
constexpr uint32_t kWaveFormatMaxSize = 40;
// Reads a "fmt " body of size bytes: the plain 16-byte form, the 18-byte form with an
// extension, or the 40-byte extensible form. False for any other size.
bool ParseWaveFormat(const unsigned char* body, uint32_t size, WaveFormatFields& out);

void AppendChunkHeader(std::string& out, std::string_view id, uint32_t size);
// The "fmt " chunk (16 bytes of body) of 16-bit PCM.
void AppendPcmFormatChunk(std::string& out, uint16_t channels, uint32_t rate);
constexpr uint32_t kPcmFormatChunkBytes = 8 + 16;
// The 44-byte header of a 16-bit PCM file: "RIFF", "fmt " and the "data" chunk's header.
std::string PcmWavHeader(uint16_t channels, uint32_t rate, uint32_t dataBytes);

} // namespace hx
