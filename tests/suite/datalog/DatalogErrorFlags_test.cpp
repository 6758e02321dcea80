// The fault names of a data-log error word.
#include <gtest/gtest.h>

#include "configuration_suite/datalog/DatalogErrorFlags.h"

namespace {

// The faults are named in bit order and joined by " / ": 0x41 sets bits 0 and 6, giving two names.
// 0x800 lies past the eleven named bits and gives an empty text. −32767 read as 16 bits is 0x8001,
// and only bit 0 is named.
TEST(DatalogErrorFlagsTest, FaultNamesOfTheErrorWord) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {0x41, "Inlet temp acquisition / Flow value"},
        {0x1, "Inlet temp acquisition"},
        {0x8, "Outlet temp value"},
        {0x10, "Temp diff value"},
        {0x7FF,
         "Inlet temp acquisition / Outlet temp acquisition / Inlet temp value / Outlet temp value / Temp diff value / "
         "Flow acquisition / Flow value / Bonus value / Power value / CRC code / Flow pulses acquisition"},
        {0x800, ""},
        {-32767, "Inlet temp acquisition"},  // 0x8001 as stored
    };
    for (const auto& [word, text] : cases) EXPECT_EQ(DatalogErrorText(word), QString::fromLatin1(text)) << word;
}

// Each " / " separator becomes <BR>, and a single name comes back unchanged.
TEST(DatalogErrorFlagsTest, OneFaultNameALine) {
    EXPECT_EQ(DatalogErrorLines(QStringLiteral("Inlet temp acquisition / Flow value")),
              QStringLiteral("Inlet temp acquisition<BR>Flow value"));
    EXPECT_EQ(DatalogErrorLines(QStringLiteral("CRC code")), QStringLiteral("CRC code"));
}

}  // namespace
