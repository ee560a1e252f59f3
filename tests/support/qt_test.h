// What every window test shares: one QApplication on the offscreen platform, a fresh
// settings folder per test and recorded prompts (no message box ever blocks).
#pragma once

#include "temp_folder.h"

#include "platform/prompts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace hx::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class QtTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        const char* old = std::getenv("HARMOLITH_CONFIG_DIR");
        oldConfig_ = old ? old : "";
        setenv("HARMOLITH_CONFIG_DIR", config_.Path().c_str(), 1);
    }
    void TearDown() override { setenv("HARMOLITH_CONFIG_DIR", oldConfig_.c_str(), 1); }

    TempFolder config_;
    TempFolder files_;
    RecordingPrompts prompts_;
    ScopedPrompts installed_{prompts_};

private:
    std::string oldConfig_;
};

} // namespace hx::test
