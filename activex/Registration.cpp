/*
 * Writes, removes and reads back the control's class registration under the classes root of the
 * platform registry layer. RegisterOrvexX builds a table of key, value-name and data triples from
 * the class id, the ProgID and the type library's GUID, then writes them in table order and stops
 * at the first failure. UnregisterOrvexX deletes the three top-level keys, and RegisteredProgId
 * reads the ProgID value back from the class key. Each function makes its own Registry object, so
 * calls share no state.
 */
#include "activex/Registration.h"

#include <cstdio>
#include <vector>

#include "activex/IOrvexX.h"
#include "activex/device/Orvex.h"
#include "platform/Registry.h"

namespace {

// Fixed data of the registered values; kVersion also names the type library's version subkey.
constexpr const char* kDescription = "OrvexX Contrôle";
constexpr const char* kTypeLibraryHelp = "OrvexX1 (bibliothèque)";
constexpr const char* kVersion = "1.0";
constexpr const char* kMiscStatus = "131473";
constexpr int kBitmapResource = 1;
constexpr const char* kVerb = "Properties,0,2";

// Formats a GUID in the braced registry form: 32 hex digits, four dashes and two braces make 38
// characters, which fit the 40-character buffer with the terminator.
std::string GuidText(const GUID& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// ClassKey appends OrvexXClassId as given, while TypeLibKey formats the library GUID itself;
// registration and removal both build their paths through these two, so the paths match.
std::string ClassKey() { return std::string("CLSID\\") + OrvexXClassId; }
std::string TypeLibKey() { return "TypeLib\\" + GuidText(LIBID_OrvexX1); }

struct TRegistryEntry {
    std::string key;
    std::string name;
    std::string data;
};

}  // namespace

bool RegisterOrvexX(const std::string& libraryPath) {
    const std::string cls = ClassKey();
    // The Control and Verb keys are listed with empty data, so they are opened and given an empty
    // value like every other entry.
    const std::vector<TRegistryEntry> entries = {
        {cls, "", kDescription},
        {cls + "\\InprocServer32", "", libraryPath},
        {cls + "\\InprocServer32", "ThreadingModel", "Free"},
        {OrvexXProgId, "", kDescription},
        {std::string(OrvexXProgId) + "\\CLSID", "", OrvexXClassId},
        {cls + "\\ProgID", "", OrvexXProgId},
        {cls + "\\Version", "", kVersion},
        {cls + "\\Typelib", "", GuidText(LIBID_OrvexX1)},
        {cls + "\\MiscStatus", "", "0"},
        {cls + "\\MiscStatus\\1", "", kMiscStatus},
        {cls + "\\ToolboxBitmap32", "", libraryPath + "," + std::to_string(kBitmapResource)},
        {cls + "\\Control", "", ""},
        {cls + "\\Verb", "", ""},
        {cls + "\\Verb\\0", "", kVerb},
        {TypeLibKey() + "\\" + kVersion, "", kTypeLibraryHelp},
        {TypeLibKey() + "\\" + kVersion + "\\0\\linux", "", libraryPath},
    };
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    for (const TRegistryEntry& e : entries) {
        // On the first key that can't be opened or value that can't be written, the function
        // returns false at once, and the entries already written stay in place.
        if (!registry.openKey(e.key, true) || !registry.writeString(e.name, e.data)) return false;
    }
    registry.closeKey();
    return true;
}

bool UnregisterOrvexX() {
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    // Only the class key's deletion decides the result; failures for the ProgID or type-library
    // key are ignored.
    const bool removed = registry.deleteKey(ClassKey());
    registry.deleteKey(OrvexXProgId);
    registry.deleteKey(TypeLibKey());
    return removed;
}

std::string RegisteredProgId() {
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    std::string progId;
    // A missing ProgID key and an unreadable value both give the empty string, so callers can't
    // tell them apart.
    if (!registry.openKey(ClassKey() + "\\ProgID", false) ||
        registry.readString("", progId) != platform::RegistryRead::Ok)
        return "";
    return progId;
}
