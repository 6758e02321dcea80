/*
 * Tests the text conversion helpers declared in mbus/ConversionTools.h. It covers hex writers and
 * readers with byte swapping, BCD text, type F dates, manufacturer codes, string utilities,
 * decimal separator shifts, date formatting and parsing, the temp directory and system queries.
 * Most tests build a table of rows and check every row, with SCOPED_TRACE naming the failing call.
 * Tests that change the global format settings or TMPDIR put back the previous values before they
 * end, so later tests see the defaults.
 */
#include "mbus/ConversionTools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/common/TempFolder.h"

namespace {

// One table row: a label for the trace, the value already computed, and the expected text. Because
// actual is evaluated while the table is built, any call that throws aborts the whole test before
// a single row is compared.
struct TextCase {
    const char* call;
    std::string actual;
    std::string expected;
};

// Uses EXPECT rather than ASSERT, so every row is checked even after one fails.
void expectAll(const std::vector<TextCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// Includes milliseconds so a stray sub-second part shows up as a string mismatch; nn is minutes
// and zzz is three-digit milliseconds.
std::string dateText(TDateTime value) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value);
}

// Installs format settings for one test and restores the previous ones.
class ScopedFormatSettings {
public:
    // Copies all current settings and changes only the decimal separator, so the other fields stay
    // as they were.
    explicit ScopedFormatSettings(char decimalSeparator) : saved_(GetFormatSettings()) {
        TFormatSettings settings = saved_;
        settings.DecimalSeparator = decimalSeparator;
        SetFormatSettings(settings);
    }
    // Restoring in the destructor also runs when a fatal assertion returns early from the test
    // body.
    ~ScopedFormatSettings() { SetFormatSettings(saved_); }

private:
    TFormatSettings saved_;
};

// Swapped writers put the least significant byte first, e.g. 4660 = 0x1234 gives "3412". Signed
// writers use two's complement, so -128 gives "80" and -32768 gives "0080". A value outside the
// type's range is not truncated; it yields all F digits of the field width.
TEST(ConversionTools, WritersFormatUpperCaseAndFallBackOutOfRange) {
    expectAll({
        {"ByteToHex(10)", ByteToHex(10), "0A"},
        {"ByteToHex(0)", ByteToHex(0), "00"},
        {"ByteToHex(171)", ByteToHex(171), "AB"},
        {"ByteToHex(256)", ByteToHex(256), "FF"},
        {"ByteToHex(-1)", ByteToHex(-1), "FF"},
        {"ShortIntToHex(-1)", ShortIntToHex(-1), "FF"},
        {"ShortIntToHex(-128)", ShortIntToHex(-128), "80"},
        {"ShortIntToHex(127)", ShortIntToHex(127), "7F"},
        {"ShortIntToHex(128)", ShortIntToHex(128), "FF"},
        {"ShortIntToHex(-129)", ShortIntToHex(-129), "FF"},
        {"WordToHexSwapped(4660)", WordToHexSwapped(4660), "3412"},
        {"WordToHexSwapped(0)", WordToHexSwapped(0), "0000"},
        {"WordToHexSwapped(65536)", WordToHexSwapped(65536), "FFFF"},
        {"WordToHexSwapped(-1)", WordToHexSwapped(-1), "FFFF"},
        {"SmallIntToHexSwapped(-2)", SmallIntToHexSwapped(-2), "FEFF"},
        {"SmallIntToHexSwapped(-32768)", SmallIntToHexSwapped(-32768), "0080"},
        {"SmallIntToHexSwapped(32767)", SmallIntToHexSwapped(32767), "FF7F"},
        {"SmallIntToHexSwapped(40000)", SmallIntToHexSwapped(40000), "FFFF"},
        {"DWordToHexSwapped(305419896)", DWordToHexSwapped(305419896), "78563412"},
        {"DWordToHexSwapped(255)", DWordToHexSwapped(255), "FF000000"},
        {"DWordToHexSwapped(-1)", DWordToHexSwapped(-1), "FFFFFFFF"},
        {"DWordToHexSwapped(4294967295)", DWordToHexSwapped(4294967295LL), "FFFFFFFF"},
        {"DecimalToSwappedHex(305419896)", DecimalToSwappedHex("305419896"), "78563412"},
        {"DecimalToSwappedHex(4294967295)", DecimalToSwappedHex("4294967295"), "FFFFFFFF"},
        {"DecimalToSwappedHex(0)", DecimalToSwappedHex("0"), "00000000"},
    });
}

