#pragma once
// A fresh private folder for a test: made under the system's temporary
// folder, removed with everything in it when the object goes.
#include <filesystem>
#include <string>

namespace ovtest {

class TempFolder {
public:
    // Makes "<temp>/<prefix>XXXXXX"; throws std::runtime_error when it can't.
    explicit TempFolder(const std::string& prefix = "ovis-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path with a trailing '/', as folder settings of the product want it.
    std::string slashed() const { return path_.string() + "/"; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes `text` byte for byte into the file `name`; returns its path.
    std::string write(const std::string& name, const std::string& text) const;
    // The content of the file `name` (empty when there is none).
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace ovtest
