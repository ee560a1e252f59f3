// harmolith bank import-sf2: the subcommand that converts a SoundFont 2 bank into a patch
// file, a percussion patch file, a layer file and WAV samples.
#pragma once

#include <CLI/CLI.hpp>

namespace hx::cli {

// Adds "import-sf2" to the bank command.
void SetupImportSf2(CLI::App& bank);

} // namespace hx::cli
