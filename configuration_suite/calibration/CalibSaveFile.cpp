/*
 * Keeps one calibration record in fields and appends it as a semicolon-separated line encoded in
 * windows-1252 to a log file. The constructor writes the column header when the file is new, then
 * opens it for appending. AppendRecord writes the line and resets the fields, so each record
 * starts from ClearRecord's markers for unknown values.
 */
#include "configuration_suite/calibration/CalibSaveFile.h"

#include <QStringEncoder>
#include <QStringList>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/GeneralFloatFormat.h"

namespace {

// A float widened to double, in the general format with 15 significant digits.
QString FloatText(float value) { return FloatToStrGeneral(static_cast<double>(value), 15, 0); }

}  // namespace

// If the header cannot be written, the constructor returns with the file closed, and later appends
// fail. An existing file is appended to without any check of its header.
TCalibSaveFile::TCalibSaveFile(const QString& path) : File(path) {
    if (!QFile::exists(path)) {
        if (!File.open(QIODevice::WriteOnly)) return;
        const bool written = WriteHeader();
        File.close();
        if (!written) return;
    }
    // ClearRecord runs only when the append open succeeds.
    if (File.open(QIODevice::WriteOnly | QIODevice::Append)) ClearRecord();
}

bool TCalibSaveFile::WriteText(const QString& text) {
    // Empty text counts as written and makes no I/O.
    if (text.isEmpty()) return true;
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes = encoder.encode(text);
    // Succeeds only when every byte was written and the flush went through.
    return File.write(bytes) == bytes.size() && File.flush();
}

bool TCalibSaveFile::WriteHeader() {
    return WriteText(QStringLiteral("DateTime;Type;Qp;Ref;Temp;FreqGExp;FreqVSon;FreqSignalAmpl;FreqQus;")) &&
           WriteText(QStringLiteral("InitOffset;InitK;InitCLQ;Sensibility;ComputedK;")) &&
           WriteText(QStringLiteral(
               "ComputedCLQ;PulsesQpBench;PulsesQpProduct;PulsesQiBench;PulsesQiProduct\r\n"));
}

void TCalibSaveFile::ClearRecord() {
    DateTime = CurrentDateTime();
    // 0xffff marks the integer fields that were not measured. Qp is not reset here, so it carries
    // over into the next record.
    InitOffset = 0xffff;
    InitK = InitCLQ = ComputedK = ComputedCLQ = 0;
    Temp.clear();
    FreqGExp = FreqVSon = FreqSignalAmpl = FreqQus = 0xffff;
    Sensibility = 0;
    PulsesQpBench = PulsesQpProduct = PulsesQiBench = PulsesQiProduct = 0;
    Ref = Type = QStringLiteral("unknown");
}

bool TCalibSaveFile::AppendRecord() {
    // There are 19 fields, in the same order as the header's 19 columns; float fields go through
    // FloatText.
    const QStringList fields{DateTimeText(DateTime),
                             Type,
                             QString::number(Qp),
                             Ref,
                             Temp,
                             QString::number(FreqGExp),
                             QString::number(FreqVSon),
                             QString::number(FreqSignalAmpl),
                             QString::number(FreqQus),
                             QString::number(InitOffset),
                             FloatText(InitK),
                             FloatText(InitCLQ),
                             FloatText(Sensibility),
                             FloatText(ComputedK),
                             FloatText(ComputedCLQ),
                             QString::number(PulsesQpBench),
                             QString::number(PulsesQpProduct),
                             QString::number(PulsesQiBench),
                             QString::number(PulsesQiProduct)};
    // The record is cleared even when the write fails or the file is closed, so a failed record is
    // not kept to retry.
    const bool written = IsOpen() && WriteText(fields.join(QLatin1Char(';')) + QStringLiteral("\r\n"));
    ClearRecord();
    return written;
}
