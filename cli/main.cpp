/*
 * Runs the command line: registrars fill a command table during static initialization, main sorts
 * it, lets the entries add their subcommands to the CLI11 app and then parses the arguments. The
 * parse calls the chosen subcommand's callback, which leaves its exit status in g_status through
 * Finish or throws. main therefore reads g_status only after the parse has returned, and turns
 * exceptions into the usage or the failure status.
 */
#include "cli/cli_prompts.h"
#include "cli/command.h"
#include "cli/terminal.h"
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

// The function-local static is built at the first call, so a Registrar in another source file can
// add its entry whatever the order in which the files' static objects are initialized.
std::vector<Entry>& Commands() {
    static std::vector<Entry> commands;
    return commands;
}

// Stays at success when a callback returns without calling Finish.
int g_status = kSuccess;

// Not derived from std::exception, so main's handler for std::exception does not take it and the
// exit status is 2, not 1.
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

namespace {

// The subcommands' names, in the order of --help.
std::string SubcommandList(const CLI::App& app) {
    std::string names;
    for (const CLI::App* sub : app.get_subcommands({}))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

// A first argument that is neither an option nor a subcommand; "" when there is none.
std::string UnknownSubcommand(const CLI::App& app, int argc, char** argv) {
    if (argc < 2) return "";
    const std::string first = argv[1];
    if (first.empty() || first[0] == '-') return "";
    for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->check_name(first)) return "";
    return first;
}

} // namespace

int main(int argc, char** argv) {
    using namespace hx::cli;
    CLI::App app{"Harmolith: render MIDI files through sampled instruments, and inspect and "
                 "process instrument banks and samples.",
                 "harmolith"};
    app.set_version_flag("--version", std::string("harmolith ") + HARMOLITH_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    CliPrompts& prompts = Messages();
    hx::ScopedPrompts installed(prompts);
    InstallInterruptHandler();

    // The order of registration across source files is not fixed, hence the sort; entries of equal
    // order keep the order in which they registered.
    auto& commands = Commands();
    std::stable_sort(commands.begin(), commands.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (auto& c : commands)
        c.setup(app);

    int status = kSuccess;
    // Has to follow the setups, since it compares the first argument with the subcommands they
    // added.
    const std::string unknown = UnknownSubcommand(app, argc, argv);
    try {
        if (!unknown.empty())
            UsageError("unknown subcommand \"" + unknown +
                       "\"; the subcommands are: " + SubcommandList(app));
        if (argc < 2) UsageError("a subcommand is required: " + SubcommandList(app));
        app.parse(argc, argv);
        status = g_status;
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for these two as well, with exit code 0, and app.exit prints their text.
        if (e.get_exit_code() == 0) return app.exit(e); // --help, --version
        prompts.Flush();
        std::cerr << "harmolith: " << e.what() << "\nRun with --help for more information.\n";
        return kUsage;
    } catch (const UsageFailure& e) {
        prompts.Flush();
        std::cerr << "harmolith: " << e.message << '\n';
        return kUsage;
    } catch (const std::exception& e) {
        prompts.Flush();
        std::cerr << "harmolith: " << e.what() << '\n';
        return kFailure;
    }
    prompts.Flush();
    // A command that finished its work after a stop request says it was stopped.
    if (Interrupted() && status == kSuccess) status = InterruptedStatus();
    return status;
}
