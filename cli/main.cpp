#include "cli/command.h"
#include "platform/prompts.h"

#include <algorithm>
#include <iostream>
#include <vector>

#ifndef HARMOLITH_VERSION
#define HARMOLITH_VERSION "0.0.0"
#endif

namespace hx::cli {
namespace {

struct Entry {
    std::string name;
    int order;
    Setup setup;
};

std::vector<Entry>& Commands() {
    static std::vector<Entry> commands;
    return commands;
}

int g_status = kSuccess;

struct UsageFailure {
    std::string message;
};

} // namespace

Registrar::Registrar(std::string name, int order, Setup setup) {
    Commands().push_back({std::move(name), order, std::move(setup)});
}

void Finish(int status) {
    g_status = status;
}

void UsageError(const std::string& message) {
    throw UsageFailure{message};
}

} // namespace hx::cli

int main(int argc, char** argv) {
    using namespace hx::cli;
    CLI::App app{"Harmolith: render MIDI files through sampled instruments, and inspect and "
                 "process instrument banks and samples.",
                 "harmolith"};
    app.set_version_flag("--version", std::string("harmolith ") + HARMOLITH_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    hx::StderrPrompts prompts;
    hx::ScopedPrompts installed(prompts);

    auto& commands = Commands();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (auto& c : commands)
        c.setup(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? kSuccess : kUsage;
    } catch (const UsageFailure& e) {
        std::cerr << "harmolith: " << e.message << '\n';
        return kUsage;
    } catch (const std::exception& e) {
        std::cerr << "harmolith: " << e.what() << '\n';
        return kFailure;
    }
    return g_status;
}
