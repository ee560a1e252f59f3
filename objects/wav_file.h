// The sample WAV file: a RIFF "WAVE" file with a "fmt " chunk (16-bit PCM, mono or
// stereo), the marker chunk "vQrk" and a "data" chunk. The reader accepts other chunks
// before, between and after these (odd sizes with their pad byte) and never reads or
// allocates past the end of the file; the writer goes through an AtomicFile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hx {

// The marker chunk "vQrk" (56 bytes).
struct WavMarkers {
    uint32_t playStart = 0;
    uint32_t playLength = 0; // 0 on reading: the whole sample
    double pitch = 440.0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    uint32_t viewStart = 0;
    uint32_t viewLength = 0;
    int32_t compensate = 0;
};

enum class WavReadError {
    none,
    open,       // the file cannot be opened
    notRegular, // a device, FIFO or socket
    tooLarge,   // larger than a RIFF file can be (its 32-bit size and 8-byte header)
    notWave,    // no RIFF chunk of form "WAVE"
    noFormat,   // no "fmt " chunk
    formatSize, // "fmt " is not 16 bytes (or is cut short)
    notPcm,     // format tag other than 1
    channels,   // more than two channels
    bits,       // other than 16 bits per sample
    blockAlign, // block align other than 2 × channels (0 included)
    markerSize, // "vQrk" is not 56 bytes (or is cut short)
    noData,     // no "data" chunk after the format (and marker) chunk
    memory,     // no memory for the audio
};

// The most a WAV file can hold: the RIFF chunk's header and its 32-bit size.
constexpr uint64_t kMaxWavFileBytes = 8 + 0xFFFFFFFFull;

// The message shown for a read failure.
std::string_view WavReadErrorText(WavReadError error);

struct WavContents {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    bool hasMarkers = false;
    WavMarkers markers; // the defaults when there is no marker chunk
    uint32_t frames = 0;
    std::vector<int16_t> audio; // frames × channels values
    bool dataShort = false;     // the data chunk held fewer bytes than its size said
};

WavReadError ReadWavFile(const std::string& path, WavContents& out);
WavReadError ParseWav(std::string_view image, WavContents& out);

enum class WavWriteError { none, open, write, other };

// The whole file in memory (for tests and seeds).
std::string WavFileBytes(uint16_t channels, uint32_t sampleRate, const WavMarkers& markers,
                         const int16_t* audio, uint32_t frames);
// Writes the file beside the target and replaces it when complete. On `other`, *code
// holds the system's error number.
WavWriteError WriteWavFile(const std::string& path, uint16_t channels, uint32_t sampleRate,
                           const WavMarkers& markers, const int16_t* audio, uint32_t frames,
                           int* code = nullptr);

} // namespace hx
