#pragma once
// Driver of an M-Bus concentrator reached on the serial line: its
// escape-coded command frames ("1B1B1B" + code + payload + "0D") with
// retries, the connection commands, meter reads and forwarded M-Bus frames,
// the slave search and slave list, the settings commands and the memory
// transfer by YModem. Every operation reads its request from TVariables,
// leaves its answer there and returns the result a worker thread stores.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class TVariables;
class TBlvMBus_CommLayer;
class TBlvMBus_MBusLayer;
class TBlvMBus_YModem;

// Named results.
constexpr int ZE_OPEN_OK = 0;
constexpr int ZE_OPEN_KO = 1;
constexpr int ZE_READPRIMARY_READ_ERROR = 0;
constexpr int ZE_READPRIMARY_OK = 1;
constexpr int ZE_READPRIMARY_BAD_FRAME = 2;
constexpr int ZE_READSECONDARY_READ_ERROR = 0;
constexpr int ZE_READSECONDARY_OK = 1;
constexpr int ZE_READSECONDARY_BAD_FRAME = 2;

// Values of SlaveSearchState.
constexpr uint8_t ZE_SEARCH_IDLE = 0;
constexpr uint8_t ZE_SEARCH_RUNNING = 2;
constexpr uint8_t ZE_SEARCH_SILENT = 3;
constexpr uint8_t ZE_SEARCH_ENDED = 4;
constexpr uint8_t ZE_SEARCH_UNKNOWN_FRAME = 5;
constexpr uint8_t ZE_SEARCH_CANCELLED = 6;

// The longest frame sent: three ESC, code, length byte, 255 bytes, CR.
constexpr size_t ZE_MAX_FRAME_BYTES = 261;
// The longest text payload (options, passwords) and forwarded frame.
constexpr size_t ZE_MAX_PAYLOAD_BYTES = 255;
// A search stops after this much silence (more than, not at).
constexpr std::chrono::milliseconds ZE_SEARCH_SILENCE{60000};
// Stop frames sent before the stop gives up on a concentrator that stays silent.
constexpr int ZE_STOP_SEARCH_SENDS = 5;

class TBlvMBus_Zentrale {
public:
    // Receives the trace-monitor reports ("0;" try, "23;" slave, "24" busy).
    using TMonitorSink = std::function<void(const std::string&)>;

    // Sets s_ZentraleEndCode to 0. Owns none of the objects.
    TBlvMBus_Zentrale(TVariables* variables, TBlvMBus_CommLayer* commLayer, TBlvMBus_MBusLayer* mbusLayer,
                      TBlvMBus_YModem* yModem);
    TBlvMBus_Zentrale(const TBlvMBus_Zentrale&) = delete;
    TBlvMBus_Zentrale& operator=(const TBlvMBus_Zentrale&) = delete;

    void SetMonitorSink(TMonitorSink sink);

    // Frame layer. SendZEFrame tries the frame up to s_Retries times (once
    // with primary address 255) and leaves the answer in s_ReceivedFrameHex
    // and s_ZentraleEndCode; false when a cancel is pending or the frame is
    // not whole hexadecimal bytes of at most ZE_MAX_FRAME_BYTES (nothing sent).
    bool SendZEFrame(const std::string& frame);
    bool SendZECode(const std::string& code, bool terminated);

    // Connection (actions 11, 12, 13). The login sends s_LoginPassword,
    // decimal digits only; 0 accepted, 1 refused/failed, 2 no answer, 3 other.
    int zentrale_Open();
    int zentrale_Login();
    int Zentrale_Close();
    // Action 17: s_RawFrameHex as it stands.
    int zentrale_SendRawFrame();
    // Forwarding (actions 36, 37, 39, 38, 35): 0 analysed, 1 refused, send
    // failed or analysis failed, 2 no forwarded answer.
    int zentrale_SendData();
    int zentrale_REQUD2();
    int zentrale_NKE();
    int zentrale_SelectSecondary();
    int zentrale_SelectExtSecondary();
    // Meter reads (actions 15, 16): ZE_READ*_ results.
    int zentrale_ReadPrimary();
    int zentrale_ReadSecondary();

