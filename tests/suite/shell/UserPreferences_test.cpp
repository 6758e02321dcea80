/*
 * Tests how user preferences are loaded from and saved to the registry. On first start, loading
 * writes the defaults and one subkey per modem family, and values round-trip through a save and a
 * fresh load. Out-of-range or wrongly typed values read as defaults, the calibration flag is read
 * from the machine key, and frame selections match whole entries. Each test starts and ends with
 * both keys deleted, so no state leaks between tests.
 */
#include "configuration_suite/shell/UserPreferences.h"

#include <gtest/gtest.h>

#include "platform/Registry.h"

namespace {

const std::string UserKey = "\\Software\\Belvion\\OvisConfigurationSuite";
// Subkey names in the order the preferences index their modem families.
const char* const ModemKeys[] = {"Modem_KTWave2", "Modem_KT21", "Modem_KT25", "Modem_KTWM", "Modem_KT400"};

// Each test starts from an empty registry.
class UserPreferencesTest : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        platform::Registry(platform::RegistryRoot::CurrentUser).deleteKey(UserKey);
        platform::Registry(platform::RegistryRoot::LocalMachine).deleteKey("\\Software\\Belvion\\OVISCalib");
    }

    // Opens the user key or one of its subkeys, creating it if needed, so a test can plant values
    // before Load.
    static platform::Registry UserRegistry(const std::string& subKey = {}) {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        EXPECT_TRUE(registry.openKey(UserKey + subKey, true));
        return registry;
    }
};

TEST_F(UserPreferencesTest, FirstStartCreatesTheKeysWithDefaults) {
    TUserPreferences preferences(nullptr);
    // Load on an empty registry succeeds and yields the defaults checked below.
    EXPECT_TRUE(preferences.Load());
    EXPECT_EQ(preferences.COMPort, 1);
    EXPECT_EQ(preferences.DTR, 1);
    EXPECT_EQ(preferences.RTS, 1);
    EXPECT_FALSE(preferences.USB);
    EXPECT_EQ(preferences.ConnectionType, 0);
    EXPECT_EQ(preferences.PrimaryAddress, 254);
    EXPECT_FALSE(preferences.Calib);

    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(UserKey, false));
    auto subKeys = registry.subKeyNames();
    for (const char* name : ModemKeys)
        EXPECT_NE(std::find(subKeys.begin(), subKeys.end(), name), subKeys.end()) << name;
    for (int i = 0; i < TUserPreferences::ModemFamilyCount; ++i) {
        const TModemPreferences& modem = *preferences.ModemPreferences[i];
        // Each family's SubKey is its name with a leading backslash, in the same order as
        // ModemKeys.
        EXPECT_EQ(modem.SubKey, QStringLiteral("\\") + QString::fromLatin1(ModemKeys[i]));
        EXPECT_EQ(modem.KeepTime, 10);
        EXPECT_EQ(modem.NextCallOfset, 43200);
        EXPECT_FALSE(modem.KeepCall);
        EXPECT_EQ(modem.SelectedFrames, QStringLiteral("0"));
        EXPECT_TRUE(modem.SetDatetime);
    }
}

TEST_F(UserPreferencesTest, SaveThenLoadRoundTrips) {
    {
        TUserPreferences preferences(nullptr);
        preferences.Load();
        preferences.COMPort = 19;
        preferences.DTR = 0;
        preferences.RTS = 0;
        preferences.USB = true;
        preferences.ConnectionType = 1;
        preferences.PrimaryAddress = 0;
        // Only the third family is changed, and the check on the first family afterwards shows
        // each family is stored apart.
        preferences.ModemPreferences[2]->KeepCall = true;
        preferences.ModemPreferences[2]->KeepTime = 25;
        preferences.ModemPreferences[2]->NextCallOfset = 60;
        preferences.ModemPreferences[2]->SetDatetime = false;
        preferences.ModemPreferences[2]->SelectedFrames = QStringLiteral("1;7;20");
        EXPECT_TRUE(preferences.Save());
    }
    TUserPreferences preferences(nullptr);
    EXPECT_TRUE(preferences.Load());
    EXPECT_EQ(preferences.COMPort, 19);
    EXPECT_EQ(preferences.DTR, 0);
    EXPECT_EQ(preferences.RTS, 0);
    EXPECT_TRUE(preferences.USB);
    EXPECT_EQ(preferences.ConnectionType, 1);
    EXPECT_EQ(preferences.PrimaryAddress, 0);
    const TModemPreferences& kt25 = *preferences.ModemPreferences[2];
    EXPECT_TRUE(kt25.KeepCall);
    EXPECT_EQ(kt25.KeepTime, 25);
    EXPECT_EQ(kt25.NextCallOfset, 60);
    EXPECT_FALSE(kt25.SetDatetime);
    EXPECT_EQ(kt25.SelectedFrames, QStringLiteral("1;7;20"));
    EXPECT_EQ(preferences.ModemPreferences[0]->SelectedFrames, QStringLiteral("0"));
}

