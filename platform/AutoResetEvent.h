#pragma once
// An event that releases one waiter and then resets itself.
#include <condition_variable>
#include <mutex>

namespace platform {

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void set();
    void reset();
    // Waits until set (then resets) or until the time-out; timeoutMs < 0 waits
    // forever. Returns true when the event was set.
    bool wait(int timeoutMs);

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

}  // namespace platform
