// harmolith audition layer FILE.lay --layer NAME --key K [-o OUT.wav] [--play]: the sound
// the layer window plays for a key, made from the key's sample at the key's pitch (mono,
// at the sample's rate), written as a WAV file with its play range and loop in the marker
// chunk and/or played through the wave device.
#pragma once

#include <CLI/CLI.hpp>

namespace hx::cli {

// Adds the "layer" subcommand to the "audition" command.
void AddAuditionLayerCommand(CLI::App& audition);

} // namespace hx::cli
