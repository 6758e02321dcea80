#pragma once
// A saved workbook's first worksheet read back (unzip and the sheet's XML):
// what each cell shows, and whether it is a number or a text.
#include <QString>
#include <map>
#include <ostream>
#include <utility>

struct TXlsxCell {
    // A number's text with the decimals of its number format and the
    // suite's decimal separator; a text as it is.
    QString Shown;
    bool Number = false;
    bool operator==(const TXlsxCell&) const = default;
};

inline void PrintTo(const TXlsxCell& cell, std::ostream* out) {
    *out << (cell.Number ? "number " : "text ") << cell.Shown.toStdString();
}

// By (row, column) from 0; empty cells are absent. Fails the running test
// when the file cannot be read.
using TXlsxSheet = std::map<std::pair<int, int>, TXlsxCell>;
TXlsxSheet ReadXlsxSheet(const QString& path);
