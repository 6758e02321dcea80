/*
 * Checks that TAdvLogging keeps each log line whole when several threads write at once, and when
 * Stop runs while other threads are still logging. The fixture writes registry settings under kKey
 * that point the log at a temporary folder with the file name "threads" and turn Debug on, and it
 * deletes the key after each test. Each test calls Init with that key, lets the threads log, stops
 * the logger, and then matches the lines read back from threads.log against a regular expression
 * for one whole entry.
 */
#include "mbus/AdvLogging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "tests/common/TempFolder.h"

namespace {

using platform::RegistryRoot;

const std::string kKey = "Software\\Belvion\\LogThreadsTest";

class AdvLoggingThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        platform::Registry registry(RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(kKey, true));
        registry.writeString("OutputDirectory", folder_.slashed());
        registry.writeString("Filename", "threads");
        registry.writeInteger("AutomaticHorodate", 0);
        registry.writeInteger("Debug", 1);
    }

    void TearDown() override { platform::Registry(RegistryRoot::CurrentUser).deleteKey(kKey); }

    std::vector<std::string> lines() const {
        // Binary mode keeps the "\r" of each "\r\n" ending on the line, and both regular
        // expressions below require it at the end.
        std::ifstream in(folder_ / "threads.log", std::ios::binary);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    ovtest::TempFolder folder_{"ovis-logthreads-"};
};

TEST_F(AdvLoggingThreadsTest, FourThreadsWriteFourThousandWholeLines) {
    constexpr int kThreads = 4;
    constexpr int kLines = 1000;
    // A 120-character run of 'x' gives each entry a long body, so an entry split or merged with
    // another thread's write fails the x{120} match.
    const std::string payload(120, 'x');
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                log.Log("Processing", "thread " + std::to_string(t) + " line " + std::to_string(i) + " " + payload);
        });
    for (auto& thread : threads) thread.join();
    log.Stop();

    const std::regex whole(R"(\d\d\.\d\d\.\d\d\.\d\d\d - Processing - thread (\d) line (\d+) x{120}\r)");
    std::set<std::pair<int, int>> seen;
    int logLines = 0;
    for (const std::string& line : lines()) {
        // Only entries with the " - Processing - " marker are counted, so header and end lines
        // written by Init and Stop are skipped.
        if (line.find(" - Processing - ") == std::string::npos) continue;
        ++logLines;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        seen.emplace(std::stoi(match[1]), std::stoi(match[2]));
    }
    EXPECT_EQ(logLines, kThreads * kLines);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(AdvLoggingThreadsTest, StopWhileOthersLogLeavesWholeLinesAndTheEndLineLast) {
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    std::atomic<bool> running{true};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (running) {
                log.LogInt("Functions", "value", 42);
                Log(&log, "Warnings", "checked");
                ++written;
            }
        });
    while (written < 100) std::this_thread::yield();
    log.Stop();
    // running is cleared only after Stop, so the threads keep calling LogInt and Log on a stopped
    // logger, and those calls must not add lines after the end line.
    running = false;
    for (auto& thread : threads) thread.join();

    const std::vector<std::string> all = lines();
    ASSERT_GE(all.size(), 4u);
    // The "Recording ended on" line must be the second-to-last line of the file.
    EXPECT_EQ(all[all.size() - 2].rfind("<BR><BR>Recording ended on ", 0), 0u);
    const std::regex whole(R"(\d\d\.\d\d\.\d\d\.\d\d\d - (Functions - value = >42<|Warnings - checked)\r)");
    // Indices 2 through size-4 are checked, which skips the first two lines and the last three
    // lines around the end line; ASSERT_GE(4) above keeps this range valid.
    for (size_t i = 2; i + 3 < all.size(); ++i) EXPECT_TRUE(std::regex_match(all[i], whole)) << all[i];
}

}  // namespace
