/*
 * Builds the whole library for one link and is the only way a host reaches it. The constructor
 * creates the shared TVariables record, takes or creates a logger, builds the layers in dependency
 * order, starts the worker threads and binds each event code to a layer operation. Each request
 * method writes its parameters into the shared record and hands an event code to the threads. The
 * bound operation reads those parameters when it runs, and the getters read back what it left in
 * the record. An optional loopback TCP server receives traces from the layers through a sink. The
 * destructor stops and joins the threads before it frees anything they use.
 */
#include "mbus/BLVMBus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/BlvLayer.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/MBusLayer.h"
#include "mbus/MBusTexts.h"
#include "mbus/ModemTapi.h"
#include "mbus/Variables.h"
#include "mbus/WorkerThreads.h"
#include "mbus/concentrator/YModem.h"
#include "mbus/concentrator/Zentrale.h"

namespace {

// The trace monitor's TCP server: listens on the loopback address, takes the
// clients that connected since the last trace, and sends each trace to the
// first client still connected. Traces come from any worker thread.
class TMonitorServer {
public:
    // Tries each port from kMonitorFirstPort to kMonitorLastPort in turn and keeps the first one
    // it can bind and listen on. If all 100 fail, _Listener stays -1 and _Port stays 0, so Send
    // returns at once and MonitorPort reports 0.
    TMonitorServer() {
        for (int port = kMonitorFirstPort; port <= kMonitorLastPort; ++port) {
            if (Listen(port)) return;
        }
    }
    // Takes no lock. TBLVMBus resets its monitor only after it has joined the worker threads that
    // send traces.
    ~TMonitorServer() {
        for (int client : _Clients) close(client);
        if (_Listener >= 0) close(_Listener);
    }
    // The object owns socket descriptors that the destructor closes, so a copy would close them a
    // second time.
    TMonitorServer(const TMonitorServer&) = delete;
    TMonitorServer& operator=(const TMonitorServer&) = delete;

    // Stays 0 when no port could be opened.
    int Port() const { return _Port; }

    // Checked before the lock because _Listener is written only by the constructor.
    void Send(const std::string& text) {
        if (_Listener < 0) return;
        // The "|" separates traces in the stream, so "abc" goes out as "abc|".
        const std::string trace = text + "|";
        // Traces arrive from several worker threads; accepting clients and changing _Clients both
        // happen under this lock.
        std::lock_guard lock(_Mutex);
        AcceptPending();
        // Only the oldest live client gets the trace. Dead clients in front are closed and removed
        // one by one until a send succeeds or the list is empty.
        while (!_Clients.empty()) {
            const int client = _Clients.front();
            // A client that went away or can't take the trace is dropped; a
            // full buffer only loses this trace.
            if (IsConnected(client)) {
                // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a
                // SIGPIPE that would end the process. MSG_DONTWAIT keeps a slow client from
                // blocking the worker thread.
                const ssize_t sent = send(client, trace.data(), trace.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                // A partial send counts as delivered, and its rest is not resent. EAGAIN or
                // EWOULDBLOCK means the socket buffer is full, so only this trace is lost and the
                // client stays.
                if (sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK) return;
            }
            // Reached for a disconnected client or any other send error; the descriptor is closed
            // before it leaves the list.
            close(client);
            _Clients.erase(_Clients.begin());
        }
    }

private:
    bool Listen(int port) {
        // Non-blocking, so accept4 in AcceptPending returns -1 instead of waiting when no
        // connection is queued.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        const int on = 1;
        // The result is ignored; a failure only means a restart may not rebind a port still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        // Loopback only, so only processes on this machine can connect.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed port's socket is closed here, so moving on to the next port leaks no
        // descriptor.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
            close(fd);
            return false;
        }
        _Listener = fd;
        _Port = port;
        return true;
    }

    // Accepts until accept4 fails, which for the non-blocking listener includes an empty queue.
    // New clients are appended, so the list stays oldest first. Any other accept error also just
    // ends the loop.
    void AcceptPending() {
        for (;;) {
            // Client sockets are non-blocking and close-on-exec, so they are not inherited by
            // child processes.
            const int client = accept4(_Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) return;
            _Clients.push_back(client);
        }
    }

