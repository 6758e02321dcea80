// Runs one simulated meter on a new pseudo-terminal until interrupted. The
// first line printed is the device path for the library to open.
//
//   sim_meter [--address N] [--baud N] [--id DIGITS] [--records HEX] [--paced]
//             [--echo] [--delay MS] [--cut N] [--corrupt] [--from K] [--wakeup] [--com N]
//   sim_meter --product STEM [--baud N] [--paced] [--delay MS] [--com N] [--serial DIGITS]
//             [--plain [--defaults]]
//
// --product runs the meter of a sample product (configuration_suite/products,
// "COMPACT_19-45") with an identity of its own (8 digits derived from the
// product, or --serial) and its clock running from the computer's: a working
// product, its images from the .map defaults, answering every frame from its
// memory and applying the maker's settings. --plain runs the bare meter
// instead: the images filled with a byte pattern (from the .map defaults with
// --defaults) and one fixed answer to every REQ_UD2. --paced answers no sooner
// than the wire at the line's speed, --delay holds each answer MS ms before it
// starts; the product refuses the other options of the bare meter. --com maps
// that COM port to the pseudo-terminal in the registry of $OVIS_REGISTRY_DIR.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/sim/SimMeterOptions.h"
#include "tests/sim/SimProductMeter.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: sim_meter [--address N] [--baud N] [--id DIGITS] [--records HEX] [--paced]\n"
                 "                 [--echo] [--delay MS] [--cut N] [--corrupt] [--from K] [--wakeup] [--com N]\n"
                 "       sim_meter --product STEM [--baud N] [--paced] [--delay MS] [--com N] [--serial DIGITS]\n"
                 "                 [--plain [--defaults]]\n");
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

}  // namespace

int main(int argc, char** argv) {
    sim::MeterOptions options;
    try {
        options = sim::parseMeterOptions(std::vector<std::string>(argv + 1, argv + argc));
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
        const std::unique_ptr<sim::SimPeer> meter = sim::makeMeter(options, localClock());
        meter->start(pty.masterFd());
        if (options.comPort > 0) platform::setComPortPath(options.comPort, pty.slavePath());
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
