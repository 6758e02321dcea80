#pragma once
// Several simulated meters on one M-Bus behind a scripted line. Every frame
// the master writes reaches every meter at the line's speed; the meters that
// answer do so at the same moment, and their answers merge as on the wire,
// where a 0 bit (space) of one meter overrides a 1 bit (mark) of another: the
// master reads the byte-wise AND of the answers, the longer one's tail
// unchanged. Equal answers (two E5) merge into one; different ones into a
// corrupted answer. The meters are never started on a line of their own.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "tests/common/ScriptedSerialDevice.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"

namespace sim {

class SimBus {
public:
    SimBus() = default;
    SimBus(const SimBus&) = delete;
    SimBus& operator=(const SimBus&) = delete;

    SimMeter& addMeter(MeterConfig config);
    SimMeter& addMeter(std::unique_ptr<SimMeter> meter);
    SimMeter& meter(size_t index) { return *meters_.at(index); }

    // Answers the writes of `line` (which must not outlive the bus).
    void attach(ovtest::ScriptedSerialLine& line);
    // Bytes the master sent at `lineBaud`; returns what comes back on the bus.
    Bytes transmit(const Bytes& bytes, int lineBaud);

    // Valid frames the master sent, and how many of them more than one meter answered.
    std::vector<Bytes> frames() const;
    int collisions() const;

    // The wire's merge of answers sent at the same moment.
    static Bytes merge(const std::vector<Bytes>& answers);

private:
    std::vector<std::unique_ptr<SimMeter>> meters_;
    mutable std::mutex mutex_;
    FrameReader reader_;
    std::vector<Bytes> frames_;
    int collisions_ = 0;
};

}  // namespace sim
