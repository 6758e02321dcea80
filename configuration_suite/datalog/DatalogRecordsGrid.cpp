/*
 * Turns the control's downloaded records into the grid model and keeps, per column, the points the
 * graphs draw. ShowRecords first calls GridHeaderLine, which resets the column fields and, through
 * the unit-text methods, reads each counter's scale from the meter. VariantToText then relies on
 * the PowerColumn, FlowColumn and ScaledColumns set there. For each record, ShowRecords reads the
 * error word and values 1 to n and builds the row's items and points. It then hands all rows to
 * the model at once.
 */
#include "configuration_suite/datalog/DatalogRecordsGrid.h"

#include <QStandardItem>
#include <cmath>
#include <string>

#include "configuration_suite/datalog/DatalogErrorFlags.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"

namespace {

const std::string kVariantToText = "TFormDatalogDownload::VariantToText";
const std::string kConvertingFloat = "Converting a float";
const std::string kConvertingDate = "Converting a date";
const std::string kConvertingString = "Converting a string";
const std::string kFloatError = "Float conversion error";
const QString kDeviceSpecific = QStringLiteral("DeviceSpecific");

// The class library's fixed format of precision 7: the value's first 7
// significant decimal digits, rounded half up to the decimals (12345.678
// with 3 decimals gives 12345.680).
QString FixedText(float value, int decimals) {
    // Example, 12345.678 with 3 decimals: the float prints as 1.234568e+04, giving exponent 4 and
    // digits 1234568. The shift is 4 - 6 + 3 = 1, so units are 12345680 and the text is 12345.680.
    const QString scientific = QString::number(static_cast<double>(value), 'e', 6);  // "-1.234568e+04"
    const int exponent = scientific.mid(scientific.indexOf(QLatin1Char('e')) + 1).toInt();
    // Non-finite values and exponents above 15 use Qt's plain fixed format instead.
    if (!std::isfinite(value) || exponent > 15) return QString::number(static_cast<double>(value), 'f', decimals);
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    const qint64 digits = scientific.mid(negative ? 1 : 0, 8).remove(QLatin1Char('.')).toLongLong();
    // The value in units of the last decimal: digits x 10^shift.
    const int shift = exponent - 6 + decimals;
    qint64 units = digits;
    for (int k = 0; k < shift; ++k) units *= 10;
    // A negative shift drops digits, rounding half up. Example, 0.0123456 with 2 decimals: digits
    // 1234560, shift -6, units (1234560 + 500000) / 1000000 = 1, text 0.01. More than 7 dropped
    // digits always round to 0, so the divisor stops at 10^8.
    if (shift < 0) {
        qint64 divisor = 1;
        for (int k = 0; k < -shift && k < 8; ++k) divisor *= 10;
        units = -shift > 7 ? 0 : (digits + divisor / 2) / divisor;
    }
    // Padding to decimals + 1 digits keeps a 0 before the separator, as 1 becomes 001 and then
    // 0.01.
    QString text = QString::number(units).rightJustified(decimals + 1, QLatin1Char('0'));
    if (decimals > 0) text.insert(text.size() - decimals, QLatin1Char(DecimalSeparator()));
    // No sign is written when rounding gave 0, so -0.001 with 2 decimals gives 0.00, not -0.00.
    return negative && units != 0 ? QLatin1Char('-') + text : text;
}

// Only unsigned ASCII digit strings pass, so only raw counter values are rescaled. Empty text does
// not pass.
bool IsDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The number of a cell text in the locale's format.
bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    value = QString(text).replace(QLatin1Char(DecimalSeparator()), QLatin1Char('.')).toDouble(&ok);
    return ok;
}

// 1, 2 or 3 decimals as given; any other count none.
int DisplayDecimals(int count) { return count >= 1 && count <= 3 ? count : 0; }

}  // namespace

// The model is a QObject child of parent, which deletes it; the grid never does.
TDatalogRecordsGrid::TDatalogRecordsGrid(TApplicationVariables* variables, QObject* parent)
    : Calls(variables),
      Model_(new TDatalogRecordsModel(parent)),
      NoErrorImage(QStringLiteral(":/images/datalog_no_error.png")),
      ErrorImage(QStringLiteral(":/images/datalog_error.png")) {}

QDateTime TDatalogRecordsGrid::RowTime(int record) const {
    // ShowRecords stores each row's QDateTime under Qt::UserRole of column 0. A row outside the
    // model gives an invalid QDateTime.
    return Model_->data(Model_->index(record, 0), Qt::UserRole).toDateTime();
}

// Finds the entry by column, so GridHeaderLine must set the entry's Column before it calls the
// unit-text method that scales it.
void TDatalogRecordsGrid::SetScale(int column, int decimals) {
    for (TScaledColumn& entry : ScaledColumns)
        if (entry.Column == column) entry.Decimals = decimals;
}

