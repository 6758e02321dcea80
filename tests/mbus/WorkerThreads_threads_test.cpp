// Worker threads and request hand-over, with stub operations in place of the
// layers.
#include "mbus/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "mbus/AdvLogging.h"
#include "platform/Registry.h"
#include "tests/common/RecordingClock.h"
#include "tests/common/TempFolder.h"

namespace {

// Lets a stub operation report that it started and hold until released.
struct TGate {
    platform::AutoResetEvent Entered;
    platform::AutoResetEvent Release;

    int32_t Pass(int32_t result) {
        Entered.set();
        Release.wait(-1);
        return result;
    }
};

// Short caller waits for the tests that do not measure the product's waits.
constexpr TWorkerThreads::TWaits kShortWaits{500, 2000};

// A started logger writing into a fresh folder.
class TTestLog {
public:
    TTestLog() {
        platform::Registry registry;
        registry.openKey(kKey, true);
        registry.writeInteger("Debug", 1);
        registry.writeInteger("AutomaticHorodate", 0);
        registry.closeKey();
        if (!Logger.Init(platform::RegistryRoot::CurrentUser, kKey, _Folder.slashed(), "threads") || !Logger.Started())
            throw std::runtime_error("logger not started");
    }
    ~TTestLog() { Logger.Stop(); }
    // The log text written so far (the logger is stopped first).
    std::string Text() {
        Logger.Stop();
        return _Folder.read("threads.log");
    }

    TAdvLogging Logger;

private:
    static constexpr const char* kKey = "Software\\Ovis\\ThreadsTest";
    ovtest::TempFolder _Folder{"ovis-threads-"};
};

class WorkerThreadsTest : public testing::Test {
protected:
    explicit WorkerThreadsTest(TWorkerThreads::TWaits waits = kShortWaits) : Threads(Variables, waits) {}

    // The status kept by the worker that serves the code.
    int32_t StatusOf(int32_t code) const {
        return code > EVENT_STOP_BREAK_THREAD ? Variables.s_ActionThreadResult : Variables.s_ActionResult;
    }

