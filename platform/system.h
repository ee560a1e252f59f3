// Small system services: the program folder and the memory status.
#pragma once

#include <cstdint>
#include <string>

namespace hx {

// The folder of the running executable (from /proc/self/exe).
std::string ExecutableFolder();

// Where the program's data lives (the default bank Hx.pat / Hx.lay, the help):
// $HARMOLITH_PROGRAM_DIR when set; <prefix>/share/harmolith when the executable sits in
// <prefix>/bin and that folder exists; otherwise the executable's folder.
std::string ProgramFolder();

struct MemoryStatus {
    uint64_t totalBytes = 0;     // MemTotal
    uint64_t availableBytes = 0; // MemAvailable
    int loadPercent = 0;         // 100 * (total - available) / total
};
// Read from /proc/meminfo; all zero when it cannot be read.
MemoryStatus QueryMemoryStatus();

// Joins a folder and a name with one '/'.
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace hx
