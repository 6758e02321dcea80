/*
 * Helpers of the suite shell: the program folder and version, writing bytes, images and embedded
 * resources to files, conversions between TDateTime and Qt dates, and text tools for strings and
 * decimal numbers. The decimal tools use the format settings' decimal separator, which
 * SetFormatSettingsFromLocale can take from a locale. ConvertUnit maps unit codes through a fixed
 * table of families and scales and hands the scale steps to ScaleDecimalText.
 */
#include "configuration_suite/shell/SuiteHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "mbus/ConversionTools.h"

namespace {

std::string ToStd(const QString& text) {
    return text.toStdString();
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QChar Separator() {
    return QLatin1Char(DecimalSeparator());
}

struct TUnitScale {
    char Family;
    int8_t Step;  // the scale exponent divided by 3
};

// Unit codes 0 to 20: family and scale.
constexpr std::array<TUnitScale, 21> UnitScales{{
    {'A', 4}, {'A', 3}, {'A', 2}, {'A', 1}, {'A', 0},  // 0-4
    {'B', 3}, {'B', 2}, {'B', 1}, {'B', 0},            // 5-8
    {'C', 2}, {'C', 1}, {'C', 0},                      // 9-11
    {'E', 0}, {'E', 1},                                // 12-13
    {'D', 2}, {'D', 1},                                // 14-15
    {'F', 0}, {'F', 1},                                // 16-17
    {'G', 1}, {'G', 0},                                // 18-19
    {'D', 0},                                          // 20
}};

}  // namespace

QString GetProgramFolder() {
    // The OVIS_PROGRAM_DIR environment variable, when set, overrides the executable's folder; the
    // result always ends with a slash.
    QString folder = qEnvironmentVariable("OVIS_PROGRAM_DIR");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void SetFormatSettingsFromLocale(const QLocale& locale) {
    TFormatSettings settings = GetFormatSettings();
    const QString decimal = locale.decimalPoint();
    // Only a single ASCII decimal point is taken; otherwise the current separator is kept.
    if (decimal.size() == 1 && decimal.at(0).unicode() < 0x80) settings.DecimalSeparator = char(decimal.at(0).unicode());
    SetFormatSettings(settings);
}

QString GetFileVersion(const QString& filePath) {
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!own.isEmpty() && QFileInfo(filePath).canonicalFilePath() == own) return QStringLiteral(OV_SUITE_VERSION);
    return QStringLiteral("0.0.0.0");
}

void WriteStringToStream(QIODevice& stream, const QString& text) {
    stream.write(text.toUtf8());
}

void SaveBytesToFile(const QString& filePath, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file; commit replaces the target only after every byte was
    // written, and cancelWriting leaves any old file as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) throw EFCreateError(ToStd(file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw EFCreateError("fwrite() error");
    }
    if (!file.commit()) throw EFCreateError("fwrite() error");
}

void SaveBitmapResourceToFile(const QString& resourceName, const QString& filePath) {
    const QImage image(QStringLiteral(":/bitmaps/") + resourceName);
    if (image.isNull()) throw EResourceError(GetSystemErrorText(ENOENT));
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) throw EResourceError(ToStd(file.errorString()));
    if (!image.save(&file, "BMP")) {
        file.cancelWriting();
        throw EResourceError("fwrite() error");
    }
    if (!file.commit()) throw EResourceError("fwrite() error");
}

void SaveResourceToFile(const QString& resourceName, const QString& filePath) {
    QFile resource(QStringLiteral(":/rcdata/") + resourceName);
    if (!resource.open(QIODevice::ReadOnly)) throw EResourceError(GetSystemErrorText(ENOENT));
    const QByteArray bytes = resource.readAll();
    if (bytes.isEmpty()) throw EResourceError(GetSystemErrorText(ENODATA));
    try {
        SaveBytesToFile(filePath, bytes);
    } catch (const EFCreateError& error) {
        // Write failures are reported as EResourceError, like the resource failures above.
        throw EResourceError(error.what());
    }
}

