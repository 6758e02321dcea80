/*
 * Tests TermiosSerialDevice over a pseudo-terminal. The device opens the slave path, and the test
 * reads the master side's baud rate and bytes to see what reached the line. Covers exclusive
 * opening, refusal of paths that are not terminals, a closed device refusing everything, settings
 * mapping and validation, raw transfer both ways, read timeouts, purge, modem lines the pty lacks,
 * and baud rate to speed_t mapping.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "platform/SerialDevice.h"
#include "platform/TermiosSerialDevice.h"
#include "tests/common/PseudoTerminal.h"

namespace {

using platform::LineSettings;
using platform::LineSignal;
using platform::SerialDevice;

class TermiosOverPty : public testing::Test {
protected:
    ovtest::PseudoTerminal pty;
    // Each test gets a fresh pty and a device that is not yet open.
    std::unique_ptr<SerialDevice> device = platform::createTermiosDevice();
};

TEST_F(TermiosOverPty, OpenIsExclusiveUntilClosed) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->path(), pty.slavePath());

    auto second = platform::createTermiosDevice();
    // The second open fails while the first holds the port, and succeeds once it is closed.
    EXPECT_FALSE(second->open(pty.slavePath()));
    EXPECT_FALSE(second->isOpen());

    device->close();
    EXPECT_FALSE(device->isOpen());
    EXPECT_TRUE(second->open(pty.slavePath()));
}

TEST_F(TermiosOverPty, OpenFailsOnMissingPathOrNonTerminal) {
    EXPECT_FALSE(device->open("/dev/ovis-no-such-port"));
    const std::string file = testing::TempDir() + "/ovis-not-a-tty";
    std::ofstream(file) << "x";
    // A regular file opens at file level but is not a terminal, so open fails and the device stays
    // closed.
    EXPECT_FALSE(device->open(file));
    EXPECT_FALSE(device->isOpen());
}

TEST_F(TermiosOverPty, ClosedDeviceRefusesEverything) {
    LineSettings s;
    uint8_t byte = 0;
    int bits = 0;
    EXPECT_FALSE(device->getSettings(s));
    EXPECT_FALSE(device->setSettings(s));
    EXPECT_FALSE(device->setReadTimeout(10));
    // A closed device returns -1 for read and write, and Failed rather than NotAvailable for line
    // signals.
    EXPECT_EQ(device->read(&byte, 1), -1);
    EXPECT_EQ(device->write(&byte, 1), -1);
    EXPECT_FALSE(device->purge());
    EXPECT_FALSE(device->clearErrors());
    EXPECT_FALSE(device->clearBreak());
    EXPECT_EQ(device->setDtr(true), LineSignal::Failed);
    EXPECT_EQ(device->modemStatus(bits), LineSignal::Failed);
}

TEST_F(TermiosOverPty, SettingsRoundTripAndReachTheMasterSide) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    struct Case { int baudrate, stopBits, expectedStopBits; };
    // termios has one stop-bit flag, so 1 reads back as 2 while 0 and 2 come back unchanged.
    // 4000000 is the highest rate tested.
    const Case cases[] = {{300, 0, 0}, {2400, 2, 2}, {9600, 1, 2}, {38400, 0, 0}, {115200, 2, 2}, {4000000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baudrate);
        LineSettings wanted;
        wanted.baudrate = c.baudrate;
        wanted.stopBits = c.stopBits;
        ASSERT_TRUE(device->setSettings(wanted));
        LineSettings got;
        ASSERT_TRUE(device->getSettings(got));
        EXPECT_EQ(got.baudrate, c.baudrate);
        EXPECT_EQ(got.stopBits, c.expectedStopBits);
        // The master reports the same rate, so the setting reached the terminal and was not only
        // stored in the object.
        EXPECT_EQ(pty.masterBaudrate(), c.baudrate);
    }
}

TEST_F(TermiosOverPty, ParityAndDataBitsAreAcceptedThoughThePtyDropsThem) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    // All five parity codes are accepted, though the pty does not keep them.
    for (int parity = 0; parity <= 4; ++parity) {
        SCOPED_TRACE(parity);
        LineSettings wanted;
        wanted.baudrate = 2400;
        wanted.parity = parity;
        wanted.dataBits = 7;
        EXPECT_TRUE(device->setSettings(wanted));
        LineSettings got;
        ASSERT_TRUE(device->getSettings(got));
        EXPECT_EQ(got.baudrate, 2400);
        // The pseudo-terminal driver forces 8 bits without parity.
        EXPECT_EQ(got.parity, 0);
        EXPECT_EQ(got.dataBits, 8);
    }
}

TEST_F(TermiosOverPty, SameSettingsWithParityCanBeAppliedAgain) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    LineSettings wanted;
    wanted.baudrate = 2400;
    wanted.parity = 2;
    EXPECT_TRUE(device->setSettings(wanted));
    // Applying the same settings again, and again with 7 data bits, still succeeds even though the
    // pty changes parity and data bits.
    EXPECT_TRUE(device->setSettings(wanted));
    wanted.dataBits = 7;
    EXPECT_TRUE(device->setSettings(wanted));
}

TEST_F(TermiosOverPty, SettingsWithoutTermiosCodeAreRefused) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    LineSettings good;
    good.baudrate = 2400;
    ASSERT_TRUE(device->setSettings(good));
    struct Case { const char* what; LineSettings settings; };
    std::vector<Case> cases;
    // Rejected rates are 0, a negative rate, rates without a termios constant (2401 and 14400),
    // and 5000000, which is above the top rate tested. Data bits 4 and 9, parity 5 and stop bits 3
    // are also out of range.
    for (int rate : {0, -9600, 2401, 14400, 5000000}) {
        LineSettings s;
        s.baudrate = rate;
        cases.push_back({"baud rate", s});
    }
    for (int bits : {4, 9}) {
        LineSettings s;
        s.dataBits = bits;
        cases.push_back({"data bits", s});
    }
    LineSettings badParity;
    badParity.parity = 5;
    cases.push_back({"parity", badParity});
    LineSettings badStop;
    badStop.stopBits = 3;
    cases.push_back({"stop bits", badStop});
    // Each refusal must leave the line at the 2400 baud set before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(device->setSettings(c.settings));
        EXPECT_EQ(pty.masterBaudrate(), 2400);  // unchanged
    }
}

TEST_F(TermiosOverPty, BytesFlowBothWays) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    ASSERT_TRUE(device->setReadTimeout(5000));
    // Includes NUL, 0xFF, CR, LF, and XON and XOFF (0x11 and 0x13). A terminal that translates
    // characters or uses software flow control would change or drop these.
    const std::vector<uint8_t> request = {0x10, 0x7B, 0xFE, 0x79, 0x16, 0x00, 0xFF, 0x0A, 0x0D, 0x11, 0x13};
    EXPECT_EQ(device->write(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    EXPECT_EQ(pty.readMasterExactly(request.size(), 5000), request);  // raw: no translation, no flow control

    const std::vector<uint8_t> answer = {0xE5, 0x03, 0x0D, 0x0A, 0x7F, 0x1B};
    pty.writeMaster(answer);
    std::vector<uint8_t> got;
    uint8_t buffer[16];
    // The pty may deliver the answer in pieces, so reads continue until all six bytes arrive. Each
    // read must return data within the 5000 ms timeout.
    while (got.size() < answer.size()) {
        const int n = device->read(buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, answer);

    // One-byte reads take one byte at a time.
    pty.writeMaster({0x01, 0x02});
    // A one-byte read returns just one byte while two are waiting.
    ASSERT_EQ(device->read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0x01);
    ASSERT_EQ(device->read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 0x02);
}

TEST_F(TermiosOverPty, ReadOnSilentLineReturnsZero) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    ASSERT_TRUE(device->setReadTimeout(20));
    uint8_t byte = 0;
    EXPECT_EQ(device->read(&byte, 1), 0);
    // A negative timeout is refused.
    EXPECT_FALSE(device->setReadTimeout(-1));
}

TEST_F(TermiosOverPty, PurgeDropsReceivedBytes) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    ASSERT_TRUE(device->setReadTimeout(5000));
    pty.writeMaster({0xBB, 0xCC});
    uint8_t byte = 0;
    ASSERT_EQ(device->read(&byte, 1), 1);  // both bytes have arrived now
    EXPECT_EQ(byte, 0xBB);
    // Drops the 0xCC still buffered, so the following short-timeout read finds nothing.
    EXPECT_TRUE(device->purge());
    ASSERT_TRUE(device->setReadTimeout(20));
    EXPECT_EQ(device->read(&byte, 1), 0);
}

TEST_F(TermiosOverPty, ModemLinesAreNotAvailableButErrorsAndBreakClear) {
    ASSERT_TRUE(device->open(pty.slavePath()));
    int bits = -1;
    // A pty has no modem lines, so signal calls report NotAvailable and the status bits are
    // cleared to 0.
    EXPECT_EQ(device->setDtr(true), LineSignal::NotAvailable);
    EXPECT_EQ(device->setRts(false), LineSignal::NotAvailable);
    EXPECT_EQ(device->modemStatus(bits), LineSignal::NotAvailable);
    EXPECT_EQ(bits, 0);
    EXPECT_TRUE(device->clearErrors());
    EXPECT_TRUE(device->clearBreak());
    // DTR and RTS in the settings do not make them fail either.
    LineSettings s;
    s.dtr = true;
    s.rts = true;
    EXPECT_TRUE(device->setSettings(s));
}

TEST(TermiosSpeeds, MapBothWays) {
    for (int rate : {50, 300, 2400, 9600, 38400, 115200, 921600, 4000000}) {
        speed_t speed = B0;
        // Each listed rate maps to a speed_t and back to the same number. 14400 has no constant,
        // and B0 maps to 0.
        ASSERT_TRUE(platform::baudrateToSpeed(rate, speed)) << rate;
        EXPECT_EQ(platform::speedToBaudrate(speed), rate);
    }
    speed_t speed = B0;
    EXPECT_FALSE(platform::baudrateToSpeed(14400, speed));
    EXPECT_EQ(platform::speedToBaudrate(B0), 0);
}

}  // namespace
