#pragma once
// Calls handed to the window thread from any other thread. Each call goes
// into a list under a standard mutex and an empty event wakes this object on
// the window thread, which takes the call out under the same mutex: what a
// call carries passes between the threads through that mutex alone, an order
// the thread sanitizer sees (it does not see the one of Qt's own event queue).
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class TWindowThreadCalls : public QObject {
public:
    // Made on the window thread.
    TWindowThreadCalls() = default;
    // Calls still queued are dropped.
    ~TWindowThreadCalls() override;
    TWindowThreadCalls(const TWindowThreadCalls&) = delete;
    TWindowThreadCalls& operator=(const TWindowThreadCalls&) = delete;

    // Any thread: `call` runs later on the window thread, the calls in the
    // order they were queued.
    void Queue(std::function<void()> call);

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex Mutex;
    std::deque<std::function<void()>> Calls;
};
