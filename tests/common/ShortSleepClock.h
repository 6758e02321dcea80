#pragma once
// Real time, but every sleep is cut to at most a millisecond (the port
// layer's settling pauses and the waits' polling would otherwise dominate),
// and recorded.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Clock.h"

namespace ovtest {

class ShortSleepClock : public platform::Clock {
public:
    std::chrono::steady_clock::time_point steadyNow() override;
    std::chrono::system_clock::time_point systemNow() override;
    void sleepFor(std::chrono::milliseconds duration) override;
    // How many sleeps of that length were asked for since the last call.
    long takeCount(int64_t milliseconds);

private:
    std::mutex mutex_;
    std::vector<int64_t> sleeps_;
};

}  // namespace ovtest
