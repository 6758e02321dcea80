/*
 * Walks a MySQL schema forward one version at a time. UpgradeDatabase calls UpgradeOneVersion for
 * each version from fromVersion up to toVersion minus one, and stops at the first failure. Most
 * steps add their columns through AddColumn and then store the next version number. AddColumn
 * repeats each column over three configuration tables, with a prefix for each table, and skips the
 * ALTER when ColumnExists finds the column already there. A step writes the version only after all
 * its columns succeed, so after a failure the stored version is unchanged and the next run repeats
 * the same step.
 */
#include "configuration_suite/database/DatabaseUpgrade.h"

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/AdvLog.h"

namespace {

void LogFunctions(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }

// One column for AddColumn. Suffix follows each table's prefix, Type goes into ALTER TABLE as
// written, and Default goes unquoted into the UPDATE, so it must be a valid SQL literal such as
// "0.0".
struct TColumn {
    const char* Suffix;
    const char* Type;
    const char* Default;
};

// The columns of one step through AddColumn, in order; stores the next version.
bool AddColumnsStep(MYSQL* mysql, int version, std::initializer_list<TColumn> columns) {
    // The name only labels log lines; for example, version 4 gives
    // "TDatabaseUpgrade::UpgradeVersion4".
    const std::string name = "TDatabaseUpgrade::UpgradeVersion" + std::to_string(version);
    for (const TColumn& column : columns) {
        // The first failing column ends the step before the version is written. Columns already
        // added stay, and ColumnExists finds them on the retry.
        if (!TDatabaseUpgrade::AddColumn(mysql, column.Suffix, column.Type, column.Default)) {
            LogFunctions(name + " returns false, add column " + column.Suffix + " failed");
            return false;
        }
    }
    // Step N stores N+1, so UpgradeVersion4 leaves the stored version at 5.
    if (!TDatabaseTools::UpdateDatabaseVersionMySQL(mysql, version + 1)) {
        LogFunctions(name + " returns false, update database version failed");
        return false;
    }
    LogFunctions(name + " returns true");
    return true;
}

}  // namespace

// Runs the steps from fromVersion up to toVersion minus one; for example, 7 to 10 runs steps 7, 8
// and 9. When fromVersion is not below toVersion, no step runs and the result is true.
bool TDatabaseUpgrade::UpgradeDatabase(MYSQL* mysql, int fromVersion, int toVersion) {
    LogFunctions("TDatabaseUpgrade::UpgradeDatabase, FromVersion=" + std::to_string(fromVersion) +
                 ", ToVersion=" + std::to_string(toVersion));
    bool result = true;
    // Testing result in the loop condition stops at the first failing step, so no later step runs
    // on a schema that lacks the earlier columns.
    for (int version = fromVersion; result && version < toVersion; ++version)
        result = UpgradeOneVersion(mysql, version);
    return result;
}

bool TDatabaseUpgrade::UpgradeOneVersion(MYSQL* mysql, int version) {
    LogFunctions("TDatabaseUpgrade::UpgradeOneVersion FromVersion=" + std::to_string(version));
    // Only versions 3 to 9 have a step. Any other version, such as a database older than 3, makes
    // the whole upgrade return false.
    switch (version) {
    case 3: return UpgradeVersion3(mysql);
    case 4: return UpgradeVersion4(mysql);
    case 5: return UpgradeVersion5(mysql);
    case 6: return UpgradeVersion6(mysql);
    case 7: return UpgradeVersion7(mysql);
    case 8: return UpgradeVersion8(mysql);
    case 9: return UpgradeVersion9(mysql);
    default: return false;
    }
}

bool TDatabaseUpgrade::UpgradeVersion3(MYSQL* mysql) {
    // The empty default means no UPDATE runs, so existing rows keep the NULL that ADD COLUMN gives
    // them.
    return AddColumnsStep(mysql, 3, {{"InputPulseWeight", "INTEGER", ""}});
}

bool TDatabaseUpgrade::UpgradeVersion4(MYSQL* mysql) {
    return AddColumnsStep(mysql, 4,
                          {{"FDiv", "INTEGER", "70000"},
                           {"TariffMode1", "INTEGER", "0"},
                           {"TariffMode2", "INTEGER", "0"},
                           {"TariffValue1", "FLOAT", "0.0"},
                           {"TariffValue2", "FLOAT", "0.0"},
                           {"Hydrometer", "INTEGER", "0"}});
}

bool TDatabaseUpgrade::UpgradeVersion5(MYSQL* mysql) {
    return AddColumnsStep(mysql, 5, {{"Sanitary", "INTEGER", "0"}, {"SanitaryValue", "FLOAT", "25"}});
}

