#include "tests/common/LineRuns.h"

#include <iostream>

namespace ovtest {

std::string LineRun::verdict() const {
    return keptWireTimes ? "requests failed: " + failed : "the line broke in every run; failed last: " + failed;
}

LineRun runUntilTheLineKeptTime(const std::function<LineRun()>& run, int tries) {
    LineRun last;
    for (int i = 1;; ++i) {
        last = run();
        if (last.failed.empty() || last.keptWireTimes || i == tries) break;
        std::cout << "The machine broke the line (" << last.failed << "): the row runs again" << std::endl;
    }
    return last;
}

}  // namespace ovtest