TEST_F(UserPreferencesTest, WrongTypesAndOutOfRangeValuesReadAsDefaults) {
    const struct {
        const char* name;
        int value;
    } badIntegers[] = {{"COMPort", 0}, {"COMPort", 20}, {"DTR", 2}, {"RTS", -1},
                       {"ConnectionType", 2}, {"PrimaryAddress", 251}, {"PrimaryAddress", 255}, {"USB", 7}};
    // The registry is cleared for each case so every bad value is tested alone. COMPort 0 and 20
    // fall back while 1 and 19 are kept; PrimaryAddress 251 and 255 fall back while 0 and 254 are
    // kept.
    for (const auto& bad : badIntegers) {
        Clear();
        UserRegistry().writeInteger(bad.name, bad.value);
        TUserPreferences preferences(nullptr);
        preferences.Load();
        EXPECT_EQ(preferences.COMPort, 1) << bad.name << bad.value;
        EXPECT_EQ(preferences.DTR, 1) << bad.name << bad.value;
        EXPECT_EQ(preferences.RTS, 1) << bad.name << bad.value;
        EXPECT_EQ(preferences.ConnectionType, 0) << bad.name << bad.value;
        EXPECT_EQ(preferences.PrimaryAddress, 254) << bad.name << bad.value;
        EXPECT_FALSE(preferences.USB) << bad.name << bad.value;
    }
    Clear();
    // A value of the wrong type is not converted: the string "3" does not become COMPort 3, and an
    // integer does not become a frame list.
    UserRegistry().writeString("COMPort", "3");
    UserRegistry("\\Modem_KT21").writeString("KeepTime", "30");
    UserRegistry("\\Modem_KT21").writeInteger("SelectedFrames", 5);
    TUserPreferences preferences(nullptr);
    preferences.Load();
    EXPECT_EQ(preferences.COMPort, 1);
    EXPECT_EQ(preferences.ModemPreferences[1]->KeepTime, 10);
    EXPECT_EQ(preferences.ModemPreferences[1]->SelectedFrames, QStringLiteral("0"));
}

TEST_F(UserPreferencesTest, CalibComesFromTheMachineKeyOnly) {
    // A Calib value in the user key is ignored on load.
    UserRegistry().writeInteger("Calib", 1);
    {
        TUserPreferences preferences(nullptr);
        preferences.Load();
        EXPECT_FALSE(preferences.Calib);
    }
    platform::Registry machine(platform::RegistryRoot::LocalMachine);
    ASSERT_TRUE(machine.openKey("\\Software\\Belvion\\OVISCalib", true));
    machine.writeInteger("Calib", 1);
    TUserPreferences preferences(nullptr);
    preferences.Load();
    EXPECT_TRUE(preferences.Calib);
    // Saved to the user key all the same.
    preferences.Calib = false;
    // Save writes Calib to the user key even though Load reads it only from the machine key.
    EXPECT_TRUE(preferences.Save());
    int32_t value = -1;
    EXPECT_EQ(UserRegistry().readInteger("Calib", value), platform::RegistryRead::Ok);
    EXPECT_EQ(value, 0);
}

TEST_F(UserPreferencesTest, FrameSelection) {
    TModemPreferences modem(QStringLiteral("\\Modem_KT25"));
    const struct {
        const char* frames;
        int frame;
        bool selected;
    } cases[] = {{"0;5;20", 0, true}, {"0;5;20", 5, true}, {"0;5;20", 20, true}, {"0;5;20", 2, false},
                 {"", 0, false},      {"07", 7, false},    {"7", 7, true},       {"1 7;9", 7, true},
                 {"1; 9", 9, true},   {"17", 1, false}};
    // Matching is by whole entry: "07" does not select 7 and "17" does not select 1. "1 7;9"
    // selects 7 and "1; 9" selects 9, so spaces also bound an entry. An empty list selects
    // nothing, not even 0.
    for (const auto& c : cases) {
        modem.SelectedFrames = QString::fromLatin1(c.frames);
        EXPECT_EQ(modem.IsFrameSelected(c.frame), c.selected) << c.frames << " " << c.frame;
    }
}

}  // namespace
