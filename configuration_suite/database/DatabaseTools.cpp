/*
 * Wraps MySQL C API calls used by the database layer; the calls that reach the connection log
 * their entry and result under the Functions category. The date helpers convert between TDateTime
 * and the server's fixed-position text, and EscapeString prepares values for quoted statements.
 * ExecuteScript reads a script through the "sql:" search path and passes its text to
 * ExecuteScriptText, which cuts it into statements and runs them in order through
 * TOVISDatabase::ExecuteQueryMySQL. The version functions read, update and insert SYSTEM_Version
 * in table System.
 */
#include "configuration_suite/database/DatabaseTools.h"

#include <QDir>
#include <QFile>

#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/AdvLog.h"
#include "mbus/ConversionTools.h"

int TDatabaseTools::LastestIdentity(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TDatabaseTools::LastestIdentity");
    // Without a connection the identity is 0. mysql_insert_id returns an unsigned 64-bit value,
    // which is narrowed to int here.
    const int identity = mysql != nullptr ? static_cast<int>(mysql_insert_id(mysql)) : 0;
    Log(AdvLog, LogCategory::Functions, "TDatabaseTools::LastestIdentity returns " + std::to_string(identity));
    return identity;
}

std::string TDatabaseTools::GetLastMySQLError(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TDatabaseTools::GetLastMySQLError");
    const std::string text = mysql != nullptr ? mysql_error(mysql) : "";
    Log(AdvLog, LogCategory::Functions, "TDatabaseTools::GetLastMySQLError returns " + text);
    return text;
}

std::string TDatabaseTools::DateTimeToSQL(TDateTime value) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

TDateTime TDatabaseTools::SQLToDateTime(const std::string& text) {
    // Zero is the TDateTime that stands for "no date" on both of these inputs.
    if (text.empty() || text == "0000-00-00 00:00:00") return 0;
    // Position p (from 1), n characters; a short text gives an empty, invalid number.
    auto number = [&text](size_t p, size_t n) {
        return StrToInt(p - 1 < text.size() ? text.substr(p - 1, n) : std::string());
    };
    // Years come from characters 1–4, months from 6–7 and days from 9–10; hours, minutes and
    // seconds come from 12–13, 15–16 and 18–19. For example, "2007-05-14 08:30:00" gives 2007, 5,
    // 14, 8, 30, 0.
    const int year = number(1, 4), month = number(6, 2), day = number(9, 2);
    // The server also keeps dates with a zero part ("2007-05-00"): no date.
    if (year == 0 || month == 0 || day == 0) return 0;
    return EncodeDateTime(year, month, day, number(12, 2), number(15, 2), number(18, 2), 0);
}

std::string TDatabaseTools::EscapeString(MYSQL* mysql, const std::string& text) {
    // The C API may write up to two bytes per input byte plus a terminator, hence 2n+1. The
    // returned length trims the buffer back.
    std::string escaped(text.size() * 2 + 1, '\0');
    const unsigned long length =
        mysql != nullptr ? mysql_real_escape_string(mysql, escaped.data(), text.data(), text.size())
                         : mysql_escape_string(escaped.data(), text.data(), text.size());
    escaped.resize(length);
    return escaped;
}

bool TDatabaseTools::ExecuteScript(MYSQL* mysql, const std::string& scriptId) {
    Log(AdvLog, LogCategory::Functions, "TDatabaseTools::ExecuteScript ScriptID=" + scriptId);
    // Scripts are looked up through the search path "sql:", the program's own
    // resources unless a caller put other folders first.
    if (QDir::searchPaths(QStringLiteral("sql")).isEmpty())
        QDir::setSearchPaths(QStringLiteral("sql"), {QStringLiteral(":/sql")});
    QFile file(QStringLiteral("sql:") + QString::fromStdString(scriptId));
    if (!file.open(QIODevice::ReadOnly)) {
        Log(AdvLog, LogCategory::Functions,
            "TDatabaseTools::ExecuteScript returns false, no script " + scriptId);
        return false;
    }
    return ExecuteScriptText(mysql, file.readAll().toStdString());
}

