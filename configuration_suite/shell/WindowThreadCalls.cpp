#include "configuration_suite/shell/WindowThreadCalls.h"

#include <QCoreApplication>
#include <QEvent>

TWindowThreadCalls::~TWindowThreadCalls() {
    // Under the lock: the last queuing thread's writes come before the clearing.
    const std::lock_guard lock(Mutex);
    Calls.clear();
}

void TWindowThreadCalls::Queue(std::function<void()> call) {
    const std::lock_guard lock(Mutex);
    Calls.push_back(std::move(call));
    // One event per call, posted under the lock: its handler takes the lock
    // before anything of the call is read, and the event is freed after that.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void TWindowThreadCalls::customEvent(QEvent*) {
    // The event is not read: it was made on the queuing thread.
    std::function<void()> call;
    {
        const std::lock_guard lock(Mutex);
        call = std::move(Calls.front());
        Calls.pop_front();
    }
    call();
}
