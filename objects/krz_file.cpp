#include "objects/krz_file.h"

#include "objects/music.h"
#include "platform/byte_order.h"
#include "platform/prompts.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace hx {
namespace {

constexpr uint64_t kFirstBlock = 32;
constexpr size_t kHeaderSize = 88;
constexpr size_t kMaxName = 39;
constexpr size_t kPiece = 32768;

struct SampleHeader {
    int rootKey;
    uint32_t start, loopStart, end;
    int32_t period;
};

SampleHeader ParseHeader(const unsigned char* h) {
    return {static_cast<int8_t>(h[10]), GetBe32(h + 20), GetBe32(h + 28), GetBe32(h + 32),
            static_cast<int32_t>(GetBe32(h + 40))};
}

std::string NameOf(const std::vector<unsigned char>& raw) {
    auto end = std::find(raw.begin(), raw.end(), 0);
    std::string name(raw.begin(), end);
    if (name.size() > kMaxName) name.resize(kMaxName);
    return name;
}

} // namespace

long KrzEntry::Rate() const {
    return period == 0 ? 0 : long(1000000000 / int64_t(period));
}

std::string KrzRootKeyText(int key) {
    return key < 0 || key > 127 ? "***" : KeyName(key);
}

std::string KrzEntry::Text() const {
    return name + " (pitch " + KrzRootKeyText(rootKey) + ", rate " + std::to_string(Rate()) + ")";
}

KrzFile::~KrzFile() {
    Close();
}

void KrzFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    bytes_.clear();
    inMemory_ = false;
    size_ = 0;
}

bool KrzFile::Open(const std::string& path) {
    Close();
    entries_.clear();
    // Only a regular file has a size to check every offset against; the offsets are 32-bit.
    FileFault fault = FileFault::none;
    file_ = OpenRegularFile(path, kMaxFile32, &fault);
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0) {
        Close();
        const std::string why = FileFaultText(fault);
        UserPrompts().Show("Error opening file " + path + (why.empty() ? "" : ": " + why),
                           Icon::Exclamation);
        return false;
    }
    long size = std::ftell(file_);
    size_ = size > 0 ? uint64_t(size) : 0;
    return Scan();
}

bool KrzFile::OpenBytes(std::string bytes) {
    Close();
    entries_.clear();
    bytes_ = std::move(bytes);
    inMemory_ = true;
    size_ = bytes_.size();
    return Scan();
}

size_t KrzFile::ReadAt(uint64_t offset, void* dst, size_t size) {
    if (size == 0 || offset >= size_) return 0;
    size = size_t(std::min<uint64_t>(size, size_ - offset));
    if (inMemory_) {
        std::memcpy(dst, bytes_.data() + offset, size);
        return size;
    }
    if (!file_ || std::fseek(file_, long(offset), SEEK_SET) != 0) return 0;
    return std::fread(dst, 1, size, file_);
}

bool KrzFile::ReadExact(uint64_t offset, void* dst, size_t size) {
    return ReadAt(offset, dst, size) == size;
}

bool KrzFile::Scan() {
    unsigned char head[8];
    if (!ReadExact(0, head, 4) || std::memcmp(head, "PRAM", 4) != 0) {
        UserPrompts().Show("File is not a Kurzweil PRAM file", Icon::Exclamation);
        Close();
        return false;
    }
    if (!ReadExact(4, head + 4, 4)) return true;
    dataOffset_ = GetBe32(head + 4);
    const int64_t end = static_cast<int32_t>(dataOffset_);
    for (int64_t block = kFirstBlock; block < end;) {
        unsigned char fixed[10];
        if (!ReadExact(uint64_t(block), fixed, 5)) break;
        int64_t length = -int64_t(static_cast<int32_t>(GetBe32(fixed)));
        // A length of 0 ends the list; a negative one would walk backwards without end.
        if (length <= 0) break;
        if (fixed[4] == 0x98 || fixed[4] == 0x99) {
            if (!ReadExact(uint64_t(block) + 8, fixed + 8, 2)) break;
            uint16_t nameLength = GetBe16(fixed + 8);
            // The name and the header are read where they lie, even when the block's length
            // ends before them; they must lie inside the file.
            uint64_t at = uint64_t(block) + 10 + nameLength;
            if (at + kHeaderSize > size_) break;
            // Only the first 39 characters can be kept, so only they are read (blocks may
            // overlap, and reading whole names again and again would cost without end).
            std::vector<unsigned char> raw(std::min<size_t>(nameLength, kMaxName));
            unsigned char header[kHeaderSize];
            if (!ReadExact(uint64_t(block) + 10, raw.data(), raw.size()) ||
                !ReadExact(at, header, kHeaderSize))
                break;
            SampleHeader h = ParseHeader(header);
            entries_.push_back({NameOf(raw), h.rootKey, h.period, at});
        }
        block += length;
    }
    return true;
}

std::optional<KrzSample> KrzFile::Read(size_t index) {
    if (index >= entries_.size() || size_ == 0) return std::nullopt;
    unsigned char header[kHeaderSize];
    if (!ReadExact(entries_[index].headerOffset, header, kHeaderSize)) return std::nullopt;
    SampleHeader h = ParseHeader(header);

    KrzSample s;
    s.rate = h.period > 0 ? uint32_t(1000000000 / int64_t(h.period)) : 0;
    s.frames = h.end - h.start;
    const uint64_t audioOffset = uint64_t(dataOffset_) + 4 * uint64_t(h.start);
    // Frames that lie past the end of the file are not there to read: the sample ends
    // with the file rather than allocating audio that the file does not hold.
    uint64_t held = audioOffset < size_ ? (size_ - audioOffset) / 2 : 0;
    s.frames = uint32_t(std::min<uint64_t>(s.frames, held));
    s.loopStart = std::min(h.loopStart - h.start, s.frames);
    s.loopLength = s.frames - s.loopStart;

    // Read the big-endian words straight into the zeroed buffer, then swap them in place.
    s.audio.assign(s.frames, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(s.audio.data());
    const size_t total = size_t(s.frames) * 2;
    for (size_t done = 0; done < total;) {
        size_t n = ReadAt(audioOffset + done, bytes + done, std::min(kPiece, total - done));
        if (n == 0) break;
        done += n;
    }
    for (size_t i = 0; i < s.frames; ++i) {
        s.audio[i] = static_cast<int16_t>(GetBe16(bytes + 2 * i));
    }
    return s;
}

} // namespace hx
