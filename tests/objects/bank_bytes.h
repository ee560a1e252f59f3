// Small builders for the byte layouts of bank files in tests.
#pragma once

#include "objects/archive.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace hx::test {

// Bytes from a list of values 0..255 (characters may be written as 'x').
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// What an object's Serialize writes, as bytes.
template <class T> std::string Stored(T& object) {
    std::string sink;
    CObjectArchive ar(&sink);
    object.Serialize(ar);
    ar.Close();
    return sink;
}

// Reads bytes into object (throws CArchiveException as the file reader does).
template <class T> void LoadFrom(T& object, const std::string& bytes) {
    CObjectArchive ar{std::string_view(bytes)};
    object.Serialize(ar);
}

// A native sample file: frames of a ramp, mono or stereo, 44100 Hz, pitch 440, play range
// the whole sample, no loop, with the trailing zero dword.
inline std::string NativeSampleBytes(uint32_t frames, bool stereo) {
    std::string sink;
    CObjectArchive ar(&sink);
    ar.WriteDword(frames | (stereo ? 0x80000000u : 0u));
    ar.WriteDword(0);
    ar.WriteDword(frames);
    uint32_t values = frames * (stereo ? 2u : 1u);
    for (uint32_t i = 0; i < values; ++i)
        ar.WriteWord(uint16_t(i));
    ar.WriteDword(44100);
    ar.WriteDouble(440.0);
    ar.WriteDouble(0.0);
    for (int i = 0; i < 4; ++i)
        ar.WriteDword(i == 3 ? frames : 0);
    ar.WriteDword(0);
    ar.Close();
    return sink;
}

} // namespace hx::test
