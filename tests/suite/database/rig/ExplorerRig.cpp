/*
 * Lends the shared database to an application object, gives the process its own temporary folder
 * and fills the explorer tests' products and configurations. TDatabaseLoan swaps the pointer from
 * SharedDatabase into the application object's Database and keeps the object's own database aside
 * until its destructor puts it back. UsePrivateTemporaryFolder points TMPDIR below the program
 * folder, and PageFolder reports the temporary directory the suite gives. FillExplorerSet empties
 * four tables, then inserts products, configuration numbers and stored configuration rows. Each
 * stored row is one base column set (common) with a few changes applied by With, written by
 * InsertConfigRow.
 */
#include "tests/suite/database/rig/ExplorerRig.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

using TValues = std::map<std::string, std::string>;

// One stored row of a configuration: the column suffixes and their SQL values.
bool InsertConfigRow(MYSQL* mysql, const char* table, const char* prefix, int config, const TValues& values) {
    // The first column is the prefix's Config column with the configuration number, and each map
    // entry adds one column in the same loop, so columns and literals stay paired. Values are SQL
    // literals as given, so strings carry their own quotes. Example: prefix CONFIGREAD_, config 2,
    // {{"Bonus","1"}} gives INSERT INTO IUConfigsRead(CONFIGREAD_Config,CONFIGREAD_Bonus)
    // VALUES(2,1).
    std::string columns = std::string(prefix) + "Config";
    std::string literals = std::to_string(config);
    for (const auto& [suffix, value] : values) {
        columns += std::string(",") + prefix + suffix;
        literals += "," + value;
    }
    return Exec(mysql, std::string("INSERT INTO ") + table + "(" + columns + ") VALUES(" + literals + ")");
}

// The base map is taken by copy, so common and first stay reusable, and a change either replaces a
// suffix's value or adds a suffix the base lacks, such as Date.
TValues With(TValues values, const TValues& changes) {
    for (const auto& [suffix, value] : changes) values[suffix] = value;
    return values;
}

}  // namespace

// When SharedDatabase gives null nothing is swapped and Database() returns null. Otherwise the
// application's own database moves into Own, and the unique_ptr is made to hold the shared pointer
// even though it does not own it.
TDatabaseLoan::TDatabaseLoan(TApplicationVariables& variables) : Variables(variables) {
    Lent = SharedDatabase();
    if (Lent == nullptr) return;
    Own = std::move(Variables.Database);
    Variables.Database.reset(Lent);
}

// The release must come first: resetting or reassigning the unique_ptr while it holds the shared
// database would delete the database that SharedDatabase keeps for the whole process.
TDatabaseLoan::~TDatabaseLoan() {
    if (Lent == nullptr) return;
    (void)Variables.Database.release();
    Variables.Database = std::move(Own);
}

// The folder is created before TMPDIR names it, and the overwrite flag 1 replaces any TMPDIR
// inherited from the caller.
void UsePrivateTemporaryFolder() {
    const QString temporary = GetProgramFolder() + QStringLiteral("tmp");
    std::filesystem::create_directories(temporary.toStdString());
    setenv("TMPDIR", temporary.toUtf8().constData(), 1);
}

std::string PageFolder() {
    return GetTempDirectory();
}

