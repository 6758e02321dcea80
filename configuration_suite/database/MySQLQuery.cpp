/*
 * Wraps one stored MySQL result as a forward-only cursor. Open runs the query, keeps the column
 * names and fetches the first row; Next steps through the rest, and FieldByName finds a value in
 * the current row by name. Close frees the result and clears the names, and both the destructor
 * and a new Open call it.
 */
#include "configuration_suite/database/MySQLQuery.h"

#include <strings.h>

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/OVISTable.h"

TMySQLQuery::TMySQLQuery(MYSQL* mysql) : MySQL(mysql) {}

TMySQLQuery::~TMySQLQuery() {
    if (Active) Close();
}

bool TMySQLQuery::Open(const std::string& query) {
    if (Active) Close();
    // Active is set before the query runs, so Close resets the state even after a failed query.
    // Open returns true either way, which leaves FieldNames and RecordCount to show whether rows
    // came back.
    Active = true;
    MYSQL_RES* result = nullptr;
    int count = 0;
    if (TOVISDatabase::ExecuteQueryMySQL(MySQL, query, count, result, true)) {
        Result = result;
        RecordCount = count;
    }
    if (Result != nullptr) {
        while (MYSQL_FIELD* field = mysql_fetch_field(Result)) FieldNames.emplace_back(field->name);
        // With zero rows, Row stays null and every FieldByName returns empty.
        if (RecordCount > 0) Row = mysql_fetch_row(Result);
    }
    return true;
}

bool TMySQLQuery::Next() {
    if (!Active || Result == nullptr) return false;
    Row = mysql_fetch_row(Result);
    // RecNo grows on every Next, including one that finds no row; Open and Close leave it as it
    // is.
    ++RecNo;
    return Row != nullptr;
}

bool TMySQLQuery::Close() {
    if (Active) {
        if (Result != nullptr) mysql_free_result(Result);
        Result = nullptr;
        Row = nullptr;
        RecordCount = 0;
        FieldNames.clear();
        Active = false;
    }
    return true;
}

std::string TMySQLQuery::FieldByName(const std::string& name) const {
    if (!Active || Row == nullptr) return {};
    for (size_t i = 0; i < FieldNames.size(); ++i)
        if (strcasecmp(FieldNames[i].c_str(), name.c_str()) == 0) return FieldText(Row, static_cast<int>(i));
    return {};
}

int TMySQLQuery::FieldAsInteger(const std::string& name) const {
    return TextToInteger(FieldByName(name));
}

TDateTime TMySQLQuery::FieldAsDateTime(const std::string& name) const {
    return TDatabaseTools::SQLToDateTime(FieldByName(name));
}
