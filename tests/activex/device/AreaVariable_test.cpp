/*
 * Tests areas and their variables against a fake memory that holds a product image as hexadecimal
 * text, two digits per byte. Each TArea is built from .map lines, holds its own image and
 * variables, and reads and writes through the memory it was given. Areas and variables also
 * consult one TOrvexVariables record for the product parameters, the flowmeter type and the last
 * read status. The fixture rebuilds the memory and the area on each call and installs a manual
 * clock for time-based defaults. Format settings changed by a test are restored when the fixture
 * is destroyed.
 */
#include "activex/device/AreaVariable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "activex/device/Memory.h"
#include "activex/device/OrvexVariables.h"
#include "activex/device/ProductParameters.h"
#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"
#include "platform/Clock.h"

namespace {

// A product memory held as hexadecimal text; reads and writes are recorded.
class FakeMemory : public TMemory {
public:
    // RAM here means exactly that the memory is not line-addressed.
    FakeMemory(TOrvexVariables* context, bool lineAddressed) : TMemory(false, lineAddressed, context) {}

    bool IsRAM() const override { return !LineAddressed; }

    // The address counts units and the size counts bytes, and both are doubled into hex-digit
    // positions. For example, a byte-addressed read at 0x11 of size 2 returns Content characters
    // 34 to 37. A forced failure still counts as a read and returns an empty string.
    std::string Read(int32_t address, int32_t size) override {
        ++Reads;
        if (FailReads) return std::string();
        return Content.substr(2 * static_cast<size_t>(address * unit()), 2 * static_cast<size_t>(size));
    }

    // Every call is recorded before FailWrites is checked, so refused writes show up in Writes
    // too. The data is already hex text, so its length is used as it stands.
    bool Write(int32_t address, const std::string& data) override {
        Writes.push_back({address, data});
        if (FailWrites) return false;
        Content.replace(2 * static_cast<size_t>(address * unit()), data.size(), data);
        return true;
    }

    // With line addressing, one address step is 16 bytes, which is 32 hex digits.
    int32_t unit() const { return LineAddressed ? 16 : 1; }

    struct WriteCall {
        int32_t Address;
        std::string Data;
    };
    // The content starts as 1024 zero bytes, so reading any place that was never written gives
    // zeros.
    std::string Content = std::string(2 * 1024, '0');
    int Reads = 0;
    std::vector<WriteCall> Writes;
    bool FailReads = false;
    bool FailWrites = false;
};

// One .map line of area "AREA" at RAM address 0x10 (EEPROM line 2).
std::string mapLine(const std::string& name, const std::string& type, int size, int offset,
                    const std::string& defaultText = "-", int bitCount = 0, int bitPosition = 0) {
    // The fields are name;type;AREA;size;bitCount;10;bitPosition;offset;2;default. For example,
    // mapLine("W","word",2,1) gives "W;word;AREA;2;0;10;0;1;2;-". A "-" default means none: such
    // variables are expected to default to I4(0).
    return name + ";" + type + ";AREA;" + std::to_string(size) + ";" + std::to_string(bitCount) + ";10;" +
           std::to_string(bitPosition) + ";" + std::to_string(offset) + ";2;" + defaultText;
}

class AreaVariableTest : public testing::Test {
protected:
    // clock is declared before clock_, so it exists when clock_ is built from it. The "now"
    // default test reads the time that clock is set to.
    AreaVariableTest() : clock_(clock) {
        context.Parameters = nullptr;
        context.ReadStatus = READSTATUS_OK;
        context.FlowmeterType = 0;
    }
    // Tests switch the decimal separator globally; without this restore, later tests would inherit
    // the separator.
    ~AreaVariableTest() override { SetFormatSettings(TFormatSettings{}); }

    // Each call replaces the memory and the area, so references from an earlier call must not be
    // used again. The new memory also starts with an empty Writes list, which several tests rely
    // on.
    TArea& makeArea(std::vector<std::string> lines, bool writable = true, bool individually = true,
                    bool lineAddressed = false) {
        memory = std::make_unique<FakeMemory>(&context, lineAddressed);
        area = std::make_unique<TArea>("AREA", memory.get(), writable, individually, lines, &context);
        return *area;
    }

    // An area holding the single variable "V".
    TAreaVariable& makeVariable(const std::string& type, int size, int bitCount = 0, int bitPosition = 0) {
        // V sits at offset 0, with no default and the given bit field.
        return *makeArea({mapLine("V", type, size, 0, "-", bitCount, bitPosition)}).Variables.front();
    }

    // The folder passed in is never used to find files here. Each call replaces the previous
    // product.
    void setProduct(int32_t productType, const std::string& metrological, const std::string& applicative) {
        auto product = std::make_unique<TProductParameters>(metrological, applicative, productType, "/nonexistent");
        // The record may hold the parameters by plain or by owning pointer.
        [&](auto& field) {
            // When the record holds a plain pointer, the fixture's parameters member keeps
            // ownership. Otherwise ownership moves into the record itself.
            if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(field)>>) {
                parameters = std::move(product);
                field = parameters.get();
            } else {
                field = std::move(product);
            }
        }(context.Parameters);
    }

