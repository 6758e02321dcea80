#pragma once
// A simulated product meter on a pseudo-terminal and a device object with a
// direct link to it, the sample product files as its map folder, under a
// clock that records every sleep.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "activex/device/Orvex.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/RecordingClock.h"
#include "tests/sim/SimProductMeter.h"

namespace ovtest {

inline const std::string kSampleProducts = OV_SAMPLE_PRODUCTS_DIR;

inline sim::ProductMeterConfig sampleProduct(const std::string& stem) {
    return sim::sampleProduct(kSampleProducts, stem);
}

class ProductBench {
public:
    static constexpr int kPort = 7;

    explicit ProductBench(const sim::ProductMeterConfig& config, int linkSpeed = 2400,
                          RecordingClock::Time time = RecordingClock::Time::Real)
        : clock(time), meter(config) {
        platform::setComPortPath(kPort, pty.slavePath());
        meter.start(pty.masterFd());
        orvex.SetMapFolder(kSampleProducts);
        EXPECT_EQ(orvex.CreateDirectConnection(linkSpeed, kPort), DIRECTCONNECTION_OK);
    }
    ~ProductBench() {
        orvex.TerminateDirectConnection();
        meter.stop();
    }

    RecordingClock clock;
    platform::ScopedClock scopedClock{clock};
    PseudoTerminal pty;
    sim::SimProductMeter meter;
    TOrvex orvex;
};

}  // namespace ovtest
