/*
 * Picks the time source for the library: a real clock on the standard steady and system clocks, or
 * a clock a test installs through an atomic pointer. Every shorthand goes through clock(), so
 * swapping the pointer redirects all later reads and sleeps.
 */
#include "platform/Clock.h"

#include <atomic>
#include <thread>

namespace platform {

namespace {

class RealClock : public Clock {
public:
    std::chrono::steady_clock::time_point steadyNow() override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point systemNow() override { return std::chrono::system_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        // Zero or negative durations return at once without a system call.
        if (duration.count() > 0) std::this_thread::sleep_for(duration);
    }
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 std::chrono::milliseconds duration, const std::function<bool()>& ready) override {
        // The predicate form rechecks `ready` after every wake, so spurious wake-ups don't end the
        // wait early.
        return condition.wait_for(lock, duration, ready);
    }
};

RealClock realClock;
std::atomic<Clock*> installedClock{nullptr};

}  // namespace

bool Clock::waitFor(std::condition_variable&, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds duration,
                    const std::function<bool()>& ready) {
    if (ready()) return true;
    // The lock is dropped while sleeping so other threads can change what `ready` looks at; it is
    // held again for the final check, as the caller expects.
    lock.unlock();
    sleepFor(duration);
    lock.lock();
    return ready();
}

Clock& clock() {
    // Acquire pairs with the release store in setClock, so a clock installed on another thread is
    // seen fully built.
    Clock* c = installedClock.load(std::memory_order_acquire);
    return c != nullptr ? *c : realClock;
}

void setClock(Clock* replacement) { installedClock.store(replacement, std::memory_order_release); }

void sleepMs(int64_t milliseconds) { clock().sleepFor(std::chrono::milliseconds(milliseconds)); }

std::chrono::steady_clock::time_point steadyNow() { return clock().steadyNow(); }

std::chrono::system_clock::time_point systemNow() { return clock().systemNow(); }

int64_t tickMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow().time_since_epoch()).count();
}

// Starts one day after the steady origin and at 2026-01-01 12:00:00 UTC.
ManualClock::ManualClock()
    : steady_(std::chrono::hours(24)),
      system_(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} + std::chrono::hours(12)) {}

std::chrono::steady_clock::time_point ManualClock::steadyNow() {
    std::lock_guard lock(mutex_);
    return steady_;
}

std::chrono::system_clock::time_point ManualClock::systemNow() {
    std::lock_guard lock(mutex_);
    return system_;
}

void ManualClock::sleepFor(std::chrono::milliseconds duration) {
    if (duration.count() > 0) advance(duration);
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    std::lock_guard lock(mutex_);
    steady_ += duration;
    system_ += duration;
}

void ManualClock::setSystemNow(std::chrono::system_clock::time_point now) {
    std::lock_guard lock(mutex_);
    system_ = now;
}

}  // namespace platform
