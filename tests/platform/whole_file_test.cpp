// Whole-file reads take only regular files within the format's limit: a FIFO or a device
// is refused at once (never read, never waited on), a folder or a missing file is a plain
// open failure, and a file one byte over the limit is refused.
#include "platform/whole_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace hx {
namespace {

TEST(WholeFile, OnlyRegularFilesWithinTheLimitAreRead) {
    test::TempFolder dir;
    test::WriteFile(dir.File("ten.pat"), "0123456789");
    ASSERT_EQ(mkfifo(dir.File("pipe.lay").c_str(), 0600), 0); // no writer: opening must not wait
    struct Case {
        std::string path;
        uint64_t limit;
        FileFault fault;
    } cases[] = {
        {dir.File("ten.pat"), 10, FileFault::none},
        {dir.File("ten.pat"), 9, FileFault::tooLarge},
        {dir.File("pipe.lay"), kMaxFile32, FileFault::notRegular},
        {"/dev/zero", kMaxFile32, FileFault::notRegular},
        {dir.Path(), kMaxFile32, FileFault::open},
        {dir.File("missing.sam"), kMaxFile32, FileFault::open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        std::string bytes = "left over";
        FileFault fault = FileFault::read;
        EXPECT_EQ(ReadWholeFile(c.path, bytes, c.limit, &fault), c.fault == FileFault::none);
        EXPECT_EQ(fault, c.fault);
        if (c.fault == FileFault::none) {
            EXPECT_EQ(bytes, "0123456789");
        }
        std::FILE* f = OpenRegularFile(c.path, c.limit, &fault);
        EXPECT_EQ(f != nullptr, c.fault == FileFault::none);
        EXPECT_EQ(fault, c.fault);
        if (f) std::fclose(f);
    }
}

TEST(WholeFile, FaultTextsNameTheLimit) {
    EXPECT_EQ(FileFaultText(FileFault::notRegular), "not a regular file");
    EXPECT_EQ(FileFaultText(FileFault::tooLarge),
              "larger than 4 GiB, more than this kind of file can hold");
    EXPECT_EQ(FileFaultText(FileFault::tooLarge, 1000),
              "larger than 1000 bytes, more than this kind of file can hold");
    EXPECT_EQ(FileFaultText(FileFault::open), "");
}

} // namespace
} // namespace hx
