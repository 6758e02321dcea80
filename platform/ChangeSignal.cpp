/*
 * Counts notifications under a mutex so that a caller who read count() earlier can wait until any
 * notify has happened since, or the time-out.
 */
#include "platform/ChangeSignal.h"

#include "platform/Clock.h"

namespace platform {

uint64_t ChangeSignal::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void ChangeSignal::notify() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    changed_.notify_all();
}

bool ChangeSignal::waitForChange(uint64_t seen, int64_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Comparing with the seen count means a notify between count() and this call is not missed.
    return clock().waitFor(changed_, lock, std::chrono::milliseconds(timeoutMs), [&] { return count_ != seen; });
}

}  // namespace platform
