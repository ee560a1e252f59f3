// Subcommands of the harmolith command line. Each subcommand lives in its own cmd_*.cpp
// and registers itself:  static hx::cli::Registrar reg("info", 30, &SetupInfo);
// Its setup function adds a CLI11 subcommand whose callback calls hx::cli::Finish(status).
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace hx::cli {

enum Exit { kSuccess = 0, kFailure = 1, kUsage = 2 }; // a stop by a signal: 128 + its number

using Setup = std::function<void(CLI::App& app)>;

struct Registrar {
    // order sorts the subcommands in --help.
    Registrar(std::string name, int order, Setup setup);
};

// Sets the process's exit status from a subcommand callback.
void Finish(int status);

// Fails with a usage error (exit 2) with the given message, as CLI11's own errors do.
[[noreturn]] void UsageError(const std::string& message);

} // namespace hx::cli
