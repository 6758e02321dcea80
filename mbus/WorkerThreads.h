#pragma once
// The three worker threads of a facade and the hand-over of requests to them.
// Codes up to 127 run on the breakable thread, 128 and above on the action
// thread; the break thread takes cancel requests and its own stop.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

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
// time, never runs), taken, finished with its result. Every caller-side wait
// has one bound, except the wait for a taken request, which ends with it.
class THandOverSlot {
public:
    enum class TState { Posted, Taken, Withdrawn, Finished };
    struct THandOver;
    using TTicket = std::shared_ptr<THandOver>;
    using TDeadline = std::chrono::steady_clock::time_point;
    // One request handed over; its fields are read and written under the
    // slot's lock only.
    struct THandOver {
        int32_t Code = 0;
        TState State = TState::Posted;
        // What the synchronous road returns once it finished.
        int32_t Result = EVENTSTATUS_FAILED;
        // What its caller polls: the worker's status for this request.
        int32_t Status = EVENTSTATUS_FAILED;
        // The answer status it left when it finished (breakable requests).
        int32_t AnswerStatus = ANSWER_NONE;
        // A cancel was marked for this request while it ran.
        bool Cancelled = false;
        // The request a cancel request aims at (break thread only).
        TTicket Target;
    };

    explicit THandOverSlot(platform::AutoResetEvent& go);

    // Caller: waits for its turn, posts the request, signals the go event and
    // waits for the worker to take it, all before the one deadline. A request
    // not taken in time is withdrawn. Null when the turn did not come.
    TTicket HandOver(int32_t code, TDeadline deadline, TTicket target = nullptr);
    // Caller: true when the worker took the request (it may have finished).
    bool Acknowledged(const TTicket& ticket);
    // Caller: the result once the request finished (EVENTSTATUS_FAILED for a
    // withdrawn one); nullopt when it runs after timeoutMs. A negative time-out
    // waits until the taken request ends.
    std::optional<int32_t> AwaitResult(const TTicket& ticket, int timeoutMs);
    // As AwaitResult, up to a deadline.
    std::optional<int32_t> AwaitResultUntil(const TTicket& ticket, TDeadline deadline);
    // The worker's status for the request, and the answer status it left
    // (nullopt while it has not finished).
    int32_t StatusOf(const TTicket& ticket);
    std::optional<int32_t> AnswerStatusOf(const TTicket& ticket);
    // The request taken and not yet finished, null when none.
    TTicket Running();
    // The request posted and not yet taken, else the one running; null when none.
    TTicket Current();

    // Worker: waits on the go event for at most timeoutMs.
    bool WaitForGo(int timeoutMs);
    // Worker: takes the posted request, if any: runs `acknowledge` with it
    // under the lock (it gives the request's first status), then wakes its
    // caller.
    std::optional<int32_t> Take(const std::function<int32_t(const THandOver&)>& acknowledge);
    // Worker: ends the request taken; `lastStep`, run under the lock, stores
    // its result, final status and answer status.
    void Finish(const std::function<void(THandOver&)>& lastStep);
    // Marks the cancel of `ticket` and runs `step`, under the lock, when that
    // request is the one running; false otherwise (it ended, or another runs).
    bool CancelIfRunning(const TTicket& ticket, const std::function<void()>& step);