// Readers accept either letter case. HexToByte("1FF") keeps only the low byte, 255. Signed readers
// reinterpret the bits, so "FF" reads as -1. SwappedHexToSmallInt and SwappedHexToDecimal return
// zero for bad or empty text instead of throwing.
TEST(ConversionTools, ReadersParseHexAndApplyDefaults) {
    // int64_t holds both the unsigned word results and the negative signed ones without loss.
    const struct {
        const char* call;
        int64_t actual;
        int64_t expected;
    } cases[] = {
        {"HexToByte(FF)", HexToByte("FF"), 255},
        {"HexToByte(ff)", HexToByte("ff"), 255},
        {"HexToByte(0A)", HexToByte("0A"), 10},
        {"HexToByte(1FF) keeps the low byte", HexToByte("1FF"), 255},
        {"HexToShortInt(FF)", HexToShortInt("FF"), -1},
        {"HexToShortInt(80)", HexToShortInt("80"), -128},
        {"HexToShortInt(7F)", HexToShortInt("7F"), 127},
        {"SwappedHexToWord(3412)", SwappedHexToWord("3412"), 4660},
        {"SwappedHexToWord(FFFF)", SwappedHexToWord("FFFF"), 65535},
        {"SwappedHexToSmallInt(FEFF)", SwappedHexToSmallInt("FEFF"), -2},
        {"SwappedHexToSmallInt(0080)", SwappedHexToSmallInt("0080"), -32768},
        {"SwappedHexToSmallInt(ZZZZ)", SwappedHexToSmallInt("ZZZZ"), 0},
        {"SwappedHexToSmallInt(empty)", SwappedHexToSmallInt(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.actual, c.expected);
    }
    // The four bytes are read in reverse order as an IEEE 754 single: "0000803F" becomes
    // 0x3F800000, which is 1.0.
    EXPECT_FLOAT_EQ(HexToSingle("0000803F"), 1.0f);
    EXPECT_FLOAT_EQ(HexToSingle("000020C1"), -10.0f);
    // The decimal result is unsigned text, so "FFFFFFFF" gives 4294967295 rather than -1.
    expectAll({
        {"SwappedHexToDecimal(FFFFFFFF)", SwappedHexToDecimal("FFFFFFFF"), "4294967295"},
        {"SwappedHexToDecimal(78563412)", SwappedHexToDecimal("78563412"), "305419896"},
        {"SwappedHexToDecimal(bad)", SwappedHexToDecimal("12G45678"), "0"},
        {"SwappedHexToDecimal(empty)", SwappedHexToDecimal(""), "0"},
    });
}

// Each call sits in a lambda so its exception is raised inside EXPECT_THROW, not while the table
// is being built. A 0x prefix, a sign, a space and empty input all count as non-hex.
TEST(ConversionTools, NonHexTextRaisesTheConversionError) {
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"HexToByte(G1)", [] { HexToByte("G1"); }},
        {"HexToByte(empty)", [] { HexToByte(""); }},
        {"HexToByte(0x1)", [] { HexToByte("0x1"); }},
        {"HexToShortInt(-1)", [] { HexToShortInt("-1"); }},
        {"SwappedHexToWord(34 2)", [] { SwappedHexToWord("34 2"); }},
        {"HexToSingle(0000803Z)", [] { HexToSingle("0000803Z"); }},
        {"HexToSingle(empty)", [] { HexToSingle(""); }},
        {"HexToBytes(414G)", [] { HexToBytes("414G"); }},
        {"DecimalToSwappedHex(12a)", [] { DecimalToSwappedHex("12a"); }},
        {"DecimalToSwappedHex(empty)", [] { DecimalToSwappedHex(""); }},
        {"TypeFHexToDateTime(0000000G)", [] { TypeFHexToDateTime("0000000G"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_THROW(c.run(), EConvertError);
    }
}

// With length 8 the zero-padded digits are byte-swapped: "1234" becomes "00001234", then
// "34120000". A minus sign puts F in the top nibble: "F0000012" becomes "120000F0". Lengths 4 and
// 6 are not swapped. Non-numeric input gives F digits of the requested length, but a length of 40
// yields only 29. Input longer than the length is kept whole at length 4, while at length 8 only
// the first eight digits are swapped and kept.
TEST(ConversionTools, BcdTextBothWays) {
    expectAll({
        {"DecimalToBCDHex(1234, 8)", DecimalToBCDHex("1234", 8), "34120000"},
        {"DecimalToBCDHex(-12, 8)", DecimalToBCDHex("-12", 8), "120000F0"},
        {"DecimalToBCDHex(12, 4)", DecimalToBCDHex("12", 4), "0012"},
        {"DecimalToBCDHex(-12, 4)", DecimalToBCDHex("-12", 4), "F012"},
        {"DecimalToBCDHex(abc, 4)", DecimalToBCDHex("abc", 4), "FFFF"},
        {"DecimalToBCDHex(empty, 3)", DecimalToBCDHex("", 3), "FFF"},
        {"DecimalToBCDHex(abc, 40)", DecimalToBCDHex("abc", 40), std::string(29, 'F')},
        {"DecimalToBCDHex(123456, 4) keeps its length", DecimalToBCDHex("123456", 4), "123456"},
        {"DecimalToBCDHex(123456789, 8) swaps the first 8", DecimalToBCDHex("123456789", 8), "78563412"},
        {"DecimalToBCDHex(1234, 6) is not swapped", DecimalToBCDHex("1234", 6), "001234"},
        {"BCDHexToDecimal(34120000)", BCDHexToDecimal("34120000"), "1234"},
        {"BCDHexToDecimal(120000F0)", BCDHexToDecimal("120000F0"), "-12"},
        {"BCDHexToDecimal(0000)", BCDHexToDecimal("0000"), "0"},
        {"BCDHexToDecimal(F000)", BCDHexToDecimal("F000"), "-0"},
        {"BCDHexToDecimal(0012)", BCDHexToDecimal("0012"), "12"},
        {"BCDHexToDecimal(F)", BCDHexToDecimal("F"), "-0"},
    });
    // Empty input raises std::out_of_range, not EConvertError, while a lone "F" reads as "-0".
    EXPECT_THROW(BCDHexToDecimal(""), std::out_of_range);
}

// Type F dates are read from hex text. All zeros and all F digits map to the fixed dates asserted
// here. Impossible days such as 31 April or 29 February 2001, and text that is not eight digits
// long, fall back to 2000-01-01 12:00. HexToDateTime gives the same result as TypeFHexToDateTime
// for this input, and lower-case digits are accepted.
TEST(ConversionTools, TypeFDatesReadWithClampsAndDefaults) {
    expectAll({
        {"00000000", dateText(TypeFHexToDateTime("00000000")), "2000-12-01 00:00:00.000"},
        {"FFFFFFFF", dateText(TypeFHexToDateTime("FFFFFFFF")), "1999-12-31 23:59:00.000"},
        {"1E0E2F16", dateText(TypeFHexToDateTime("1E0E2F16")), "2009-06-15 14:30:00.000"},
        {"1e0e2f16 lower case", dateText(HexToDateTime("1e0e2f16")), "2009-06-15 14:30:00.000"},
        {"31 April", dateText(TypeFHexToDateTime("00001F04")), "2000-01-01 12:00:00.000"},
        {"29 February 2001", dateText(TypeFHexToDateTime("00003D02")), "2000-01-01 12:00:00.000"},
        {"29 February 2004", dateText(TypeFHexToDateTime("00009D02")), "2004-02-29 00:00:00.000"},
        {"0000C181", dateText(TypeFHexToDateTime("0000C181")), "1970-01-01 00:00:00.000"},
        {"7 characters", dateText(TypeFHexToDateTime("0000000")), "2000-01-01 12:00:00.000"},
        {"empty", dateText(TypeFHexToDateTime("")), "2000-01-01 12:00:00.000"},
    });
}

// The field has no seconds, so the 45 seconds of the first case are lost. Writing 2070 gives the
// same text that reads back as 1970 in the previous test.
TEST(ConversionTools, TypeFDatesWrittenDropSeconds) {
    expectAll({
        {"2009-06-15 14:30:45", DateTimeToTypeFHex(EncodeDateTime(2009, 6, 15, 14, 30, 45)), "1E0E2F16"},
        {"2070-01-01 00:00", DateTimeToHex(EncodeDateTime(2070, 1, 1)), "0000C181"},
        {"2000-01-01 00:00", DateTimeToTypeFHex(EncodeDateTime(2000, 1, 1)), "00000101"},
        {"2127-12-31 23:59", DateTimeToTypeFHex(EncodeDateTime(2127, 12, 31, 23, 59)), "3B17FFFC"},
    });
    // Round trip with zero seconds, so the date comes back unchanged.
    const TDateTime written = EncodeDateTime(2045, 11, 30, 8, 5);
    EXPECT_EQ(dateText(TypeFHexToDateTime(DateTimeToTypeFHex(written))), "2045-11-30 08:05:00.000");
}

// The code packs each letter minus 64 into five bits: ABC gives (1<<10)|(2<<5)|3 = 0x0443, and ZZZ
// gives 26*1024+26*32+26 = 0x6B5A. Letter case is ignored, and anything other than three letters
// gives "0000". HexToBytes keeps embedded zero bytes, which is why the expected value is built
// with an explicit length of 4. It also drops a final odd digit. In the reversers an odd trailing
// digit moves as its own unit, so "12345" becomes "53412".
TEST(ConversionTools, ManufacturerCodeAndRawBytes) {
    expectAll({
        {"ManufacturerToHex(ABC)", ManufacturerToHex("ABC"), "0443"},
        {"ManufacturerToHex(abc)", ManufacturerToHex("abc"), "0443"},
        {"ManufacturerToHex(ZZZ)", ManufacturerToHex("ZZZ"), "6B5A"},
        {"ManufacturerToHex(AB)", ManufacturerToHex("AB"), "0000"},
        {"ManufacturerToHex(ABCD)", ManufacturerToHex("ABCD"), "0000"},
        {"ManufacturerToHexa(ABC)", ManufacturerToHexa("ABC"), "0443"},
        {"HexToBytes(41420043)", HexToBytes("41420043"), std::string("AB\0C", 4)},
        {"HexToBytes(414) drops the odd digit", HexToBytes("414"), "A"},
        {"HexToBytes(empty)", HexToBytes(""), ""},
        {"HexaToAscii(4142)", HexaToAscii("4142"), "AB"},
        {"BytesToHex", BytesToHex(std::string("\x00\xFF" "a", 3)), "00FF61"},
        {"AsciiToHexa", AsciiToHexa("\x80"), "80"},
        {"ReverseHexBytes(112233)", ReverseHexBytes("112233"), "332211"},
        {"ReverseHexBytes(12345)", ReverseHexBytes("12345"), "53412"},
        {"ReverseHexBytes(empty)", ReverseHexBytes(""), ""},
        {"ReverseWordHex(AABB)", ReverseWordHex("AABB"), "BBAA"},
        {"ReverseWordHex(AB)", ReverseWordHex("AB"), "AB"},
        {"ReverseWordHex(ABC)", ReverseWordHex("ABC"), "CAB"},
        {"ReverseDWordHex(11223344)", ReverseDWordHex("11223344"), "44332211"},
        {"ReverseDWordHex(112233)", ReverseDWordHex("112233"), "332211"},
        {"ReverseDWordHex(empty)", ReverseDWordHex(""), ""},
    });
}

// Copy takes a 1-based start; a start of 0 acts like 1, the count is clamped to the end, and a
// negative count gives empty text. PadLeft repeats the whole fill and can overshoot the width
// ("abab7" has five characters), and an empty fill leaves the text unchanged. PadLeftText takes
// the fill first. StripLeadingChar keeps one character when all of them would be stripped.
TEST(ConversionTools, TextFunctionsClampTheirCounts) {
    expectAll({
        {"Copy(ABCDE, 2, 3)", Copy("ABCDE", 2, 3), "BCD"},
        {"Copy(ABCDE, 4, 10)", Copy("ABCDE", 4, 10), "DE"},
        {"Copy(ABCDE, 6, 1)", Copy("ABCDE", 6, 1), ""},
        {"Copy(ABCDE, 0, 2)", Copy("ABCDE", 0, 2), "AB"},
        {"Copy(ABCDE, 2, -1)", Copy("ABCDE", 2, -1), ""},
        {"CutLeft(ABCDE, 2)", CutLeft("ABCDE", 2), "CDE"},
        {"CutRight(ABCDE, 2)", CutRight("ABCDE", 2), "ABC"},
        {"CutLeft(AB, 5)", CutLeft("AB", 5), ""},
        {"CutRight(AB, 2)", CutRight("AB", 2), ""},
        {"CutLeft(AB, 0)", CutLeft("AB", 0), "AB"},
        {"CutLeftText(ABCDE, 2)", CutLeftText("ABCDE", 2), "CDE"},
        {"CutRightText(ABCDE, 2)", CutRightText("ABCDE", 2), "ABC"},
        {"PadLeft(7, 0, 3)", PadLeft("7", "0", 3), "007"},
        {"PadLeft(7, ab, 4)", PadLeft("7", "ab", 4), "abab7"},
        {"PadLeft(1234, 0, 3)", PadLeft("1234", "0", 3), "1234"},
        {"PadLeft(7, empty fill, 3)", PadLeft("7", "", 3), "7"},
        {"PadLeftText(0, 7, 3)", PadLeftText("0", "7", 3), "007"},
        {"StripLeadingChar(000, 0)", StripLeadingChar("000", '0'), "0"},
        {"StripLeadingChar(00120, 0)", StripLeadingChar("00120", '0'), "120"},
        {"StripLeadingChar(abc, 0)", StripLeadingChar("abc", '0'), "abc"},
        {"StripLeadingChar(empty, 0)", StripLeadingChar("", '0'), ""},
    });
}

TEST(ConversionTools, DecimalSeparatorShifts) {
    // Pinning '.' keeps the expected strings independent of the host's default separator.
    const ScopedFormatSettings point('.');
    const auto left = TSeparatorDirection::Left;
    const auto right = TSeparatorDirection::Right;
    // Shifting left pads with leading zeros, "12" by 3 giving "0.012". Shifting right drops the
    // separator and keeps a leading zero, as in "0500". The sign stays in front. ScaleDecimalText
    // shifts three places per step of difference: (0,1) shifts left by 3, (1,0) right by 3, and
    // (-1,1) left by 6.
    expectAll({
        {"12 left 3", ShiftDecimalSeparator("12", 3, left), "0.012"},
        {"1234 left 3", ShiftDecimalSeparator("1234", 3, left), "1.234"},
        {"1.5 right 3", ShiftDecimalSeparator("1.5", 3, right), "1500"},
        {"0.5 right 3", ShiftDecimalSeparator("0.5", 3, right), "0500"},
        {"0.001 right 3", ShiftDecimalSeparator("0.001", 3, right), "0001"},
        {"12 by 0", ShiftDecimalSeparator("12", 0, left), "12"},
        {"1.5 by 0", ShiftDecimalSeparator("1.5", 0, right), "1.5"},
        {"-1.5 right 3", ShiftDecimalSeparator("-1.5", 3, right), "-1500"},
        {"-50 left 3", ShiftDecimalSeparator("-50", 3, left), "-0.050"},
        {"-1234 left 2", ShiftDecimalSeparator("-1234", 2, left), "-12.34"},
        {"-0.5 left 1", ShiftDecimalSeparator("-0.5", 1, left), "-0.05"},
        {"ScaleDecimalText(0, 1, 1234)", ScaleDecimalText(0, 1, "1234"), "1.234"},
        {"ScaleDecimalText(1, 0, 1.5)", ScaleDecimalText(1, 0, "1.5"), "1500"},
        {"ScaleDecimalText(2, 2, 1.5)", ScaleDecimalText(2, 2, "1.5"), "1.5"},
        {"ScaleDecimalText(-1, 1, 1234567)", ScaleDecimalText(-1, 1, "1234567"), "1.234567"},
    });
}

TEST(ConversionTools, DecimalSeparatorComesFromTheFormatSettings) {
    // With ',' the output uses a comma and the input is parsed with a comma too.
    const ScopedFormatSettings comma(',');
    expectAll({
        {"12 left 3", ShiftDecimalSeparator("12", 3, TSeparatorDirection::Left), "0,012"},
        {"1,5 right 3", ShiftDecimalSeparator("1,5", 3, TSeparatorDirection::Right), "1500"},
        {"ScaleDecimalText(0, 1, 1234)", ScaleDecimalText(0, 1, "1234"), "1,234"},
    });
}

// Each call moves the separator one place and returns its new 1-based position; in "1.5" it sits
// at 2. Moving right past the end appends a zero, and moving left at the start inserts a zero
// after it with the position staying 1. Position 0 or a position past the end leaves the text and
// position as they are.
TEST(ConversionTools, MoveDecimalSeparatorSteps) {
    const struct {
        const char* text;
        int position;
        TSeparatorDirection direction;
        const char* expectedText;
        int expectedPosition;
    } cases[] = {
        {"1.5", 2, TSeparatorDirection::Right, "15.", 3},
        {"15.", 3, TSeparatorDirection::Right, "150.", 4},
        {"1.5", 2, TSeparatorDirection::Left, ".15", 1},
        {".5", 1, TSeparatorDirection::Left, ".05", 1},
        {"1.5", 0, TSeparatorDirection::Left, "1.5", 0},
        {"1.5", 4, TSeparatorDirection::Right, "1.5", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.position));
        std::string text = c.text;
        EXPECT_EQ(MoveDecimalSeparator(text, c.position, c.direction), c.expectedPosition);
        EXPECT_EQ(text, c.expectedText);
    }
}

// Every character in separators splits the text. Empty items are kept, including a trailing one,
// and empty input gives one empty item.
TEST(ConversionTools, SplitTextKeepsEmptyItems) {
    const struct {
        const char* text;
        const char* separators;
        std::vector<std::string> expected;
    } cases[] = {
        {"a;;b;", ";", {"a", "", "b", ""}},
        {"", ";", {""}},
        {"abc", ";", {"abc"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitText(c.text, c.separators), c.expected);
    }
}

// Single-letter tokens are unpadded and yy is the two-digit year. DateTimeToStr joins
// ShortDateFormat and LongTimeFormat with a space. Day zero is 1899-12-30, so 1900-01-01 at noon
// is 2 days plus half a day, 2.5. An impossible date throws EConvertError.
TEST(ConversionTools, DateTimeFormattingUsesTheFormatSettings) {
    const TFormatSettings saved = GetFormatSettings();
    const TDateTime value = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd_hh.nn.ss", value), "2024-03-05_07.08.09");
    EXPECT_EQ(FormatDateTime("hh.nn.ss.zzz", value), "07.08.09.045");
    EXPECT_EQ(FormatDateTime("d/m/yy h:n:s", value), "5/3/24 7:8:9");
    TFormatSettings settings = saved;
    settings.ShortDateFormat = "mm/dd/yyyy";
    settings.LongTimeFormat = "hh:nn:ss";
    SetFormatSettings(settings);
    EXPECT_EQ(DateTimeToStr(value), "03/05/2024 07:08:09");
    SetFormatSettings(saved);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12), 2.5);
    EXPECT_THROW(EncodeDateTime(2023, 2, 29), EConvertError);
}

