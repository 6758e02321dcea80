#pragma once
// The process-wide number and date formats (decimal separator, short date and
// long time formats) and the date-time value the library passes around.
#include <chrono>
#include <string>

// Days since 1899-12-30 00:00, the time of day as the fraction (the COM DATE value).
using TDateTime = double;

struct TFormatSettings {
    char DecimalSeparator = '.';
    // Tokens: yyyy yy mm m dd d (date), hh h nn n ss s zzz z (time); any other
    // character is copied as it stands.
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
};

// A copy of the settings in force (safe from any thread).
TFormatSettings GetFormatSettings();
void SetFormatSettings(const TFormatSettings& settings);
char DecimalSeparator();

struct TDateTimeParts {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// False when the date or time does not exist (31 April, 29 February of a common year...).
bool TryEncodeDateTime(const TDateTimeParts& parts, TDateTime& value);
// Raises EConvertError (ConversionTools.h) for a date or time that does not exist.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int millisecond = 0);
// Splits a value, rounded to the millisecond.
TDateTimeParts DecodeDateTime(TDateTime value);

// Local date and time of a clock reading; CurrentDateTime reads platform::systemNow().
TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point when);
TDateTime CurrentDateTime();

// Formats with the tokens of TFormatSettings (case-insensitive).
std::string FormatDateTime(const std::string& format, TDateTime value);
// Short date format, a space, long time format.
std::string DateTimeToStr(TDateTime value);
// Reads a text written by FormatDateTime with the same format; false when the
// text does not follow it or names a date or time that does not exist. Two-digit
// years are taken as 2000 to 2099.
bool TryParseDateTime(const std::string& format, const std::string& text, TDateTime& value);
// Reads the short date format, optionally followed by a space and the long
// time format, as the value texts of the data records write them; raises
// EConvertError (ConversionTools.h) for any other text.
TDateTime StrToDateTime(const std::string& text);
