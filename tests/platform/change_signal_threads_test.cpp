// The change signal: a waiter wakes when the count moves on, and a look
// before the wait never misses a change published after it.
#include "platform/ChangeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"

namespace {

TEST(ChangeSignalTest, AWaiterWakesWhenNotifiedLongBeforeItsTimeout) {
    platform::ChangeSignal signal;
    std::atomic<int> state{0};
    std::thread publisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = 1;
        signal.notify();
    });
    // Ten minutes of time-out: only the notification ends this wait in time.
    for (;;) {
        const uint64_t seen = signal.count();
        if (state == 1) break;
        ASSERT_TRUE(signal.waitForChange(seen, 600000));
    }
    publisher.join();
    EXPECT_EQ(signal.count(), 1u);
}

TEST(ChangeSignalTest, AChangeAlreadyCountedEndsTheWaitAtOnceAndTimeoutsRunOnTheClockInForce) {
    platform::ManualClock clock;
    const platform::ScopedClock scoped(clock);
    platform::ChangeSignal signal;
    const auto start = clock.steadyNow();
    EXPECT_FALSE(signal.waitForChange(signal.count(), 20));
    EXPECT_EQ(clock.steadyNow() - start, std::chrono::milliseconds(20));
    const uint64_t seen = signal.count();
    signal.notify();
    EXPECT_TRUE(signal.waitForChange(seen, 20));
    EXPECT_EQ(clock.steadyNow() - start, std::chrono::milliseconds(20));
}

}  // namespace