// Stops at the first failed statement, leaving the tables after it untouched.
bool FillExplorerSet(MYSQL* mysql) {
    for (const char* table : {"IUConfigsRead", "IUConfigsWrite", "IUConfigs", "KnownProducts"})
        if (!Exec(mysql, std::string("DELETE FROM ") + table)) return false;
    // The IUConfigs rows give configurations 1 to 3 to product 00001234 and one each to 00005678,
    // 00009012 and 00003456. Configuration 3 gets no read or written row below, and the last two
    // products get no configuration number.
    if (!Exec(mysql,
              "INSERT INTO KnownProducts VALUES"
              "('00001234',3,7,'C<&\"1',1,1,0,3,'2026-12-10 09:30:00'),"
              "('00005678',2,5,'00000002',1,0,0,2,'2026-12-11 10:00:00'),"
              "('00009012',1,4,'00000003',1,2,0,3,'2026-12-07 11:00:00'),"
              "('00003456',1,1,'00000004',1,5,0,3,'2026-12-06 12:00:00'),"
              "('00007890',1,1,'00000005',1,6,0,3,'2026-12-05 13:00:00'),"
              "('1\" OR \"1',1,1,'00000006',1,4,0,3,'2026-12-04 14:00:00')") ||
        !Exec(mysql, "INSERT INTO IUConfigs VALUES(1,'00001234',1),(2,'00001234',1),(3,'00001234',1),"
                     "(4,'00005678',1),(5,'00009012',1),(6,'00003456',1)"))
        return false;

    // The base of every stored row; each row below differs from it only in the changes passed to
    // With.
    const TValues common = {{"Application", "0"},     {"Position", "1"},          {"EnergyUnit", "0"},
                            {"PrimaryAddress", "12"}, {"SecondaryAddress", "'00001234'"},
                            {"Baudrate1", "1"},       {"Baudrate2", "3"},         {"WM1PulseWeight", "4"},
                            {"WM2PulseWeight", "0"},  {"PeakIntegTime", "15"},    {"KT20Emulation", "0"},
                            {"EnergyDecimals", "3"},  {"VolumeDecimals", "2"},    {"Bonus", "1"},
                            {"HydraulicNumber", "7"}, {"FreqT", "8"},             {"FreqQus", "9"},
                            {"FreqVSon", "10"},       {"FreqSigAmp", "11"},       {"DateTime", "'2026-12-01 06:00:00'"},
                            {"CoolingTh", "0"},       {"InputPulseWeight", "100"}};
    // Configuration 1 as read. Its written row below starts from this and changes Date,
    // Application, EnergyUnit and InputPulseWeight.
    const TValues first = With(common, {{"Date", "'2026-12-09 08:00:00'"},
                                        {"EnergyUnit", "3"},
                                        {"InputPulseWeight", "1000"},
                                        {"SecondaryAddress", "'A<&\"B'"}});
    // Configuration 4 holds an all-zero DateTime and CoolingTh 1, and its read and written rows
    // differ only in Date.
    const TValues zero = With(common, {{"Date", "'2026-12-08 09:00:00'"},
                                       {"DateTime", "'0000-00-00 00:00:00'"},
                                       {"CoolingTh", "1"}});
    // Configuration 5. The written row differs from the read one in Date and in Baudrate2, 0
    // against 3.
    const TValues third = With(common, {{"Date", "'2026-12-10 10:00:00'"}});
    // The && chain stops at the first insert that fails, and the result reports that failure.
    return InsertConfigRow(mysql, "IUConfigsRead", "CONFIGREAD_", 1, first) &&
           InsertConfigRow(mysql, "IUConfigsWrite", "CONFIGWRITE_", 1,
                           With(first, {{"Date", "'2026-12-09 08:15:00'"},
                                        {"Application", "1"},
                                        {"EnergyUnit", "7"},
                                        {"InputPulseWeight", "50"}})) &&
           InsertConfigRow(mysql, "IUConfigsRead", "CONFIGREAD_", 2,
                           With(common, {{"Date", "'2026-12-09 09:00:00'"}})) &&
           InsertConfigRow(mysql, "IUConfigsRead", "CONFIGREAD_", 4, zero) &&
           InsertConfigRow(mysql, "IUConfigsWrite", "CONFIGWRITE_", 4, With(zero, {{"Date", "'2026-12-08 09:05:00'"}})) &&
           InsertConfigRow(mysql, "IUConfigsRead", "CONFIGREAD_", 5, third) &&
           InsertConfigRow(mysql, "IUConfigsWrite", "CONFIGWRITE_", 5,
                           With(third, {{"Date", "'2026-12-10 10:05:00'"}, {"Baudrate2", "0"}})) &&
           InsertConfigRow(mysql, "IUConfigsRead", "CONFIGREAD_", 6, With(common, {{"Date", "'2026-12-06 12:05:00'"}}));
}
