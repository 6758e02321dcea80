// The M-Bus speed setting returns once the port runs at the new rate: the
// worker's port change and the caller's reads of the speed never overlap.
#include <gtest/gtest.h>

#include "activex/device/Orvex.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMeter.h"

namespace {

constexpr int kPort = 19;
constexpr int kRounds = 20;

TEST(OrvexBaudrateThreadsTest, TheSpeedIsTheNewRateAsSoonAsTheSwitchReturns) {
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(kPort, pty.slavePath());
    sim::MeterConfig config;
    config.baudrate = 2400;
    sim::SimMeter meter(config);
    meter.start(pty.masterFd());
    TOrvex orvex;
    ASSERT_EQ(orvex.CreateDirectConnection(2400, kPort), DIRECTCONNECTION_OK);
    orvex.SetFrameAddress(config.primaryAddress);

    int atTheNewRate = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool up = round % 2 == 0;
        ASSERT_TRUE(orvex.MBUS_SetBaudrate(up ? BAUDRATE_9600 : BAUDRATE_2400)) << "round " << round;
        const int expected = up ? 9600 : 2400;
        if (orvex.GetCOM_Speed() == expected && pty.masterBaudrate() == expected) ++atTheNewRate;
    }
    EXPECT_EQ(atTheNewRate, kRounds);
    EXPECT_TRUE(orvex.TerminateDirectConnection());
    platform::setComPortPath(kPort, "");
}

}  // namespace
