// Two host threads share one device object: the call lock serialises their
// requests, and the status readers need no lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "activex/device/Orvex.h"
#include "mbus/Variables.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimProductMeter.h"

namespace {

// The port number is only a key: setComPortPath points it at the pseudo-terminal's slave side, so
// CreateDirectConnection opens the simulated meter instead of a real port.
constexpr int kPort = 9;
// Each worker runs this many rounds; the last EEPROM round writes i = kRounds - 1, which is 5, and
// the final check expects that value.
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

    // The counter is atomic because all three threads may increment it; done stops the watcher
    // only after both workers have joined.
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    // The RAM worker reads, checksums and queries DeviceSpecific while the EEPROM worker sends its
    // own requests through the same object.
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
            // The round number becomes the primary address, and WriteArea then sends the Settable
            // area to the meter, so each round overwrites the last.
            if (orvex.SetVariableValue(MEM_EEPROM, "Settable", "Mbus_PrimaryAddr", TVariant::I4(i)) != SETVALUE_OK)
                ++failures;
            if (orvex.WriteArea(MEM_EEPROM, "Settable") != WRITEAREA_OK) ++failures;
            orvex.ReadVariable(MEM_RAM, "Settable", "Mbus_PrimaryAddr");
            if (orvex.GetReadStatus() != READSTATUS_OK) ++failures;
        }
    });
    // The watcher polls the status readers with no lock the whole time; Connected must stay true
    // throughout, or it counts a failure.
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
    // done is set only after both joins, so the watcher's polling spans every request of both
    // workers.
    done = true;
    watcher.join();
    EXPECT_EQ(failures, 0);
    // Reads one byte of simulated EEPROM at the SETTABLE area's address; with kRounds 6 it must
    // equal 5, the value from the last round.
    EXPECT_EQ(meter.eeprom(static_cast<uint16_t>(meter.eepromArea("SETTABLE")->address), 1),
              sim::Bytes{kRounds - 1});
    orvex.TerminateDirectConnection();
    meter.stop();
}

// The modem thread waits for a call while the window thread stops that wait
// and then reads a frame: each thread's wait returns its own request's end.
TEST(OrvexThreadsTest, EachHostThreadWaitsForItsOwnRequest) {
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(kPort, pty.slavePath());
    sim::MeterConfig config;
    config.baudrate = 2400;
    config.records = sim::fromHex("0406D2040000");
    sim::SimMeter meter(config);
    meter.start(pty.masterFd());
    TOrvex orvex;
    ASSERT_EQ(orvex.CreateDirectConnection(2400, kPort), DIRECTCONNECTION_OK);
    orvex.SetFrameAddress(config.primaryAddress);

    std::atomic<bool> listening{false};
    std::atomic<bool> read{false};
    // The modem thread uses its own TOrvexVariables context, so its wait is tied to its own listen
    // request.
    auto modemThread = std::async(std::launch::async, [&] {
        TOrvexVariables context;
        context.Bus = &orvex;
        if (!orvex.ModemListen()) return int32_t{-1};
        listening = true;
        while (!read) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return WaitForActionEnd(context);
    });
    while (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(orvex.StopModemListeningConnection());
    // The cancelled wait let the port go.
    ASSERT_TRUE(orvex.Resume());
    EXPECT_EQ(orvex.MBUS_REQUD2(), ERR_NOERROR);
    read = true;
    EXPECT_EQ(modemThread.get(), EVENTSTATUS_CANCELLED);
    TOrvexVariables context;
    context.Bus = &orvex;
    // The main thread's own context reports its read as done with data, even though the other
    // thread's wait ended cancelled.
    EXPECT_EQ(WaitForActionEnd(context), EVENTSTATUS_DONE);
    EXPECT_EQ(WaitForResult(context), ANSWER_DATA);
    orvex.TerminateDirectConnection();
    meter.stop();
    platform::setComPortPath(kPort, "");
}

}  // namespace