    TVariables Variables;
    TWorkerThreads Threads;
};

class WorkerThreadsProductWaitsTest : public WorkerThreadsTest {
protected:
    WorkerThreadsProductWaitsTest() : WorkerThreadsTest(TWorkerThreads::TWaits{}) {}
};

TEST_F(WorkerThreadsTest, BreakableRequestIsAcknowledgedBusyBeforeItsWork) {
    TGate gate;
    Threads.Bind(EVENT_REQUD2, [&] { return gate.Pass(0); });

    // The operation cannot end before the test releases it, so a true result
    // means the acknowledgement came first.
    ASSERT_TRUE(Threads.SetActionEvent(EVENT_REQUD2));
    EXPECT_EQ(Variables.s_ActionCode, EVENT_REQUD2);
    EXPECT_EQ(Variables.s_AnswerStatus, ANSWER_PENDING);
    EXPECT_EQ(Variables.s_ActionResult, EVENTSTATUS_BUSY);

    gate.Entered.wait(-1);
    gate.Release.set();
    Threads.Bind(EVENT_SNDNKE, [] { return 0; });
    // The worker serves one request at a time: the next one ends after the first.
    EXPECT_EQ(Threads.SynchronousAction(EVENT_SNDNKE), EVENTSTATUS_DONE);
}

TEST_F(WorkerThreadsTest, SynchronousRequestRunsBusyAndReturnsItsResult) {
    int32_t statusSeen = 0;
    Threads.Bind(EVENT_OPEN_PORT, [&] {
        statusSeen = Variables.s_ActionThreadResult;
        return 6;
    });
    EXPECT_EQ(Threads.SynchronousAction(EVENT_OPEN_PORT), 6);
    EXPECT_EQ(statusSeen, EVENTSTATUS_BUSY);
    EXPECT_EQ(Variables.s_ActionThreadResult, 6);
}

TEST_F(WorkerThreadsTest, EachCodeKeepsTheResultOfItsTable) {
    struct Case {
        int32_t Code;
        int32_t Returned;  // by the stub operation
        int32_t Expected;  // of the request and in its worker's status
    };
    const Case cases[] = {
        {EVENT_REQUD2, 0, EVENTSTATUS_DONE},
        {EVENT_SEND_LONG_FRAME, 1, EVENTSTATUS_DONE},
        {EVENT_SEND_RAW_FRAME, 1, EVENTSTATUS_DONE},
        {EVENT_SEND_RAW_FRAME, 0, EVENTSTATUS_FAILED},
        {EVENT_SEND_RAW_FRAME_NOCHECK, 0, EVENTSTATUS_DONE},
        {EVENT_ZE_SEND_FRAME, 0, EVENTSTATUS_DONE},
        {EVENT_BLV_WRITE_EEPROM, 0, EVENTSTATUS_DONE},
        {EVENT_PRIMARY_SCAN, 3, 3},
        {EVENT_ZE_SET_READOUT_TIME, 2, 2},
        {EVENT_ZE_SET_READOUT_TIME2, 1, 1},
        {EVENT_MODEM_LISTEN, 4, 4},
        {EVENT_ZE_NKE, 0, 0},
        {EVENT_CLOSE_PORT, true, 1},
        {EVENT_SET_DTR, false, 0},
        {EVENT_GET_SERIAL_INPUTS, 0x90, 0x90},
        {EVENT_MODEM_DIAL, 4, 4},
        {EVENT_ZE_GET_SLAVE_LIST, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.Code) + " returning " + std::to_string(c.Returned));
        int runs = 0;
        ASSERT_TRUE(Threads.Bind(c.Code, [&] {
            ++runs;
            return c.Returned;
        }));
        EXPECT_EQ(Threads.SynchronousAction(c.Code), c.Expected);
        EXPECT_EQ(StatusOf(c.Code), c.Expected);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(WorkerThreadsTest, CodesOutsideTheTableRunNothing) {
    TTestLog log;
    Variables.s_Logger = &log.Logger;
    EXPECT_FALSE(Threads.Bind(53, [] { return 0; }));
    EXPECT_FALSE(Threads.Bind(137, [] { return 0; }));

    struct Case {
        int32_t Code;
        int32_t Expected;
    };
    // The breakable thread fails them; the action thread answers "not started".
    const Case cases[] = {
        {-1, EVENTSTATUS_FAILED},
        {53, EVENTSTATUS_FAILED},
        {EVENT_STOP_BREAK_THREAD, EVENTSTATUS_FAILED},
        {137, EVENTSTATUS_NOT_STARTED},
        {140, EVENTSTATUS_NOT_STARTED},
        {143, EVENTSTATUS_NOT_STARTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.Code));
        EXPECT_EQ(Threads.SynchronousAction(c.Code), c.Expected);
        EXPECT_NE(Variables.s_AnswerStatus, ANSWER_PENDING);
    }
    // Both workers still serve requests.
    Threads.Bind(EVENT_SNDNKE, [] { return 0; });
    Threads.Bind(EVENT_OPEN_PORT, [] { return 0; });
    EXPECT_EQ(Threads.SynchronousAction(EVENT_SNDNKE), EVENTSTATUS_DONE);
    EXPECT_EQ(Threads.SynchronousAction(EVENT_OPEN_PORT), 0);
    Variables.s_Logger = nullptr;
    EXPECT_NE(log.Text().find("Breakable thread : unknown code 53"), std::string::npos);
}

TEST_F(WorkerThreadsTest, ExceptionFailsTheRequestAndTheThreadServesTheNext) {
    TTestLog log;
    Variables.s_Logger = &log.Logger;
    struct Case {
        int32_t Code;
        int32_t Next;          // a request the same worker serves afterwards
        int32_t NextExpected;  // its result
        const char* Line;
    };
    const Case cases[] = {
        {EVENT_SEND_LONG_FRAME, EVENT_REQUD2, EVENTSTATUS_DONE,
         "Functions - [EXCEPTION] in BuildAndSendLongFrame port gone"},
        {EVENT_OPEN_PORT, EVENT_CLOSE_PORT, 1, "Functions - [EXCEPTION] in OpenPort port gone"},
        // A code of the table whose operation was never bound.
        {EVENT_SNDNKE, EVENT_REQUD2, EVENTSTATUS_DONE, "Functions - [EXCEPTION] in SendNKE"},
    };
    Threads.Bind(EVENT_SEND_LONG_FRAME, []() -> int32_t { throw std::runtime_error("port gone"); });
    Threads.Bind(EVENT_OPEN_PORT, []() -> int32_t { throw std::runtime_error("port gone"); });
    Threads.Bind(EVENT_REQUD2, [] { return 0; });
    Threads.Bind(EVENT_CLOSE_PORT, [] { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.Code));
        EXPECT_EQ(Threads.SynchronousAction(c.Code), EVENTSTATUS_FAILED);
        // Stored by the worker, not a failed hand-over.
        EXPECT_EQ(StatusOf(c.Code), EVENTSTATUS_FAILED);
        EXPECT_EQ(Variables.s_AnswerStatus, ANSWER_NONE);
        EXPECT_EQ(Threads.SynchronousAction(c.Next), c.NextExpected);
    }
    Variables.s_Logger = nullptr;
    const std::string text = log.Text();
    for (const Case& c : cases) EXPECT_NE(text.find(c.Line), std::string::npos) << c.Line;
}