    // Reads and drops what the client sent; false once it closed its side.
    static bool IsConnected(int client) {
        // recv returning 0 means an orderly close and gives false. Data is drained and the loop
        // reads again. EAGAIN means nothing is pending and the peer is still there. Any other
        // error, such as a reset, also gives false.
        char discard[256];
        for (;;) {
            const ssize_t n = recv(client, discard, sizeof discard, MSG_DONTWAIT);
            if (n > 0) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // -1 means no server, and every Send is then a no-op.
    int _Listener = -1;
    int _Port = 0;
    std::mutex _Mutex;
    // Accepted client descriptors, oldest first, guarded by _Mutex.
    std::vector<int> _Clients;
};

// One field of the n-th data record, or the fallback outside the list.
template <typename T, typename Field>
T RecordField(const TVariables& v, int32_t n, Field TDataRecord::*field, T fallback) {
    // Checks the index against both the stated count and the real vector size. For example, with
    // count 3 and five stored records, n = 3 gives the fallback, and a count larger than the
    // vector cannot lead past its end either.
    if (n < 0 || n >= v.s_DataRecordNumber || static_cast<size_t>(n) >= v.s_DataRecords.size()) return fallback;
    // Reads the member through the pointer-to-member and converts it to the accessor's return
    // type.
    return static_cast<T>(v.s_DataRecords[static_cast<size_t>(n)].get()->*field);
}

}  // namespace

// Holds every part of the facade behind TBLVMBus, so the public header names none of the layer
// types.
class TBLVMBusPrivate {
public:
    // The shared record. Every layer gets a pointer to it and the threads a reference, so it must
    // exist before any of them is built.
    std::unique_ptr<TVariables> Variables;
    std::unique_ptr<TAdvLogging> OwnLogger;  // null when the host gave the logger
    // The serial port layer that the YModem, M-Bus, modem and concentrator layers are built on.
    std::unique_ptr<TBlvMBus_CommLayer> CommLayer;
    std::unique_ptr<TBlvMBus_YModem> YModem;
    std::unique_ptr<TBlvMBus_MBusLayer> MBusLayer;
    std::unique_ptr<TBlvMBus_ModemTapi> Modem;
    std::unique_ptr<TBlvMBus_Zentrale> Zentrale;
    std::unique_ptr<TBlvMBus_BlvLayer> BlvLayer;
    // Built from the shared record, which carries the events the threads wait on.
    std::unique_ptr<TWorkerThreads> Threads;
    std::unique_ptr<TMonitorServer> Monitor;

