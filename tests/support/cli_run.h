// Runs the built harmolith program with arguments and collects its exit status, stdout
// and stderr. Arguments are passed as they are, without a shell.
#pragma once

#include <string>
#include <vector>

namespace hx::test {

struct CliResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// stdinText is fed to the program's standard input; cwd is its working folder ("" = ours).
CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd = "",
                 const std::string& stdinText = "");

} // namespace hx::test
