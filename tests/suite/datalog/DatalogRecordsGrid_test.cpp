// The records grid over the scripted control: header, cell texts, scales,
// time stamps, the kept columns and the one reset of the model per fill.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "configuration_suite/datalog/DatalogRecordsGrid.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/datalog/DatalogScriptedControl.h"

namespace {

// Wraps a Latin-1 text as a string VARIANT, the form these tests give counter digits and other
// texts in.
VARIANT Text(const char* text) { return VARIANT::Str(ToBstr(QString::fromLatin1(text))); }

// ORs one bit per listed number. For example, Bits({0, 2, 5}) is 1 + 4 + 32 = 37, and Bits({0, 5,
// 18}) is 262177, the mask the trace test expects.
constexpr int64_t Bits(std::initializer_list<int> bits) {
    int64_t mask = 0;
    for (const int bit : bits) mask |= int64_t{1} << bit;
    return mask;
}

class DatalogRecordsGridTest : public ::testing::Test {
protected:
    // Sets the format the stamps and numbers below are read in: a period separator and
    // day/month/year. It also sets the meter values the grid scales with: energy unit 1 with 2
    // decimals, volume with 3 decimals, WM1 pulse value 0 and WM2 pulse value 3.
    DatalogRecordsGridTest() {
        SetFormatSettings({'.', "dd/mm/yyyy", "hh:nn:ss"});
        Suite.Set("Energy_DisplayUnit", VARIANT::I4(1));
        Suite.Set("Energy_DisplayDecimNb", VARIANT::I4(2));
        Suite.Set("Volume_DisplayDecimNb", VARIANT::I4(3));
        Suite.Set("WM1_PulseValue", VARIANT::I4(0));
        Suite.Set("WM2_PulseValue", VARIANT::I4(3));
    }
    // Puts the default format settings back, so the next test starts from them.
    ~DatalogRecordsGridTest() override { SetFormatSettings({}); }

    // The header text of every column, the blank stamp column and both Errors columns included.
    QStringList Titles() const {
        QStringList titles;
        for (int c = 0; c < Grid.Model()->columnCount(); ++c)
            titles.append(Grid.Model()->headerData(c, Qt::Horizontal).toString());
        return titles;
    }
    QStringList Row(int r) const {
        QStringList cells;
        for (int c = 0; c < Grid.Model()->columnCount(); ++c) cells.append(Grid.Model()->index(r, c).data().toString());
        return cells;
    }
    // Every fill ends its last row at Reference and steps back 15 minutes per row.
    void Show(int64_t mask, int count) { Grid.ShowRecords(mask, count, Reference, 15); }

