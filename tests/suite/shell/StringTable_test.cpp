/*
 * Pins the string table's lookup rules: a known number gives its English text, and a missing one
 * gives "#" followed by the number. An unknown language leaves English in force.
 */
#include "configuration_suite/shell/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, KnownNumberGivesItsEnglishText) {
    EXPECT_EQ(LoadStr(1021), QStringLiteral("Error"));
    EXPECT_EQ(LoadStr(1022), QStringLiteral("Information"));
}

TEST(StringTable, MissingNumberGivesHashAndNumber) {
    EXPECT_EQ(LoadStr(987654), QStringLiteral("#987654"));
}

TEST(StringTable, UnknownLanguageFallsBackToEnglish) {
    SetStringLanguage(QStringLiteral("xx"));
    EXPECT_EQ(StringLanguage(), QStringLiteral("en"));
    EXPECT_EQ(LoadStr(1021), QStringLiteral("Error"));
}
