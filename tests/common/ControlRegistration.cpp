/*
 * Registers a control library the way an installer does: it loads the file with RTLD_NOW and
 * RTLD_LOCAL, looks up DllRegisterServer and calls it. Each failure sets the reason in error when
 * one is given and returns false. The handle is never closed.
 */
#include "tests/common/ControlRegistration.h"

#include <dlfcn.h>

#include "activex/IOrvexX.h"

namespace ovtest {

bool registerControlLibrary(const std::string& path, std::string* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        if (error != nullptr) *error = dlerror();
        return false;
    }
    auto registerServer = reinterpret_cast<DllRegisterServerFunc>(dlsym(library, "DllRegisterServer"));
    if (registerServer == nullptr) {
        if (error != nullptr) *error = path + " has no DllRegisterServer";
        return false;
    }
    if (registerServer() != S_OK) {
        if (error != nullptr) *error = "DllRegisterServer failed";
        return false;
    }
    return true;
}

}  // namespace ovtest
