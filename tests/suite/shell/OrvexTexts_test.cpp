/*
 * Checks the connection class's fixed lookup texts against literal tables: baud-rate codes to
 * speeds, product-state and energy-unit codes to display names, and the default frame-name list.
 * Codes outside a table give a fallback (speed 0 or the text "error"), so the gaps between known
 * codes are tested as well as the ends.
 */
#include <gtest/gtest.h>

#include "configuration_suite/shell/OrvexClass.h"

namespace {

TEST(OrvexTexts, BaudrateToSpeed) {
    // The index is the code: code 3 gives 300 and code 5 gives 0.
    const int expected[] = {9600, 2400, 1200, 300, 19200, 0};
    for (int code = 0; code < 6; ++code) EXPECT_EQ(BaudrateToSpeed(code), expected[code]) << code;
    EXPECT_EQ(BaudrateToSpeed(-1), 0);
}

TEST(OrvexTexts, ProductStateAndEnergyUnitTexts) {
    const struct {
        int state;
        const char* text;
    } states[] = {{0, "Idle"},
                  {1, "N-Pro"},
                  {2, "Production - Unlocked"},
                  {3, "Normal - Locked"},
                  {4, "Low battery"},
                  {82, "Test Mode - Unlocked"},
                  {83, "Test Mode - Locked"},
                  {98, "PTB Mode - Unlocked"},
                  {99, "PTB Mode - Locked"},
                  {5, "error"},
                  {84, "error"}};
    // States 5 and 84 fall in the gaps between known codes and must read "error".
    for (const auto& s : states) EXPECT_EQ(ProductStateToString(s.state), QString::fromLatin1(s.text)) << s.state;
    EXPECT_EQ(EnergyUnitToString(0), QStringLiteral("kWh"));
    EXPECT_EQ(EnergyUnitToString(1), QStringLiteral("MWh"));
    EXPECT_EQ(EnergyUnitToString(2), QStringLiteral("GJ"));
    EXPECT_EQ(EnergyUnitToString(3), QStringLiteral("error"));
}

TEST(OrvexTexts, DefaultFrameListInFrameOrder) {
    QStringList list{QStringLiteral("kept")};
    // The list is not cleared: the names are appended after "kept", giving 25 entries in all.
    GetDefaultFrameList(list);
    ASSERT_EQ(list.size(), 25);
    EXPECT_EQ(list[1], QStringLiteral("Default Frame"));
    EXPECT_EQ(list[2], QStringLiteral("Time in error Frame"));
    // FDR frames #1 to #13 fill positions 3 to 15 in order.
    EXPECT_EQ(list[3], QStringLiteral("FDR #1 Frame"));
    EXPECT_EQ(list[15], QStringLiteral("FDR #13 Frame"));
    EXPECT_EQ(list[16], QStringLiteral("Tariff Frame"));
    EXPECT_EQ(list[18], QStringLiteral("Bonus Frame"));
    EXPECT_EQ(list[19], QStringLiteral("KT20 Frame"));
    EXPECT_EQ(list[20], QStringLiteral("Empty frame"));
    EXPECT_EQ(list[21], QStringLiteral("Error Log #1 Frame"));
    EXPECT_EQ(list[24], QStringLiteral("Error Log #4 Frame"));
}

}  // namespace
