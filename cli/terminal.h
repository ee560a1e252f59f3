// What long-running subcommands need from the terminal: Ctrl-C as a stop request and
// whether progress should be shown.
#pragma once

namespace hx::cli {

void InstallInterruptHandler(); // Ctrl-C sets the flag instead of killing the process
bool Interrupted();
void ClearInterrupted();
bool StderrIsTerminal();

} // namespace hx::cli