// A clock whose reading fails once, at a chosen reading: the log line that
// reads it throws. Operations throw on their worker, which catches it; on the
// caller's side only what runs in its turn can throw, as this line does.
class TFailingReadingClock : public ovtest::RecordingClock {
public:
    // The n-th reading from now fails (1: the next one).
    void FailReading(int n) { _Left = n; }
    std::chrono::system_clock::time_point systemNow() override {
        if (_Left > 0 && --_Left == 0) throw std::runtime_error("clock unreadable");
        return RecordingClock::systemNow();
    }

private:
    std::atomic<int> _Left{0};
};

TEST_F(WorkerThreadsTest, AHandOverThatThrowsPassesTheTurnOn) {
    TFailingReadingClock clock;
    const platform::ScopedClock scopedClock(clock);
    TTestLog log;
    Variables.s_Logger = &log.Logger;
    Threads.Bind(EVENT_REQUD2, [] { return 0; });
    Threads.Bind(EVENT_CLOSE_PORT, [] { return true; });
    for (const int32_t code : {EVENT_REQUD2, EVENT_CLOSE_PORT}) {
        SCOPED_TRACE("code " + std::to_string(code));
        // "SetActionEvent" is logged before the turn, "DoEvent for ..." in it.
        clock.FailReading(2);
        EXPECT_THROW(Threads.SetActionEvent(code), std::runtime_error);
        // Within the wait for a turn: a turn left taken would fail it.
        EXPECT_EQ(Threads.SynchronousAction(code), code == EVENT_REQUD2 ? EVENTSTATUS_DONE : 1);
    }
    Variables.s_Logger = nullptr;
}

TEST_F(WorkerThreadsTest, CancelOfARunningScanGivesCancelRequestedThenCancelled) {
    TGate gate;
    std::atomic<bool> sawCancel{false};
    Threads.Bind(EVENT_PRIMARY_SCAN, [&] {
        gate.Pass(0);
        sawCancel = Variables.CancelInProgress.load();
        return sawCancel ? 3 : 1;
    });
    auto scan = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_PRIMARY_SCAN); });
    gate.Entered.wait(-1);

    ASSERT_TRUE(Threads.Cancel());
    EXPECT_EQ(Variables.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(Variables.s_ActionResult, EVENTSTATUS_CANCEL_REQUESTED);
    EXPECT_TRUE(Variables.CancelInProgress);

    gate.Release.set();
    EXPECT_EQ(scan.get(), EVENTSTATUS_CANCELLED);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(Variables.s_ActionResult, EVENTSTATUS_CANCELLED);
    EXPECT_FALSE(Variables.CancelInProgress);
}

TEST_F(WorkerThreadsTest, CancelWithNothingRunningLeavesTheNextRequestAlone) {
    Variables.s_ActionResult = 7;
    ASSERT_TRUE(Threads.Cancel());
    EXPECT_FALSE(Variables.CancelInProgress);
    EXPECT_EQ(Variables.s_ActionResult, 7);

    bool sawCancel = true;
    Threads.Bind(EVENT_PRIMARY_SCAN, [&] {
        sawCancel = Variables.CancelInProgress;
        return 1;
    });
    EXPECT_EQ(Threads.SynchronousAction(EVENT_PRIMARY_SCAN), 1);
    EXPECT_FALSE(sawCancel);
}

TEST_F(WorkerThreadsTest, CancelMeantForAScanIsNotTakenByTheActionThread) {
    TGate gate;
    Threads.Bind(EVENT_SECONDARY_SCAN, [&] { return gate.Pass(1); });
    Threads.Bind(EVENT_CONFIGURE_PORT, [] { return 0; });
    auto scan = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_SECONDARY_SCAN); });
    gate.Entered.wait(-1);
    ASSERT_TRUE(Threads.Cancel());

    // A port request ends on the action thread while the cancel is pending.
    EXPECT_EQ(Threads.SynchronousAction(EVENT_CONFIGURE_PORT), 0);
    EXPECT_TRUE(Variables.CancelInProgress);

    gate.Release.set();
    EXPECT_EQ(scan.get(), EVENTSTATUS_CANCELLED);
    EXPECT_FALSE(Variables.CancelInProgress);
}

