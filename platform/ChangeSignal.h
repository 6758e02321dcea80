#pragma once
// A count of published changes that other threads can sleep on. A waiter
// notes the count, looks at the state it waits for and, when that is not
// there yet, waits for the count to move on; a publisher stores the state,
// then notifies. So a change published after the look is never missed.
#include <cstdint>
#include <condition_variable>
#include <mutex>

namespace platform {

class ChangeSignal {
public:
    uint64_t count() const;
    void notify();
    // True once the count differs from `seen`; false after the time-out,
    // measured on the clock in force.
    bool waitForChange(uint64_t seen, int64_t timeoutMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
};

}  // namespace platform
