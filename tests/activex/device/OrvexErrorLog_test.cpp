// The meter's error log read from the simulated product meter's four
// error-log telegrams.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "activex/device/Orvex.h"
#include "mbus/FormatSettings.h"
#include "tests/activex/device/ProductRig.h"

namespace {

// The entries of the telegrams of sub-codes 20 up to `last`, in order.
std::vector<sim::ErrorLogEntry> entriesUpTo(uint8_t last) {
    // Concatenates the simulator's entries for each sub-code from kFirstErrorLogFrame through last
    // inclusive, which is what the control should list after reading that many telegrams.
    std::vector<sim::ErrorLogEntry> entries;
    for (uint8_t subCode = sim::kFirstErrorLogFrame; subCode <= last; ++subCode)
        for (const sim::ErrorLogEntry& e : sim::errorLogEntries(subCode)) entries.push_back(e);
    return entries;
}

// Each test builds its own rig, so the error log starts empty and the meter's received frames hold
// only this test's traffic.
class OrvexErrorLogTest : public testing::Test {
protected:
    // Compares the control's list with expected in order: the count first, then for each index the
    // flag, the mask and the date, the date as the double that EncodeDateTime makes from the
    // entry's fields.
    void expectEntries(const std::vector<sim::ErrorLogEntry>& expected) {
        // Asserted rather than expected, so a wrong count ends the check instead of adding one
        // failure per entry.
        ASSERT_EQ(orvex.GetERRORLOG_Count(), static_cast<int32_t>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            const sim::ErrorLogEntry& e = expected[i];
            const auto index = static_cast<int32_t>(i);
            EXPECT_EQ(orvex.ERRORLOG_ErrorFlag(index), e.flag);
            EXPECT_EQ(orvex.ERRORLOG_ErrorMask(index), e.mask);
            EXPECT_DOUBLE_EQ(orvex.ERRORLOG_DateTime(index), EncodeDateTime(e.year, e.month, e.day, e.hour, e.minute));
        }
    }

    // The sub-codes of the application resets the meter heard, in order.
    std::vector<uint8_t> resetsHeard() const {
        // Parses every frame the meter received and keeps the single data byte of those with CI
        // 0x50, which is the sub-code of that reset.
        std::vector<uint8_t> subCodes;
        for (const sim::Bytes& raw : rig.meter.receivedFrames()) {
            // A new reader for each received frame, so an incomplete frame cannot carry its bytes
            // into the next one.
            sim::FrameReader reader;
            for (uint8_t byte : raw)
                if (reader.feed(byte) == sim::FrameReader::Event::Frame && reader.frame().ci == 0x50 &&
                    reader.frame().data.size() == 1)
                    subCodes.push_back(reader.frame().data[0]);
        }
        return subCodes;
    }

    ovtest::ProductRig rig;
    // orvex refers into rig, which is declared first and so is built before the reference binds.
    TOrvex& orvex = rig.orvex;
};

TEST_F(OrvexErrorLogTest, EntriesOfTheFourFramesInOrderWithoutEmptyOnes) {
    // Nothing is listed before the first read.
    EXPECT_EQ(orvex.GetERRORLOG_Count(), 0);
    ASSERT_TRUE(orvex.ERRORLOG_Get());
    // Frame 20 gives four of its five triples, 21 two, 22 and 23 none.
    const std::vector<sim::ErrorLogEntry> expected = entriesUpTo(sim::kLastErrorLogFrame);
    // Guards the simulator's data: if the entry count changed, the per-entry checks below would be
    // testing something else.
    ASSERT_EQ(expected.size(), 6u);
    expectEntries(expected);
    // The meter stays on the last frame selected.
    EXPECT_EQ(resetsHeard(), (std::vector<uint8_t>{20, 21, 22, 23}));

    // 6 is one past the last of the six entries; the negative values and INT_MAX check that no
    // index outside 0 to 5 reaches the list.
    for (const int32_t index : {6, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(index);
        // Each accessor answers zero for an index outside the list.
        EXPECT_EQ(orvex.ERRORLOG_DateTime(index), 0.0);
        EXPECT_EQ(orvex.ERRORLOG_ErrorFlag(index), 0);
        EXPECT_EQ(orvex.ERRORLOG_ErrorMask(index), 0);
    }

    // Another read starts afresh; a reconnection keeps the list.
    ASSERT_TRUE(orvex.ERRORLOG_Get());
    // Disconnecting and reconnecting at address 254 between the second read and the check shows
    // that the list outlives the connection.
    ASSERT_TRUE(orvex.Disconnect());
    ASSERT_EQ(orvex.Connect(254), CONNECT_OK);
    expectEntries(expected);
}

TEST_F(OrvexErrorLogTest, AFrameThatCannotBeSelectedEndsTheReadWithTheEntriesBefore) {
    sim::ProductMeterFaults faults;
    // The reset for ERRORLOG_3 goes unanswered, so that telegram cannot be selected.
    faults.unansweredResets = {ERRORLOG_3};
    rig.meter.setFaults(faults);
    EXPECT_FALSE(orvex.ERRORLOG_Get());
    // The read returns false but keeps the entries it gathered from the telegrams up to
    // ERRORLOG_2.
    expectEntries(entriesUpTo(ERRORLOG_2));
    // The last reset sent is the unanswered one, so the read did not go on to any later telegram.
    EXPECT_EQ(resetsHeard().back(), ERRORLOG_3);
}

TEST_F(OrvexErrorLogTest, DatesReadBackInAnyFormatSettings) {
    // Saved first and restored at the end, so later tests see the process-wide settings unchanged.
    const TFormatSettings saved = GetFormatSettings();
    // Two formats with different orders and separators; the expected dates are the same under
    // both, so the read must not depend on these settings.
    for (const auto& [date, time] : {std::pair{"yyyy-mm-dd", "hh:nn"}, std::pair{"m/d/yy", "h.n.s"}}) {
        SCOPED_TRACE(date);
        // Each pass starts from the saved settings and changes only the short date format and the
        // long time format.
        TFormatSettings settings = saved;
        settings.ShortDateFormat = date;
        settings.LongTimeFormat = time;
        SetFormatSettings(settings);
        ASSERT_TRUE(orvex.ERRORLOG_Get());
        expectEntries(entriesUpTo(sim::kLastErrorLogFrame));
    }
    SetFormatSettings(saved);
}

}  // namespace