TEST_F(WorkerThreadsProductWaitsTest, BreakableRequestWhileBusyFailsAndNeverRunsLater) {
    TGate gate;
    std::atomic<int> lateRuns{0};
    int nextRuns = 0;
    Threads.Bind(EVENT_BLV_READ_RAM, [&] { return gate.Pass(0); });
    Threads.Bind(EVENT_BLV_WRITE_RAM, [&] { return ++lateRuns; });
    Threads.Bind(EVENT_BLV_INFORMATION_FRAME, [&] { return ++nextRuns; });

    ASSERT_TRUE(Threads.SetActionEvent(EVENT_BLV_READ_RAM));
    gate.Entered.wait(-1);
    EXPECT_FALSE(Threads.SetActionEvent(EVENT_BLV_WRITE_RAM));

    gate.Release.set();
    // Time for a request left behind to run before the next one is posted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The next hand-over is acknowledged for itself, and only it runs.
    EXPECT_EQ(Threads.SynchronousAction(EVENT_BLV_INFORMATION_FRAME), EVENTSTATUS_DONE);
    EXPECT_EQ(nextRuns, 1);
    EXPECT_EQ(lateRuns, 0);
}

TEST_F(WorkerThreadsTest, PortRequestWhileTheActionThreadDialsFailsAndNeverRunsLater) {
    TGate gate;
    std::atomic<int> openRuns{0};
    Threads.Bind(EVENT_MODEM_DIAL, [&] { return gate.Pass(4); });
    Threads.Bind(EVENT_OPEN_PORT, [&] { return ++openRuns; });
    Threads.Bind(EVENT_CLOSE_PORT, [] { return true; });

    ASSERT_TRUE(Threads.SetActionEvent(EVENT_MODEM_DIAL));
    gate.Entered.wait(-1);
    EXPECT_EQ(Threads.SynchronousAction(EVENT_OPEN_PORT), EVENTSTATUS_FAILED);

    gate.Release.set();
    // Time for a request left behind to run before the next one is posted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Threads.SynchronousAction(EVENT_CLOSE_PORT), 1);
    EXPECT_EQ(openRuns, 0);
}

TEST_F(WorkerThreadsTest, BreakableRequestWaitsForTheHangUpThatRuns) {
    TGate gate;
    // Plain data, as the layers' shared answer is: a transfer started under
    // the hang-up would read it while the hang-up writes it.
    bool hungUp = false;
    bool sawHungUp = false;
    Threads.Bind(EVENT_MODEM_HANGUP, [&] {
        gate.Pass(1);
        hungUp = true;
        return 1;
    });
    Threads.Bind(EVENT_REQUD2, [&] {
        sawHungUp = hungUp;
        return 0;
    });

    ASSERT_TRUE(Threads.SetActionEvent(EVENT_MODEM_HANGUP));
    gate.Entered.wait(-1);
    std::future<int32_t> read = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_REQUD2); });
    // Time for a request that would not wait to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gate.Release.set();
    EXPECT_EQ(read.get(), EVENTSTATUS_DONE);
    EXPECT_TRUE(sawHungUp);
}

// Hang guard of the hand-over tests: far above every wait of kShortWaits.
constexpr auto kNoHang = std::chrono::seconds(10);

template <typename T>
bool Ends(std::future<T>& call) {
    return call.wait_for(kNoHang) == std::future_status::ready;
}

