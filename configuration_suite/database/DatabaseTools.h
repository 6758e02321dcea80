#pragma once
// Small helpers of the database layer: identity, error text, the SQL date
// text, text escaping, the table scripts and the schema version.
#include <mysql.h>

#include <string>

#include "mbus/FormatSettings.h"

class TDatabaseTools {
public:
    // The auto-increment value of the connection's last INSERT.
    static int LastestIdentity(MYSQL* mysql);
    // The connection's last error text; empty without a connection.
    static std::string GetLastMySQLError(MYSQL* mysql);
    // "yyyy-mm-dd hh:nn:ss".
    static std::string DateTimeToSQL(TDateTime value);
    // By character position; "" and "0000-00-00 00:00:00" give 0. Raises
    // EConvertError for a text that is no date and time.
    static TDateTime SQLToDateTime(const std::string& text);
    // The text as it goes between single quotes in a statement on this
    // connection (quotes, backslashes and control characters escaped).
    static std::string EscapeString(MYSQL* mysql, const std::string& text);

    // Runs the statements of the script "sql:<scriptId>" (the resources
    // ":/sql/") in order; false at the first that fails.
    static bool ExecuteScript(MYSQL* mysql, const std::string& scriptId);
    // Runs the statements of a script text (CR LF line ends).
    static bool ExecuteScriptText(MYSQL* mysql, const std::string& script);

    static int GetDatabaseVersionMySQL(MYSQL* mysql);
    static bool UpdateDatabaseVersionMySQL(MYSQL* mysql, int version);
    static bool CreateDatabaseVersionMySQL(MYSQL* mysql, int version);
};
