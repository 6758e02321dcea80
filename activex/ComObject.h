#pragma once
// What every object of the library shares: a reference count, and the
// library's count of live objects and locks, which DllCanUnloadNow consults.
#include <atomic>
#include <cstdint>

// The library's count of live objects and locks.
void LockModule();
void UnlockModule();
bool ModuleInUse();

// Holds the library for as long as it lives.
class TModuleLock {
public:
    TModuleLock() { LockModule(); }
    ~TModuleLock() { UnlockModule(); }
    TModuleLock(const TModuleLock&) = delete;
    TModuleLock& operator=(const TModuleLock&) = delete;
};

// An atomic reference count that starts at one (the creator's reference).
class TRefCount {
public:
    uint32_t add() { return ++count_; }
    // The count after the release; the owner deletes itself at zero.
    uint32_t release() { return --count_; }

private:
    std::atomic<uint32_t> count_{1};
};
