/*
 * Runs the query on the database's MySQL connection and copies the id and name of each row until
 * the query has no current row.
 */
#include "configuration_suite/configuration/TemplateList.h"

#include "configuration_suite/database/MySQLQuery.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/ApplicationVariables.h"

std::vector<TTemplateEntry> ReadTemplateList(TApplicationVariables* variables, const std::string& query) {
    std::vector<TTemplateEntry> entries;
    TMySQLQuery rows(variables->Database->MySQL);
    rows.Open(query);
    for (; rows.Row != nullptr; rows.Next())
        entries.push_back({rows.FieldAsInteger("id"), QString::fromStdString(rows.FieldByName("name"))});
    return entries;
}
