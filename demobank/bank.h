// The default instrument bank: every sample synthesized by the sample operations, the
// layers that map them across the keyboard (one sample per octave, so no note is shifted by
// more than half an octave; the drum kit plays fixed-pitch sounds), and a patch for each of
// the 128 General MIDI programs, written with the demo song into one folder:
//   DIR/Hx.pat, DIR/Hx.lay, DIR/Hx-drums.pat, DIR/samples/*.wav, DIR/demo.mid
// Sample paths are stored relative to DIR ("samples/piano_soft_060.wav"); the layer document
// looks for a relative path in the current directory first and then beside the layer file,
// so the bank plays from DIR, from its parent or from anywhere else.
#pragma once

#include <string>

namespace hx::demobank {

struct DemoBankSummary {
    int patches = 0;
    int layers = 0;
    int samples = 0;
    int percussionPatches = 0; // in the percussion patch file
};

// The percussion patch file for channel 10 ("Percussion patch file" in the settings), and
// the program that the demo song's drum track chooses (the kit in Hx.pat, and a kit in the
// percussion patch file beside the standard kit at program 0).
inline constexpr const char* kDemoPercussionFile = "Hx-drums.pat";
inline constexpr int kDemoDrumProgram = 118;

inline constexpr const char* kDemoSampleFolder = "samples";

// The sample roots of the melodic timbres: keys 6, 18, ... 126; each covers root - 6 to
// root + 5.
inline constexpr int kDemoFirstRoot = 6;
inline constexpr int kDemoRootStep = 12;

// Writes the bank and the song into dir (created when missing). False with the reason in
// *error.
bool WriteDemoBank(const std::string& dir, DemoBankSummary& summary, std::string* error);

} // namespace hx::demobank
