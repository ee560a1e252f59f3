/*
 * Turns stop signals into one flag: the handler records the first signal's number for the
 * functions below to read or clear, and a second signal takes its default effect.
 */
#include "cli/terminal.h"

#include <iostream>

#include <csignal>
#include <unistd.h>

namespace hx::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnInterrupt(int sig) {
    if (g_signal != 0) {
        // Asked twice: end as the signal would have.
        std::signal(sig, SIG_DFL);
        // The signal stays blocked while its own handler runs, so the raised one is delivered when
        // the handler returns.
        std::raise(sig);
        return;
    }
    g_signal = sig;
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    for (int sig : kStopSignals)
        sigaction(sig, &sa, nullptr);
}

bool Interrupted() {
    return g_signal != 0;
}
int InterruptSignal() {
    return g_signal;
}
int InterruptedStatus() {
    // SIGINT is 2, which gives 130.
    return 128 + g_signal;
}
void ClearInterrupted() {
    g_signal = 0;
}
bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void PrintFileWarnings(const std::string& path, const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        std::cerr << "harmolith: warning: " << path << ": " << w << '\n';
}

} // namespace hx::cli