    // Slave search (action 14): 0 not started, 1 ended by the concentrator,
    // 2 silence, 3 unknown frame, 4 cancelled.
    int zentrale_SlaveSearch();
    // One polling step on the answer just received; handles every frame of
    // it in order.
    void StepSlaveSearch();
    // Action 141: 1 when the concentrator confirmed the stop, 0 when it did
    // not after ZE_STOP_SEARCH_SENDS sends or a cancel came. During a search
    // the stop is handed to it (1 at once): the search sends the stop frame
    // at its next step, or when it ends, even when ended by a cancel.
    int zentrale_StopSlaveSearch();
    // Appends one slave of a record (hex text of at least 46 digits) to
    // s_FoundSlaves; false, with nothing appended, for a short record, a
    // field that is not hex text or a baud code that is not a digit.
    bool HandleFoundSlave(const std::string& record);
    // Action 142: 0 no answer, cut short or cancelled, 1 complete (or no
    // list), 2 unexpected frame or bad record.
    int zentrale_GetSlaveList();
    // Action 31: 0 not recognised, 1 no answer, 2 deleted.
    int zentrale_DeleteSlaveList();

    // Settings (actions 18 to 32). Baud rate: the code 0-9, 6 not
    // recognised, 7 no answer; set: 8 acknowledged, 6 other, 7 no answer or
    // a value outside 0-255. Others: 2 done, 1 no answer or refused, 0 not
    // recognised (also for digits or dates that don't make sense).
    int zentrale_GetMBusBaudrate();
    int zentrale_SetMBusBaudrate();
    int zentrale_GetDateAndTime();
    int zentrale_SetDateAndTime();
    int zentrale_GetParams();
    int zentrale_SetReadOutTime();
    int zentrale_GetReadOutTime();
    int zentrale_GetOptions();
    int zentrale_SetOptions();
    int zentrale_GetReaderPassword();
    int zentrale_SetReaderPassword();
    int zentrale_GetInfo();
    int zentrale_DeleteAllSaved();

    // Memory transfer. Upload (action 33): 2 uploaded, 3 not asked for the
    // file, 1 no answer, cancel or a slave-list file that can't be
    // converted, 0 not recognised. Download (action 34): 3 done, 2 transfer
    // failed, 1 not confirmed, 0 no answer.
    int zentrale_TransferMemoryUpload();
    int zentrale_TransferMemory();

    uint8_t SlaveSearchState() const;
    std::chrono::steady_clock::time_point LastActivityTime() const;

private:
    void SendMonitorTrace(const std::string& text);
    void LogName(const std::string& name);
    // The answer's payload: without its first 8 and last 2 characters, as text.
    std::string AnswerPayloadText() const;
    // Sends "1B1B1B" + code + the text's hex + "0D"; false when refused or cancelled.
    bool SendTextCommand(const std::string& code, const std::string& text);
    int SendCommandExpecting(const std::string& frame, const std::string& acknowledgement);
    int ForwardFrame(const std::string& frame);
    // Analyses a meter's answer taken out of its concentrator frame.
    bool AnalyzeForwardedAnswer(const std::string& meterAnswer);
    // SendZEFrame, optionally also while a cancel is pending.
    bool SendFrame(const std::string& frame, bool heedCancel);
    // Sends the stop frame until the concentrator confirms it; 1 confirmed.
    int SendSearchStop(bool heedCancel);
    // Takes a stop handed over during the search; true when there was one.
    bool TakeStopRequest();

    // Serialises the operations: the action thread's (141, 142) and the
    // breakable thread's share the line and the answer fields.
    mutable std::recursive_mutex _Mutex;
    // Whether a search runs, and a stop handed to it; never held while
    // waiting for _Mutex, so the stop does not wait behind the search.
    std::mutex _SearchMutex;
    bool _SearchRunning = false;
    bool _StopRequested = false;
    uint8_t _SlaveSearchState = ZE_SEARCH_IDLE;
    std::chrono::steady_clock::time_point _LastActivityTime{};
    TVariables* _Variables;
    TBlvMBus_CommLayer* _CommLayer;
    TBlvMBus_MBusLayer* _MBusLayer;
    TBlvMBus_YModem* _YModem;
    TMonitorSink _MonitorSink;
};
