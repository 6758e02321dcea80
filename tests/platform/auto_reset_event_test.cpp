/*
 * Checks the auto-reset event: a set is latched until one wait consumes it, repeated sets do not
 * accumulate, reset discards a latched set, a timed wait returns false when it runs out, and a
 * time-out of -1 waits without limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/AutoResetEvent.h"

namespace {

TEST(AutoResetEvent, SetBeforeWaitIsKeptAndConsumedOnce) {
    platform::AutoResetEvent event;
    event.set();
    event.set();  // a second set before the wait is not counted
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
}

TEST(AutoResetEvent, WaitTimesOutWhenNotSet) {
    platform::AutoResetEvent event;
    EXPECT_FALSE(event.wait(20));
}

TEST(AutoResetEvent, ResetDropsPendingSet) {
    platform::AutoResetEvent event;
    event.set();
    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(AutoResetEvent, WaitForeverReturnsWhenSetFromAnotherThread) {
    platform::AutoResetEvent event;
    std::thread setter([&] { event.set(); });
    EXPECT_TRUE(event.wait(-1));
    setter.join();
}

TEST(AutoResetEvent, EachSetReleasesOneWaiter) {
    platform::AutoResetEvent event;
    platform::AutoResetEvent released;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.wait(-1)) ++woken;
            released.set();
        });
    for (int expected = 1; expected <= 3; ++expected) {
        event.set();
        // Waiting on released after each set means the count is checked before the next set, so
        // woken must equal the number of sets so far, one waiter per set.
        ASSERT_TRUE(released.wait(10'000));
        EXPECT_EQ(woken.load(), expected);
    }
    for (auto& t : waiters) t.join();
}

}  // namespace
