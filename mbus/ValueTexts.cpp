/*
 * Turns the hex value of M-Bus data records into display texts and adjusts record lists in place.
 * The integer, BCD and text decoders read the first data byte as the least significant. The type F
 * and G date decoders share the bit layout of DateFromBytes, and real numbers are written with the
 * current decimal separator. RemoveMultiplier folds a decimal factor group of a description into
 * the value and deletes that group. SetUnitStrings takes the unit from the last bracket group, and
 * ChangeToMainUnit rescales values whose primary VIF has a row in kMainUnits and sets that row's
 * unit.
 */
#include "mbus/ValueTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mbus/AdvLogging.h"
#include "mbus/ConversionTools.h"
#include "mbus/FormatSettings.h"

namespace {

// Writes the number with '.' replaced by the decimal separator in force.
std::string WithDecimalSeparator(std::string text) {
    const char separator = DecimalSeparator();
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

// Date of the day and month bytes shared by types F and G: day in bits 0-4 and
// year bits 0-2 in bits 5-7 of the first, month in bits 0-3 and year bits 3-6
// in bits 4-7 of the second. False for a day the month does not have.
bool DateFromBytes(uint8_t dayByte, uint8_t monthByte, TDateTimeParts& parts) {
    const int day = dayByte & 0x1F;
    const int month = monthByte & 0x0F;
    // Worked example: day byte 0x21 and month byte 0x13 give day 1, month 3 and year (0x20 >> 5) |
    // (0x10 >> 1) = 1 | 8 = 9.
    const int year = ((dayByte & 0xE0) >> 5) | ((monthByte & 0xF0) >> 1);
    // A day or month of 0 and a month above 12 are forced into range here. Only a day past the
    // month's end, such as day 31 in month 4, makes TryEncodeDateTime fail.
    parts.Day = day == 0 ? 1 : day;
    parts.Month = month == 0 || month > 12 ? 12 : month;
    const int shortYear = year > 99 ? 99 : year;
    // The seven year bits can reach 127, which is cut to 99 first. Short years below 70 then get
    // 2000 added and the others 1900.
    parts.Year = shortYear < 70 ? 2000 + shortYear : 1900 + shortYear;
    // Only the success of TryEncodeDateTime is used; the callers encode the parts again
    // themselves.
    TDateTime value = 0;
    return TryEncodeDateTime(parts, value);
}

// The value bytes, missing ones read as 0.
uint8_t ByteAt(const std::string& bytes, size_t index) {
    // A short hex text decodes as if zero-padded: a one-byte type G value reads month byte 0,
    // which DateFromBytes turns into month 12.
    return index < bytes.size() ? static_cast<uint8_t>(bytes[index]) : 0;
}

// One row of kMainUnits: an inclusive VIF range, the prefix classes handed to ScaleDecimalText,
// and the unit text set on the record.
struct TMainUnit {
    uint8_t FirstVIF;
    uint8_t LastVIF;
    int8_t FromClass;
    int8_t ToClass;
    const char* Unit;
};

// Primary VIF codes whose unit converts to a main unit, with the prefix classes
// (1 micro, 2 milli, 3 base, 4 kilo, 5 mega) of the description and main unit.
const TMainUnit kMainUnits[] = {
    {0x00, 0x02, 2, 4, "kWh"},     {0x03, 0x05, 3, 4, "kWh"},     {0x08, 0x0A, 3, 5, "MJ"},
    {0x0B, 0x0D, 4, 5, "MJ"},      {0x10, 0x12, 2, 3, "L"},       {0x16, 0x17, 4, 3, "L"},
    {0x18, 0x1A, 3, 4, "kg"},      {0x1E, 0x1F, 5, 4, "kg"},      {0x28, 0x2A, 2, 4, "kW"},
    {0x2B, 0x2D, 3, 4, "kW"},      {0x30, 0x32, 3, 5, "MJ/h"},    {0x33, 0x35, 4, 5, "MJ/h"},
    {0x38, 0x3A, 2, 3, "L/h"},     {0x3E, 0x3F, 4, 3, "L/h"},     {0x40, 0x40, 1, 3, "L/min"},
    {0x41, 0x43, 2, 3, "L/min"},   {0x47, 0x47, 4, 3, "L/min"},   {0x48, 0x4A, 1, 2, "mL/sec"},
    {0x4E, 0x4F, 3, 2, "mL/sec"},  {0x50, 0x52, 3, 4, "kg/h"},    {0x56, 0x57, 5, 4, "kg/h"},
    {0x58, 0x5A, 2, 3, "\xB0" "C"}, {0x5C, 0x5E, 2, 3, "\xB0" "C"}, {0x60, 0x62, 2, 3, "K"},
    {0x64, 0x66, 2, 3, "\xB0" "C"}, {0x68, 0x6A, 2, 3, "bar"},
};

// A plain decimal number: an optional "-", digits and at most one separator.
bool IsPlainNumber(const std::string& text) {
    const char separator = DecimalSeparator();
    size_t digits = 0;
    size_t separators = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == separator)
            ++separators;
        else if (!(text[i] == '-' && i == 0))
            return false;
    }
    // With ',' as separator, "-12,5" passes, while "-", "1,2,3", "" and a scientific "1,5E+07"
    // fail. Real4ToText's scientific output is therefore never rescaled.
    return digits > 0 && separators <= 1;
}