    platform::ManualClock clock;
    platform::ScopedClock clock_;
    TOrvexVariables context;
    std::unique_ptr<TProductParameters> parameters;
    std::unique_ptr<FakeMemory> memory;
    std::unique_ptr<TArea> area;
};

// Keywords match case-sensitively: "bcd_2" and "Word" get the same code as "" and "BCD_16", the
// code every unrecognised keyword gets. BCD_2 through BCD_14 share one code.
TEST(VariableTypeTest, KeywordsAreComparedExactly) {
    const struct {
        const char* keyword;
        int8_t code;
    } cases[] = {
        {"word", 0},  {"byte", 1},  {"char", 2},   {"int", 3},     {"lword", 4},   {"binary", 5},
        {"date", 6},  {"float", 7}, {"BCD_2", 8},  {"BCD_4", 8},   {"BCD_6", 8},   {"BCD_8", 8},
        {"BCD_10", 8}, {"BCD_12", 8}, {"BCD_14", 8}, {"BCD_16", 9}, {"bcd_2", 9},  {"Word", 9},
        {"", 9},      {"int2", 10}, {"int3", 11},  {"int4", 12},   {"text", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(ParseVariableType(c.keyword), c.code);
    }
}

// Image bytes decode to the host's value and the value encodes back to them.
TEST_F(AreaVariableTest, ValueTableDecodesAndEncodesEveryType) {
    const TDateTime date = EncodeDateTime(2009, 6, 15, 14, 30);
    const struct {
        const char* type;
        int size;
        int bitCount, bitPosition;
        const char* stored;
        TVariant value;
    } cases[] = {
        {"word", 2, 0, 0, "3412", TVariant::I4(4660)},
        {"word", 2, 0, 0, "FFFF", TVariant::I4(65535)},
        {"byte", 1, 0, 0, "FF", TVariant::I4(255)},
        {"char", 1, 0, 0, "FF", TVariant::I4(-1)},
        {"char", 1, 0, 0, "80", TVariant::I4(-128)},
        {"int", 2, 0, 0, "FEFF", TVariant::I4(-2)},
        {"int", 2, 0, 0, "0080", TVariant::I4(-32768)},
        {"lword", 4, 0, 0, "78563412", TVariant::BStr("305419896")},
        {"lword", 4, 0, 0, "FFFFFFFF", TVariant::BStr("4294967295")},
        {"binary", 1, 2, 3, "18", TVariant::I4(3)},
        {"date", 4, 0, 0, "1E0E2F16", TVariant::Date(date)},
        {"float", 4, 0, 0, "0000803F", TVariant::R4(1.0f)},
        {"float", 4, 0, 0, "0000C0BF", TVariant::R4(-1.5f)},
        {"BCD_4", 4, 0, 0, "34120000", TVariant::BStr("1234")},
        {"BCD_8", 4, 0, 0, "120000F0", TVariant::BStr("-12")},
        {"BCD_2", 2, 0, 0, "1234", TVariant::BStr("1234")},
        {"BCD_2", 2, 0, 0, "F012", TVariant::BStr("-12")},
        {"BCD_6", 3, 0, 0, "000042", TVariant::BStr("42")},
        {"int2", 2, 0, 0, "1234", TVariant::I4(4660)},
        {"int3", 3, 0, 0, "123456", TVariant::I4(0x123456)},
        {"int4", 4, 0, 0, "00000ABC", TVariant::BStr("00000ABC")},
        {"text", 6, 0, 0, "202020204142", TVariant::BStr("AB")},
        {"text", 3, 0, 0, "412042", TVariant::BStr("A B")},
    };
    // Worked rows: word "3412" reads as 0x1234 = 4660, little-endian, while int2 "1234" is
    // big-endian. A 2-bit binary at bit 3 holding 3 gives 0x18. The float 1.0 is 3F800000 stored
    // low byte first. BCD_4 "34120000" reads as "1234", and an F nibble marks a minus sign. Text
    // is right-aligned with leading spaces, which are dropped on reading.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        TAreaVariable& v = makeVariable(c.type, c.size, c.bitCount, c.bitPosition);
        // The image is filled with '5' digits so that every digit SetValue must write is visibly
        // overwritten. A binary field starts from 00 so that the bits outside it are known.
        area->Image = std::string(c.type) == "binary" ? "00" : std::string(2 * c.size, '5');
        EXPECT_EQ(v.SetValue(c.value), SETVALUE_OK);
        EXPECT_EQ(area->Image, c.stored);
        EXPECT_TRUE(v.Known);
        EXPECT_EQ(v.GetValue(), c.value);
    }
}

// An unrecognised keyword reads back its raw hex digits as a String variant. Every set is refused
// without touching the image or marking the variable known.
TEST_F(AreaVariableTest, OtherKeywordReadsItsDigitsAndRefusesEverySet) {
    TAreaVariable& v = makeVariable("BCD_16", 2);
    area->Image = "12AB";
    EXPECT_EQ(v.GetValue(), TVariant::String("12AB"));
    for (const TVariant& value : {TVariant::String("12AB"), TVariant::BStr("1"), TVariant::I4(1)})
        EXPECT_EQ(v.SetValue(value), SETVALUE_BAD_VARIANT_TYPE);
    EXPECT_EQ(area->Image, "12AB");
    EXPECT_FALSE(v.Known);
}

