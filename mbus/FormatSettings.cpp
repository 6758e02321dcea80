/*
 * Holds one process-wide TFormatSettings behind a mutex and converts TDateTime values (days since
 * 1899-12-30, with the time of day as the fraction) to and from calendar parts, local clock
 * readings and text. Encoding checks that the parts exist and counts days with a Gregorian day
 * count from 0001-01-01. Decoding rounds to the millisecond and walks the same calendar back.
 * FormatDateTime and TryParseDateTime scan a format as runs of one repeated letter,
 * case-insensitive. StrToDateTime and DateTimeToStr take their formats from a copy of the settings
 * in force.
 */
#include "mbus/FormatSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "mbus/ConversionTools.h"
#include "platform/Clock.h"

namespace {

// Guards settingsInForce; every accessor locks it, and the getters return copies, so no caller
// holds a reference to the shared settings.
std::mutex settingsMutex;
TFormatSettings settingsInForce;

constexpr int64_t kMsPerDay = 86400000;

bool isLeapYear(int year) {
    // Example: 1900 is a common year and 2000 a leap year.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1-12; TryEncodeDateTime tests the month before it calls this, and the
    // decode loop stops before passing December.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 0001-01-01 to the given date (proleptic Gregorian calendar).
int64_t daysFromCivilStart(int year, int month, int day) {
    const int64_t y = year - 1;
    // Leap days of the whole years before the given one. Example: 1899-12-30 gives 1898*365 + 474
    // - 18 + 4 + 334 + 29 = 693593.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
    return days + day - 1;
}

// Subtracted in encoding and added in decoding, so 1899-12-30 00:00 encodes as 0.
const int64_t kDaysTo18991230 = daysFromCivilStart(1899, 12, 30);

std::string twoDigits(int value) {
    char buffer[16];
    // Values above 99 print in full, which is why the two-digit year passes Year % 100.
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

TFormatSettings GetFormatSettings() {
    std::lock_guard lock(settingsMutex);
    return settingsInForce;
}

void SetFormatSettings(const TFormatSettings& settings) {
    std::lock_guard lock(settingsMutex);
    settingsInForce = settings;
}

char DecimalSeparator() {
    std::lock_guard lock(settingsMutex);
    return settingsInForce.DecimalSeparator;
}

bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& value) {
    // Seconds stop at 59, so a leap second is refused here; DateTimeFromTimePoint clamps to 59 for
    // that reason.
    if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 ||
        p.Day > daysInMonth(p.Year, p.Month) || p.Hour < 0 || p.Hour > 23 || p.Minute < 0 ||
        p.Minute > 59 || p.Second < 0 || p.Second > 59 || p.Millisecond < 0 || p.Millisecond > 999)
        return false;
    const int64_t days = daysFromCivilStart(p.Year, p.Month, p.Day) - kDaysTo18991230;
    const int64_t ms = ((p.Hour * 60 + p.Minute) * 60 + p.Second) * 1000 + p.Millisecond;
    // Example: 1900-01-01 12:00 gives 2 days and 43200000 ms, so the value is 2.5.
    value = static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    TDateTime value = 0;
    if (!TryEncodeDateTime({year, month, day, hour, minute, second, millisecond}, value))
        throw EConvertError("Invalid date or time");
    return value;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    // Division truncates toward zero, so a negative remainder is moved into the day before.
    // Example: -0.25 gives days -1 and ms 64800000, that is 1899-12-29 18:00.
    const auto total = static_cast<int64_t>(std::llround(value * kMsPerDay));
    int64_t days = total / kMsPerDay;
    int64_t ms = total % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    TDateTimeParts p;
    // Walk the calendar from 0001-01-01: 400-year cycles, then years, then months.
    int64_t rest = days + kDaysTo18991230;
    // 146097 is the number of days in 400 Gregorian years, so whole cycles are skipped before
    // years are counted one by one.
    int year = 1 + static_cast<int>(rest / 146097) * 400;
    rest %= 146097;
    while (rest >= (isLeapYear(year) ? 366 : 365)) {
        rest -= isLeapYear(year) ? 366 : 365;
        ++year;
    }
    int month = 1;
    while (rest >= daysInMonth(year, month)) {
        rest -= daysInMonth(year, month);
        ++month;
    }
    p.Year = year;
    p.Month = month;
    p.Day = static_cast<int>(rest) + 1;
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.Millisecond = static_cast<int>(ms % 1000);
    return p;
}

TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
    // Floor division for instants before 1970, so the millisecond stays in 0-999.
    auto seconds = sinceEpoch.count() / 1000;
    auto millisecond = static_cast<int>(sinceEpoch.count() % 1000);
    if (millisecond < 0) {
        millisecond += 1000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r applies the local time zone and daylight-saving rules of the process.
    localtime_r(&t, &local);
    TDateTime value = 0;
    // If the parts are still refused, value keeps 0.
    TryEncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, std::min(local.tm_sec, 59), millisecond},
                      value);
    return value;
}

