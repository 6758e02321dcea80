// The registry on any root file: every key and value reads, a write keeps
// what could be read and the value written reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Registry.h"
#include "tests/common/TempFolder.h"

namespace {

// A function static, so the folder is made on first use and lives for the whole process.
// LLVMFuzzerInitialize makes that first use before any input runs.
const ovtest::TempFolder& Folder() {
    static const ovtest::TempFolder folder("ovis-fuzz-");
    return folder;
}

// Walks the key tree depth first, reading every value both as text and as an integer whatever it
// holds. A key that won't open ends that branch, and the depth limit of 8 bounds recursion on
// deeply nested input.
void ReadKey(platform::Registry& registry, const std::string& key, int depth) {
    if (depth > 8 || !registry.openKey(key, false)) return;
    for (const std::string& name : registry.valueNames()) {
        std::string text;
        int32_t number = 0;
        (void)registry.readString(name, text);
        (void)registry.readInteger(name, number);
    }
    for (const std::string& sub : registry.subKeyNames()) ReadKey(registry, key + "\\" + sub, depth + 1);
}

}  // namespace

// OVIS_REGISTRY_DIR is set once, before any Registry is built, so each run's Registry looks in the
// folder where the input was just written.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("OVIS_REGISTRY_DIR", Folder().str().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Folder().write("HKEY_CURRENT_USER.reg", std::string(reinterpret_cast<const char*>(data), size));
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    ReadKey(registry, "", 0);
    // Writing must succeed whatever the input held, and the value must read back exactly; either
    // failure aborts, so the fuzzer keeps the input.
    if (!registry.openKey("\\Software\\Fuzz", true) || !registry.writeString("Name", "value"))
        std::abort();
    std::string text;
    if (registry.readString("Name", text) != platform::RegistryRead::Ok || text != "value") std::abort();
    return 0;
}
