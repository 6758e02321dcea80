#pragma once
// Text, number and resource helpers of the suite. Positions are 1-based;
// number texts use the decimal separator of the format settings, which the
// suite takes from the system locale at start.
#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "mbus/FormatSettings.h"

// Raised by the resource writers.
class EResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a file cannot be created or written.
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the bytes as the whole file, replacing it; a failed write leaves the
// former file in place. Raises EFCreateError.
void SaveBytesToFile(const QString& filePath, const QByteArray& bytes);

// The program's folder with its final "/": $OVIS_PROGRAM_DIR when set, else
// the executable's folder.
QString GetProgramFolder();

// The decimal separator (and date formats) of the format settings from a locale.
void SetFormatSettingsFromLocale(const QLocale& locale);

// "major.minor.release.build": the project version for the program's own
// file, "0.0.0.0" for any other file.
QString GetFileVersion(const QString& filePath);

// The text's bytes (UTF-8) at the stream's position, without terminator.
void WriteStringToStream(QIODevice& stream, const QString& text);

// Program resources by their names: bitmaps at ":/bitmaps/<name>", raw data
// at ":/rcdata/<name>". The file is written whole or not at all; failures
// raise EResourceError.
void SaveBitmapResourceToFile(const QString& resourceName, const QString& filePath);
void SaveResourceToFile(const QString& resourceName, const QString& filePath);

// The date of the first value with the time of day of the second.
TDateTime CombineDateAndTime(TDateTime date, TDateTime time);
// The control's dates (days since 1899-12-30, local time) and back.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);

QString ReplaceChar(QString text, QChar find, QChar replacement, bool firstOnly);
// An inserted replacement is never searched again.
QString ReplaceString(QString text, const QString& find, const QString& replacement, bool firstOnly);
// Non-overlapping occurrences; 0 for an empty text to count.
int CountOccurrences(const QString& text, const QString& find);
// n separators give n + 1 entries.
QStringList SplitString(const QString& text, QChar separator);
// Removes the character from the end while at least two characters remain.
QString RemoveTrailingChar(QString text, QChar c);

QString NormalizeDecimalString(const QString& number);
QString SetDecimalCount(QString number, int decimals);
// Moves the decimal separator between unit codes of one family;
// "Impossible conversion" across families, "Unknown conversion" for a source above 20.
QString ConvertUnit(int fromUnit, int toUnit, const QString& number);
