/*
 * Keeps one atomic counter for all threads, and the library counts as in use while that counter is
 * above zero.
 */
#include "activex/ComObject.h"

namespace {
std::atomic<int> moduleLocks{0};
}

void LockModule() { ++moduleLocks; }
void UnlockModule() { --moduleLocks; }
bool ModuleInUse() { return moduleLocks.load() > 0; }
