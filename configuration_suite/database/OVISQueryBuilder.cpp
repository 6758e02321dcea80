/*
 * Turns row values into the text of one SQL statement. AsInteger, AsText and AsDouble convert the
 * variant value to the kind the caller names, AddField formats it as SQL text and appends it
 * beside its column name, and GetQuery joins the two lists into an INSERT or an UPDATE. Fields and
 * Values grow together, one entry per AddField call, so index i of each belongs to the same
 * column; callers that edit Values afterwards rely on that pairing. Nothing runs a statement here;
 * the connection is used only to escape texts.
 */
#include "configuration_suite/database/OVISQueryBuilder.h"

#include <charconv>

#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/shell/AdvLog.h"
#include "mbus/ConversionTools.h"

namespace {

// Reads any alternative as a number; a text goes through std::stod, which throws when the text
// does not start with a number.
double AsDouble(const TQueryValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    return std::stod(std::get<std::string>(value));
}

// A double goes through FloatToSQL so its decimal point is '.' whatever the locale.
std::string AsText(const TQueryValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return TOVISQueryBuilder::FloatToSQL(*d);
    return std::get<std::string>(value);
}

// A double is cut toward zero by the cast, e.g. 2.9 gives 2 and -2.9 gives -2.
int32_t AsInteger(const TQueryValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<int32_t>(*i);
    if (const auto* d = std::get_if<double>(&value)) return static_cast<int32_t>(*d);
    return StrToInt(std::get<std::string>(value));
}

}  // namespace

TOVISQueryBuilder::TOVISQueryBuilder(TQueryBuilderMode mode, const std::string& tableName, MYSQL* mysql)
    : Mode(mode), TableName(tableName), mysql_(mysql) {}

std::string TOVISQueryBuilder::FloatToSQL(double value) {
    // to_chars knows no locale (printf's %g follows the one Qt sets).
    char text[64];
    // General form with at most 15 significant digits, e.g. 0.1f widened to double is written
    // 0.100000001490116.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
    return std::string(text, end);
}

void TOVISQueryBuilder::AddField(const std::string& name, const TQueryValue& value, TQueryValueType kind) {
    std::string text;
    switch (kind) {
    case qvtInteger: text = std::to_string(AsInteger(value)); break;
    // The quotes are added here around the escaped text.
    case qvtString: text = "'" + TDatabaseTools::EscapeString(mysql_, AsText(value)) + "'"; break;
    // The date travels as a number and is written as quoted SQL date text.
    case qvtDateTime: text = "'" + TDatabaseTools::DateTimeToSQL(AsDouble(value)) + "'"; break;
    case qvtFloat: text = FloatToSQL(AsDouble(value)); break;
    }
    Fields.push_back(name);
    Values.push_back(text);
    Log(AdvLog, LogCategory::Functions, name + " = " + text);
}

std::string TOVISQueryBuilder::GetQuery(const std::string& condition) const {
    switch (Mode) {
    case qbmInsert: return GetInsertQuery();
    case qbmUpdate: return GetUpdateQuery(condition);
    }
    // Reached only for a mode outside the enum, and then the statement is empty.
    return {};
}

std::string TOVISQueryBuilder::GetInsertQuery() const {
    std::string names;
    std::string values;
    for (size_t i = 0; i < Fields.size(); ++i) {
        if (i > 0) {
            names += ",";
            values += ",";
        }
        names += Fields[i];
        values += Values[i];
    }
    // E.g. Fields {A,B} and Values {1,'x'} give "INSERT INTO T(A,B) VALUES(1,'x');", and with no
    // fields the result is "INSERT INTO T() VALUES();".
    return "INSERT INTO " + TableName + "(" + names + ") VALUES(" + values + ");";
}

std::string TOVISQueryBuilder::GetUpdateQuery(const std::string& condition) const {
    std::string pairs;
    for (size_t i = 0; i < Fields.size(); ++i) {
        if (i > 0) pairs += ",";
        pairs += Fields[i] + "=" + Values[i];
    }
    // The condition goes in as given, without escaping, e.g. "UPDATE T SET A=1,B='x' WHERE ID=5";
    // unlike the INSERT, no ';' ends it.
    return "UPDATE " + TableName + " SET " + pairs + " WHERE " + condition;
}
