#pragma once
// Registers a built control library as its installer would: loads it and
// runs its DllRegisterServer, which writes the class registration into the
// registry of this process ($OVIS_REGISTRY_DIR).
#include <string>

namespace ovtest {

// True on success. The library stays loaded, so a later dlopen of the same
// file by the suite finds it.
bool registerControlLibrary(const std::string& path, std::string* error = nullptr);

}  // namespace ovtest
