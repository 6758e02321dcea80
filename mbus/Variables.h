#pragma once
// The state record shared by the facade, its layers and its worker threads,
// and the vocabularies it carries.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "mbus/DataRecord.h"
#include "platform/AutoResetEvent.h"
#include "platform/ChangeSignal.h"
#include "platform/SerialDevice.h"

class TAdvLogging;
class TMBusTexts;
class TBreakableThread;

// Request codes: 0 to 127 run on the breakable thread, 128 and above on the
// action thread; 127 reaches the break thread only through its own event.
enum TActionCode : int32_t {
    EVENT_STOP_BREAKABLE_THREAD = 0,
    EVENT_REQUD2 = 1,
    EVENT_SNDNKE = 2,
    EVENT_SEND_RAW_FRAME = 3,
    EVENT_SEND_LONG_FRAME = 4,
    EVENT_SEND_SHORT_FRAME = 5,
    EVENT_SELECT_SECONDARY = 6,
    EVENT_SELECT_SECONDARY_EXT = 7,
    EVENT_PRIMARY_SCAN = 8,
    EVENT_SECONDARY_SCAN = 9,
    EVENT_SECONDARY_SCAN_FABRICATION = 10,
    EVENT_ZE_OPEN = 11,
    EVENT_ZE_LOGIN = 12,
    EVENT_ZE_CLOSE = 13,
    EVENT_ZE_SLAVE_SEARCH = 14,
    EVENT_ZE_READ_PRIMARY = 15,
    EVENT_ZE_READ_SECONDARY = 16,
    EVENT_ZE_SEND_FRAME = 17,
    EVENT_ZE_GET_BAUDRATE = 18,
    EVENT_ZE_SET_BAUDRATE = 19,
    EVENT_ZE_GET_DATETIME = 20,
    EVENT_ZE_SET_DATETIME = 21,
    EVENT_ZE_GET_PARAMS = 22,
    EVENT_ZE_SET_READOUT_TIME = 23,
    EVENT_ZE_SET_READOUT_TIME2 = 24,  // same operation as 23
    EVENT_ZE_GET_READOUT_TIME = 25,
    EVENT_ZE_GET_OPTIONS = 26,
    EVENT_ZE_SET_OPTIONS = 27,
    EVENT_ZE_GET_READER_PASSWORD = 28,
    EVENT_ZE_SET_READER_PASSWORD = 29,
    EVENT_ZE_GET_INFO = 30,
    EVENT_ZE_DELETE_SLAVE_LIST = 31,
    EVENT_ZE_DELETE_ALL_SAVED = 32,
    EVENT_ZE_UPLOAD_MEMORY = 33,
    EVENT_ZE_DOWNLOAD_MEMORY = 34,
    EVENT_ZE_SELECT_EXT_SECONDARY = 35,
    EVENT_ZE_SEND_DATA = 36,
    EVENT_ZE_REQUD2 = 37,
    EVENT_ZE_SELECT_SECONDARY = 38,
    EVENT_ZE_NKE = 39,
    EVENT_APPLICATION_RESET = 40,
    EVENT_WRITE_SECONDARY_ADDRESS = 41,
    EVENT_BLV_SPECIAL_FRAME = 42,
    EVENT_BLV_INFORMATION_FRAME = 43,
    EVENT_BLV_READ_RAM = 44,
    EVENT_BLV_READ_EEPROM = 45,
    EVENT_BLV_WRITE_RAM = 46,
    EVENT_BLV_WRITE_EEPROM = 47,
    EVENT_SET_BAUDRATE = 48,
    EVENT_MODEM_LISTEN = 49,
    EVENT_WRITE_IDENTIFICATION = 50,
    EVENT_WRITE_PRIMARY_ADDRESS = 51,
    EVENT_SEND_RAW_FRAME_NOCHECK = 52,
    EVENT_STOP_BREAK_THREAD = 127,
    EVENT_STOP_UNBREAKABLE_THREAD = 128,
    EVENT_OPEN_PORT = 129,
    EVENT_CLOSE_PORT = 130,
    EVENT_CONFIGURE_PORT = 131,
    EVENT_SET_RTS = 132,
    EVENT_SET_DTR = 133,
    EVENT_RESET_RTS = 134,
    EVENT_RESET_DTR = 135,
    EVENT_GET_SERIAL_INPUTS = 136,
    EVENT_MODEM_DIAL = 138,
    EVENT_MODEM_HANGUP = 139,
    EVENT_ZE_STOP_SLAVE_SEARCH = 141,
    EVENT_ZE_GET_SLAVE_LIST = 142,
};

// Status values of s_ActionResult; every return code of an operation is below.
enum TActionStatus : int32_t {
    EVENTSTATUS_FAILED = 512,
    EVENTSTATUS_BUSY = 513,
    EVENTSTATUS_PENDING = 514,
    EVENTSTATUS_NOT_STARTED = 515,
    EVENTSTATUS_CANCEL_REQUESTED = 516,
    EVENTSTATUS_CANCELLED = 517,
    EVENTSTATUS_DONE = 518,
};

enum TAnswerStatus : int32_t {
    ANSWER_ACK = 0,
    ANSWER_DATA = 1,
    ANSWER_NONE = 2,
    ANSWER_ZENTRALE = 3,
    ANSWER_PENDING = 255,
};

// The answers a request takes for its own.
enum class TExpectedAnswer : uint8_t { AnyAnswer, Acknowledge, Data };

// The least per-byte time-out of a plain serial port, in ms.
constexpr int32_t kPortMinimumTimeoutMs = 20;

