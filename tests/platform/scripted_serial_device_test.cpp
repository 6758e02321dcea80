/*
 * Tests the scripted serial line used in place of real ports. While a ScopedScriptedSerial is
 * alive, createSerialDevice returns devices on its line, and afterwards it returns
 * TermiosSerialDevice again. Queued replies are released one per written frame, in order, and a
 * responder answers writes that have no queued reply. Each write is recorded with the settings in
 * force. Other tests cover exclusive opening, silent reads charged to the installed clock, modem
 * signals, and failures switched on from the test.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "platform/TermiosSerialDevice.h"
#include "tests/common/ScriptedSerialDevice.h"

namespace {

using platform::LineSettings;
using platform::LineSignal;

// Reads in 64-byte chunks until a read returns 0 or less, so it collects everything available at
// that moment. An empty result costs one silent read.
std::vector<uint8_t> readAll(platform::SerialDevice& device) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[64];
    for (int n; (n = device.read(buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

// Spaces are allowed in the hex text, as in "55 55". ASSERT inside this void helper only returns
// from the helper.
void send(platform::SerialDevice& device, const std::string& hex) {
    const std::vector<uint8_t> bytes = ovtest::hexBytes(hex);
    ASSERT_EQ(device.write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
}

TEST(ScriptedSerialDevice, FactoryHandsOutDevicesOnTheTestsLine) {
    {
        ovtest::ScopedScriptedSerial scripted;
        auto device = platform::createSerialDevice();
        ASSERT_TRUE(device->open("/dev/ttyUSB0"));
        EXPECT_TRUE(scripted.line().isOpen());
        EXPECT_EQ(scripted.line().openedPath(), "/dev/ttyUSB0");
        // Exclusive, like a real port.
        auto second = platform::createSerialDevice();
        // A second device cannot open while the first one holds the line.
        EXPECT_FALSE(second->open("/dev/ttyUSB0"));
        // Destroying the device closes the line, which shows as exactly one close in the counters.
        device.reset();
        EXPECT_FALSE(scripted.line().isOpen());
        EXPECT_EQ(scripted.line().counters().opens, 1);
        EXPECT_EQ(scripted.line().counters().closes, 1);
    }
    // Once the scope has ended, the factory builds a real termios device again.
    EXPECT_NE(dynamic_cast<platform::TermiosSerialDevice*>(platform::createSerialDevice().get()), nullptr);
}

TEST(ScriptedSerialDevice, RepliesFollowWritesAndRecordSettingsInForce) {
    ovtest::ScopedScriptedSerial scripted;
    ovtest::ScriptedSerialLine& line = scripted.line();
    auto device = platform::createSerialDevice();
    ASSERT_TRUE(device->open("COM"));
    // One reply per future write, in queue order. The empty reply still uses up its turn, so the
    // third reply waits for the third write.
    line.queueReplyHex("E5");
    line.queueReply({});  // the second frame gets no answer
    line.queueReplyHex("68 03 03 68");

    EXPECT_TRUE(readAll(*device).empty());  // replies wait for their frames
    LineSettings even;
    even.baudrate = 2400;
    even.parity = 2;
    ASSERT_TRUE(device->setSettings(even));
    send(*device, "107BFE7916");
    EXPECT_EQ(readAll(*device), ovtest::hexBytes("E5"));
    LineSettings none = even;
    none.parity = 0;
    ASSERT_TRUE(device->setSettings(none));
    // This write takes the empty reply, so nothing comes back.
    send(*device, "55 55");
    EXPECT_TRUE(readAll(*device).empty());
    send(*device, "105BFE5916");
    EXPECT_EQ(readAll(*device), ovtest::hexBytes("68030368"));

    // Each record holds the bytes and the settings at the time of the write: parity 2 for the
    // first, and parity 0 with baud rate 2400 kept for the second.
    const std::vector<ovtest::ScriptedWrite> writes = line.writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].hex(), "107BFE7916");
    EXPECT_EQ(writes[0].settings.parity, 2);
    EXPECT_EQ(writes[1].hex(), "5555");
    EXPECT_EQ(writes[1].settings.parity, 0);
    EXPECT_EQ(writes[1].settings.baudrate, 2400);
    // All three queued replies have been used.
    EXPECT_EQ(line.pendingReplies(), 0u);
}

TEST(ScriptedSerialDevice, ResponderAnswersUnscriptedWritesAndPurgeDropsQueuedBytes) {
    ovtest::ScopedScriptedSerial scripted;
    ovtest::ScriptedSerialLine& line = scripted.line();
    // Answers writes that have no queued reply. Only this one frame gets E5.
    line.setResponder([](const ovtest::ScriptedWrite& w) {
        return w.hex() == "105BFE5916" ? ovtest::hexBytes("E5") : std::vector<uint8_t>{};
    });
    auto device = platform::createSerialDevice();
    ASSERT_TRUE(device->open("COM"));
    // queueHex puts bytes on the line without any write, and purge drops them.
    line.queueHex("AA BB");
    EXPECT_EQ(line.pendingBytes(), 2u);
    EXPECT_TRUE(device->purge());
    EXPECT_EQ(line.pendingBytes(), 0u);
    send(*device, "105BFE5916");
    EXPECT_EQ(readAll(*device), ovtest::hexBytes("E5"));
    send(*device, "1040FE3E16");
    EXPECT_TRUE(readAll(*device).empty());
}

TEST(ScriptedSerialDevice, SilentReadsCostTheTimeoutOnTheInstalledClock) {
    platform::ManualClock manual;
    // Installs the manual clock, so a silent read advances it by the read timeout instead of
    // waiting in real time.
    platform::ScopedClock scope(manual);
    ovtest::ScopedScriptedSerial scripted;
    auto device = platform::createSerialDevice();
    ASSERT_TRUE(device->open("COM"));
    ASSERT_TRUE(device->setReadTimeout(6000));
    const int64_t start = platform::tickMs();
    uint8_t byte = 0;
    EXPECT_EQ(device->read(&byte, 1), 0);
    EXPECT_EQ(device->read(&byte, 1), 0);
    // Two silent reads at 6000 ms each come to 12000.
    EXPECT_EQ(platform::tickMs() - start, 12000);
    scripted.line().queueHex("E5");
    EXPECT_EQ(device->read(&byte, 1), 1);
    EXPECT_EQ(platform::tickMs() - start, 12000);  // a byte there costs nothing
    const ovtest::ScriptedCounters counters = scripted.line().counters();
    EXPECT_EQ(counters.reads, 3);
    // reads counts all three calls, and silentReads only the two that returned 0.
    EXPECT_EQ(counters.silentReads, 2);
}

TEST(ScriptedSerialDevice, LineSignalsAndFailures) {
    ovtest::ScopedScriptedSerial scripted;
    ovtest::ScriptedSerialLine& line = scripted.line();
    auto device = platform::createSerialDevice();
    ASSERT_TRUE(device->open("COM"));
    int bits = 0;
    // modemStatus reports the bits set on the line.
    line.setModemStatus(platform::kModemCarrier | platform::kModemCts);
    EXPECT_EQ(device->setDtr(true), LineSignal::Done);
    EXPECT_EQ(device->setRts(true), LineSignal::Done);
    EXPECT_TRUE(line.dtr());
    EXPECT_TRUE(line.rts());
    EXPECT_EQ(device->modemStatus(bits), LineSignal::Done);
    EXPECT_EQ(bits, platform::kModemCarrier | platform::kModemCts);

    // From here on, signal calls return NotAvailable without changing the line. modemStatus then
    // sets the bits to 0.
    line.setLineSignalResult(LineSignal::NotAvailable);
    EXPECT_EQ(device->setDtr(false), LineSignal::NotAvailable);
    EXPECT_TRUE(line.dtr());  // unchanged
    EXPECT_EQ(device->modemStatus(bits), LineSignal::NotAvailable);
    EXPECT_EQ(bits, 0);

    line.setWriteFails(true);
    const uint8_t byte = 0x10;
    EXPECT_EQ(device->write(&byte, 1), -1);
    line.setSettingsFail(true);
    EXPECT_FALSE(device->setSettings(LineSettings{}));
    device->close();
    line.setOpenFails(true);
    EXPECT_FALSE(device->open("COM"));
    // The failed write was not recorded, and there were no writes before it, so the list is empty.
    EXPECT_TRUE(line.writes().empty());
}

}  // namespace
