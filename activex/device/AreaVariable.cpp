/*
 * Converts between a variable's slice of an area's hexadecimal image and host variant values, and
 * implements an area's by-name operations on its variables. GetHex cuts two characters per byte at
 * the variable's offset, Decode turns them into a variant by type code, and Encode does the
 * reverse, returning an empty text for any value it refuses. SetValue stores an accepted encoding
 * into the image; Read first calls the area's ReadBytes, and Write stores the value and then
 * passes the stored slice to WriteBytes. The variable named "Flow_Offset" is scaled between raw
 * and host units by a factor chosen from the product parameters. Area operations find variables by
 * case-insensitive name and maintain an optional "Checksum" byte over the image.
 */
#include "activex/device/AreaVariable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "activex/device/Memory.h"
#include "activex/device/OrvexVariables.h"
#include "activex/device/ProductParameters.h"
#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"

namespace {

const std::string kChecksumName = "Checksum";
const std::string kFlowOffsetName = "Flow_Offset";
// 32 hexadecimal characters, that is 16 bytes, which Pox writes at the start of the area.
const std::string kPoxPattern(32, 'A');

// Accepts digits and upper-case A to F only; an empty text passes, and Encode's length check
// decides that case.
bool isUpperHex(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The hexadecimal digits read as one number, most significant first (low 32 bits).
uint32_t hexNumber(const std::string& hex) {
    uint32_t value = 0;
    // Each byte shifts the value left by 8, so only the last four bytes survive; "0102" gives 258.
    for (unsigned char byte : HexToBytes(hex)) value = (value << 8) | byte;
    return value;
}

// A floating-point number written with the decimal separator of the format
// settings, optionally with an exponent; the value must fit a single.
float textToSingle(const std::string& text) {
    // The separator comes from the format settings, so "1,5" is accepted when that separator is a
    // comma.
    const char separator = DecimalSeparator();
    // Spaces are trimmed on both sides; an empty or all-space text leaves number empty and is
    // refused.
    const size_t first = text.find_first_not_of(' ');
    std::string number;
    if (first != std::string::npos) number = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // from_chars takes neither a "+" nor another separator than ".".
    if (number.size() > 1 && number[0] == '+' && number[1] != '-' && number[1] != '+') number.erase(0, 1);
    bool valid = !number.empty();
    // Only the configured separator becomes '.', so with a comma separator a '.' in the text is
    // refused; letters other than e and E are refused too, which excludes inf and nan.
    for (char& c : number) {
        if (c == separator) c = '.';
        else if (!(c >= '0' && c <= '9') && c != '+' && c != '-' && c != 'e' && c != 'E') valid = false;
    }
    double value = 0;
    if (valid) {
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole text must be consumed: "1e" parses only "1" and is refused.
        valid = error == std::errc() && end == number.data() + number.size();
    }
    // Values beyond the float range, such as 1e39, raise the conversion error instead of becoming
    // infinity.
    if (!valid || std::fabs(value) > std::numeric_limits<float>::max())
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return static_cast<float>(value);
}

bool isOneOf(TVarType type, std::initializer_list<TVarType> accepted) {
    for (TVarType t : accepted)
        if (t == type) return true;
    return false;
}

// The integer types that most integer codes accept; I1 and UI2 are left out, and only VARTYPE_CHAR
// adds them.
bool isIntegerSetType(TVarType type) {
    return isOneOf(type, {TVarType::I2, TVarType::I4, TVarType::UI1});
}

bool isTextType(TVarType type) {
    return isOneOf(type, {TVarType::BStr, TVarType::String});
}

bool isNumeric(TVarType type) {
    return isOneOf(type, {TVarType::I1, TVarType::I2, TVarType::I4, TVarType::UI1, TVarType::UI2,
                          TVarType::R4, TVarType::R8});
}

}  // namespace

int32_t TVariant::asInt() const {
    const auto* v = std::get_if<int32_t>(&value_);
    return v ? *v : 0;
}

// Doubles (R4, R8 and Date) are returned as kept, integers are widened, and texts and empty give
// 0.
double TVariant::asDouble() const {
    if (const auto* v = std::get_if<double>(&value_)) return *v;
    if (const auto* v = std::get_if<int32_t>(&value_)) return *v;
    return 0;
}

const std::string& TVariant::asText() const {
    // The static empty string lets the function return a reference for variants that hold no text.
    static const std::string kEmpty;
    const auto* v = std::get_if<std::string>(&value_);
    return v ? *v : kEmpty;
}

int8_t ParseVariableType(const std::string& keyword) {
    // All seven BCD keywords share one code; the digit count used by Encode comes from the
    // variable's Size, not from the keyword.
    static const struct {
        const char* keyword;
        int8_t code;
    } kTypes[] = {
        {"word", VARTYPE_WORD},    {"byte", VARTYPE_BYTE},     {"char", VARTYPE_CHAR},
        {"int", VARTYPE_INT},      {"lword", VARTYPE_LWORD},   {"binary", VARTYPE_BINARY},
        {"date", VARTYPE_DATE},    {"float", VARTYPE_FLOAT},   {"BCD_2", VARTYPE_BCD},
        {"BCD_4", VARTYPE_BCD},    {"BCD_6", VARTYPE_BCD},     {"BCD_8", VARTYPE_BCD},
        {"BCD_10", VARTYPE_BCD},   {"BCD_12", VARTYPE_BCD},    {"BCD_14", VARTYPE_BCD},
        {"int2", VARTYPE_INT2},    {"int3", VARTYPE_INT3},     {"int4", VARTYPE_INT4},
        {"text", VARTYPE_TEXT},
    };
    for (const auto& t : kTypes)
        if (keyword == t.keyword) return t.code;
    return VARTYPE_OTHER;
}

TAreaVariable::TAreaVariable(int32_t size, int32_t bitCount, int32_t bitPosition, int8_t type,
                             const std::string& name, int32_t offset, const std::string& defaultText,
                             TArea* area, TOrvexVariables* context)
    : Context(context),
      Size(size),
      BitCount(bitCount),
      BitPosition(bitPosition),
      Type(type),
      Name(name),
      Offset(offset),
      Area(area) {
    // Default is parsed last because ParseText reads Type; a default text that does not convert
    // throws out of the constructor.
    Default = ParseText(defaultText);
}

std::string TAreaVariable::GetHex() const {
    const std::string& image = Area->Image;
    const size_t start = 2 * static_cast<size_t>(Offset);
    // A negative offset, a non-positive size or an offset past the image gives an empty text, and
    // substr cuts short a slice that runs past the end. For example, Offset 3 and Size 2 take
    // characters 6 to 9.
    if (Offset < 0 || Size <= 0 || start >= image.size()) return std::string();
    return image.substr(start, 2 * static_cast<size_t>(Size));
}

TVariant TAreaVariable::Decode(const std::string& hex) const {
    switch (Type) {
    case VARTYPE_WORD: return TVariant::I4(SwappedHexToWord(hex));
    case VARTYPE_BYTE: return TVariant::I4(HexToByte(hex));
    case VARTYPE_CHAR: return TVariant::I4(HexToShortInt(hex));
    case VARTYPE_INT: return TVariant::I4(SwappedHexToSmallInt(hex));
    case VARTYPE_LWORD: return TVariant::BStr(SwappedHexToDecimal(hex));
    case VARTYPE_BINARY: {
        // Reads BitCount bits from bit BitPosition, where bit 0 is the least significant. For byte
        // 0xB4 with position 2 and count 3, the left shift by 3 masked to 8 bits gives 0xA0, and
        // the right shift by 5 gives 5, which is bits 2 to 4 (101).
        if (BitCount < 1 || BitPosition < 0 || BitPosition + BitCount > 8) return TVariant::I4(0);
        const unsigned b = (HexToByte(hex) << (8 - BitPosition - BitCount)) & 0xFFu;
        return TVariant::I4(static_cast<int32_t>(b >> (8 - BitCount)));
    }
    case VARTYPE_DATE: return TVariant::Date(HexToDateTime(hex));
    case VARTYPE_FLOAT: return TVariant::R4(HexToSingle(hex));
    case VARTYPE_BCD: return TVariant::BStr(BCDHexToDecimal(hex));
    case VARTYPE_INT2:
    // INT2 and INT3 are read most significant byte first through hexNumber.
    case VARTYPE_INT3: return TVariant::I4(static_cast<int32_t>(hexNumber(hex)));
    // INT4 is returned as its hex text, unconverted.
    case VARTYPE_INT4: return TVariant::BStr(hex);
    case VARTYPE_TEXT: return TVariant::BStr(StripLeadingChar(HexToBytes(hex), ' '));
    // Unknown codes return the raw hex as an 8-bit String.
    default: return TVariant::String(hex);
    }
}

int TAreaVariable::FlowOffsetFactor(bool& limited) const {
    limited = false;
    // Without a context or product parameters, the value is not scaled.
    if (Context == nullptr || Context->Parameters == nullptr) return 0;
    const TProductParameters& p = *Context->Parameters;
    const int32_t version = p.GetVersionNumber();
    switch (p.ProductType) {
    // This product and the interface product also clamp the host value whenever they choose factor
    // 12; the watermeter product scales without clamping.
    case PRODUCTTYPE_COMPACT_REMOVABLE:
        limited = version >= 0x1934;
        return limited ? 12 : 2;
    case PRODUCTTYPE_INTERFACE:
        limited = Context->FlowmeterType != 1;
        return limited ? 12 : 2;
    case PRODUCTTYPE_WATERMETER: return version >= 0x1906 ? 12 : 2;
    default: return 0;
    }
}

TVariant TAreaVariable::GetValue() const {
    const TVariant value = Decode(GetHex());
    bool limited = false;
    // Only a name that equals "Flow_Offset" exactly is scaled; FindVariable's case-insensitive
    // match does not apply here.
    const int factor = Name == kFlowOffsetName ? FlowOffsetFactor(limited) : 0;
    if (factor == 0) return value;
    // Text decodings go through strtod. For example, a raw 25 with factor 2 gives 12.5 as R8.
    const double raw = value.isText() ? std::strtod(value.asText().c_str(), nullptr) : value.asDouble();
    return TVariant::R8(raw / factor);
}

TVariant TAreaVariable::FlowOffsetRaw(const TVariant& value) const {
    bool limited = false;
    const int factor = FlowOffsetFactor(limited);
    if (factor == 0) return value;
    // A non-numeric host value becomes Empty, which Encode then refuses.
    if (!isNumeric(value.type())) return TVariant();
    float host = static_cast<float>(value.asDouble());
    // With clamping, 11 becomes 10.5, and a NaN fails host >= -10.5 and becomes -10.5.
    if (limited) {
        if (host > 10.5f) host = 10.5f;
        if (!(host >= -10.5f)) host = -10.5f;
    }
    // nearbyint rounds ties to the even integer.
    const double raw = std::nearbyint(static_cast<double>(host) * factor);
    // Products outside int32, and a NaN when no clamping applies, give Empty.
    if (!(raw >= std::numeric_limits<int32_t>::min() && raw <= std::numeric_limits<int32_t>::max()))
        return TVariant();
    return TVariant::I4(static_cast<int32_t>(raw));
}

std::string TAreaVariable::EncodeBinary(int32_t value) const {
    // Only a one-byte variable whose field lies inside the byte can be encoded.
    if (Size != 1 || BitCount < 1 || BitPosition < 0 || BitPosition + BitCount > 8) return std::string();
    // field is the mask of the variable's bits: for position 2 and count 3, 0xE0 shifted right by
    // 3 gives 0x1C.
    const unsigned field = ((0xFFu << (8 - BitCount)) & 0xFFu) >> (8 - BitPosition - BitCount);
    // Bits outside the field keep the image's current byte. Value bits that don't fit are dropped:
    // value 9 in a 3-bit field stores 1.
    unsigned c = HexToByte(GetHex()) & ~field & 0xFFu;
    c |= ((static_cast<unsigned>(value) & 0xFFu) << BitPosition) & field;
    return ByteToHex(static_cast<int>(c));
}

std::string TAreaVariable::Encode(const TVariant& value) const {
    const TVarType vt = value.type();
    // Both are read up front; each is 0 or empty for a variant of the other kind, and each case's
    // type check decides which one is used.
    const int32_t number = value.asInt();
    const std::string& text = value.asText();
    // digits is the exact length the result must have; a negative Size counts as 0, which leaves
    // only an empty result.
    const size_t digits = 2 * static_cast<size_t>(std::max(Size, 0));
    std::string hex;
    switch (Type) {
    case VARTYPE_WORD:
        if (isIntegerSetType(vt)) hex = WordToHexSwapped(number);
        break;
    case VARTYPE_BYTE:
        if (isIntegerSetType(vt)) hex = ByteToHex(number);
        break;
    case VARTYPE_CHAR:
        if (isIntegerSetType(vt) || vt == TVarType::I1 || vt == TVarType::UI2) hex = ShortIntToHex(number);
        break;
    case VARTYPE_INT:
        if (isIntegerSetType(vt)) hex = SmallIntToHexSwapped(number);
        break;
    case VARTYPE_LWORD:
        if (isTextType(vt)) {
            hex = DecimalToSwappedHex(text);  // raises for a text that is no integer
            // The range is checked separately: the text is parsed as a 64-bit integer, and
            // anything below 0 or above 0xFFFFFFFF clears the encoding. A leading '+' is skipped
            // because from_chars refuses it.
            int64_t n = 0;
            const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
            std::from_chars(first, text.data() + text.size(), n);
            if (n < 0 || n > 0xFFFFFFFFll) hex.clear();
        }
        break;
    case VARTYPE_BINARY:
        if (isIntegerSetType(vt)) hex = EncodeBinary(number);
        break;
    case VARTYPE_DATE:
        if (vt == TVarType::Date) hex = DateTimeToHex(value.asDouble());
        break;
    case VARTYPE_FLOAT:
        if (vt == TVarType::R4) {
            const float single = static_cast<float>(value.asDouble());
            uint32_t bits = 0;
            // memcpy copies the float's bit pattern into an integer without aliasing a float as an
            // integer.
            std::memcpy(&bits, &single, sizeof bits);
            hex = DWordToHexSwapped(bits);
        }
        break;
    case VARTYPE_BCD:
        // A minus sign takes the place of one digit.
        if (isTextType(vt) && digits <= 255) {
            hex = DecimalToBCDHex(text, static_cast<uint8_t>(digits));
            // A text longer than digits is kept only when the encoding is digits 'F' characters;
            // otherwise it is cleared.
            if (text.size() > digits && hex != std::string(digits, 'F')) hex.clear();
        }
        break;
    case VARTYPE_INT2:
        // The range 0 to 65535 matches four hex digits, and the final length check keeps the
        // result only when Size is 2.
        if (isIntegerSetType(vt) && number >= 0 && number <= 0xFFFF)
            hex = IntToHex(static_cast<uint32_t>(number), 4);
        break;
    // The range 0 to 0xFFFFFF matches six hex digits, so Size must be 3.
    case VARTYPE_INT3:
        if (isIntegerSetType(vt) && number >= 0 && number <= 0xFFFFFF)
            hex = IntToHex(static_cast<uint32_t>(number), 6);
        break;
    case VARTYPE_INT4:
        // The text is left-padded with '0' to 8 characters and upper-cased; it must still be hex
        // and Size must be 4, so "ab" gives "000000AB".
        if (isTextType(vt) && text.size() <= 8) hex = std::string(8 - text.size(), '0') + upperCase(text);
        break;
    case VARTYPE_TEXT:
        // The text is right-aligned with leading spaces to Size bytes, matching Decode's stripping
        // of leading spaces; with Size 4, "ab" becomes "  ab".
        if (isTextType(vt) && text.size() <= digits / 2)
            hex = BytesToHex(std::string(digits / 2 - text.size(), ' ') + text);
        break;
    default: break;
    }
    // Only whole, clean encodings of the variable's own size reach the image.
    if (hex.size() != digits || !isUpperHex(hex)) return std::string();
    return hex;
}

TSetVariableValue TAreaVariable::SetValue(const TVariant& value) {
    // Flow_Offset values are first turned into raw units, so Encode sees an I4 or Empty.
    const std::string hex = Encode(Name == kFlowOffsetName ? FlowOffsetRaw(value) : value);
    // The encoded bytes, hex.size()/2 of them from Offset, must lie entirely inside the image.
    const bool inImage = Offset >= 0 && 2 * (static_cast<size_t>(Offset) + hex.size() / 2) <= Area->Image.size();
    // Every refusal, out-of-image ones included, reports SETVALUE_BAD_VARIANT_TYPE and leaves the
    // image untouched.
    if (hex.empty() || !inImage) return SETVALUE_BAD_VARIANT_TYPE;
    Area->StoreBytes(Offset, hex);
    Known = true;
    return SETVALUE_OK;
}

TVariant TAreaVariable::ParseText(const std::string& text) const {
    // A lone "-" means zero for every type, texts included.
    if (text == "-") return TVariant::I4(0);
    switch (Type) {
    case VARTYPE_WORD:
    case VARTYPE_BYTE:
    case VARTYPE_CHAR:
    case VARTYPE_INT:
    case VARTYPE_BINARY:
    case VARTYPE_INT2:
    // StrToInt raises the conversion error for a text that is no integer.
    case VARTYPE_INT3: return TVariant::I4(StrToInt(text));
    // Date defaults take the current date and time and ignore the text.
    case VARTYPE_DATE: return TVariant::Date(CurrentDateTime());
    case VARTYPE_FLOAT: return TVariant::R4(textToSingle(text));
    default: return TVariant::BStr(text);
    }
}

TSetVariableValue TAreaVariable::SetValueText(const std::string& text) {
    return SetValue(ParseText(text));
}

TVariant TAreaVariable::Read() {
    // A failed read is told by the status, never by a silent 0 alone.
    const bool read = Area->ReadBytes(Offset, Size);
    if (Context != nullptr) Context->ReadStatus = read ? READSTATUS_OK : READSTATUS_COMM_ERROR;
    // Known is set only after a successful read; a failure keeps the previous flag.
    if (!read) return TVariant::I4(0);
    Known = true;
    return GetValue();
}

TWriteVariable TAreaVariable::Write(const TVariant& value) {
    const TSetVariableValue set = SetValue(value);
    // A refused value is returned as the same number in TWriteVariable, and WriteBytes is not
    // called.
    if (set != SETVALUE_OK) return static_cast<TWriteVariable>(set);
    // GetHex takes the slice SetValue just stored, so exactly those bytes are sent.
    return Area->WriteBytes(Offset, GetHex()) == WRITEBYTES_DONE ? WRITEVARIABLE_OK : WRITEVARIABLE_ERROR;
}

// Operations of an area on its variables.

TAreaVariable* TArea::FindVariable(const std::string& name) const {
    // The match is case-insensitive for ASCII letters; with duplicate names, the first in
    // Variables wins.
    const std::string wanted = upperCase(name);
    for (const auto& variable : Variables)
        if (upperCase(variable->Name) == wanted) return variable.get();
    return nullptr;
}

TVariant TArea::ReadVariable(const std::string& name) {
    TAreaVariable* variable = FindVariable(name);
    if (variable == nullptr) {
        // An unknown name is reported through the read status, and the value returned is 0.
        Context->ReadStatus = READSTATUS_VARIABLE_NOT_FOUND;
        return TVariant::I4(0);
    }
    return variable->Read();
}

TVariant TArea::GetVariableValue(const std::string& name) const {
    const TAreaVariable* variable = FindVariable(name);
    return variable ? variable->GetValue() : TVariant::I4(0);
}

TSetVariableValue TArea::SetVariableValue(const std::string& name, const TVariant& value) {
    TAreaVariable* variable = FindVariable(name);
    return variable ? variable->SetValue(value) : SETVALUE_VARIABLE_NOT_FOUND;
}

TSetVariableValue TArea::SetVariableValueText(const std::string& name, const std::string& text) {
    TAreaVariable* variable = FindVariable(name);
    return variable ? variable->SetValueText(text) : SETVALUE_VARIABLE_NOT_FOUND;
}

TWriteVariable TArea::WriteVariable(const std::string& name, const TVariant& value) {
    // This check comes before the lookup, so an unknown name in such an area reports the area
    // code.
    if (!IndividuallyWritable) return WRITEVARIABLE_AREA_NOT_INDIVIDUALLY_WRITABLE;
    TAreaVariable* variable = FindVariable(name);
    return variable ? variable->Write(value) : WRITEVARIABLE_VARIABLE_NOT_FOUND;
}

int HexChecksum(const std::string& hex) {
    unsigned sum = 0;
    // For example, bytes 01 and 02 sum to 3, and ~3 & 0xFF gives 0xFC, which is 252.
    for (unsigned char byte : HexToBytes(hex)) sum += byte;
    return static_cast<int>(~sum & 0xFFu);
}

TDefaultConfEEP DefaultConfResult(TWriteArea result) {
    switch (result) {
    case WRITEAREA_OK: return DEFAULTCONF_OK;
    case WRITEAREA_COMM_ERROR_WHEN_WRITING: return DEFAULTCONF_COMM_ERROR_WHEN_WRITING;
    case WRITEAREA_CHECK_ERROR: return DEFAULTCONF_CHECK_ERROR;
    case WRITEAREA_COMM_ERROR_WHEN_CHECKING: return DEFAULTCONF_COMM_ERROR_WHEN_CHECKING;
    // Any other write result maps to the internal-error code.
    default: return DEFAULTCONF_INTERNAL_ACTIVEX_ERROR;
    }
}

int TArea::ComputeChecksum() const {
    if (FindVariable(kChecksumName) == nullptr) return 0;
    // The last entry in Variables marks the end, and the sum leaves out the final byte up to that
    // end. For example, a last variable at offset 9 with size 1 gives 20 characters, so bytes 0 to
    // 8 are summed.
    const TAreaVariable& last = *Variables.back();
    const size_t end = std::min(Image.size(), 2 * static_cast<size_t>(last.Offset + last.Size));
    return HexChecksum(Image.substr(0, end >= 2 ? end - 2 : 0));
}

void TArea::UpdateChecksum() {
    // UI1 is in the integer set that the integer type codes accept, so the checksum byte encodes
    // for those codes.
    if (TAreaVariable* checksum = FindVariable(kChecksumName))
        checksum->SetValue(TVariant::UI1(static_cast<uint8_t>(ComputeChecksum())));
}

TTestAreaChecksum TArea::TestChecksum() const {
    if (!AreaRead) return TESTCHECKSUM_AREA_NOT_READ;
    const TAreaVariable* checksum = FindVariable(kChecksumName);
    if (checksum == nullptr) return TESTCHECKSUM_NO_CHECKSUM;
    const TVariant stored = checksum->GetValue();
    // A decoding that is not an integer counts as a checksum error.
    return stored.isInteger() && stored.asInt() == ComputeChecksum() ? TESTCHECKSUM_OK
                                                                      : TESTCHECKSUM_CHECKSUM_ERROR;
}

std::string TArea::GetDump() const {
    return Image;
}

std::string TArea::GetVariableList() const {
    std::string list;
    // Names are joined by ';' in the order of Variables, as in "A;B"; an area without variables
    // gives "".
    for (size_t i = 0; i < Variables.size(); ++i) list += (i == 0 ? "" : ";") + Variables[i]->Name;
    return list;
}

void TArea::ApplyDefaults() {
    // SetValue results are ignored, so a default that does not encode leaves that variable's bytes
    // as they were; Flow_Offset defaults are scaled like any host value.
    for (const auto& variable : Variables) variable->SetValue(variable->Default);
}

TDefaultConfEEP TArea::WriteDefaults() {
    ApplyDefaults();
    // The defaults are placed in the image first, then the whole area is written and its result
    // mapped.
    return DefaultConfResult(Write());
}

bool TArea::Pox() {
    // A non-writable area returns false without writing; the pattern goes to offset 0.
    return Writable && WriteBytes(0, kPoxPattern) == WRITEBYTES_DONE;
}

void TArea::MarkAllKnown(bool known) {
    // Sets the flag on every variable without touching the image.
    for (const auto& variable : Variables) variable->Known = known;
}
