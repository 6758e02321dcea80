#pragma once
// The device object: the control's model of one heat meter. It is the
// communication facade itself; it opens and closes the link, identifies the
// connected product, owns the product's parameters and memory maps, and reads
// and writes named areas and variables.
//
// Every operation that touches the facade or the model holds the call lock
// (LockCalls), so a host may call from two threads; the call lock is
// recursive, so operations may call each other, and fair: the data-log
// download thread takes it for each chunk, and a host call that waits for it
// goes before the next chunk. Readers of the request status and of
// `Connected`, and the cancel of a modem call wait, take no lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <utility>

#include "activex/OrvexTypes.h"
#include "activex/device/AreaVariable.h"
#include "activex/device/CallMutex.h"
#include "activex/device/DLArea.h"
#include "activex/device/DataloggingDownloadThread.h"
#include "activex/device/Memory.h"
#include "activex/device/OrvexVariables.h"
#include "mbus/BLVMBus.h"

// Class identifier of the control's class OrvexX, as registry text. The
// registration writes, under HKEY_CLASSES_ROOT, the key
// "CLSID\" + OrvexXClassId + "\InprocServer32" whose unnamed value ("") holds
// the full path of the control's library file; GetActivexPath reads it back.
constexpr const char* OrvexXClassId = "{F7C78FAC-DFF0-4710-B082-2071C7FA664A}";
constexpr const char* ActivexNotRegistered = "ActiveX not properly registered";

// The device object's own view of the link.
enum TOrvexLinkKind : uint8_t {
    LINK_NONE = 0,
    LINK_DIRECT = 1,  // port opened by CreateDirectConnection
    LINK_MODEM = 2,   // a modem dialled with success, or ready to answer calls
};

// Longest pause between two looks of the waits (they look again as soon as the
// facade publishes a result), and the overall deadline after which a
// request whose worker never ends counts as failed. The deadline is longer
// than any exchange of the library (a 255-byte answer at 300 bit/s with every
// retry and time-out takes well under a minute).
constexpr int64_t WaitPollMs = 20;
constexpr int64_t WaitDeadlineMs = 5 * 60 * 1000;

// Both read the calling thread's own request (see TBLVMBus::GetActionResult),
// whatever other threads hand over meanwhile.
// Waits while the answer status is ANSWER_PENDING and returns the status then
// read; ANSWER_NONE when the deadline passed first.
int32_t WaitForResult(TOrvexVariables& context, int64_t deadlineMs = WaitDeadlineMs);
// Waits while the action result is EVENTSTATUS_BUSY and returns the value then
// read; EVENTSTATUS_FAILED when the deadline passed first.
int32_t WaitForActionEnd(TOrvexVariables& context, int64_t deadlineMs = WaitDeadlineMs);

struct TOrvexImpl;

// One entry of the meter's error log.
struct TErrorlogEntry {
    TDateTime DateTime = 0;
    int32_t ErrorFlag = 0;
    int32_t ErrorMask = 0;
};
class TCorrectionArea;

// C field of the maker's commands (SND_UD).
constexpr const char* CommandCField = "73";

class TOrvex : public TBLVMBus {
public:
    // With `withMonitor` the facade's trace monitor reports every frame and attempt.
    explicit TOrvex(bool withMonitor = false);
    // Ends a running download and disconnects a connected product; leaves
    // the port as it is.
    ~TOrvex();

    using TCallLock = std::unique_lock<TCallMutex>;
    // Held by every operation that touches the facade or the model; callers
    // that read the identity texts or call the facade directly hold it too.
    TCallLock LockCalls() const;

    // Links (Orvex.cpp).
    TDirectConnection CreateDirectConnection(int32_t Speed, int32_t COMPort);
    bool TerminateDirectConnection();
    TModemConnection CreateModemConnection(int32_t Speed, int32_t COMPort, const std::string& PhoneNumber);
    TTerminateModemConnection TerminateModemConnection();
    bool CreateModemListeningConnection(int32_t Speed, int32_t COMPort);
    bool ModemListen();
    int32_t IsModemListeningConnectionEstablished() const;  // no lock
    bool StopModemListeningConnection();
    bool ModemSendHangUpCommand();
    bool Pause();
    bool Resume();
    TOrvexLinkKind GetLinkKind() const;

