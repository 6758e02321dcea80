/*
 * Exercises the manual clock, whose steady and system times move only through sleeps and explicit
 * advances. It also covers the scoped installer, which makes that clock the one behind tickMs,
 * sleepMs, steadyNow and systemNow and puts the previous clock back when the scope ends.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace {

using namespace std::chrono;

TEST(ManualClock, StartsAtFixedTimesAndSleepsMoveBothClocks) {
    platform::ManualClock manual;
    EXPECT_EQ(manual.systemNow(), sys_days{year{2026} / 1 / 1} + hours{12});
    const auto steadyStart = manual.steadyNow();
    const auto systemStart = manual.systemNow();

    manual.sleepFor(milliseconds(5000));
    manual.advance(milliseconds(250));
    manual.sleepFor(milliseconds(-10));  // a negative sleep does nothing

    // 5000 ms of sleep plus 250 ms of advance give 5250 ms, the negative sleep adds nothing, and
    // both clocks move by the same amount.
    EXPECT_EQ(manual.steadyNow() - steadyStart, milliseconds(5250));
    EXPECT_EQ(manual.systemNow() - systemStart, milliseconds(5250));
}

TEST(ManualClock, SetSystemNowLeavesSteadyClock) {
    platform::ManualClock manual;
    const auto steadyStart = manual.steadyNow();
    const auto later = sys_days{year{2030} / 6 / 15};
    manual.setSystemNow(later);
    EXPECT_EQ(manual.systemNow(), later);
    EXPECT_EQ(manual.steadyNow(), steadyStart);
}

TEST(ScopedClock, InstallsManualClockAndRestoresRealOne) {
    platform::Clock* real = &platform::clock();
    platform::ManualClock manual;
    {
        platform::ScopedClock scope(manual);
        EXPECT_EQ(&platform::clock(), &manual);
        const int64_t start = platform::tickMs();
        const auto systemStart = platform::systemNow();
        platform::sleepMs(60'000);  // a minute, at no cost
        EXPECT_EQ(platform::tickMs() - start, 60'000);
        EXPECT_EQ(platform::steadyNow(), manual.steadyNow());
        EXPECT_EQ(platform::systemNow() - systemStart, minutes(1));
    }
    EXPECT_EQ(&platform::clock(), real);
    // Once the scope has ended the real clock is back, so its system time no longer matches the
    // manual clock's fixed one.
    EXPECT_NE(platform::systemNow(), manual.systemNow());
}

TEST(ManualClock, SleepsFromSeveralThreadsAllCount) {
    platform::ManualClock manual;
    const auto start = manual.steadyNow();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) manual.sleepFor(milliseconds(10));
        });
    for (auto& t : threads) t.join();
    // Four threads each making 100 sleeps of 10 ms give 4000 ms, so no concurrent sleep is lost.
    EXPECT_EQ(manual.steadyNow() - start, milliseconds(4000));
}

}  // namespace
