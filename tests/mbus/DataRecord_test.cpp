/*
 * Checks the record decoder that turns an M-Bus data block, given as hex text, into a list of
 * records whose fields are all strings or numbers a host reads. It also checks the converters
 * behind each record's DataValue: names and lengths of data fields, value texts, multipliers and
 * main units. Each test goes through the fixture. It fixes the format settings, decodes with
 * chosen options into the fixture's list and counter, and compares every field. Blocks are written
 * with spaces and joined before decoding, so each case reads as DIF, DIFEs, VIF, VIFEs, then data.
 */
#include "mbus/DataRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"
#include "mbus/MBusTexts.h"
#include "mbus/ValueTexts.h"

namespace {

// Fixed formats so date and number texts do not depend on the machine.
class DataRecordTest : public ::testing::Test {
protected:
    // Saves the settings in force and installs fixed ones, because REAL4 values, multiplied values
    // and type F and G dates are all formatted through these settings; "1.000" or "31/03/2008"
    // would differ on another machine.
    void SetUp() override {
        saved_ = GetFormatSettings();
        TFormatSettings settings;
        settings.DecimalSeparator = '.';
        settings.ShortDateFormat = "dd/mm/yyyy";
        settings.LongTimeFormat = "hh:nn:ss";
        SetFormatSettings(settings);
    }
    // Restores the saved settings so that changes a test makes, such as the comma separator, reach
    // no other test.
    void TearDown() override { SetFormatSettings(saved_); }

    // Decodes a block given as hex text (spaces allowed for reading).
    bool Decode(std::string block, int removeMultiplier = 0, int mainUnits = 0) {
        // The decoder reads the block as contiguous hex text, two characters a byte, so the spaces
        // written for reading must go first.
        std::erase(block, ' ');
        TDataRecordOptions options;
        options.RemoveMultiplier = removeMultiplier;
        options.VIFMainUnits = mainUnits;
        // The decoder writes straight into the fixture's records_ and count_, so each test reads
        // results there after Decode returns. A fresh decoder per call also means no parse state
        // carries over between calls.
        TDataRecordDecoder decoder(records_, count_, *TMBusTextTable::BuiltIn(), options);
        // Returns false on text that is not hex; the rejection test then expects an empty list and
        // a count of 0.
        return decoder.ProcessDataRecords(block);
    }