enum TConnectionKind : uint8_t {
    CONNECTION_DIRECT = 0,
    CONNECTION_ZENTRALE = 1,
    CONNECTION_NONE = 2,
};

// One per facade. Fields that a worker and the caller's thread both touch
// while a request runs are atomics; the others are written before a hand-over
// and read after it (the events order them), or written by a worker before
// its final status store and read after the caller saw that status.
// Date-times are OLE dates: days since 30 December 1899, time as the fraction.
class TVariables {
public:
    TVariables();
    ~TVariables();
    TVariables(const TVariables&) = delete;
    TVariables& operator=(const TVariables&) = delete;

    // Go events of the request hand-over, one per thread.
    platform::AutoResetEvent s_ActionEvent;
    platform::AutoResetEvent s_BreakEvent;
    platform::AutoResetEvent s_BreakableEvent;

    // Request code and serial line.
    std::atomic<int32_t> s_ActionCode{0};
    std::atomic<bool> s_ModemConnected{false};
    int32_t s_COMPort = 1;
    int32_t s_Baudrate = 9600;
    int32_t s_StopBits = 0;
    int32_t s_Parity = 2;
    int32_t s_DataBits = 8;
    int32_t s_DTROption = 0;
    int32_t s_RTSOption = 0;
    int32_t s_DTRState = 0;
    int32_t s_RTSState = 0;
    int32_t s_MinimumTimeout = kPortMinimumTimeoutMs;
    std::unique_ptr<platform::SerialDevice> s_PortHandle;  // null: no port open

    // Modem strings.
    std::string s_DialCommand = "ATD";
    std::string s_HangupCommand = "ATH";
    int32_t s_ConnectTimeout = 60;
    std::string s_CommandModeCommand = "+++";
    std::atomic<bool> s_ListenConnected{false};
    std::string s_InitString;

    // Request status, answer summary and settings of the M-Bus layer.
    int32_t s_PrimaryAddress = 254;
    std::atomic<int32_t> s_AnswerStatus{ANSWER_NONE};
    int32_t s_ReceiveError = 0;
    int32_t s_Retries = 3;
    std::string s_LanguageFile;
    std::string s_ReceivedFrameHex;
    int32_t s_FrameCount = 0;
    int32_t s_RepeatCount = 0;
    bool s_Optical = false;
    // Status of the breakable thread's request, and of the action thread's.
    std::atomic<int32_t> s_ActionResult{0};
    std::atomic<int32_t> s_ActionThreadResult{0};
    int32_t s_RemoveMultiplier = 0;
    int32_t s_VIFMainUnits = 0;
    // Set only while the breakable request a cancel aims at runs; cleared
    // when that request ends.
    std::atomic<bool> CancelInProgress{false};
    bool s_ReadExtraByte = false;
    // Notified after each store of a final s_AnswerStatus or s_ActionResult,
    // so that waiting callers wake at once.
    platform::ChangeSignal s_ResultPublished;

    // Header of the last RSP_UD long frame.
    std::string s_C_Field_Hex;
    std::string s_CI_Field_Hex;
    std::string s_DeviceID;
    std::string s_ManufacturerID_Hex;
    std::string s_ManufacturerName;
    std::string s_MediumName;
    std::string s_Status;
    std::string s_Signature;
    int32_t s_A_Field = 0;
    int32_t s_Generation = 0;
    int32_t s_Medium = 0;
    int32_t s_TransmissionCount = 0;

    // Description texts and data records.
    std::shared_ptr<TMBusTexts> s_MBusTexts;  // created and loaded by the facade
    int32_t s_Decimals = 3;
    int32_t s_DataRecordNumber = 0;
    TDataRecordList s_DataRecords;

    // Parameters of a request.
    std::string s_RawFrameHex;
    std::string s_C_Field;
    std::string s_CI_Field_And_Data;
    TExpectedAnswer s_ExpectedAnswer = TExpectedAnswer::AnyAnswer;  // of that long frame
    int32_t s_FrameSubCode = 0;
    std::string s_BlvCode;
    std::string s_SecondaryID;
    std::string s_SecondaryManufacturer;
    std::string s_SecondaryVersion;
    std::string s_SecondaryMedium;
    std::string s_FabricationNumber;
    std::string s_ZentraleMemoryImage;
    int32_t s_MemoryLength = 0;
    int32_t s_MemoryAddress = 0;
    std::string s_MemoryData;
    uint8_t s_ZentraleEndCode = 0;
    std::string s_PhoneNumber;
    std::string s_LoginPassword;
    int32_t s_NewBaudrate = 0;
    double s_ZentraleDateTime = 0.0;
    bool s_HangUpClosesPort = false;
    std::string s_ScanResult;
    std::string s_FoundSlaves;
    std::string s_ZentraleParam1;
    std::string s_ZentraleParam2;
    int32_t s_ReadOutPeriod = 0;
    double s_ReadOutTime = 0.0;
    int32_t s_ReadOutWeekday = 0;
    std::string s_ZentraleOptions;
    std::string s_ReaderPassword;
    std::string s_ZentraleInfo1;
    std::string s_ZentraleInfo2;
    std::string s_ZentraleFrame;

    // Infrastructure.
    TBreakableThread* s_BreakableThread = nullptr;  // owned by the facade
    bool s_ZentraleLongTimeout = false;
    uint8_t s_ConnectionKind = CONNECTION_NONE;
    TAdvLogging* s_Logger = nullptr;  // owned by the facade when it created it
};
