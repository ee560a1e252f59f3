// Every test program starts here: settings go to a fresh temporary folder, so no test
// reads or writes the user's own, and audio goes to the fast null backend unless a test
// chooses another.
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    hx::test::TempFolder config;
    setenv("HARMOLITH_CONFIG_DIR", config.Path().c_str(), 1);
    setenv("HARMOLITH_AUDIO", "null:fast", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