    TDataRecordList records_;
    // Starts at -1, so a test passes only if the decoder actually sets the count; every block test
    // expects it to equal the number of records.
    int32_t count_ = -1;
    TFormatSettings saved_;
};

// Every field of a record that a host reads.
struct ExpectedRecord {
    std::string DIFHex;
    std::string DIFEHex;
    std::string FunctionStr;
    std::string DataFieldStr;
    std::string VIFHex;
    std::string SecondaryVIFHex;
    std::string VIFEHex;
    std::string DataHex;
    // A decimal string rather than an int32_t, because storage numbers built from many DIFEs reach
    // 4294967294, which does not fit.
    std::string StorageNumber;
    // Signed: with 17 DIFEs the 32 kept tariff bits are all ones and read as -1.
    int32_t Tariff;
    int32_t Subunit;
    std::string VIFStr;
    std::string UnitStr;
    std::string DataValue;
};

// Uses EXPECT rather than ASSERT, so one run reports every field that differs, not just the first.
void ExpectRecord(const TDataRecord& r, const ExpectedRecord& e) {
    EXPECT_EQ(r.DIFHex, e.DIFHex);
    EXPECT_EQ(r.DIFEHex, e.DIFEHex);
    EXPECT_EQ(r.FunctionStr, e.FunctionStr);
    EXPECT_EQ(r.DataFieldStr, e.DataFieldStr);
    EXPECT_EQ(r.VIFHex, e.VIFHex);
    EXPECT_EQ(r.SecondaryVIFHex, e.SecondaryVIFHex);
    EXPECT_EQ(r.VIFEHex, e.VIFEHex);
    EXPECT_EQ(r.DataHex, e.DataHex);
    EXPECT_EQ(r.StorageNumber, e.StorageNumber);
    EXPECT_EQ(r.Tariff, e.Tariff);
    EXPECT_EQ(r.Subunit, e.Subunit);
    EXPECT_EQ(r.VIFStr, e.VIFStr);
    EXPECT_EQ(r.UnitStr, e.UnitStr);
    EXPECT_EQ(r.DataValue, e.DataValue);
}

struct BlockCase {
    const char* name;
    std::string block;
    std::vector<ExpectedRecord> records;
};

// Blocks of the decoder's edge cases, and the mended faults (10 DIFEs, 17 DIFEs,
// plain-text VIF of length 0).
TEST_F(DataRecordTest, DecodesBlocks) {
    // Worked DIFE numbers. In "C4 01", DIF bit 6 gives storage 1 and the DIFE's low nibble 1 is
    // shifted by 1, giving 1 + 2 = 3. In "84 8F40", the first DIFE adds F<<1 = 30 to the storage
    // number, and the second DIFE's bit 6 gives subunit 1<<1 = 2. With ten DIFEs, storage bits 1
    // to 40 are set and bit 0 is clear; keeping bits 0 to 31 gives 0xFFFFFFFE = 4294967294. With
    // 17 DIFEs, 17 subunit bits give 2^17-1 = 131071.
    const std::vector<BlockCase> cases = {
        {"INT4 energy", "04 06 2C010000",
         {{"04", "", "Inst", "INT4", "06", "", "", "2C010000", "0", 0, 0, "Energy [kWh]", "kWh", "300"}}},
        {"BCD8 volume keeps its factor", "0C 14 78563412",
         {{"0C", "", "Inst", "BCD8", "14", "", "", "78563412", "0", 0, 0, "Volume [10] [l]", "l", "12345678"}}},
        {"storage bit of DIF and DIFE", "C4 01 13 05000000",
         {{"C4", "01", "Inst", "INT4", "13", "", "", "05000000", "3", 0, 0, "Volume [l]", "l", "5"}}},
        {"two DIFEs", "84 8F40 13 01000000",
         {{"84", "8F40", "Inst", "INT4", "13", "", "", "01000000", "30", 0, 2, "Volume [l]", "l", "1"}}},
        {"idle fillers", "2F 2F 01 13 07",
         {{"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"}}},
        {"manufacturer data", "0F 010203",
         {{"0F", "", "Inst", "Spec", "", "", "", "010203", "0", 0, 0, "", "", "010203"}}},
        {"block ending with 1F", "01 13 07 1F",
         {{"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"},
          {"1F", "", "Max", "Spec", "", "", "", "", "0", 0, 0, "", "", ""}}},
        {"FD text of 3 characters", "0D FD 11 03 434241",
         {{"0D", "", "Inst", "Vari", "FD", "11", "", "434241", "0", 0, 0, "Customer #", "Customer #", "ABC"}}},
        // Credit and debit: 10^(nn-3) currency units.
        {"credit and debit", "02 FD 00 E803 02 FD 03 0500 01 FD 06 07",
         {{"02", "", "Inst", "INT2", "FD", "00", "", "E803", "0", 0, 0, "Credit 0.001 [currency]", "currency",
           "1000"},
          {"02", "", "Inst", "INT2", "FD", "03", "", "0500", "0", 0, 0, "Credit [currency]", "currency", "5"},
          {"01", "", "Inst", "INT1", "FD", "06", "", "07", "0", 0, 0, "Debit 0.1 [currency]", "currency", "7"}}},
        {"negative BCD of 2 bytes", "0D 13 D2 3412",
         {{"0D", "", "Inst", "Vari", "13", "", "", "3412", "0", 0, 0, "Volume [l]", "l", "-1234"}}},
        {"LVAR 0 then a DIF", "0D 13 00 01 13 07",
         {{"0D", "", "Inst", "Vari", "13", "", "", "", "0", 0, 0, "Volume [l]", "l", ""},
          {"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"}}},
        {"plain-text VIF", "04 7C 03 434241 05000000",
         {{"04", "", "Inst", "INT4", "7C", "", "", "05000000", "0", 0, 0, "ABC", "ABC", "5"}}},
        // FC: VIFEs follow the text, then the data; the next record stays aligned.
        {"plain-text VIF FC with a VIFE", "02 FC 03 485225 74 2215 01 13 07",
         {{"02", "", "Inst", "INT2", "FC", "", "74", "2215", "0", 0, 0, "%RH/*10E-2", "%RH/*10E-2", "5410"},
          {"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"}}},
        {"plain-text VIF FC with two VIFEs", "01 FC 01 41 F4 74 07",
         {{"01", "", "Inst", "INT1", "FC", "", "F474", "07", "0", 0, 0, "A/*10E-2/*10E-2", "A/*10E-2/*10E-2", "7"}}},
        {"plain-text VIF of length 0", "04 7C 00 05000000 01 13 07",
         {{"04", "", "Inst", "INT4", "7C", "", "", "05000000", "0", 0, 0, "", "", "5"},
          {"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"}}},
        {"no data then INT4", "00 13 04 13 01000000",
         {{"00", "", "Inst", "-----", "13", "", "", "", "0", 0, 0, "Volume [l]", "l", ""},
          {"04", "", "Inst", "INT4", "13", "", "", "01000000", "0", 0, 0, "Volume [l]", "l", "1"}}},
        {"SELCT has no value bytes", "08 13 01 13 07",
         {{"08", "", "Inst", "SELCT", "13", "", "", "", "0", 0, 0, "Volume [l]", "l", ""},
          {"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"}}},
        {"cut off", "04 13 0102",
         {{"04", "", "Inst", "INT4", "13", "", "", "0102", "0", 0, 0, "Volume [l]", "l", ""}}},
        {"3F takes the rest as hex", "BF 01 13 AABB",
         {{"BF", "01", "Error", "Spec", "13", "", "", "AABB", "2", 0, 0, "Volume [l]", "l", "AABB"}}},
        {"6F takes the rest without a value", "6F 13 AABB",
         {{"6F", "", "Min", "Spec", "13", "", "", "AABB", "1", 0, 0, "Volume [l]", "l", ""}}},
        {"odd last character ignored", "01 13 07 0",
         {{"01", "", "Inst", "INT1", "13", "", "", "07", "0", 0, 0, "Volume [l]", "l", "7"}}},
        {"empty block", "", {}},
        // Ten DIFEs: storage bits beyond bit 31 are dropped.
        {"10 DIFEs", "84 8F8F8F8F8F8F8F8F8F0F 13 01000000",
         {{"84", "8F8F8F8F8F8F8F8F8F0F", "Inst", "INT4", "13", "", "", "01000000", "4294967294", 0, 0,
           "Volume [l]", "l", "1"}}},
        // Seventeen DIFEs: tariff and subunit bits beyond bit 31 are dropped too.
        {"17 DIFEs", "84 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7F 13 01000000",
         {{"84", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7F", "Inst", "INT4", "13", "", "", "01000000", "4294967294",
           -1, 131071, "Volume [l]", "l", "1"}}},
        {"VIF and VIFEs", "04 84 A2 3B 05000000",
         {{"04", "", "Inst", "INT4", "84", "", "A23B", "05000000", "0", 0, 0,
           "Energy [10] [Wh]/per hour/Accumulation only if Positive Contribution", "Wh", "5"}}},
    };
    // The cases share one fixture, so each Decode must replace the previous list. The
    // ReplacesTheList test checks that separately.
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT stops at the first case whose block fails to decode, so later cases are not
        // compared against a stale list.
        ASSERT_TRUE(Decode(c.block));
        // Sizes are asserted before indexing, so records_[i] is never read past the end when a
        // case yields too few records.
        ASSERT_EQ(records_.size(), c.records.size());
        EXPECT_EQ(count_, static_cast<int32_t>(c.records.size()));
        for (size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            ExpectRecord(*records_[i], c.records[i]);
        }
    }
}