// The ranges do not overlap, so at most one row matches. A VIF with bit 7 set, such as 0xED, or
// one in a gap, such as 0x06, gives null.
const TMainUnit* FindMainUnit(int vif) {
    for (const TMainUnit& m : kMainUnits)
        if (vif >= m.FirstVIF && vif <= m.LastVIF) return &m;
    return nullptr;
}

}  // namespace

std::string ReverseByteOrder(const std::string& hex) {
    // Masking the length with ~1 rounds it down to even: "ABCDE" is cut to "ABCD" before its pairs
    // are reversed.
    return ReverseHexBytes(hex.substr(0, hex.size() & ~static_cast<size_t>(1)));
}

std::string IntegerToText(const std::string& dataHex) {
    const std::string bytes = HexToBytes(dataHex);
    uint64_t value = 0;
    // Shifting from the last byte down to the first leaves the first byte least significant: bytes
    // 34 12 give 0x1234 = 4660. The cast makes an 8-byte value with its top bit set negative;
    // shorter values never reach that bit.
    for (size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return std::to_string(static_cast<int64_t>(value));
}

std::string BCDToText(const std::string& dataHex) {
    std::string text = ReverseByteOrder(dataHex);
    // Worked example: "5634F1" reverses to "F13456" and prints as "-13456". Only a leading F is
    // replaced; an F further on stays.
    if (!text.empty() && text[0] == 'F') text[0] = '-';
    return text;
}

std::string Real4ToText(const std::string& dataHex, int decimals) {
    const double value = HexToSingle(dataHex);
    // NaN and infinities get fixed texts, with no separator or rounding applied.
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Seven significant digits, then fixed-point unless the integer part is longer.
    char buffer[64];
    // "%.6e" keeps seven significant digits, and strtod reads them back. For example, 12345678.9
    // becomes 12345680, which is at least 1e7 and so prints as "1.234568E+07".
    std::snprintf(buffer, sizeof buffer, "%.6e", value);
    const double rounded = std::strtod(buffer, nullptr);
    if (std::fabs(rounded) >= 1e7) {
        std::snprintf(buffer, sizeof buffer, "%.6E", rounded);
    } else {
        // A negative decimals count prints no fractional digits. For example, 0.12345678 with 3
        // decimals prints "0.123".
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, rounded);
        // No "-0.000" for a small negative number.
        if (buffer[0] == '-' && std::string(buffer).find_first_of("123456789") == std::string::npos)
            return WithDecimalSeparator(buffer + 1);
    }
    return WithDecimalSeparator(buffer);
}

// Reversing first makes the last data byte the first character of the text.
std::string HexToAsciiText(const std::string& dataHex) { return HexToBytes(ReverseByteOrder(dataHex)); }