// Out-of-range integers and non-numeric BCD text still return SETVALUE_OK but store FF in every
// byte. For char, -1 stores FF as its genuine encoding, while 200 stores FF as the fill.
TEST_F(AreaVariableTest, OutOfRangeValuesStoreTheTypesFillBytes) {
    const struct {
        const char* type;
        int size;
        TVariant value;
        const char* stored;
    } cases[] = {
        {"word", 2, TVariant::I4(70000), "FFFF"}, {"word", 2, TVariant::I4(-1), "FFFF"},
        {"byte", 1, TVariant::I4(300), "FF"},     {"char", 1, TVariant::I4(200), "FF"},
        {"char", 1, TVariant::I4(-1), "FF"},      {"int", 2, TVariant::I4(40000), "FFFF"},
        {"BCD_2", 2, TVariant::BStr("abc"), "FFFF"}, {"BCD_4", 4, TVariant::BStr("not a number"), "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        TAreaVariable& v = makeVariable(c.type, c.size);
        area->Image = std::string(2 * c.size, '0');
        EXPECT_EQ(v.SetValue(c.value), SETVALUE_OK);
        EXPECT_EQ(area->Image, c.stored);
    }
}

// Every variant kind is tried against every type. In this table, no type takes R8, float takes
// only R4, date takes only Date, and an empty variant is refused by all. A refusal leaves the
// image as it was and the variable unknown. Each variable gets one bit at position 0 so that
// binary has a valid field.
TEST_F(AreaVariableTest, VariantTypesAcceptedExactlyAsTheTableSays) {
    const std::vector<TVariant> all = {
        TVariant::I2(1),  TVariant::I4(1),        TVariant::UI1(1),       TVariant::I1(1),
        TVariant::UI2(1), TVariant::R4(1),        TVariant::R8(1),        TVariant::Date(40000),
        TVariant::BStr("1"), TVariant::String("1"), TVariant(),
    };
    const struct {
        const char* type;
        int size;
        std::vector<TVarType> accepted;
    } cases[] = {
        {"word", 2, {TVarType::I2, TVarType::I4, TVarType::UI1}},
        {"byte", 1, {TVarType::I2, TVarType::I4, TVarType::UI1}},
        {"char", 1, {TVarType::I2, TVarType::I4, TVarType::UI1, TVarType::I1, TVarType::UI2}},
        {"int", 2, {TVarType::I2, TVarType::I4, TVarType::UI1}},
        {"lword", 4, {TVarType::BStr, TVarType::String}},
        {"binary", 1, {TVarType::I2, TVarType::I4, TVarType::UI1}},
        {"date", 4, {TVarType::Date}},
        {"float", 4, {TVarType::R4}},
        {"BCD_4", 2, {TVarType::BStr, TVarType::String}},
        {"int2", 2, {TVarType::I2, TVarType::I4, TVarType::UI1}},
        {"int3", 3, {TVarType::I2, TVarType::I4, TVarType::UI1}},
        {"int4", 4, {TVarType::BStr, TVarType::String}},
        {"text", 4, {TVarType::BStr, TVarType::String}},
    };
    for (const auto& c : cases) {
        for (const TVariant& value : all) {
            SCOPED_TRACE(std::string(c.type) + " VT " + std::to_string(static_cast<int>(value.type())));
            TAreaVariable& v = makeVariable(c.type, c.size, 1, 0);
            const std::string before = area->Image;
            bool accepted = false;
            // A variant counts as accepted when its type appears in the row's list.
            for (TVarType t : c.accepted) accepted = accepted || t == value.type();
            EXPECT_EQ(v.SetValue(value), accepted ? SETVALUE_OK : SETVALUE_BAD_VARIANT_TYPE);
            EXPECT_EQ(v.Known, accepted);
            if (!accepted) {
                EXPECT_EQ(area->Image, before);
            }
        }
    }
}

// Encodings that would not fit the variable's bytes are refused and change nothing.
TEST_F(AreaVariableTest, EncodingsLongerThanTheVariableAreRefused) {
    // Unlike the fill for an out-of-range word, these are refused. For example, lword 4294967296
    // is 2^32, one more than four bytes hold. BCD_4 in two bytes holds four digits, and a minus
    // sign would need a fifth nibble. int4 "12G4" is not hex. The sizes that differ from the
    // type's own are refused for any value.
    const struct {
        const char* type;
        int size;
        TVariant value;
    } cases[] = {
        {"lword", 4, TVariant::BStr("4294967296")},
        {"lword", 4, TVariant::BStr("-1")},
        {"int2", 2, TVariant::I4(65536)},
        {"int2", 2, TVariant::I4(-1)},
        {"int3", 3, TVariant::I4(0x1000000)},
        {"int3", 3, TVariant::I4(-5)},
        {"int4", 4, TVariant::BStr("123456789")},
        {"int4", 4, TVariant::BStr("12G4")},
        {"int4", 4, TVariant::BStr("-1")},
        {"text", 6, TVariant::BStr("ABCDEFG")},
        {"BCD_4", 2, TVariant::BStr("12345")},
        {"BCD_4", 2, TVariant::BStr("-1234")},
        {"BCD_8", 4, TVariant::BStr("123456789")},
        {"BCD_2", 2, TVariant::BStr("+12")},
        // Sizes unlike the type's own.
        {"word", 1, TVariant::I4(5)},
        {"word", 3, TVariant::I4(5)},
        {"byte", 2, TVariant::I4(5)},
        {"char", 2, TVariant::I4(5)},
        {"int", 4, TVariant::I4(5)},
        {"lword", 2, TVariant::BStr("5")},
        {"binary", 2, TVariant::I4(1)},
        {"date", 2, TVariant::Date(40000)},
        {"float", 8, TVariant::R4(1)},
        {"int2", 3, TVariant::I4(5)},
        {"int3", 4, TVariant::I4(5)},
        {"int4", 2, TVariant::BStr("12")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " size " + std::to_string(c.size));
        // A byte named Next follows V directly, so any encoding longer than V would show up as a
        // change to it.
        TArea& a = makeArea({mapLine("V", c.type, c.size, 0, "-", 1, 0), mapLine("Next", "byte", 1, c.size)});
        a.Image = std::string(2 * (c.size + 1), '5');
        TAreaVariable& v = *a.Variables.front();
        EXPECT_EQ(v.Encode(c.value), "");
        EXPECT_EQ(v.SetValue(c.value), SETVALUE_BAD_VARIANT_TYPE);
        EXPECT_EQ(a.Image, std::string(2 * (c.size + 1), '5'));
        EXPECT_FALSE(v.Known);
        EXPECT_EQ(a.WriteVariable("V", c.value), WRITEVARIABLE_BAD_VARIANT_TYPE);
        EXPECT_TRUE(memory->Writes.empty());
    }
}

// Hex digits are upper-cased and zero-filled on the left to size times 2 digits, so "a1b2c"
// becomes 000A1B2C. Empty text gives all zeros.
TEST_F(AreaVariableTest, Int4TextIsUpperCasedAndFilledOnTheLeft) {
    TAreaVariable& v = makeVariable("int4", 4);
    EXPECT_EQ(v.SetValueText("a1b2c"), SETVALUE_OK);
    EXPECT_EQ(area->Image, "000A1B2C");
    EXPECT_EQ(v.GetValue(), TVariant::BStr("000A1B2C"));
    EXPECT_EQ(v.SetValueText(""), SETVALUE_OK);
    EXPECT_EQ(area->Image, "00000000");
}

// Text that is not an integer raises EConvertError instead of returning a status, and the image is
// kept.
TEST_F(AreaVariableTest, LwordTextThatIsNoIntegerRaisesAndKeepsTheImage) {
    TAreaVariable& v = makeVariable("lword", 4);
    area->Image = "01020304";
    EXPECT_THROW(v.SetValue(TVariant::BStr("12x")), EConvertError);
    EXPECT_EQ(area->Image, "01020304");
    EXPECT_FALSE(v.Known);
}

// The field's bits are cleared, then (value & mask) << position is ORed in. Row one: FF with bits
// 3 and 4 cleared is E7, and 1<<3 makes EF. Row four: -1 keeps 11, A5|18 is BD. The last row: 5<<5
// is A0, and 1F|A0 is BF.
TEST_F(AreaVariableTest, BinaryFieldsAreMaskedToTheirBits) {
    const struct {
        int bitCount, bitPosition;
        const char* before;
        int32_t value;
        const char* after;
        int32_t readBack;
    } cases[] = {
        {2, 3, "FF", 1, "EF", 1},   // the Part's example
        {2, 3, "00", 7, "18", 3},   // wider than the field: only its two bits
        {2, 3, "FF", 4, "E7", 0},   // bit 2 of the value lies outside the field
        {2, 3, "A5", -1, "BD", 3},  // negative: low bits only
        {1, 7, "00", 1, "80", 1},
        {1, 0, "FF", 0, "FE", 0},
        {8, 0, "12", 0x1AB, "AB", 0xAB},
        {3, 5, "1F", 5, "BF", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " <- " + std::to_string(c.value));
        TAreaVariable& v = makeVariable("binary", 1, c.bitCount, c.bitPosition);
        area->Image = c.before;
        EXPECT_EQ(v.SetValue(TVariant::I4(c.value)), SETVALUE_OK);
        EXPECT_EQ(area->Image, c.after);
        EXPECT_EQ(v.GetValue(), TVariant::I4(c.readBack));
    }
}

// High, 5 bits at 3, takes 0xFF masked to 31, giving F8. Low, 3 bits at 0, takes 0x0A masked to 2,
// giving F8|02 = FA. The Next byte stays 00.
TEST_F(AreaVariableTest, BinaryFieldsSharingAByteKeepEachOther) {
    TArea& a = makeArea({mapLine("Low", "binary", 1, 0, "-", 3, 0), mapLine("High", "binary", 1, 0, "-", 5, 3),
                         mapLine("Next", "byte", 1, 1)});
    a.Image = "0000";
    EXPECT_EQ(a.SetVariableValue("High", TVariant::I4(0xFF)), SETVALUE_OK);
    EXPECT_EQ(a.Image, "F800");
    EXPECT_EQ(a.SetVariableValue("Low", TVariant::I4(0x0A)), SETVALUE_OK);
    EXPECT_EQ(a.Image, "FA00");
    EXPECT_EQ(a.GetVariableValue("High"), TVariant::I4(31));
    EXPECT_EQ(a.GetVariableValue("Low"), TVariant::I4(2));
}

// A zero width, a field reaching past bit 7, a width of 9 and a negative position are all refused.
// The fresh image keeps its FF fill, and reading such a field gives 0.
TEST_F(AreaVariableTest, BinaryFieldsOutsideTheByteAreRefusedAndReadZero) {
    for (const auto& [count, position] : {std::pair{0, 0}, std::pair{4, 5}, std::pair{9, 0}, std::pair{1, -1}}) {
        SCOPED_TRACE(std::to_string(count) + " bits at " + std::to_string(position));
        TAreaVariable& v = makeVariable("binary", 1, count, position);
        EXPECT_EQ(v.SetValue(TVariant::I4(1)), SETVALUE_BAD_VARIANT_TYPE);
        EXPECT_EQ(area->Image, "FF");
        EXPECT_EQ(v.GetValue(), TVariant::I4(0));
    }
}

// SetValueText under both decimal separators.
TEST_F(AreaVariableTest, TextsConvertWithTheDecimalSeparatorInForce) {
    // A fresh image is all F digits, so a failing conversion must leave exactly that fill. Binary
    // "1" at bits 3–4 turns FF into EF. Only the separator in force is accepted; words take "$"
    // and "0x" hex prefixes, while 1e40 is beyond float range and raises.
    for (const char separator : {'.', ','}) {
        TFormatSettings settings;
        settings.DecimalSeparator = separator;
        SetFormatSettings(settings);
        const std::string sep(1, separator);
        const std::string other = separator == '.' ? "," : ".";
        const struct {
            const char* type;
            int size;
            std::string text;
            const char* stored;  // nullptr: the text raises the conversion error
        } cases[] = {
            {"float", 4, "1" + sep + "5", "0000C03F"},
            {"float", 4, "-1" + sep + "5", "0000C0BF"},
            {"float", 4, sep + "5", "0000003F"},
            {"float", 4, "25E-1", "00002040"},
            {"float", 4, "1", "0000803F"},
            {"float", 4, "1" + other + "5", nullptr},
            {"float", 4, "1e40", nullptr},
            {"float", 4, "abc", nullptr},
            {"float", 4, "", nullptr},
            {"word", 2, "4660", "3412"},
            {"word", 2, "$1234", "3412"},
            {"word", 2, "0x1234", "3412"},
            {"word", 2, "1" + sep + "5", nullptr},
            {"int", 2, "-2", "FEFF"},
            {"char", 1, "-128", "80"},
            {"byte", 1, "12abc", nullptr},
            {"int2", 2, "4660", "1234"},
            {"int3", 3, "$123456", "123456"},
            {"binary", 1, "1", "EF"},
            {"lword", 4, "305419896", "78563412"},
            {"BCD_4", 4, "1234", "34120000"},
            {"int4", 4, "ab", "000000AB"},
            {"text", 4, "Hi", "20204869"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("separator ") + separator + " " + c.type + " '" + c.text + "'");
            // Every case gets 2 bits at position 3, and only binary uses them.
            TAreaVariable& v = makeVariable(c.type, c.size, 2, 3);
            if (c.stored == nullptr) {
                EXPECT_THROW(v.SetValueText(c.text), EConvertError);
                EXPECT_EQ(area->Image, std::string(2 * c.size, 'F'));
                EXPECT_FALSE(v.Known);
            } else {
                EXPECT_EQ(v.SetValueText(c.text), SETVALUE_OK);
                EXPECT_EQ(area->Image, c.stored);
            }
        }
    }
}

// Defaults are converted once, when the area is built, with the separator in force at that moment.
// The same "2,25" line raises in the constructor once '.' is in force.
TEST_F(AreaVariableTest, FloatReadBackAndDefaultUseTheSeparator) {
    TFormatSettings settings;
    settings.DecimalSeparator = ',';
    SetFormatSettings(settings);
    TArea& a = makeArea({mapLine("F", "float", 4, 0, "2,25")});
    EXPECT_EQ(a.Variables.front()->Default, TVariant::R4(2.25f));
    settings.DecimalSeparator = '.';
    SetFormatSettings(settings);
    std::vector<std::string> lines = {mapLine("F", "float", 4, 0, "2,25")};
    EXPECT_THROW(TArea("AREA", memory.get(), true, true, lines, &context), EConvertError);
}

// "$10" is hex for 16, and "now" reads the manual clock. A "-" date default is I4(0), which date
// then refuses as a value. Parsing defaults marks no variable as known, and a word default of
// "12.5" raises in the constructor.
TEST_F(AreaVariableTest, DefaultsAreParsedWhenTheVariableIsBuilt) {
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'300'000'000));
    clock.setSystemNow(now);
    TArea& a = makeArea({
        mapLine("W", "word", 2, 0, "$10"),
        mapLine("D", "date", 4, 2, "now"),
        mapLine("DNone", "date", 4, 6, "-"),
        mapLine("L", "lword", 4, 10, "77"),
        mapLine("T", "text", 2, 14, "x"),
        mapLine("N", "int", 2, 16, "-"),
    });
    EXPECT_EQ(a.FindVariable("W")->Default, TVariant::I4(16));
    EXPECT_EQ(a.FindVariable("D")->Default, TVariant::Date(DateTimeFromTimePoint(now)));
    EXPECT_EQ(a.FindVariable("DNone")->Default, TVariant::I4(0));
    EXPECT_EQ(a.FindVariable("L")->Default, TVariant::BStr("77"));
    EXPECT_EQ(a.FindVariable("T")->Default, TVariant::BStr("x"));
    EXPECT_EQ(a.FindVariable("N")->Default, TVariant::I4(0));
    EXPECT_EQ(a.SetVariableValue("DNone", a.FindVariable("DNone")->Default), SETVALUE_BAD_VARIANT_TYPE);
    for (const auto& v : a.Variables) EXPECT_FALSE(v->Known);

    std::vector<std::string> bad = {mapLine("W", "word", 2, 0, "12.5")};
    EXPECT_THROW(TArea("AREA", memory.get(), true, true, bad, &context), EConvertError);
}

// A fresh image is FF fill, so a word reads 65535 and a char reads -1. Lookup ignores case, so "w"
// finds W. A missing name reads I4(0) and fails both kinds of set with VARIABLE_NOT_FOUND.
TEST_F(AreaVariableTest, FreshAreaReadsItsFillBytes) {
    TArea& a = makeArea({mapLine("W", "word", 2, 0), mapLine("C", "char", 1, 2)});
    EXPECT_EQ(a.GetVariableValue("w"), TVariant::I4(65535));
    EXPECT_EQ(a.GetVariableValue("C"), TVariant::I4(-1));
    EXPECT_EQ(a.GetVariableValue("missing"), TVariant::I4(0));
    EXPECT_EQ(a.SetVariableValue("missing", TVariant::I4(1)), SETVALUE_VARIABLE_NOT_FOUND);
    EXPECT_EQ(a.SetVariableValueText("missing", "1"), SETVALUE_VARIABLE_NOT_FOUND);
}

// The offset goes in and comes out as R8 and is stored as a little-endian int16. Worked from the
// rows: 19/34 multiplies by 12 and caps at 126, so 11.0 stores 126 and reads back 10.5. 19/33
// multiplies by 2 with no cap. With flowmeter type 2, 0.125×12 = 1.5 rounds to 2 and reads back
// 2/12.
TEST_F(AreaVariableTest, FlowOffsetIsScaledByProductTypeAndVersion) {
    const struct {
        int32_t productType;
        const char* metrological;
        const char* applicative;
        int flowmeterType;
        double set;
        int16_t raw;
        double readBack;
    } cases[] = {
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34", 0, 11.0, 126, 10.5},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34", 0, -11.0, -126, -10.5},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34", 0, 1.0, 12, 1.0},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "33", 0, 1.25, 2, 1.0},  // 2.5 rounds to even
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "33", 0, 0.75, 2, 1.0},  // 1.5 rounds to even
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "33", 0, -1.25, -2, -1.0},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "19", "33", 0, 20.0, 40, 20.0},  // no limit
        {PRODUCTTYPE_INTERFACE, "10", "00", 1, 20.0, 40, 20.0},
        {PRODUCTTYPE_INTERFACE, "10", "00", 2, 20.0, 126, 10.5},
        {PRODUCTTYPE_INTERFACE, "10", "00", 2, 0.125, 2, 1.0 / 6},  // 1.5 rounds to even
        {PRODUCTTYPE_WATERMETER, "19", "05", 0, 3.0, 6, 3.0},
        {PRODUCTTYPE_WATERMETER, "19", "06", 0, 11.0, 132, 11.0},  // no limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.productType) + " " + c.metrological + c.applicative + " set " +
                     std::to_string(c.set));
        setProduct(c.productType, c.metrological, c.applicative);
        context.FlowmeterType = c.flowmeterType;
        TArea& a = makeArea({mapLine("Flow_Offset", "int", 2, 0)});
        EXPECT_EQ(a.SetVariableValue("Flow_Offset", TVariant::R8(c.set)), SETVALUE_OK);
        EXPECT_EQ(a.Image, SmallIntToHexSwapped(c.raw));
        const TVariant read = a.GetVariableValue("Flow_Offset");
        EXPECT_EQ(read.type(), TVarType::R8);
        EXPECT_DOUBLE_EQ(read.asDouble(), c.readBack);
    }
}