// One RSP_UD block with every data-field kind, DIFE numbers, both extension
// tables, plain-text and combined VIFs, fillers and manufacturer data last.
TEST_F(DataRecordTest, DecodesEveryDataFieldKind) {
    // Each entry is one record's bytes. They are joined into one block, so the decoder must keep
    // its place across every data-field kind in turn. The "C4 E1 01" entry gives storage 1 +
    // (1<<1) + (1<<5) = 35, tariff 2 from bits 4 and 5 of E1, and subunit 1 from its bit 6.
    const std::vector<std::pair<std::string, ExpectedRecord>> table = {
        {"01 FD17 05", {"01", "", "Inst", "INT1", "FD", "17", "", "05", "0", 0, 0, "Error Flags (binary)",
                        "Error Flags (binary)", "5"}},
        {"02 5B 1400", {"02", "", "Inst", "INT2", "5B", "", "", "1400", "0", 0, 0, "Flow Temperature [\xB0" "C]",
                        "\xB0" "C", "20"}},
        {"02 FD74 FFFF", {"02", "", "Inst", "INT2", "FD", "74", "", "FFFF", "0", 0, 0, "Reserved", "Reserved",
                          "65535"}},
        {"03 3B 020100", {"03", "", "Inst", "INT3", "3B", "", "", "020100", "0", 0, 0, "Volume Flow [l/h]",
                          "l/h", "258"}},
        {"04 06 2C010000", {"04", "", "Inst", "INT4", "06", "", "", "2C010000", "0", 0, 0, "Energy [kWh]", "kWh",
                            "300"}},
        {"05 2B 0000803F", {"05", "", "Inst", "REAL4", "2B", "", "", "0000803F", "0", 0, 0, "Power [W]", "W",
                            "1.000"}},
        {"06 FB01 FFFFFFFFFFFF", {"06", "", "Inst", "INT6", "FB", "01", "", "FFFFFFFFFFFF", "0", 0, 0,
                                  "Energy [MWh]", "MWh", "281474976710655"}},
        {"07 FD61 FFFFFFFFFFFFFFFF", {"07", "", "Inst", "INT8", "FD", "61", "", "FFFFFFFFFFFFFFFF", "0", 0, 0,
                                      "Cumulation Counter", "Cumulation Counter", "-1"}},
        {"09 FD0E 12", {"09", "", "Inst", "BCD2", "FD", "0E", "", "12", "0", 0, 0, "Firmware Version #",
                        "Firmware Version #", "12"}},
        {"0A 5B 34F2", {"0A", "", "Inst", "BCD4", "5B", "", "", "34F2", "0", 0, 0, "Flow Temperature [\xB0" "C]",
                        "\xB0" "C", "-234"}},
        {"0B 2D 563412", {"0B", "", "Inst", "BCD6", "2D", "", "", "563412", "0", 0, 0, "Power [100] [W]", "W",
                          "123456"}},
        {"0C 78 78563412", {"0C", "", "Inst", "BCD8", "78", "", "", "78563412", "0", 0, 0, "Fabrication Number",
                            "Fabrication Number", "12345678"}},
        {"0E 03 785634120000", {"0E", "", "Inst", "BCD12", "03", "", "", "785634120000", "0", 0, 0,
                                "Energy [Wh]", "Wh", "000012345678"}},
        {"0D FD11 03 434241", {"0D", "", "Inst", "Vari", "FD", "11", "", "434241", "0", 0, 0, "Customer #",
                               "Customer #", "ABC"}},
        {"0D 13 C2 3412", {"0D", "", "Inst", "Vari", "13", "", "", "3412", "0", 0, 0, "Volume [l]", "l", "1234"}},
        {"0D 13 D2 3412", {"0D", "", "Inst", "Vari", "13", "", "", "3412", "0", 0, 0, "Volume [l]", "l", "-1234"}},
        {"0D FD17 E2 AABB", {"0D", "", "Inst", "Vari", "FD", "17", "", "AABB", "0", 0, 0, "Error Flags (binary)",
                             "Error Flags (binary)", ""}},
        {"02 6C 1F13", {"02", "", "Inst", "INT2", "6C", "", "", "1F13", "0", 0, 0, "Time Point [Date]", "Date",
                        "31/03/2008"}},
        {"04 6D 1E0E2F16", {"04", "", "Inst", "INT4", "6D", "", "", "1E0E2F16", "0", 0, 0,
                            "Time Point [Date+Time]", "Date+Time", "15/06/2009 14:30:00"}},
        {"2F 2F", {}},
        {"C4 E1 01 13 05000000", {"C4", "E101", "Inst", "INT4", "13", "", "", "05000000", "35", 2, 1,
                                  "Volume [l]", "l", "5"}},
        {"14 FB08 0A000000", {"14", "", "Max", "INT4", "FB", "08", "", "0A000000", "0", 0, 0,
                              "Energy [100] [MJ]", "MJ", "10"}},
        {"24 FB30 0A000000", {"24", "", "Min", "INT4", "FB", "30", "", "0A000000", "0", 0, 0,
                              "Power [100] [MJ/h]", "MJ/h", "10"}},
        {"32 FDCF 7C 0100", {"32", "", "Error", "INT2", "FD", "CF", "7C", "0100", "0", 0, 0,
                             "Voltage [MV]/Reserved", "MV", "1"}},
        {"04 7C 03 434241 05000000", {"04", "", "Inst", "INT4", "7C", "", "", "05000000", "0", 0, 0, "ABC", "ABC",
                                      "5"}},
        {"04 86 42 1E0E2F16", {"04", "", "Inst", "INT4", "86", "", "42", "1E0E2F16", "0", 0, 0,
                               "Energy [kWh]/Begin of First Lower Limit Exceed [date]", "date",
                               "15/06/2009 14:30:00"}},
        {"0F 0102", {"0F", "", "Inst", "Spec", "", "", "", "0102", "0", 0, 0, "", "", "0102"}},
    };
    std::string block;
    std::vector<ExpectedRecord> expected;
    // An entry with an empty DIFHex, the "2F 2F" fillers, adds bytes to the block but no expected
    // record, since fillers produce none.
    for (const auto& [bytes, record] : table) {
        block += bytes;
        if (!record.DIFHex.empty()) expected.push_back(record);
    }
    ASSERT_TRUE(Decode(block));
    ASSERT_EQ(records_.size(), expected.size());
    EXPECT_EQ(count_, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Names a failing record by its DIF and VIF bytes, because several entries share a DIF.
        SCOPED_TRACE(expected[i].DIFHex + " " + expected[i].VIFHex + expected[i].SecondaryVIFHex);
        ExpectRecord(*records_[i], expected[i]);
    }
}