    // Settings (Orvex.cpp).
    std::string GetMapFolder() const;
    void SetMapFolder(const std::string& folder);
    bool GetOptical() const;
    void SetOptical(bool optical);
    void SetUSB(bool usb);
    bool GetRAMCheckWriting() const;
    void SetRAMCheckWriting(bool check);
    bool GetEEPCheckWriting() const;
    void SetEEPCheckWriting(bool check);
    bool LOG_StartLog(int32_t RootKey, const std::string& LogKey, const std::string& ForceDirectory,
                      const std::string& ForceFilename);
    // The folder (with its trailing separator) of the library registered for
    // the control's class, or ActivexNotRegistered.
    std::string GetActivexPath() const;

    // Connection and identification (OrvexConnect.cpp). Connect raises
    // EConvertError, with the product left unconnected, when the identification
    // record is missing, shorter than 16 digits or not hexadecimal.
    TConnectStatus Connect(int32_t PrimaryAddress);
    bool Disconnect();
    bool TryIdentification(int32_t speed);
    bool RequestInformationFrame();
    TConnectStatus WRX_Connect();
    bool WRX_Read();
    bool WRX_Write();
    bool WRX_Command(int32_t Command, int32_t Param);

    // Areas and variables (OrvexAccess.cpp).
    // An area of the connected product, with the call lock held for as long
    // as the handle lives; empty when the product or the area is missing.
    class TLockedArea {
    public:
        TLockedArea(TCallLock lock, TArea* area) : Lock(std::move(lock)), Area(area) {}
        TArea* get() const { return Area; }
        TArea* operator->() const { return Area; }
        explicit operator bool() const { return Area != nullptr; }

    private:
        TCallLock Lock;
        TArea* Area;
    };
    TLockedArea LockArea(int32_t memory, const std::string& area) const;
    TVariant ReadVariable(int32_t memory, const std::string& area, const std::string& variable);
    int32_t GetReadStatus() const;
    TReadStatus ReadArea(int32_t memory, const std::string& area);
    std::string GetAreaDump(int32_t memory, const std::string& area) const;
    std::string GetAreaVariableList(int32_t memory, const std::string& area) const;
    TVariant GetVariableValue(int32_t memory, const std::string& area, const std::string& variable) const;
    TSetVariableValue SetVariableValue(int32_t memory, const std::string& area, const std::string& variable,
                                       const TVariant& value);
    TSetVariableValue SetVariableValueText(int32_t memory, const std::string& area,
                                           const std::string& variable, const std::string& value);
    TTestAreaChecksum TestAreaChecksum(int32_t memory, const std::string& area) const;
    TWriteArea WriteArea(int32_t memory, const std::string& area);
    TWriteVariable WriteVariable(int32_t memory, const std::string& area, const std::string& variable,
                                 const TVariant& value);
    TReadContiguousRAM ReadContiguousRAM(const std::string& area, const std::string& from, const std::string& to);
    std::string RAMAnywhereReading(int32_t Address, int32_t Size);
    std::string EEPAnywhereReading(int32_t Address, int32_t Size);
    bool RAMAnywhereWriting(int32_t Address, const std::string& Data);
    bool EEPAnywhereWriting(int32_t Address, const std::string& Data);
    std::string GetErrorDescription(int32_t ErrorType, int32_t Index) const;

