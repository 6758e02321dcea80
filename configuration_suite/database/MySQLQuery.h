#pragma once
// Read-only cursor over the whole result of one SELECT, fields by column name.
#include <mysql.h>

#include <string>
#include <vector>

#include "mbus/FormatSettings.h"

class TMySQLQuery {
public:
    explicit TMySQLQuery(MYSQL* mysql);
    ~TMySQLQuery();
    TMySQLQuery(const TMySQLQuery&) = delete;
    TMySQLQuery& operator=(const TMySQLQuery&) = delete;

    // Runs the SELECT and makes its first row current; a failed SELECT leaves
    // no columns and no rows. Opening again closes the previous result.
    bool Open(const std::string& query);
    bool Next();
    bool Close();
    // The field of the current row; names compare without case. Empty when
    // the name is unknown, there is no current row, or the field is NULL.
    std::string FieldByName(const std::string& name) const;
    // 0 when the text is no decimal integer.
    int FieldAsInteger(const std::string& name) const;
    TDateTime FieldAsDateTime(const std::string& name) const;

    bool Active = false;
    std::vector<std::string> FieldNames;
    MYSQL* MySQL;
    MYSQL_RES* Result = nullptr;
    MYSQL_ROW Row = nullptr;
    int RecordCount = 0;
    int RecNo = 0;
};
