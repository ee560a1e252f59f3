// The resampling routines shared by the renderer and the editor: read 16-bit audio at a
// fractional position that advances by a fixed step per output frame and write float
// frames. Three methods: linear interpolation (mono and stereo routines), bandlimited
// windowed-sinc interpolation (one routine for both) and drop/hold (mono and stereo).
// BuildSincTable() builds the sinc tables; call it once at start-up (it also runs before
// main, and builds them only the first time, so calling it again is harmless).
//
// Real-time safe: the routines allocate nothing, take no locks and throw nothing. They
// never read outside source[0 .. sourceFrames × sourceChannels): frames before 0 or at
// or after sourceFrames read as silence (0).
#pragma once

#include <array>
#include <cstdint>

namespace hx {

// One resample request; fields in the documented order.
struct ResampleRequest {
    const std::int16_t* source = nullptr; // whole audio, interleaved L/R when stereo
    std::uint32_t sourceFrames = 0;       // frame count of the audio
    int sourceChannels = 1;               // 1 or 2
    float* output = nullptr;              // outputFrames × outputChannels values
    int outputFrames = 0;                 // frames to produce
    int outputChannels = 1;               // 1 or 2
    double* position = nullptr;           // in: first source position; out: after last
    double step = 1.0;                    // source frames per output frame
};

// The method numbers of the ResampleMethod setting and the editor's Resample dialog.
enum class ResamplerMethod : int { Linear = 0, Bandlimited = 1, DropHold = 2 };

inline constexpr int kSincTableSize = 49; // T[0] .. T[48]
inline constexpr int kSincCentre = 24;

void BuildSincTable();
const std::array<float, kSincTableSize>& SincTable();               // T
const std::array<float, kSincTableSize - 1>& SincDifferenceTable(); // D[m] = T[m+1] - T[m]

void ResampleLinearMono(const ResampleRequest& request) noexcept;
void ResampleLinearStereo(const ResampleRequest& request) noexcept;
void ResampleBandlimited(const ResampleRequest& request) noexcept;
void ResampleDropMono(const ResampleRequest& request) noexcept;
void ResampleDropStereo(const ResampleRequest& request) noexcept;

// The instruction sets the bandlimited routine can work with, fastest first. It takes the
// fastest the processor runs, no faster than the limit (Avx512 unless lowered); all give
// the same results, which the tests check by lowering the limit.
enum class BandlimitedPath : int { Avx512 = 0, Avx2 = 1, Scalar = 2 };
bool BandlimitedPathRuns(BandlimitedPath path) noexcept; // the processor has it
void LimitBandlimitedPath(BandlimitedPath fastest) noexcept;

// Picks the routine for a method and the request's source channel count.
void ResampleFrames(ResamplerMethod method, const ResampleRequest& request) noexcept;

} // namespace hx
