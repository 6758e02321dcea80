#pragma once
// The communication facade: builds the whole library for one link (shared
// record, logger, layers, worker threads), stores settings, hands requests to
// the worker threads and reads back what the last request left.
//
// Requests on the synchronous road (port and line signals) return the
// operation's result or a status (EVENTSTATUS_FAILED, EVENTSTATUS_NOT_STARTED,
// EVENTSTATUS_CANCELLED). Requests on the hand-over road return true once the
// worker took them; the caller then polls GetActionResult or GetAnswerStatus.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mbus/FormatSettings.h"
#include "mbus/Variables.h"
#include "platform/Registry.h"

class TAdvLogging;
class TBLVMBusPrivate;

// When this file exists, a facade that creates its own logger writes HTML.
constexpr const char* kHtmlLogMarkerFile = "/etc/ovis/orvex-html-log";

// Ports searched, in order, for the trace monitor's TCP server on 127.0.0.1.
constexpr int kMonitorFirstPort = 60000;
constexpr int kMonitorLastPort = 60099;

class TBLVMBus {
public:
    // Without a logger the facade creates its own (not started: see StartLog).
    // With `withMonitor` it opens the trace monitor on the first free port.
    explicit TBLVMBus(TAdvLogging* logger = nullptr, bool withMonitor = false);
    // Cancels a running request, stops and joins the threads, then frees the
    // texts, the monitor, its own logger, the shared record and the layers.
    ~TBLVMBus();
    TBLVMBus(const TBLVMBus&) = delete;
    TBLVMBus& operator=(const TBLVMBus&) = delete;

    bool StartLog(platform::RegistryRoot root, const std::string& keyPath, const std::string& folder,
                  const std::string& fileName);

    // Trace monitor: the port it listens on, 0 without one (not asked for, or
    // no free port). A trace goes to the first connected client as text + "|".
    int MonitorPort() const;
    void SendMonitorTrace(const std::string& text);

    // Port and line signals (synchronous).
    int32_t COM_OpenPort();
    int32_t COM_ClosePort();
    int32_t COM_ReconfigurePort();
    int32_t SetRTS();
    int32_t SetDTR();
    int32_t ResetRTS();
    int32_t ResetDTR();

    // M-Bus requests (hand-over).
    bool SendREQUD2();
    // The exchange takes only answers of the kind expected.
    bool APP_SendLongFrame(const std::string& cField, const std::string& ciFieldAndData,
                           TExpectedAnswer expected = TExpectedAnswer::AnyAnswer);
    // Sends by the link kind; false without a request when no link is open.
    bool MASTER_SendLongFrame(const std::string& cField, const std::string& ciFieldAndData,
                              TExpectedAnswer expected = TExpectedAnswer::AnyAnswer);
    // Long frame and raw frame forwarded by the concentrator (code 36).
    bool ZENTRALE_SendLongFrame(const std::string& cField, const std::string& ciFieldAndData);
    bool ZENTRALE_SendData(const std::string& frame);
    // Sets the link kind that MASTER_SendLongFrame follows; the caller switches
    // to CONNECTION_ZENTRALE after the concentrator accepted its login (this
    // call does not ask). False (and unchanged) for an unknown kind, or for a
    // frame path without an open port.
    bool SetConnectionKind(int32_t kind);
    bool SetMeterDateTime(TDateTime dateTime);
    bool ApplicationReset(int32_t subCode);
    bool WriteSecondaryAddress(const std::string& identification, const std::string& manufacturer,
                               const std::string& version, const std::string& medium);
    bool WriteIdentificationNumber(const std::string& identification);
    bool WritePrimaryAddress(int32_t newAddress);
    bool SwitchBaudrate(int32_t baudrate);

    // Manufacturer-specific frames (hand-over).
    bool BLV_InformationFrame();
    bool BLV_ReadRAM(int32_t length, int32_t address);
    bool BLV_ReadEEPROM(int32_t length, int32_t address);
    bool BLV_WriteRAM(int32_t address, const std::string& dataHex);
    bool BLV_WriteEEPROM(int32_t address, const std::string& dataHex);

    // Modem.
    bool MODEM_Dial(const std::string& phoneNumber);
    bool MODEM_HangUp(bool closePort);
    // Runs on the caller's thread: a MODEM_LISTEN code.
    int32_t MODEM_ListenInit();
    bool MODEM_Listen();
    bool IsModemListenConnected() const;
    std::string GetMODEM_DialCommand() const;
    void SetMODEM_DialCommand(const std::string& command);
    std::string GetMODEM_HangupCommand() const;
    void SetMODEM_HangupCommand(const std::string& command);
    std::string GetMODEM_InitString() const;
    void SetMODEM_InitString(const std::string& initString);
    int32_t GetMODEM_ConnectTimeout() const;
    void SetMODEM_ConnectTimeout(int32_t seconds);
    void SetMODEM_CommandModeCommand(const std::string& command);

