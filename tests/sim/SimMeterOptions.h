#pragma once
// The options of the sim_meter program (sim_meter_main.cpp) and the meter
// they describe.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimPeer.h"

namespace sim {

struct MeterOptions {
    MeterConfig config;   // the bare meter; the product takes its speed, pacing and delay
    std::string product;  // the sample product's stem; empty: the bare meter
    int comPort = 0;      // 0: no COM port mapped
    bool plain = false;
    bool mapDefaults = false;
    std::optional<uint32_t> serial;
};

// The options after the program's name. Throws std::invalid_argument naming
// the option at fault: unknown, without its value, or one the chosen meter
// does not apply.
MeterOptions parseMeterOptions(const std::vector<std::string>& args);

// The meter of the options, not started; a working product's clock starts at
// `clockStart` (type F).
std::unique_ptr<SimPeer> makeMeter(const MeterOptions& options, const Bytes& clockStart);

}  // namespace sim
