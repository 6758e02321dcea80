#pragma once
// Time source and sleep of the whole library. Tests install a manual clock so
// that waits of seconds cost nothing.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point steadyNow() = 0;
    virtual std::chrono::system_clock::time_point systemNow() = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    // Waits on `condition` (with `lock` held) until `ready` holds or the
    // duration has passed; true when ready. The real clock wakes as soon as
    // the condition is notified; any other clock looks, sleeps the whole
    // duration on itself and looks again.
    virtual bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                         std::chrono::milliseconds duration, const std::function<bool()>& ready);
};

// The clock in force: the real one unless a test installed another.
Clock& clock();
// Installs `replacement` (not owned); nullptr restores the real clock.
void setClock(Clock* replacement);

// Shorthands on the clock in force.
void sleepMs(int64_t milliseconds);
std::chrono::steady_clock::time_point steadyNow();
std::chrono::system_clock::time_point systemNow();
// Milliseconds on the steady clock since an arbitrary origin.
int64_t tickMs();

// A clock that stands still until told to move; sleeping moves it at once.
// It starts one day after the steady clock's origin and at 2026-01-01
// 12:00:00 UTC.
class ManualClock : public Clock {
public:
    ManualClock();
    std::chrono::steady_clock::time_point steadyNow() override;
    std::chrono::system_clock::time_point systemNow() override;
    void sleepFor(std::chrono::milliseconds duration) override;
    void advance(std::chrono::milliseconds duration);
    void setSystemNow(std::chrono::system_clock::time_point now);

private:
    std::mutex mutex_;
    std::chrono::steady_clock::time_point steady_;
    std::chrono::system_clock::time_point system_;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