    // Request hand-over (the requests above use them). Codes up to 127 go to
    // the breakable thread, 128 and above to the action thread.
    // True when the worker took the code within 2000 ms.
    bool SetActionEvent(int32_t code);
    // Runs a code to its end: its result or a status.
    int32_t SynchronousAction(int32_t code);
    int32_t SetActionEventAndWait(int32_t code);
    // Runs the host's message pump once; nothing without one.
    void ProcessMessages();
    using TMessagePump = std::function<void()>;
    // The host's message pump, run while a synchronous request waits; an
    // empty function removes it.
    void SetMessagePump(TMessagePump pump);
    // True when the break thread took the request within 30000 ms.
    bool SetBreakEvent();
    bool StopBreakThread();

    // Cancel and status. Cancel stops the breakable request running at the
    // call (none: nothing is cancelled); the caller then polls that request.
    bool Cancel();
    // The status of the calling thread's own request, the one it last handed
    // over or cancelled: another caller's request never changes it. A thread
    // without one reads the status of the worker that serves the last code
    // handed over.
    int32_t GetActionResult() const;
    // The answer status that the calling thread's last breakable request
    // left; while that one runs, or without one, that of the running request.
    int32_t GetAnswerStatus() const;
    int32_t GetReceiveError() const;

    // Settings, applied by the layers at their next use.
    int32_t GetCOM_Port() const;
    void SetCOM_Port(int32_t port);  // 1 to 255, else ignored
    int32_t GetCOM_Speed() const;
    void SetCOM_Speed(int32_t baudrate);
    int32_t GetCOM_DTROption() const;
    void SetCOM_DTROption(int32_t option);
    int32_t GetCOM_RTSOption() const;
    void SetCOM_RTSOption(int32_t option);
    void SetFrameAddress(int32_t address);  // 0 to 255, else ignored
    int32_t GetRetries() const;
    void SetRetries(int32_t retries);  // above 0, else ignored
    void SetRemoveMultiplier(int32_t remove);
    int32_t GetVIFMainUnits() const;
    void SetVIFMainUnits(int32_t mainUnits);
    bool GetOpticalHead() const;
    void SetOpticalHead(bool optical);
    void SetMinimumTimeout(int32_t milliseconds);
    std::string GetLanguageFile() const;
    // False when the file exists but can't be read: the texts and the path in
    // use stay as they were.
    bool SetLanguageFile(const std::string& path);

    // Header of the last long frame.
    std::string GetHEADER_C_Field_Hex() const;
    int32_t GetHEADER_A_Field() const;
    std::string GetHEADER_CI_Field_Hex() const;
    std::string GetHEADER_DeviceID() const;
    std::string GetHEADER_ManufacturerID_Hex() const;
    std::string GetHEADER_ManufacturerName() const;
    int32_t GetHEADER_Generation() const;
    int32_t GetHEADER_Medium() const;
    std::string GetHEADER_MediumName() const;
    int32_t GetHEADER_TransmissionCount() const;
    std::string GetHEADER_Status() const;
    std::string GetHEADER_Signature() const;

    // Data records of the last long frame. An index outside 0 .. count-1
    // gives the default of its accessor.
    int32_t GetDR_DataRecordNumber() const;
    std::string GetDR_DIFHex(int32_t n) const;
    int32_t GetDR_Function(int32_t n) const;
    std::string GetDR_FunctionStr(int32_t n) const;
    int32_t GetDR_DataField(int32_t n) const;
    std::string GetDR_DataFieldStr(int32_t n) const;
    std::string GetDR_VIFHex(int32_t n) const;
    std::string GetDR_DataHex(int32_t n) const;
    std::string GetDR_SecondaryVIFHex(int32_t n) const;
    std::string GetDR_VIFStr(int32_t n) const;
    std::string GetDR_StorageNumber(int32_t n) const;
    int32_t GetDR_Subunit(int32_t n) const;
    int32_t GetDR_Tariff(int32_t n) const;
    std::string GetDR_UnitStr(int32_t n) const;
    std::string GetDR_DataValue(int32_t n) const;

    // The shared record: parameters that have no member of their own (those of
    // the concentrator and file-transfer requests) are written here before the
    // request is handed over, and their answers read after it ended.
    TVariables& Variables() const;

private:
    // Loads s_LanguageFile (the built-in texts for an empty or missing file);
    // false when the file can't be read, and the texts in use stay.
    bool LoadMBusTexts();
    // Drops the texts; only once no request can run any more.
    void FreeMBusTexts();

    std::unique_ptr<TBLVMBusPrivate> Private;
};