    TDatalogSuite Suite;
    // Suite is declared before Grid, so it is built first and the Variables pointer is valid when
    // the grid is made.
    TDatalogRecordsGrid Grid{Suite.Variables.get(), nullptr};
    const QDateTime Reference{QDate(2026, 12, 12), QTime(10, 0)};
};

TEST_F(DatalogRecordsGridTest, HeaderAndCellsOfPowerTemperatureAndEnergy) {
    // Value 7 of each record is its error word: 0x41 for the first record and 0 for the second.
    // Values 1 to 3 follow the mask's bits in order: power, supply temperature, energy.
    Suite.Control.Records = {{VARIANT::R4(12.3456f), VARIANT::R4(61.5f), Text("00123456"), {}, {}, {}, VARIANT::I4(0x41)},
                             {VARIANT::R4(12345.678f), VARIANT::R4(-0.0f), Text("99999999"), {}, {}, {}, VARIANT::I4(0)}};
    Show(Bits({0, 2, 5}), 2);
    // Two Errors columns: column 4 shows an icon and column 5 the text.
    EXPECT_EQ(Titles(), (QStringList{QString(), QStringLiteral("Power [kW]"), QStringLiteral("Supply temperature [°C]"),
                                     QStringLiteral("Energy heating [MWh]"), QStringLiteral("Errors"),
                                     QStringLiteral("Errors")}));
    // Row 0 lies one period before Reference, at 09:45. The digits 00123456 at 0.01 read 1234.56.
    // Column 4's text is empty because it holds the icon.
    EXPECT_EQ(Row(0), (QStringList{QStringLiteral("12/12/2026 09:45:00"), QStringLiteral("12.346"), QStringLiteral("61.50"),
                                   QStringLiteral("1234.56"), QString(),
                                   QStringLiteral("Inlet temp acquisition / Flow value")}));
    // -0.0 shows as 0.00, and 12345.678f shows as 12345.680, rounded like the 7-significant-digit
    // case.
    EXPECT_EQ(Row(1), (QStringList{QStringLiteral("12/12/2026 10:00:00"), QStringLiteral("12345.680"),
                                   QStringLiteral("0.00"), QStringLiteral("999999.99"), QString(), QString()}));
    // With no flow column, FlowColumn stays 0.
    EXPECT_EQ(Grid.PowerColumn, 1);
    EXPECT_EQ(Grid.FlowColumn, 0);
    EXPECT_EQ(Grid.ColumnUnitCodes, (std::vector<TDatalogUnit>{DATALOG_UNIT_KW, DATALOG_UNIT_CELSIUS, DATALOG_UNIT_ENERGY}));
    // Only the energy counter's column is flagged.
    EXPECT_EQ(Grid.ColumnNormaliseFlags, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Grid.RecordErrorWords, (std::vector<int32_t>{0x41, 0}));
    ASSERT_EQ(Grid.ColumnSeries.size(), 3u);
    // A float's point is its shown value, 12.346, not 12.3456.
    EXPECT_FLOAT_EQ(static_cast<float>(Grid.ColumnSeries[0][0].Value), 12.346f);
    // A counter's point is its exact number.
    EXPECT_EQ(Grid.ColumnSeries[2][1].Value, 999999.99);
    // The icon column is centred, while value cells are right-aligned.
    EXPECT_EQ(Grid.ErrorsColumn(), 4);
    const QModelIndex errors = Grid.Model()->index(0, 4);
    EXPECT_FALSE(errors.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(errors.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    EXPECT_EQ(Grid.Model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    // A save gives the errors column the error text.
    Grid.Model()->Exporting = true;
    EXPECT_EQ(errors.data().toString(), QStringLiteral("Inlet temp acquisition / Flow value"));
}

TEST_F(DatalogRecordsGridTest, CellTextOfEachKindOfValue) {
    struct Case {
        const char* name;
        int64_t mask;
        VARIANT value;  // value 1 of the record
        const char* text;
    };
    // Encoded once; the "peak date-time" case expects it as 04/03/2026 05:06:07.
    const TDateTime peak = EncodeDateTime(2026, 3, 4, 5, 6, 7);
    const Case cases[] = {
        {"power, 3 decimals", Bits({0}), VARIANT::R4(1.0005f), "1.001"},
        {"power, 7 significant digits", Bits({0}), VARIANT::R4(123.45678f), "123.457"},
        {"power below a thousandth", Bits({0}), VARIANT::R4(-0.0004f), "0.000"},
        {"flow, 3 decimals", Bits({1}), VARIANT::R4(-2.5f), "-2.500"},
        {"bonus, 2 decimals", Bits({4}), VARIANT::R4(3.14159f), "3.14"},
        {"power peak, 2 decimals", Bits({17}), VARIANT::R4(1234567.8f), "1234568.00"},
        {"energy at 0.01", Bits({5}), Text("00000150"), "1.5"},
        {"energy at 0.01, all digits", Bits({5}), Text("99999999"), "999999.99"},
        {"volume at 0.001", Bits({7}), Text("12345678"), "12345.678"},
        {"energy over threshold 2 at 0.01", Bits({14}), Text("00000000"), "0"},
        {"WM1 at 0.01", Bits({8}), Text("00000150"), "1.5"},
        {"WM2 at 1", Bits({9}), Text("00000150"), "150"},
        {"counter digits that are no number", Bits({5}), Text("5AC30001"), "5AC30001"},
        {"time over threshold unchanged", Bits({13}), Text("4000000000"), "4000000000"},
        {"peak date-time", Bits({18}), VARIANT::Date(peak), "04/03/2026 05:06:07"},
        {"no record", Bits({0}), VARIANT::I4(0), "Unknown conversion"},
    };
    // Each case refills with a single record whose value 1 is the case's value, under a one-bit
    // mask, so the text is read from column 1. The "no record" case passes I4(0), the same value
    // the scripted control gives for a value it does not hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Suite.Control.Records = {{c.value, {}, {}, {}, {}, {}, VARIANT::I4(0)}};
        Show(c.mask, 1);
        EXPECT_EQ(Grid.Model()->index(0, 1).data().toString(), QString::fromLatin1(c.text));
    }
}

TEST_F(DatalogRecordsGridTest, WaterMeterScalesFollowThePulseValue) {
    // Pulse value 0 gives 2 decimals (150 → 1.5). Values 1, 2 and -1 give 1 decimal (15). Values 3
    // and 9 give 0 decimals (150).
    const std::pair<int, const char*> cases[] = {{0, "1.5"}, {1, "15"}, {2, "15"}, {-1, "15"}, {3, "150"}, {9, "150"}};
    Suite.Control.Records = {{Text("00000150"), {}, {}, {}, {}, {}, VARIANT::I4(0)}};
    for (const auto& [pulseValue, text] : cases) {
        SCOPED_TRACE(pulseValue);
        // The scale is read again at each fill, so setting the value before Show is enough.
        Suite.Set("WM1_PulseValue", VARIANT::I4(pulseValue));
        Show(Bits({8}), 1);
        EXPECT_EQ(Grid.Model()->index(0, 1).data().toString(), QString::fromLatin1(text));
    }
}

TEST_F(DatalogRecordsGridTest, EnergyUnitsAndDecimalsOutsideTheirRange) {
    // Unit 5 and 4 decimals are out of range: the title gets an empty unit and the digits come out
    // unscaled as "150".
    Suite.Set("Energy_DisplayUnit", VARIANT::I4(5));
    Suite.Set("Energy_DisplayDecimNb", VARIANT::I4(4));
    Suite.Control.Records = {{Text("00000150"), {}, {}, {}, {}, {}, VARIANT::I4(0)}};
    Show(Bits({6}), 1);
    EXPECT_EQ(Titles().at(1), QStringLiteral("Energy cooling []"));
    EXPECT_EQ(Grid.Model()->index(0, 1).data().toString(), QStringLiteral("150"));
}

TEST_F(DatalogRecordsGridTest, OnlyTheFirstSixSetBitsMakeColumns) {
    // Seven bits are set, and the seventh, bit 7 (volume), is dropped. That leaves the stamp
    // column, 6 value columns and 2 Errors columns: 9 in all.
    Show(Bits({0, 1, 2, 3, 4, 5, 7}), 0);
    EXPECT_EQ(Grid.Model()->columnCount(), 9);
    EXPECT_EQ(Titles().at(6), QStringLiteral("Energy heating [MWh]"));
    EXPECT_EQ(Titles().at(7), QStringLiteral("Errors"));
    EXPECT_EQ(Grid.ColumnUnitCodes.size(), 6u);
    // The dropped volume's entry keeps column 0.
    EXPECT_EQ(Grid.ScaledColumns[2].Column, 0);  // the volume has no column
    Show(0, 0);
    // Mask 0 leaves only the stamp column and the two Errors columns.
    EXPECT_EQ(Titles(), (QStringList{QString(), QStringLiteral("Errors"), QStringLiteral("Errors")}));
}

TEST_F(DatalogRecordsGridTest, ASecondHeaderKeepsNothingOfTheFirst) {
    // Power sits in column 1 under this mask; the second header must bring PowerColumn back to 0.
    Show(Bits({0, 5, 8}), 0);
    EXPECT_EQ(Grid.PowerColumn, 1);
    Show(Bits({2, 7, 9}), 0);
    EXPECT_EQ(Grid.PowerColumn, 0);
    // Expected entries: volume in column 2 with 3 decimals, and WM2 in column 3 with 0 decimals
    // because its pulse value is 3. Every other entry is zero.
    std::array<TScaledColumn, 9> scaled{};
    scaled[2] = {2, 3};
    scaled[4] = {3, 0};
    for (size_t k = 0; k < scaled.size(); ++k) {
        EXPECT_EQ(Grid.ScaledColumns[k].Column, scaled[k].Column) << k;
        EXPECT_EQ(Grid.ScaledColumns[k].Decimals, scaled[k].Decimals) << k;
    }
}

TEST_F(DatalogRecordsGridTest, RowsAreStampedBackFromTheReference) {
    // All three records hold the same date; the stamps come from Reference, not from the records.
    Suite.Control.Records.assign(3, {VARIANT::Date(EncodeDateTime(2026, 1, 1, 1)), {}, {}, {}, {}, {}, VARIANT::I4(0)});
    Show(Bits({18}), 3);
    QStringList stamps;
    for (int r = 0; r < 3; ++r) stamps.append(Grid.Model()->index(r, 0).data().toString());
    EXPECT_EQ(stamps, (QStringList{QStringLiteral("12/12/2026 09:30:00"), QStringLiteral("12/12/2026 09:45:00"),
                                   QStringLiteral("12/12/2026 10:00:00")}));
    // Row 0 is two 15-minute periods before 10:00.
    EXPECT_EQ(Grid.RowTime(0), QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    // Date cells are no number: their points are 0.
    EXPECT_EQ(Grid.ColumnSeries.at(0).size(), 3u);
    EXPECT_EQ(Grid.ColumnSeries[0][2].Value, 0);
    // 1008 periods of 10 minutes end exactly on the reference.
    Suite.Control.Records.assign(1008, {VARIANT::R4(1), {}, {}, {}, {}, {}, VARIANT::I4(0)});
    // Row 0 lies 1007 × 600 = 604200 seconds before Reference, and row 1007 is on it.
    Grid.ShowRecords(Bits({0}), 1008, Reference, 10);
    EXPECT_EQ(Grid.RowTime(0), Reference.addSecs(-1007 * 600));
    EXPECT_EQ(Grid.Model()->index(1007, 0).data().toString(), QStringLiteral("12/12/2026 10:00:00"));
}

TEST_F(DatalogRecordsGridTest, AFillIsOneModelResetWithoutRowSignals) {
    Suite.Control.Records.assign(20, {VARIANT::R4(1), {}, {}, {}, {}, {}, VARIANT::I4(1)});
    Show(Bits({0}), 20);
    // The spies are made after the first fill, so they count only the second one.
    QSignalSpy resets(Grid.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy rows(Grid.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy columns(Grid.Model(), &QAbstractItemModel::columnsInserted);
    QSignalSpy changes(Grid.Model(), &QAbstractItemModel::dataChanged);
    // A new mask changes the columns, yet the fill still emits only one model reset.
    Show(Bits({0, 1}), 20);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows.count() + columns.count() + changes.count(), 0);
    EXPECT_EQ(Grid.Model()->rowCount(), 20);
}

TEST_F(DatalogRecordsGridTest, TraceLinesOfARecord) {
    // The captured lines are compared from the second on (mid(1)). The mask 262177 is Bits({0, 5,
    // 18}). The errors cell is logged with ErrorValue 65, which is 0x41. Then come the three
    // values in slot order: float, string, date.
    TCapturedLog log;
    Suite.Control.Records = {{VARIANT::R4(1), Text("00000001"), VARIANT::Date(EncodeDateTime(2026, 1, 1, 1)), {}, {}, {}, VARIANT::I4(0x41)}};
    Show(Bits({0, 5, 18}), 1);
    EXPECT_EQ(log.Lines().mid(1).join(QLatin1Char('\n')).toStdString(), (QStringList{
                               QStringLiteral("Functions - TFormDatalogDownload::ShowRecords"),
                               QStringLiteral("Processing - _DatalogConfig = >262177<"),
                               QStringLiteral("Functions - TFormDatalogDownload::GridHeaderLine()"),
                               QStringLiteral("Processing - _DatalogConfig = 262177"),
                               QStringLiteral("Functions - TFormDatalogDownload::GridErrorsInCell, ColIndex=4, RowIndex=1, ErrorValue=65"),
                               QStringLiteral("Processing - cell text is Inlet temp acquisition / Flow value"),
                               QStringLiteral("Functions - TFormDatalogDownload::VariantToText"),
                               QStringLiteral("Processing - Converting a float"),
                               QStringLiteral("Functions - TFormDatalogDownload::VariantToText"),
                               QStringLiteral("Processing - Converting a string"),
                               QStringLiteral("Functions - TFormDatalogDownload::VariantToText"),
                               QStringLiteral("Processing - Converting a date"),
                               QStringLiteral("Processing - Float conversion error"),
                           }).join(QLatin1Char('\n')).toStdString());
}

}  // namespace
