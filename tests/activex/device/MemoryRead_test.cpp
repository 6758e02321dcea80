// Memory reads against a meter that answers later than the answer time-out:
// a read takes only the answer that echoes its own count and address.
#include <gtest/gtest.h>

#include <string>

#include "activex/device/Memory.h"
#include "activex/device/Orvex.h"
#include "activex/device/OrvexVariables.h"
#include "mbus/ConversionTools.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMemoryMeter.h"

namespace {

constexpr int kPort = 21;
constexpr int kSpeed = 2400;
constexpr int kCount = 4;
constexpr int kAddresses[] = {0x10, 0x40, 0x70, 0xA0, 0x10, 0x40};

TEST(MemoryReadTest, AReadTakesOnlyTheAnswerToItsOwnAddress) {
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(kPort, pty.slavePath());
    for (const int delayMs : {0, 300, 450}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms");
        sim::MemoryMeterConfig config;
        config.meter.baudrate = kSpeed;
        config.meter.faults.answerDelayMs = delayMs;
        for (int i = 0; i < 0x100; ++i) config.ram.push_back(static_cast<uint8_t>(i));
        sim::SimMemoryMeter meter(config);
        meter.start(pty.masterFd());
        TOrvex orvex;
        ASSERT_EQ(orvex.CreateDirectConnection(kSpeed, kPort), DIRECTCONNECTION_OK);
        orvex.SetFrameAddress(config.meter.primaryAddress);
        TOrvexVariables context;
        context.Bus = &orvex;
        TRAM ram("00", "00", 0, "", false, &context);

        int reads = 0;
        for (const int address : kAddresses) {
            SCOPED_TRACE(address);
            const std::string data = ram.Read(address, kCount);
            if (data.empty()) continue;
            ++reads;
            EXPECT_EQ(data, sim::toHex(meter.ram(static_cast<size_t>(address), kCount)));
        }
        if (delayMs == 0) {
            EXPECT_EQ(reads, static_cast<int>(std::size(kAddresses)));
        }
        EXPECT_TRUE(orvex.TerminateDirectConnection());
        meter.stop();
    }
    platform::setComPortPath(kPort, "");
}

}  // namespace