// Out-of-range codes get their own texts: function 4 gives "UNKWN" and data field 16 gives
// "UNKNW".
TEST_F(DataRecordTest, NamesFunctionsAndDataFields) {
    EXPECT_EQ(GetFunctionName(3), "Error");
    EXPECT_EQ(GetFunctionName(4), "UNKWN");
    EXPECT_EQ(GetDataFieldName(13), "Vari");
    EXPECT_EQ(GetDataFieldName(16), "UNKNW");
    const struct {
        int dataField, function, length;
    } lengths[] = {{0, 0, 0}, {1, 0, 1}, {5, 0, 4}, {6, 0, 6}, {7, 0, 8}, {8, 0, 0}, {13, 0, -1},
                   {14, 0, 6}, {15, 0, -2}, {15, 2, -3}, {15, 3, -2}, {16, 0, -2}};
    // The lengths are in bytes, with negative values for fields whose length is not fixed. Field
    // 13 gives -1 and is read through LVAR in the block tests. Field 15 gives -2, or -3 with
    // function 2. In the block tests, 0x3F (function 3) puts the rest in DataValue as hex, while
    // 0x6F (function 2) leaves DataValue empty.
    for (const auto& l : lengths) {
        SCOPED_TRACE(std::to_string(l.dataField) + "/" + std::to_string(l.function));
        EXPECT_EQ(GetDataFieldLength(l.dataField, l.function), l.length);
    }
}

