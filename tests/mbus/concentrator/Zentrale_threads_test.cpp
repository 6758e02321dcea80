#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "mbus/CommLayer.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "mbus/WorkerThreads.h"
#include "mbus/concentrator/YModem.h"
#include "mbus/concentrator/Zentrale.h"
#include "platform/Clock.h"
#include "tests/mbus/concentrator/ConcentratorRig.h"
#include "tests/sim/SimConcentrator.h"

namespace {

using sim::SimConcentrator;

// A long search: busy frames between silences, for the cancel to find it running.
std::shared_ptr<SimConcentrator> searchingConcentrator() {
    auto concentrator = std::make_shared<SimConcentrator>();
    std::vector<sim::SearchStep> script;
    for (int i = 0; i < 20000; ++i) {
        script.push_back({{}, 50000});
        script.push_back({SimConcentrator::busyFrame()});
    }
    concentrator->setSearchScript(script);
    concentrator->setSlaves({{"1", "12345678", "ABC", "01", "04", '3'}});
    return concentrator;
}

struct Library {
    TVariables v;
    TBlvMBus_CommLayer comm{&v};
    TBlvMBus_MBusLayer mbus{&v, &comm};
    TBlvMBus_YModem ymodem{&v, &comm};
    TBlvMBus_Zentrale zentrale{&v, &comm, &mbus, &ymodem};
    std::unique_ptr<TWorkerThreads> threads;
    explicit Library(TWorkerThreads::TWaits waits = {}) {
        EXPECT_EQ(comm.OpenPort(), OPENPORT_SUCCESS);
        threads = std::make_unique<TWorkerThreads>(v, waits);
        threads->Bind(EVENT_ZE_SLAVE_SEARCH, [this] { return zentrale.zentrale_SlaveSearch(); });
        threads->Bind(EVENT_ZE_GET_SLAVE_LIST, [this] { return zentrale.zentrale_GetSlaveList(); });
        threads->Bind(EVENT_ZE_STOP_SLAVE_SEARCH, [this] { return zentrale.zentrale_StopSlaveSearch(); });
    }
    ~Library() { threads->StopThreads(); }
};

TEST(ZentraleThreads, CancelledSearchEndsAsCancelled) {
    platform::ManualClock clock;
    platform::ScopedClock scopedClock(clock);
    auto concentrator = searchingConcentrator();
    ovtest::SimConcentratorLine line(concentrator);
    Library library;
    int32_t result = 0;
    std::thread search([&] { result = library.threads->SynchronousAction(EVENT_ZE_SLAVE_SEARCH); });
    while (concentrator->commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(library.threads->Cancel());
    search.join();
    EXPECT_EQ(result, EVENTSTATUS_CANCELLED);
    EXPECT_EQ(library.zentrale.SlaveSearchState(), ZE_SEARCH_CANCELLED);
    EXPECT_FALSE(library.v.CancelInProgress);
}

// The slave list posted on the action thread while a search runs on the
// breakable thread waits for the line instead of reading it at the same time.
TEST(ZentraleThreads, ListPostedDuringASearchWaitsForIt) {
    platform::ManualClock clock;
    platform::ScopedClock scopedClock(clock);
    auto concentrator = searchingConcentrator();
    ovtest::SimConcentratorLine line(concentrator);
    Library library;
    std::thread search([&] { library.threads->SynchronousAction(EVENT_ZE_SLAVE_SEARCH); });
    while (concentrator->commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread list([&] { library.threads->SynchronousAction(EVENT_ZE_GET_SLAVE_LIST); });
    while (library.v.s_ActionCode.load() != EVENT_ZE_GET_SLAVE_LIST)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(library.threads->Cancel());
    search.join();
    list.join();
    EXPECT_EQ(library.zentrale.SlaveSearchState(), ZE_SEARCH_CANCELLED);
    // The cancel flag is shared: a list that took the line before the
    // breakable thread cleared it is cut short too, having sent nothing.
    const std::vector<std::string> commands = concentrator->commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0], "1B1B1B10010D");
    if (commands.size() > 1) {
        EXPECT_EQ(commands, (std::vector<std::string>{"1B1B1B10010D", "1B1B1B200D"}));
        EXPECT_EQ(library.v.s_FoundSlaves, "1;12345678;ABC;01;04;2400;FFFFFFFF;");
    } else {
        EXPECT_EQ(library.v.s_FoundSlaves, "");
    }
}

// The stop posted on the action thread during a search is handed to the
// search instead of waiting for it: one stop frame goes out and the search
// ends, also when a cancel follows the stop at once.
TEST(ZentraleThreads, StopPostedDuringASearchEndsIt) {
    const struct {
        const char* name;
        bool cancel;
    } cases[] = {{"stop", false}, {"stop then cancel", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock;
        platform::ScopedClock scopedClock(clock);
        auto concentrator = searchingConcentrator();
        concentrator->setAnswersStop(true);
        ovtest::SimConcentratorLine line(concentrator);
        Library library;
        int32_t result = 0;
        std::thread search([&] { result = library.threads->SynchronousAction(EVENT_ZE_SLAVE_SEARCH); });
        while (concentrator->commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(library.threads->SynchronousAction(EVENT_ZE_STOP_SLAVE_SEARCH), 1);
        if (c.cancel) library.threads->Cancel();
        search.join();
        const std::vector<std::string> commands = concentrator->commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "1B1B1B10030D"), 1);
        if (c.cancel) {
            EXPECT_TRUE(result == 1 || result == EVENTSTATUS_CANCELLED) << result;
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(library.zentrale.SlaveSearchState(), ZE_SEARCH_ENDED);
        }
    }
}

// A close handed over while a search waits out a long silence, after another
// request was withdrawn: the close cancels the search, which looks at the
// cancel within its long read, and both callers return. Real time: the
// silence costs what it would on a line.
TEST(ZentraleThreads, CloseDuringASearchAfterAWithdrawnRequestEndsBothCallers) {
    auto concentrator = searchingConcentrator();
    ovtest::SimConcentratorLine line(concentrator);
    Library library(TWorkerThreads::TWaits{300, 2000});
    std::atomic<int> withdrawnRuns{0};
    library.threads->Bind(EVENT_ZE_GET_INFO, [&] { return ++withdrawnRuns; });
    library.threads->Bind(EVENT_CLOSE_PORT, [&] { return library.comm.ClosePort() ? 1 : 0; });
    auto search = std::async(std::launch::async,
                             [&] { return library.threads->SynchronousAction(EVENT_ZE_SLAVE_SEARCH); });
    while (concentrator->commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(library.threads->SetActionEvent(EVENT_ZE_GET_INFO));

    auto close = std::async(std::launch::async, [&] { return library.threads->SynchronousAction(EVENT_CLOSE_PORT); });
    // Far below the 20 s of the search's read, far above a slice of it.
    ASSERT_EQ(close.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_EQ(search.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(close.get(), 1);
    EXPECT_EQ(search.get(), EVENTSTATUS_CANCELLED);
    EXPECT_EQ(library.zentrale.SlaveSearchState(), ZE_SEARCH_CANCELLED);
    EXPECT_EQ(withdrawnRuns, 0);
}

}  // namespace
