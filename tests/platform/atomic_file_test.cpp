// The one writer every save goes through: whatever the output path stands for (a regular
// file, a link, a device, a FIFO, the standard output, a file in a closed folder), it is
// written as the user meant, and nothing but the writer's own temporary file is ever
// removed, renamed or changed in mode.
#include "platform/atomic_file.h"

#include "platform/prompts.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace hx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// lstat describes a link itself, not the file it leads to, which the S_ISLNK checks rest on. If it
// fails, the test fails and the zeroed struct comes back.
struct stat Lstat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A set, so that the order in which the directory is read does not matter; a temporary file left
// behind shows as one name too many.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(AtomicFile, ReplacedFileKeepsItsModeAndLinksStayLinks) {
    struct Case {
        const char* what;
        std::string link;   // the path written, relative to the folder ("" for none)
        std::string target; // the file it stands for
        bool exists;
    } cases[] = {
        {"a file of mode 0640", "", "song.wav", true},
        {"a link beside its file", "out.wav", "song.wav", true},
        {"a link into another folder", "out.wav", "sub/song.wav", true},
        {"a link to a link", "out.wav", "sub/song.wav", true},
        {"a link to a file not made yet", "out.wav", "sub/new.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        fs::create_directory(dir.File("sub"));
        const std::string target = dir.File(c.target);
        if (c.exists) {
            WriteFile(target, "old");
            // Differs from the 0644 expected of a new file, so a kept mode can be told from a
            // fresh one.
            chmod(target.c_str(), 0640);
        }
        std::string path = target;
        if (!c.link.empty()) {
            path = dir.File(c.link);
            // The chain is out.wav to middle to sub/song.wav, so resolving one link alone would
            // not reach the file.
            if (std::string(c.what) == "a link to a link") {
                fs::create_symlink(c.target, dir.File("middle"));
                fs::create_symlink("middle", path);
            } else {
                fs::create_symlink(c.target, path); // relative to the link's folder
            }
        }
        const auto before = Names(dir.Path());
        const auto beforeSub = Names(dir.File("sub"));
        ASSERT_TRUE(WriteFileAtomically(path, "new"));
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_TRUE(S_ISREG(Lstat(target).st_mode));
        EXPECT_EQ(Lstat(target).st_mode & 0777, c.exists ? 0640u : 0644u);
        if (!c.link.empty()) {
            EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode));
        }
        // No temporary file is left in either folder; only a new target appears.
        auto expectedSub = beforeSub;
        // The write must create new.wav in sub, where the dangling link leads; the link's own
        // folder gains no name.
        if (!c.exists) expectedSub.insert(fs::path(c.target).filename().string());
        EXPECT_EQ(Names(dir.Path()), before);
        EXPECT_EQ(Names(dir.File("sub")), expectedSub);
    }
}

TEST(AtomicFile, ReplacedFileKeepsItsOwnerAndGroupWhenWeMaySetThem) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    TempFolder dir;
    const std::string path = dir.File("owned.pat");
    WriteFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(Lstat(path).st_uid, 1234u);
    EXPECT_EQ(Lstat(path).st_gid, 5678u);
}

TEST(AtomicFile, FifoIsWrittenDirectlyAndStaysAFifo) {
    TempFolder dir;
    const std::string fifo = dir.File("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO normally waits for the other end, so the reader needs a thread of its own.
    // ReadFile ends when no writer holds the FIFO open.
    std::thread reader([&] { got = ReadFile(fifo); });
    AtomicFile file(fifo);
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.Direct());
    ASSERT_TRUE(file.Write("RIFF data", 9));
    ASSERT_TRUE(file.Commit());
    // file is still alive here, so Commit must have closed its end, or the reader would wait on
    // and this join would not return.
    reader.join();
    EXPECT_EQ(got, "RIFF data");
    EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"pipe.wav"});
}

