#pragma once
// A named variable of a memory area and the codec between its bytes in the
// area's hexadecimal image and the host's variant values.
//
// TArea's operations on its variables (FindVariable, ReadVariable,
// GetVariableValue, SetVariableValue, SetVariableValueText, WriteVariable,
// ComputeChecksum, UpdateChecksum, TestChecksum, GetDump, GetVariableList,
// ApplyDefaults, WriteDefaults, Pox, MarkAllKnown) are defined in
// AreaVariable.cpp; Memory.cpp defines the transfers (ReadBytes, WriteBytes,
// StoreBytes, ReadArea, Write, ReadContiguous, LoadFromMap).
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "activex/OrvexTypes.h"

class TArea;
struct TOrvexVariables;

// Variant type numbers as the host's VARIANTs carry them.
enum class TVarType : uint16_t {
    Empty = 0,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    Date = 7,
    BStr = 8,
    I1 = 16,
    UI1 = 17,
    UI2 = 18,
    String = 256,  // 8-bit string
};

// A host value: the variant type number and its value. Integers are kept as
// int32 (I1, I2, I4, UI1, UI2), R4 and R8 as double, Date as an OLE date
// (days since 1899-12-30, local time), BStr and String as 8-bit text.
class TVariant {
public:
    TVariant() = default;

    static TVariant I2(int16_t v) { return TVariant(TVarType::I2, int32_t(v)); }
    static TVariant I4(int32_t v) { return TVariant(TVarType::I4, v); }
    static TVariant I1(int8_t v) { return TVariant(TVarType::I1, int32_t(v)); }
    static TVariant UI1(uint8_t v) { return TVariant(TVarType::UI1, int32_t(v)); }
    static TVariant UI2(uint16_t v) { return TVariant(TVarType::UI2, int32_t(v)); }
    static TVariant R4(float v) { return TVariant(TVarType::R4, double(v)); }
    static TVariant R8(double v) { return TVariant(TVarType::R8, v); }
    static TVariant Date(double oleDate) { return TVariant(TVarType::Date, oleDate); }
    static TVariant BStr(std::string v) { return TVariant(TVarType::BStr, std::move(v)); }
    static TVariant String(std::string v) { return TVariant(TVarType::String, std::move(v)); }
    // A host type that no operation takes (by reference, or unknown here):
    // the type number alone, which the operations refuse.
    static TVariant Unsupported(uint16_t type) { return TVariant(static_cast<TVarType>(type), std::monostate{}); }

    TVarType type() const { return type_; }
    bool isInteger() const { return std::holds_alternative<int32_t>(value_); }
    bool isText() const { return std::holds_alternative<std::string>(value_); }
    // The value of an integer variant (0 for other kinds).
    int32_t asInt() const;
    // The value of a numeric or date variant (0 for texts and empty).
    double asDouble() const;
    // The text of a BStr or String variant (empty for other kinds).
    const std::string& asText() const;

    bool operator==(const TVariant&) const = default;

private:
    using Value = std::variant<std::monostate, int32_t, double, std::string>;
    TVariant(TVarType type, Value value) : type_(type), value_(std::move(value)) {}

    TVarType type_ = TVarType::Empty;
    Value value_;
};

// Type codes of the .map type keywords.
constexpr int8_t VARTYPE_WORD = 0;
constexpr int8_t VARTYPE_BYTE = 1;
constexpr int8_t VARTYPE_CHAR = 2;
constexpr int8_t VARTYPE_INT = 3;
constexpr int8_t VARTYPE_LWORD = 4;
constexpr int8_t VARTYPE_BINARY = 5;
constexpr int8_t VARTYPE_DATE = 6;
constexpr int8_t VARTYPE_FLOAT = 7;
constexpr int8_t VARTYPE_BCD = 8;    // "BCD_2" to "BCD_14"
constexpr int8_t VARTYPE_OTHER = 9;  // any other keyword
constexpr int8_t VARTYPE_INT2 = 10;
constexpr int8_t VARTYPE_INT3 = 11;
constexpr int8_t VARTYPE_INT4 = 12;
constexpr int8_t VARTYPE_TEXT = 13;

// One's complement of the sum of the bytes of a hexadecimal text, kept to 8 bits.
int HexChecksum(const std::string& hex);
// The default-configuration code of an area write.
TDefaultConfEEP DefaultConfResult(TWriteArea result);

// The type code of a .map type keyword (compared exactly).
int8_t ParseVariableType(const std::string& keyword);

class TAreaVariable {
public:
    // Raises the conversion error of ConversionTools when the default text
    // does not convert for the type.
    TAreaVariable(int32_t size, int32_t bitCount, int32_t bitPosition, int8_t type,
                  const std::string& name, int32_t offset, const std::string& defaultText,
                  TArea* area, TOrvexVariables* context);

    // The variable's 2 x Size characters of the area image.
    std::string GetHex() const;
    TVariant Decode(const std::string& hex) const;
    // Decode(GetHex()), scaled for "Flow_Offset".
    TVariant GetValue() const;
    // The variable's bytes for a value, or an empty text when the value's type is
    // not accepted or its encoding does not fit the variable.
    std::string Encode(const TVariant& value) const;
    TSetVariableValue SetValue(const TVariant& value);
    // Raises the conversion error for a text that does not convert.
    TVariant ParseText(const std::string& text) const;
    TSetVariableValue SetValueText(const std::string& text);
    TVariant Read();
    TWriteVariable Write(const TVariant& value);

    TOrvexVariables* Context;
    int32_t Size;
    int32_t BitCount;
    int32_t BitPosition;
    int8_t Type;
    std::string Name;
    int32_t Offset;
    TArea* Area;
    bool Known = false;
    TVariant Default;

private:
    // Raw value of "Flow_Offset" for a host value (Empty when it has none).
    TVariant FlowOffsetRaw(const TVariant& value) const;
    // Raw units per host unit of "Flow_Offset" (0 when the product does not
    // scale it) and whether the host value is limited to -10.5..10.5.
    int FlowOffsetFactor(bool& limited) const;
    // The encoding of a "binary" value into the variable's current byte.
    std::string EncodeBinary(int32_t value) const;
};

using TAreaVariables = std::vector<std::unique_ptr<TAreaVariable>>;
