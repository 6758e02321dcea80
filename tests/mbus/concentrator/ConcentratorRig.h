#pragma once
// The library's layers for concentrator tests and a simulated concentrator
// as their serial line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "mbus/concentrator/YModem.h"
#include "mbus/concentrator/Zentrale.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "tests/sim/SimConcentrator.h"

namespace ovtest {

// The layers on one line, under a manual clock; monitor traces are kept.
struct ConcentratorRig {
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    TVariables v;
    TBlvMBus_CommLayer comm{&v};
    TBlvMBus_MBusLayer mbus{&v, &comm};
    TBlvMBus_YModem ymodem{&v, &comm};
    TBlvMBus_Zentrale z{&v, &comm, &mbus, &ymodem};
    std::vector<std::string> traces;

    ConcentratorRig() {
        z.SetMonitorSink([this](const std::string& t) { traces.push_back(t); });
    }
    void open() { ASSERT_EQ(comm.OpenPort(), OPENPORT_SUCCESS); }
};

// A simulated concentrator as the serial line, for a scope.
struct SimConcentratorLine {
    std::shared_ptr<sim::SimConcentrator> sim;
    explicit SimConcentratorLine(std::shared_ptr<sim::SimConcentrator> s = std::make_shared<sim::SimConcentrator>())
        : sim(std::move(s)) {
        platform::setSerialDeviceFactory(sim::SimConcentrator::factory(sim));
    }
    ~SimConcentratorLine() { platform::setSerialDeviceFactory(nullptr); }
    SimConcentratorLine(const SimConcentratorLine&) = delete;
    SimConcentratorLine& operator=(const SimConcentratorLine&) = delete;
};

}  // namespace ovtest
