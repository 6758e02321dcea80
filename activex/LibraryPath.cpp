/*
 * Locates the loaded control code on disk: LibraryFilePath asks the dynamic loader which file
 * holds its own function, and LibraryFolder trims that path to a folder, falling back to
 * /proc/self/exe and finally to "/".
 */
#include "activex/LibraryPath.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

std::string FolderOf(const std::filesystem::path& file) {
    std::string folder = file.parent_path().string();
    // For "/opt/x/lib.so" this gives "/opt/x/"; a bare file name has an empty parent and gives
    // "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string LibraryFilePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFilePath), &info) == 0 || info.dli_fname == nullptr ||
        *info.dli_fname == '\0')
        return "";
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, error);
    return error ? "" : path.lexically_normal().string();
}

std::string LibraryFolder() {
    const std::string library = LibraryFilePath();
    if (!library.empty()) return FolderOf(library);
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? "/" : FolderOf(exe);
}
