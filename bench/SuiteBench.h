#pragma once
// What the suite's window benchmarks share: wall-clock timing and a run in
// scratch program and registry folders, offscreen.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "tests/common/TempFolder.h"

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

// Runs run(argc, argv) with a fresh program folder and registry, offscreen;
// its result.
inline int RunInScratchFolders(int argc, char** argv, int (*run)(int, char**)) {
    ovtest::TempFolder program("ovis-bench-program-");
    ovtest::TempFolder registry("ovis-bench-registry-");
    setenv("OVIS_PROGRAM_DIR", program.path().c_str(), 1);
    setenv("OVIS_REGISTRY_DIR", registry.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return run(argc, argv);
}

}  // namespace suitebench