// A breakable request runs until cancelled, a second one is withdrawn (or
// not), then a port change is handed over: every caller returns and learns
// what became of its own request.
TEST_F(WorkerThreadsTest, PortChangeEndsTheRunningRequestWhateverWasWithdrawn) {
    const int32_t portCodes[] = {EVENT_CLOSE_PORT, EVENT_OPEN_PORT, EVENT_MODEM_DIAL, EVENT_MODEM_HANGUP};
    for (const int32_t portCode : portCodes) {
        for (const bool withdrawn : {false, true}) {
            SCOPED_TRACE("code " + std::to_string(portCode) + (withdrawn ? ", one withdrawn" : ""));
            platform::AutoResetEvent started;
            std::atomic<int> lateRuns{0};
            Threads.Bind(EVENT_PRIMARY_SCAN, [&] {
                started.set();
                while (!Variables.CancelInProgress) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 1;
            });
            Threads.Bind(EVENT_REQUD2, [&] { return ++lateRuns; });
            Threads.Bind(portCode, [] { return 7; });

            auto scan = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_PRIMARY_SCAN); });
            started.wait(-1);
            if (withdrawn) {
                EXPECT_FALSE(Threads.SetActionEvent(EVENT_REQUD2));
            }
            auto port = std::async(std::launch::async, [&] { return Threads.SynchronousAction(portCode); });

            ASSERT_TRUE(Ends(port));
            ASSERT_TRUE(Ends(scan));
            EXPECT_EQ(port.get(), 7);
            EXPECT_EQ(scan.get(), EVENTSTATUS_CANCELLED);
            EXPECT_EQ(lateRuns, 0);
            EXPECT_FALSE(Variables.CancelInProgress);
        }
    }
}

// The caller of the running request waits for that request, not for the
// last one posted after it and withdrawn.
TEST_F(WorkerThreadsTest, CallerOfTheRunningRequestGetsItsResultAfterAWithdrawal) {
    TGate gate;
    std::atomic<int> lateRuns{0};
    Threads.Bind(EVENT_PRIMARY_SCAN, [&] { return gate.Pass(3); });
    Threads.Bind(EVENT_SECONDARY_SCAN, [&] { return ++lateRuns; });

    auto scan = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_PRIMARY_SCAN); });
    gate.Entered.wait(-1);
    EXPECT_EQ(Threads.SynchronousAction(EVENT_SECONDARY_SCAN), EVENTSTATUS_FAILED);
    gate.Release.set();

    ASSERT_TRUE(Ends(scan));
    EXPECT_EQ(scan.get(), 3);
    EXPECT_EQ(lateRuns, 0);
}

// Two callers hand over to a busy worker at once: each one's request runs
// once and gives that caller its own result, or fails and never runs.
TEST_F(WorkerThreadsTest, TwoCallersOnOneWorkerEachLearnTheirOwnRequest) {
    const struct {
        const char* Name;
        bool ReleasedInTime;
    } cases[] = {{"busy request ends soon", true}, {"busy request outlasts both waits", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGate gate;
        std::atomic<int> firstRuns{0};
        std::atomic<int> secondRuns{0};
        Threads.Bind(EVENT_BLV_READ_RAM, [&] { return gate.Pass(0); });
        Threads.Bind(EVENT_PRIMARY_SCAN, [&] { return ++firstRuns * 10 + 1; });
        Threads.Bind(EVENT_SECONDARY_SCAN, [&] { return ++secondRuns * 10 + 2; });
        Threads.Bind(EVENT_SNDNKE, [] { return 0; });

        ASSERT_TRUE(Threads.SetActionEvent(EVENT_BLV_READ_RAM));
        gate.Entered.wait(-1);
        auto first = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_PRIMARY_SCAN); });
        auto second = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_SECONDARY_SCAN); });
        if (c.ReleasedInTime) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!c.ReleasedInTime) {
            EXPECT_TRUE(Ends(first));
            EXPECT_TRUE(Ends(second));
        }
        gate.Release.set();
        ASSERT_TRUE(Ends(first));
        ASSERT_TRUE(Ends(second));
        if (c.ReleasedInTime) {
            EXPECT_EQ(first.get(), 11);
            EXPECT_EQ(second.get(), 12);
        } else {
            EXPECT_EQ(first.get(), EVENTSTATUS_FAILED);
            EXPECT_EQ(second.get(), EVENTSTATUS_FAILED);
        }
        // A request left behind would run before the next one.
        EXPECT_EQ(Threads.SynchronousAction(EVENT_SNDNKE), EVENTSTATUS_DONE);
        EXPECT_EQ(firstRuns, c.ReleasedInTime ? 1 : 0);
        EXPECT_EQ(secondRuns, c.ReleasedInTime ? 1 : 0);
    }
}

// A dial that outlasts the acknowledge wait: the breakable hand-over gives
// up instead of waiting for it, and its request never runs.
TEST_F(WorkerThreadsTest, BreakableRequestGivesUpOnAnActionThatOutlastsTheWait) {
    TGate gate;
    std::atomic<int> lateRuns{0};
    Threads.Bind(EVENT_MODEM_DIAL, [&] { return gate.Pass(4); });
    Threads.Bind(EVENT_REQUD2, [&] { return ++lateRuns; });

    ASSERT_TRUE(Threads.SetActionEvent(EVENT_MODEM_DIAL));
    gate.Entered.wait(-1);
    auto read = std::async(std::launch::async, [&] { return Threads.SetActionEvent(EVENT_REQUD2); });
    ASSERT_TRUE(Ends(read));
    EXPECT_FALSE(read.get());
    gate.Release.set();
    EXPECT_TRUE(Threads.EndAction());
    EXPECT_EQ(lateRuns, 0);
}

