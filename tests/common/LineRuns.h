#pragma once
// Rows of tests against a paced simulated meter that answers late. Whether
// every request succeeds depends on both sides keeping a wire's times; a
// machine that holds a thread (a virtual machine can, even in the real-time
// class) breaks the line as no wire does: an answer in two, a repeat sent
// late into an answer. A run that missed a request is excused, and the row
// runs again, only when the peer saw such a hold; a request written into an
// answer without one is the control's fault, and so is a new request written
// into the meter's answer delay, hold or not.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace ovtest {

// The control's time-out between the bytes of an answer.
inline constexpr std::chrono::milliseconds kControlByteTimeout{20};

// One run of a row: the requests that should have succeeded and failed, the
// requests the control wrote into an answer that began while it listened,
// what the peer saw of the machine holding a side, and a new request the
// control wrote into the meter's answer delay, which no machine excuses
// (each empty when nothing).
struct LineRun {
    std::string failed;
    uint64_t collisions = 0;
    std::string machineEvidence;
    std::string controlFault;
    // Whether the run holds the row's promise, or is excused by the machine.
    bool kept() const {
        return failed.empty() && controlFault.empty() && (collisions == 0 || !machineEvidence.empty());
    }
    bool excused() const { return !kept() && controlFault.empty() && !machineEvidence.empty(); }
    // Why the row fails.
    std::string verdict() const;
};

// Runs the row until a run keeps its promise or one fails without the
// machine's excuse; `tries` runs at most. Prints each excused run. The last run.
LineRun runExcusingOnlyTheMachine(const std::function<LineRun()>& run, int tries = 3);

}  // namespace ovtest
