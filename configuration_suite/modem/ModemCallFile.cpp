/*
 * Maps product types to the families that call in and builds each family's folder and per-minute
 * call file path. TModemCallFile appends encoded text to one such file and reports its QFile
 * errors.
 */
#include "configuration_suite/modem/ModemCallFile.h"

#include <QStringEncoder>

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

// The order here sets the order of ModemFamilyFolders. PreferencesIndex links each family to its
// slot in the preferences.
constexpr TModemFamily kFamilies[] = {
    {PRODUCTTYPE_COMPACT_REMOVABLE, "KTWave2", 0},
    {PRODUCTTYPE_STANDARD, "KT21", 1},
    {PRODUCTTYPE_ADVANCED, "KT25", 2},
    {PRODUCTTYPE_WATERMETER, "KTSWM", 3},
    {PRODUCTTYPE_KT310, "KT400", 4},
};

QString FamilyFolder(const TModemFamily& family) {
    return GetProgramFolder() + QStringLiteral("modem/") + QLatin1String(family.Word);
}

// Pads to two digits, so 7 gives "07".
QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

const TModemFamily* ModemFamilyOf(int productType) {
    for (const TModemFamily& family : kFamilies)
        if (family.ProductType == productType) return &family;
    return nullptr;
}

QStringList ModemFamilyFolders() {
    QStringList folders;
    for (const TModemFamily& family : kFamilies) folders.append(FamilyFolder(family));
    return folders;
}

QString ModemCallFilePath(const TModemFamily& family, TDateTime when) {
    const TDateTimeParts parts = DecodeDateTime(when);
    // The year is unpadded; month, day, hour and minute take two digits each. Calls within the
    // same minute therefore share one file.
    const QString stem = QString::number(parts.Year) + TwoDigits(parts.Month) + TwoDigits(parts.Day) +
                         TwoDigits(parts.Hour) + TwoDigits(parts.Minute);
    return FamilyFolder(family) + QLatin1Char('/') + stem + QLatin1Char('-') + QLatin1String(family.Word) +
           QStringLiteral(".csv");
}

bool TModemCallFile::Open(const QString& path) {
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool TModemCallFile::Write(const QString& text) {
    // A new encoder is made for each write. isValid is false when the codec is unavailable, and
    // the write then fails.
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes = encoder.encode(text);
    return encoder.isValid() && file_.write(bytes) == bytes.size();
}

bool TModemCallFile::Close() {
    const bool flushed = file_.flush();
    file_.close();
    return flushed && file_.error() == QFileDevice::NoError;
}

QString TModemCallFile::ErrorText() const { return file_.errorString(); }
