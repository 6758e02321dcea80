/*
 * Implements the self-resetting event: set raises the flag under the mutex and wakes one waiter,
 * and a successful wait clears it, so several sets before a wait release only one.
 */
#include "platform/AutoResetEvent.h"

#include <chrono>

namespace platform {

void AutoResetEvent::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    signalled_.notify_one();
}

void AutoResetEvent::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool AutoResetEvent::wait(int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0) {
        signalled_.wait(lock, [this] { return set_; });
    } else if (!signalled_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; })) {
        return false;
    }
    // Clearing the flag here is the automatic reset; a set with no waiter stays pending until the
    // next wait.
    set_ = false;
    return true;
}

}  // namespace platform
