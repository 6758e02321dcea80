#pragma once
// The user's connection settings and the modem reading preferences of each
// product family, kept in the registry (per user); the calibration switch
// comes from the machine key.
#include <QString>
#include <array>
#include <memory>

namespace platform {
class Registry;
}
class TApplicationVariables;

class TModemPreferences {
public:
    // Loads from the user key + subKey ("\Modem_KT25"), creating the key.
    explicit TModemPreferences(const QString& subKey);

    bool Save();
    // True when the frame number in decimal is one of the entries of
    // SelectedFrames (separated by ";" or blanks).
    bool IsFrameSelected(int frameNumber) const;

    const QString SubKey;
    bool KeepCall = false;
    int KeepTime = 10;
    bool SetDatetime = true;
    int NextCallOfset = 43200;
    QString SelectedFrames = QStringLiteral("0");
};

class TUserPreferences {
public:
    static constexpr int ModemFamilyCount = 5;

    explicit TUserPreferences(TApplicationVariables* variables);
    TUserPreferences(const TUserPreferences&) = delete;
    TUserPreferences& operator=(const TUserPreferences&) = delete;

    // The calibration switch, the connection settings and the five modem
    // preference objects (created also when the user key cannot be opened).
    bool Load();
    void LoadCalib();
    bool Save();
    bool OpenKey(platform::Registry& registry);

    TApplicationVariables* const Variables;
    int COMPort = 1;
    int DTR = 1;
    int RTS = 1;
    bool USB = false;
    int ConnectionType = 0;  // 0 M-Bus repeater, 1 optical plug
    int PrimaryAddress = 254;
    bool Calib = false;
    // Families KT Wave 2, KT21, KT25, static water meter, KT400 (product types 0, 1, 2, 5, 6).
    std::array<std::unique_ptr<TModemPreferences>, ModemFamilyCount> ModemPreferences;
};
