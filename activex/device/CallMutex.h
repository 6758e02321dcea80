#pragma once
// The device object's call lock: recursive, and fair. Threads that wait for it
// take it in the order they came (a ticket each), so neither the host nor the
// data-log download thread can hold it again and again while the other waits.
// A waiting thread sleeps on the ticket being served.
#include <atomic>
#include <cstdint>
#include <thread>

class TCallMutex {
public:
    void lock();
    void unlock();

private:
    std::atomic<uint32_t> NextTicket{0};
    std::atomic<uint32_t> NowServing{0};
    std::atomic<std::thread::id> Owner;
    int32_t Depth = 0;  // the owner's entries; only the owner touches it
};
