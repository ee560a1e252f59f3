// Seeds for the sample WAV reader, written with the project's WAV writer; a few are then
// rearranged the way other programs lay out their files (extra chunks, odd sizes).
#include <string>
#include <vector>

#include "objects/wav_file.h"
#include "seeds.h"

namespace {

std::string Le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The file with its RIFF size recomputed after the children changed.
std::string Resize(std::string file) {
    const std::string size = Le32(static_cast<uint32_t>(file.size() - 8));
    file.replace(4, 4, size);
    return file;
}

void WriteWavSeeds(const std::string& folder) {
    using hx::fuzz::WriteSeed;
    std::vector<int16_t> audio;
    for (int i = 0; i < 48; ++i)
        audio.push_back(static_cast<int16_t>(i * 1361 - 30000));
    hx::WavMarkers markers;
    markers.playStart = 2;
    markers.playLength = 20;
    markers.loopStart = 5;
    markers.loopLength = 10;
    markers.viewLength = 24;
    markers.compensate = 1;
    const std::string mono = hx::WavFileBytes(1, 44100, markers, audio.data(), 48);
    const std::string stereo = hx::WavFileBytes(2, 22050, markers, audio.data(), 24);
    WriteSeed(folder, "mono.wav", mono);
    WriteSeed(folder, "stereo.wav", stereo);
    WriteSeed(folder, "empty.wav", hx::WavFileBytes(1, 8000, hx::WavMarkers{}, nullptr, 0));

    // Without the marker chunk (fmt ends at 36; the marker chunk takes 64 bytes).
    WriteSeed(folder, "no_markers.wav", Resize(mono.substr(0, 36) + mono.substr(100)));
    // An odd-sized chunk with its pad byte before the format, and a list after the data.
    const std::string junk = "JUNK" + Le32(3) + std::string("abc") + '\0';
    const std::string list = "LIST" + Le32(8) + "INFOISFT";
    WriteSeed(folder, "extra_chunks.wav",
              Resize(stereo.substr(0, 12) + junk + stereo.substr(12) + list));
    // A data chunk that states more than the file holds.
    std::string shortData = mono.substr(0, mono.size() - 10);
    WriteSeed(folder, "short_data.wav", shortData);

    // Longer audio (above 4 KB), mono and stereo, the stereo one with the extra chunks.
    std::vector<int16_t> long_audio;
    for (int i = 0; i < 3000; ++i)
        long_audio.push_back(static_cast<int16_t>((i * 2731) % 65536 - 32768));
    hx::WavMarkers wide = markers;
    wide.playLength = 2900;
    wide.loopStart = 1000;
    wide.loopLength = 1500;
    wide.viewLength = 3000;
    WriteSeed(folder, "long_mono.wav", hx::WavFileBytes(1, 48000, wide, long_audio.data(), 3000));
    const std::string longStereo = hx::WavFileBytes(2, 44100, markers, long_audio.data(), 1500);
    WriteSeed(folder, "long_stereo_extra_chunks.wav",
              Resize(longStereo.substr(0, 12) + junk + longStereo.substr(12) + list));
}

hx::fuzz::SeedRegistrar reg("wav", &WriteWavSeeds);

} // namespace
