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
    int32_t pending = ANSWER_PENDING;
    variables.s_AnswerStatus.compare_exchange_strong(pending, ANSWER_NONE);
}

// Runs the operation of a code and gives what its worker keeps. An exception
// is logged and fails the request; an unbound operation counts as one.
int32_t RunOperation(TVariables& variables, const TActionTable::TEntry& entry) {
    std::string failure;
    try {
        const int32_t result = entry.Operation();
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
    EndPendingAnswer(variables);
    return EVENTSTATUS_FAILED;
}

}  // namespace

// ---------------------------------------------------------------- TActionTable

TActionTable::TActionTable() {
    for (const TCodeRow& row : kCodeRows) {
        _Entries[row.Code].Name = row.Name;
        _Entries[row.Code].Stored = row.Stored;
    }
}

bool TActionTable::Bind(int32_t code, TOperation operation) {
    if (Find(code) == nullptr) return false;
    _Entries[code].Operation = std::move(operation);
    return true;
}

const TActionTable::TEntry* TActionTable::Find(int32_t code) const {
    if (code < 0 || code >= static_cast<int32_t>(_Entries.size())) return nullptr;
    const TEntry& entry = _Entries[code];
    return entry.Name != nullptr ? &entry : nullptr;
}

// --------------------------------------------------------------- THandOverSlot

THandOverSlot::THandOverSlot(platform::AutoResetEvent& go) : _Go(go) {}

bool THandOverSlot::Ended(const THandOver& request) {
    return request.State == TState::Withdrawn || request.State == TState::Finished;
}

THandOverSlot::TTicket THandOverSlot::HandOver(int32_t code, int timeoutMs) {
    const auto bound = std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(_Mutex);
    // A second caller never replaces a request still waiting to be taken.
    if (!_Changed.wait_for(lock, bound, [this] { return _Pending == nullptr; })) return nullptr;
    TTicket ticket = std::make_shared<THandOver>();
    ticket->Code = code;
    _Pending = ticket;
    _Go.set();
    if (!_Changed.wait_for(lock, bound, [&] { return ticket->State != TState::Posted; })) {
        ticket->State = TState::Withdrawn;
        _Pending = nullptr;
        _Go.reset();
        _Changed.notify_all();
    }
    return ticket;
}

bool THandOverSlot::Acknowledged(const TTicket& ticket) {
    std::lock_guard lock(_Mutex);
    return ticket->State == TState::Taken || ticket->State == TState::Finished;
}

std::optional<int32_t> THandOverSlot::AwaitResult(const TTicket& ticket, int timeoutMs) {
    std::unique_lock lock(_Mutex);
    const auto ended = [&] { return Ended(*ticket); };
    if (timeoutMs < 0) {
        _Changed.wait(lock, ended);
    } else if (!_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended)) {
        return std::nullopt;
    }
    return ticket->Result;
}

THandOverSlot::TTicket THandOverSlot::Running() {
    std::lock_guard lock(_Mutex);
    return _Running;
}

bool THandOverSlot::WaitForGo(int timeoutMs) { return _Go.wait(timeoutMs); }

std::optional<int32_t> THandOverSlot::Take(const std::function<void(int32_t)>& acknowledge) {
    std::lock_guard lock(_Mutex);
    if (_Pending == nullptr) return std::nullopt;
    _Running = std::move(_Pending);
    _Pending = nullptr;
    _Running->State = TState::Taken;
    acknowledge(_Running->Code);
    _Changed.notify_all();
    return _Running->Code;
}

void THandOverSlot::Finish(const std::function<int32_t()>& lastStep) {
    std::lock_guard lock(_Mutex);
    if (_Running == nullptr) return;
    _Running->Result = lastStep();
    _Running->State = TState::Finished;
    _Running = nullptr;
    _Changed.notify_all();
}

bool THandOverSlot::IfRunning(const std::function<void()>& step) {
    std::lock_guard lock(_Mutex);
    if (_Running == nullptr) return false;
    step();
    return true;
}

void THandOverSlot::Wake() { _Go.set(); }

// --------------------------------------------------------------- TWorkerThread

TWorkerThread::TWorkerThread(TVariables& variables, THandOverSlot& slot)
    : _Variables(variables), _Slot(slot) {}

TWorkerThread::~TWorkerThread() { Join(); }

void TWorkerThread::Start() {
    _Thread = std::thread([this] {
        Execute();
        _Ended = true;
    });
}

void TWorkerThread::Join() {
    _Terminated = true;
    _Slot.Wake();
    if (_Thread.joinable()) _Thread.join();
}

