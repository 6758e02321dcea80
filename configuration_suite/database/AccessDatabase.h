#pragma once
// Read-only access to the suite's older Access database file: the connection
// to the file, its tables and their records, field by field.
#include <memory>
#include <string>
#include <vector>

#include "mbus/FormatSettings.h"

struct S_MdbTableDef;

enum class TAccessFieldType { Integer, Float, DateTime, Text, Other };

// One field of a record. Text: integers in decimal, floats in the shortest
// text that reads back to the same value with '.', texts as UTF-8; a
// date-time field has its value in DateTime.
struct TAccessField {
    TAccessFieldType Type = TAccessFieldType::Other;
    bool IsNull = true;
    TDateTime DateTime = 0;
    std::string Text;
};

using TAccessRecord = std::vector<TAccessField>;

class TAccessConnection {
public:
    TAccessConnection();
    ~TAccessConnection();
    TAccessConnection(const TAccessConnection&) = delete;
    TAccessConnection& operator=(const TAccessConnection&) = delete;

    // Opens the file read-only; false with Errors filled when it is no
    // readable Access file.
    bool Open(const std::string& fileName);
    // Close the tables first: they read through the connection.
    void Close();
    bool Connected() const { return Handle != nullptr; }
    // The names of the user tables (no system tables).
    std::vector<std::string> GetTableNames() const;

    std::vector<std::string> Errors;

private:
    friend class TAccessTable;
    struct THandle;
    THandle* Handle = nullptr;
};

class TAccessTable {
public:
    TAccessTable(TAccessConnection& connection, std::string tableName);
    ~TAccessTable();
    TAccessTable(const TAccessTable&) = delete;
    TAccessTable& operator=(const TAccessTable&) = delete;

    // False with Error set when the connection is closed or has no such table.
    bool Open();
    void Close();
    int RecordCount() const;
    // The next record in the table's order, its fields in column order; false
    // after the last.
    bool Next(TAccessRecord& record);

    const std::string TableName;
    std::string Error;

private:
    TAccessConnection& Connection;
    S_MdbTableDef* Table = nullptr;
    // One text buffer per column, bound to the library's reader.
    std::vector<std::unique_ptr<char[]>> Buffers;
    std::vector<int> Lengths;
};

// The old file's connection and its tables, made for one import.
class TDatabaseModule {
public:
    TAccessConnection OVISConnection;
    TAccessTable KnownProductsTable{OVISConnection, "KnownProducts"};
    TAccessTable IUConfigsTable{OVISConnection, "IUConfigs"};
    TAccessTable IUConfigsReadTable{OVISConnection, "IUConfigsRead"};
    TAccessTable IUConfigsWriteTable{OVISConnection, "IUConfigsWrite"};
    TAccessTable UserConfigsTable{OVISConnection, "UserConfigs"};
};
