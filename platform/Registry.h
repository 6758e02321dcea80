#pragma once
// A registry of keys holding typed values (text and 32-bit integers), kept in
// files of one folder: $OVIS_REGISTRY_DIR, else the user's config folder
// ($XDG_CONFIG_HOME or ~/.config) + "/ovis-registry". Every change locks the
// root's file, rewrites it to a temporary file and renames it, so two
// processes writing at once lose nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot, Users };

// Root names as the Windows texts, for settings that name their root.
std::optional<RegistryRoot> registryRootFromName(const std::string& name);  // "HKEY_CURRENT_USER", ..., "HKEY_USERS"

enum class RegistryRead { Ok, Missing, WrongType };

// The folder holding the registry files.
std::string registryDirectory();

class Registry {
public:
    explicit Registry(RegistryRoot root = RegistryRoot::CurrentUser);

    RegistryRoot root() const { return root_; }
    // Key paths use "\" between names, with or without a leading "\"; names
    // compare without case.
    bool openKey(const std::string& key, bool canCreate);
    void closeKey();
    const std::string& currentKey() const { return key_; }
    bool keyExists(const std::string& key) const;
    // Deletes a key with its sub-keys and values.
    bool deleteKey(const std::string& key);

    // Values of the open key.
    bool valueExists(const std::string& name) const;
    RegistryRead readString(const std::string& name, std::string& value) const;
    RegistryRead readInteger(const std::string& name, int32_t& value) const;
    bool writeString(const std::string& name, const std::string& value);
    bool writeInteger(const std::string& name, int32_t value);
    bool deleteValue(const std::string& name);
    std::vector<std::string> valueNames() const;
    std::vector<std::string> subKeyNames() const;

private:
    RegistryRoot root_;
    std::string key_;
    bool open_ = false;
};

}  // namespace platform