// For a STANDARD product, Flow_Offset behaves as a plain int: I4 in and out, R8 refused.
// "flow_offset" is not scaled even for COMPACT_REMOVABLE.
TEST_F(AreaVariableTest, FlowOffsetOfOtherProductsAndOtherNamesIsUnscaled) {
    setProduct(PRODUCTTYPE_STANDARD, "19", "34");
    TArea& a = makeArea({mapLine("Flow_Offset", "int", 2, 0), mapLine("flow_offset", "int", 2, 2)});
    EXPECT_EQ(a.SetVariableValue("Flow_Offset", TVariant::I4(7)), SETVALUE_OK);
    EXPECT_EQ(a.GetVariableValue("Flow_Offset"), TVariant::I4(7));
    EXPECT_EQ(a.SetVariableValue("Flow_Offset", TVariant::R8(7)), SETVALUE_BAD_VARIANT_TYPE);

    setProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34");
    TAreaVariable& other = *a.Variables.back();  // the name is compared exactly
    EXPECT_EQ(other.SetValue(TVariant::I4(7)), SETVALUE_OK);
    EXPECT_EQ(other.GetValue(), TVariant::I4(7));
    // A scaled value that is no number is refused.
    EXPECT_EQ(a.SetVariableValue("Flow_Offset", TVariant::BStr("1")), SETVALUE_BAD_VARIANT_TYPE);
}

