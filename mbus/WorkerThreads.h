#pragma once
// The three worker threads of a facade and the hand-over of requests to them.
// Codes up to 127 run on the breakable thread, 128 and above on the action
// thread; the break thread takes cancel requests and its own stop.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "mbus/Variables.h"

// What a worker keeps of an operation's return value as the request's result.
enum class TStoredResult {
    Done,        // EVENTSTATUS_DONE whatever it returned
    DoneIfTrue,  // EVENTSTATUS_DONE when non-zero, else EVENTSTATUS_FAILED
    Value,       // the return value itself (a bool as 1 or 0)
};

// An operation of a layer run by a worker. It reads its parameters from
// TVariables, leaves its answer there and returns its result code.
using TOperation = std::function<int32_t()>;

// The request codes: the operation each runs and what its worker keeps of it.
// The codes, names and kept results are fixed; the owner binds the operations
// before it hands any code over.
class TActionTable {
public:
    struct TEntry {
        const char* Name = nullptr;  // nullptr: code outside the table
        TStoredResult Stored = TStoredResult::Done;
        TOperation Operation;
    };

    TActionTable();

    // Binds the operation of a code of the table; false for any other code.
    bool Bind(int32_t code, TOperation operation);
    // The entry of a code of the table, nullptr for any other code.
    const TEntry* Find(int32_t code) const;

private:
    std::array<TEntry, EVENT_ZE_GET_SLAVE_LIST + 1> _Entries;
};

// One worker's side of the hand-over. Each request handed over gets its own
// ticket, which tells its caller what became of it: withdrawn (not taken in
// time, never runs), taken, finished with its result. Hand-overs to one slot
// are serialised from post to acknowledgement, and every caller-side wait has
// a bound, except the wait for a taken request, which ends with it.
class THandOverSlot {
public:
    enum class TState { Posted, Taken, Withdrawn, Finished };
    // One request handed over; its fields are read and written under the
    // slot's lock only.
    struct THandOver {
        int32_t Code = 0;
        TState State = TState::Posted;
        int32_t Result = EVENTSTATUS_FAILED;
    };
    using TTicket = std::shared_ptr<THandOver>;

    explicit THandOverSlot(platform::AutoResetEvent& go);

    // Caller: waits up to timeoutMs for its turn, posts the request, signals
    // the go event and waits up to timeoutMs for the worker to take it. A
    // request not taken in time is withdrawn. Null when the turn did not come.
    TTicket HandOver(int32_t code, int timeoutMs);
    // Caller: true when the worker took the request (it may have finished).
    bool Acknowledged(const TTicket& ticket);
    // Caller: the result once the request finished (EVENTSTATUS_FAILED for a
    // withdrawn one); nullopt when it runs after timeoutMs. A negative time-out
    // waits until the taken request ends.
    std::optional<int32_t> AwaitResult(const TTicket& ticket, int timeoutMs);
    // The request taken and not yet finished, null when none.
    TTicket Running();

    // Worker: waits on the go event for at most timeoutMs.
    bool WaitForGo(int timeoutMs);
    // Worker: takes the posted request, if any: runs `acknowledge` with its
    // code under the lock, then wakes its caller.
    std::optional<int32_t> Take(const std::function<void(int32_t)>& acknowledge);
    // Worker: ends the request taken with the result `lastStep` gives, run
    // under the lock.
    void Finish(const std::function<int32_t()>& lastStep);
    // Runs `step` under the lock when a request is taken and not finished.
    bool IfRunning(const std::function<void()>& step);

    // Wakes the worker without a request (to see its terminated mark).
    void Wake();

private:
    static bool Ended(const THandOver& request);

    platform::AutoResetEvent& _Go;
    std::mutex _Mutex;
    std::condition_variable _Changed;
    TTicket _Pending;  // posted, not yet taken
    TTicket _Running;  // taken, not yet finished
};

// Body shared by the three threads: owns the system thread, which runs until
// its body returns or the object is destroyed (marked terminated, woken,
// joined).
class TWorkerThread {
public:
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // The body returned (stop code or destruction).
    bool Ended() const { return _Ended; }

protected:
    TWorkerThread(TVariables& variables, THandOverSlot& slot);
    ~TWorkerThread();
    void Start();
    void Join();
    virtual void Execute() = 0;

    TVariables& _Variables;
    THandOverSlot& _Slot;
    std::atomic<bool> _Terminated{false};

private:
    std::atomic<bool> _Ended{false};
    std::thread _Thread;
};

