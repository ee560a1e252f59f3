// harmolith bank demo: writes the bank and the song into the folder it is given, says what it
// wrote, and fails with a message when the folder cannot be made. (What the bank holds is
// checked in tests/demobank, on the bank the build generates.)
#include "cli_run.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hx::test {
namespace {

namespace fs = std::filesystem;

TEST(BankCommand, WritesTheBankAndInfoReadsItWithoutAMessage) {
    TempFolder folder;
    const std::string dir = folder.File("bank");
    const CliResult result = RunCli({"bank", "demo", dir});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("128 patches"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(dir + "/demo.mid"));
    for (const char* name : {"Hx.pat", "Hx.lay", "samples/strings_066.wav"}) {
        ASSERT_TRUE(fs::exists(dir + "/" + name)) << name;
        const CliResult info = RunCli({"info", name}, dir);
        EXPECT_EQ(info.status, 0) << name << ": " << info.err;
        EXPECT_EQ(info.err, "") << name;
    }
}

TEST(BankCommand, FailuresAndUsage) {
    TempFolder folder;
    WriteFile(folder.File("plain"), "not a folder");
    const CliResult blocked = RunCli({"bank", "demo", folder.File("plain/bank")});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("could not create"), std::string::npos) << blocked.err;
    EXPECT_EQ(RunCli({"bank", "demo"}).status, 2);
    EXPECT_EQ(RunCli({"bank"}).status, 2);
}

} // namespace
} // namespace hx::test