    // Data-log download (OrvexDatalog.cpp). The download runs on its own
    // thread; a new download, Disconnect and destruction abort and join a
    // running one first. Status and abort take no lock.
    bool DATALOG_Download(int32_t From, int32_t To);
    int32_t DATALOG_DownloadStatus() const;
    void DATALOG_AbortDownload();
    void DATALOG_SetConfig(int32_t Config);
    TVariant DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex) const;

    // Settings of the meter's modem (OrvexModem.cpp), each through the command
    // cycle. False, with nothing sent, for a country that is not three decimal
    // digits or a call date outside the years 2000 to 2127. The call-back
    // number goes in two frames, the second only after the first was
    // acknowledged; true when both were.
    bool MODEM_SetCallDate(int32_t ModemActivation, TDateTime CallDate);
    bool MODEM_SetPhoneNumber(int32_t CountryCode, const std::string& PhoneNumber);
    bool MODEM_SetAlertPhoneNumber(int32_t CountryCode, const std::string& PhoneNumber);

    // The command cycle: an SND_UD long frame with C field "73" and the user
    // data as hexadecimal text (CI first), then the wait for its answer. True
    // only when the meter acknowledged with E5; a request the worker did not
    // take is false at once.
    bool SendCommand(const std::string& userData);

    // Meter commands and M-Bus settings (OrvexCommands.cpp).
    bool ResetValues(int32_t ResetParam);
    bool ManufacturerCommands(int32_t Command, int32_t NbPulseSimu);
    TDefaultConfEEP DefaultConfigEEP(int32_t Areas);
    bool PoxArea(int32_t Memory, const std::string& AreaName);
    bool MBUS_SetBaudrate(int32_t NewBaudrate);
    bool MBUS_PartialIdentification(const std::string& CustomerNumber);
    bool MBUS_CompleteIdentification(const std::string& CustomerNumber, const std::string& Medium);
    bool MBUS_SetDateTime(TDateTime DateTime);
    bool MBUS_SetPrimaryAdress(int32_t Address);
    bool MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut);
    bool MBUS_SetPeakIntegTime(int32_t PeakIntegTime);
    bool MBUS_SetTariffThresholds(int32_t Threshold1Type, float Threshold1Value, int32_t Threshold2Type,
                                  float Threshold2Value);
    static int32_t EncodeT0(int32_t T0_microsecond);
    static int32_t DecodeT0(int32_t Product_T0);
    int32_t GetVTrigCommandDelayMs() const;
    void SetVTrigCommandDelayMs(int32_t ms);
    int32_t GetT0CommandDelayMs() const;
    void SetT0CommandDelayMs(int32_t ms);
    int32_t GetTempCommandDelayMs() const;
    void SetTempCommandDelayMs(int32_t ms);
    int32_t GetMBUS_Retries() const;
    void SetMBUS_Retries(int32_t retries);

    // Correction-grid accessors (OrvexGrids.cpp): the main grid is the EEPROM
    // grid, the stand-alone grid the RAM grid. Without a connected product's
    // maps getters give 0 and setters false.
    int32_t GetCORR_TempCount() const;
    void SetCORR_TempCount(int32_t count);
    int32_t GetCORR_QCount() const;
    void SetCORR_QCount(int32_t count);
    int32_t GetCORR_SA_TempCount() const;
    void SetCORR_SA_TempCount(int32_t count);
    int32_t GetCORR_SA_QCount() const;
    void SetCORR_SA_QCount(int32_t count);
    int32_t GetCORR_MainGridNumber() const;
    void SetCORR_MainGridNumber(int32_t number);
    int32_t GetCORR_SecondaryGridNumber() const;
    void SetCORR_SecondaryGridNumber(int32_t number);
    int32_t GetCORR_SA_MainGridNumber() const;
    void SetCORR_SA_MainGridNumber(int32_t number);
    int32_t GetCORR_SA_SecondaryGridNumber() const;
    void SetCORR_SA_SecondaryGridNumber(int32_t number);
    int32_t CORR_GetTempValues(int32_t Index, bool StandAlone) const;
    bool CORR_SetTempValues(int32_t Index, int32_t Value, bool StandAlone);
    int32_t CORR_GetQValues(int32_t Index, bool StandAlone) const;
    bool CORR_SetQValues(int32_t Index, int32_t Value, bool StandAlone);
    int32_t CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, bool StandAlone) const;
    bool CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, bool StandAlone);
    int32_t GetCORR_ChecksumState() const;
    int32_t GetCORR_SA_ChecksumState() const;
    // The grid object, none without a connected product's maps.
    TCorrectionArea* CorrectionGrid(bool StandAlone) const;

    // Interface product, stand-alone board and I/O board (OrvexInterfaceProduct.cpp).
    bool INTF_ChangeOutput(int32_t Output, int32_t Level);
    bool INTF_Command(int32_t Command, int32_t Param);
    bool INTF_StandAlone_Command(int32_t Command, int32_t CommandCode, int32_t CommandParameter);
    void KT400_Set_ComIO_Config1(int32_t RelayType1, int32_t RelayType1Mode, int32_t RelayType2,
                                 int32_t RelayType2Mode, int32_t AnalogType1, int32_t AnalogType1Mode,
                                 int32_t AnalogType2, int32_t AnalogType2Mode, int32_t AnalogType3,
                                 int32_t AnalogType3Mode, int32_t AnalogType4, int32_t AnalogType4Mode,
                                 int32_t CommProtocol, int32_t WMConfig, const std::string& KTIdent,
                                 int32_t Format_CharLength, int32_t Format_Stop, int32_t Format_Parity,
                                 int32_t Format_ParityEn, int32_t bDisplayProtocolFF);
    // False, with nothing sent, without a valid first part, for an index that
    // is not 1 to 8 decimal digits, or without a connected product's parameters.
    bool KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1,
                                 float MinValue2, float MaxValue2, float MinValue3, float MaxValue3,
                                 float MinValue4, float MaxValue4, int32_t WM1_PulseValue,
                                 int32_t WM2_PulseValue, const std::string& WM1Index,
                                 const std::string& WM2Index, int32_t Baudrate, int32_t ResponseDelay);

    // Production tests (ProductionTests.cpp). A read that fails fails the
    // test with its failure value; without a connected product every test
    // gives its failure value without traffic.
    bool TEST_BackgroundMode();
    bool TEST_EEPROMHigh();
    bool TEST_EEPROMLow();
    bool TEST_FullDisplay();
    bool TEST_NoDisplay();
    bool TEST_EvenDisplay();
    bool TEST_OddDisplay();
    bool TEST_RunMode();
    // Empties the sample lists, then gathers TempCount inlet and outlet samples.
    TTestTemperature TEST_Temperature(int32_t TempCount);
    // Quiet NaN without samples.
    float TEST_AverageTin() const;
    float TEST_AverageTout() const;
    bool TEST_CRC();
    bool TEST_StartClock();
    bool TEST_StopClock();
    bool TEST_Microcomm();
    bool TEST_AsyncMicrocomm();
    bool TEST_Set3V();
    bool TEST_Reset3V();
    bool TEST_RepetitionConnector();
    int32_t TEST_OptionBoard();
    int32_t TEST_ADC();
    TTestBP TEST_BP1();
    TTestBP TEST_BP2();
    TTestGExp TEST_GExp();
    TTestGExp TEST_GExpStandAlone();
    bool TEST_ConfigureDeviceSpecific();
    bool TEST_STDPulsesStart();
    int32_t TEST_STDPulsesStop();
    // The EEPROM Manufacturing image with its checksum, as hex text; nothing
    // is sent. Empty when a value is refused.
    std::string TEST_CreateManufacturerFlashBData(const std::string& SerialNumber, TDateTime DateTime,
                                                  int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                                  const std::string& HardwareVersionPart1,
                                                  const std::string& HardwareVersionPart2, int32_t CardType,
                                                  const std::string& SubcontractingRef);
    bool TEST_StoreManufacturerData(const std::string& SerialNumber, TDateTime DateTime,
                                    int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                    const std::string& HardwareVersionPart1,
                                    const std::string& HardwareVersionPart2, int32_t CardType,
                                    const std::string& SubcontractingRef);

    // Test bench (TestBench.cpp).
    bool TESTBENCH_TemperatureTest(int32_t TempMode, int32_t TempDiff, int32_t TempOut);
    bool TESTBENCH_BatteryLevelTest();
    bool TESTBENCH_KdTTest();
    bool TESTBENCH_VolumeStart();
    bool TESTBENCH_VolumeStop();
    bool TESTBENCH_VolumeReset();
    bool TESTBENCH_UltraxConfigRead();
    TVariant TESTBENCH_ReadResult(int32_t ResultType);
    // The three temperatures of a new acquisition; all 0 and false on failure.
    bool TESTBENCH_TriggerAndReadTemp(float& Tin, float& Tout, float& TDiff);

    // M-Bus frames (OrvexFrames.cpp): the application reset that selects the
    // frame the meter sends next, and REQ_UD2 with the analysis of the answer,
    // whose header and records the facade then holds. The facade's receive
    // error; ERR_INTERNAL_ERROR when the request was not handed over.
    TOrvexReceiveError MBUS_SelectFrame(int32_t Frame);
    TOrvexReceiveError MBUS_REQUD2();

    // The meter's error log (OrvexErrorLog.cpp). ERRORLOG_Get empties the list,
    // then reads the frames ERRORLOG_1 to ERRORLOG_4 in turn and appends their
    // entries; false at the first frame that cannot be selected or read, the
    // entries of the frames before kept. A value text that is no integer or
    // date raises EConvertError. The meter stays on the last frame selected.
    // The accessors give 0 for an index outside the list (compared unsigned).
    bool ERRORLOG_Get();
    TDateTime ERRORLOG_DateTime(int32_t Index) const;
    int32_t ERRORLOG_ErrorFlag(int32_t Index) const;
    int32_t ERRORLOG_ErrorMask(int32_t Index) const;
    int32_t GetERRORLOG_Count() const;

    // The product model under the call lock, for as long as the view lives:
    // the memory maps (none while no product is connected) and the context.
    struct TModelView {
        TCallLock Lock;
        const TRAM* Ram;
        const TEEPROM* Eeprom;
        const TOrvexVariables& Context;
        bool DownloadThreadHeld;  // a data-log download thread not yet joined
    };
    TModelView LockModel() const;

    // Identity of the connected product (kept after Disconnect until the next
    // identification) and the link; each read under the call lock.
    int32_t GetConnect_Speed() const;
    std::string GetConnect_CustomerNumber() const;
    std::string GetConnect_Generation() const;
    int32_t GetConnect_ProductType() const;
    std::string GetConnect_MetrologicalVersion() const;
    std::string GetConnect_ApplicativeVersion() const;
    std::string GetConnect_TestVersion() const;
    int32_t GetConnect_ProductState() const;
    std::string GetConnect_FabricationNumber() const;
    // The speed of the last CreateDirectConnection, where the identification's
    // baud scan starts.
    int32_t GetLinkSpeed() const;

    std::atomic<bool> Connected{false};
    int32_t VTrigCommandDelayMs = 100;
    int32_t T0CommandDelayMs = 100;
    int32_t TempCommandDelayMs = 170;
    int32_t StdPulsesStart = 0;
    bool UsbAdapter = false;
    uint8_t BatteryLevel = 0;
    std::string MapFolder;
    bool EEPCheckWriting = false;
    bool RAMCheckWriting = false;
    int32_t WRX_CustomerConfig = 0;
    int32_t WRX_WeekDays1 = 0;
    int32_t WRX_OpenHour1 = 0;
    int32_t WRX_CloseHour1 = 0;
    int32_t WRX_WakeUpLength1 = 0;
    int32_t WRX_WeekDays2 = 0;
    int32_t WRX_OpenHour2 = 0;
    int32_t WRX_CloseHour2 = 0;
    int32_t WRX_WakeUpLength2 = 0;
    int32_t WRX_Tail = 0;