bool TDatabaseTools::ExecuteScriptText(MYSQL* mysql, const std::string& script) {
    // The script as a list of lines gives it back: every line followed by CR LF.
    std::string text;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        size_t lineEnd = end;
        if (lineEnd > start && script[lineEnd - 1] == '\r') --lineEnd;
        // A CR before each LF is dropped and CR LF is appended, so "a\nb\r\n" becomes
        // "a\r\nb\r\n".
        text += script.substr(start, lineEnd - start) + "\r\n";
        start = end + 1;
    }
    // i counts from 1. A statement runs when it ends in ';' or, without one,
    // when it is longer than 10 characters; shorter remainders are line ends.
    size_t i = 1;
    while (text.size() > i) {
        while (i < text.size() && text[i - 1] != ';') ++i;
        if (i > 10 || text[i - 1] == ';') {
            int count = 0;
            // The statement includes its ';' and any CR LF left over from the previous one. For
            // example, "SELECT 1;\r\n" runs "SELECT 1;", after which the remaining "\r\n" reaches
            // i=2 with no ';' and the loop breaks.
            if (!TOVISDatabase::ExecuteQueryMySQL(mysql, text.substr(0, i), count)) return false;
            text.erase(0, i);
            i = 1;
        } else {
            break;
        }
    }
    return true;
}

int TDatabaseTools::GetDatabaseVersionMySQL(MYSQL* mysql) {
    Log(AdvLog, LogCategory::Functions, "TDatabaseTools::GetDatabaseVersionMySQL");
    int count = 0;
    MYSQL_RES* result = nullptr;
    if (!TOVISDatabase::ExecuteQueryMySQL(mysql, "SELECT SYSTEM_Version FROM System", count, result, true)) {
        Log(AdvLog, LogCategory::Functions, "TDatabaseTools::GetDatabaseVersionMySQL() returns 0 (failed)");
        return 0;
    }
    int version = 0;
    // There is no version when the result set, its row or its first column is missing.
    if (MYSQL_ROW row = result != nullptr ? mysql_fetch_row(result) : nullptr; row != nullptr && row[0] != nullptr) {
        try {
            version = StrToInt(row[0]);
        } catch (const EConvertError&) {
            version = 0;
        }
    }
    // The result set handed back by ExecuteQueryMySQL is freed here on every path that reaches
    // this line.
    if (result != nullptr) mysql_free_result(result);
    Log(AdvLog, LogCategory::Functions,
        "TDatabaseTools::GetDatabaseVersionMySQL returns " + std::to_string(version));
    return version;
}

bool TDatabaseTools::UpdateDatabaseVersionMySQL(MYSQL* mysql, int version) {
    Log(AdvLog, LogCategory::Functions,
        "TDatabaseTools::UpdateDatabaseVersionMySQL Version=" + std::to_string(version));
    int count = 0;
    if (!TOVISDatabase::ExecuteQueryMySQL(mysql, "UPDATE System SET SYSTEM_Version=" + std::to_string(version), count)) {
        Log(AdvLog, LogCategory::Functions, "TDatabaseTools::UpdateDatabaseVersionMySQL returns false, query failed");
        return false;
    }
    // True only when the count given back is exactly 1.
    return count == 1;
}

bool TDatabaseTools::CreateDatabaseVersionMySQL(MYSQL* mysql, int version) {
    Log(AdvLog, LogCategory::Functions,
        "TDatabaseTools::CreateDatabaseVersionMySQL Version=" + std::to_string(version));
    int count = 0;
    if (!TOVISDatabase::ExecuteQueryMySQL(
            mysql, "INSERT INTO System(SYSTEM_Version) VALUES(" + std::to_string(version) + ")", count)) {
        Log(AdvLog, LogCategory::Functions, "TDatabaseTools::CreateDatabaseVersionMySQL returns false, query failed");
        return false;
    }
    // The same rule as the update: the count must be exactly 1.
    return count == 1;
}
