#pragma once
// Hexadecimal text, M-Bus BCD, type F dates, manufacturer code, decimal-text
// shifts and a few system queries. Hexadecimal texts are upper case, two digits
// a byte, multi-byte numbers least significant byte first. Every function is
// stateless and safe from any thread; none reads past the end of its input.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "mbus/FormatSettings.h"

// Raised for a text that is not a number of the expected kind.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts a decimal integer, or a hexadecimal one with a "$" or "0x" prefix;
// raises EConvertError for any other text.
int32_t StrToInt(const std::string& text);

enum TOSVersion {
    OS_WIN95 = 0,
    OS_WIN98 = 1,
    OS_WINME = 2,
    OS_WIN2000 = 3,
    OS_WINXP = 4,
    OS_WINNT4 = 5,
    OS_WINNT3 = 6,
    OS_WIN2003 = 7,
    OS_OTHER = 8,
    OS_VERSION_ERROR = 9,
};

enum class TSeparatorDirection { Left, Right };

// The `count` characters from the 1-based `index`, clamped to the text (empty
// when index is past the end; index below 1 counts from 1).
std::string Copy(const std::string& text, int index, int count);

// Whether the text is whole bytes of hexadecimal digits (an empty text is).
bool IsHexBytes(const std::string& text);

// Numbers to hexadecimal text.
// The value in upper-case hexadecimal, most significant digit first, at least `digits` long.
std::string IntToHex(uint32_t value, int digits);
std::string ByteToHex(int value);              // 0-255, else "FF"
std::string ShortIntToHex(int value);          // -128..127, else "FF"
std::string WordToHexSwapped(int value);       // 0-65535, else "FFFF"
std::string SmallIntToHexSwapped(int value);   // -32768..32767, else "FFFF"
std::string DWordToHexSwapped(int64_t value);  // low 32 bits, 8 digits
std::string DecimalToSwappedHex(const std::string& decimalText);  // EConvertError; low 32 bits

// Hexadecimal text to numbers (EConvertError for non-hex text unless noted).
uint8_t HexToByte(const std::string& hex);  // a longer text keeps its low 8 bits
int8_t HexToShortInt(const std::string& hex);
uint16_t SwappedHexToWord(const std::string& hex);
int16_t SwappedHexToSmallInt(const std::string& hex);  // 0 for bad text
float HexToSingle(const std::string& hex);
std::string SwappedHexToDecimal(const std::string& hex);  // "0" for bad text

// BCD, type F dates and manufacturer code.
std::string DecimalToBCDHex(const std::string& decimalText, uint8_t digits);
// std::out_of_range for an empty text.
std::string BCDHexToDecimal(const std::string& bcdHex);
TDateTime TypeFHexToDateTime(const std::string& hex);
TDateTime HexToDateTime(const std::string& hex);
std::string DateTimeToTypeFHex(TDateTime value);
std::string DateTimeToHex(TDateTime value);
std::string ManufacturerToHex(const std::string& letters);

// Raw bytes and byte order.
std::string HexToBytes(const std::string& hex);
std::string BytesToHex(const std::string& bytes);
std::string ReverseHexBytes(const std::string& hex);
std::string ReverseWordHex(const std::string& hex);
std::string ReverseDWordHex(const std::string& hex);

// Text functions.
std::string CutLeft(const std::string& text, uint8_t count);
std::string CutRight(const std::string& text, uint8_t count);
// An empty fill leaves the text as it is.
std::string PadLeft(const std::string& text, const std::string& fill, uint8_t length);
std::string StripLeadingChar(const std::string& text, char c);
// Moves the separator at the 1-based `position` one step; returns its new position.
int MoveDecimalSeparator(std::string& text, int position, TSeparatorDirection direction);
// Moves the decimal separator `count` digits; a leading "-" stays in front.
std::string ShiftDecimalSeparator(const std::string& number, int count, TSeparatorDirection direction);
// The number text times 1000 to the power fromStep - toStep.
std::string ScaleDecimalText(int8_t fromStep, int8_t toStep, const std::string& number);

// System queries.
// A private per-user temporary folder (mode 0700), ending with "/".
std::string GetTempDirectory();
// The C library's text for an errno value, with CR LF.
std::string GetSystemErrorText(int errorCode);
TOSVersion GetOSVersion();

// The M-Bus layer's names for the same helpers.
std::string HexaToAscii(const std::string& hex);
std::string AsciiToHexa(const std::string& bytes);
std::string PadLeftText(const std::string& fill, const std::string& text, uint8_t length);
std::string CutLeftText(const std::string& text, uint8_t count);
std::string CutRightText(const std::string& text, uint8_t count);
std::string ManufacturerToHexa(const std::string& letters);
// Splits at every character that occurs in `separators`; "a;;b;" gives a, "", b, "".
std::vector<std::string> SplitText(const std::string& text, const std::string& separators);
