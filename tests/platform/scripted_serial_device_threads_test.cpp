/*
 * Runs the scripted line from two threads. A worker writes 200 one-byte frames and waits for each
 * echo, while the test thread waits until each write is recorded and then queues the matching
 * byte. The manual clock makes each silent 100 ms read free, and the worker yields between them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "tests/common/ScriptedSerialDevice.h"

namespace {

// A worker thread sends frames and reads answers while the test thread
// scripts the replies: every answer arrives whole and in order.
TEST(ScriptedSerialDeviceThreads, WorkerReadsWhileTestQueues) {
    platform::ManualClock manual;
    platform::ScopedClock scope(manual);
    ovtest::ScopedScriptedSerial scripted;
    constexpr int kFrames = 200;
    std::atomic<int> answered{0};
    std::thread worker([&] {
        auto device = platform::createSerialDevice();
        ASSERT_TRUE(device->open("COM"));
        ASSERT_TRUE(device->setReadTimeout(100));
        for (int i = 0; i < kFrames; ++i) {
            const uint8_t frame = static_cast<uint8_t>(i);
            ASSERT_EQ(device->write(&frame, 1), 1);
            uint8_t got = 0;
            while (device->read(&got, 1) == 0) std::this_thread::yield();
            EXPECT_EQ(got, frame);
            ++answered;
        }
    });
    for (int i = 0; i < kFrames; ++i) {
        // Queuing only after write i+1 is recorded means byte i can only answer frame i, which
        // keeps the echoes in order.
        ASSERT_TRUE(scripted.line().waitForWrites(static_cast<size_t>(i) + 1, 10'000));
        scripted.line().queueBytes({static_cast<uint8_t>(i)});
    }
    worker.join();
    EXPECT_EQ(answered.load(), kFrames);
    EXPECT_EQ(scripted.line().writes().size(), static_cast<size_t>(kFrames));
}

}  // namespace
