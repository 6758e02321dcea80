/*
 * Runs requests on three worker threads, each fed through its own THandOverSlot. A caller submits
 * a code, one submitter at a time per facade. Codes up to 127 go to the breakable thread and
 * higher ones to the action thread; the worker takes the ticket, runs the operation bound to that
 * code in the shared TActionTable, then finishes the ticket and copies its status into TVariables.
 * The break thread serves cancels by marking the breakable thread's running ticket under that
 * slot's lock. Each caller thread remembers its last ticket per facade, so status queries read its
 * own request. Operations must be bound before their codes are submitted.
 */
#include "mbus/WorkerThreads.h"

#include <chrono>
#include <exception>
#include <string>

#include "mbus/AdvLogging.h"

namespace {

// Rounds of the workers' waits on their go events; they only serve to look
// at the terminated mark.
constexpr int kActionRoundMs = 10000;
constexpr int kBreakableRoundMs = 3000;
constexpr int kBreakRoundMs = 10000;
// How often a synchronous request pumps the host's messages while it waits.
constexpr int kPumpSliceMs = 10;
// Code of a cancel request on the break thread's slot.
constexpr int32_t kCancelRequest = -1;

// Name labels the operation in logs and also marks the code as known to TActionTable::Find. Stored
// tells RunOperation how to turn the operation's return value into the worker's result.
struct TCodeRow {
    int32_t Code;
    const char* Name;
    TStoredResult Stored;
};

constexpr TStoredResult kDone = TStoredResult::Done;
constexpr TStoredResult kValue = TStoredResult::Value;

// What each code runs and what its worker keeps of it.
constexpr TCodeRow kCodeRows[] = {
    {EVENT_REQUD2, "SendREQUD2", kDone},
    {EVENT_SNDNKE, "SendNKE", kDone},
    {EVENT_SEND_RAW_FRAME, "SendFrameOnly", TStoredResult::DoneIfTrue},
    {EVENT_SEND_LONG_FRAME, "BuildAndSendLongFrame", kDone},
    {EVENT_SEND_SHORT_FRAME, "SendShortFrame", kDone},
    {EVENT_SELECT_SECONDARY, "SelectSecondary", kValue},
    {EVENT_SELECT_SECONDARY_EXT, "SelectSecondaryExt", kValue},
    {EVENT_PRIMARY_SCAN, "PrimaryScan", kValue},
    {EVENT_SECONDARY_SCAN, "SecondaryScan", kValue},
    {EVENT_SECONDARY_SCAN_FABRICATION, "SecondaryScan", kValue},
    {EVENT_ZE_OPEN, "zentrale_Open", kValue},
    {EVENT_ZE_LOGIN, "zentrale_Login", kValue},
    {EVENT_ZE_CLOSE, "Zentrale_Close", kValue},
    {EVENT_ZE_SLAVE_SEARCH, "zentrale_SlaveSearch", kValue},
    {EVENT_ZE_READ_PRIMARY, "zentrale_ReadPrimary", kValue},
    {EVENT_ZE_READ_SECONDARY, "zentrale_ReadSecondary", kValue},
    {EVENT_ZE_SEND_FRAME, "SendZEFrame", kDone},
    {EVENT_ZE_GET_BAUDRATE, "zentrale_GetMBusBaudrate", kValue},
    {EVENT_ZE_SET_BAUDRATE, "zentrale_SetMBusBaudrate", kValue},
    {EVENT_ZE_GET_DATETIME, "zentrale_GetDateAndTime", kValue},
    {EVENT_ZE_SET_DATETIME, "zentrale_SetDateAndTime", kValue},
    {EVENT_ZE_GET_PARAMS, "zentrale_GetParams", kValue},
    {EVENT_ZE_SET_READOUT_TIME, "zentrale_SetReadOutTime", kValue},
    {EVENT_ZE_SET_READOUT_TIME2, "zentrale_SetReadOutTime", kValue},
    {EVENT_ZE_GET_READOUT_TIME, "zentrale_GetReadOutTime", kValue},
    {EVENT_ZE_GET_OPTIONS, "zentrale_GetOptions", kValue},
    {EVENT_ZE_SET_OPTIONS, "zentrale_SetOptions", kValue},
    {EVENT_ZE_GET_READER_PASSWORD, "zentrale_GetReaderPassword", kValue},
    {EVENT_ZE_SET_READER_PASSWORD, "zentrale_SetReaderPassword", kValue},
    {EVENT_ZE_GET_INFO, "zentrale_GetInfo", kValue},
    {EVENT_ZE_DELETE_SLAVE_LIST, "zentrale_DeleteSlaveList", kValue},
    {EVENT_ZE_DELETE_ALL_SAVED, "zentrale_DeleteAllSaved", kValue},
    {EVENT_ZE_UPLOAD_MEMORY, "zentrale_TransferMemoryUpload", kValue},
    {EVENT_ZE_DOWNLOAD_MEMORY, "zentrale_TransferMemory", kValue},
    {EVENT_ZE_SELECT_EXT_SECONDARY, "zentrale_SelectExtSecondary", kValue},
    {EVENT_ZE_SEND_DATA, "zentrale_SendData", kValue},
    {EVENT_ZE_REQUD2, "zentrale_REQUD2", kValue},
    {EVENT_ZE_SELECT_SECONDARY, "zentrale_SelectSecondary", kValue},
    {EVENT_ZE_NKE, "zentrale_NKE", kValue},
    {EVENT_APPLICATION_RESET, "ApplicationReset", kDone},
    {EVENT_WRITE_SECONDARY_ADDRESS, "WriteSecondaryAddress", kDone},
    {EVENT_BLV_SPECIAL_FRAME, "BlvSpecialFrame", kDone},
    {EVENT_BLV_INFORMATION_FRAME, "BlvInformationFrame", kDone},
    {EVENT_BLV_READ_RAM, "ReadRAM", kDone},
    {EVENT_BLV_READ_EEPROM, "ReadEEPROM", kDone},
    {EVENT_BLV_WRITE_RAM, "WriteRAM", kDone},
    {EVENT_BLV_WRITE_EEPROM, "WriteEEPROM", kDone},
    {EVENT_SET_BAUDRATE, "SwitchBaudrate", kDone},
    {EVENT_MODEM_LISTEN, "ModemListenLoop", kValue},
    {EVENT_WRITE_IDENTIFICATION, "WriteIdentificationNumber", kDone},
    {EVENT_WRITE_PRIMARY_ADDRESS, "SetPrimaryAddress", kDone},
    {EVENT_SEND_RAW_FRAME_NOCHECK, "SendFrameOnly", kDone},
    {EVENT_OPEN_PORT, "OpenPort", kValue},
    {EVENT_CLOSE_PORT, "ClosePort", kValue},
    {EVENT_CONFIGURE_PORT, "ConfigurePort", kValue},
    {EVENT_SET_RTS, "ModifyRTSState", kValue},
    {EVENT_SET_DTR, "ModifyDTRState", kValue},
    {EVENT_RESET_RTS, "ModifyRTSState", kValue},
    {EVENT_RESET_DTR, "ModifyDTRState", kValue},
    {EVENT_GET_SERIAL_INPUTS, "GetSerialInputsState", kValue},
    {EVENT_MODEM_DIAL, "Dial", kValue},
    {EVENT_MODEM_HANGUP, "HangUp", kValue},
    {EVENT_ZE_STOP_SLAVE_SEARCH, "zentrale_StopSlaveSearch", kValue},
    {EVENT_ZE_GET_SLAVE_LIST, "zentrale_GetSlaveList", kValue},
};

// A request that failed without an answer must not leave callers waiting for one.
void EndPendingAnswer(TVariables& variables) {
    // Only a status still at ANSWER_PENDING becomes ANSWER_NONE; an answer the operation already
    // stored stays.
    int32_t pending = ANSWER_PENDING;
    variables.s_AnswerStatus.compare_exchange_strong(pending, ANSWER_NONE);
}

// Runs the operation of a code and gives what its worker keeps. An exception
// is logged and fails the request; an unbound operation counts as one.
int32_t RunOperation(TVariables& variables, const TActionTable::TEntry& entry) {
    std::string failure;
    try {
        // Calling an unbound, empty std::function throws std::bad_function_call. It is caught
        // below as a std::exception, so the request fails.
        const int32_t result = entry.Operation();
        // Done ignores the return value. DoneIfTrue maps nonzero to EVENTSTATUS_DONE and zero to
        // EVENTSTATUS_FAILED. Value hands the return value on as the status itself.
        switch (entry.Stored) {
        case TStoredResult::Done:
            return EVENTSTATUS_DONE;
        case TStoredResult::DoneIfTrue:
            return result != 0 ? EVENTSTATUS_DONE : EVENTSTATUS_FAILED;
        case TStoredResult::Value:
            return result;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    Log(variables.s_Logger, LogCategory::Functions, std::string("[EXCEPTION] in ") + entry.Name + " " + failure);
    // The pending answer ends before the worker stores the failure status, so a caller who sees
    // EVENTSTATUS_FAILED does not find ANSWER_PENDING left by this request.
    EndPendingAnswer(variables);
    return EVENTSTATUS_FAILED;
}

}  // namespace

// ---------------------------------------------------------------- TActionTable

TActionTable::TActionTable() {
    // Find accepts a code only when its entry has a Name, so codes without a row here, such as 137
    // or 140, stay unknown.
    for (const TCodeRow& row : kCodeRows) {
        _Entries[row.Code].Name = row.Name;
        _Entries[row.Code].Stored = row.Stored;
    }
}

// A code Find does not know returns false and stores nothing. Binding a known code again replaces
// its operation.
bool TActionTable::Bind(int32_t code, TOperation operation) {
    if (Find(code) == nullptr) return false;
    _Entries[code].Operation = std::move(operation);
    return true;
}

const TActionTable::TEntry* TActionTable::Find(int32_t code) const {
    // Negative codes, such as the break thread's cancel code -1, and codes past the table's end
    // are rejected before indexing.
    if (code < 0 || code >= static_cast<int32_t>(_Entries.size())) return nullptr;
    const TEntry& entry = _Entries[code];
    return entry.Name != nullptr ? &entry : nullptr;
}

// --------------------------------------------------------------- THandOverSlot

THandOverSlot::THandOverSlot(platform::AutoResetEvent& go) : _Go(go) {}

// Withdrawn and Finished are the end states a waiter stops at; Posted and Taken are still in
// progress.
bool THandOverSlot::HasEnded(const THandOver& request) {
    return request.State == TState::Withdrawn || request.State == TState::Finished;
}

// Posts one request and waits, up to one deadline, first for the slot to be free and then for the
// worker to take the request. The ticket comes back even when it was withdrawn, so callers must
// check Acknowledged.
THandOverSlot::TTicket THandOverSlot::HandOver(int32_t code, TDeadline deadline, TTicket target) {
    std::unique_lock lock(_Mutex);
    // A second caller never replaces a request still waiting to be taken, and
    // a turn that came at the deadline is not used.
    if (!_Changed.wait_until(lock, deadline, [this] { return _Pending == nullptr; }) ||
        std::chrono::steady_clock::now() >= deadline) {
        return nullptr;
    }
    // Each hand-over gets its own shared ticket. The worker and any waiters keep holding it after
    // the slot lets go of it.
    TTicket ticket = std::make_shared<THandOver>();
    ticket->Code = code;
    ticket->Target = std::move(target);
    _Pending = ticket;
    // The go event is set only once the ticket is pending, so a worker that wakes finds the ticket
    // under the lock.
    _Go.set();
    // The predicate is checked under the lock when the wait ends, so a take at the very deadline
    // still counts.
    if (!_Changed.wait_until(lock, deadline, [&] { return ticket->State != TState::Posted; })) {
        // A request not taken by the deadline is cleared from the slot, and its go signal is reset
        // so the worker does not wake for it. A worker already woken finds nothing in Take.
        ticket->State = TState::Withdrawn;
        _Pending = nullptr;
        _Go.reset();
        // Wakes another caller waiting in the first wait for the slot to become free.
        _Changed.notify_all();
    }
    return ticket;
}

// A withdrawn ticket is not acknowledged. A finished one is, because a fast worker can finish
// before the caller checks.
bool THandOverSlot::Acknowledged(const TTicket& ticket) {
    std::lock_guard lock(_Mutex);
    return ticket->State == TState::Taken || ticket->State == TState::Finished;
}

// A negative timeout waits with no limit, and a non-negative one goes through AwaitResultUntil.
std::optional<int32_t> THandOverSlot::AwaitResult(const TTicket& ticket, int timeoutMs) {
    if (timeoutMs >= 0) return AwaitResultUntil(ticket, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
    std::unique_lock lock(_Mutex);
    _Changed.wait(lock, [&] { return HasEnded(*ticket); });
    return ticket->Result;
}

std::optional<int32_t> THandOverSlot::AwaitResultUntil(const TTicket& ticket, TDeadline deadline) {
    std::unique_lock lock(_Mutex);
    // An empty result means the deadline passed before the ticket ended.
    if (!_Changed.wait_until(lock, deadline, [&] { return HasEnded(*ticket); })) return std::nullopt;
    return ticket->Result;
}

// Read under the slot's lock because the worker writes Status in Take and Finish.
int32_t THandOverSlot::StatusOf(const TTicket& ticket) {
    std::lock_guard lock(_Mutex);
    return ticket->Status;
}

std::optional<int32_t> THandOverSlot::AnswerStatusOf(const TTicket& ticket) {
    std::lock_guard lock(_Mutex);
    // Stays empty until the worker stores the answer status at finish, so a value still changing
    // is never read from the ticket.
    if (ticket->State != TState::Finished) return std::nullopt;
    return ticket->AnswerStatus;
}

// Gives the ticket a worker is running now, or null. A request still waiting to be taken is not
// included.
THandOverSlot::TTicket THandOverSlot::Running() {
    std::lock_guard lock(_Mutex);
    return _Running;
}

THandOverSlot::TTicket THandOverSlot::Current() {
    std::lock_guard lock(_Mutex);
    // A posted request counts before a running one, so EndAction also waits for work not yet
    // taken.
    return _Pending != nullptr ? _Pending : _Running;
}

// Returns false on time-out, which the workers use only to recheck their terminated mark.
bool THandOverSlot::WaitForGo(int timeoutMs) { return _Go.wait(timeoutMs); }

// Moves the pending ticket to running and calls acknowledge under the slot's lock before waking
// the caller. The status that acknowledge returns is therefore in place by the time HandOver sees
// the ticket taken. The result is empty when nothing is pending.
std::optional<int32_t> THandOverSlot::Take(const std::function<int32_t(const THandOver&)>& acknowledge) {
    std::lock_guard lock(_Mutex);
    if (_Pending == nullptr) return std::nullopt;
    _Running = std::move(_Pending);
    _Pending = nullptr;
    _Running->State = TState::Taken;
    _Running->Status = acknowledge(*_Running);
    _Changed.notify_all();
    return _Running->Code;
}

// Runs lastStep on the running ticket under the lock, then marks it finished. It does nothing when
// no ticket is running.
void THandOverSlot::Finish(const std::function<void(THandOver&)>& lastStep) {
    std::lock_guard lock(_Mutex);
    if (_Running == nullptr) return;
    lastStep(*_Running);
    _Running->State = TState::Finished;
    // Dropping Target releases the ticket that a cancel pointed at.
    _Running->Target = nullptr;
    _Running = nullptr;
    _Changed.notify_all();
}

// Under this slot's lock, the match against the running ticket cannot interleave with Finish. A
// cancel either marks the request before it finishes, so Finish sees Cancelled, or finds it gone
// and returns false. step runs under the same lock.
bool THandOverSlot::CancelIfRunning(const TTicket& ticket, const std::function<void()>& step) {
    std::lock_guard lock(_Mutex);
    // A null ticket, or one not running at this moment, is never marked.
    if (ticket == nullptr || _Running != ticket) return false;
    ticket->Cancelled = true;
    ticket->Status = EVENTSTATUS_CANCEL_REQUESTED;
    step();
    return true;
}

// Sets the go event with nothing pending, so the worker wakes, finds no ticket and rechecks its
// terminated mark.
void THandOverSlot::Wake() { _Go.set(); }

// --------------------------------------------------------------- TWorkerThread

TWorkerThread::TWorkerThread(TVariables& variables, THandOverSlot& slot)
    : _Variables(variables), _Slot(slot) {}

// Finds nothing left to join when a derived destructor has already joined.
TWorkerThread::~TWorkerThread() { Join(); }

// _Ended is set on the worker thread after Execute returns. StopThreads reads it to skip
// hand-overs to a thread that is gone.
void TWorkerThread::Start() {
    _Thread = std::thread([this] {
        Execute();
        _Ended = true;
    });
}

void TWorkerThread::Join() {
    // The mark is set before the wake so that the woken loop sees it and returns.
    _Terminated = true;
    _Slot.Wake();
    if (_Thread.joinable()) _Thread.join();
}

// --------------------------------------------------------------- TActionThread

TActionThread::TActionThread(TVariables& variables, THandOverSlot& slot, const TActionTable& table)
    : TWorkerThread(variables, slot), _Table(table) {
    // Started in the derived constructor rather than the base one, so the thread's call to the
    // virtual Execute reaches this class's override.
    Start();
}

// Joins while the derived part still exists, because the thread is running this class's Execute.
TActionThread::~TActionThread() { Join(); }

void TActionThread::Execute() {
    // Each go runs at most one request. A false from RunAction, which only the stop code gives,
    // ends the thread.
    while (!_Terminated) {
        if (!_Slot.WaitForGo(kActionRoundMs)) continue;
        if (_Terminated || !RunAction()) return;
    }
}

bool TActionThread::RunAction() {
    const TActionTable::TEntry* entry = nullptr;
    // entry is filled inside the acknowledge callback, under the slot's lock, and read after Take
    // returns.
    const std::optional<int32_t> code = _Slot.Take([&](const THandOverSlot::THandOver& request) -> int32_t {
        // The stop leaves the status as it is.
        if (request.Code == EVENT_STOP_UNBREAKABLE_THREAD) return EVENTSTATUS_PENDING;
        entry = _Table.Find(request.Code);
        // A code the table knows gets EVENTSTATUS_BUSY, and any other code EVENTSTATUS_PENDING.
        // The same value goes to s_ActionThreadResult and to the ticket's status.
        return _Variables.s_ActionThreadResult = entry != nullptr ? EVENTSTATUS_BUSY : EVENTSTATUS_PENDING;
    });
    if (!code) return true;  // woken by a withdrawn request
    // The stop and codes outside the table run nothing: "not started".
    if (*code == EVENT_STOP_UNBREAKABLE_THREAD || entry == nullptr) {
        // Nothing runs here; the ticket's Status keeps the value set at take.
        _Slot.Finish([](THandOverSlot::THandOver& request) { request.Result = EVENTSTATUS_NOT_STARTED; });
        // Returns false only for the stop code, which ends Execute.
        return *code != EVENT_STOP_UNBREAKABLE_THREAD;
    }
    // The operation runs outside the slot's lock, so callers can query or await the ticket while
    // it runs.
    const int32_t result = RunOperation(_Variables, *entry);
    _Slot.Finish([&](THandOverSlot::THandOver& request) {
        // Result, Status and s_ActionThreadResult all get the same value under the lock.
        request.Result = request.Status = _Variables.s_ActionThreadResult = result;
    });
    // Notified after Finish, so a waiter woken here already finds the final status.
    _Variables.s_ResultPublished.notify();
    return true;
}

// ------------------------------------------------------------ TBreakableThread

TBreakableThread::TBreakableThread(TVariables& variables, THandOverSlot& slot,
                                   const TActionTable& table)
    : TWorkerThread(variables, slot), _Table(table) {
    Start();
}

TBreakableThread::~TBreakableThread() { Join(); }

void TBreakableThread::Execute() {
    while (!_Terminated) {
        if (!_Slot.WaitForGo(kBreakableRoundMs)) continue;
        if (_Terminated || !AnalyzeEvent()) return;
    }
}

bool TBreakableThread::AnalyzeEvent() {
    const std::optional<int32_t> code = _Slot.Take([&](const THandOverSlot::THandOver&) -> int32_t {
        // Both values are set under the slot's lock before the caller learns the request was
        // taken. The caller therefore never reads the previous request's answer or status as this
        // one's.
        _Variables.s_AnswerStatus = ANSWER_PENDING;
        return _Variables.s_ActionResult = EVENTSTATUS_BUSY;
    });
    if (!code) return true;  // woken by a withdrawn request
    Log(_Variables.s_Logger, LogCategory::Functions, "TBreakableThread::AnalyzeEvent()");
    if (*code == EVENT_STOP_BREAKABLE_THREAD) {
        // The stop stores no status: EVENTSTATUS_BUSY stays.
        _Slot.Finish([](THandOverSlot::THandOver& request) { request.Result = EVENTSTATUS_DONE; });
        // Returning false ends Execute and with it the thread.
        return false;
    }
    // An unknown code fails without running anything.
    int32_t result = EVENTSTATUS_FAILED;
    if (const TActionTable::TEntry* entry = _Table.Find(*code)) {
        result = RunOperation(_Variables, *entry);
    } else {
        Log(_Variables.s_Logger, LogCategory::Functions, "Breakable thread : unknown code " + std::to_string(*code));
        // Nothing will answer an unknown code, so the pending answer status is ended here.
        EndPendingAnswer(_Variables);
    }
    bool cancelled = false;
    _Slot.Finish([&](THandOverSlot::THandOver& request) {
        // Only a cancel marked for this request replaces its result; the mark
        // and the flag end with it.
        cancelled = request.Cancelled;
        if (cancelled) {
            _Variables.CancelInProgress = false;
            // A cancel overrides whatever the operation returned, even EVENTSTATUS_DONE.
            result = EVENTSTATUS_CANCELLED;
        }
        request.Result = request.Status = _Variables.s_ActionResult = result;
        // The ticket keeps its own copy of the answer status. CallerAnswerStatus reads that copy
        // after a later request has overwritten the shared value.
        request.AnswerStatus = _Variables.s_AnswerStatus;
    });
    _Variables.s_ResultPublished.notify();
    if (cancelled) Log(_Variables.s_Logger, LogCategory::Functions, "Reinit CancelInProgress in breakable thread");
    return true;
}

// ---------------------------------------------------------------- TBreakThread

TBreakThread::TBreakThread(TVariables& variables, THandOverSlot& slot, THandOverSlot& breakableSlot)
    : TWorkerThread(variables, slot), _BreakableSlot(breakableSlot) {
    Start();
}

TBreakThread::~TBreakThread() { Join(); }

void TBreakThread::Execute() {
    while (!_Terminated) {
        if (!_Slot.WaitForGo(kBreakRoundMs)) continue;
        if (_Terminated) return;
        bool flagged = false;
        // The whole cancel happens inside acknowledge, under this slot's lock, with
        // CancelIfRunning then taking the breakable slot's lock. By the time HandToBreakThread
        // sees the ticket taken, the mark is already set.
        const std::optional<int32_t> code = _Slot.Take([&](const THandOverSlot::THandOver& request) -> int32_t {
            // The request's whole work is done here, before its caller learns
            // that it was taken.
            if (request.Code == EVENT_STOP_BREAK_THREAD) return EVENTSTATUS_DONE;
            // Only the request the cancel aims at, and only while it runs: a
            // cancel never reaches a request taken after it was asked for.
            flagged = _BreakableSlot.CancelIfRunning(request.Target, [&] {
                // These stores run under the breakable slot's lock, so that thread's Finish cannot
                // run between them and then miss the Cancelled mark.
                _Variables.s_AnswerStatus = ANSWER_NONE;
                _Variables.s_ActionResult = EVENTSTATUS_CANCEL_REQUESTED;
                _Variables.CancelInProgress = true;
            });
            // A cancel with no running target, or any other code, still finishes as done, with
            // flagged left false.
            return EVENTSTATUS_DONE;
        });
        if (!code) continue;
        // Every request this thread takes finishes with EVENTSTATUS_DONE, whether it marked
        // anything or not.
        _Slot.Finish([](THandOverSlot::THandOver& request) { request.Result = request.Status = EVENTSTATUS_DONE; });
        // Waiters are woken only when a status really changed to EVENTSTATUS_CANCEL_REQUESTED.
        if (flagged) _Variables.s_ResultPublished.notify();
        if (*code == EVENT_STOP_BREAK_THREAD) return;
        if (flagged) Log(_Variables.s_Logger, LogCategory::Functions, "INIT CancelInProgress");
    }
}

// -------------------------------------------------------------- TWorkerThreads

namespace {

// Each facade takes the next id, so entries in one thread's map never mix two facades' requests.
std::atomic<uint64_t> gNextFacadeId{1};

}  // namespace

// Kept per calling thread: the last request each facade accepted from that thread, keyed by facade
// id. Status queries from different threads each see their own request.
thread_local std::unordered_map<uint64_t, TWorkerThreads::TCallerRequest> TWorkerThreads::_CallerRequests;

TWorkerThreads::TWorkerThreads(TVariables& variables) : TWorkerThreads(variables, TWaits{}) {}

TWorkerThreads::TWorkerThreads(TVariables& variables, TWaits waits)
    : _Variables(variables),
      _Waits(waits),
      _Id(gNextFacadeId++),
      _ActionSlot(variables.s_ActionEvent),
      _BreakableSlot(variables.s_BreakableEvent),
      _BreakSlot(variables.s_BreakEvent),
      _ActionThread(std::make_unique<TActionThread>(variables, _ActionSlot, _Table)),
      _BreakableThread(std::make_unique<TBreakableThread>(variables, _BreakableSlot, _Table)),
      _BreakThread(std::make_unique<TBreakThread>(variables, _BreakSlot, _BreakableSlot)) {
    // Published for the facade's layers and cleared again at the end of StopThreads.
    _Variables.s_BreakableThread = _BreakableThread.get();
}

TWorkerThreads::~TWorkerThreads() {
    // Stops the workers before the slots and table they reference are destroyed, then drops the
    // calling thread's entry for this facade.
    StopThreads();
    _CallerRequests.erase(_Id);
}

bool TWorkerThreads::Bind(int32_t code, TOperation operation) {
    return _Table.Bind(code, std::move(operation));
}

void TWorkerThreads::SetMessagePump(TMessagePump pump) { _MessagePump = std::move(pump); }

// For these codes, SubmitInTurn first ends a running breakable request and waits for it.
bool TWorkerThreads::ReplacesThePort(int32_t code) {
    return code == EVENT_OPEN_PORT || code == EVENT_CLOSE_PORT || code == EVENT_MODEM_DIAL ||
           code == EVENT_MODEM_HANGUP;
}

THandOverSlot& TWorkerThreads::SlotFor(int32_t code) {
    // Codes up to 127, including 0 and 127, go to the breakable slot; higher ones go to the action
    // slot.
    return code <= EVENT_STOP_BREAK_THREAD ? _BreakableSlot : _ActionSlot;
}

THandOverSlot::TDeadline TWorkerThreads::AcknowledgeDeadline() const {
    // _Waits.Acknowledge bounds both the wait for the submit turn and the wait for the worker to
    // take the request.
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(_Waits.Acknowledge);
}

void TWorkerThreads::Remember(THandOverSlot& slot, const TTicket& ticket) {
    // Overwrites the previously remembered ticket of this facade on this thread.
    _CallerRequests[_Id] = TCallerRequest{&slot, ticket};
}

const TWorkerThreads::TCallerRequest* TWorkerThreads::CallerRequest() const {
    const auto found = _CallerRequests.find(_Id);
    // The pointer stays valid only until this thread changes the map.
    return found != _CallerRequests.end() ? &found->second : nullptr;
}

// True only when the worker took the request; the result is not awaited.
bool TWorkerThreads::SetActionEvent(int32_t code) { return Submit(code) != nullptr; }

TWorkerThreads::TTicket TWorkerThreads::Submit(int32_t code) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "SetActionEvent");
    // One deadline covers both the wait for the submit turn and the hand-over.
    const THandOverSlot::TDeadline deadline = AcknowledgeDeadline();
    {
        std::unique_lock lock(_SubmitMutex);
        // Only one submitter per facade hands over at a time. One that cannot get the turn by the
        // deadline gets null.
        if (!_SubmitTurn.wait_until(lock, deadline, [this] { return !_Submitting; })) return nullptr;
        _Submitting = true;
    }
    // Passes the turn on however the hand-over ends, an exception included.
    struct TTurn {
        TWorkerThreads& Threads;
        // The notify comes after the lock is released, so the woken submitter can take the mutex
        // at once.
        ~TTurn() {
            {
                const std::lock_guard lock(Threads._SubmitMutex);
                Threads._Submitting = false;
            }
            Threads._SubmitTurn.notify_one();
        }
    } const turn{*this};
    return SubmitInTurn(code, deadline);
}

TWorkerThreads::TTicket TWorkerThreads::SubmitInTurn(int32_t code, THandOverSlot::TDeadline deadline) {
    const bool breakable = code <= EVENT_STOP_BREAK_THREAD;
    // A port-replacing request first cancels a running breakable request and waits, without a
    // limit, for it to end.
    if (ReplacesThePort(code) && _BreakableSlot.Running() != nullptr) {
        EndBreakableRequest();
        // That wait may have used up the deadline, so a new one is taken.
        deadline = AcknowledgeDeadline();
    }
    // A breakable request waits for the action thread's current request to end first. An action
    // request does not wait for the breakable thread.
    if (breakable && !EndAction(deadline)) return nullptr;
    // Written before the hand-over, so CallerStatus's fallback picks the thread of the latest
    // submitted code.
    _Variables.s_ActionCode = code;
    if (breakable) {
        Log(_Variables.s_Logger, LogCategory::Processing, "DoEvent for breakable action");
    } else {
        Log(_Variables.s_Logger, LogCategory::Processing, "DoEvent for unbreakable action");
    }
    THandOverSlot& worker = SlotFor(code);
    TTicket ticket = DoEvent(worker, code, deadline);
    // Only an accepted request replaces the caller's remembered one.
    if (ticket != nullptr) Remember(worker, ticket);
    return ticket;
}

TWorkerThreads::TTicket TWorkerThreads::DoEvent(THandOverSlot& worker, int32_t code,
                                                THandOverSlot::TDeadline deadline) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "DoEvent");
    try {
        // HandOver returns a withdrawn ticket on time-out, and Acknowledged rejects it.
        TTicket ticket = worker.HandOver(code, deadline);
        if (ticket == nullptr || !worker.Acknowledged(ticket)) return nullptr;
        Log(_Variables.s_Logger, LogCategory::COMFunctions, "DoEvent returns true");
        return ticket;
    } catch (const std::exception&) {
        Log(_Variables.s_Logger, LogCategory::COMFunctions, "DoEvent returns false (exception)");
        return nullptr;
    }
}

