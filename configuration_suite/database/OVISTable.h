#pragma once
// Base of the row objects: one row of a table as members, and the four
// operations on a connection.
#include <mysql.h>

#include <string>

class TOVISTable {
public:
    virtual ~TOVISTable() = default;
    virtual bool Insert(MYSQL* mysql) = 0;
    virtual bool FindPrimary(MYSQL* mysql) = 0;
    virtual bool Update(MYSQL* mysql) = 0;
    virtual bool Delete(MYSQL* mysql) = 0;

    // Every '\' doubled.
    static std::string EscapeBackslashes(const std::string& text);
};

// A text cut to its first 8 characters, or left-padded with '0' to 8.
std::string EightCharacters(const std::string& text);
// A field of a fetched row: a NULL field reads as an empty text.
std::string FieldText(MYSQL_ROW row, int index);
// A decimal text as a number; empty or not a number gives 0.
int TextToInteger(const std::string& text);
float TextToFloat(const std::string& text);
inline int FieldInteger(MYSQL_ROW row, int index) { return TextToInteger(FieldText(row, index)); }
inline float FieldFloat(MYSQL_ROW row, int index) { return TextToFloat(FieldText(row, index)); }
