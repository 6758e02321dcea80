#pragma once
// Wall-clock timing shared by the suite's window benchmarks (their process is
// set up by TSuiteBenchProcess).
#include <algorithm>
#include <chrono>
#include <vector>

namespace suitebench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median time of `repeats` runs, in ms.
template <class F>
double Median(int repeats, F&& run) {
    std::vector<double> times;
    for (int k = 0; k < repeats; ++k) {
        const auto start = Clock::now();
        run();
        times.push_back(MsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace suitebench
