/*
 * Reports why a row fails, and reruns a row while only the machine's hold excuses its failure,
 * returning the last run for the caller to judge with kept() and verdict().
 */
#include "tests/common/LineRuns.h"

#include <iostream>

namespace ovtest {

std::string LineRun::verdict() const {
    if (!controlFault.empty()) return controlFault + (failed.empty() ? "" : "; failed: " + failed);
    if (excused()) return "the machine broke the line in every run (last: " + machineEvidence + "); failed: " + failed;
    if (failed.empty())
        return "the control wrote " + std::to_string(collisions) + " request(s) into an answer on a line the machine kept";
    return "requests failed on a line the machine kept: " + failed;
}

LineRun runExcusingOnlyTheMachine(const std::function<LineRun()>& run, int tries) {
    LineRun last;
    for (int i = 1;; ++i) {
        last = run();
        // A kept or unexcused run ends the loop at once; with tries 3, three excused runs in a row
        // return the third, still excused.
        if (!last.excused() || i == tries) break;
        std::cout << "Run excused: the machine broke the line (" << last.machineEvidence << "); failed: " << last.failed
                  << "; collisions: " << last.collisions << std::endl;
    }
    return last;
}

}  // namespace ovtest