int32_t TWorkerThreads::SynchronousAction(int32_t code) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "SynchronousAction");
    return SetActionEventAndWait(code);
}

// Waits for this ticket's own end rather than a shared status, so another caller's request on the
// same worker cannot end the wait early.
int32_t TWorkerThreads::SetActionEventAndWait(int32_t code) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "SetActionEventAndWait");
    const TTicket ticket = Submit(code);
    if (ticket == nullptr) return EVENTSTATUS_FAILED;
    // Only this request's own end counts, whatever other callers hand over.
    THandOverSlot& worker = SlotFor(code);
    std::optional<int32_t> result;
    if (_MessagePump) {
        // With a message pump, the wait runs in 10 ms slices with a pump before each, so the
        // host's messages keep flowing while the worker runs.
        do {
            ProcessMessages();
        } while (!(result = worker.AwaitResult(ticket, kPumpSliceMs)));
    } else {
        // Without a pump, the caller's thread blocks until the ticket ends.
        result = worker.AwaitResult(ticket, -1);
    }
    return *result;
}

void TWorkerThreads::ProcessMessages() {
    if (_MessagePump) _MessagePump();
}

// Uses its own deadline, _Waits.BreakAcknowledge, and skips the submit turn, so a cancel gets
// through while another caller is blocked in Submit. An acknowledged ticket means the break thread
// has already done its work, because that work runs at take time.
TWorkerThreads::TTicket TWorkerThreads::HandToBreakThread(int32_t code, const TTicket& target) {
    try {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_Waits.BreakAcknowledge);
        TTicket ticket = _BreakSlot.HandOver(code, deadline, target);
        return ticket != nullptr && _BreakSlot.Acknowledged(ticket) ? ticket : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool TWorkerThreads::SetBreakEvent() {
    // The target is the breakable request running at this moment. A request taken after this line
    // is never cancelled by this call, and a null target marks nothing.
    const TTicket running = _BreakableSlot.Running();
    const TTicket cancel = HandToBreakThread(kCancelRequest, running);
    if (cancel == nullptr) return false;
    // The caller then polls the status of the request it cancelled.
    if (running != nullptr) {
        Remember(_BreakableSlot, running);
    } else {
        // With nothing running, the caller's status becomes the cancel ticket's status,
        // EVENTSTATUS_DONE.
        Remember(_BreakSlot, cancel);
    }
    return true;
}

bool TWorkerThreads::StopBreakThread() {
    // Set first, so that CallerStatus's fallback, when no ticket is remembered, reads
    // s_ActionResult.
    _Variables.s_ActionCode = EVENT_STOP_BREAK_THREAD;
    // Goes through the break slot with a null target, so the stop cancels nothing.
    return HandToBreakThread(EVENT_STOP_BREAK_THREAD, nullptr) != nullptr;
}

bool TWorkerThreads::Cancel() { return SetBreakEvent(); }

// Unlike SetBreakEvent, this leaves the caller's remembered ticket as it is.
bool TWorkerThreads::CancelRequest(const TTicket& request) {
    return HandToBreakThread(kCancelRequest, request) != nullptr;
}

void TWorkerThreads::EndBreakableRequest() {
    const TTicket running = _BreakableSlot.Running();
    if (running == nullptr) return;
    Log(_Variables.s_Logger, LogCategory::Functions, "Port wanted: cancelling the breakable request");
    // If the cancel is not taken, the wait below still runs until the request ends on its own.
    CancelRequest(running);
    // The request taken sees the cancel at its next check.
    _BreakableSlot.AwaitResult(running, -1);
}

bool TWorkerThreads::EndAction() { return EndAction(AcknowledgeDeadline()); }

bool TWorkerThreads::EndAction(THandOverSlot::TDeadline deadline) {
    // An action posted and not yet taken counts as one running: it is taken
    // and ends, or is withdrawn, before the deadline, or the wait gives up.
    const TTicket current = _ActionSlot.Current();
    // True at once when the action slot is idle. False when its current request is still going at
    // the deadline.
    return current == nullptr || _ActionSlot.AwaitResultUntil(current, deadline).has_value();
}

int32_t TWorkerThreads::CallerStatus() const {
    // A remembered ticket's status comes first. Without one, the shared status of the thread
    // matching the last submitted code is read, where codes above 127 mean the action thread.
    if (const TCallerRequest* own = CallerRequest()) return own->Slot->StatusOf(own->Ticket);
    return _Variables.s_ActionCode > EVENT_STOP_BREAK_THREAD ? _Variables.s_ActionThreadResult
                                                            : _Variables.s_ActionResult;
}

int32_t TWorkerThreads::CallerAnswerStatus() const {
    const TCallerRequest* own = CallerRequest();
    // Only finished breakable tickets carry their own answer status. A running ticket or an action
    // ticket falls back to the shared value.
    if (own != nullptr && own->Slot == &_BreakableSlot) {
        if (const std::optional<int32_t> left = own->Slot->AnswerStatusOf(own->Ticket)) return *left;
    }
    return _Variables.s_AnswerStatus;
}

void TWorkerThreads::StopThreads() {
    // After the first call the threads are gone, so a second call, such as the one from the
    // destructor, returns at once.
    if (!_BreakThread) return;
    // A thread that already ended would only let its hand-over time out.
    if (!_BreakThread->Ended()) Cancel();
    // The breakable stop, code 0, waits in SubmitInTurn for the action thread's current request
    // before it is handed over.
    if (!_BreakableThread->Ended()) SetActionEvent(EVENT_STOP_BREAKABLE_THREAD);
    if (!_ActionThread->Ended()) SetActionEvent(EVENT_STOP_UNBREAKABLE_THREAD);
    // The break thread stops last because the cancel above needs it.
    if (!_BreakThread->Ended()) StopBreakThread();
    // Each reset joins its thread through the destructor. Join also wakes a thread that missed its
    // stop code, so its Execute returns.
    _BreakThread.reset();
    _ActionThread.reset();
    _BreakableThread.reset();
    _Variables.s_BreakableThread = nullptr;
}
