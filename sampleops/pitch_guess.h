// Estimates the fundamental frequency of a sample near the start of a selection with an
// average squared difference function and octave refinement, and offers to store it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hx {

class CSampleDoc;

struct PitchSearch {
    struct Window {
        uint32_t lo, hi, best;
    };
    uint32_t firstLag = 0;          // best lag of the first search
    std::vector<Window> refinement; // the refinement windows searched, in order
    uint32_t bestLag = 0;
    uint64_t multiplier = 1;
    double frequency = 0.0; // (rate / bestLag) * multiplier
};

// Whether the command may run: the selection holds at least 2 * (rate / 4000) frames.
bool CanGuessPitch(uint32_t rate, uint32_t selectionLength);

// The search on the first channel of interleaved audio, from selectionStart on. Shows the
// message and returns nothing when the analysis window does not fit before the end.
std::optional<PitchSearch> EstimatePitch(std::span<const int16_t> audio, uint32_t frames,
                                         bool stereo, uint32_t rate, uint32_t selectionStart,
                                         uint32_t selectionLength);

// The question that offers the estimate f.
std::string PitchGuessQuestion(double f);

// The command: estimates, asks, and stores the pitch on Yes. Returns true when stored.
bool GuessPitch(CSampleDoc& doc, uint32_t selectionStart, uint32_t selectionLength);

} // namespace hx
