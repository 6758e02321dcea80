/*
 * Converts numbers to and from the hexadecimal, BCD and type F date texts used in M-Bus frames,
 * and supplies text helpers and a few system queries. All hexadecimal input goes through parseHex,
 * which throws EConvertError on any non-digit; some converters catch that and return "0" or 0
 * instead. Multi-byte values change byte order through ReverseWordHex and ReverseDWordHex, which
 * read only the first four or eight digits through the clamping Copy. The only shared state is
 * GetTempDirectory's per-process fallback folder, which a mutex guards.
 */
#include "mbus/ConversionTools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/IniFile.h"

namespace {

// Accepts both letter cases and returns -1 for any other character, so the caller can reject it.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A whole text of hexadecimal digits, upper or lower case; longer texts keep
// their low 32 bits.
uint32_t parseHex(const std::string& text) {
    // Digits shift out at the top, so "123456789" yields 0x23456789.
    if (text.empty()) throw EConvertError("'' is not a valid hexadecimal value");
    uint32_t value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) throw EConvertError("'" + text + "' is not a valid hexadecimal value");
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

// An optional sign and decimal digits that fit a 64-bit integer.
bool tryParseInt64(const std::string& text, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    // A bare sign, or an empty text, leaves no digits, and the check below rejects it.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    uint64_t magnitude = 0;
    // A negative number may reach 2^63 in magnitude, so "-9223372036854775808" is accepted while
    // the same digits without a sign fail.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Checks before multiplying, so magnitude * 10 + digit can never pass the limit or wrap.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic turns a magnitude of 2^63 into INT64_MIN without signed
    // overflow.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// Used for a date text that is not eight digits, or whose fields cannot be encoded.
TDateTime typeFDefault() {
    return EncodeDateTime(2000, 1, 1, 12);
}

// GNU and XSI strerror_r differ in their result; both end up as a text.
[[maybe_unused]] const char* errorText(int result, const char* buffer) {
    // XSI strerror_r returns 0 on success and fills the buffer; GNU returns the text itself, and
    // overload resolution picks the right form.
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* errorText(const char* result, const char*) {
    return result;
}

// Makes `path` a folder of ours with mode 0700; false when it is anything else.
bool ensurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path is not a directory and fails
    // this check, as does a folder owned by another user.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    // The mode is changed only when it differs, so an existing folder with 0700 needs no write to
    // its attributes.
    return (info.st_mode & 0777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

}  // namespace

std::string Copy(const std::string& text, int index, int count) {
    // A count past the end is clamped by substr.
    if (index < 1) index = 1;
    const auto start = static_cast<size_t>(index - 1);
    if (count <= 0 || start >= text.size()) return {};
    return text.substr(start, static_cast<size_t>(count));
}

bool IsHexBytes(const std::string& text) {
    return text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string ByteToHex(int value) {
    // Out-of-range input gives "FF", which can't be told apart from an encoded 255.
    if (value < 0 || value > 255) return "FF";
    return IntToHex(static_cast<uint32_t>(value), 2);
}

std::string ShortIntToHex(int value) {
    if (value < -128 || value > 127) return "FF";
    // Two's complement by hand: -1 becomes 255, giving "FF".
    return IntToHex(static_cast<uint32_t>(value < 0 ? value + 256 : value), 2);
}

std::string WordToHexSwapped(int value) {
    if (value < 0 || value > 65535) return "FFFF";
    // 0x1234 becomes "1234", then "3412", low byte first.
    return ReverseWordHex(IntToHex(static_cast<uint32_t>(value), 4));
}

std::string SmallIntToHexSwapped(int value) {
    if (value < -32768 || value > 32767) return "FFFF";
    return ReverseWordHex(IntToHex(static_cast<uint32_t>(value < 0 ? value + 65536 : value), 4));
}

std::string DWordToHexSwapped(int64_t value) {
    // The cast keeps the low 32 bits, so -1 gives "FFFFFFFF".
    return ReverseDWordHex(IntToHex(static_cast<uint32_t>(value), 8));
}

std::string DecimalToSwappedHex(const std::string& decimalText) {
    int64_t value = 0;
    if (!tryParseInt64(decimalText, value))
        throw EConvertError("'" + decimalText + "' is not a valid integer value");
    return DWordToHexSwapped(value);
}

uint8_t HexToByte(const std::string& hex) {
    return static_cast<uint8_t>(parseHex(hex));
}

int8_t HexToShortInt(const std::string& hex) {
    return static_cast<int8_t>(parseHex(hex));
}

uint16_t SwappedHexToWord(const std::string& hex) {
    // Only the first four digits are read; "3412" gives 0x1234.
    return static_cast<uint16_t>(parseHex(ReverseWordHex(hex)));
}

int16_t SwappedHexToSmallInt(const std::string& hex) {
    try {
        return static_cast<int16_t>(parseHex(ReverseWordHex(hex)));
    } catch (const EConvertError&) {
        return 0;
    }
}

float HexToSingle(const std::string& hex) {
    // The reversed digits are the IEEE single's bits: "0000803F" becomes 0x3F800000, which is 1.0;
    // memcpy reinterprets them without breaking aliasing rules.
    const uint32_t bits = parseHex(ReverseDWordHex(hex));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string SwappedHexToDecimal(const std::string& hex) {
    try {
        return std::to_string(parseHex(ReverseDWordHex(hex)));
    } catch (const EConvertError&) {
        return "0";
    }
}

std::string DecimalToBCDHex(const std::string& decimalText, uint8_t digits) {
    int64_t ignored = 0;
    // Text that is not a number gives `digits` F's, up to 29 of them.
    if (!tryParseInt64(decimalText, ignored)) return Copy(std::string(29, 'F'), 1, digits);
    std::string text = decimalText;
    const bool negative = text[0] == '-';
    // The sign is first replaced by '0' so padding counts it as a digit, then the leading digit
    // becomes the F nibble: "-12" with 8 digits gives "00000012", then "F0000012", then "120000F0"
    // after the byte swap.
    if (negative) text[0] = '0';
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    if (negative) text[0] = 'F';
    if (digits == 8) text = ReverseDWordHex(text);
    return text;
}

std::string BCDHexToDecimal(const std::string& bcdHex) {
    if (bcdHex.empty()) throw std::out_of_range("BCDHexToDecimal of an empty text");
    // Only eight-digit texts are byte-swapped back, so "120000F0" gives "F0000012" and then "-12".
    std::string text = bcdHex.size() == 8 ? ReverseDWordHex(bcdHex) : bcdHex;
    const bool negative = text[0] == 'F';
    if (negative) text[0] = '0';
    // At least the last character is kept, so "0000" gives "0" rather than an empty text.
    const size_t firstKept = std::min(text.find_first_not_of('0'), text.size() - 1);
    text.erase(0, firstKept);
    return negative ? "-" + text : text;
}

TDateTime TypeFHexToDateTime(const std::string& hex) {
    if (hex.size() != 8) return typeFDefault();
    const unsigned b1 = HexToByte(hex.substr(0, 2));
    const unsigned b2 = HexToByte(hex.substr(2, 2));
    const unsigned b3 = HexToByte(hex.substr(4, 2));
    const unsigned b4 = HexToByte(hex.substr(6, 2));
    TDateTimeParts p;
    // Each field is clamped into range first; a date that still can't exist, such as day 31 in a
    // 30-day month, makes TryEncodeDateTime fail and the default is returned.
    p.Minute = static_cast<int>(std::min(b1 & 0x3Fu, 59u));
    p.Hour = static_cast<int>(std::min(b2 & 0x1Fu, 23u));
    p.Day = static_cast<int>(std::max(b3 & 0x1Fu, 1u));
    const unsigned month = b4 & 0x0Fu;
    p.Month = static_cast<int>(month == 0 || month > 12 ? 12 : month);
    // The year's three low bits sit in bits 5-7 of the third byte and its four high bits in bits
    // 4-7 of the fourth: 0x2F and 0x13 give day 15, month 3 and year 1 | 8 = 9.
    const unsigned year = std::min((b3 >> 5) | ((b4 >> 1) & 0x78u), 99u);
    // Two-digit years below 70 count from 2000, the others from 1900.
    p.Year = static_cast<int>(year < 70 ? year + 2000 : year + 1900);
    TDateTime value = 0;
    return TryEncodeDateTime(p, value) ? value : typeFDefault();
}

TDateTime HexToDateTime(const std::string& hex) {
    return TypeFHexToDateTime(hex);
}

std::string DateTimeToTypeFHex(TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    const auto y = static_cast<uint16_t>(p.Year - 2000);
    // This packs the year as decoding expects: year 9 sets 0x20 in the day byte and 0x10 in the
    // month byte.
    const auto day = static_cast<uint32_t>(p.Day) | ((static_cast<uint32_t>(y) << 5) & 0xFFu);
    const auto month = static_cast<uint32_t>(p.Month) | (((static_cast<uint32_t>(y) >> 3) << 4) & 0xFFu);
    return IntToHex(static_cast<uint32_t>(p.Minute), 2) + IntToHex(static_cast<uint32_t>(p.Hour), 2) +
           IntToHex(day, 2) + IntToHex(month, 2);
}

std::string DateTimeToHex(TDateTime value) {
    return DateTimeToTypeFHex(value);
}

std::string ManufacturerToHex(const std::string& letters) {
    if (letters.size() != 3) return "0000";
    const auto code = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(letters[i]) & 0x1F); };
    // Each letter keeps its low five bits, so 'A' is 1 and "ABC" packs to 0x0443.
    return IntToHex((code(0) << 10) | (code(1) << 5) | code(2), 4);
}

std::string HexToBytes(const std::string& hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // A trailing odd digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(parseHex(hex.substr(i, 2)));
    return bytes;
}

std::string BytesToHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

std::string ReverseHexBytes(const std::string& hex) {
    std::string reversed;
    reversed.reserve(hex.size());
    // Each pair goes to the front, so "112233" becomes "332211".
    for (size_t i = 0; i < hex.size(); i += 2) reversed.insert(0, hex, i, 2);
    return reversed;
}

std::string ReverseWordHex(const std::string& hex) {
    return Copy(hex, 3, 2) + Copy(hex, 1, 2);
}

std::string ReverseDWordHex(const std::string& hex) {
    // Digits past the eighth are dropped: "11223344" becomes "44332211".
    return ReverseWordHex(Copy(hex, 5, 4)) + ReverseWordHex(Copy(hex, 1, 4));
}

std::string CutLeft(const std::string& text, uint8_t count) {
    return count >= text.size() ? std::string() : text.substr(count);
}

std::string CutRight(const std::string& text, uint8_t count) {
    return count >= text.size() ? std::string() : text.substr(0, text.size() - count);
}

std::string PadLeft(const std::string& text, const std::string& fill, uint8_t length) {
    if (fill.empty()) return text;
    std::string padded = text;
    while (padded.size() < length) padded.insert(0, fill);
    return padded;
}

std::string StripLeadingChar(const std::string& text, char c) {
    size_t first = 0;
    while (first + 1 < text.size() && text[first] == c) ++first;
    return text.substr(first);
}

int MoveDecimalSeparator(std::string& text, int position, TSeparatorDirection direction) {
    if (position < 1 || static_cast<size_t>(position) > text.size()) return position;
    const auto at = static_cast<size_t>(position - 1);
    if (direction == TSeparatorDirection::Right) {
        // A separator at the end moves right by appending a zero: "12." at position 3 gives "120."
        // and position 4.
        if (at + 1 == text.size()) {
            const char separator = text[at];
            text.pop_back();
            text += '0';
            text += separator;
        } else {
            std::swap(text[at], text[at + 1]);
        }
        return position + 1;
    }
    // A separator at the front moves left by putting a zero after it: ".5" becomes ".05" and stays
    // at position 1.
    if (at == 0) {
        text.insert(1, 1, '0');
        return 1;
    }
    std::swap(text[at], text[at - 1]);
    return position - 1;
}

std::string ShiftDecimalSeparator(const std::string& number, int count, TSeparatorDirection direction) {
    const bool negative = !number.empty() && number[0] == '-';
    std::string text = negative ? number.substr(1) : number;
    const char separator = DecimalSeparator();
    size_t found = text.find(separator);
    // A whole number gets a separator at its end so that it can move.
    if (found == std::string::npos) {
        text += separator;
        found = text.size() - 1;
    }
    int position = static_cast<int>(found) + 1;
    for (int i = 0; i < count; ++i) position = MoveDecimalSeparator(text, position, direction);
    // "1.5" shifted 3 right gives "1500." and then "1500"; "12" shifted 3 left gives ".012" and
    // then "0.012".
    if (text.front() == separator)
        text.insert(0, 1, '0');
    else if (text.back() == separator)
        text.pop_back();
    return negative ? "-" + text : text;
}

std::string ScaleDecimalText(int8_t fromStep, int8_t toStep, const std::string& number) {
    const int d = fromStep - toStep;
    if (d == 0) return number;
    // Each step is three decimal digits: from step 1 to 0, "1.5" becomes "1500".
    return d > 0 ? ShiftDecimalSeparator(number, 3 * d, TSeparatorDirection::Right)
                 : ShiftDecimalSeparator(number, -3 * d, TSeparatorDirection::Left);
}

std::string GetTempDirectory() {
    const char* env = std::getenv("TMPDIR");
    // A TMPDIR that is not an absolute path is ignored.
    std::string base = env != nullptr && env[0] == '/' ? env : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string prefix = base + "/ovis-" + std::to_string(getuid());
    // The folder name carries the user's id, so each user gets a separate folder under the same
    // base.
    if (ensurePrivateFolder(prefix)) return prefix + "/";
    // Someone else holds the usual name: use a folder of our own made for this process.
    static std::mutex fallbackMutex;
    static std::string fallback;
    std::lock_guard lock(fallbackMutex);
    // The fallback is made once per process and made again if it has gone or changed; if mkdtemp
    // fails, the base folder itself is returned.
    if (fallback.empty() || !ensurePrivateFolder(fallback)) {
        std::string pattern = prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return base + "/";
        fallback = pattern;
    }
    return fallback + "/";
}

std::string GetSystemErrorText(int errorCode) {
    char buffer[256] = {};
    return std::string(errorText(strerror_r(errorCode, buffer, sizeof buffer), buffer)) + "\r\n";
}

TOSVersion GetOSVersion() {
    return OS_OTHER;
}

std::string HexaToAscii(const std::string& hex) {
    return HexToBytes(hex);
}

std::string AsciiToHexa(const std::string& bytes) {
    return BytesToHex(bytes);
}

std::string PadLeftText(const std::string& fill, const std::string& text, uint8_t length) {
    return PadLeft(text, fill, length);
}

std::string CutLeftText(const std::string& text, uint8_t count) {
    return CutLeft(text, count);
}

std::string CutRightText(const std::string& text, uint8_t count) {
    return CutRight(text, count);
}

std::string ManufacturerToHexa(const std::string& letters) {
    return ManufacturerToHex(letters);
}

std::vector<std::string> SplitText(const std::string& text, const std::string& separators) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        // A separator at the end yields a last empty item, and an empty text yields one empty
        // item.
        const size_t next = text.find_first_of(separators, start);
        if (next == std::string::npos) break;
        items.push_back(text.substr(start, next - start));
        start = next + 1;
    }
    items.push_back(text.substr(start));
    return items;
}

std::string IntToHex(uint32_t value, int digits) {
    char buffer[16];
    // The width is a minimum: a larger value prints all its digits.
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    return buffer;
}

int32_t StrToInt(const std::string& text) {
    int value = 0;
    if (!platform::parseInteger(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}
