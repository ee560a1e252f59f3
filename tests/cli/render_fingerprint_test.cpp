// The demo song through the default bank, rendered by the command line with each resampling
// method, must stay the same file byte for byte. A change to the renderer that moves any
// sample of these renders fails here; when the change is meant, render the three files
// again (harmolith render demo.mid -o OUT.wav --method M -q --no-profile), listen to them,
// and put their new fingerprints below in the same commit, saying why they changed.
#include "cli_run.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace hx {
namespace {

// 64-bit FNV-1a of the whole file.
uint64_t Fingerprint(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

TEST(RenderFingerprint, DemoSongRendersToTheSameFileWithEachMethod) {
    const char* folder = std::getenv("HARMOLITH_PROGRAM_DIR");
    ASSERT_NE(folder, nullptr);
    struct Case {
        const char* method;
        uint64_t fingerprint;
        size_t bytes;
    };
    for (Case c : {Case{"linear", 0x3f647ed07c030c61ull, 10165788},
                   {"bandlimited", 0xbb27955f0f8eee50ull, 10165788},
                   {"drop", 0xca1cefa31fa70ec3ull, 10165788}}) {
        SCOPED_TRACE(c.method);
        test::TempFolder dir;
        const std::string out = dir.File("demo.wav");
        test::CliResult r = test::RunCli({"render", std::string(folder) + "/demo.mid", "-o", out,
                                          "--method", c.method, "-q", "--no-profile"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = test::ReadFile(out);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(Fingerprint(bytes), c.fingerprint) << std::hex << "got 0x" << Fingerprint(bytes);
    }
}

} // namespace
} // namespace hx
