#pragma once
// The modem call files: one CSV file per product family and minute below the
// program's folder ("modem/KT21/200607030905-KT21.csv"), appended to and never
// truncated, its text in Windows-1252.
#include <QFile>
#include <QString>
#include <QStringList>

#include "mbus/FormatSettings.h"

// A product family that calls in.
struct TModemFamily {
    int ProductType;
    const char* Word;      // the folder and the file name's suffix
    int PreferencesIndex;  // in TUserPreferences::ModemPreferences
};

// The family of a product type; null for a type without one.
const TModemFamily* ModemFamilyOf(int productType);
// The five family folders below the program's folder, in family order.
QStringList ModemFamilyFolders();
// The call file of the family for a file opened at `when`.
QString ModemCallFilePath(const TModemFamily& family, TDateTime when);

class TModemCallFile {
public:
    // Opens the file for appending, creating it when missing.
    bool Open(const QString& path);
    // Appends the text's Windows-1252 bytes; false unless all went out.
    bool Write(const QString& text);
    // False when the buffered bytes could not be written out.
    bool Close();
    // The system's text of the last failure.
    QString ErrorText() const;

private:
    QFile file_;
};
