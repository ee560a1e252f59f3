// What long-running subcommands need from the terminal: Ctrl-C, SIGTERM and SIGHUP as a
// stop request and whether progress should be shown.
#pragma once

#include <string>
#include <vector>

namespace hx::cli {

// Ctrl-C, SIGTERM and SIGHUP set the flag instead of ending the process, so that a file
// being written is finished (or its temporary copy removed) first. A second such signal
// ends the process as the signal would have.
void InstallInterruptHandler();
bool Interrupted();
// The signal that asked to stop (0 for none) and the exit status it calls for: 128 + its
// number.
int InterruptSignal();
int InterruptedStatus();
void ClearInterrupted();
bool StderrIsTerminal();
// One line on stderr per warning of a loaded file: "harmolith: warning: PATH: TEXT".
void PrintFileWarnings(const std::string& path, const std::vector<std::string>& warnings);

} // namespace hx::cli
