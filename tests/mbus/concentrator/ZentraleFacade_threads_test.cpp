// The concentrator driven through the facade: login, frames forwarded once the
// link kind says so, and the close that ends forwarding.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "mbus/BLVMBus.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/mbus/concentrator/ConcentratorRig.h"
#include "tests/sim/SimConcentrator.h"

namespace {

using sim::SimConcentrator;

// Polls the action result every millisecond while it reads busy or pending, and returns the first
// other value. There is no timeout, so a request that never leaves those states hangs the test.
int32_t WaitForActionEnd(const TBLVMBus& bus) {
    int32_t result = bus.GetActionResult();
    while (result == EVENTSTATUS_BUSY || result == EVENTSTATUS_PENDING) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        result = bus.GetActionResult();
    }
    return result;
}

// A refused start is reported with its request code, but the wait still runs and its result is
// returned.
int32_t RunRequest(TBLVMBus& bus, int32_t code) {
    EXPECT_TRUE(bus.SetActionEvent(code)) << code;
    return WaitForActionEnd(bus);
}

// A concentrator with one meter at address 7.
std::shared_ptr<SimConcentrator> concentratorWithAMeter() {
    sim::MeterConfig meter;
    meter.primaryAddress = 7;
    meter.identification = 0x12345678;
    return std::make_shared<SimConcentrator>(meter);
}

// Members are built in declaration order, so the clock and its scope come first and the simulated
// concentrator exists before the line that is built from it.
class ZentraleFacadeTest : public testing::Test {
protected:
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<SimConcentrator> concentrator = concentratorWithAMeter();
    ovtest::SimConcentratorLine line{concentrator};
};

TEST_F(ZentraleFacadeTest, FramesGoThroughTheConcentratorOnlyWhileTheLinkSaysSo) {
    TBLVMBus bus;
    // No port: neither a concentrator link nor a frame.
    EXPECT_FALSE(bus.SetConnectionKind(CONNECTION_ZENTRALE));
    EXPECT_FALSE(bus.MASTER_SendLongFrame("73", "5014"));

    ASSERT_EQ(bus.COM_OpenPort(), OPENPORT_SUCCESS);
    // An unknown kind value is refused even with the port open; the concentrator kind is accepted
    // only after open and login have both returned 0.
    EXPECT_FALSE(bus.SetConnectionKind(42));
    EXPECT_EQ(RunRequest(bus, EVENT_ZE_OPEN), 0);
    bus.Variables().s_LoginPassword = "1234";
    EXPECT_EQ(RunRequest(bus, EVENT_ZE_LOGIN), 0);
    ASSERT_TRUE(bus.SetConnectionKind(CONNECTION_ZENTRALE));

    bus.SetFrameAddress(7);
    const TDateTime when = 46049.5;
    // The command count taken here lets the check below require exactly one new command for the
    // date set.
    const size_t heard = concentrator->commands().size();
    ASSERT_TRUE(bus.SetMeterDateTime(when));
    EXPECT_EQ(WaitForActionEnd(bus), 0);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_ACK);
    ASSERT_EQ(concentrator->commands().size(), heard + 1);
    const std::string frame = "6809096873075104" "6D" + DateTimeToTypeFHex(when);
    // Only the start of the forwarded command and the first 16 hex digits of the meter frame are
    // compared, so the date bytes after them go unchecked.
    EXPECT_EQ(concentrator->commands().back().substr(0, 10), "1B1B1B160F");
    EXPECT_NE(concentrator->commands().back().find(frame.substr(0, 16)), std::string::npos);

    // A frame the builder refuses is not forwarded.
    EXPECT_FALSE(bus.ZENTRALE_SendLongFrame("7", "50"));

    // A close that returns 1 ends forwarding, and the same master frame is refused once more.
    EXPECT_EQ(RunRequest(bus, EVENT_ZE_CLOSE), 1);
    EXPECT_FALSE(bus.MASTER_SendLongFrame("73", "5014"));
}

}  // namespace