// --------------------------------------------------------------- TActionThread

TActionThread::TActionThread(TVariables& variables, THandOverSlot& slot, const TActionTable& table)
    : TWorkerThread(variables, slot), _Table(table) {
    Start();
}

TActionThread::~TActionThread() { Join(); }

void TActionThread::Execute() {
    while (!_Terminated) {
        if (!_Slot.WaitForGo(kActionRoundMs)) continue;
        if (_Terminated || !RunAction()) return;
    }
}

bool TActionThread::RunAction() {
    const TActionTable::TEntry* entry = nullptr;
    const std::optional<int32_t> code = _Slot.Take([&](int32_t taken) {
        if (taken == EVENT_STOP_UNBREAKABLE_THREAD) return;
        entry = _Table.Find(taken);
        _Variables.s_ActionThreadResult = entry != nullptr ? EVENTSTATUS_BUSY : EVENTSTATUS_PENDING;
    });
    if (!code) return true;  // woken by a withdrawn request
    // The stop and codes outside the table run nothing: "not started".
    if (*code == EVENT_STOP_UNBREAKABLE_THREAD || entry == nullptr) {
        _Slot.Finish([] { return EVENTSTATUS_NOT_STARTED; });
        return *code != EVENT_STOP_UNBREAKABLE_THREAD;
    }
    const int32_t result = RunOperation(_Variables, *entry);
    _Slot.Finish([&] { return _Variables.s_ActionThreadResult = result; });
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
    const std::optional<int32_t> code = _Slot.Take([&](int32_t) {
        _Variables.s_AnswerStatus = ANSWER_PENDING;
        _Variables.s_ActionResult = EVENTSTATUS_BUSY;
    });
    if (!code) return true;  // woken by a withdrawn request
    Log(_Variables.s_Logger, LogCategory::Functions, "TBreakableThread::AnalyzeEvent()");
    if (*code == EVENT_STOP_BREAKABLE_THREAD) {
        _Slot.Finish([] { return EVENTSTATUS_DONE; });
        return false;
    }
    int32_t result = EVENTSTATUS_FAILED;
    if (const TActionTable::TEntry* entry = _Table.Find(*code)) {
        result = RunOperation(_Variables, *entry);
    } else {
        Log(_Variables.s_Logger, LogCategory::Functions, "Breakable thread : unknown code " + std::to_string(*code));
        EndPendingAnswer(_Variables);
    }
    bool cancelled = false;
    _Slot.Finish([&] {
        _Variables.s_ActionResult = result;
        if (_Variables.CancelInProgress) {
            _Variables.CancelInProgress = false;
            _Variables.s_ActionResult = EVENTSTATUS_CANCELLED;
            cancelled = true;
        }
        return _Variables.s_ActionResult.load();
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
        const std::optional<int32_t> code = _Slot.Take([&](int32_t taken) {
            if (taken == EVENT_STOP_BREAK_THREAD) return;
            // Only a running breakable request is cancelled; a cancel with
            // nothing running must not cut the next request short.
            flagged = _BreakableSlot.IfRunning([&] {
                _Variables.s_AnswerStatus = ANSWER_NONE;
                _Variables.s_ActionResult = EVENTSTATUS_CANCEL_REQUESTED;
                _Variables.CancelInProgress = true;
            });
        });
        if (!code) continue;
        _Slot.Finish([] { return EVENTSTATUS_DONE; });
        if (flagged) _Variables.s_ResultPublished.notify();
        if (*code == EVENT_STOP_BREAK_THREAD) return;
        if (flagged) Log(_Variables.s_Logger, LogCategory::Functions, "INIT CancelInProgress");
    }
}

// -------------------------------------------------------------- TWorkerThreads

TWorkerThreads::TWorkerThreads(TVariables& variables) : TWorkerThreads(variables, TWaits{}) {}

TWorkerThreads::TWorkerThreads(TVariables& variables, TWaits waits)
    : _Variables(variables),
      _Waits(waits),
      _ActionSlot(variables.s_ActionEvent),
      _BreakableSlot(variables.s_BreakableEvent),
      _BreakSlot(variables.s_BreakEvent),
      _ActionThread(std::make_unique<TActionThread>(variables, _ActionSlot, _Table)),
      _BreakableThread(std::make_unique<TBreakableThread>(variables, _BreakableSlot, _Table)),
      _BreakThread(std::make_unique<TBreakThread>(variables, _BreakSlot, _BreakableSlot)) {
    _Variables.s_BreakableThread = _BreakableThread.get();
}

TWorkerThreads::~TWorkerThreads() { StopThreads(); }

bool TWorkerThreads::Bind(int32_t code, TOperation operation) {
    return _Table.Bind(code, std::move(operation));
}

void TWorkerThreads::SetMessagePump(TMessagePump pump) { _MessagePump = std::move(pump); }

bool TWorkerThreads::ReplacesThePort(int32_t code) {
    return code == EVENT_OPEN_PORT || code == EVENT_CLOSE_PORT || code == EVENT_MODEM_DIAL ||
           code == EVENT_MODEM_HANGUP;
}

THandOverSlot& TWorkerThreads::SlotFor(int32_t code) {
    return code <= EVENT_STOP_BREAK_THREAD ? _BreakableSlot : _ActionSlot;
}

bool TWorkerThreads::SetActionEvent(int32_t code) { return Submit(code) != nullptr; }

THandOverSlot::TTicket TWorkerThreads::Submit(int32_t code) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "SetActionEvent");
    if (ReplacesThePort(code)) EndBreakableRequest();
    if (code <= EVENT_STOP_BREAK_THREAD && !EndAction()) return nullptr;
    _Variables.s_ActionCode = code;
    if (code <= EVENT_STOP_BREAK_THREAD) {
        Log(_Variables.s_Logger, LogCategory::Processing, "DoEvent for breakable action");
    } else {
        Log(_Variables.s_Logger, LogCategory::Processing, "DoEvent for unbreakable action");
    }
    return DoEvent(SlotFor(code), code);
}