// The bytes before the checksum are summed and complemented. 1+2+3 = 6, and ~6 = F9.
// UpdateChecksum writes it and marks only the checksum variable as known.
TEST_F(AreaVariableTest, ChecksumIsTheComplementOfTheSumUpToTheLastVariable) {
    TArea& a = makeArea({mapLine("A", "byte", 1, 0), mapLine("B", "byte", 1, 1), mapLine("C", "byte", 1, 2),
                         mapLine("Checksum", "byte", 1, 3)});
    a.Image = "01020300";
    EXPECT_EQ(a.ComputeChecksum(), 0xF9);
    a.UpdateChecksum();
    EXPECT_EQ(a.Image, "010203F9");
    EXPECT_TRUE(a.FindVariable("Checksum")->Known);
    EXPECT_FALSE(a.FindVariable("A")->Known);

    a.Image = "FFFFFF00";
    EXPECT_EQ(a.ComputeChecksum(), 0x02);  // 3 x FF = 2FD, kept to 8 bits
}

// A line-addressed image is one whole 16-byte line. Only the bytes before CHECKSUM are summed, and
// the FF fill after it is left out and kept.
TEST_F(AreaVariableTest, ChecksumSkipsTheFillOfLineAddressedImages) {
    TArea& a = makeArea({mapLine("A", "word", 2, 0), mapLine("CHECKSUM", "byte", 1, 2)}, true, false, true);
    ASSERT_EQ(a.Image.size(), 32u);
    a.Image.replace(0, 6, "102030");
    EXPECT_EQ(a.ComputeChecksum(), 0xCF);  // ~(0x10 + 0x20)
    a.UpdateChecksum();
    EXPECT_EQ(a.Image.substr(0, 6), "1020CF");
    EXPECT_EQ(a.Image.substr(6), std::string(26, 'F'));
}