    // Binds the operation of every code the layers provide; the others stay
    // unbound and their requests end as EVENTSTATUS_FAILED.
    void BindOperations();
};

void TBLVMBusPrivate::BindOperations() {
    // The lambdas reach the record and layers through these references, so each operation reads
    // its parameters from the record when it runs, not when it is bound.
    TVariables& v = *Variables;
    TBlvMBus_CommLayer& comm = *CommLayer;
    TBlvMBus_MBusLayer& mbus = *MBusLayer;
    TBlvMBus_BlvLayer& blv = *BlvLayer;
    TBlvMBus_ModemTapi& modem = *Modem;
    TBlvMBus_Zentrale& ze = *Zentrale;
    TWorkerThreads& t = *Threads;

    // Breakable thread.
    t.Bind(EVENT_REQUD2, [&mbus] { mbus.SendREQUD2(); return 0; });
    // Operations that return nothing report 0 as their result.
    t.Bind(EVENT_SNDNKE, [&mbus] { mbus.SendNKE(); return 0; });
    // The bool from SendFrameOnly becomes 1 for true and 0 for false.
    t.Bind(EVENT_SEND_RAW_FRAME, [&] { return mbus.SendFrameOnly(v.s_RawFrameHex) ? 1 : 0; });
    t.Bind(EVENT_SEND_LONG_FRAME, [&] { mbus.BuildAndSendLongFrame(v.s_C_Field, v.s_CI_Field_And_Data, v.s_ExpectedAnswer); return 0; });
    t.Bind(EVENT_SEND_SHORT_FRAME, [&] { mbus.SendShortFrame(v.s_C_Field); return 0; });
    t.Bind(EVENT_APPLICATION_RESET, [&] { blv.ApplicationReset(v.s_FrameSubCode); return 0; });
    t.Bind(EVENT_BLV_SPECIAL_FRAME, [&] { blv.BlvSpecialFrame(v.s_BlvCode); return 0; });
    t.Bind(EVENT_BLV_INFORMATION_FRAME, [&blv] { blv.BlvInformationFrame(); return 0; });
    t.Bind(EVENT_BLV_READ_RAM, [&] { blv.ReadRAM(v.s_MemoryLength, v.s_MemoryAddress); return 0; });
    t.Bind(EVENT_BLV_READ_EEPROM, [&] { blv.ReadEEPROM(v.s_MemoryLength, v.s_MemoryAddress); return 0; });
    t.Bind(EVENT_BLV_WRITE_RAM, [&] { blv.WriteRAM(v.s_MemoryAddress, v.s_MemoryData); return 0; });
    t.Bind(EVENT_BLV_WRITE_EEPROM, [&] { blv.WriteEEPROM(v.s_MemoryAddress, v.s_MemoryData); return 0; });
    t.Bind(EVENT_MODEM_LISTEN, [&modem] { return modem.ModemListenLoop(); });
    t.Bind(EVENT_SELECT_SECONDARY, [&mbus] { return mbus.SelectSecondary(); });
    t.Bind(EVENT_SELECT_SECONDARY_EXT, [&mbus] { return mbus.SelectSecondaryExt(); });
    t.Bind(EVENT_PRIMARY_SCAN, [&mbus] { return mbus.PrimaryScan(); });
    t.Bind(EVENT_SECONDARY_SCAN, [&mbus] { return mbus.SecondaryScan(false); });
    // The same scan as the line above, run with the flag set.
    t.Bind(EVENT_SECONDARY_SCAN_FABRICATION, [&mbus] { return mbus.SecondaryScan(true); });
    t.Bind(EVENT_WRITE_SECONDARY_ADDRESS, [&mbus] { mbus.WriteSecondaryAddress(); return 0; });
    t.Bind(EVENT_SET_BAUDRATE, [&mbus] { mbus.SwitchBaudrate(); return 0; });
    t.Bind(EVENT_WRITE_IDENTIFICATION, [&mbus] { mbus.WriteIdentificationNumber(); return 0; });
    // The new primary address travels in s_MemoryAddress, which WritePrimaryAddress fills.
    t.Bind(EVENT_WRITE_PRIMARY_ADDRESS, [&] { mbus.SetPrimaryAddress(v.s_MemoryAddress); return 0; });
    // Concentrator.
    const std::pair<int32_t, int (TBlvMBus_Zentrale::*)()> concentrator[] = {
        {EVENT_ZE_OPEN, &TBlvMBus_Zentrale::zentrale_Open},
        {EVENT_ZE_LOGIN, &TBlvMBus_Zentrale::zentrale_Login},
        {EVENT_ZE_CLOSE, &TBlvMBus_Zentrale::Zentrale_Close},
        {EVENT_ZE_SLAVE_SEARCH, &TBlvMBus_Zentrale::zentrale_SlaveSearch},
        {EVENT_ZE_READ_PRIMARY, &TBlvMBus_Zentrale::zentrale_ReadPrimary},
        {EVENT_ZE_READ_SECONDARY, &TBlvMBus_Zentrale::zentrale_ReadSecondary},
        {EVENT_ZE_SEND_FRAME, &TBlvMBus_Zentrale::zentrale_SendRawFrame},
        {EVENT_ZE_GET_BAUDRATE, &TBlvMBus_Zentrale::zentrale_GetMBusBaudrate},
        {EVENT_ZE_SET_BAUDRATE, &TBlvMBus_Zentrale::zentrale_SetMBusBaudrate},
        {EVENT_ZE_GET_DATETIME, &TBlvMBus_Zentrale::zentrale_GetDateAndTime},
        {EVENT_ZE_SET_DATETIME, &TBlvMBus_Zentrale::zentrale_SetDateAndTime},
        {EVENT_ZE_GET_PARAMS, &TBlvMBus_Zentrale::zentrale_GetParams},
        {EVENT_ZE_SET_READOUT_TIME, &TBlvMBus_Zentrale::zentrale_SetReadOutTime},
        {EVENT_ZE_SET_READOUT_TIME2, &TBlvMBus_Zentrale::zentrale_SetReadOutTime},
        {EVENT_ZE_GET_READOUT_TIME, &TBlvMBus_Zentrale::zentrale_GetReadOutTime},
        {EVENT_ZE_GET_OPTIONS, &TBlvMBus_Zentrale::zentrale_GetOptions},
        {EVENT_ZE_SET_OPTIONS, &TBlvMBus_Zentrale::zentrale_SetOptions},
        {EVENT_ZE_GET_READER_PASSWORD, &TBlvMBus_Zentrale::zentrale_GetReaderPassword},
        {EVENT_ZE_SET_READER_PASSWORD, &TBlvMBus_Zentrale::zentrale_SetReaderPassword},
        {EVENT_ZE_GET_INFO, &TBlvMBus_Zentrale::zentrale_GetInfo},
        {EVENT_ZE_DELETE_SLAVE_LIST, &TBlvMBus_Zentrale::zentrale_DeleteSlaveList},
        {EVENT_ZE_DELETE_ALL_SAVED, &TBlvMBus_Zentrale::zentrale_DeleteAllSaved},
        {EVENT_ZE_UPLOAD_MEMORY, &TBlvMBus_Zentrale::zentrale_TransferMemoryUpload},
        {EVENT_ZE_DOWNLOAD_MEMORY, &TBlvMBus_Zentrale::zentrale_TransferMemory},
        {EVENT_ZE_SELECT_EXT_SECONDARY, &TBlvMBus_Zentrale::zentrale_SelectExtSecondary},
        {EVENT_ZE_SEND_DATA, &TBlvMBus_Zentrale::zentrale_SendData},
        {EVENT_ZE_REQUD2, &TBlvMBus_Zentrale::zentrale_REQUD2},
        {EVENT_ZE_SELECT_SECONDARY, &TBlvMBus_Zentrale::zentrale_SelectSecondary},
        {EVENT_ZE_NKE, &TBlvMBus_Zentrale::zentrale_NKE},
        {EVENT_ZE_STOP_SLAVE_SEARCH, &TBlvMBus_Zentrale::zentrale_StopSlaveSearch},
        {EVENT_ZE_GET_SLAVE_LIST, &TBlvMBus_Zentrale::zentrale_GetSlaveList},
    };
    // Each operation takes no arguments and reads its inputs from the record. The init-capture
    // copies the member pointer, because the table is a local array that is gone once
    // BindOperations returns. Both readout-time codes run zentrale_SetReadOutTime.
    for (const auto& [code, operation] : concentrator) t.Bind(code, [&ze, operation = operation] { return (ze.*operation)(); });
    // Runs the same operation as EVENT_SEND_RAW_FRAME.
    t.Bind(EVENT_SEND_RAW_FRAME_NOCHECK, [&] { return mbus.SendFrameOnly(v.s_RawFrameHex) ? 1 : 0; });

    // Action thread.
    t.Bind(EVENT_OPEN_PORT, [&comm] { return comm.OpenPort(); });
    // The action thread's codes, used by the synchronous port and line-signal methods; modem dial
    // and hang-up are handed over with SetActionEvent.
    t.Bind(EVENT_CLOSE_PORT, [&comm] { return comm.ClosePort() ? 1 : 0; });
    t.Bind(EVENT_CONFIGURE_PORT, [&comm] { return comm.ConfigurePort(); });
    t.Bind(EVENT_SET_RTS, [&comm] { return comm.ModifyRTSState(true) ? 1 : 0; });
    t.Bind(EVENT_SET_DTR, [&comm] { return comm.ModifyDTRState(true) ? 1 : 0; });
    t.Bind(EVENT_RESET_RTS, [&comm] { return comm.ModifyRTSState(false) ? 1 : 0; });
    t.Bind(EVENT_RESET_DTR, [&comm] { return comm.ModifyDTRState(false) ? 1 : 0; });
    t.Bind(EVENT_GET_SERIAL_INPUTS, [&comm] { return comm.GetSerialInputsState(); });
    t.Bind(EVENT_MODEM_DIAL, [&modem] { return modem.Dial(); });
    // Reads s_HangUpClosesPort, which MODEM_HangUp sets just before the hand-over.
    t.Bind(EVENT_MODEM_HANGUP, [&] { return modem.HangUp(v.s_HangUpClosesPort); });
}

// ------------------------------------------------------- construction, teardown

TBLVMBus::TBLVMBus(TAdvLogging* logger, bool withMonitor) : Private(std::make_unique<TBLVMBusPrivate>()) {
    // The record comes first because every layer and the threads are built from it.
    TBLVMBusPrivate& p = *Private;
    p.Variables = std::make_unique<TVariables>();
    TVariables& v = *p.Variables;

    // A host logger is not owned; OwnLogger stays null, and the destructor stops only a logger it
    // created itself.
    if (logger != nullptr) {
        v.s_Logger = logger;
    } else {
        p.OwnLogger = std::make_unique<TAdvLogging>();
        std::error_code ignored;
        // The error_code overload turns a failed check, such as a permission error, into false
        // instead of an exception, so HTML output is on only when the marker file is seen.
        p.OwnLogger->SetHtmlOutput(std::filesystem::exists(kHtmlLogMarkerFile, ignored));
        v.s_Logger = p.OwnLogger.get();
    }

    // The order follows the constructor arguments. CommLayer is needed by the next four layers,
    // the concentrator needs MBusLayer and YModem, and BlvLayer needs MBusLayer.
    p.CommLayer = std::make_unique<TBlvMBus_CommLayer>(&v);
    p.YModem = std::make_unique<TBlvMBus_YModem>(&v, p.CommLayer.get());
    p.MBusLayer = std::make_unique<TBlvMBus_MBusLayer>(&v, p.CommLayer.get());
    p.Modem = std::make_unique<TBlvMBus_ModemTapi>(&v, p.CommLayer.get());
    p.Zentrale = std::make_unique<TBlvMBus_Zentrale>(&v, p.CommLayer.get(), p.MBusLayer.get(), p.YModem.get());
    p.BlvLayer = std::make_unique<TBlvMBus_BlvLayer>(&v, p.MBusLayer.get());

    // The six events are part of the shared record; the threads start waiting
    // on theirs at once, and get no request before their operations are bound.
    p.Threads = std::make_unique<TWorkerThreads>(v);
    // Every code is bound here before the constructor returns.
    p.BindOperations();

    // The other initial values are those the shared record starts with.
    LoadMBusTexts();

    // BlvLayer gets no sink, so it sends no traces.
    if (withMonitor) {
        p.Monitor = std::make_unique<TMonitorServer>();
        TMonitorServer* monitor = p.Monitor.get();
        // The sink holds a raw pointer. This is valid because the destructor joins the threads
        // before it resets Monitor.
        const auto sink = [monitor](const std::string& text) { monitor->Send(text); };
        p.CommLayer->SetMonitorSink(sink);
        p.MBusLayer->SetMonitorSink(sink);
        p.Modem->SetMonitorSink(sink);
        p.YModem->SetMonitorSink(sink);
        p.Zentrale->SetMonitorSink(sink);
    }
}

TBLVMBus::~TBLVMBus() {
    TBLVMBusPrivate& p = *Private;
    TVariables& v = *p.Variables;
    Log(v.s_Logger, LogCategory::Functions, "TBLVMBus destructor");

    // Cancels a running request, then stops and joins the three threads.
    p.Threads->StopThreads();
    // Nothing below may run before this: once the threads are joined, no operation can touch the
    // texts, data records, monitor or logger that are freed next.
    p.Threads.reset();

    FreeMBusTexts();
    // Done after the join, so no running parse can still write records.
    p.MBusLayer->ClearDataRecords();
    p.Monitor.reset();
    if (p.OwnLogger) {
        // Cleared before the owned logger is stopped and freed, so the record never points to a
        // freed logger.
        v.s_Logger = nullptr;
        p.OwnLogger->Stop();
        p.OwnLogger.reset();
    }

    p.Variables.reset();
    p.BlvLayer.reset();
    p.Zentrale.reset();
    p.Modem.reset();
    p.MBusLayer.reset();
    p.YModem.reset();
    p.CommLayer.reset();
}

bool TBLVMBus::StartLog(platform::RegistryRoot root, const std::string& keyPath, const std::string& folder,
                        const std::string& fileName) {
    TAdvLogging* logger = Private->Variables->s_Logger;
    // False when there is no logger or when Init fails. It works for a host logger and an own one
    // alike.
    return logger != nullptr && logger->Init(root, keyPath, folder, fileName);
}

// The reference stays valid for the facade's lifetime.
TVariables& TBLVMBus::Variables() const { return *Private->Variables; }

// ------------------------------------------------------------------- monitor

int TBLVMBus::MonitorPort() const { return Private->Monitor ? Private->Monitor->Port() : 0; }

void TBLVMBus::SendMonitorTrace(const std::string& text) {
    // Does nothing without a monitor.
    if (Private->Monitor) Private->Monitor->Send(text);
}

// -------------------------------------------------------- port, line signals

int32_t TBLVMBus::COM_OpenPort() { return SynchronousAction(EVENT_OPEN_PORT); }

// Runs on the action thread and returns the operation's result or a status.
int32_t TBLVMBus::COM_ClosePort() { return SynchronousAction(EVENT_CLOSE_PORT); }

int32_t TBLVMBus::COM_ReconfigurePort() {
    TAdvLogging* logger = Private->Variables->s_Logger;
    // Logs the request and then its numeric result or status.
    Log(logger, LogCategory::COMFunctions, "COM_ReconfigurePort");
    const int32_t result = SynchronousAction(EVENT_CONFIGURE_PORT);
    Log(logger, LogCategory::Processing, std::to_string(result));
    return result;
}

int32_t TBLVMBus::SetRTS() {
    Log(Private->Variables->s_Logger, LogCategory::COMFunctions, "SetRTS");
    return SynchronousAction(EVENT_SET_RTS);
}

int32_t TBLVMBus::SetDTR() {
    Log(Private->Variables->s_Logger, LogCategory::COMFunctions, "SetDTR");
    return SynchronousAction(EVENT_SET_DTR);
}

int32_t TBLVMBus::ResetRTS() {
    Log(Private->Variables->s_Logger, LogCategory::COMFunctions, "ResetRTS");
    return SynchronousAction(EVENT_RESET_RTS);
}

int32_t TBLVMBus::ResetDTR() {
    Log(Private->Variables->s_Logger, LogCategory::COMFunctions, "ResetDTR");
    return SynchronousAction(EVENT_RESET_DTR);
}

// ------------------------------------------------------------ M-Bus requests

bool TBLVMBus::SendREQUD2() { return SetActionEvent(EVENT_REQUD2); }

// The three values go into the record first, because the bound operation reads them from there
// when the worker runs it.
bool TBLVMBus::APP_SendLongFrame(const std::string& cField, const std::string& ciFieldAndData,
                                 TExpectedAnswer expected) {
    TVariables& v = *Private->Variables;
    Log(v.s_Logger, LogCategory::Functions, "APP_SendLongFrame");
    v.s_C_Field = cField;
    v.s_CI_Field_And_Data = ciFieldAndData;
    v.s_ExpectedAnswer = expected;
    return SetActionEvent(EVENT_SEND_LONG_FRAME);
}

bool TBLVMBus::MASTER_SendLongFrame(const std::string& cField, const std::string& ciFieldAndData,
                                    TExpectedAnswer expected) {
    TVariables& v = *Private->Variables;
    Log(v.s_Logger, LogCategory::Functions, "MASTER_SendLongFrame");
    // A direct link sends locally with the expected answer. A concentrator link builds the frame
    // and forwards it, without the expected answer. Any other kind returns false and hands nothing
    // over.
    if (v.s_ConnectionKind == CONNECTION_DIRECT) return APP_SendLongFrame(cField, ciFieldAndData, expected);
    if (v.s_ConnectionKind == CONNECTION_ZENTRALE) return ZENTRALE_SendLongFrame(cField, ciFieldAndData);
    return false;
}

bool TBLVMBus::ZENTRALE_SendLongFrame(const std::string& cField, const std::string& ciFieldAndData) {
    // The frame is built on the caller's thread; only the forwarding is handed over.
    const std::string frame = Private->MBusLayer->BuildLongFrame(cField, ciFieldAndData);
    // An empty frame was refused by the builder: nothing goes to the concentrator.
    return !frame.empty() && ZENTRALE_SendData(frame);
}

bool TBLVMBus::ZENTRALE_SendData(const std::string& frame) {
    // zentrale_SendData takes the frame from s_ZentraleFrame.
    Private->Variables->s_ZentraleFrame = frame;
    return SetActionEvent(EVENT_ZE_SEND_DATA);
}

// The port check comes first and applies to both CONNECTION_DIRECT and CONNECTION_ZENTRALE. With
// the port closed, even an unknown kind such as 99 is refused by that first test.
bool TBLVMBus::SetConnectionKind(int32_t kind) {
    TVariables& v = *Private->Variables;
    // Frames may only go through a concentrator on an open port.
    if (kind != CONNECTION_NONE && !Private->CommLayer->IsPortOpen()) return false;
    // Reached only with CONNECTION_NONE or an open port; an unknown kind is refused here and the
    // kind in use stays.
    if (kind != CONNECTION_DIRECT && kind != CONNECTION_ZENTRALE && kind != CONNECTION_NONE) return false;
    v.s_ConnectionKind = static_cast<TConnectionKind>(kind);
    return true;
}

bool TBLVMBus::SetMeterDateTime(TDateTime dateTime) {
    // The date, as type F hex, is appended to a fixed CI-and-data prefix and sent through
    // MASTER_SendLongFrame, so the link kind decides the path. Only an acknowledgement is accepted
    // as the answer.
    return MASTER_SendLongFrame("73", "51046D" + DateTimeToTypeFHex(dateTime), TExpectedAnswer::Acknowledge);
}

bool TBLVMBus::ApplicationReset(int32_t subCode) {
    // The reset operation reads s_FrameSubCode when it runs.
    Private->Variables->s_FrameSubCode = subCode;
    return SetActionEvent(EVENT_APPLICATION_RESET);
}

bool TBLVMBus::WriteSecondaryAddress(const std::string& identification, const std::string& manufacturer,
                                     const std::string& version, const std::string& medium) {
    TVariables& v = *Private->Variables;
    // All four parts are stored before the hand-over; the layer reads them when it runs.
    v.s_SecondaryID = identification;
    v.s_SecondaryManufacturer = manufacturer;
    v.s_SecondaryVersion = version;
    v.s_SecondaryMedium = medium;
    return SetActionEvent(EVENT_WRITE_SECONDARY_ADDRESS);
}

bool TBLVMBus::WriteIdentificationNumber(const std::string& identification) {
    // Shares s_SecondaryID with WriteSecondaryAddress.
    Private->Variables->s_SecondaryID = identification;
    return SetActionEvent(EVENT_WRITE_IDENTIFICATION);
}

bool TBLVMBus::WritePrimaryAddress(int32_t newAddress) {
    // Uses the memory-address field of the record as the carrier for the new primary address.
    Private->Variables->s_MemoryAddress = newAddress;
    return SetActionEvent(EVENT_WRITE_PRIMARY_ADDRESS);
}

bool TBLVMBus::SwitchBaudrate(int32_t baudrate) {
    // The meter is never told a rate it has no code for.
    if (!TBlvMBus_MBusLayer::HasSwitchCode(baudrate)) return false;
    // Reached only for a rate that has a switch code; otherwise false with no request.
    Private->Variables->s_NewBaudrate = baudrate;
    return SetActionEvent(EVENT_SET_BAUDRATE);
}

// ------------------------------------------------- manufacturer-specific frames

bool TBLVMBus::BLV_InformationFrame() {
    // Takes no parameters; the answer is left in the record.
    Log(Private->Variables->s_Logger, LogCategory::Functions, "TBLVMBus::BLV_InformationFrame");
    return SetActionEvent(EVENT_BLV_INFORMATION_FRAME);
}

bool TBLVMBus::BLV_ReadRAM(int32_t length, int32_t address) {
    // Length and address share the record fields that the EEPROM and write requests also use.
    Private->Variables->s_MemoryLength = length;
    Private->Variables->s_MemoryAddress = address;
    return SetActionEvent(EVENT_BLV_READ_RAM);
}

bool TBLVMBus::BLV_ReadEEPROM(int32_t length, int32_t address) {
    Private->Variables->s_MemoryLength = length;
    Private->Variables->s_MemoryAddress = address;
    return SetActionEvent(EVENT_BLV_READ_EEPROM);
}

bool TBLVMBus::BLV_WriteRAM(int32_t address, const std::string& dataHex) {
    // The hex data goes to the layer as given.
    Private->Variables->s_MemoryAddress = address;
    Private->Variables->s_MemoryData = dataHex;
    return SetActionEvent(EVENT_BLV_WRITE_RAM);
}

bool TBLVMBus::BLV_WriteEEPROM(int32_t address, const std::string& dataHex) {
    Private->Variables->s_MemoryAddress = address;
    Private->Variables->s_MemoryData = dataHex;
    return SetActionEvent(EVENT_BLV_WRITE_EEPROM);
}

// --------------------------------------------------------------------- modem

bool TBLVMBus::MODEM_Dial(const std::string& phoneNumber) {
    // The number goes through the record; the dial runs on the action thread by hand-over, so the
    // call returns before the dial ends.
    Private->Variables->s_PhoneNumber = phoneNumber;
    return SetActionEvent(EVENT_MODEM_DIAL);
}

bool TBLVMBus::MODEM_HangUp(bool closePort) {
    // True makes the hang-up close the port as well.
    Private->Variables->s_HangUpClosesPort = closePort;
    return SetActionEvent(EVENT_MODEM_HANGUP);
}

// Runs directly on the calling thread and returns the layer's code; nothing is handed over.
int32_t TBLVMBus::MODEM_ListenInit() { return Private->Modem->ModemListenInit(); }

// Runs ModemListenLoop on the breakable thread; poll IsModemListenConnected for its result.
bool TBLVMBus::MODEM_Listen() { return SetActionEvent(EVENT_MODEM_LISTEN); }

// Read straight from the record, without the threads.
bool TBLVMBus::IsModemListenConnected() const { return Private->Variables->s_ListenConnected; }

std::string TBLVMBus::GetMODEM_DialCommand() const { return Private->Variables->s_DialCommand; }

void TBLVMBus::SetMODEM_DialCommand(const std::string& command) { Private->Variables->s_DialCommand = command; }

std::string TBLVMBus::GetMODEM_HangupCommand() const { return Private->Variables->s_HangupCommand; }

void TBLVMBus::SetMODEM_HangupCommand(const std::string& command) { Private->Variables->s_HangupCommand = command; }

std::string TBLVMBus::GetMODEM_InitString() const { return Private->Variables->s_InitString; }

void TBLVMBus::SetMODEM_InitString(const std::string& initString) { Private->Variables->s_InitString = initString; }

int32_t TBLVMBus::GetMODEM_ConnectTimeout() const { return Private->Variables->s_ConnectTimeout; }

// Seconds, stored as given without a range check.
void TBLVMBus::SetMODEM_ConnectTimeout(int32_t seconds) { Private->Variables->s_ConnectTimeout = seconds; }

void TBLVMBus::SetMODEM_CommandModeCommand(const std::string& command) {
    Private->Variables->s_CommandModeCommand = command;
}

// ------------------------------------------------------------------ hand-over

bool TBLVMBus::SetActionEvent(int32_t code) { return Private->Threads->SetActionEvent(code); }

// Waits for the code to end and returns its result or a status.
int32_t TBLVMBus::SynchronousAction(int32_t code) { return Private->Threads->SynchronousAction(code); }

int32_t TBLVMBus::SetActionEventAndWait(int32_t code) { return Private->Threads->SetActionEventAndWait(code); }

// Does nothing when no pump is set.
void TBLVMBus::ProcessMessages() { Private->Threads->ProcessMessages(); }

void TBLVMBus::SetMessagePump(TMessagePump pump) { Private->Threads->SetMessagePump(std::move(pump)); }

bool TBLVMBus::SetBreakEvent() { return Private->Threads->SetBreakEvent(); }

bool TBLVMBus::StopBreakThread() { return Private->Threads->StopBreakThread(); }

// ------------------------------------------------------------ cancel, status

bool TBLVMBus::Cancel() { return Private->Threads->Cancel(); }

// Per calling thread, as kept by the worker threads.
int32_t TBLVMBus::GetActionResult() const { return Private->Threads->CallerStatus(); }

int32_t TBLVMBus::GetAnswerStatus() const { return Private->Threads->CallerAnswerStatus(); }

// Read straight from the record, so it is shared by all callers rather than kept per thread.
int32_t TBLVMBus::GetReceiveError() const { return Private->Variables->s_ReceiveError; }

// ------------------------------------------------------------------ settings

int32_t TBLVMBus::GetCOM_Port() const { return Private->Variables->s_COMPort; }

void TBLVMBus::SetCOM_Port(int32_t port) {
    // Values outside 1 to 255, such as 0 or 256, are ignored and the previous port stays.
    if (port >= 1 && port <= 255) Private->Variables->s_COMPort = port;
}

int32_t TBLVMBus::GetCOM_Speed() const { return Private->Variables->s_Baudrate; }

void TBLVMBus::SetCOM_Speed(int32_t baudrate) { Private->Variables->s_Baudrate = baudrate; }

int32_t TBLVMBus::GetCOM_DTROption() const { return Private->Variables->s_DTROption; }

void TBLVMBus::SetCOM_DTROption(int32_t option) {
    Private->Variables->s_DTROption = option;
    // Also overwrites the current DTR state with the option.
    Private->Variables->s_DTRState = option;
}

int32_t TBLVMBus::GetCOM_RTSOption() const { return Private->Variables->s_RTSOption; }

void TBLVMBus::SetCOM_RTSOption(int32_t option) {
    Private->Variables->s_RTSOption = option;
    // Also overwrites the current RTS state with the option.
    Private->Variables->s_RTSState = option;
}

void TBLVMBus::SetFrameAddress(int32_t address) {
    // Values outside 0 to 255 are ignored and the previous address stays.
    if (address >= 0 && address <= 255) Private->Variables->s_PrimaryAddress = address;
}

int32_t TBLVMBus::GetRetries() const { return Private->Variables->s_Retries; }

void TBLVMBus::SetRetries(int32_t retries) {
    // Zero or a negative count is ignored and the previous count stays.
    if (retries > 0) Private->Variables->s_Retries = retries;
}

void TBLVMBus::SetRemoveMultiplier(int32_t remove) { Private->Variables->s_RemoveMultiplier = remove; }

int32_t TBLVMBus::GetVIFMainUnits() const { return Private->Variables->s_VIFMainUnits; }

void TBLVMBus::SetVIFMainUnits(int32_t mainUnits) { Private->Variables->s_VIFMainUnits = mainUnits; }

bool TBLVMBus::GetOpticalHead() const { return Private->Variables->s_Optical; }

void TBLVMBus::SetOpticalHead(bool optical) { Private->Variables->s_Optical = optical; }

void TBLVMBus::SetMinimumTimeout(int32_t milliseconds) { Private->Variables->s_MinimumTimeout = milliseconds; }

std::string TBLVMBus::GetLanguageFile() const { return Private->Variables->s_LanguageFile; }

bool TBLVMBus::SetLanguageFile(const std::string& path) {
    TVariables& v = *Private->Variables;
    // The old path is moved out and restored if loading fails, so the path and the texts in use
    // always match.
    std::string previous = std::move(v.s_LanguageFile);
    v.s_LanguageFile = path;
    if (LoadMBusTexts()) return true;
    v.s_LanguageFile = std::move(previous);
    return false;
}

// -------------------------------------------------------- description texts

bool TBLVMBus::LoadMBusTexts() {
    // The text set is created only on the first load.
    TVariables& v = *Private->Variables;
    // The text set is replaced inside, never swapped, so a running request
    // keeps reading a whole table.
    if (!v.s_MBusTexts) v.s_MBusTexts = std::make_shared<TMBusTexts>();
    if (v.s_MBusTexts->LoadMBusTexts(v.s_LanguageFile, v.s_Logger)) return true;
    // The log names the file that could not be read.
    Log(v.s_Logger, LogCategory::Functions, "LoadMBusTexts : cannot read " + v.s_LanguageFile);
    return false;
}

// Releases the record's reference; a holder of another shared_ptr copy keeps the table alive until
// it lets go.
void TBLVMBus::FreeMBusTexts() { Private->Variables->s_MBusTexts.reset(); }

// ---------------------------------------------------------- last long frame

std::string TBLVMBus::GetHEADER_C_Field_Hex() const { return Private->Variables->s_C_Field_Hex; }
// Like the others here, read straight from the record, so the values are those the last parsed
// long frame left.
int32_t TBLVMBus::GetHEADER_A_Field() const { return Private->Variables->s_A_Field; }
std::string TBLVMBus::GetHEADER_CI_Field_Hex() const { return Private->Variables->s_CI_Field_Hex; }
std::string TBLVMBus::GetHEADER_DeviceID() const { return Private->Variables->s_DeviceID; }
std::string TBLVMBus::GetHEADER_ManufacturerID_Hex() const { return Private->Variables->s_ManufacturerID_Hex; }
std::string TBLVMBus::GetHEADER_ManufacturerName() const { return Private->Variables->s_ManufacturerName; }
int32_t TBLVMBus::GetHEADER_Generation() const { return Private->Variables->s_Generation; }
int32_t TBLVMBus::GetHEADER_Medium() const { return Private->Variables->s_Medium; }
std::string TBLVMBus::GetHEADER_MediumName() const { return Private->Variables->s_MediumName; }
int32_t TBLVMBus::GetHEADER_TransmissionCount() const { return Private->Variables->s_TransmissionCount; }
std::string TBLVMBus::GetHEADER_Status() const { return Private->Variables->s_Status; }
std::string TBLVMBus::GetHEADER_Signature() const { return Private->Variables->s_Signature; }

// The stated count; RecordField also checks the real vector size.
int32_t TBLVMBus::GetDR_DataRecordNumber() const { return Private->Variables->s_DataRecordNumber; }

std::string TBLVMBus::GetDR_DIFHex(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::DIFHex, std::string());
}
int32_t TBLVMBus::GetDR_Function(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::Function, int32_t{0});
}
std::string TBLVMBus::GetDR_FunctionStr(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::FunctionStr, std::string());
}
int32_t TBLVMBus::GetDR_DataField(int32_t n) const {
    // Falls back to -1 rather than 0 for an index outside the list, as do GetDR_Subunit and
    // GetDR_Tariff.
    return RecordField(*Private->Variables, n, &TDataRecord::DataField, int32_t{-1});
}
std::string TBLVMBus::GetDR_DataFieldStr(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::DataFieldStr, std::string());
}
std::string TBLVMBus::GetDR_VIFHex(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::VIFHex, std::string());
}
std::string TBLVMBus::GetDR_DataHex(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::DataHex, std::string());
}
std::string TBLVMBus::GetDR_SecondaryVIFHex(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::SecondaryVIFHex, std::string());
}
std::string TBLVMBus::GetDR_VIFStr(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::VIFStr, std::string());
}
std::string TBLVMBus::GetDR_StorageNumber(int32_t n) const {
    // Falls back to the string "0", not an empty string.
    return RecordField(*Private->Variables, n, &TDataRecord::StorageNumber, std::string("0"));
}
int32_t TBLVMBus::GetDR_Subunit(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::Subunit, int32_t{-1});
}
int32_t TBLVMBus::GetDR_Tariff(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::Tariff, int32_t{-1});
}
std::string TBLVMBus::GetDR_UnitStr(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::UnitStr, std::string());
}
std::string TBLVMBus::GetDR_DataValue(int32_t n) const {
    return RecordField(*Private->Variables, n, &TDataRecord::DataValue, std::string());
}