TEST_F(DataRecordTest, ReplacesTheListAndRejectsNonHexText) {
    // Two records first, then a one-record block: the second Decode must clear the first list
    // rather than append to it.
    ASSERT_TRUE(Decode("01 13 07 01 13 08"));
    EXPECT_EQ(records_.size(), 2u);
    ASSERT_TRUE(Decode("01 13 09"));
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0]->DataValue, "9");
    // A non-hex character fails the whole block and leaves an empty list with count 0, not a
    // partial list.
    EXPECT_FALSE(Decode("01 13 0Z"));
    EXPECT_TRUE(records_.empty());
    EXPECT_EQ(count_, 0);
}

// Feeds the parser one byte at a time. The second argument counts the bytes still to come, 7 down
// to 0. The parser keeps its state between calls, so count_ has to be reset by hand here, where
// Decode is not used.
TEST_F(DataRecordTest, ParsesByteByByteAndWritesUpperCaseHex) {
    TDataRecordDecoder decoder(records_, count_, *TMBusTextTable::BuiltIn());
    count_ = 0;
    // 2F is a filler and yields no record. 01 93 22 07 is INT1 with VIF 93 and its VIFE 22. 0F
    // takes the remaining AB CD as manufacturer data.
    const std::vector<std::string> bytes = {"2F", "01", "93", "22", "07", "0F", "AB", "CD"};
    for (size_t i = 0; i < bytes.size(); ++i)
        decoder.ParseDataRecordByte(bytes[i], static_cast<int>(bytes.size() - 1 - i));
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_EQ(count_, 2);
    EXPECT_EQ(records_[0]->VIFStr, "Volume [l]/per hour");
    EXPECT_EQ(records_[0]->DataValue, "7");
    EXPECT_EQ(records_[1]->DataValue, "ABCD");

    // Lower-case input is accepted and stored upper-case. The BCD value is the byte-reversed text,
    // and a non-decimal digit such as A passes through unchanged, as with "A1".
    ASSERT_TRUE(Decode("0c 14 ab 56 34 12"));
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0]->DIFHex, "0C");
    EXPECT_EQ(records_[0]->DataHex, "AB563412");
    EXPECT_EQ(records_[0]->DataValue, "123456AB");
}

