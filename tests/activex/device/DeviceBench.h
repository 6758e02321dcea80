#pragma once
// A simulated product meter on a pseudo-terminal and a device object with a
// direct link to it; sleeps are cut short and recorded.
#include <gtest/gtest.h>

#include <string>

#include "activex/device/Orvex.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/ShortSleepClock.h"
#include "tests/sim/SimProductMeter.h"

namespace ovtest {

class DeviceBench {
public:
    static constexpr int kPort = 7;

    DeviceBench(const sim::ProductMeterConfig& config, const std::string& mapFolder, int linkSpeed = 2400)
        : meter(config) {
        platform::setComPortPath(kPort, pty.slavePath());
        meter.start(pty.masterFd());
        orvex.SetMapFolder(mapFolder);
        EXPECT_EQ(orvex.CreateDirectConnection(linkSpeed, kPort), DIRECTCONNECTION_OK);
    }
    ~DeviceBench() {
        orvex.TerminateDirectConnection();
        meter.stop();
    }

    ShortSleepClock clock;
    platform::ScopedClock scopedClock{clock};
    PseudoTerminal pty;
    sim::SimProductMeter meter;
    TOrvex orvex;
};

}  // namespace ovtest