    // Wakes the worker without a request (to see its terminated mark).
    void Wake();

private:
    static bool HasEnded(const THandOver& request);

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
//
// Hand-overs are made one at a time: a code that replaces the port first
// ends the breakable request running, and a breakable code first waits for
// the action posted or running, so a transfer and a port change never share
// the port. Each calling thread polls the status of its own request.
class TWorkerThreads {
public:
    using TTicket = THandOverSlot::TTicket;
    // Caller-side waits in ms; the defaults are the product's.
    struct TWaits {
        // One deadline for a whole hand-over: its turn among the callers, the
        // end of an action posted or running (breakable codes) and the
        // worker's acknowledgement. A port code's deadline starts once the
        // breakable request it ends has ended.
        int Acknowledge = 2000;
        // One deadline for the break thread's turn and acknowledgement.
        int BreakAcknowledge = 30000;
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
    // The hand-over of SetActionEvent: the ticket of the request once its
    // worker acknowledged it, else null. The request becomes the calling
    // thread's own.
    TTicket Submit(int32_t code);
    // Runs a request to its end: its result, or EVENTSTATUS_FAILED,
    // EVENTSTATUS_NOT_STARTED or EVENTSTATUS_CANCELLED.
    int32_t SynchronousAction(int32_t code);
    int32_t SetActionEventAndWait(int32_t code);
    void ProcessMessages();
    // Cancels the breakable request running at the call, if any, and makes it
    // the calling thread's own (with none, the cancel request itself, which
    // ends done). True when the break thread took the cancel.
    bool SetBreakEvent();
    bool StopBreakThread();
    bool Cancel();
    // Hands the break thread a cancel of this request: it sees the cancel
    // only if it still runs when the break thread takes it. True when the
    // break thread took it.
    bool CancelRequest(const TTicket& request);
    // Cancels the breakable request that runs, if any, and waits until it
    // ended. Handing over a code that opens, closes, dials or hangs up does
    // this first: the port is never replaced under a transfer.
    void EndBreakableRequest();
    // Waits up to the acknowledge wait (or the deadline) for the action posted
    // or running, if any, to end; false when it did not. Handing over a
    // breakable code does this first: a transfer never shares the port with a
    // dial or hang-up still reading the modem's answer.
    bool EndAction();
    bool EndAction(THandOverSlot::TDeadline deadline);

    // The status of the request the calling thread last handed over or
    // cancelled; a thread without one reads the status of the worker that
    // serves the last code handed over.
    int32_t CallerStatus() const;
    // The answer status the calling thread's own request left once it
    // finished, when that is a breakable request (or the breakable request it
    // cancelled). Otherwise the shared answer status, the last one any request
    // stored: while its own request runs, after an action or a cancel with
    // nothing running, and for a thread that handed nothing over.
    int32_t CallerAnswerStatus() const;

    void StopThreads();

private:
    // The calling thread's own request and the slot it was handed to.
    struct TCallerRequest {
        THandOverSlot* Slot = nullptr;
        TTicket Ticket;
    };

    THandOverSlot& SlotFor(int32_t code);
    static bool ReplacesThePort(int32_t code);
    // Submit once the caller's turn came: the checks and the hand-over.
    TTicket SubmitInTurn(int32_t code, THandOverSlot::TDeadline deadline);
    TTicket DoEvent(THandOverSlot& worker, int32_t code, THandOverSlot::TDeadline deadline);
    TTicket HandToBreakThread(int32_t code, const TTicket& target);
    THandOverSlot::TDeadline AcknowledgeDeadline() const;
    void Remember(THandOverSlot& slot, const TTicket& ticket);
    const TCallerRequest* CallerRequest() const;

    // The request each thread last handed over or cancelled, per facade.
    static thread_local std::unordered_map<uint64_t, TCallerRequest> _CallerRequests;

    TVariables& _Variables;
    const TWaits _Waits;
    // Tells the facades apart in the callers' records.
    const uint64_t _Id;
    TActionTable _Table;
    TMessagePump _MessagePump;
    // Set from the checks before a hand-over until it was acknowledged or
    // failed, by an exception too; the next caller waits for its turn on
    // _SubmitTurn.
    std::mutex _SubmitMutex;
    std::condition_variable _SubmitTurn;
    bool _Submitting = false;
    THandOverSlot _ActionSlot;
    THandOverSlot _BreakableSlot;
    THandOverSlot _BreakSlot;
    std::unique_ptr<TActionThread> _ActionThread;
    std::unique_ptr<TBreakableThread> _BreakableThread;
    std::unique_ptr<TBreakThread> _BreakThread;
};