// Value texts of the converters.
TEST_F(DataRecordTest, FormatsValueTexts) {
    const struct {
        const char* name;
        std::string actual;
        std::string expected;
    } cases[] = {
        {"INT2 FF FF", IntegerToText("FFFF"), "65535"},
        {"INT8 all FF", IntegerToText("FFFFFFFFFFFFFFFF"), "-1"},
        {"INT4 300", IntegerToText("2C010000"), "300"},
        {"BCD4 negative", BCDToText("34F2"), "-234"},
        {"BCD8 zeros", BCDToText("00000000"), "00000000"},
        {"BCD8", BCDToText("78563412"), "12345678"},
        {"BCD8 negative", BCDToText("341200F0"), "-0001234"},
        {"BCD other digits stay", BCDToText("A1"), "A1"},
        {"REAL4 1.0", Real4ToText("0000803F", 3), "1.000"},
        {"REAL4 rounded to 7 digits", Real4ToText("B6E64046", 3), "12345.680"},
        {"REAL4 small", Real4ToText("EF640139", 3), "0.000"},
        {"REAL4 small negative", Real4ToText("17B7D1B8", 3), "0.000"},
        {"REAL4 negative", Real4ToText("000020C0", 3), "-2.500"},
        {"REAL4 large", Real4ToText("A379EB4C", 3), "1.234568E+08"},
        {"REAL4 infinite", Real4ToText("0000807F", 3), "INF"},
        {"text", HexToAsciiText("434241"), "ABC"},
        {"type G", MBusHexaToText("1F13"), "31/03/2008"},
        {"type G 31 April", MBusHexaToText("1F14"), "01/01/1700"},
        {"type G day 0, month 0, 1999", MBusHexaToText("E0C0"), "01/12/1999"},
        {"type F", TypeFToText("1E0E2F16"), "15/06/2009 14:30:00"},
        {"type F at midnight", TypeFToText("00002F16"), "15/06/2009"},
        {"type F clamps minute and hour", TypeFToText("FFFF2F16"), "15/06/2009 23:59:00"},
        {"type F 31 April", TypeFToText("00001F14"), "01/01/1700 12:00:00"},
        {"reverse drops odd character", ReverseByteOrder("1234567"), "563412"},
    };
    // Every case is computed when the array is built, so the trace name is the only way to tell
    // which converter failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// The separator is changed inside the test and restored by TearDown. ApplyMultiplier must both
// parse and write with it: "12,500" times 100 gives 1250. The block 02 04 D204 holds 0x04D2 = 1234
// with factor 10, giving 12340 Wh, which main units turn into "12,340" kWh.
TEST_F(DataRecordTest, UsesTheDecimalSeparatorInForce) {
    TFormatSettings settings = GetFormatSettings();
    settings.DecimalSeparator = ',';
    SetFormatSettings(settings);
    EXPECT_EQ(Real4ToText("000020C0", 2), "-2,50");
    EXPECT_EQ(ApplyMultiplier("12,500", "100", 5), "1250");
    EXPECT_EQ(ApplyMultiplier("1,25", "10", 5), "12,5");
    ASSERT_TRUE(Decode("02 04 D204", 1, 1));
    EXPECT_EQ(records_[0]->DataValue, "12,340");
}

TEST_F(DataRecordTest, RecognisesTypeFRecords) {
    const struct {
        std::string vif, vife;
        bool dateTime;
    } cases[] = {{"6D", "", true}, {"ED", "", true}, {"04", "", false}, {"86", "42", true},
                 {"86", "4F", true}, {"86", "44", false}, {"86", "C242", true}, {"86", "42A2", false}};
    // Only the VIF and VIFE texts are set on a bare record, so the check depends on those two
    // fields alone. The ED case shows that the VIF's extension bit does not hide 6D.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vif + "/" + c.vife);
        TDataRecord record;
        record.VIFHex = c.vif;
        record.VIFEHex = c.vife;
        EXPECT_EQ(DataRecordIsDateTime(record), c.dateTime);
    }
}

