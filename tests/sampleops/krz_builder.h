// Writes small Kurzweil PRAM files in memory for the tests and the fuzz seeds: the "PRAM"
// header with the sample-data offset, object blocks, then the sample-data area with each
// sample's audio as big-endian words at offset + 4 x its start address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hx::test {

struct KrzObjectSample {
    std::string name{};
    int rootKey = 60;
    int32_t period = 22676;
    std::vector<int16_t> audio{};
    uint32_t loopOffset = 0; // loop start address - start address
    uint8_t type = 0x98;
    // Overrides for malformed files: header addresses, the block length and name length.
    std::optional<uint32_t> start{}, loopStart{}, end{};
    std::optional<int32_t> storedLength{}; // the negated block length as stored
    std::optional<uint16_t> nameLength{};
};

class KrzBuilder {
public:
    KrzBuilder& Sample(KrzObjectSample s) {
        blocks_.push_back({true, 0, std::move(s), 0});
        return *this;
    }
    // A block of another object type with `body` bytes after its 8-byte head.
    KrzBuilder& Other(uint8_t type, size_t body) {
        blocks_.push_back({false, type, {}, body});
        return *this;
    }
    // A block whose stored length is 0: the end of the object list.
    KrzBuilder& End() { return Other(0, 0); }

    std::string Build() const {
        std::string objects;
        std::vector<uint32_t> starts;
        uint32_t words = 0; // 32-bit units of sample data so far
        for (const Block& b : blocks_) {
            if (!b.sample) {
                bool end = b.type == 0 && b.body == 0;
                Put32(objects, end ? 0 : uint32_t(-int32_t(8 + b.body)));
                objects += char(b.type);
                objects.append(3 + b.body, '\0');
                continue;
            }
            const KrzObjectSample& s = b.object;
            uint32_t a = s.start.value_or(words);
            words += uint32_t(s.audio.size() + 1) / 2;
            std::string name = s.name + '\0';
            uint16_t n = s.nameLength.value_or(uint16_t(name.size()));
            int32_t length = int32_t(10 + name.size() + 88 + 2);
            Put32(objects, uint32_t(s.storedLength.value_or(-length)));
            objects += char(s.type);
            objects.append(3, '\0');
            objects += char(n >> 8);
            objects += char(n & 0xff);
            objects += name;
            std::string header(88, '\0');
            header[10] = char(int8_t(s.rootKey));
            Set32(header, 20, a);
            Set32(header, 28, s.loopStart.value_or(a + s.loopOffset));
            Set32(header, 32, s.end.value_or(a + uint32_t(s.audio.size())));
            Set32(header, 40, uint32_t(s.period));
            objects += header;
            objects.append(2, '\0');
            starts.push_back(a);
        }
        const uint32_t d = uint32_t(32 + objects.size());
        std::string file = "PRAM";
        Put32(file, d);
        file.append(24, '\0');
        file += objects;
        size_t i = 0;
        for (const Block& b : blocks_) {
            if (!b.sample) continue;
            size_t at = size_t(d) + 4 * size_t(starts[i++]);
            if (b.object.start) continue; // an overridden address has no audio written
            if (file.size() < at + 2 * b.object.audio.size()) {
                file.resize(at + 2 * b.object.audio.size(), '\0');
            }
            for (size_t k = 0; k < b.object.audio.size(); ++k) {
                uint16_t w = uint16_t(b.object.audio[k]);
                file[at + 2 * k] = char(w >> 8);
                file[at + 2 * k + 1] = char(w & 0xff);
            }
        }
        return file;
    }

private:
    struct Block {
        bool sample;
        uint8_t type;
        KrzObjectSample object;
        size_t body;
    };
    static void Put32(std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char((v >> shift) & 0xff);
    }
    static void Set32(std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    }
    std::vector<Block> blocks_;
};

// The file with another sample-data offset written in its header.
inline std::string WithDataOffset(std::string file, uint32_t d) {
    for (int i = 0; i < 4; ++i)
        file[4 + i] = char((d >> (24 - 8 * i)) & 0xff);
    return file;
}

} // namespace hx::test
