/*
 * Supplies the helpers that database tests share. TMessageRecorder collects messages tagged by
 * kind. Exec, Rows and Columns run raw SQL and return results as text. ExpectedColumns gives each
 * table's columns in DESCRIBE order, and BuildSchema recreates the tables at an older schema
 * version by dropping the columns LaterColumns dates after it. One TOVISDatabase per process is
 * created lazily by SharedDatabase, may be created only once through ClaimServerStart, and is
 * closed by EndSharedDatabase. PrepareInChildProcess runs a setup step with its own connection in
 * a forked process.
 */
#include "tests/suite/database/rig/DatabaseRig.h"

#include <sys/wait.h>
#include <unistd.h>

#include <iostream>

#include "configuration_suite/database/DatabaseTools.h"

void TMessageRecorder::ErrorMessage(const QString& message, int) { Messages.push_back({"error", message}); }
void TMessageRecorder::InfoMessage(const QString& message, int) { Messages.push_back({"info", message}); }
void TMessageRecorder::DatabaseErrorMessage(const QString& message) { Messages.push_back({"database", message}); }

bool Exec(MYSQL* mysql, const std::string& sql) {
    if (mysql_query(mysql, sql.c_str()) == 0) {
        // A statement that returns rows leaves a pending result that must be fetched and freed
        // before the next query on this connection; statements without rows give null here.
        if (MYSQL_RES* result = mysql_store_result(mysql)) mysql_free_result(result);
        return true;
    }
    std::cerr << "Statement failed: " << sql << ": " << mysql_error(mysql) << "\n";
    return false;
}

// On a failed query the error is printed and the result is empty, so callers can't tell failure
// from zero rows.
TRows Rows(MYSQL* mysql, const std::string& sql) {
    TRows rows;
    if (mysql_query(mysql, sql.c_str()) != 0) {
        std::cerr << "Query failed: " << sql << ": " << mysql_error(mysql) << "\n";
        return rows;
    }
    MYSQL_RES* result = mysql_store_result(mysql);
    if (result == nullptr) return rows;
    const unsigned fields = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        std::vector<std::string>& out = rows.emplace_back();
        // NULL is stored as the text "NULL", which a real "NULL" string can't be told apart from.
        for (unsigned i = 0; i < fields; ++i) out.push_back(row[i] != nullptr ? row[i] : "NULL");
    }
    mysql_free_result(result);
    return rows;
}

TRows Columns(MYSQL* mysql, const std::string& table) {
    TRows columns;
    // Keeps the name and type of each column, for example {"USERCONFIG_ID", "int(11)"}.
    for (const auto& row : Rows(mysql, "DESCRIBE " + table)) columns.push_back({row[0], row[1]});
    return columns;
}

namespace {

TOVISDatabase* Shared = nullptr;
TMessageRecorder SharedMessages;
// Stays true after EndSharedDatabase, so the shared database is never created a second time in one
// process.
bool ServerClaimed = false;

}  // namespace

const std::vector<TLaterColumn>& LaterColumns() {
    static const std::vector<TLaterColumn> columns = [] {
        // Each column records the schema version that added it and a default text.
        std::vector<TLaterColumn> list = {
            {"InputPulseWeight", 4, "NULL"}, {"FDiv", 5, "70000"},      {"TariffMode1", 5, "0"},
            {"TariffMode2", 5, "0"},         {"TariffValue1", 5, "0"},  {"TariffValue2", 5, "0"},
            {"Hydrometer", 5, "0"},          {"Sanitary", 6, "0"},      {"SanitaryValue", 6, "25"},
            {"DTConfig", 8, "0"},            {"DisplayON", 8, "0"},     {"SanitarySummerValue", 8, "0"}};
        static const char* const tvirtual[] = {"Tvirtual1", "Tvirtual2", "Tvirtual3",  "Tvirtual4",
                                               "Tvirtual5", "Tvirtual6", "Tvirtual7",  "Tvirtual8",
                                               "Tvirtual9", "Tvirtual10", "Tvirtual11", "Tvirtual12"};
        // All twelve Tvirtual columns arrive together with version 10.
        for (const char* name : tvirtual) list.push_back({name, 10, "0"});
        return list;
    }();
    return columns;
}

