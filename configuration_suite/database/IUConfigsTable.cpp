/*
 * Writes and deletes rows of IUConfigs. Insert and Update build their statements with
 * TOVISQueryBuilder, and every statement runs through TOVISDatabase::ExecuteQueryMySQL. Insert
 * records the generated ConfigID, which Update and Delete then use as the row key.
 */
#include "configuration_suite/database/IUConfigsTable.h"

#include <exception>

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/OVISQueryBuilder.h"
#include "configuration_suite/shell/AdvLog.h"

bool TIUConfigsTable::Insert(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TIUConfigsTable::Insert");
    TOVISQueryBuilder query(qbmInsert, "IUConfigs", mysql);
    query.AddField("IUCONFIG_ManufacturerNumber", ManufacturerNumber, qvtString);
    query.AddField("IUCONFIG_Status", int64_t{Status}, qvtInteger);
    int count = 0;
    const bool ran = TOVISDatabase::ExecuteQueryMySQL(mysql, query.GetQuery(""), count);
    // LastestIdentity is read right after the INSERT, before this method runs any other statement
    // on the connection.
    ConfigID = TDatabaseTools::LastestIdentity(mysql);
    return ran && count == 1;
}

bool TIUConfigsTable::FindPrimary(MYSQL*) { return false; }

bool TIUConfigsTable::Update(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TIUConfigsTable::Update");
    TOVISQueryBuilder query(qbmUpdate, "IUConfigs", mysql);
    query.AddField("IUCONFIG_ManufacturerNumber", ManufacturerNumber, qvtString);
    query.AddField("IUCONFIG_Status", int64_t{Status}, qvtInteger);
    int count = 0;
    // The key is the ConfigID that Insert set. count is the number of matched rows, so writing the
    // same values again still returns true, while an unknown ConfigID returns false.
    return TOVISDatabase::ExecuteQueryMySQL(mysql, query.GetQuery("IUCONFIG_ConfigID=" + std::to_string(ConfigID)),
                                            count) &&
           count == 1;
}

bool TIUConfigsTable::Delete(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TIUConfigsTable::Delete()");
    try {
        Log(AdvLog, LogCategory::Processing, "Opening table");
        int count = 0;
        // Requiring count == 1 makes a delete of a ConfigID that is already gone return false.
        return TOVISDatabase::ExecuteQueryMySQL(
                   mysql, "DELETE FROM IUConfigs WHERE IUCONFIG_ConfigID=" + std::to_string(ConfigID) + ";", count) &&
               count == 1;
    } catch (const std::exception& e) {
        Log(AdvLog, LogCategory::Functions, e.what());
        return false;
    }
}
