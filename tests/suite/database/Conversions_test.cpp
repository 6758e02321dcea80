/*
 * Checks that each code-to-text converter of TConversions returns its listed text for every known
 * code, and "Not a valid value" for any other code. The table of cases is walked once, and each
 * failure is labelled with the function and the code. The invalid codes include negatives, INT_MIN
 * and values just past the last known code.
 */
#include "configuration_suite/database/Conversions.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Conversions, CodesGiveTheirTextsAndOthersNotAValidValue) {
    const QString invalid = QStringLiteral("Not a valid value");
    const struct {
        // The function name is kept only to label a failure, because a function pointer cannot be
        // printed usefully.
        const char* function;
        QString (*convert)(int32_t);
        // Pairs of code and expected text. PulseWeightToText takes ten times the litres shown, so
        // 25 gives "2.5L" while 50 is not a known value. PulseWeightIndexToText takes the
        // positions 0 to 5 of the same texts.
        std::vector<std::pair<int32_t, QString>> texts;
    } cases[] = {
        {"ApplicationToText", TConversions::ApplicationToText, {{0, "Heat"}, {1, "Combined"}, {2, invalid}, {-1, invalid}}},
        {"PositionToText", TConversions::PositionToText, {{0, "Return (cold)"}, {1, "Supply (hot)"}, {2, invalid}}},
        {"EnergyUnitToText", TConversions::EnergyUnitToText, {{0, "kWh"}, {1, "MWh"}, {2, "GJ"}, {3, invalid}, {7, invalid}}},
        {"PulseWeightIndexToText",
         TConversions::PulseWeightIndexToText,
         {{0, "1L"}, {1, "2.5L"}, {2, "10L"}, {3, "25L"}, {4, "100L"}, {5, "250L"}, {6, invalid}, {-1, invalid},
          {INT_MIN, invalid}}},
        {"PulseWeightToText",
         TConversions::PulseWeightToText,
         {{10, "1L"}, {25, "2.5L"}, {100, "10L"}, {250, "25L"}, {1000, "100L"}, {2500, "250L"}, {0, invalid},
          {50, invalid}, {1, invalid}}},
        {"YesNoToText", TConversions::YesNoToText, {{0, "No"}, {1, "Yes"}, {2, invalid}}},
        {"ActivationToText", TConversions::ActivationToText, {{0, "Desactivated"}, {1, "Activated"}, {-1, invalid}}},
        {"CoolingThresholdToText",
         TConversions::CoolingThresholdToText,
         {{0, QString::fromUtf8("20\xC2\xB0" "C")}, {1, QString::fromUtf8("25\xC2\xB0" "C")}, {2, invalid}}},
    };
    // Each pair is checked separately, so one wrong text does not hide the others.
    for (const auto& c : cases)
        for (const auto& [code, text] : c.texts) EXPECT_EQ(c.convert(code), text) << c.function << "(" << code << ")";
}

}  // namespace