std::string MBusHexaToText(const std::string& dataHex, TAdvLogging* logger) {
    Log(logger, LogCategory::Functions, "MBusHexaToText : " + dataHex);
    const std::string bytes = HexToBytes(dataHex);
    TDateTimeParts parts;
    // An impossible day, such as 31 in month 4, shows the fixed fallback date instead of failing.
    if (!DateFromBytes(ByteAt(bytes, 0), ByteAt(bytes, 1), parts)) parts = {1700, 1, 1};
    return FormatDateTime(GetFormatSettings().ShortDateFormat,
                          EncodeDateTime(parts.Year, parts.Month, parts.Day));
}

std::string TypeFToText(const std::string& dataHex) {
    const std::string bytes = HexToBytes(dataHex);
    TDateTimeParts parts;
    // Bytes 2 and 3 hold the date in the type G layout. Byte 0 gives the minute from its low 6
    // bits and byte 1 the hour from its low 5 bits, each clamped, so minute 63 becomes 59 and hour
    // 31 becomes 23.
    if (DateFromBytes(ByteAt(bytes, 2), ByteAt(bytes, 3), parts)) {
        const int minute = ByteAt(bytes, 0) & 0x3F;
        const int hour = ByteAt(bytes, 1) & 0x1F;
        parts.Minute = minute > 59 ? 59 : minute;
        parts.Hour = hour > 23 ? 23 : hour;
    } else {
        // The fallback carries 12:00, so its time is always shown.
        parts = {1700, 1, 1, 12, 0};
    }
    const TFormatSettings settings = GetFormatSettings();
    const TDateTime value = EncodeDateTime(parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute);
    std::string text = FormatDateTime(settings.ShortDateFormat, value);
    // Midnight prints as the date alone.
    if (parts.Hour != 0 || parts.Minute != 0) text += " " + FormatDateTime(settings.LongTimeFormat, value);
    return text;
}

bool DataRecordIsDateTime(const TDataRecord& record, TAdvLogging* logger) {
    if (logger != nullptr) {
        Log(logger, LogCategory::Functions, "DataRecordIsDateTime");
        Log(logger, LogCategory::Processing, "VIFEHex=<" + record.VIFEHex + ">");
    }
    // VIF 0x6D, with or without the extension bit (0xED), marks a type F value.
    if (record.VIFHex == "6D" || record.VIFHex == "ED") return true;
    if (record.VIFEHex.size() < 2) return false;
    const std::string last = record.VIFEHex.substr(record.VIFEHex.size() - 2);
    Log(logger, LogCategory::Processing, "Last vife is " + last);
    static const char* const limitDates[] = {"42", "43", "46", "47", "4A", "4B", "4E", "4F"};
    for (const char* code : limitDates)
        if (last == code) return true;
    return false;
}

std::string GetUnitFromText(const std::string& text) {
    const size_t close = text.rfind(']');
    // Without a ']', the unit runs from the last '[' to the end, so "Power [kW" gives "kW". With
    // no bracket at all, the whole text is the unit.
    if (close == std::string::npos) {
        const size_t open = text.rfind('[');
        return open == std::string::npos ? text : text.substr(open + 1);
    }
    const size_t open = close == 0 ? std::string::npos : text.rfind('[', close - 1);
    // A ']' with no '[' before it gives all text before it, and a ']' at position 0 gives an empty
    // unit.
    if (open == std::string::npos) return text.substr(0, close);
    // Worked example: "Volume [100][L]" gives "L".
    return text.substr(open + 1, close - open - 1);
}

void SetUnitStrings(TDataRecordList& records) {
    for (auto& record : records) record->UnitStr = GetUnitFromText(record->VIFStr);
}

std::vector<std::string> SplitBracketGroups(const std::string& text) {
    std::vector<std::string> groups;
    size_t open = text.find('[');
    while (open != std::string::npos) {
        const size_t close = text.find(']', open + 1);
        if (close == std::string::npos) {
            // An unclosed last group runs to the end, so "a [1][kWh" gives {"1", "kWh"}.
            groups.push_back(text.substr(open + 1));
            break;
        }
        groups.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('[', close + 1);
    }
    return groups;
}

