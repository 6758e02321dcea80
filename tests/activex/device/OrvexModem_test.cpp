// The meter's modem settings as the simulated meter receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "activex/device/Orvex.h"
#include "mbus/FormatSettings.h"
#include "tests/activex/device/ProductRig.h"

namespace {

// CI and user data of a 51 0F command: the prefix, then the text's character codes.
sim::Bytes command(const sim::Bytes& prefix, const std::string& text = "") {
    // The prefix bytes, followed by each character of text as one byte.
    sim::Bytes bytes = prefix;
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

class OrvexModemTest : public testing::Test {
protected:
    // Every maker command the simulated meter received, in order, each as its CI and user data.
    std::vector<sim::Bytes> commands() const { return rig.meter.makerCommands(); }

    ovtest::ProductRig rig;
    TOrvex& orvex = rig.orvex;
};

TEST_F(OrvexModemTest, PhoneNumbersArePaddedOrCutToTwentyFiveCharacters) {
    // The number goes out in two frames. Frame 05 holds the three-digit country code and the first
    // 13 characters of a 25-character right-aligned field, and frame 06 holds the other 12. Ten
    // digits leave 15 spaces: 13 in the first frame and 2 in the second.
    ASSERT_TRUE(orvex.MODEM_SetPhoneNumber(COUNTRY_FRANCE, "0123456789"));
    const std::string thirteenSpaces(13, ' ');
    EXPECT_EQ(commands(), (std::vector<sim::Bytes>{command({0x51, 0x0F, 0x05}, "007" + thirteenSpaces),
                                                   command({0x51, 0x0F, 0x06}, "  0123456789")}));

    // Thirty characters are cut to their first 25. The phone number then splits 13 + 12 as above,
    // while the alert number fits in a single 0B frame.
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    ASSERT_TRUE(orvex.MODEM_SetPhoneNumber(COUNTRY_ROYAUME_UNI, thirty));
    ASSERT_TRUE(orvex.MODEM_SetAlertPhoneNumber(COUNTRY_AUTRICHE, thirty));
    ASSERT_TRUE(orvex.MODEM_SetAlertPhoneNumber(COUNTRY_SUISSE, "112"));
    const std::vector<sim::Bytes> heard = commands();
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[2], command({0x51, 0x0F, 0x05}, "023ABCDEFGHIJKLM"));
    EXPECT_EQ(heard[3], command({0x51, 0x0F, 0x06}, "NOPQRSTUVWXY"));
    EXPECT_EQ(heard[4], command({0x51, 0x0F, 0x0B}, "000" + thirty.substr(0, 25)));
    // Three prefix bytes, plus the three-digit code and 25 characters.
    EXPECT_EQ(heard[4].size(), 3u + 28u);
    // A short alert number is right-aligned: 22 spaces, then 112.
    EXPECT_EQ(heard[5], command({0x51, 0x0F, 0x0B}, "022" + std::string(22, ' ') + "112"));
}

TEST_F(OrvexModemTest, CallDateIsTheActivationAndATypeFDate) {
    // Each call sends one 04 frame: the activation byte (01 for active, 00 for inactive), then the
    // date bytes. 2127-12-31 23:59 is accepted, while the next test shows 2128 refused.
    ASSERT_TRUE(orvex.MODEM_SetCallDate(MODEM_CALL_ACTIVE, EncodeDateTime(2009, 6, 15, 14, 30)));
    ASSERT_TRUE(orvex.MODEM_SetCallDate(MODEM_CALL_INACTIVE, EncodeDateTime(2127, 12, 31, 23, 59)));
    EXPECT_EQ(commands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x04, 0x01, 0x1E, 0x0E, 0x2F, 0x16},
                                                   {0x51, 0x0F, 0x04, 0x00, 0x3B, 0x17, 0xFF, 0xFC}}));
}

TEST_F(OrvexModemTest, FieldsThatDoNotFitSendNothing) {
    // Country codes outside 0 to 999 are refused, as are call dates in 1999 or from 2128 on, and
    // none of these calls sends a frame.
    EXPECT_FALSE(orvex.MODEM_SetPhoneNumber(1000, "0123456789"));
    EXPECT_FALSE(orvex.MODEM_SetPhoneNumber(-1, "0123456789"));
    EXPECT_FALSE(orvex.MODEM_SetAlertPhoneNumber(1000, "0123456789"));
    EXPECT_FALSE(orvex.MODEM_SetCallDate(MODEM_CALL_ACTIVE, EncodeDateTime(1999, 12, 31, 23, 59)));
    EXPECT_FALSE(orvex.MODEM_SetCallDate(MODEM_CALL_ACTIVE, EncodeDateTime(2128, 1, 1)));
    EXPECT_TRUE(commands().empty());
    // 999 is accepted, and an empty alert number is sent as 25 spaces.
    EXPECT_TRUE(orvex.MODEM_SetAlertPhoneNumber(999, ""));
    EXPECT_EQ(commands().back(), command({0x51, 0x0F, 0x0B}, "999" + std::string(25, ' ')));
}

TEST_F(OrvexModemTest, AnUnansweredFrameGivesFalse) {
    struct Case {
        uint8_t unanswered;
        bool secondFrameSent;
    };
    // A first frame without acknowledgement is not followed by the second.
    const Case cases[] = {{0x05, false}, {0x06, true}};
    // Each case makes the meter ignore one sub-code, then checks whether an 06 frame followed this
    // attempt.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unanswered));
        sim::ProductMeterFaults faults;
        faults.unansweredCommand = c.unanswered;
        rig.meter.setFaults(faults);
        // The commands heard before this attempt, so that only this attempt's frames are searched.
        const size_t before = commands().size();
        EXPECT_FALSE(orvex.MODEM_SetPhoneNumber(COUNTRY_FRANCE, "0123456789"));
        const std::vector<sim::Bytes> heard = commands();
        // Byte 2 is the sub-code that follows 51 0F.
        const bool second = std::any_of(heard.begin() + static_cast<long>(before), heard.end(),
                                        [](const sim::Bytes& b) { return b.size() > 2 && b[2] == 0x06; });
        EXPECT_EQ(second, c.secondFrameSent);
    }
    // The alert number and the call date each go out in a single frame, so an unanswered 0B or 04
    // is enough to make them fail.
    sim::ProductMeterFaults faults;
    faults.unansweredCommand = 0x0B;
    rig.meter.setFaults(faults);
    EXPECT_FALSE(orvex.MODEM_SetAlertPhoneNumber(COUNTRY_FRANCE, "0123456789"));
    faults.unansweredCommand = 0x04;
    rig.meter.setFaults(faults);
    EXPECT_FALSE(orvex.MODEM_SetCallDate(MODEM_CALL_ACTIVE, EncodeDateTime(2009, 6, 15, 14, 30)));
}

}  // namespace
