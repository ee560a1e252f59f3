// Reading and writing the fixed-size fields of file formats in the byte order the format
// states, whatever the host's: little-endian (RIFF, the archive) and big-endian (MIDI, the
// Kurzweil file). Get* read from at least as many bytes as the field has; Put* write into
// them; Append* add the field to a byte string.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace hx {

inline uint16_t GetLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetLe32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t GetLe64(const unsigned char* p) {
    return uint64_t(GetLe32(p)) | (uint64_t(GetLe32(p + 4)) << 32);
}
inline double GetLeDouble(const unsigned char* p) {
    const uint64_t bits = GetLe64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline uint16_t GetBe16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t GetBe32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The low `bytes` bytes of value, least significant first.
inline void PutLe(unsigned char* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}
inline void PutLe16(unsigned char* p, uint16_t v) {
    PutLe(p, v, 2);
}
inline void PutLe32(unsigned char* p, uint32_t v) {
    PutLe(p, v, 4);
}

inline void AppendLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void AppendLe16(std::string& out, uint16_t v) {
    AppendLe(out, v, 2);
}
inline void AppendLe32(std::string& out, uint32_t v) {
    AppendLe(out, v, 4);
}
inline void AppendLeDouble(std::string& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    AppendLe(out, bits, 8);
}
// The low `bytes` bytes of value, most significant first.
inline void AppendBe(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace hx