// With no checksum variable, the computed value is 0 and UpdateChecksum leaves the image alone.
TEST_F(AreaVariableTest, AreaWithoutChecksumComputesZero) {
    TArea& a = makeArea({mapLine("A", "byte", 1, 0), mapLine("B", "byte", 1, 1)});
    a.Image = "0102";
    EXPECT_EQ(a.ComputeChecksum(), 0);
    a.UpdateChecksum();
    EXPECT_EQ(a.Image, "0102");
}

// The area sits at 0x10, so its bytes start at Content digit 32. 01+02 = 03, and ~03 = FC, which
// matches the stored checksum once the whole area is read. Reading just the checksum variable is
// not enough, and changing B only in the image makes the check fail.
TEST_F(AreaVariableTest, TestChecksumNeedsAWholeAreaRead) {
    setProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34");
    TArea& a = makeArea({mapLine("A", "byte", 1, 0), mapLine("B", "byte", 1, 1), mapLine("Checksum", "byte", 1, 2)});
    memory->Content.replace(2 * 0x10, 6, "0102FC");
    a.ReadVariable("Checksum");
    EXPECT_EQ(a.TestChecksum(), TESTCHECKSUM_AREA_NOT_READ);
    ASSERT_EQ(a.ReadArea(), READSTATUS_OK);
    EXPECT_EQ(a.TestChecksum(), TESTCHECKSUM_OK);
    a.SetVariableValue("B", TVariant::I4(3));
    EXPECT_EQ(a.TestChecksum(), TESTCHECKSUM_CHECKSUM_ERROR);

    TArea& plain = makeArea({mapLine("A", "byte", 1, 0)});
    ASSERT_EQ(plain.ReadArea(), READSTATUS_OK);
    EXPECT_EQ(plain.TestChecksum(), TESTCHECKSUM_NO_CHECKSUM);
}

