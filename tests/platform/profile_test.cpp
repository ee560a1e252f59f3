/*
 * Exercises settings kept in an ini file by section and key: defaults for what is missing or
 * malformed, writes that leave other entries alone, and failures that are reported. Each test
 * works in its own temporary folder, and values written by one Profile are read back through a new
 * one, so they have to come from disk. One test redirects the configuration folder through the
 * environment.
 */
#include "platform/profile.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {
namespace {

TEST(Profile, MissingFileGivesDefaults) {
    test::TempFolder dir;
    Profile p = Profile::AtPath(dir.File("none.ini"));
    EXPECT_EQ(p.GetInt("Constants", "OutputSampleRate", 44100), 44100);
    EXPECT_EQ(p.GetString("Defaults", "OutPath", "x"), "x");
    EXPECT_FALSE(p.Has("Constants", "OutputSampleRate"));
}

TEST(Profile, RoundTripKeepsOtherSectionsAndKeys) {
    test::TempFolder dir;
    std::string path = dir.File("Hx.ini");
    test::WriteFile(path,
                    "[Recent File List]\nFile1=/music/a.mid\n\n[Constants]\nGranularity=44\n");
    {
        Profile p = Profile::AtPath(path);
        ASSERT_TRUE(p.WriteInt("Constants", "AttenuatorDB", -6));
        ASSERT_TRUE(p.WriteString("Defaults", "OutPath", "/tmp/out path.wav"));
    }
    Profile q = Profile::AtPath(path);
    EXPECT_EQ(q.GetInt("Constants", "AttenuatorDB", 12), -6);
    EXPECT_EQ(q.GetInt("Constants", "Granularity", 0), 44);
    EXPECT_EQ(q.GetString("Defaults", "OutPath", ""), "/tmp/out path.wav");
    EXPECT_EQ(q.GetString("Recent File List", "File1", ""), "/music/a.mid");
}

TEST(Profile, BadNumbersGiveTheDefault) {
    test::TempFolder dir;
    std::string path = dir.File("p.ini");
    test::WriteFile(path, "[S]\nempty=\nword=abc\ntrail=12x\nspace=1 2\nhuge=99999999999999999999\n"
                          "neg=-7\nplus=+8\n");
    Profile p = Profile::AtPath(path);
    // A number counts only if the whole value is one: "12x" and "1 2" are not cut down to 12 and
    // 1, and huge does not fit an int.
    for (const char* key : {"empty", "word", "trail", "space", "huge", "absent"})
        EXPECT_EQ(p.GetInt("S", key, 5), 5) << key;
    EXPECT_EQ(p.GetInt("S", "neg", 5), -7);
    EXPECT_EQ(p.GetInt("S", "plus", 5), 8);
}

TEST(Profile, NamedByProgramInConfigFolder) {
    test::TempFolder dir;
    std::string saved =
        std::getenv("HARMOLITH_CONFIG_DIR") ? std::getenv("HARMOLITH_CONFIG_DIR") : "";
    // Neither sub nor folder exists yet, so the write below has to make both.
    setenv("HARMOLITH_CONFIG_DIR", (dir.Path() + "/sub/folder").c_str(), 1);
    Profile p("Hx");
    EXPECT_EQ(p.Path(), dir.Path() + "/sub/folder/Hx.ini");
    EXPECT_TRUE(p.WriteInt("Constants", "StereoOut", 0));
    // The default is 1, so a 0 can only have come from the file.
    EXPECT_EQ(Profile("Hx").GetInt("Constants", "StereoOut", 1), 0);
    setenv("HARMOLITH_CONFIG_DIR", saved.c_str(), 1);
}

TEST(Profile, UnwritableFolderIsReported) {
    if (geteuid() == 0) GTEST_SKIP() << "root can write anywhere; permission test needs a user";
    test::TempFolder dir;
    std::string locked = dir.File("locked");
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    mkdir(locked.c_str(), 0500);
    Profile p = Profile::AtPath(locked + "/Hx.ini");
    EXPECT_FALSE(p.WriteInt("Constants", "Granularity", 10));
    EXPECT_NE(p.LastError().find("Hx.ini"), std::string::npos);
    chmod(locked.c_str(), 0700);
}

TEST(Profile, PathThroughAFileIsReported) {
    test::TempFolder dir;
    test::WriteFile(dir.File("plain"), "x");
    // plain is a regular file, so no folder can be made under that name; unlike the permission
    // test, this holds for root too.
    Profile p = Profile::AtPath(dir.File("plain") + "/Hx.ini");
    EXPECT_FALSE(p.WriteString("Defaults", "OutPath", "a"));
    EXPECT_FALSE(p.LastError().empty());
    EXPECT_EQ(test::ReadFile(dir.File("plain")), "x");
}

} // namespace
} // namespace hx
