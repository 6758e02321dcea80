/*
 * Maps TKnownProductsTable to the KnownProducts table, keyed on the manufacturer number. Insert
 * writes the key plus eight more columns, Update writes those eight under the key's WHERE, and
 * FindPrimary reads a row back by column position. Both writers share AddValues, so they list the
 * columns in one order. Every key lookup goes through KeyCondition, which escapes the number
 * before quoting it.
 */
#include "configuration_suite/database/KnownProductsTable.h"

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/OVISQueryBuilder.h"
#include "configuration_suite/shell/AdvLog.h"

namespace {

// The columns after the key, in statement order.
void AddValues(TOVISQueryBuilder& query, const TKnownProductsTable& row) {
    query.AddField("KNOWNPROD_MetrologicalVersion", int64_t{row.MetrologicalVersion}, qvtInteger);
    query.AddField("KNOWNPROD_ApplicativeVersion", int64_t{row.ApplicativeVersion}, qvtInteger);
    query.AddField("KNOWNPROD_CustomerNumber", row.CustomerNumber, qvtString);
    query.AddField("KNOWNPROD_Generation", int64_t{row.Generation}, qvtInteger);
    query.AddField("KNOWNPROD_ProductType", int64_t{row.ProductType}, qvtInteger);
    query.AddField("KNOWNPROD_TestVersion", int64_t{row.TestVersion}, qvtInteger);
    query.AddField("KNOWNPROD_ProductState", int64_t{row.ProductState}, qvtInteger);
    // LastConnection is written as qvtDateTime, and FindPrimary turns the stored text back with
    // SQLToDateTime.
    query.AddField("KNOWNPROD_LastConnection", row.LastConnection, qvtDateTime);
}

}  // namespace

void TKnownProductsTable::SetManufacturerNumber(const std::string& number) {
    ManufacturerNumber = EightCharacters(number);
}

void TKnownProductsTable::SetCustomerNumber(const std::string& number) {
    CustomerNumber = EightCharacters(number);
}

std::string TKnownProductsTable::KeyCondition(MYSQL* mysql) const {
    // Escaping stops a quote inside the number from ending the SQL string literal early.
    return "KNOWNPROD_ManufacturerNumber='" + TDatabaseTools::EscapeString(mysql, ManufacturerNumber) + "'";
}

bool TKnownProductsTable::Insert(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TKnownProductsTable::Insert()");
    TOVISQueryBuilder query(qbmInsert, "KnownProducts", mysql);
    query.AddField("KNOWNPROD_ManufacturerNumber", ManufacturerNumber, qvtString);
    AddValues(query, *this);
    int count = 0;
    return TOVISDatabase::ExecuteQueryMySQL(mysql, query.GetQuery(""), count) && count == 1;
}

bool TKnownProductsTable::FindPrimary(MYSQL* mysql) {
    int count = 0;
    MYSQL_RES* result = nullptr;
    // SELECT * returns the table's own column order. FindPrimary reads fields 0 to 8 by position,
    // so the table must keep the key first and then the order AddValues uses.
    if (!TOVISDatabase::ExecuteQueryMySQL(mysql, "SELECT * FROM KnownProducts WHERE " + KeyCondition(mysql),
                                          count, result, true))
        return false;
    // Only an exact single match loads the members. Zero or several rows return false and leave
    // the members as they were.
    MYSQL_ROW row = count == 1 ? mysql_fetch_row(result) : nullptr;
    if (row != nullptr) {
        ManufacturerNumber = FieldText(row, 0);
        MetrologicalVersion = FieldInteger(row, 1);
        ApplicativeVersion = FieldInteger(row, 2);
        CustomerNumber = FieldText(row, 3);
        Generation = FieldInteger(row, 4);
        ProductType = FieldInteger(row, 5);
        TestVersion = FieldInteger(row, 6);
        ProductState = FieldInteger(row, 7);
        LastConnection = TDatabaseTools::SQLToDateTime(FieldText(row, 8));
    }
    // The result is freed on every path after the query ran, including a row count other than one.
    if (result != nullptr) mysql_free_result(result);
    return row != nullptr;
}

bool TKnownProductsTable::Update(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TKnownProductsTable::Update()");
    TOVISQueryBuilder query(qbmUpdate, "KnownProducts", mysql);
    AddValues(query, *this);
    int count = 0;
    // Update does not write the key: the WHERE from KeyCondition selects the row, and count, the
    // number of matched rows, must be 1.
    return TOVISDatabase::ExecuteQueryMySQL(mysql, query.GetQuery(KeyCondition(mysql)), count) && count == 1;
}

bool TKnownProductsTable::Delete(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TKnownProductsTable::Delete()");
    int count = 0;
    return TOVISDatabase::ExecuteQueryMySQL(mysql, "DELETE FROM KnownProducts WHERE " + KeyCondition(mysql), count) &&
           count == 1;
}
