// Reads a Kurzweil PRAM object dump (.krz): lists its sample objects in file order and reads
// the audio of one of them. Every offset, address and length in the file is checked against
// the file's size before it is used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace hx {

struct KrzEntry {
    std::string name;          // at most 39 characters
    int rootKey = 0;           // MIDI note number
    int32_t period = 0;        // sample period in nanoseconds
    uint64_t headerOffset = 0; // file offset of the 88-byte sample header
    long Rate() const;         // trunc(1000000000 / period); 0 for a period of 0
    std::string Text() const;  // the list entry: "name (pitch A 4, rate 44099)"
};

struct KrzSample {
    std::vector<int16_t> audio; // mono
    uint32_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0; // runs to the end of the sample
    uint32_t rate = 0;
};

// Root-key text: the key name, or "***" for a key outside 0..127.
std::string KrzRootKeyText(int key);

class KrzFile {
public:
    KrzFile() = default;
    ~KrzFile();
    KrzFile(const KrzFile&) = delete;
    KrzFile& operator=(const KrzFile&) = delete;

    // Opens the file and scans it. False (with the message shown) when it cannot be opened
    // or is not a PRAM file; the list is then empty.
    bool Open(const std::string& path);
    // The same on bytes held in memory.
    bool OpenBytes(std::string bytes);
    void Close();

    const std::vector<KrzEntry>& Entries() const { return entries_; }
    // The audio and loop of one listed entry; nothing when the file is closed or the
    // index is not listed. Audio that the file does not hold is not read.
    std::optional<KrzSample> Read(size_t index);

private:
    bool Scan();
    size_t ReadAt(uint64_t offset, void* dst, size_t size);
    bool ReadExact(uint64_t offset, void* dst, size_t size);

    std::FILE* file_ = nullptr;
    std::string bytes_;
    bool inMemory_ = false;
    uint64_t size_ = 0;
    uint32_t dataOffset_ = 0;
    std::vector<KrzEntry> entries_;
};

} // namespace hx