TDateTime CurrentDateTime() {
    return DateTimeFromTimePoint(platform::systemNow());
}

std::string FormatDateTime(const std::string& format, TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        // Runs of one letter form one token, regardless of case. 'm' is always the month; minutes
        // are 'n'.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        switch (c) {
            case 'y':
                // A run of 1-3 'y' gives two digits, 4 or more gives four.
                if (run >= 4) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "%04d", p.Year);
                    out += buffer;
                } else {
                    out += twoDigits(p.Year % 100);
                }
                break;
            case 'm': out += run >= 2 ? twoDigits(p.Month) : std::to_string(p.Month); break;
            case 'd': out += run >= 2 ? twoDigits(p.Day) : std::to_string(p.Day); break;
            case 'h': out += run >= 2 ? twoDigits(p.Hour) : std::to_string(p.Hour); break;
            case 'n': out += run >= 2 ? twoDigits(p.Minute) : std::to_string(p.Minute); break;
            case 's': out += run >= 2 ? twoDigits(p.Second) : std::to_string(p.Second); break;
            case 'z': {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, run >= 3 ? "%03d" : "%d", p.Millisecond);
                out += buffer;
                break;
            }
            // Any other character is copied with its whole run.
            default: out.append(format, i, run); break;
        }
        i += run;
    }
    return out;
}

bool TryParseDateTime(const std::string& format, const std::string& text, TDateTime& value) {
    // Parts missing from the format keep the defaults of TDateTimeParts, 1899-12-30 00:00:00.000.
    TDateTimeParts parts;
    size_t t = 0;
    // Up to `digits` decimal digits, at least one.
    const auto number = [&](size_t digits, int& field) {
        size_t n = 0;
        int read = 0;
        for (; n < digits && t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])); ++n, ++t)
            read = read * 10 + (text[t] - '0');
        field = read;
        return n > 0;
    };
    size_t i = 0;
    while (i < format.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        size_t run = 1;
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c) ++run;
        bool read = true;
        switch (c) {
            case 'y':
                read = number(run >= 4 ? 4 : 2, parts.Year);
                // Two-digit years are taken as 2000-2099, and a four-digit year is taken as it
                // stands.
                if (run < 4) parts.Year += 2000;
                break;
            case 'm': read = number(2, parts.Month); break;
            case 'd': read = number(2, parts.Day); break;
            case 'h': read = number(2, parts.Hour); break;
            case 'n': read = number(2, parts.Minute); break;
            case 's': read = number(2, parts.Second); break;
            case 'z': read = number(3, parts.Millisecond); break;
            default:
                // A literal run must match character for character.
                read = text.compare(t, run, format, i, run) == 0;
                t += run;
                break;
        }
        if (!read) return false;
        i += run;
    }
    // The whole text must be consumed and the parts must form an existing date and time.
    return t == text.size() && TryEncodeDateTime(parts, value);
}

TDateTime StrToDateTime(const std::string& text) {
    const TFormatSettings settings = GetFormatSettings();
    TDateTime value = 0;
    // Date and time are tried first; a text holding only the date gives midnight.
    if (TryParseDateTime(settings.ShortDateFormat + " " + settings.LongTimeFormat, text, value) ||
        TryParseDateTime(settings.ShortDateFormat, text, value))
        return value;
    throw EConvertError("'" + text + "' is not a valid date and time");
}

std::string DateTimeToStr(TDateTime value) {
    const TFormatSettings settings = GetFormatSettings();
    // Joined by one space, the form StrToDateTime tries first.
    return FormatDateTime(settings.ShortDateFormat, value) + " " +
           FormatDateTime(settings.LongTimeFormat, value);
}