TEST(ConversionTools, DateTimeTextsReadBackWithTheFormatThatWroteThem) {
    const TDateTime value = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
    // Each format must read back the exact value it wrote, milliseconds included, even with the
    // unpadded single z.
    for (const char* format : {"yyyy-mm-dd_hh.nn.ss.zzz", "d/m/yy h:n:s.z", "dd.mm.yyyy hh:nn:ss.zzz"}) {
        SCOPED_TRACE(format);
        TDateTime read = 0;
        ASSERT_TRUE(TryParseDateTime(format, FormatDateTime(format, value), read));
        EXPECT_EQ(dateText(read), dateText(value));
    }
    TDateTime read = 0;
    // Parsing rejects an impossible day, trailing text, a different separator, empty text and a
    // cut-off date.
    for (const char* text : {"2024-02-30", "2024-03-05x", "2024/03/05", "", "2024-03-"})
        EXPECT_FALSE(TryParseDateTime("yyyy-mm-dd", text, read)) << text;

    // The short date, with or without the long time, in the settings in force.
    const TFormatSettings saved = GetFormatSettings();
    TFormatSettings settings = saved;
    settings.ShortDateFormat = "mm/dd/yyyy";
    settings.LongTimeFormat = "hh:nn:ss";
    SetFormatSettings(settings);
    // Date-only text is read as midnight, and text in another pattern throws.
    EXPECT_EQ(dateText(StrToDateTime("03/05/2024 07:08:09")), "2024-03-05 07:08:09.000");
    EXPECT_EQ(dateText(StrToDateTime("03/05/2024")), "2024-03-05 00:00:00.000");
    EXPECT_THROW(StrToDateTime("05.03.2024"), EConvertError);
    SetFormatSettings(saved);
}

