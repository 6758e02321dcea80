/*
 * Ticket lock with re-entry: the owner only counts nested entries, and every other thread waits
 * until its own ticket is served.
 */
#include "activex/device/CallMutex.h"

void TCallMutex::lock() {
    if (Owner.load() == std::this_thread::get_id()) {
        ++Depth;
        return;
    }
    const uint32_t ticket = NextTicket++;
    for (uint32_t serving = NowServing; serving != ticket; serving = NowServing) NowServing.wait(serving);
    Owner = std::this_thread::get_id();
    Depth = 1;
}

void TCallMutex::unlock() {
    if (--Depth > 0) return;
    Owner = std::thread::id();
    // Serving the next ticket wakes all waiters, but only that ticket's holder leaves its loop.
    ++NowServing;
    NowServing.notify_all();
}