// Each worker keeps its own status: an action beside a running breakable
// request leaves the status its caller polls alone.
TEST_F(WorkerThreadsTest, AnActionBesideABreakableRequestLeavesItsStatusAlone) {
    TGate gate;
    Threads.Bind(EVENT_PRIMARY_SCAN, [&] { return gate.Pass(3); });
    Threads.Bind(EVENT_SET_RTS, [] { return 1; });

    ASSERT_TRUE(Threads.SetActionEvent(EVENT_PRIMARY_SCAN));
    gate.Entered.wait(-1);
    EXPECT_EQ(Threads.SynchronousAction(EVENT_SET_RTS), 1);
    EXPECT_EQ(Variables.s_ActionThreadResult, 1);
    EXPECT_EQ(Variables.s_ActionResult, EVENTSTATUS_BUSY);
    gate.Release.set();
    while (Variables.s_ActionResult == EVENTSTATUS_BUSY) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Variables.s_ActionResult, 3);
}

TEST_F(WorkerThreadsTest, StopCodesEndTheWorkers) {
    Threads.Bind(EVENT_REQUD2, [] { return 0; });
    Threads.Bind(EVENT_OPEN_PORT, [] { return 0; });

    ASSERT_TRUE(Threads.SetActionEvent(EVENT_STOP_BREAKABLE_THREAD));
    EXPECT_EQ(Variables.s_ActionResult, EVENTSTATUS_BUSY);
    EXPECT_FALSE(Threads.SetActionEvent(EVENT_REQUD2));

    // The stop is acknowledged without a status: the waiting road reports it
    // as not started.
    EXPECT_EQ(Threads.SynchronousAction(EVENT_STOP_UNBREAKABLE_THREAD), EVENTSTATUS_NOT_STARTED);
    EXPECT_EQ(Threads.SynchronousAction(EVENT_OPEN_PORT), EVENTSTATUS_FAILED);
}

TEST_F(WorkerThreadsTest, SynchronousRequestPumpsMessagesWhileItWaits) {
    TGate gate;
    std::atomic<int> pumped{0};
    Threads.Bind(EVENT_SET_RTS, [&] { return gate.Pass(1); });
    // The operation only ends once the caller's messages were pumped.
    Threads.SetMessagePump([&] {
        if (pumped++ == 0) gate.Release.set();
    });
    EXPECT_EQ(Threads.SynchronousAction(EVENT_SET_RTS), 1);
    EXPECT_GE(pumped, 1);
}

TEST(WorkerThreadsTeardownTest, TeardownCancelsTheRunningRequestAndJoins) {
    TVariables variables;
    platform::AutoResetEvent started;
    std::atomic<bool> ended{false};
    auto threads = std::make_unique<TWorkerThreads>(variables, kShortWaits);
    // A wait for a modem call: ends only on a cancel.
    threads->Bind(EVENT_MODEM_LISTEN, [&] {
        started.set();
        while (!variables.CancelInProgress) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = true;
        return 0;
    });
    ASSERT_TRUE(threads->SetActionEvent(EVENT_MODEM_LISTEN));
    started.wait(-1);

    threads.reset();
    EXPECT_TRUE(ended);
    EXPECT_EQ(variables.s_BreakableThread, nullptr);
}

// Polls the calling thread's own status until it left EVENTSTATUS_BUSY.
int32_t OwnStatusOnceEnded(const TWorkerThreads& threads) {
    int32_t status = threads.CallerStatus();
    while (status == EVENTSTATUS_BUSY) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = threads.CallerStatus();
    }
    return status;
}