QString TDatalogRecordsGrid::EnergyUnitText(int column) {
    QString unit;
    switch (VariantToInt(Calls.GetVariableValue(MEM_EEPROM, kDeviceSpecific, QStringLiteral("Energy_DisplayUnit")))) {
        case 0: unit = QStringLiteral("kWh"); break;
        case 1: unit = QStringLiteral("MWh"); break;
        case 2: unit = QStringLiteral("GJ"); break;
        default: break;
    }
    SetScale(column, DisplayDecimals(VariantToInt(
                         Calls.GetVariableValue(MEM_EEPROM, kDeviceSpecific, QStringLiteral("Energy_DisplayDecimNb")))));
    return QStringLiteral(" [") + unit + QLatin1Char(']');
}

QString TDatalogRecordsGrid::VolumeUnitText(int column) {
    SetScale(column, DisplayDecimals(VariantToInt(Calls.GetVariableValue(
                         MEM_EEPROM, kDeviceSpecific, QStringLiteral("Volume_DisplayDecimNb")))));
    return QStringLiteral(" [m3]");
}

QString TDatalogRecordsGrid::WM1VolumeUnitText(int column) {
    return WaterMeterVolumeUnitText(QStringLiteral("WM1_PulseValue"), column);
}

QString TDatalogRecordsGrid::WM2VolumeUnitText(int column) {
    return WaterMeterVolumeUnitText(QStringLiteral("WM2_PulseValue"), column);
}

QString TDatalogRecordsGrid::WaterMeterVolumeUnitText(const QString& variableName, int column) {
    const int pulseValue =
        VariantToInt(Calls.GetVariableValue(MEM_RAM, QStringLiteral("Settable"), variableName));
    // A pulse value of 0 gives 2 decimals and one above 2 gives 0. Any other value (1, 2 or a
    // negative one) gives 1.
    SetScale(column, pulseValue == 0 ? 2 : pulseValue > 2 ? 0 : 1);
    return QStringLiteral(" [m3]");
}

QStringList TDatalogRecordsGrid::GridHeaderLine(int64_t selectionMask) {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::GridHeaderLine()");
    Log(AdvLog, LogCategory::Processing, "_DatalogConfig = " + std::to_string(selectionMask));
    // Nothing of an earlier mask stays.
    PowerColumn = 0;
    FlowColumn = 0;
    // Sets every entry's Column back to 0, so SetScale and VariantToText match no counter that is
    // absent from this mask.
    ScaledColumns = {};
    ColumnNormaliseFlags.clear();
    ColumnUnitCodes.clear();
    // The first title is empty, for the time column. Value columns count from 1, in the order of
    // DatalogColumnBits.
    QStringList titles{QString()};
    int column = 1;
    for (const int bit : DatalogColumnBits(selectionMask)) {
        const TDatalogVariable& variable = DatalogVariable(bit);
        if (bit == 0) PowerColumn = column;
        if (bit == 1) FlowColumn = column;
        // Set before the switch so that the unit-text method's SetScale finds this entry.
        if (variable.ScaledEntry >= 0) ScaledColumns[static_cast<size_t>(variable.ScaledEntry)].Column = column;
        QString suffix = QString::fromUtf8(variable.Suffix);
        switch (variable.ScaleSource) {
            case TDatalogScaleSource::Energy: suffix = EnergyUnitText(column); break;
            case TDatalogScaleSource::Volume: suffix = VolumeUnitText(column); break;
            case TDatalogScaleSource::WM1: suffix = WM1VolumeUnitText(column); break;
            case TDatalogScaleSource::WM2: suffix = WM2VolumeUnitText(column); break;
            case TDatalogScaleSource::None: break;
        }
        titles.append(DatalogVariableTitle(bit) + suffix);
        ColumnUnitCodes.push_back(variable.Unit);
        ColumnNormaliseFlags.push_back(variable.Kind == TDatalogValueKind::Counter);
        ++column;
    }
    // Two titles, one for the errors column's image and one for its text. Three value columns
    // therefore give 6 titles, with the errors column at 4.
    titles.append(LoadStr(15549));
    titles.append(LoadStr(15549));
    return titles;
}

QString TDatalogRecordsGrid::VariantToText(const VARIANT& value, int column) {
    Log(AdvLog, LogCategory::Functions, kVariantToText);
    // Floats get 3 decimals in the power and flow columns and 2 elsewhere. Any other variant type
    // gives text that ReadNumber rejects, so its point is 0.
    switch (value.vt) {
        case VT_R4:
            Log(AdvLog, LogCategory::Processing, kConvertingFloat);
            return FixedText(value.fltVal, column == PowerColumn || column == FlowColumn ? 3 : 2);
        case VT_DATE:
            Log(AdvLog, LogCategory::Processing, kConvertingDate);
            return DateTimeText(value.dblVal);
        case VT_BSTR: {
            Log(AdvLog, LogCategory::Processing, kConvertingString);
            const QString text = FromBstr(value.bstrVal);
            // Only digit-only text of a scaled column is shifted. Any other string, and any column
            // without an entry, comes back unchanged.
            for (const TScaledColumn& entry : ScaledColumns) {
                // Counters are scaled exactly: the separator moves by the scale's digits.
                if (entry.Column == column && IsDigits(text))
                    return QString::fromStdString(
                        ShiftDecimalSeparator(text.toStdString(), entry.Decimals, TSeparatorDirection::Left));
            }
            return text;
        }
        default: return QStringLiteral("Unknown conversion");
    }
}

