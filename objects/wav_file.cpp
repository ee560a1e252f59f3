/*
 * Reads and writes 16-bit PCM WAV files with an extra marker chunk, on disk or in memory. Both
 * readers wrap their input in a Source and hand it to Read, which finds the format, marker and
 * data chunks in that order, checks the format and lets ReadAudio fill the samples. Both writers
 * ask DataBytes whether the size fits, then use Header and AppendAudio; one returns the bytes, the
 * other passes them to an AtomicFile in blocks. Header and ParseMarkers must agree on the marker
 * layout.
 */
#include "objects/wav_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/riff.h"
#include "platform/whole_file.h"

namespace hx {
namespace {

// The fields take 4 + 4 + 8 bytes, then come 8 that are skipped, 5 × 4 for the loop, view and
// compensate fields, and 12 more skipped: 56 in all. Header must append exactly this many.
constexpr uint32_t kMarkerSize = 56;

// Random access to the bytes of a file or of an image in memory.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to n bytes from offset; returns how many arrived.
    virtual size_t ReadAt(uint64_t offset, void* dst, size_t n) = 0;
    bool ReadFully(uint64_t offset, void* dst, size_t n) { return ReadAt(offset, dst, n) == n; }
};

class ImageSource : public Source {
public:
    explicit ImageSource(std::string_view image) : image_(image) {}
    uint64_t Size() const override { return image_.size(); }
    size_t ReadAt(uint64_t offset, void* dst, size_t n) override {
        if (n == 0 || offset >= image_.size()) return 0;
        n = std::min<uint64_t>(n, image_.size() - offset);
        std::memcpy(dst, image_.data() + offset, n);
        return n;
    }

private:
    std::string_view image_;
};

// Borrows the FILE, which the caller closes. If finding the end fails, the size stays 0 and ReadAt
// returns 0 for every offset.
class FileSource : public Source {
public:
    explicit FileSource(std::FILE* f) : file_(f) {
        if (fseeko(f, 0, SEEK_END) == 0) {
            const off_t end = ftello(f);
            size_ = end > 0 ? uint64_t(end) : 0;
        }
    }
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* dst, size_t n) override {
        if (n == 0 || offset >= size_ || fseeko(file_, off_t(offset), SEEK_SET) != 0) return 0;
        return std::fread(dst, 1, n, file_);
    }

private:
    std::FILE* file_;
    uint64_t size_ = 0;
};

RiffReader ReaderOf(Source& src) {
    return [&src](uint64_t offset, unsigned char* out, size_t n) {
        return src.ReadFully(offset, out, n);
    };
}

// p must hold the full 56 bytes. Bytes 16 to 23 and 44 to 55 are not read; Header writes zeros
// there.
WavMarkers ParseMarkers(const unsigned char* p) {
    WavMarkers m;
    m.playStart = GetLe32(p + 0);
    m.playLength = GetLe32(p + 4);
    m.pitch = GetLeDouble(p + 8);
    m.loopStart = GetLe32(p + 24);
    m.loopLength = GetLe32(p + 28);
    m.viewStart = GetLe32(p + 32);
    m.viewLength = GetLe32(p + 36);
    m.compensate = static_cast<int32_t>(GetLe32(p + 40));
    return m;
}

// The caller must have checked that blockAlign is 2 × channels and not 0, since it is a divisor
// here. The chunk body must begin within the source, or the subtraction would wrap.
WavReadError ReadAudio(Source& src, const RiffChunk& data, uint16_t blockAlign, WavContents& out) {
    const uint64_t available = std::min<uint64_t>(data.size, src.Size() - data.Body());
    // Only whole frames count: 10 bytes of stereo at 4 bytes a frame give 2 frames, and the last 2
    // bytes are dropped without setting dataShort.
    const uint64_t frames = available / blockAlign;
    const size_t values = size_t(frames) * out.channels;
    try {
        // Sized by the bytes present, not by the size the chunk states, so a false size cannot
        // force a huge allocation.
        out.audio.assign(values, 0);
    } catch (const std::bad_alloc&) {
        return WavReadError::memory;
    }
    const size_t got = src.ReadAt(data.Body(), out.audio.data(), values * 2);
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& v : out.audio) {
            const auto u = static_cast<uint16_t>(v);
            v = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
        }
    }
    // The read may still stop early, so the count and the vector shrink to the whole frames that
    // arrived.
    out.frames = static_cast<uint32_t>(got / blockAlign);
    out.audio.resize(size_t(out.frames) * out.channels);
    out.dataShort = available < data.size || got < values * 2; // fewer bytes than stated
    return WavReadError::none;
}