// Only non-empty runs of digits pass, with no sign or separator, so a factor such as "0,1" is
// never applied.
bool IsDecimalText(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string ApplyMultiplier(const std::string& value, const std::string& factor, int dataField) {
    // Data field codes 0, 8 and 15 and above leave the value as it is.
    if (dataField == 0 || dataField == 8 || dataField >= 15) return value;
    // Code 5 values are parsed as a decimal number and multiplied. For example, "1,5" with ',' as
    // separator and factor "10" gives "15".
    if (dataField == 5) {
        std::string number = value;
        const char separator = DecimalSeparator();
        for (char& c : number)
            if (c == separator) c = '.';
        double parsed = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
        // Text that does not parse to its end, or that parses to an infinity or NaN, is returned
        // unchanged.
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(parsed)) return value;
        double multiplier = 0;
        std::from_chars(factor.data(), factor.data() + factor.size(), multiplier);
        char buffer[64];
        // General format with 15 significant digits drops trailing zeros, so the product prints
        // without padding.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, parsed * multiplier,
                                          std::chars_format::general, 15);
        return WithDecimalSeparator(std::string(buffer, result.ptr));
    }
    // An empty value (a record cut off by the end of the block) stays empty.
    if (value.empty() || value == "0" || factor.empty()) return value;
    // Other codes append one zero per factor digit after the first, so "123" with factor "100"
    // becomes "12300".
    return value + std::string(factor.size() - 1, '0');
}

std::string RemoveFactorFromText(const std::string& text) {
    const size_t lastClose = text.rfind(']');
    if (lastClose == std::string::npos || lastClose == 0) return text;
    const size_t factorClose = text.rfind(']', lastClose - 1);
    if (factorClose == std::string::npos || factorClose == 0) return text;
    const size_t factorOpen = text.rfind('[', factorClose - 1);
    if (factorOpen == std::string::npos) return text;
    // Drops the group before the last one together with its brackets, so "Energy [100][Wh]"
    // becomes "Energy [Wh]".
    return text.substr(0, factorOpen) + text.substr(factorClose + 1);
}

void RemoveMultiplier(TDataRecordList& records) {
    for (auto& record : records) {
        // Fewer than two "[" make fewer than two groups.
        if (std::count(record->VIFStr.begin(), record->VIFStr.end(), '[') < 2) continue;
        const std::vector<std::string> groups = SplitBracketGroups(record->VIFStr);
        if (groups.size() < 2) continue;
        // The factor is the group before the last one; the last group is left for the unit.
        const std::string& factor = groups[groups.size() - 2];
        if (!IsDecimalText(factor)) continue;
        // The data field is the low four bits of the DIF.
        const int dataField = HexToByte(record->DIFHex) & 0x0F;
        record->DataValue = ApplyMultiplier(record->DataValue, factor, dataField);
        record->VIFStr = RemoveFactorFromText(record->VIFStr);
    }
}

void ChangeToMainUnit(TDataRecordList& records, TAdvLogging* logger) {
    Log(logger, LogCategory::Functions, "TBlvMBus_MBusLayer::ChangeToMainUnit");
    for (size_t i = 0; i < records.size(); ++i) {
        TDataRecord& record = *records[i];
        Log(logger, LogCategory::Processing, "datarecord #" + std::to_string(i));
        if (record.VIFHex.empty()) continue;
        const TMainUnit* main = FindMainUnit(HexToByte(record.VIFHex));
        // A value that is no plain number (empty, scientific, not a number) keeps its unit.
        if (main == nullptr || !IsPlainNumber(record.DataValue)) continue;
        Log(logger, LogCategory::Processing, "changing unit");
        // Worked example: VIF 0x04 falls in the row 0x03 to 0x05, so ScaleDecimalText gets classes
        // 3 and 4 and the unit becomes "kWh".
        record.DataValue = ScaleDecimalText(main->FromClass, main->ToClass, record.DataValue);
        record.UnitStr = main->Unit;
        Log(logger, LogCategory::Processing, "done changing unit");
    }
    Log(logger, LogCategory::Functions, "--> TBlvMBus_MBusLayer::ChangeToMainUnit end");
}