THandOverSlot::TTicket TWorkerThreads::DoEvent(THandOverSlot& worker, int32_t code) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "DoEvent");
    try {
        THandOverSlot::TTicket ticket = worker.HandOver(code, _Waits.Acknowledge);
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

int32_t TWorkerThreads::SetActionEventAndWait(int32_t code) {
    Log(_Variables.s_Logger, LogCategory::COMFunctions, "SetActionEventAndWait");
    const THandOverSlot::TTicket ticket = Submit(code);
    if (ticket == nullptr) return EVENTSTATUS_FAILED;
    // Only this request's own end counts, whatever other callers hand over.
    THandOverSlot& worker = SlotFor(code);
    std::optional<int32_t> result;
    if (_MessagePump) {
        do {
            ProcessMessages();
        } while (!(result = worker.AwaitResult(ticket, kPumpSliceMs)));
    } else {
        result = worker.AwaitResult(ticket, -1);
    }
    return *result;
}

void TWorkerThreads::ProcessMessages() {
    if (_MessagePump) _MessagePump();
}

bool TWorkerThreads::HandToBreakThread(int32_t code) {
    try {
        const THandOverSlot::TTicket ticket = _BreakSlot.HandOver(code, _Waits.BreakAcknowledge);
        return ticket != nullptr && _BreakSlot.Acknowledged(ticket);
    } catch (const std::exception&) {
        return false;
    }
}

bool TWorkerThreads::SetBreakEvent() { return HandToBreakThread(kCancelRequest); }

bool TWorkerThreads::StopBreakThread() {
    _Variables.s_ActionCode = EVENT_STOP_BREAK_THREAD;
    return HandToBreakThread(EVENT_STOP_BREAK_THREAD);
}

bool TWorkerThreads::Cancel() { return SetBreakEvent(); }

void TWorkerThreads::EndBreakableRequest() {
    const THandOverSlot::TTicket running = _BreakableSlot.Running();
    if (running == nullptr) return;
    Log(_Variables.s_Logger, LogCategory::Functions, "Port wanted: cancelling the breakable request");
    Cancel();
    // The request taken sees the cancel at its next check; a withdrawn one
    // never ran and is not waited for.
    _BreakableSlot.AwaitResult(running, -1);
}

bool TWorkerThreads::EndAction() {
    const THandOverSlot::TTicket running = _ActionSlot.Running();
    return running == nullptr || _ActionSlot.AwaitResult(running, _Waits.Acknowledge).has_value();
}

void TWorkerThreads::StopThreads() {
    if (!_BreakThread) return;
    // A thread that already ended would only let its hand-over time out.
    if (!_BreakThread->Ended()) Cancel();
    if (!_BreakableThread->Ended()) SetActionEvent(EVENT_STOP_BREAKABLE_THREAD);
    if (!_ActionThread->Ended()) SetActionEvent(EVENT_STOP_UNBREAKABLE_THREAD);
    if (!_BreakThread->Ended()) StopBreakThread();
    _BreakThread.reset();
    _ActionThread.reset();
    _BreakableThread.reset();
    _Variables.s_BreakableThread = nullptr;
}
