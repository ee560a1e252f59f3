// The demo song written with the default bank: a General MIDI piece of about a minute in
// three sections (4/4, 3/4, 4/4 with a closing ritardando) on a conductor track and seven
// instrument tracks, with program changes, the sustain pedal, pitch bends, mod-wheel
// sweeps and overlapping notes.
#pragma once

#include <string>

namespace hx::demobank {

// The Standard MIDI File.
std::string DemoSongBytes();

// Writes the song to path (through a temporary file); false with the reason in *error.
bool WriteDemoSong(const std::string& path, std::string* error);

} // namespace hx::demobank