// A cancel aimed at a running request reaches the break thread only after
// that request ended and another caller's was taken: the second request runs
// whole and keeps its own result, on either road.
TEST_F(WorkerThreadsTest, LateCancelNeverReachesTheNextCallersRequest) {
    const struct {
        const char* Name;
        bool Synchronous;  // the second caller's road
    } cases[] = {{"second request waited for", true}, {"second request handed over", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGate first;
        TGate second;
        std::atomic<bool> secondSawCancel{false};
        Threads.Bind(EVENT_PRIMARY_SCAN, [&] { return first.Pass(3); });
        Threads.Bind(EVENT_SECONDARY_SCAN, [&] {
            const int32_t result = second.Pass(5);
            secondSawCancel = Variables.CancelInProgress.load();
            return result;
        });

        // The canceller's check: the request running now.
        const TWorkerThreads::TTicket target = Threads.Submit(EVENT_PRIMARY_SCAN);
        ASSERT_NE(target, nullptr);
        first.Entered.wait(-1);
        first.Release.set();
        // Another caller's request is taken once the first one ended.
        auto other = std::async(std::launch::async, [&] {
            if (c.Synchronous) return Threads.SynchronousAction(EVENT_SECONDARY_SCAN);
            if (!Threads.SetActionEvent(EVENT_SECONDARY_SCAN)) return int32_t{-1};
            second.Entered.wait(-1);
            second.Entered.set();
            return OwnStatusOnceEnded(Threads);
        });
        second.Entered.wait(-1);
        second.Entered.set();

        // The cancel comes now, for the request that ended.
        ASSERT_TRUE(Threads.CancelRequest(target));
        EXPECT_FALSE(Variables.CancelInProgress);
        EXPECT_EQ(Variables.s_ActionResult, EVENTSTATUS_BUSY);
        EXPECT_NE(Variables.s_AnswerStatus, ANSWER_NONE);

        second.Release.set();
        ASSERT_TRUE(Ends(other));
        EXPECT_EQ(other.get(), 5);
        EXPECT_FALSE(secondSawCancel);
        // The canceller's own request kept its result.
        EXPECT_EQ(Threads.CallerStatus(), 3);
    }
}

// Cancel with no argument aims at the request running at the call: once
// that one ended, the cancel leaks onto no later request.
TEST_F(WorkerThreadsTest, CancelOfTheRunningRequestEndsWithIt) {
    TGate gate;
    Threads.Bind(EVENT_PRIMARY_SCAN, [&] { return gate.Pass(3); });
    bool sawCancel = true;
    Threads.Bind(EVENT_SECONDARY_SCAN, [&] {
        sawCancel = Variables.CancelInProgress;
        return 5;
    });
    auto scan = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_PRIMARY_SCAN); });
    gate.Entered.wait(-1);
    ASSERT_TRUE(Threads.Cancel());
    // The canceller polls the request it cancelled.
    EXPECT_EQ(Threads.CallerStatus(), EVENTSTATUS_CANCEL_REQUESTED);
    gate.Release.set();
    ASSERT_TRUE(Ends(scan));
    EXPECT_EQ(scan.get(), EVENTSTATUS_CANCELLED);
    EXPECT_EQ(Threads.CallerStatus(), EVENTSTATUS_CANCELLED);

    EXPECT_EQ(Threads.SynchronousAction(EVENT_SECONDARY_SCAN), 5);
    EXPECT_FALSE(sawCancel);
}

// A port request posted while the action thread is busy is not yet taken
// when a transfer is handed over: the transfer runs only after that request
// ended, or is refused when it outlasts the wait, and never runs later.
TEST_F(WorkerThreadsProductWaitsTest, PostedActionIsWaitedForOrRefusedBeforeATransfer) {
    const struct {
        const char* Name;
        bool EndsInTime;
    } cases[] = {{"posted action ends in time", true}, {"posted action outlasts the wait", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGate dial;
        TGate open;
        // Plain data, as the layers' shared state is.
        bool opened = false;
        bool sawOpened = false;
        std::atomic<int> transfers{0};
        Threads.Bind(EVENT_MODEM_DIAL, [&] { return dial.Pass(4); });
        Threads.Bind(EVENT_OPEN_PORT, [&] {
            open.Pass(0);
            opened = true;
            return 0;
        });
        Threads.Bind(EVENT_REQUD2, [&] {
            sawOpened = opened;
            ++transfers;
            return 0;
        });

        ASSERT_TRUE(Threads.SetActionEvent(EVENT_MODEM_DIAL));
        dial.Entered.wait(-1);
        auto port = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_OPEN_PORT); });
        // The port request is being handed over: posted, not taken.
        while (Variables.s_ActionCode != EVENT_OPEN_PORT) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto transfer = std::async(std::launch::async, [&] { return Threads.SynchronousAction(EVENT_REQUD2); });

        dial.Release.set();
        open.Entered.wait(-1);
        if (c.EndsInTime) {
            open.Release.set();
            ASSERT_TRUE(Ends(transfer));
            EXPECT_EQ(transfer.get(), EVENTSTATUS_DONE);
            EXPECT_TRUE(sawOpened);
        } else {
            ASSERT_TRUE(Ends(transfer));
            EXPECT_EQ(transfer.get(), EVENTSTATUS_FAILED);
            open.Release.set();
        }
        ASSERT_TRUE(Ends(port));
        EXPECT_EQ(port.get(), 0);
        EXPECT_TRUE(Threads.EndAction());
        EXPECT_EQ(transfers, c.EndsInTime ? 1 : 0);
    }
}

