/*
 * Builds one fixture end to end: a pseudo-terminal whose slave path is registered as COM port 7, a
 * simulated meter running on its master end, and a TOrvexXImpl control whose direct connection to
 * that port is opened at 2400 baud. The destructor undoes this in reverse order: it ends the
 * connection, releases the control and then stops the meter, and pty, declared first, is destroyed
 * after the meter.
 */
#pragma once
// A control object over the simulated product meter on a pseudo-terminal that
// COM port 7 names, with the sample products as its map folder and the direct
// link open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "activex/OrvexXImpl.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimProductMeter.h"

namespace ovtest {

inline const std::string kSampleProducts = OV_SAMPLE_PRODUCTS_DIR;
constexpr int kControlPort = 7;

inline std::u16string U16(const std::string& utf8) { return std::filesystem::path(utf8).u16string(); }

class ControlBench {
public:
    explicit ControlBench(const sim::ProductMeterConfig& config = sim::sampleProduct(kSampleProducts, "COMPACT_19-45"),
                          const std::string& mapFolder = kSampleProducts)
        : meter(config), control(new TOrvexXImpl) {
        // Must come before CreateDirectConnection below, so that port 7 resolves to this
        // pseudo-terminal when the control opens it.
        platform::setComPortPath(kControlPort, pty.slavePath());
        meter.start(pty.masterFd());
        EXPECT_EQ(control->put_MapFolder(U16(mapFolder)), S_OK);
        TDirectConnection direct{};
        EXPECT_EQ(control->CreateDirectConnection(2400, kControlPort, &direct), S_OK);
        EXPECT_EQ(direct, DIRECTCONNECTION_OK);
    }
    ~ControlBench() {
        VARIANT_BOOL done = 0;
        control->TerminateDirectConnection(&done);
        control->Release();
        meter.stop();
    }
    ControlBench(const ControlBench&) = delete;
    ControlBench& operator=(const ControlBench&) = delete;

    TConnectStatus Connect() {
        TConnectStatus status{};
        EXPECT_EQ(control->Connect(254, &status), S_OK);
        return status;
    }

    PseudoTerminal pty;
    sim::SimProductMeter meter;
    TOrvexXImpl* control;
};

}  // namespace ovtest