// out is reset first, so after an error it holds no audio from an earlier call, though channels,
// rate or markers may already be set.
WavReadError Read(Source& src, WavContents& out) {
    out = WavContents{};
    const RiffReader read = ReaderOf(src);
    RiffChunk riff;
    uint64_t end = 0;
    if (!FindWaveForm(read, src.Size(), riff, end)) return WavReadError::notWave;

    RiffChunk fmt;
    if (!FindRiffChunk(read, riff.Body() + 4, end, "fmt ", fmt)) return WavReadError::noFormat;
    unsigned char f[kWaveFormatMaxSize];
    WaveFormatFields format;
    if (fmt.size > kWaveFormatMaxSize || !read(fmt.Body(), f, fmt.size) ||
        !ParseWaveFormat(f, fmt.size, format))
        return WavReadError::formatSize;
    if (format.tag != kWavePcmTag) return WavReadError::notPcm;
    if (format.channels > 2) return WavReadError::channels;
    if (format.bits != 16) return WavReadError::bits;
    // With 0 channels a block align of 0 would equal 2 × channels, so 0 is tested apart.
    if (format.blockAlign == 0 || format.blockAlign != 2 * format.channels)
        return WavReadError::blockAlign;
    out.channels = format.channels;
    out.sampleRate = format.rate;

    // The marker chunk is optional. When found it moves the search on, so the data chunk must come
    // after it; otherwise the data is sought right after the format.
    uint64_t pos = fmt.End();
    RiffChunk marker;
    if (FindRiffChunk(read, pos, end, "vQrk", marker)) {
        unsigned char m[kMarkerSize];
        if (marker.size != kMarkerSize || !read(marker.Body(), m, kMarkerSize))
            return WavReadError::markerSize;
        out.hasMarkers = true;
        out.markers = ParseMarkers(m);
        pos = marker.End();
    }

    RiffChunk data;
    if (!FindRiffChunk(read, pos, end, "data", data)) return WavReadError::noData;
    return ReadAudio(src, data, format.blockAlign, out);
}

// Everything before the audio: RIFF header, "fmt ", "vQrk" and the "data" header.
std::string Header(uint16_t channels, uint32_t rate, const WavMarkers& m, uint32_t dataBytes) {
    std::string s;
    // The RIFF size counts what follows its own 8-byte header: the form, the format chunk, the
    // marker and data chunks with their headers. The audio size is even, so no pad byte is due.
    AppendChunkHeader(s, "RIFF", 4 + kPcmFormatChunkBytes + (8 + kMarkerSize) + 8 + dataBytes);
    s += "WAVE";
    AppendPcmFormatChunk(s, channels, rate);
    AppendChunkHeader(s, "vQrk", kMarkerSize);
    AppendLe32(s, m.playStart);
    AppendLe32(s, m.playLength);
    AppendLeDouble(s, m.pitch);
    s.append(8, '\0');
    AppendLe32(s, m.loopStart);
    AppendLe32(s, m.loopLength);
    AppendLe32(s, m.viewStart);
    AppendLe32(s, m.viewLength);
    AppendLe32(s, static_cast<uint32_t>(m.compensate));
    s.append(12, '\0');
    AppendChunkHeader(s, "data", dataBytes);
    return s;
}

// Little-endian bytes of values [begin, begin + count).
void AppendAudio(std::string& s, const int16_t* audio, size_t count) {
    const size_t at = s.size();
    s.resize(at + 2 * count);
    auto* bytes = reinterpret_cast<unsigned char*>(s.data() + at);
    for (size_t i = 0; i < count; ++i)
        PutLe16(bytes + 2 * i, static_cast<uint16_t>(audio[i]));
}

