/*
 * Checks how COM port numbers map to device paths. Without a stored mapping, port n becomes the
 * USB adapter numbered n minus one. setComPortPath stores an override as a registry string named
 * after the port, and an empty path deletes it. A mapped path opens like any serial device.
 */
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"

namespace {

TEST(ComPortPath, DefaultsToUsbAdapterNumberedFromZero) {
    EXPECT_EQ(platform::comPortPath(1), "/dev/ttyUSB0");
    EXPECT_EQ(platform::comPortPath(12), "/dev/ttyUSB11");
}

TEST(ComPortPath, RegistryValueMapsThePort) {
    platform::setComPortPath(3, "/dev/ttyS0");
    EXPECT_EQ(platform::comPortPath(3), "/dev/ttyS0");
    EXPECT_EQ(platform::comPortPath(4), "/dev/ttyUSB3");

    platform::Registry reg(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(reg.openKey("\\Software\\Belvion\\SerialPorts", false));
    std::string stored;
    ASSERT_EQ(reg.readString("COM3", stored), platform::RegistryRead::Ok);
    EXPECT_EQ(stored, "/dev/ttyS0");

    platform::setComPortPath(3, "");  // removes the mapping
    // With the override removed, port 3 falls back to the default and gets adapter index 2.
    EXPECT_EQ(platform::comPortPath(3), "/dev/ttyUSB2");
    EXPECT_FALSE(reg.valueExists("COM3"));
}

TEST(ComPortPath, MappedPortOpensThePseudoTerminal) {
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(7, pty.slavePath());
    auto device = platform::createSerialDevice();
    ASSERT_TRUE(device->open(platform::comPortPath(7)));
    const uint8_t byte = 0xE5;
    EXPECT_EQ(device->write(&byte, 1), 1);
    EXPECT_EQ(pty.readMasterExactly(1, 5000), std::vector<uint8_t>{0xE5});
    platform::setComPortPath(7, "");
}

}  // namespace