TDateTime CombineDateAndTime(TDateTime date, TDateTime time) {
    const double day = std::trunc(date);
    // Only the fraction of the time is used, with its sign dropped; on a negative day it is
    // subtracted, e.g. day -2 with time 0.25 gives -2.25.
    const double timeOfDay = std::fabs(time - std::trunc(time));
    return day < 0 ? day - timeOfDay : day + timeOfDay;
}

QDateTime DateTimeToQDateTime(TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second, p.Millisecond));
}

TDateTime QDateTimeToDateTime(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QString ReplaceChar(QString text, QChar find, QChar replacement, bool firstOnly) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != find) continue;
        text[i] = replacement;
        if (firstOnly) break;
    }
    return text;
}

QString ReplaceString(QString text, const QString& find, const QString& replacement, bool firstOnly) {
    if (find.isEmpty()) return text;
    qsizetype p = 0;
    while (p < text.size()) {
        if (QStringView(text).mid(p).startsWith(find)) {
            text.replace(p, find.size(), replacement);
            if (firstOnly) return text;
            // Scanning resumes after the inserted text, so a replacement that contains find is not
            // replaced again, e.g. "a" to "aa" in "aa" gives "aaaa".
            p += replacement.size();
        } else {
            ++p;
        }
    }
    return text;
}

int CountOccurrences(const QString& text, const QString& find) {
    if (find.isEmpty()) return 0;
    int count = 0;
    // Counts non-overlapping matches: "aa" occurs once in "aaa".
    for (qsizetype p = text.indexOf(find); p >= 0; p = text.indexOf(find, p + find.size())) ++count;
    return count;
}

QStringList SplitString(const QString& text, QChar separator) {
    return text.split(separator, Qt::KeepEmptyParts);
}

QString RemoveTrailingChar(QString text, QChar c) {
    while (text.size() >= 2 && text.back() == c) text.chop(1);
    return text;
}

QString NormalizeDecimalString(const QString& number) {
    const QChar separator = Separator();
    QString text = number;
    // The added separator shields integer zeros: "100" becomes "100.", the trailing-zero pass
    // stops at the separator, and the last step gives "100" again. A separator left at the front
    // gets a 0 back, so ".5" gives "0.5".
    if (!text.contains(separator)) text += separator;
    text = FromStd(StripLeadingChar(ToStd(text), '0'));
    text = RemoveTrailingChar(text, QLatin1Char('0'));
    if (text.startsWith(separator)) text.prepend(QLatin1Char('0'));
    if (text.endsWith(separator)) text.chop(1);
    return text;
}

QString SetDecimalCount(QString number, int decimals) {
    const qsizetype p = number.indexOf(Separator());
    if (p < 0) return number;
    const qsizetype have = number.size() - p - 1;
    // Cuts without rounding or pads with zeros. With '.', "3.14159" and 2 give "3.14", "3.1" and 3
    // give "3.100", and 0 drops the separator; a number without a separator is returned unchanged.
    if (have >= decimals) {
        number.truncate(decimals == 0 ? p : p + 1 + decimals);
    } else {
        number += QString(decimals - have, QLatin1Char('0'));
    }
    return number;
}

QString ConvertUnit(int fromUnit, int toUnit, const QString& number) {
    if (fromUnit < 0 || fromUnit > 20) return QStringLiteral("Unknown conversion");
    if (fromUnit == toUnit) return number;
    // Both codes must lie in 0 to 20 and share a family letter. E.g. codes 0 and 4 (both 'A') pass
    // steps 4 and 0, while codes 0 and 5 are refused.
    if (toUnit < 0 || toUnit > 20 || UnitScales[fromUnit].Family != UnitScales[toUnit].Family)
        return QStringLiteral("Impossible conversion");
    return FromStd(ScaleDecimalText(UnitScales[fromUnit].Step, UnitScales[toUnit].Step, ToStd(number)));
}