// The data size, or false when the file could not state it in 32 bits.
bool DataBytes(uint16_t channels, uint32_t frames, uint32_t& bytes) {
    // Computed in 64 bits: 0x80000000 mono frames make 2^32 bytes, which would wrap to 0 in 32.
    // The margin of 256 below leaves room for what Header adds to the RIFF size.
    const uint64_t n = uint64_t(frames) * channels * 2;
    if (n > 0xFFFFFFFFu - 256) return false;
    bytes = static_cast<uint32_t>(n);
    return true;
}

} // namespace

std::string_view WavReadErrorText(WavReadError error) {
    switch (error) {
    case WavReadError::none:
        return "";
    case WavReadError::open:
        return "Error opening file";
    case WavReadError::notRegular:
        return "Error opening file: not a regular file";
    case WavReadError::tooLarge:
        return "Error opening file: larger than 4 GiB, more than a WAV file can hold";
    case WavReadError::notWave:
        return "Not a valid WAVE file";
    case WavReadError::noFormat:
        return "Bad WAV file: no format chunk";
    case WavReadError::formatSize:
        return "Format chunk has unexpected size";
    case WavReadError::notPcm:
        return "WAVE data type is not plain PCM";
    case WavReadError::channels:
        return "Can't handle more than two channels!";
    case WavReadError::bits:
        return "Can't handle other than 16-bit audio!";
    case WavReadError::blockAlign:
        return "Bad WAV file: invalid block alignment";
    case WavReadError::markerSize:
        return "VERLUND's special information chunk has unexpected size";
    case WavReadError::noData:
        return "Bad WAV file: no data chunk";
    case WavReadError::memory:
        return "Not enough memory";
    }
    return "";
}

WavReadError ReadWavFile(const std::string& path, WavContents& out) {
    FileFault fault;
    std::FILE* f = OpenRegularFile(path, kMaxWavFileBytes, &fault);
    if (!f) {
        out = WavContents{};
        if (fault == FileFault::notRegular) return WavReadError::notRegular;
        if (fault == FileFault::tooLarge) return WavReadError::tooLarge;
        return WavReadError::open;
    }
    FileSource src(f);
    const WavReadError result = Read(src, out);
    std::fclose(f);
    return result;
}

WavReadError ParseWav(std::string_view image, WavContents& out) {
    ImageSource src(image);
    return Read(src, out);
}

// audio must hold frames × channels values. An empty result means the audio is too large to state,
// as a complete file has at least its header.
std::string WavFileBytes(uint16_t channels, uint32_t sampleRate, const WavMarkers& markers,
                         const int16_t* audio, uint32_t frames) {
    uint32_t dataBytes = 0;
    if (!DataBytes(channels, frames, dataBytes)) return {};
    std::string s = Header(channels, sampleRate, markers, dataBytes);
    AppendAudio(s, audio, size_t(frames) * channels);
    return s;
}

WavWriteError WriteWavFile(const std::string& path, uint16_t channels, uint32_t sampleRate,
                           const WavMarkers& markers, const int16_t* audio, uint32_t frames,
                           int* code) {
    uint32_t dataBytes = 0;
    // Refused before the AtomicFile exists, so the target is not touched.
    if (!DataBytes(channels, frames, dataBytes)) return WavWriteError::write;
    AtomicFile file(path);
    if (!file.Open()) return WavWriteError::open;
    std::string block = Header(channels, sampleRate, markers, dataBytes);
    bool ok = file.Write(block.data(), block.size());
    const size_t total = size_t(frames) * channels;
    // 32768 values make a block of 64 KiB, so memory stays small for long samples: 70000 values go
    // out as 32768, 32768 and 4464.
    constexpr size_t kBlockValues = 32 * 1024;
    for (size_t at = 0; ok && at < total; at += kBlockValues) {
        block.clear();
        AppendAudio(block, audio + at, std::min(kBlockValues, total - at));
        ok = file.Write(block.data(), block.size());
    }
    // Flushing here lets a full disk that shows up only when the buffer is emptied report as
    // write, not as a failed Commit.
    if (!ok || std::fflush(file.Stream()) != 0) return WavWriteError::write;
    // Cleared so that a stale number from an earlier call is not taken for Commit's.
    errno = 0;
    if (!file.Commit()) {
        if (code) *code = errno;
        return WavWriteError::other;
    }
    return WavWriteError::none;
}

} // namespace hx
