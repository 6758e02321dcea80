// Test entry of the suite: offscreen windows, and a fresh registry, program
// folder and settings folder per process, set before QApplication exists (Qt's
// file dialogs keep their last folder in the settings folder: a dialog left in
// /proc by one test would make the next dialog read /proc/kmsg and hang).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "configuration_suite/SuiteWindows.h"
#include "tests/suite/common/XServerRig.h"

namespace {

std::string MakeTempFolder(const char* pattern) {
    std::string dir = (std::filesystem::temp_directory_path() / pattern).string();
    if (mkdtemp(dir.data()) == nullptr) return {};
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string registry = MakeTempFolder("ovis-registry-XXXXXX");
    const std::string program = MakeTempFolder("ovis-program-XXXXXX");
    const std::string settings = MakeTempFolder("ovis-settings-XXXXXX");
    if (registry.empty() || program.empty() || settings.empty()) return 2;
    setenv("OVIS_REGISTRY_DIR", registry.c_str(), 1);
    setenv("OVIS_PROGRAM_DIR", program.c_str(), 1);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    // A test run again on an X server of its own keeps the X platform.
    setenv("QT_QPA_PLATFORM", OnOwnXServer() ? "xcb" : "offscreen", 1);
    // Chromium refuses its sandbox to root (CI containers).
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    testing::InitGoogleTest(&argc, argv);
    RegisterSuiteWindows();
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(registry, ignored);
    std::filesystem::remove_all(program, ignored);
    std::filesystem::remove_all(settings, ignored);
    return result;
}
