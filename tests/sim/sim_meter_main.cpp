// Runs one simulated meter on a new pseudo-terminal until interrupted. The
// first line printed is the device path for the library to open.
//
//   sim_meter [--address N] [--baud N] [--id DIGITS] [--records HEX] [--paced]
//             [--echo] [--delay MS] [--cut N] [--corrupt] [--from K] [--wakeup]
//   sim_meter --product STEM [--baud N] [--com N] [--serial DIGITS] [--plain [--defaults]]
//
// --product runs the meter of a sample product (configuration_suite/products,
// "COMPACT_19-45") with an identity of its own (8 digits derived from the
// product, or --serial) and its clock running from the computer's: a working
// product, its images from the .map defaults, answering every frame from its
// memory and applying the maker's settings. --plain runs the bare meter
// instead: the images filled with a byte pattern (from the .map defaults with
// --defaults) and one fixed answer to every REQ_UD2. --com maps that COM port
// to the pseudo-terminal in the registry of $OVIS_REGISTRY_DIR.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimProductMeter.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: sim_meter [--address N] [--baud N] [--id DIGITS] [--records HEX] [--paced]\n"
                 "                 [--echo] [--delay MS] [--cut N] [--corrupt] [--from K] [--wakeup]\n"
                 "       sim_meter --product STEM [--baud N] [--com N] [--serial DIGITS] [--plain [--defaults]]\n");
    return 2;
}

// The computer's local time as M-Bus type F bytes.
sim::Bytes localClock() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return sim::typeFDate(t.tm_year + 1900, unsigned(t.tm_mon + 1), unsigned(t.tm_mday), unsigned(t.tm_hour),
                          unsigned(t.tm_min));
}

// 8 decimal digits as BCD.
uint32_t serialDigits(const std::string& digits) {
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("--serial takes up to 8 decimal digits");
    return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
}

}  // namespace

int main(int argc, char** argv) {
    sim::MeterConfig config;
    std::string product;
    int comPort = 0;
    bool mapDefaults = false;
    bool plain = false;
    std::optional<uint32_t> serial;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--address") config.primaryAddress = static_cast<uint8_t>(std::stoi(value()));
            else if (arg == "--baud") config.baudrate = std::stoi(value());
            else if (arg == "--id") config.identification = static_cast<uint32_t>(std::stoul(value(), nullptr, 16));
            else if (arg == "--records") config.records = sim::fromHex(value());
            else if (arg == "--paced") config.paced = true;
            else if (arg == "--echo") config.faults.echo = true;
            else if (arg == "--delay") config.faults.answerDelayMs = std::stoi(value());
            else if (arg == "--cut") config.faults.cutAnswerAfter = std::stoi(value());
            else if (arg == "--corrupt") config.faults.corruptChecksum = true;
            else if (arg == "--from") config.faults.answerFromAttempt = std::stoi(value());
            else if (arg == "--wakeup") config.faults.needsWakeUp = true;
            else if (arg == "--product") product = value();
            else if (arg == "--com") comPort = std::stoi(value());
            else if (arg == "--defaults") mapDefaults = true;
            else if (arg == "--plain") plain = true;
            else if (arg == "--serial") serial = serialDigits(value());
            else return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_meter: %s\n", e.what());
        return usage();
    }

    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        ovtest::PseudoTerminal pty;
        std::unique_ptr<sim::SimPeer> meter;
        if (product.empty()) {
            meter = std::make_unique<sim::SimMeter>(config);
        } else {
            sim::ProductMeterConfig productConfig = sim::workingSampleProduct(OV_SAMPLE_PRODUCTS_DIR, product, localClock());
            productConfig.baudrate = config.baudrate;
            if (plain) {
                productConfig.working = false;
                productConfig.mapDefaults = mapDefaults;
            }
            if (serial) productConfig.serialNumber = *serial;
            meter = std::make_unique<sim::SimProductMeter>(productConfig);
        }
        meter->start(pty.masterFd());
        if (comPort > 0) platform::setComPortPath(comPort, pty.slavePath());
        std::printf("%s\n", pty.slavePath().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        meter->stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_meter: %s\n", e.what());
        return 1;
    }
    return 0;
}
