#pragma once
// Base of the M-Bus layer fixtures: the serial and M-Bus layers on a scripted
// line opened at 2400 bit/s, under a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "tests/common/ScriptedSerialDevice.h"

namespace ovtest {

class MBusTestRig : public testing::Test {
protected:
    void SetUp() override {
        v_.s_Baudrate = 2400;
        ASSERT_EQ(comm_.OpenPort(), OPENPORT_SUCCESS);
        ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
        line().clearWrites();
    }

    ScriptedSerialLine& line() { return serial_.line(); }

    // Every write on the line so far, as hexadecimal text.
    std::vector<std::string> writtenHex() const {
        std::vector<std::string> texts;
        for (const ScriptedWrite& write : serial_.sharedLine()->writes()) texts.push_back(write.hex());
        return texts;
    }

    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    ScopedScriptedSerial serial_;
    TVariables v_;
    TBlvMBus_CommLayer comm_{&v_};
    TBlvMBus_MBusLayer layer_{&v_, &comm_};
};

}  // namespace ovtest