void TDatalogRecordsGrid::ClearColumnVectors() { ColumnSeries.clear(); }

void TDatalogRecordsGrid::GridErrorsInCell(int column, int row, int errorWord, QList<QStandardItem*>& cells) {
    Log(AdvLog, LogCategory::Functions,
        "TFormDatalogDownload::GridErrorsInCell, ColIndex=" + std::to_string(column) +
            ", RowIndex=" + std::to_string(row) + ", ErrorValue=" + std::to_string(errorWord));
    const QString text = DatalogErrorText(errorWord);
    Log(AdvLog, LogCategory::Processing, "cell text is " + text.toStdString());
    auto* image = new QStandardItem();
    // The icon depends only on whether any fault bit is set; the column and row arguments only go
    // to the trace.
    image->setData(text.isEmpty() ? NoErrorImage : ErrorImage, Qt::DecorationRole);
    cells.append(image);
    cells.append(new QStandardItem(text));
}

void TDatalogRecordsGrid::ShowRecords(int64_t selectionMask, int downloadCount, const QDateTime& reference,
                                      int periodMinutes) {
    Log(AdvLog, LogCategory::Functions, "TFormDatalogDownload::ShowRecords");
    LogInt(AdvLog, LogCategory::Processing, "_DatalogConfig", static_cast<int32_t>(selectionMask & 0xFFFFFFFF));
    const QStringList titles = GridHeaderLine(selectionMask);
    // n comes from the header just built, so ColumnSeries, the flags and the titles agree.
    const int n = ValueColumns();
    ClearColumnVectors();
    RecordErrorWords.clear();
    ColumnSeries.assign(static_cast<size_t>(n), {});
    for (std::vector<DatalogPoint>& series : ColumnSeries) series.reserve(static_cast<size_t>(downloadCount));
    const qint64 periodSeconds = static_cast<qint64>(periodMinutes) * 60;

    QList<QList<QStandardItem*>> rows;
    rows.reserve(downloadCount);
    // Example: 3 records with a 15-minute period. Record 0 gets reference - 1800 s and record 2
    // the reference itself, so the newest record carries the reference time.
    for (int r = 0; r < downloadCount; ++r) {
        // A record's trace lines go out together.
        const TAdvLogBatch batch(AdvLog);
        // Field 7 of record r is read as its error word; fields 1 to n are the value columns.
        const int errorWord = VariantToInt(Calls.DATALOG_GetRecordValue(r, 7));
        RecordErrorWords.push_back(errorWord);
        QList<QStandardItem*> errorCells;
        GridErrorsInCell(n + 1, r + 1, errorWord, errorCells);
        QList<QStandardItem*> cells;
        cells.reserve(n + 3);
        // From integers: repeated additions of a period in days would drift.
        const QDateTime stamp = reference.addSecs(-(downloadCount - 1 - r) * periodSeconds);
        auto* time = new QStandardItem(DateTimeText(QDateTimeToDateTime(stamp)));
        time->setData(stamp, Qt::UserRole);
        cells.append(time);
        for (int k = 1; k <= n; ++k) {
            QString text = VariantToText(Calls.DATALOG_GetRecordValue(r, k), k);
            const bool counter = ColumnNormaliseFlags[static_cast<size_t>(k - 1)];
            // Counters are normalised before parsing, so the point keeps the exact decimal value.
            if (counter) text = NormalizeDecimalString(text);
            double number = 0;
            // A failed parse, as in the peak date-time columns, gives point 0 and a trace line.
            if (!ReadNumber(text, number)) {
                Log(AdvLog, LogCategory::Processing, kFloatError);
                number = 0;
            } else if (!counter) {
                // Non-counter numbers are narrowed to float precision; counters keep full double
                // precision.
                number = static_cast<float>(number);
            }
            ColumnSeries[static_cast<size_t>(k - 1)].push_back({number});
            cells.append(new QStandardItem(text));
        }
        // The row layout is time, n values, error image, error text: the n + 3 cells reserved
        // above.
        cells.append(errorCells);
        rows.append(cells);
    }
    // All rows go to the model in one reset, and the model takes ownership of every item.
    Model_->Replace(titles, std::move(rows));
}
