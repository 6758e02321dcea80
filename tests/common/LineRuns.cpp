#include "tests/common/LineRuns.h"

namespace ovtest {

std::string LineRun::verdict() const {
    return keptWireTimes ? "requests failed: " + failed : "the line broke in every run; failed last: " + failed;
}

LineRun runUntilTheLineKeptTime(const std::function<LineRun()>& run, int tries) {
    LineRun last;
    for (int i = 0; i < tries; ++i) {
        last = run();
        if (last.failed.empty() || last.keptWireTimes) break;
    }
    return last;
}

}  // namespace ovtest
