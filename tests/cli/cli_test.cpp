// The command line as a whole: subcommand listing, version and usage errors.
#include "cli_run.h"

#include <gtest/gtest.h>

namespace hx::test {
namespace {

// Runs the whole program through RunCli and checks exit status and streams: help and version print
// to standard output with status 0, while usage errors give status 2 and text on the error stream.
TEST(CommandLine, HelpListsSubcommands) {
    CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    // The name must follow a line break and two spaces, so a mention inside a description does not
    // count.
    for (const char* name : {"info", "tracks", "events", "render", "sample", "krz", "bank"})
        EXPECT_NE(r.out.find(std::string("\n  ") + name + " "), std::string::npos)
            << name << " missing in:\n"
            << r.out;
}

TEST(CommandLine, VersionPrintsName) {
    CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("harmolith "), std::string::npos) << r.out;
}

TEST(CommandLine, UsageErrorsExitTwo) {
    for (auto args : std::vector<std::vector<std::string>>{{"no-such-command"}, {}, {"--bogus"}}) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

} // namespace
} // namespace hx::test
