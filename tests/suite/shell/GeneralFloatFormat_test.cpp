/*
 * Checks FloatToStrGeneral. It writes a double with at most the given significant digits, fixed
 * for moderate magnitudes and otherwise with "E", a minus sign only for negative exponents, and an
 * exponent padded to at least the given digit count. The decimal separator comes from the format
 * settings.
 */
#include "configuration_suite/shell/GeneralFloatFormat.h"

#include <gtest/gtest.h>

#include "mbus/FormatSettings.h"

namespace {

struct TGeneralCase {
    double value;
    int precision;
    int exponentDigits;
    const char* text;
};

TEST(GeneralFloatFormat, FixedOrScientificAsTheClassLibraryWritesThem) {
    // With 7 digits, 1234567 fits and stays fixed, while 12345678 needs 8 and becomes
    // 1.234568E007. 0.00001 stays fixed but 0.000001 turns to 1E-006. Exponent 300 keeps all 3
    // digits even with a minimum of 1, and -0.0 loses its sign. double(-2.31f) shows the float's
    // error at 15 digits.
    const TGeneralCase cases[] = {
        {double(-2.31f), 15, 2, "-2.30999994277954"},
        {12.345678, 7, 3, "12.34568"},
        {0.000001, 7, 3, "1E-006"},
        {-0.000001, 7, 3, "-1E-006"},
        {0.00001, 7, 3, "0.00001"},  // %g would give 1e-05
        {0.0001234, 7, 3, "0.0001234"},
        {65.5, 7, 1, "65.5"},
        {1e20, 7, 3, "1E020"},
        {1234567, 7, 3, "1234567"},
        {12345678, 7, 3, "1.234568E007"},
        {9.99999999, 7, 3, "10"},  // rounding carries into a new digit
        {100, 15, 2, "100"},
        {0, 7, 3, "0"},
        {-0.0, 7, 3, "0"},
        {2.5e-300, 15, 1, "2.5E-300"},
    };
    for (const TGeneralCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStrGeneral(c.value, c.precision, c.exponentDigits), QString::fromLatin1(c.text));
    }
}

TEST(GeneralFloatFormat, UsesTheDecimalSeparatorOfTheFormatSettings) {
    // The settings are saved and restored, so the comma doesn't leak into later tests.
    const TFormatSettings before = GetFormatSettings();
    TFormatSettings comma = before;
    comma.DecimalSeparator = ',';
    SetFormatSettings(comma);
    EXPECT_EQ(FloatToStrGeneral(12.345678, 7, 3), QStringLiteral("12,34568"));
    EXPECT_EQ(FloatToStrGeneral(-1.5e-7, 7, 3), QStringLiteral("-1,5E-007"));
    SetFormatSettings(before);
}

}  // namespace
