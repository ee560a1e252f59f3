#include "objects/wav_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/atomic_file.h"

namespace hx {
namespace {

constexpr uint32_t kFormatSize = 16;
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

uint16_t Word(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Dword(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
double Double(const unsigned char* p) {
    const uint64_t bits = uint64_t(Dword(p)) | (uint64_t(Dword(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

struct Chunk {
    uint32_t size = 0;
    uint64_t dataStart = 0;
};

// Finds the first chunk with this id whose header lies in [from, end), stepping over other
// chunks and their pad bytes.
bool FindChunk(Source& src, uint64_t from, uint64_t end, const char* id, Chunk& out) {
    uint64_t pos = from;
    while (pos + 8 <= end) {
        unsigned char header[8];
        if (!src.ReadFully(pos, header, 8)) return false;
        const uint32_t size = Dword(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            out.size = size;
            out.dataStart = pos + 8;
            return true;
        }
        pos += 8 + uint64_t(size) + (size & 1u);
    }
    return false;
}

// The RIFF chunk of form "WAVE" among the top-level chunks; end is where its children end.
bool FindWaveForm(Source& src, uint64_t& childrenStart, uint64_t& end) {
    uint64_t pos = 0;
    Chunk riff;
    while (FindChunk(src, pos, src.Size(), "RIFF", riff)) {
        unsigned char form[4];
        if (riff.size >= 4 && src.ReadFully(riff.dataStart, form, 4) &&
            std::memcmp(form, "WAVE", 4) == 0) {
            childrenStart = riff.dataStart + 4;
            end = std::min<uint64_t>(riff.dataStart + riff.size, src.Size());
            return true;
        }
        pos = riff.dataStart + uint64_t(riff.size) + (riff.size & 1u);
    }
    return false;
}

WavMarkers ParseMarkers(const unsigned char* p) {
    WavMarkers m;
    m.playStart = Dword(p + 0);
    m.playLength = Dword(p + 4);
    m.pitch = Double(p + 8);
    m.loopStart = Dword(p + 24);
    m.loopLength = Dword(p + 28);
    m.viewStart = Dword(p + 32);
    m.viewLength = Dword(p + 36);
    m.compensate = static_cast<int32_t>(Dword(p + 40));
    return m;
}

WavReadError ReadAudio(Source& src, const Chunk& data, uint16_t blockAlign, WavContents& out) {
    const uint64_t available = std::min<uint64_t>(data.size, src.Size() - data.dataStart);
    const uint64_t frames = available / blockAlign;
    const size_t values = size_t(frames) * out.channels;
    try {
        out.audio.assign(values, 0);
    } catch (const std::bad_alloc&) {
        return WavReadError::memory;
    }
    const size_t got = src.ReadAt(data.dataStart, out.audio.data(), values * 2);
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& v : out.audio) {
            const auto u = static_cast<uint16_t>(v);
            v = static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
        }
    }
    out.frames = static_cast<uint32_t>(got / blockAlign);
    out.audio.resize(size_t(out.frames) * out.channels);
    out.dataShort = available < data.size || got < values * 2; // fewer bytes than stated
    return WavReadError::none;
}

WavReadError Read(Source& src, WavContents& out) {
    out = WavContents{};
    uint64_t pos = 0, end = 0;
    if (!FindWaveForm(src, pos, end)) return WavReadError::notWave;

    Chunk fmt;
    if (!FindChunk(src, pos, end, "fmt ", fmt)) return WavReadError::noFormat;
    unsigned char f[kFormatSize];
    if (fmt.size != kFormatSize || !src.ReadFully(fmt.dataStart, f, kFormatSize))
        return WavReadError::formatSize;
    const uint16_t tag = Word(f), channels = Word(f + 2), blockAlign = Word(f + 12);
    if (tag != 1) return WavReadError::notPcm;
    if (channels > 2) return WavReadError::channels;
    if (Word(f + 14) != 16) return WavReadError::bits;
    if (blockAlign == 0 || blockAlign != 2 * channels) return WavReadError::blockAlign;
    out.channels = channels;
    out.sampleRate = Dword(f + 4);

    pos = fmt.dataStart + kFormatSize;
    Chunk marker;
    if (FindChunk(src, pos, end, "vQrk", marker)) {
        unsigned char m[kMarkerSize];
        if (marker.size != kMarkerSize || !src.ReadFully(marker.dataStart, m, kMarkerSize))
            return WavReadError::markerSize;
        out.hasMarkers = true;
        out.markers = ParseMarkers(m);
        pos = marker.dataStart + kMarkerSize;
    }

    Chunk data;
    if (!FindChunk(src, pos, end, "data", data)) return WavReadError::noData;
    return ReadAudio(src, data, blockAlign, out);
}

void PutWord(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void PutDword(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutDouble(std::string& s, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutDword(s, static_cast<uint32_t>(bits));
    PutDword(s, static_cast<uint32_t>(bits >> 32));
}

// Everything before the audio: RIFF header, "fmt ", "vQrk" and the "data" header.
std::string Header(uint16_t channels, uint32_t rate, const WavMarkers& m, uint32_t dataBytes) {
    const auto blockAlign = static_cast<uint16_t>(2 * channels);
    std::string s;
    s += "RIFF";
    PutDword(s, 4 + (8 + kFormatSize) + (8 + kMarkerSize) + 8 + dataBytes);
    s += "WAVE";
    s += "fmt ";
    PutDword(s, kFormatSize);
    PutWord(s, 1);
    PutWord(s, channels);
    PutDword(s, rate);
    PutDword(s, rate * blockAlign);
    PutWord(s, blockAlign);
    PutWord(s, 16);
    s += "vQrk";
    PutDword(s, kMarkerSize);
    PutDword(s, m.playStart);
    PutDword(s, m.playLength);
    PutDouble(s, m.pitch);
    s.append(8, '\0');
    PutDword(s, m.loopStart);
    PutDword(s, m.loopLength);
    PutDword(s, m.viewStart);
    PutDword(s, m.viewLength);
    PutDword(s, static_cast<uint32_t>(m.compensate));
    s.append(12, '\0');
    s += "data";
    PutDword(s, dataBytes);
    return s;
}

// Little-endian bytes of values [begin, begin + count).
void AppendAudio(std::string& s, const int16_t* audio, size_t count) {
    const size_t at = s.size();
    s.resize(at + 2 * count);
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(audio[i]);
        s[at + 2 * i] = static_cast<char>(v & 0xFF);
        s[at + 2 * i + 1] = static_cast<char>(v >> 8);
    }
}

// The data size, or false when the file could not state it in 32 bits.
bool DataBytes(uint16_t channels, uint32_t frames, uint32_t& bytes) {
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
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out = WavContents{};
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
    if (!DataBytes(channels, frames, dataBytes)) return WavWriteError::write;
    AtomicFile file(path);
    if (!file.Open()) return WavWriteError::open;
    std::string block = Header(channels, sampleRate, markers, dataBytes);
    bool ok = file.Write(block.data(), block.size());
    const size_t total = size_t(frames) * channels;
    constexpr size_t kBlockValues = 32 * 1024;
    for (size_t at = 0; ok && at < total; at += kBlockValues) {
        block.clear();
        AppendAudio(block, audio + at, std::min(kBlockValues, total - at));
        ok = file.Write(block.data(), block.size());
    }
    if (!ok || std::fflush(file.Stream()) != 0) return WavWriteError::write;
    errno = 0;
    if (!file.Commit()) {
        if (code) *code = errno;
        return WavWriteError::other;
    }
    return WavWriteError::none;
}

} // namespace hx
