#pragma once
// A test clock for exchanges with the simulated peers in real time.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace ovtest {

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

}  // namespace ovtest
