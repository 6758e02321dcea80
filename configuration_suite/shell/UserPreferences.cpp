/*
 * Reads and writes the preferences through platform::Registry. Connection settings live under the
 * user key, each modem family has a subkey under it, and the calibration switch is read from the
 * machine key. Every integer read goes through ReadInteger, so a missing, wrongly typed or
 * rejected value leaves the default in place instead of failing. Load has to run before Save,
 * since Save returns false while any modem preference object is still null. Saves stop at the
 * first failed write and return false, with earlier values already stored.
 */
#include "configuration_suite/shell/UserPreferences.h"

#include <QRegularExpression>

#include "configuration_suite/shell/AdvLog.h"
#include "platform/Registry.h"

namespace {

const std::string UserKey = "\\Software\\Belvion\\OvisConfigurationSuite";
const std::string CalibKey = "\\Software\\Belvion\\OVISCalib";
// Index i names the subkey of ModemPreferences[i], so the two orders must stay the same.
const std::array<const char*, TUserPreferences::ModemFamilyCount> ModemSubKeys{
    "\\Modem_KTWave2", "\\Modem_KT21", "\\Modem_KT25", "\\Modem_KTWM", "\\Modem_KT400"};

// The integer value, or the default when missing, of another type or not accepted.
template <typename Accept>
int ReadInteger(const platform::Registry& registry, const std::string& name, int defaultValue, Accept accept) {
    int32_t value = 0;
    // The default is returned both when the read fails and when accept rejects the stored value;
    // for example, a stored COMPort of 25 fails the 1..19 test and gives 1.
    if (registry.readInteger(name, value) != platform::RegistryRead::Ok || !accept(value)) return defaultValue;
    return value;
}

int ReadInteger(const platform::Registry& registry, const std::string& name, int defaultValue) {
    return ReadInteger(registry, name, defaultValue, [](int) { return true; });
}

// Booleans are stored as the integers 0 and 1.
bool ReadBool(const platform::Registry& registry, const std::string& name, bool defaultValue) {
    // A stored 2 is rejected and the default kept, rather than being read as true.
    return ReadInteger(registry, name, defaultValue ? 1 : 0, [](int v) { return v == 0 || v == 1; }) != 0;
}

bool IsSwitch(int value) {
    return value == 0 || value == 1;
}

}  // namespace

TModemPreferences::TModemPreferences(const QString& subKey) : SubKey(subKey) {
    Log(AdvLog, LogCategory::Functions, "TModemPreferences constructor, ModemSubkey=" + subKey.toStdString());
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    // Opened with the create flag, so the subkey exists afterwards; if opening fails, every field
    // keeps its initialiser.
    if (registry.openKey(UserKey + subKey.toStdString(), true)) {
        KeepTime = ReadInteger(registry, "KeepTime", KeepTime);
        NextCallOfset = ReadInteger(registry, "NextCallOfset", NextCallOfset);
        KeepCall = ReadBool(registry, "KeepCall", KeepCall);
        std::string frames;
        // Replaced only when the string read succeeds; otherwise SelectedFrames stays "0".
        if (registry.readString("SelectedFrames", frames) == platform::RegistryRead::Ok)
            SelectedFrames = QString::fromStdString(frames);
        SetDatetime = ReadBool(registry, "SetDatetime", SetDatetime);
    }
    Log(AdvLog, LogCategory::Functions, "TModemPreferences constructor end");
}

bool TModemPreferences::Save() {
    Log(AdvLog, LogCategory::Functions, "TModemPreferences::Save()");
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    // && stops at the first failed write, so the values after it are not written while the ones
    // before it already are.
    const bool saved = registry.openKey(UserKey + SubKey.toStdString(), true) &&
                       registry.writeInteger("KeepTime", KeepTime) &&
                       registry.writeInteger("NextCallOfset", NextCallOfset) &&
                       registry.writeInteger("KeepCall", KeepCall ? 1 : 0) &&
                       registry.writeInteger("SetDatetime", SetDatetime ? 1 : 0) &&
                       registry.writeString("SelectedFrames", SelectedFrames.toStdString());
    Log(AdvLog, LogCategory::Functions,
        saved ? "TModemPreferences::Save() returns true" : "TModemPreferences::Save() returns false");
    return saved;
}

bool TModemPreferences::IsFrameSelected(int frameNumber) const {
    // Built once and shared by all calls. For "0; 3 12" the entries are 0, 3 and 12, so frame 3 is
    // selected but frame 1 is not, because entries are compared whole.
    static const QRegularExpression separators(QStringLiteral("[;\\s]"));
    return SelectedFrames.split(separators, Qt::SkipEmptyParts).contains(QString::number(frameNumber));
}

TUserPreferences::TUserPreferences(TApplicationVariables* variables) : Variables(variables) {}

bool TUserPreferences::Load() {
    LoadCalib();
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    const bool opened = OpenKey(registry);
    if (opened) {
        COMPort = ReadInteger(registry, "COMPort", 1, [](int v) { return v >= 1 && v <= 19; });
        // Accepts 0..250 or 254; a stored 253, say, falls back to 254.
        PrimaryAddress = ReadInteger(registry, "PrimaryAddress", 254,
                                     [](int v) { return (v >= 0 && v <= 250) || v == 254; });
        // DTR and RTS stay ints but accept only 0 or 1, with 1 as the default.
        DTR = ReadInteger(registry, "DTR", 1, IsSwitch);
        RTS = ReadInteger(registry, "RTS", 1, IsSwitch);
        USB = ReadBool(registry, "USB", false);
        // IsSwitch also limits the connection type to 0 (repeater) or 1 (optical plug).
        ConnectionType = ReadInteger(registry, "ConnectionType", 0, IsSwitch);
    }
    // The modem call reception needs all five, so they exist with their
    // defaults even when the user key cannot be opened.
    for (int i = 0; i < ModemFamilyCount; ++i)
        ModemPreferences[i] = std::make_unique<TModemPreferences>(QString::fromLatin1(ModemSubKeys[i]));
    // Each call to Load replaces all five modem objects, and each one reads its subkey again.
    return opened;
}

void TUserPreferences::LoadCalib() {
    platform::Registry registry(platform::RegistryRoot::LocalMachine);
    // Opened without the create flag, so the machine key is only read; when it is missing, Calib
    // keeps its current value.
    if (registry.openKey(CalibKey, false)) Calib = ReadBool(registry, "Calib", false);
}

bool TUserPreferences::Save() {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    if (!OpenKey(registry)) return false;
    if (!(registry.writeInteger("COMPort", COMPort) && registry.writeInteger("PrimaryAddress", PrimaryAddress) &&
          registry.writeInteger("DTR", DTR) && registry.writeInteger("RTS", RTS) &&
          registry.writeInteger("ConnectionType", ConnectionType) && registry.writeInteger("USB", USB ? 1 : 0) &&
          registry.writeInteger("Calib", Calib ? 1 : 0)))
        return false;
    for (const auto& modem : ModemPreferences)
        if (modem == nullptr || !modem->Save()) return false;
    return true;
}

bool TUserPreferences::OpenKey(platform::Registry& registry) {
    // The create flag makes the user key exist after a successful open.
    return registry.openKey(UserKey, true);
}
