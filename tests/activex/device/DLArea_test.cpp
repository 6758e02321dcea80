// The store of a data-log download: kinds from the selection, records cut to
// whole records, and the decoding of each value.
#include "activex/device/DLArea.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mbus/ConversionTools.h"
#include "tests/sim/SimDatalog.h"

namespace {

using Kinds = std::array<DataLogValueKind, DataLogValueCount>;

// A fresh store for each selection, so no earlier configuration leaks in.
Kinds kindsOf(int32_t selection) {
    TDLArea store;
    store.SetConfig(selection);
    return store.Kinds();
}

// Each of the 23 selection bits, set alone, fills only slot 0 with its kind. Slots 1 to 5 stay
// empty, and slot 6 is INT16 for every selection.
TEST(DLAreaTest, EachSelectionBitGivesItsKindInTheFirstSlot) {
    const DataLogValueKind expected[] = {
        DLKIND_FLOAT,   DLKIND_FLOAT,   DLKIND_FLOAT,      DLKIND_FLOAT,   DLKIND_FLOAT,       DLKIND_HEXTEXT,
        DLKIND_HEXTEXT, DLKIND_HEXTEXT, DLKIND_HEXTEXT,    DLKIND_HEXTEXT, DLKIND_FLOAT,       DLKIND_HEXTEXT,
        DLKIND_HEXTEXT, DLKIND_UINT32_TEXT, DLKIND_HEXTEXT, DLKIND_HEXTEXT, DLKIND_UINT32_TEXT, DLKIND_FLOAT,
        DLKIND_DATETIME, DLKIND_FLOAT,  DLKIND_DATETIME,   DLKIND_FLOAT,   DLKIND_DATETIME,
    };
    // Keeps the table the same length as the bits walked below.
    ASSERT_EQ(std::size(expected), 23u);
    for (size_t bit = 0; bit < std::size(expected); ++bit) {
        SCOPED_TRACE("bit " + std::to_string(bit));
        const Kinds kinds = kindsOf(int32_t{1} << bit);
        EXPECT_EQ(kinds[0], expected[bit]);
        for (size_t slot = 1; slot < 6; ++slot) EXPECT_EQ(kinds[slot], DLKIND_NONE);
        EXPECT_EQ(kinds[6], DLKIND_INT16);
    }
}

// Kinds fill slots 0 to 5 from the lowest set bit upward. Set bits beyond six are dropped, as are
// bits above 22.
TEST(DLAreaTest, SlotsFollowTheLowestSetBitsUpToSix) {
    const Kinds none = {DLKIND_NONE, DLKIND_NONE, DLKIND_NONE, DLKIND_NONE, DLKIND_NONE, DLKIND_NONE, DLKIND_INT16};
    struct Case {
        const char* name;
        int32_t selection;
        Kinds kinds;
    };
    // A selection of -1 marks the store built without `SetConfig`, which must match an empty
    // selection.
    const Case cases[] = {
        {"a new store", -1, none},
        {"empty selection", 0, none},
        {"bits above 22 only", static_cast<int32_t>(0xFF800000u), none},
        {"power, heating energy, power peak time", DATALOG_POWER | DATALOG_ENERGY_HEATING | DATALOG_POWER_PEAK_TIME,
         {DLKIND_FLOAT, DLKIND_HEXTEXT, DLKIND_DATETIME, DLKIND_NONE, DLKIND_NONE, DLKIND_NONE, DLKIND_INT16}},
        {"eight bits, the two highest ignored",
         DATALOG_TIME_OVER_TH2 | DATALOG_FLOW | DATALOG_VOLUME | DATALOG_TIME_OVER_TH1 | DATALOG_SUPPLY_TEMP_TIME |
             DATALOG_CUMULATED_BONUS | DATALOG_POWER_PEAK_TIME | DATALOG_ENERGY_OVER_TH1,
         {DLKIND_FLOAT, DLKIND_HEXTEXT, DLKIND_FLOAT, DLKIND_HEXTEXT, DLKIND_UINT32_TEXT, DLKIND_UINT32_TEXT,
          DLKIND_INT16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selection == -1) EXPECT_EQ(TDLArea().Kinds(), c.kinds);
        else EXPECT_EQ(kindsOf(c.selection), c.kinds);
    }
}

// A record is 52 hex characters: 51 give none and 52 give one. Trailing characters short of a
// record are dropped, and each `SetRecords` replaces the earlier records.
TEST(DLAreaTest, RecordsAreCutToWholeRecords) {
    TDLArea store;
    const std::string two = sim::toHex(sim::datalogRecord(0)) + sim::toHex(sim::datalogRecord(1));
    struct Case {
        std::string text;
        int32_t records;
    };
    const Case cases[] = {{"", 0}, {two.substr(0, 51), 0}, {two.substr(0, 52), 1}, {two + "0123456789", 2}, {two, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " characters");
        store.SetRecords(c.text);
        EXPECT_EQ(store.RecordCount(), c.records);
    }
    // Value 7 reads the INT16 slot even without a selection. Record 2 lies past the two records
    // and gives I4 0.
    EXPECT_EQ(store.GetRecordValue(1, 7), TVariant::I4(sim::datalogErrorWord(1)));
    EXPECT_EQ(store.GetRecordValue(2, 1), TVariant::I4(0));
}

TEST(DLAreaTest, ValuesDecodeByKindAndOutOfRangeIndexesGiveTheirDefaults) {
    TDLArea store;
    std::string text;
    for (size_t i = 0; i < 10; ++i) text += sim::toHex(sim::datalogRecord(i));
    // Records are set before the selection, so decoding does not depend on that order.
    store.SetRecords(text);
    store.SetConfig(sim::kDatalogSelection);
    const size_t i = 9;
    const sim::DatalogPeakTime t = sim::datalogPeakTime(i);
    EXPECT_EQ(store.GetRecordValue(9, 1), TVariant::R4(sim::datalogPower(i)));
    EXPECT_EQ(store.GetRecordValue(9, 2), TVariant::R4(sim::datalogFlow(i)));
    EXPECT_EQ(store.GetRecordValue(9, 3), TVariant::BStr(sim::toHex(sim::datalogEnergy(i))));
    EXPECT_EQ(store.GetRecordValue(9, 4), TVariant::BStr(std::to_string(sim::datalogTimeOverThreshold(i))));
    EXPECT_EQ(store.GetRecordValue(9, 5), TVariant::Date(EncodeDateTime(t.year, t.month, t.day, t.hour, t.minute)));
    EXPECT_EQ(store.GetRecordValue(9, 6), TVariant::BStr(""));
    EXPECT_EQ(store.GetRecordValue(9, 7), TVariant::I4(sim::datalogErrorWord(i)));
    // The INT16 value is sign-extended into the I4.
    EXPECT_EQ(store.GetRecordValue(sim::kDatalogNegativeRecord, 7), TVariant::I4(-32767));

    struct Case {
        int32_t record;
        int32_t value;
        TVariant expected;
    };
    // Value indexes 0 and 8 give an empty text whatever the record. A valid value with a record
    // outside 0..9 gives I4 0. With both out of range, as in (-1, 0), the value check decides and
    // gives an empty text.
    const Case cases[] = {
        {0, 0, TVariant::BStr("")},         {0, 8, TVariant::BStr("")},
        {-1, 1, TVariant::I4(0)},           {10, 1, TVariant::I4(0)},
        {INT_MIN, 7, TVariant::I4(0)},      {INT_MAX, 7, TVariant::I4(0)},
        {-1, 0, TVariant::BStr("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.record) + ", value " + std::to_string(c.value));
        EXPECT_EQ(store.GetRecordValue(c.record, c.value), c.expected);
    }
}

}  // namespace
