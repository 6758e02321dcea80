#pragma once
// Assembles an INSERT or UPDATE statement from (column, value) pairs.
#include <mysql.h>

#include <string>
#include <variant>
#include <vector>

enum TQueryBuilderMode { qbmInsert = 0, qbmUpdate = 1 };
enum TQueryValueType { qvtInteger = 0, qvtString = 1, qvtDateTime = 2, qvtFloat = 3 };

// A value as the row objects hand it over; AddField converts it to the kind.
using TQueryValue = std::variant<int64_t, double, std::string>;

class TOVISQueryBuilder {
public:
    // Texts are escaped for the connection (mysql may be null: no connection).
    TOVISQueryBuilder(TQueryBuilderMode mode, const std::string& tableName, MYSQL* mysql);

    void AddField(const std::string& name, const TQueryValue& value, TQueryValueType kind);
    // The INSERT (condition unused) or the UPDATE with the condition.
    std::string GetQuery(const std::string& condition) const;
    std::string GetInsertQuery() const;
    std::string GetUpdateQuery(const std::string& condition) const;

    // Up to 15 significant digits, '.' whatever the locale.
    static std::string FloatToSQL(double value);

    TQueryBuilderMode Mode;
    std::string TableName;
    std::vector<std::string> Fields;
    std::vector<std::string> Values;

private:
    MYSQL* mysql_;
};
