#pragma once
// Rows of tests against a paced simulated meter that answers late. Whether
// every request succeeds depends on both sides keeping a wire's times; a
// machine that holds a thread past the control's byte time-out breaks the
// line as no wire does (an answer in two, a repeat sent into an answer), so
// such a run may miss a request, and the row runs again.
#include <chrono>
#include <functional>
#include <string>

namespace ovtest {

// The control's time-out between the bytes of an answer.
inline constexpr std::chrono::milliseconds kControlByteTimeout{20};

// One run of a row: the requests that should have succeeded and failed, and
// whether the line kept a wire's times.
struct LineRun {
    std::string failed;
    bool keptWireTimes = true;
    // Why the row fails, when `failed` is not empty.
    std::string verdict() const;
};

// Runs the row until no request that should succeed failed, or one failed on
// a line that kept a wire's times; `tries` runs at most. The last run.
LineRun runUntilTheLineKeptTime(const std::function<LineRun()>& run, int tries = 3);

}  // namespace ovtest
