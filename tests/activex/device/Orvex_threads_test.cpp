// Two host threads share one device object: the call lock serialises their
// requests, and the status readers need no lock.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "activex/device/Orvex.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"

namespace {

constexpr int kPort = 9;
constexpr int kRounds = 6;

TEST(OrvexThreadsTest, TwoHostThreadsShareOneDeviceObject) {
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(kPort, pty.slavePath());
    sim::SimProductMeter meter(sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, "COMPACT_19-45"));
    meter.start(pty.masterFd());
    TOrvex orvex;
    orvex.SetMapFolder(OV_SAMPLE_PRODUCTS_DIR);
    ASSERT_EQ(orvex.CreateDirectConnection(2400, kPort), DIRECTCONNECTION_OK);
    ASSERT_EQ(orvex.Connect(254), CONNECT_OK);

    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::thread ram([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (orvex.ReadArea(MEM_RAM, "DeviceSpecific") != READSTATUS_OK) ++failures;
            if (orvex.TestAreaChecksum(MEM_RAM, "DeviceSpecific") != TESTCHECKSUM_OK) ++failures;
            orvex.GetVariableValue(MEM_RAM, "DeviceSpecific", "Temp_Tref");
        }
    });
    std::thread eeprom([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (orvex.ReadArea(MEM_EEPROM, "Settable") != READSTATUS_OK) ++failures;
            if (orvex.SetVariableValue(MEM_EEPROM, "Settable", "Mbus_PrimaryAddr", TVariant::I4(i)) != SETVALUE_OK)
                ++failures;
            if (orvex.WriteArea(MEM_EEPROM, "Settable") != WRITEAREA_OK) ++failures;
            orvex.ReadVariable(MEM_RAM, "Settable", "Mbus_PrimaryAddr");
            if (orvex.GetReadStatus() != READSTATUS_OK) ++failures;
        }
    });
    std::thread watcher([&] {
        while (!done) {
            if (!orvex.Connected) ++failures;
            orvex.IsModemListeningConnectionEstablished();
            orvex.GetActionResult();
            orvex.GetAnswerStatus();
            std::this_thread::yield();
        }
    });
    ram.join();
    eeprom.join();
    done = true;
    watcher.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(meter.eeprom(static_cast<uint16_t>(meter.eepromArea("SETTABLE")->address), 1),
              sim::Bytes{kRounds - 1});
    orvex.TerminateDirectConnection();
    meter.stop();
}

}  // namespace
