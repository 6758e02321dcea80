/*
 * Builds and runs the statements of the configuration rows. The shared columns are added by
 * TProductConfigTable::Insert, which only fills the builder that Query points at. Each derived
 * Insert or Write therefore makes a local TOVISQueryBuilder, points Query at it, calls the base,
 * clears Query, then adds its own columns and runs the statement. Column names are Prefix plus a
 * suffix, so one set of setting names serves the read, write and user tables. TUserConfigsTable
 * also tracks absent settings: Write stores them as NULL and FindPrimary rebuilds the set from
 * NULL columns.
 */
#include "configuration_suite/database/ProductConfigTables.h"

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/OVISQueryBuilder.h"
#include "configuration_suite/shell/AdvLog.h"

namespace {

// Columns are numbered 1 to 12, e.g. prefix "CONFIGREAD_" gives CONFIGREAD_Tvirtual1 to
// CONFIGREAD_Tvirtual12.
void AddTvirtual(TOVISQueryBuilder& query, const std::string& prefix, const std::array<float, 12>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        query.AddField(prefix + "Tvirtual" + std::to_string(i + 1), double{values[i]}, qvtFloat);
}

// The column's key in TUserConfigsTable::Absent: its suffix, the twelve
// virtual temperatures under one.
std::string AbsentKey(const std::string& suffix) {
    // E.g. "Tvirtual7" maps to "Tvirtual", while "Bonus" stays "Bonus".
    return suffix.starts_with("Tvirtual") ? std::string("Tvirtual") : suffix;
}

}  // namespace

bool TProductConfigTable::Insert(MYSQL*) {
    Log(AdvLog, LogCategory::Functions, "TProductConfigTable::Insert");
    // Query must point at a live builder before this runs, since every column goes through it; the
    // bools further down are stored as 0 or 1.
    const auto integer = [this](const char* suffix, int64_t value) { Query->AddField(Prefix + suffix, value, qvtInteger); };
    const auto real = [this](const char* suffix, float value) { Query->AddField(Prefix + suffix, double{value}, qvtFloat); };
    integer("Application", Application);
    integer("Position", Position);
    integer("EnergyUnit", EnergyUnit);
    integer("Baudrate1", Baudrate1);
    integer("Baudrate2", Baudrate2);
    integer("WM1PulseWeight", WM1PulseWeight);
    integer("WM2PulseWeight", WM2PulseWeight);
    integer("PeakIntegTime", PeakIntegTime);
    integer("EnergyDecimals", EnergyDecimals);
    integer("VolumeDecimals", VolumeDecimals);
    integer("KT20Emulation", KT20Emulation);
    integer("Bonus", Bonus ? 1 : 0);
    integer("HydraulicNumber", HydraulicNumber);
    integer("CoolingTh", CoolingTh);
    integer("InputPulseWeight", InputPulseWeight);
    integer("FDiv", FDiv);
    integer("TariffMode1", TariffMode1);
    integer("TariffMode2", TariffMode2);
    real("TariffValue1", TariffValue1);
    real("TariffValue2", TariffValue2);
    integer("Hydrometer", Hydrometer ? 1 : 0);
    integer("Sanitary", Sanitary);
    real("SanitaryValue", SanitaryValue);
    integer("DTConfig", DTConfig);
    integer("DisplayON", DisplayON);
    real("SanitarySummerValue", SanitarySummerValue);
    // Always true, because nothing is executed here.
    Log(AdvLog, LogCategory::Functions, "--> TProductConfigTable::Insert returns true");
    return true;
}

void TIUConfigsEntryTable::SetSecondaryAddress(const std::string& address) {
    SecondaryAddress = EightCharacters(address);
}

bool TIUConfigsEntryTable::Insert(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, insertLogLine_);
    TOVISQueryBuilder query(qbmInsert, table_, mysql);
    // Query points at a stack object, so it is reset to null before that builder goes out of
    // scope.
    Query = &query;
    TProductConfigTable::Insert(mysql);
    Query = nullptr;
    query.AddField(Prefix + "Config", int64_t{Config}, qvtInteger);
    query.AddField(Prefix + "Date", Date, qvtDateTime);
    query.AddField(Prefix + "PrimaryAddress", int64_t{PrimaryAddress}, qvtInteger);
    query.AddField(Prefix + "SecondaryAddress", SecondaryAddress, qvtString);
    query.AddField(Prefix + "FreqT", int64_t{FreqT}, qvtInteger);
    query.AddField(Prefix + "FreqQus", int64_t{FreqQus}, qvtInteger);
    query.AddField(Prefix + "FreqVSon", int64_t{FreqVSon}, qvtInteger);
    query.AddField(Prefix + "FreqSigAmp", int64_t{FreqSigAmp}, qvtInteger);
    query.AddField(Prefix + "DateTime", DateTime, qvtDateTime);
    AddTvirtual(query, Prefix, Tvirtual);
    int count = 0;
    // An INSERT takes no condition, so GetQuery ignores the empty text.
    const bool ran = TOVISDatabase::ExecuteQueryMySQL(mysql, query.GetQuery(""), count);
    // ID is taken from the connection before the result is checked; success needs exactly one
    // affected row.
    ID = TDatabaseTools::LastestIdentity(mysql);
    return ran && count == 1;
}

// These rows are only ever added. The other three operations do nothing and report false.
bool TIUConfigsEntryTable::FindPrimary(MYSQL*) { return false; }
bool TIUConfigsEntryTable::Update(MYSQL*) { return false; }
bool TIUConfigsEntryTable::Delete(MYSQL*) { return false; }