// Each caller polls its own request: one whose request ended reads its
// result while another caller's request runs and ends with another.
TEST_F(WorkerThreadsTest, EachCallerReadsItsOwnRequestsResult) {
    TGate gate;
    Threads.Bind(EVENT_PRIMARY_SCAN, [] { return 3; });
    Threads.Bind(EVENT_SECONDARY_SCAN, [&] { return gate.Pass(5); });
    Threads.Bind(EVENT_SET_RTS, [] { return 1; });

    EXPECT_EQ(Threads.SynchronousAction(EVENT_PRIMARY_SCAN), 3);
    platform::AutoResetEvent read;
    platform::AutoResetEvent again;
    std::atomic<int32_t> otherWhileRunning{0};
    auto other = std::async(std::launch::async, [&] {
        if (!Threads.SetActionEvent(EVENT_SECONDARY_SCAN)) return int32_t{-1};
        otherWhileRunning = Threads.CallerStatus();
        read.set();
        again.wait(-1);
        return OwnStatusOnceEnded(Threads);
    });
    read.wait(-1);
    EXPECT_EQ(otherWhileRunning, EVENTSTATUS_BUSY);
    EXPECT_EQ(Threads.CallerStatus(), 3);
    gate.Entered.wait(-1);
    gate.Release.set();
    again.set();
    ASSERT_TRUE(Ends(other));
    EXPECT_EQ(other.get(), 5);
    EXPECT_EQ(Threads.CallerStatus(), 3);
    // An action of this caller becomes its own request in turn.
    EXPECT_EQ(Threads.SynchronousAction(EVENT_SET_RTS), 1);
    EXPECT_EQ(Threads.CallerStatus(), 1);
}

// The turn and the acknowledgement share one deadline: a caller whose turn
// comes only when the deadline has passed does not post its request, and one
// whose turn comes in time is taken.
TEST(HandOverSlotTest, TurnAndAcknowledgementShareOneDeadline) {
    const struct {
        const char* Name;
        bool FirstTaken;  // the worker takes the request ahead
    } cases[] = {{"turn comes at the deadline", false}, {"turn comes in time", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::AutoResetEvent go;
        THandOverSlot slot(go);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        auto first = std::async(std::launch::async, [&] { return slot.HandOver(1, deadline); });
        while (slot.Current() == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The second caller waits for its turn behind the posted request.
        auto second = std::async(std::launch::async, [&] { return slot.HandOver(2, deadline); });

        if (c.FirstTaken) {
            go.wait(-1);
            EXPECT_EQ(slot.Take([](const THandOverSlot::THandOver&) { return EVENTSTATUS_BUSY; }), 1);
            slot.Finish([](THandOverSlot::THandOver& request) { request.Result = 0; });
        }
        ASSERT_TRUE(Ends(first));
        const THandOverSlot::TTicket firstTicket = first.get();
        ASSERT_NE(firstTicket, nullptr);
        EXPECT_EQ(slot.Acknowledged(firstTicket), c.FirstTaken);

        // The worker takes whatever is posted until the second caller returned.
        std::optional<int32_t> taken;
        while (second.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (!taken && go.wait(1)) {
                taken = slot.Take([](const THandOverSlot::THandOver&) { return EVENTSTATUS_BUSY; });
            }
        }
        const THandOverSlot::TTicket secondTicket = second.get();
        if (c.FirstTaken) {
            ASSERT_NE(secondTicket, nullptr);
            EXPECT_TRUE(slot.Acknowledged(secondTicket));
            EXPECT_EQ(taken, 2);
        } else {
            EXPECT_TRUE(secondTicket == nullptr || !slot.Acknowledged(secondTicket));
            EXPECT_FALSE(taken.has_value());
        }
        EXPECT_EQ(slot.Current() == nullptr, !c.FirstTaken);
    }
}

}  // namespace
