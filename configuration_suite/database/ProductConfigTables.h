#pragma once
// The configuration row objects: values read from a product, written to it,
// and the user's named templates. They share the columns of the base.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "configuration_suite/database/OVISTable.h"
#include "mbus/FormatSettings.h"

class TOVISQueryBuilder;

class TProductConfigTable : public TOVISTable {
public:
    // Adds the shared columns to Query; runs nothing.
    bool Insert(MYSQL* mysql) override;

    std::string Prefix;
    TOVISQueryBuilder* Query = nullptr;
    int Application = 0;
    int Position = 0;
    int EnergyUnit = 0;
    int Baudrate1 = 0;
    int Baudrate2 = 0;
    int WM1PulseWeight = 0;
    int WM2PulseWeight = 0;
    int PeakIntegTime = 0;
    int KT20Emulation = 0;
    int EnergyDecimals = 0;
    int VolumeDecimals = 0;
    bool Bonus = false;
    int HydraulicNumber = 0;
    int CoolingTh = 0;
    int InputPulseWeight = 0;
    int FDiv = 0;
    int TariffMode1 = 0;
    int TariffMode2 = 0;
    float TariffValue1 = 0;
    float TariffValue2 = 0;
    bool Hydrometer = false;
    uint8_t Sanitary = 0;
    float SanitaryValue = 0;
    int DTConfig = 0;
    int DisplayON = 0;
    float SanitarySummerValue = 0;

protected:
    explicit TProductConfigTable(const std::string& prefix) : Prefix(prefix) {}
};

// Values read from (IUConfigsRead) or written to (IUConfigsWrite) a product
// for one configuration entry. Only Insert runs; the others answer false.
class TIUConfigsEntryTable : public TProductConfigTable {
public:
    // Stores the new ID.
    bool Insert(MYSQL* mysql) override;
    bool FindPrimary(MYSQL* mysql) override;
    bool Update(MYSQL* mysql) override;
    bool Delete(MYSQL* mysql) override;

    // Padded with '0' or cut to exactly 8 characters.
    void SetSecondaryAddress(const std::string& address);

    std::string SecondaryAddress;
    int ID = 0;
    uint32_t Config = 0;
    TDateTime Date = 0;
    int PrimaryAddress = 0;
    int FreqT = 0;
    int FreqQus = 0;
    int FreqVSon = 0;
    int FreqSigAmp = 0;
    TDateTime DateTime = 0;
    std::array<float, 12> Tvirtual{};

protected:
    TIUConfigsEntryTable(const std::string& table, const std::string& prefix, const std::string& insertLogLine)
        : TProductConfigTable(prefix), table_(table), insertLogLine_(insertLogLine) {}

private:
    std::string table_;
    std::string insertLogLine_;
};

class TIUConfigsReadTable : public TIUConfigsEntryTable {
public:
    TIUConfigsReadTable() : TIUConfigsEntryTable("IUConfigsRead", "CONFIGREAD_", "TIUConfigsReadTable::Insert") {}
};

class TIUConfigsWriteTable : public TIUConfigsEntryTable {
public:
    TIUConfigsWriteTable()
        : TIUConfigsEntryTable("IUConfigsWrite", "CONFIGWRITE_", "TIUConfigsWriteTable::Insert()") {}
};

// A named configuration template; ID is the key of every operation.
class TUserConfigsTable : public TProductConfigTable {
public:
    TUserConfigsTable() : TProductConfigTable("USERCONFIG_") {}

    // Stores the new ID.
    bool Insert(MYSQL* mysql) override;
    bool FindPrimary(MYSQL* mysql) override;
    bool Update(MYSQL* mysql) override;
    bool Delete(MYSQL* mysql) override;

    int ID = 0;
    std::string Name;
    TDateTime CreationDate = 0;
    int FreqType = 0;
    // The sticker template files, one per line.
    std::string StickerTemplates;
    std::array<float, 12> Tvirtual{};
    // Column suffixes stored as NULL: settings the model that saved the
    // template does not hold ("Tvirtual" stands for the twelve). FindPrimary
    // fills it from the NULL columns.
    std::set<std::string> Absent;
    bool Holds(const std::string& suffix) const { return !Absent.contains(suffix); }

private:
    bool Write(MYSQL* mysql, bool insert);
};
