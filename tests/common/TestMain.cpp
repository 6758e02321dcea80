// Test entry: every test program keeps its registry in a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string dir = (std::filesystem::temp_directory_path() / "ovis-registry-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return 2;
    setenv("OVIS_REGISTRY_DIR", dir.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}