// Operations that cannot be interrupted: port, line signals, modem dial and
// hang-up, two concentrator operations (codes 128 and above).
class TActionThread : public TWorkerThread {
public:
    TActionThread(TVariables& variables, THandOverSlot& slot, const TActionTable& table);
    ~TActionThread();

private:
    void Execute() override;
    // Runs one request; false ends the thread.
    bool RunAction();

    const TActionTable& _Table;
};

// Requests that poll CancelInProgress: frames, selections, scans, maker
// frames, the wait for a modem call, concentrator operations (codes 0 to 127).
class TBreakableThread : public TWorkerThread {
public:
    TBreakableThread(TVariables& variables, THandOverSlot& slot, const TActionTable& table);
    ~TBreakableThread();

private:
    void Execute() override;
    // Runs one request; false ends the thread.
    bool AnalyzeEvent();

    const TActionTable& _Table;
};

// Turns cancel requests into CancelInProgress while a breakable request runs.
class TBreakThread : public TWorkerThread {
public:
    TBreakThread(TVariables& variables, THandOverSlot& slot, THandOverSlot& breakableSlot);
    ~TBreakThread();

private:
    void Execute() override;

    THandOverSlot& _BreakableSlot;
};

// The request hand-over of a facade: owns the three threads, started at
// construction, and the table of operations they run. The owner binds the
// operations, then hands codes over; StopThreads (also run by the destructor)
// cancels a running request, stops and joins the threads. An owner whose
// layers the operations use calls StopThreads before freeing them.
class TWorkerThreads {
public:
    // Caller-side waits in ms; the defaults are the product's.
    struct TWaits {
        int Acknowledge = 2000;       // for a worker to take a request
        int BreakAcknowledge = 30000;  // for the break thread to take a cancel or stop
    };
    // Called while a synchronous request waits, on the caller's thread.
    using TMessagePump = std::function<void()>;

    explicit TWorkerThreads(TVariables& variables);
    TWorkerThreads(TVariables& variables, TWaits waits);
    ~TWorkerThreads();
    TWorkerThreads(const TWorkerThreads&) = delete;
    TWorkerThreads& operator=(const TWorkerThreads&) = delete;

    // Binds the operation of a code (see TActionTable::Bind).
    bool Bind(int32_t code, TOperation operation);
    // Installs the host's message pump; an empty function removes it.
    void SetMessagePump(TMessagePump pump);

    // Hands a code to its worker; true when the worker acknowledged in time.
    bool SetActionEvent(int32_t code);
    // The ticket of a request the worker acknowledged, null otherwise.
    THandOverSlot::TTicket DoEvent(THandOverSlot& worker, int32_t code);
    // Runs a request to its end: its result, or EVENTSTATUS_FAILED,
    // EVENTSTATUS_NOT_STARTED or EVENTSTATUS_CANCELLED.
    int32_t SynchronousAction(int32_t code);
    int32_t SetActionEventAndWait(int32_t code);
    void ProcessMessages();
    // Hands a cancel request to the break thread; true when it took it.
    bool SetBreakEvent();
    bool StopBreakThread();
    bool Cancel();
    // Cancels the breakable request that runs, if any, and waits until it
    // ended. Handing over a code that opens, closes, dials or hangs up does
    // this first: the port is never replaced under a transfer.
    void EndBreakableRequest();
    // Waits up to the acknowledge wait for the action running, if any, to
    // end; false when it still runs. Handing over a breakable code does this
    // first: a transfer never shares the port with a dial or hang-up still
    // reading the modem's answer.
    bool EndAction();

    void StopThreads();

private:
    THandOverSlot& SlotFor(int32_t code);
    static bool ReplacesThePort(int32_t code);
    // The hand-over of SetActionEvent: its ticket once acknowledged, else null.
    THandOverSlot::TTicket Submit(int32_t code);
    bool HandToBreakThread(int32_t code);

    TVariables& _Variables;
    const TWaits _Waits;
    TActionTable _Table;
    TMessagePump _MessagePump;
    THandOverSlot _ActionSlot;
    THandOverSlot _BreakableSlot;
    THandOverSlot _BreakSlot;
    std::unique_ptr<TActionThread> _ActionThread;
    std::unique_ptr<TBreakableThread> _BreakableThread;
    std::unique_ptr<TBreakThread> _BreakThread;
};
