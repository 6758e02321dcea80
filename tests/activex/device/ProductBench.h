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
#include "tests/sim/SimProductMeter.h"

namespace ovtest {

inline const std::string kSampleProducts = OV_SAMPLE_PRODUCTS_DIR;

inline sim::ProductMeterConfig sampleProduct(const std::string& stem) {
    return sim::sampleProduct(kSampleProducts, stem);
}

// Every sleep is recorded and cut to at most a millisecond of real time (the
// port layer's settling pauses would otherwise dominate). With real time the
// clock reads the steady clock; with stepped time it stands still but for the
// sleeps, which move it by their whole length, so waits of seconds pass at once
// while the line still runs in real time.
class RecordingClock : public platform::Clock {
public:
    enum class Time { Real, Stepped };
    explicit RecordingClock(Time time = Time::Real) : time_(time), stepped_(std::chrono::steady_clock::now()) {}

    std::chrono::steady_clock::time_point steadyNow() override {
        if (time_ == Time::Real) return std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        return stepped_;
    }
    std::chrono::system_clock::time_point systemNow() override { return std::chrono::system_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(duration.count());
            stepped_ += duration;
        }
        std::this_thread::sleep_for(std::min(duration, std::chrono::milliseconds(1)));
    }
    // How many sleeps of that length were asked for since the last take.
    long takeCount(int64_t milliseconds) {
        std::lock_guard lock(mutex_);
        const long n = std::count(sleeps_.begin(), sleeps_.end(), milliseconds);
        sleeps_.clear();
        return n;
    }
    // The sleeps asked for since the last take, in order.
    std::vector<int64_t> takeSleeps() {
        std::lock_guard lock(mutex_);
        std::vector<int64_t> sleeps;
        sleeps.swap(sleeps_);
        return sleeps;
    }

private:
    const Time time_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point stepped_;
    std::vector<int64_t> sleeps_;
};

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