bool TDatabaseUpgrade::UpgradeVersion6(MYSQL* mysql) {
    int count = 0;
    MYSQL_RES* result = nullptr;
    // Reads the column list of IUConfigsRead only, to check whether step 5's Sanitary column is
    // there.
    if (!TOVISDatabase::ExecuteQueryMySQL(mysql, "DESCRIBE IUConfigsRead", count, result, true)) {
        LogFunctions("TDatabaseUpgrade::UpgradeVersion6 returns false, describe IUConfigsRead failed");
        return false;
    }
    bool hasSanitary = false;
    // DESCRIBE returns one row per column with its name in the first field, so each name is
    // compared with the prefixed column name.
    while (MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr)
        if (row[0] != nullptr && std::string(row[0]) == "CONFIGREAD_Sanitary") hasSanitary = true;
    if (result != nullptr) mysql_free_result(result);
    // Step 5 stores 6, which the version update below then moves on to 7.
    // Without its columns every later configuration insert would fail.
    if (!hasSanitary && !UpgradeVersion5(mysql)) {
        LogFunctions("TDatabaseUpgrade::UpgradeVersion6 returns false, upgrade version 5 failed");
        return false;
    }
    if (!TDatabaseTools::UpdateDatabaseVersionMySQL(mysql, 7)) {
        LogFunctions("TDatabaseUpgrade::UpgradeVersion6 returns false, update database version failed");
        return false;
    }
    return true;
}

bool TDatabaseUpgrade::UpgradeVersion7(MYSQL* mysql) {
    return AddColumnsStep(mysql, 7,
                          {{"DTConfig", "INTEGER", "0"},
                           {"DisplayON", "INTEGER", "0"},
                           {"SanitarySummerValue", "FLOAT", "0"}});
}

// Step 8 changes no column; it only moves the stored version from 8 to 9.
bool TDatabaseUpgrade::UpgradeVersion8(MYSQL* mysql) {
    if (!TDatabaseTools::UpdateDatabaseVersionMySQL(mysql, 9)) {
        LogFunctions("TDatabaseUpgrade::UpgradeVersion8 returns false, update database version failed");
        return false;
    }
    return true;
}

bool TDatabaseUpgrade::UpgradeVersion9(MYSQL* mysql) {
    // Version 10 only with all twelve columns: the inserts name every one.
    for (int i = 1; i <= 12; ++i) {
        // AddColumn skips columns that exist. A rerun after a failure at Tvirtual5 therefore adds
        // Tvirtual5 to Tvirtual12, and it still sets any NULLs in Tvirtual1 to Tvirtual4 to 0.0.
        if (!AddColumn(mysql, "Tvirtual" + std::to_string(i), "FLOAT", "0.0")) {
            LogFunctions("TDatabaseUpgrade::UpgradeVersion9 returns false, add column Tvirtual" + std::to_string(i) +
                         " failed");
            return false;
        }
    }
    if (!TDatabaseTools::UpdateDatabaseVersionMySQL(mysql, 10)) {
        LogFunctions("TDatabaseUpgrade::UpgradeVersion9 returns false, update database version 10 failed");
        return false;
    }
    return true;
}

bool TDatabaseUpgrade::AddColumn(MYSQL* mysql, const std::string& suffix, const std::string& type,
                                 const std::string& defaultValue) {
    // Each table's column is its prefix plus the suffix: "FDiv" becomes CONFIGREAD_FDiv,
    // CONFIGWRITE_FDiv and USERCONFIG_FDiv.
    static const char* const tables[][2] = {
        {"IUConfigsRead", "CONFIGREAD_"}, {"IUConfigsWrite", "CONFIGWRITE_"}, {"UserConfigs", "USERCONFIG_"}};
    for (const auto& [table, prefix] : tables) {
        const std::string column = prefix + suffix;
        // A column that exists may come from a start stopped before its
        // UPDATE: its NULLs still get the default.
        const bool exists = ColumnExists(mysql, table, column);
        int count = 0;
        // The ALTER runs only for a missing column, so a rerun does not try to add a duplicate
        // column.
        if (!exists &&
            !TOVISDatabase::ExecuteQueryMySQL(mysql, std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type,
                                              count)) {
            LogFunctions(std::string("TDatabaseUpgrade::AddColumn returns false, ") + table + " script failed add " + column);
            return false;
        }
        // A new column gets the default in every row; an existing one gets it only in NULL rows,
        // which keeps values set since. For an existing FDiv this gives UPDATE IUConfigsRead SET
        // CONFIGREAD_FDiv=70000 WHERE CONFIGREAD_FDiv IS NULL.
        const std::string update = std::string("UPDATE ") + table + " SET " + column + "=" + defaultValue +
                                   (exists ? " WHERE " + column + " IS NULL" : std::string());
        // If this UPDATE fails, the column stays added but unfilled; the retry finds the column
        // and fills its NULLs.
        if (!defaultValue.empty() && !TOVISDatabase::ExecuteQueryMySQL(mysql, update, count)) {
            LogFunctions(std::string("TDatabaseUpgrade::AddColumn returns false, ") + table + " script failed upd " + column);
            return false;
        }
    }
    return true;
}

bool TDatabaseUpgrade::ColumnExists(MYSQL* mysql, const std::string& table, const std::string& column) {
    int count = 0;
    MYSQL_RES* result = nullptr;
    // With the WHERE on Field, SHOW COLUMNS returns one row when the column exists and none
    // otherwise. The result is only counted, then freed.
    const bool ran = TOVISDatabase::ExecuteQueryMySQL(
        mysql, "SHOW COLUMNS FROM " + table + " WHERE Field='" + column + "'", count, result, true);
    if (result != nullptr) mysql_free_result(result);
    // A failed query counts as a missing column, so AddColumn then tries the ALTER and reports
    // that failure.
    return ran && count > 0;
}