bool TUserConfigsTable::Write(MYSQL* mysql, bool insert) {
    // The flag picks the mode, and the same columns serve both statements.
    TOVISQueryBuilder query(insert ? qbmInsert : qbmUpdate, "UserConfigs", mysql);
    Query = &query;
    TProductConfigTable::Insert(mysql);
    Query = nullptr;
    query.AddField("USERCONFIG_Name", Name, qvtString);
    query.AddField("USERCONFIG_CreationDate", CreationDate, qvtDateTime);
    query.AddField("USERCONFIG_FreqType", int64_t{FreqType}, qvtInteger);
    // Escaped for the connection like every text: stored exactly as held.
    query.AddField("USERCONFIG_StickerTemplates", StickerTemplates, qvtString);
    AddTvirtual(query, Prefix, Tvirtual);
    // This runs after every column is added, so Fields and Values are paired by index. The prefix
    // is stripped to get the key, e.g. USERCONFIG_Tvirtual3 gives Tvirtual3 and then Tvirtual.
    // When the key is in Absent, the value becomes a bare SQL NULL.
    for (size_t i = 0; i < query.Fields.size(); ++i)
        if (!Holds(AbsentKey(query.Fields[i].substr(Prefix.size())))) query.Values[i] = "NULL";
    int count = 0;
    const bool ran = TOVISDatabase::ExecuteQueryMySQL(
        mysql, query.GetQuery(insert ? std::string() : "USERCONFIG_ID=" + std::to_string(ID)), count);
    // Only an insert takes a new ID; an update keeps the ID it was keyed by.
    if (insert) ID = TDatabaseTools::LastestIdentity(mysql);
    return ran && count == 1;
}

bool TUserConfigsTable::Insert(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TUserConfigsTable::Insert()");
    return Write(mysql, true);
}

bool TUserConfigsTable::Update(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TUserConfigsTable::Update()");
    return Write(mysql, false);
}

bool TUserConfigsTable::FindPrimary(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TUserConfigsTable::FindPrimary()");
    int count = 0;
    MYSQL_RES* result = nullptr;
    if (!TOVISDatabase::ExecuteQueryMySQL(mysql, "SELECT * FROM UserConfigs WHERE USERCONFIG_ID=" + std::to_string(ID),
                                          count, result, true))
        return false;
    // Exactly one matching row is required. Otherwise row stays null and the method returns false,
    // and the result is still freed below.
    MYSQL_ROW row = count == 1 ? mysql_fetch_row(result) : nullptr;
    if (row != nullptr) {
        Name = FieldText(row, 1);
        CreationDate = TDatabaseTools::SQLToDateTime(FieldText(row, 2));
        // Reading is by position, so these pointers follow the table's column order 3 to 13. That
        // order puts KT20Emulation before the decimals, unlike the order Insert adds them.
        int* const leading[] = {&Application,    &Position,       &EnergyUnit,     &Baudrate1,
                                &Baudrate2,      &WM1PulseWeight, &WM2PulseWeight, &PeakIntegTime,
                                &KT20Emulation,  &EnergyDecimals, &VolumeDecimals};
        for (int i = 0; i < 11; ++i) *leading[i] = FieldInteger(row, 3 + i);
        Bonus = FieldInteger(row, 14) != 0;
        HydraulicNumber = FieldInteger(row, 15);
        FreqType = FieldInteger(row, 16);
        CoolingTh = FieldInteger(row, 17);
        StickerTemplates = FieldText(row, 18);
        InputPulseWeight = FieldInteger(row, 19);
        FDiv = FieldInteger(row, 20);
        TariffMode1 = FieldInteger(row, 21);
        TariffMode2 = FieldInteger(row, 22);
        TariffValue1 = FieldFloat(row, 23);
        TariffValue2 = FieldFloat(row, 24);
        // Only 1 counts as true here, while Bonus accepts any non-zero value.
        Hydrometer = FieldInteger(row, 25) == 1;
        Sanitary = static_cast<uint8_t>(FieldInteger(row, 26));
        SanitaryValue = FieldFloat(row, 27);
        DTConfig = FieldInteger(row, 28);
        DisplayON = FieldInteger(row, 29);
        SanitarySummerValue = FieldFloat(row, 30);
        // The twelve temperatures occupy columns 31 to 42.
        for (int i = 0; i < 12; ++i) Tvirtual[i] = FieldFloat(row, 31 + i);
        // Absent is rebuilt from scratch on each successful find, so stale keys from an earlier
        // row do not survive.
        Absent.clear();
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        // The settings from Application on; the sticker list is no setting.
        for (unsigned i = 3; i < mysql_num_fields(result); ++i)
            if (row[i] == nullptr && i != 18)
                Absent.insert(AbsentKey(std::string(fields[i].name).substr(Prefix.size())));
    }
    // The result is freed even when no row matched; it may be null when the statement returned
    // none.
    if (result != nullptr) mysql_free_result(result);
    return row != nullptr;
}

bool TUserConfigsTable::Delete(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TUserConfigsTable::Delete()");
    int count = 0;
    // Succeeds only when exactly one row with this ID was deleted, so an unknown ID gives false.
    return TOVISDatabase::ExecuteQueryMySQL(mysql, "DELETE FROM UserConfigs WHERE USERCONFIG_ID=" + std::to_string(ID),
                                            count) &&
           count == 1;
}
