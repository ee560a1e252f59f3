#include "cli/terminal.h"

#include <iostream>

#include <csignal>
#include <unistd.h>

namespace hx::cli {
namespace {
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
}
} // namespace

void InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool Interrupted() {
    return g_interrupted != 0;
}
void ClearInterrupted() {
    g_interrupted = 0;
}
bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void PrintFileWarnings(const std::string& path, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        std::cerr << "harmolith: warning: " << path << ": " << w << '\n';
}

} // namespace hx::cli