// Each text is checked three ways. The unit is taken from the last bracket group, or is the whole
// text when it has none. Removing a factor drops a decimal group such as "[10]" and leaves both of
// its surrounding spaces. An unclosed "[def" still counts as a group.
TEST_F(DataRecordTest, ReadsUnitsAndFactorGroups) {
    const struct {
        std::string text, unit, withoutFactor;
        std::vector<std::string> groups;
    } cases[] = {
        {"Volume [10] [l]", "l", "Volume  [l]", {"10", "l"}},
        {"Energy [kWh]/per hour", "kWh", "Energy [kWh]/per hour", {"kWh"}},
        {"Energy [10] [kWh]/per hour", "kWh", "Energy  [kWh]/per hour", {"10", "kWh"}},
        {"Energy [kWh]/Begin of First Lower Limit Exceed [date]", "date",
         "Energy /Begin of First Lower Limit Exceed [date]", {"kWh", "date"}},
        {"Fabrication Number", "Fabrication Number", "Fabrication Number", {}},
        {"", "", "", {}},
        {"abc] def", "abc", "abc] def", {}},
        {"abc [def", "def", "abc [def", {"def"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetUnitFromText(c.text), c.unit);
        EXPECT_EQ(RemoveFactorFromText(c.text), c.withoutFactor);
        EXPECT_EQ(SplitBracketGroups(c.text), c.groups);
    }
    EXPECT_TRUE(IsDecimalText("100"));
    EXPECT_FALSE(IsDecimalText("kWh"));
    // The empty string is not decimal, so an empty group is never taken for a factor.
    EXPECT_FALSE(IsDecimalText(""));
}

// Rules the table pins down. Integer and BCD values are scaled in their digits, keeping leading
// zeros: "00001234" times 10 gives "000012340". REAL4 texts lose their decimals after scaling:
// "12.500" times 100 gives "1250". Data fields 0, 8 and 15, INF and an empty value are returned
// unchanged.
TEST_F(DataRecordTest, AppliesMultipliers) {
    const struct {
        std::string value, factor;
        int dataField;
        std::string expected;
    } cases[] = {
        {"1234", "10", 2, "12340"},       {"1234", "1000", 4, "1234000"},  {"0", "100", 4, "0"},
        {"00000000", "10", 12, "000000000"}, {"00001234", "10", 12, "000012340"}, {"-234", "100", 10, "-23400"},
        {"12.500", "100", 5, "1250"},     {"1.000", "10", 5, "10"},        {"INF", "10", 5, "INF"},
        {"1234", "10", 0, "1234"},        {"1234", "10", 8, "1234"},       {"AABB", "10", 15, "AABB"},
        {"", "10", 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value + " * " + c.factor);
        EXPECT_EQ(ApplyMultiplier(c.value, c.factor, c.dataField), c.expected);
    }
}

// Multiplier removal and main units over decoded blocks.
TEST_F(DataRecordTest, RemovesMultipliersAndChangesToMainUnits) {
    // RemoveMultiplier strips the factor from the description and applies it to the value. Main
    // units 1 also converts to the row's main unit. Main units 2 converts but keeps the factor in
    // the description. A VIFE, a date VIFE or the FB table leaves the value in its decoded unit.
    const struct {
        const char* name;
        std::string block;
        int removeMultiplier, mainUnits;
        std::string value, unit, description;
    } cases[] = {
        {"factor only", "02 04 D204", 1, 0, "12340", "Wh", "Energy  [Wh]"},
        {"factor and main unit", "02 04 D204", 0, 1, "12.340", "kWh", "Energy  [Wh]"},
        {"main units 2 keep the factor", "02 04 D204", 0, 2, "1.234", "kWh", "Energy [10] [Wh]"},
        {"m3 to litres", "0C 16 34120000", 0, 1, "00001234000", "L", "Volume [m3]"},
        {"VIFE blocks main units", "02 84 22 D204", 1, 1, "12340", "Wh", "Energy  [Wh]/per hour"},
        {"external temperature stays", "02 67 1400", 1, 1, "20", "\xB0" "C", "External Temperature [\xB0" "C]"},
        {"mbar to bar", "02 68 C409", 1, 1, "2.500", "bar", "Pressure [mbar]"},
        {"date VIFE has no factor", "04 86 42 1E0E2F16", 1, 1, "15/06/2009 14:30:00", "date",
         "Energy [kWh]/Begin of First Lower Limit Exceed [date]"},
        {"REAL4 with factor", "05 2D 0000803F", 1, 1, "0.100", "kW", "Power  [W]"},
        {"micro litres per minute", "02 40 0A00", 1, 1, "0.001000", "L/min", "Volume Flow  [\xB5l/min]"},
        {"FB table is left alone", "04 FB00 05000000", 1, 1, "500", "kWh", "Energy  [kWh]"},
        {"cut-off value stays empty", "04 03 0102", 1, 1, "", "Wh", "Energy [Wh]"},
        {"switched off", "02 04 D204", 0, 0, "1234", "Wh", "Energy [10] [Wh]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each option pair is passed per case, so every case decodes with its own options.
        ASSERT_TRUE(Decode(c.block, c.removeMultiplier, c.mainUnits));
        ASSERT_EQ(records_.size(), 1u);
        EXPECT_EQ(records_[0]->DataValue, c.value);
        EXPECT_EQ(records_[0]->UnitStr, c.unit);
        EXPECT_EQ(records_[0]->VIFStr, c.description);
    }
}

// Covers the first and last VIF of each main-unit row where rows span several VIFs. VIFs 06 and 5B
// appear without their factor step, and 6C is a date. With RemoveMultiplier on, E803 (0x03E8 =
// 1000) first gets the VIF's factor and is then scaled to the main unit: 0x17 gives 10000000 L.
TEST_F(DataRecordTest, ChangesEveryMainUnitRow) {
    // One VIF of each row with the value 1000 (factor removed first).
    const struct {
        int vif;
        std::string value, unit;
    } cases[] = {
        {0x00, "0.001000", "kWh"}, {0x03, "1.000", "kWh"},     {0x08, "0.001000", "MJ"}, {0x0B, "1.000", "MJ"},
        {0x10, "1.000", "L"},      {0x17, "10000000", "L"},     {0x18, "1.000", "kg"},    {0x1E, "1000000", "kg"},
        {0x28, "0.001000", "kW"},  {0x2B, "1.000", "kW"},       {0x30, "0.001000", "MJ/h"}, {0x33, "1.000", "MJ/h"},
        {0x38, "1.000", "L/h"},    {0x3E, "1000000", "L/h"},    {0x40, "0.100000", "L/min"}, {0x41, "1.000", "L/min"},
        {0x47, "1000000", "L/min"}, {0x48, "1.000", "mL/sec"},  {0x4E, "1000000", "mL/sec"}, {0x50, "1.000", "kg/h"},
        {0x56, "1000000", "kg/h"}, {0x58, "1.000", "\xB0" "C"}, {0x5C, "1.000", "\xB0" "C"}, {0x60, "1.000", "K"},
        {0x64, "1.000", "\xB0" "C"}, {0x68, "1.000", "bar"},    {0x06, "1000", "kWh"},    {0x5B, "1000", "\xB0" "C"},
        {0x6C, "01/01/2000", "Date"},
    };
    for (const auto& c : cases) {
        const std::string vif = ByteToHex(c.vif);
        SCOPED_TRACE(vif);
        // A date VIF gets date bytes instead, since 1000 is meant as a quantity.
        ASSERT_TRUE(Decode("02" + vif + (c.vif == 0x6C ? "0101" : "E803"), 1, 1));
        ASSERT_EQ(records_.size(), 1u);
        EXPECT_EQ(records_[0]->DataValue, c.value);
        EXPECT_EQ(records_[0]->UnitStr, c.unit);
    }
}

}  // namespace