private:
    bool SwitchMeterTo19200();
    // Polls the meter with application resets until it acknowledges one, for
    // at most 10 s.
    bool WaitForMeterAnswer();

    // Sets the eight manufacturing values in the EEPROM area Manufacturing's
    // image, in order; false at the first refused value.
    bool SetManufacturingVariables(const std::string& SerialNumber, TDateTime DateTime,
                                   int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                   const std::string& HardwareVersionPart1,
                                   const std::string& HardwareVersionPart2, int32_t CardType,
                                   const std::string& SubcontractingRef);
    // A5 + word + b + c to the bench; true when acknowledged, after the
    // word's wait.
    bool TestBenchCommand(uint16_t word, uint8_t b, uint8_t c);
    // The 16-byte EEPROM pattern written at the address and read back.
    bool TestEEPROMAt(int32_t address);

    // The area of the connected product; the caller holds the call lock for
    // as long as it uses the pointer.
    TArea* FindArea(int32_t memory, const std::string& area) const;

    std::unique_ptr<TOrvexImpl> Impl;
    int32_t Connect_Speed = 0;
    std::string Connect_CustomerNumber;
    std::string Connect_Generation;
    int32_t Connect_ProductType = PRODUCTTYPE_COMPACT_REMOVABLE;
    std::string Connect_MetrologicalVersion;
    std::string Connect_ApplicativeVersion;
    std::string Connect_TestVersion;
    int32_t Connect_ProductState = 0;
    std::string Connect_FabricationNumber;
};

