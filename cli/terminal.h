// What long-running subcommands need from the terminal: Ctrl-C as a stop request and
// whether progress should be shown.
#pragma once

#include <string>
#include <vector>

namespace hx::cli {

void InstallInterruptHandler(); // Ctrl-C sets the flag instead of killing the process
bool Interrupted();
void ClearInterrupted();
bool StderrIsTerminal();
// One line on stderr per warning of a loaded file: "harmolith: warning: PATH: TEXT".
void PrintFileWarnings(const std::string& path, const std::vector<std::string>& warnings);

} // namespace hx::cli
