// Registers a built control library in the registry of $OVIS_REGISTRY_DIR,
// as an installer would.
//
//   register_control LIBRARY
#include <cstdio>
#include <string>

#include "tests/common/ControlRegistration.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: register_control LIBRARY\n");
        return 2;
    }
    std::string error;
    if (!ovtest::registerControlLibrary(argv[1], &error)) {
        std::fprintf(stderr, "register_control: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