// Types are spelled as DESCRIBE prints them, and the prefix is prepended only at the end, so "ID"
// becomes "USERCONFIG_ID" for UserConfigs.
TRows ExpectedColumns(const std::string& table) {
    const std::string integer = "int(11)";
    if (table == "KnownProducts")
        return {{"KNOWNPROD_ManufacturerNumber", "char(8)"}, {"KNOWNPROD_MetrologicalVersion", integer},
                {"KNOWNPROD_ApplicativeVersion", integer},   {"KNOWNPROD_CustomerNumber", "char(8)"},
                {"KNOWNPROD_Generation", integer},           {"KNOWNPROD_ProductType", integer},
                {"KNOWNPROD_TestVersion", integer},          {"KNOWNPROD_ProductState", integer},
                {"KNOWNPROD_LastConnection", "datetime"}};
    if (table == "IUConfigs")
        return {{"IUCONFIG_ConfigID", integer}, {"IUCONFIG_ManufacturerNumber", "varchar(8)"}, {"IUCONFIG_Status", integer}};
    if (table == "System") return {{"SYSTEM_Version", integer}};
    // Shared and later columns of the configuration tables, with their types.
    const TRows later = {{"InputPulseWeight", integer}, {"FDiv", integer},        {"TariffMode1", integer},
                         {"TariffMode2", integer},      {"TariffValue1", "float"}, {"TariffValue2", "float"},
                         {"Hydrometer", integer},       {"Sanitary", integer},     {"SanitaryValue", "float"},
                         {"DTConfig", integer},         {"DisplayON", integer},    {"SanitarySummerValue", "float"}};
    TRows suffixes;
    std::string prefix;
    if (table == "UserConfigs") {
        prefix = "USERCONFIG_";
        suffixes = {{"ID", integer}, {"Name", "varchar(60)"}, {"CreationDate", "datetime"}};
        for (const char* name : {"Application", "Position", "EnergyUnit", "Baudrate1", "Baudrate2", "WM1PulseWeight",
                                 "WM2PulseWeight", "PeakIntegTime", "KT20Emulation", "EnergyDecimals",
                                 "VolumeDecimals", "Bonus", "HydraulicNumber", "FreqType", "CoolingTh"})
            suffixes.push_back({name, integer});
        suffixes.push_back({"StickerTemplates", "text"});
    } else {
        // Any table not named above is treated as a read or written configuration table.
        prefix = table == "IUConfigsRead" ? "CONFIGREAD_" : "CONFIGWRITE_";
        suffixes = {{"ID", integer}, {"Config", integer}, {"Date", "datetime"}, {"Application", integer},
                    {"Position", integer}, {"EnergyUnit", integer}, {"PrimaryAddress", integer},
                    {"SecondaryAddress", "varchar(8)"}};
        for (const char* name : {"Baudrate1", "Baudrate2", "WM1PulseWeight", "WM2PulseWeight", "PeakIntegTime",
                                 "KT20Emulation", "EnergyDecimals", "VolumeDecimals", "Bonus", "HydraulicNumber",
                                 "FreqT", "FreqQus", "FreqVSon", "FreqSigAmp"})
            suffixes.push_back({name, integer});
        suffixes.push_back({"DateTime", "datetime"});
        suffixes.push_back({"CoolingTh", integer});
    }
    suffixes.insert(suffixes.end(), later.begin(), later.end());
    for (int i = 1; i <= 12; ++i) suffixes.push_back({"Tvirtual" + std::to_string(i), "float"});
    for (auto& column : suffixes) column[0] = prefix + column[0];
    return suffixes;
}

bool DropTables(MYSQL* mysql) {
    // The tables that reference others are dropped before the tables they reference, so foreign
    // keys do not block a drop.
    for (const char* table : {"IUConfigsRead", "IUConfigsWrite", "IUConfigs", "KnownProducts", "UserConfigs", "System"})
        if (!Exec(mysql, std::string("DROP TABLE IF EXISTS ") + table)) return false;
    return true;
}

// Builds the full current schema from the scripts, then drops each later column that the requested
// version should not have yet, and records the version.
bool BuildSchema(MYSQL* mysql, int version, bool withSanitary) {
    if (!DropTables(mysql)) return false;
    for (const char* script : {"SCRIPT_KNOWNPRODUCTS", "SCRIPT_IUCONFIGS", "SCRIPT_IUCONFIGSREAD",
                               "SCRIPT_IUCONFIGSWRITE", "SCRIPT_SYSTEM", "SCRIPT_USERCONFIG"})
        if (!TDatabaseTools::ExecuteScript(mysql, script)) return false;
    for (const auto& [table, prefix] : {std::pair{"IUConfigsRead", "CONFIGREAD_"},
                                        std::pair{"IUConfigsWrite", "CONFIGWRITE_"},
                                        std::pair{"UserConfigs", "USERCONFIG_"}}) {
        std::string drops;
        for (const TLaterColumn& column : LaterColumns()) {
            const bool sanitary = column.Version == 6;
            // A column is kept when it is no newer than the version and, for version-6 columns,
            // when withSanitary is set; version 8 without Sanitary drops Sanitary and
            // SanitaryValue but keeps DTConfig.
            if (column.Version <= version && (withSanitary || !sanitary)) continue;
            // The drops join into a single statement, " DROP COLUMN A, DROP COLUMN B", one ALTER
            // per table.
            drops += std::string(drops.empty() ? " DROP COLUMN " : ", DROP COLUMN ") + prefix + column.Suffix;
        }
        if (!drops.empty() && !Exec(mysql, std::string("ALTER TABLE ") + table + drops)) return false;
    }
    return Exec(mysql, "INSERT INTO System(SYSTEM_Version) VALUES(" + std::to_string(version) + ")");
}

TOVISDatabase* SharedDatabase() {
    // Once created, the object is returned only while it holds a connection; a failed first
    // connect is never retried.
    if (Shared != nullptr) return Shared->MySQL != nullptr ? Shared : nullptr;
    if (!ClaimServerStart()) return nullptr;
    Shared = new TOVISDatabase(&SharedMessages);
    if (!Shared->ConnectMySQL()) return nullptr;
    return Shared;
}

void EndSharedDatabase() {
    if (Shared == nullptr) return;
    // Disconnects before deleting, and clears the pointer, so a later call to SharedDatabase
    // returns null because the start was already claimed.
    Shared->DisconnectMySQL();
    delete Shared;
    Shared = nullptr;
}

bool ClaimServerStart() {
    // Returns true only on the first call in the process.
    if (ServerClaimed) return false;
    ServerClaimed = true;
    return true;
}

bool PrepareInChildProcess(const std::function<bool(TOVISDatabase&)>& prepare) {
    const pid_t child = fork();
    if (child < 0) return false;
    // The child opens its own connection and runs prepare, so neither that connection nor anything
    // prepare changes in memory reaches the parent.
    if (child == 0) {
        TMessageRecorder messages;
        TOVISDatabase database(&messages);
        const bool ok = database.ConnectMySQL() && prepare(database);
        database.DisconnectMySQL();
        // _exit ends the child without running the parent's copied static destructors and exit
        // handlers.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // Success requires the child to exit normally with status 0; a failed fork or wait counts as
    // failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