// The private block of the device object.
struct TOrvexImpl {
    explicit TOrvexImpl(TOrvex* bus);

    std::unique_ptr<TOrvexVariables> Context;
    TOrvex* Bus;
    std::unique_ptr<TRAM> Ram;
    std::unique_ptr<TEEPROM> Eeprom;
    // Samples of the last temperature test.
    std::vector<float> InletSamples;
    std::vector<float> OutletSamples;
    TOrvexLinkKind LinkKind = LINK_NONE;
    int32_t LinkSpeed = 0;
    mutable TCallMutex CallMutex;
    std::unique_ptr<TDLArea> DLArea;
    // Declared after the store it fills, so it ends first.
    std::unique_ptr<TDataloggingDownloadThread> DownloadThread;
    // Held while a download thread is stopped, replaced or started.
    std::mutex DownloadMutex;
    // Entries of the last error-log read; kept across reconnections.
    std::vector<TErrorlogEntry> ErrorLog;

    // Aborts and joins the download thread, if any, and releases it. Called
    // with DownloadMutex held and without the call lock, which the thread
    // takes for each chunk.
    void StopDownload();
    // The I/O board configuration's first part ("510F0C" and 7 bytes); empty
    // when none was given or its identifier was not hexadecimal.
    std::string ComIOConfig;
};
