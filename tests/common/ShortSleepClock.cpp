/*
 * Reads the real clocks, but records every sleep that is asked for and sleeps at most 1 ms of real
 * time, so a test can count pauses without waiting for them.
 */
#include "tests/common/ShortSleepClock.h"

#include <algorithm>
#include <thread>

namespace ovtest {

std::chrono::steady_clock::time_point ShortSleepClock::steadyNow() { return std::chrono::steady_clock::now(); }

std::chrono::system_clock::time_point ShortSleepClock::systemNow() { return std::chrono::system_clock::now(); }

void ShortSleepClock::sleepFor(std::chrono::milliseconds duration) {
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(duration.count());
    }
    std::this_thread::sleep_for(std::min(duration, std::chrono::milliseconds(1)));
}

long ShortSleepClock::takeCount(int64_t milliseconds) {
    std::lock_guard lock(mutex_);
    // Counting also empties the record, so a later call for another length finds nothing.
    const long n = std::count(sleeps_.begin(), sleeps_.end(), milliseconds);
    sleeps_.clear();
    return n;
}

}  // namespace ovtest