TEST(AtomicFile, DeviceNodeIsWrittenDirectlyAndStaysADevice) {
    TempFolder dir;
    const std::string node = dir.File("null");
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (needs root)";
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(WriteFileAtomically(node, std::string(10000, 'x')));
        // A link to the device leads to it as well.
        fs::remove(dir.File("link"));
        // create_symlink throws if the name exists, as it does in the second round, hence the
        // removal first.
        fs::create_symlink("null", dir.File("link"));
        ASSERT_TRUE(WriteFileAtomically(dir.File("link"), "y"));
    }
    EXPECT_TRUE(S_ISCHR(Lstat(node).st_mode));
    EXPECT_EQ(Lstat(node).st_rdev, makedev(1, 3));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"link", "null"}));
}

TEST(AtomicFile, DashIsTheStandardOutput) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Text left in the stdio buffer would otherwise be flushed into the pipe and mix with the nine
    // bytes expected there.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[1]);
    // Asserted only once the standard output is back: a message printed before would go into the
    // pipe, and an early return would leave it redirected.
    bool ok;
    {
        AtomicFile file("-");
        ok = file.Open() && file.Direct() && file.Write("to stdout", 9) && file.Commit();
    }
    dup2(saved, STDOUT_FILENO);
    close(saved);
    ASSERT_TRUE(ok);
    char buffer[32] = {};
    // Nine bytes fit in the pipe, so the write could finish with no reader; the zeros after them
    // end the string.
    EXPECT_EQ(read(pipeFds[0], buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer), "to stdout");
    close(pipeFds[0]);
    EXPECT_FALSE(fs::exists("-"));
}

TEST(AtomicFile, FileInAClosedFolderIsWrittenInPlaceWithAWarning) {
    if (geteuid() == 0) GTEST_SKIP() << "root may create files in any folder";
    TempFolder dir;
    const std::string folder = dir.File("closed");
    fs::create_directory(folder);
    const std::string path = folder + "/bank.lay";
    WriteFile(path, "old contents");
    // Replacing the file by a rename would change its inode; the same number afterwards means it
    // was written in place.
    const ino_t inode = Lstat(path).st_ino;
    // With no write permission on the folder, entries cannot be added, renamed or removed, but the
    // file in it can still be opened for writing.
    chmod(folder.c_str(), 0555);
    RecordingPrompts prompts;
    ScopedPrompts scope(prompts);
    const bool ok = WriteFileAtomically(path, "new");
    // Opened again before the assertion, which would return from the test and leave the folder
    // closed.
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(ok);
    // Also checks the truncation: without it the shorter text would leave "new contents".
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Lstat(path).st_ino, inode);
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Cannot create a file in the folder of " + path +
                                       ": writing it in place, which is not atomic"});
    // A new file there still cannot be made.
    chmod(folder.c_str(), 0555);
    // Writing in place needs a file that exists already, so here there is nothing to fall back on.
    EXPECT_FALSE(WriteFileAtomically(folder + "/other.lay", "x"));
    chmod(folder.c_str(), 0755);
}

TEST(AtomicFile, SameFileSeesThroughLinksAndSpellings) {
    TempFolder dir;
    WriteFile(dir.File("a.mid"), "a");
    WriteFile(dir.File("b.mid"), "b");
    fs::create_symlink("a.mid", dir.File("link.mid"));
    fs::create_hard_link(dir.File("a.mid"), dir.File("hard.mid"));
    EXPECT_TRUE(SameFile(dir.File("a.mid"), dir.File("link.mid")));
    EXPECT_TRUE(SameFile(dir.File("a.mid"), dir.File("hard.mid")));
    EXPECT_TRUE(SameFile(dir.File("a.mid"), dir.Path() + "/./a.mid"));
    EXPECT_FALSE(SameFile(dir.File("a.mid"), dir.File("b.mid")));
    EXPECT_FALSE(SameFile(dir.File("a.mid"), dir.File("missing.mid")));
    // Equal spellings are not enough: with no file there, nothing can be the same.
    EXPECT_FALSE(SameFile(dir.File("missing.mid"), dir.File("missing.mid")));
}

} // namespace
} // namespace hx