TEST(ConversionTools, TempDirectoryIsPrivateAndEndsWithSlash) {
    // An unset TMPDIR is kept as empty text and is unset again at the end.
    const std::string saved = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    const ovtest::TempFolder folder("ovis-tmp-");
    const std::string base = folder.str();
    setenv("TMPDIR", base.c_str(), 1);
    // The expected directory name is the base followed by ovis- and the numeric user id.
    const std::string usual = base + "/ovis-" + std::to_string(getuid());
    // An existing folder of ours is tightened to 0700.
    ASSERT_EQ(mkdir(usual.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask, so chmod forces 0755 to make the tightening to 0700
    // observable.
    ASSERT_EQ(chmod(usual.c_str(), 0755), 0);
    EXPECT_EQ(GetTempDirectory(), usual + "/");
    struct stat info {};
    ASSERT_EQ(stat(usual.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A file in the way: another private folder.
    std::filesystem::remove(usual);
    // The temporary stream writes the text and closes the file within this statement, leaving a
    // regular file where the directory was.
    std::ofstream(usual) << "not a folder";
    // The function still returns a directory ending in '/', a different one, private to the user
    // and owned by them.
    const std::string other = GetTempDirectory();
    EXPECT_NE(other, usual + "/");
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other.back(), '/');
    ASSERT_EQ(stat(other.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    if (saved.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", saved.c_str(), 1);
    std::filesystem::remove_all(other);
}

TEST(ConversionTools, SystemQueries) {
    // The system text is the strerror message followed by CRLF. An unknown code still yields text
    // before the CRLF.
    EXPECT_EQ(GetSystemErrorText(ENOENT), std::string(std::strerror(ENOENT)) + "\r\n");
    const std::string unknown = GetSystemErrorText(123456);
    EXPECT_GT(unknown.size(), 2u);
    EXPECT_EQ(unknown.substr(unknown.size() - 2), "\r\n");
    EXPECT_EQ(GetOSVersion(), OS_OTHER);
}

}  // namespace