// W at offset 1 lives at address 0x11. Each outcome is reported through context.ReadStatus.
// Reading W leaves A unknown.
TEST_F(AreaVariableTest, ReadVariableMarksKnownAndSetsTheStatus) {
    setProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34");
    TArea& a = makeArea({mapLine("A", "byte", 1, 0), mapLine("W", "word", 2, 1)});
    memory->Content.replace(2 * 0x11, 4, "3412");

    EXPECT_EQ(a.ReadVariable("nothing"), TVariant::I4(0));
    EXPECT_EQ(static_cast<int>(context.ReadStatus), READSTATUS_VARIABLE_NOT_FOUND);

    context.ReadStatus = READSTATUS_OK;
    memory->FailReads = true;
    EXPECT_EQ(a.ReadVariable("w"), TVariant::I4(0));
    EXPECT_FALSE(a.FindVariable("W")->Known);
    EXPECT_EQ(static_cast<int>(context.ReadStatus), READSTATUS_COMM_ERROR);

    memory->FailReads = false;
    EXPECT_EQ(a.ReadVariable("W"), TVariant::I4(4660));
    EXPECT_TRUE(a.FindVariable("W")->Known);
    EXPECT_EQ(static_cast<int>(context.ReadStatus), READSTATUS_OK);
    EXPECT_FALSE(a.FindVariable("A")->Known);
}

// Only W's two bytes go out, at 0x10 + 1. A failed write still leaves the new value in the image.
// An area that is not individually writable sends nothing and keeps its FF fill.
TEST_F(AreaVariableTest, WriteVariableSendsOnlyTheVariablesBytes) {
    setProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34");
    TArea& a = makeArea({mapLine("A", "byte", 1, 0), mapLine("W", "word", 2, 1)});
    EXPECT_EQ(a.WriteVariable("nothing", TVariant::I4(1)), WRITEVARIABLE_VARIABLE_NOT_FOUND);
    EXPECT_EQ(a.WriteVariable("w", TVariant::I4(4660)), WRITEVARIABLE_OK);
    ASSERT_EQ(memory->Writes.size(), 1u);
    EXPECT_EQ(memory->Writes[0].Address, 0x11);
    EXPECT_EQ(memory->Writes[0].Data, "3412");
    EXPECT_TRUE(a.FindVariable("W")->Known);

    memory->FailWrites = true;
    EXPECT_EQ(a.WriteVariable("A", TVariant::I4(5)), WRITEVARIABLE_ERROR);
    EXPECT_EQ(a.Image, "053412");  // the image keeps the new value

    TArea& settable = makeArea({mapLine("A", "byte", 1, 0)}, true, false);
    EXPECT_EQ(settable.WriteVariable("A", TVariant::I4(1)), WRITEVARIABLE_AREA_NOT_INDIVIDUALLY_WRITABLE);
    EXPECT_TRUE(memory->Writes.empty());
    EXPECT_EQ(settable.Image, "FF");
}

// The list joins the names with ';' in map order, and the dump returns the image as it is, lower
// case included. Pox sends one write at the area's address, 16 bytes of AA here, without changing
// the image, and fails when that write fails. An empty area has an empty list and no Pox.
TEST_F(AreaVariableTest, VariableListDumpAndPox) {
    setProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34");
    TArea& a = makeArea({mapLine("A", "byte", 1, 0), mapLine("B", "byte", 1, 1), mapLine("C", "word", 2, 2)});
    EXPECT_EQ(a.GetVariableList(), "A;B;C");
    a.Image = "0102ab04";
    EXPECT_EQ(a.GetDump(), "0102ab04");
    EXPECT_TRUE(a.Pox());
    ASSERT_EQ(memory->Writes.size(), 1u);
    EXPECT_EQ(memory->Writes[0].Address, 0x10);
    EXPECT_EQ(memory->Writes[0].Data, std::string(32, 'A'));
    EXPECT_EQ(a.Image, "0102ab04");
    memory->FailWrites = true;
    EXPECT_FALSE(a.Pox());

    TArea& empty = makeArea({}, false, false);
    EXPECT_EQ(empty.GetVariableList(), "");
    EXPECT_FALSE(empty.Pox());
    EXPECT_TRUE(memory->Writes.empty());
}

// Defaults A=1 and W=$1234 give 013412. The whole image then goes out in a single write, and its
// checksum agrees with the stored checksum variable.
TEST_F(AreaVariableTest, WriteDefaultsAppliesEveryDefaultThenWrites) {
    setProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "34");
    TArea& a = makeArea({mapLine("A", "byte", 1, 0, "1"), mapLine("W", "word", 2, 1, "$1234"),
                         mapLine("Empty", "lword", 4, 3, "-"), mapLine("Checksum", "byte", 1, 7, "-")});
    EXPECT_EQ(a.WriteDefaults(), DEFAULTCONF_OK);
    EXPECT_EQ(a.Image.substr(0, 6), "013412");
    ASSERT_EQ(memory->Writes.size(), 1u);
    EXPECT_EQ(memory->Writes[0].Data, a.Image);
    EXPECT_EQ(a.ComputeChecksum(), a.GetVariableValue("Checksum").asInt());

    // An lword without a default keeps no known value: the write is not sent.
    TArea& b = makeArea({mapLine("A", "byte", 1, 0, "1"), mapLine("L", "lword", 4, 1, "-")});
    EXPECT_EQ(b.WriteDefaults(), DEFAULTCONF_INTERNAL_ACTIVEX_ERROR);
    EXPECT_TRUE(memory->Writes.empty());

    TArea& c = makeArea({mapLine("A", "byte", 1, 0, "1")});
    memory->FailWrites = true;
    // A failed write is reported as COMM_ERROR_WHEN_WRITING.
    EXPECT_EQ(c.WriteDefaults(), DEFAULTCONF_COMM_ERROR_WHEN_WRITING);
}

}  // namespace
