/*
 * Exposes one TOrvex device object as a dispatch control that also owns a push button and two
 * connection points. The forwarding members route through four private helpers. Member fills one
 * out value under the call lock, and UnlockedMember does the same without the lock. Action runs a
 * body with no out value under the lock, and Guarded turns an exception into the error report for
 * Member and UnlockedMember. The destructor is private, so only members of the class can delete an
 * instance. orvex_ is declared last, so the implicit member teardown frees the device object
 * before the connection points and the button.
 */
#pragma once
// The control class: IOrvexX over one device object, with error information,
// the push button and its two connection points (IOrvexXEvents, at most five
// sinks, and property-change notifications for Visible).
//
// Every member converts its arguments, holds the device object's call lock
// while it calls the one operation or reads the one field, converts the
// result into its out value and returns S_OK. An exception becomes
// DISP_E_EXCEPTION with the thread's error object set; the out value stays as
// it was.
#include <functional>
#include <memory>
#include <string>

#include "activex/ComObject.h"
#include "activex/ConnectionPoint.h"
#include "activex/IOrvexX.h"
#include "activex/PushButton.h"
#include "activex/device/Orvex.h"

// Dispatch identifier of the Visible property.
constexpr DISPID DISPID_Visible = 5;

// Derives directly from three COM interfaces, so casting a pointer to this object to each base
// gives a different address; QueryInterface has to hand out the right one for each interface GUID.
class TOrvexXImpl final : public IOrvexX, public ISupportErrorInfo, public IConnectionPointContainer {
public:
    // One reference, the creator's.
    TOrvexXImpl();

    // Returns a reference into this object, not a copy; it stays valid only as long as the control
    // itself, so a caller that keeps it must also hold a reference on the control.
    TPushButton& Button() { return button_; }

    // IUnknown, IDispatch.
    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetTypeInfoCount(uint32_t* pctinfo) override;
    HRESULT GetTypeInfo(uint32_t iTInfo, uint32_t lcid, void** ppTInfo) override;
    // Under the IDispatch contract this writes one id into rgDispId for each of the cNames names
    // in rgszNames.
    HRESULT GetIDsOfNames(const GUID& riid, const char16_t* const* rgszNames, uint32_t cNames, uint32_t lcid,
                          DISPID* rgDispId) override;
    // Late-bound callers land here; under the IDispatch contract wFlags separates property get,
    // property put and method calls, and pExcepInfo is where an error's details go back when a
    // member returns DISP_E_EXCEPTION.
    HRESULT Invoke(DISPID dispIdMember, const GUID& riid, uint32_t lcid, uint16_t wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, uint32_t* puArgErr) override;

    // ISupportErrorInfo: yes for IOrvexX.
    HRESULT InterfaceSupportsErrorInfo(const GUID& riid) override;

    // IConnectionPointContainer.
    HRESULT EnumConnectionPoints(void** ppEnum) override;
    // The two candidates for riid are events_ and propertyNotify_; the matching one is handed back
    // through ppCP.
    HRESULT FindConnectionPoint(const GUID& riid, IConnectionPoint** ppCP) override;

    // IOrvexX, in slot order.
    HRESULT get_Visible(VARIANT_BOOL* Value) override;
    // Sinks on propertyNotify_ are told about changes to this property under DISPID_Visible, so
    // that id and this setter belong together.
    HRESULT put_Visible(VARIANT_BOOL Value) override;
    HRESULT get_COM_Port(int32_t* Value) override;
    HRESULT get_COM_Speed(int32_t* Value) override;
    HRESULT get_COM_DTROption(int32_t* Value) override;
    HRESULT put_COM_DTROption(int32_t Value) override;
    HRESULT get_COM_RTSOption(int32_t* Value) override;
    HRESULT put_COM_RTSOption(int32_t Value) override;
    // Returns int32_t rather than VARIANT_BOOL, as do ResetRTS, SetDTR and ResetDTR, so the caller
    // gets the device object's number instead of a true or false.
    HRESULT SetRTS(int32_t* Result) override;
    HRESULT ResetRTS(int32_t* Result) override;
    HRESULT SetDTR(int32_t* Result) override;
    HRESULT ResetDTR(int32_t* Result) override;
    HRESULT get_Connect_Speed(int32_t* Value) override;
    HRESULT get_Connect_Generation(BSTR* Value) override;
    HRESULT get_Connect_ProductType(TProductType* Value) override;
    HRESULT get_Connect_MetrologicalVersion(BSTR* Value) override;
    HRESULT get_Connect_ApplicativeVersion(BSTR* Value) override;
    HRESULT get_Connect_ProductState(int32_t* Value) override;
    HRESULT get_Connect_FabricationNumber(BSTR* Value) override;
    HRESULT get_Connect_CustomerNumber(BSTR* Value) override;
    HRESULT Connect(int32_t PrimaryAddress, TConnectStatus* Result) override;
    HRESULT Disconnect(VARIANT_BOOL* Result) override;
    HRESULT get_MapFolder(BSTR* Value) override;
    HRESULT put_MapFolder(const BSTR& Value) override;
    HRESULT ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName, VARIANT* Result) override;
    HRESULT RAMAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) override;
    HRESULT EEPAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) override;
    HRESULT ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) override;
    HRESULT GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, VARIANT* Result) override;
    HRESULT GetErrorDescription(TErrorType ErrorType, int32_t Index, BSTR* Result) override;
    HRESULT TestAreaChecksum(TMemoryType Memory, const BSTR& AreaName, TTestAreaChecksum* Result) override;
    HRESULT SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, const VARIANT& NewValue, TSetVariableValue* Result) override;
    HRESULT WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) override;
    HRESULT get_RAMCheckWriting(VARIANT_BOOL* Value) override;
    HRESULT put_RAMCheckWriting(VARIANT_BOOL Value) override;
    HRESULT get_EEPCheckWriting(VARIANT_BOOL* Value) override;
    HRESULT put_EEPCheckWriting(VARIANT_BOOL Value) override;
    HRESULT GetAreaVariableList(TMemoryType MemoryType, const BSTR& AreaName, BSTR* Result) override;
    HRESULT WriteVariable(TMemoryType MemoryType, const BSTR& AreaName, const BSTR& VariableName, const VARIANT& NewValue, TWriteVariable* Result) override;
    HRESULT ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) override;
    HRESULT ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu, VARIANT_BOOL* Result) override;
    HRESULT DefaultConfigEEP(int32_t Areas, TDefaultConfEEP* Result) override;
    HRESULT PoxArea(TMemoryType Memory, const BSTR& AreaName, VARIANT_BOOL* Result) override;
    HRESULT MBUS_SetBaudrate(TBaudrate NewBaudrate, VARIANT_BOOL* Result) override;
    HRESULT RAMAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) override;
    HRESULT EEPAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) override;
    HRESULT EncodeT0(int32_t T0_microsecond, int32_t* Result) override;
    HRESULT DecodeT0(int32_t Product_T0, int32_t* Result) override;
    HRESULT ReadContiguousRAM(const BSTR& AreaName, const BSTR& VariableFrom, const BSTR& VariableTo, TReadContiguousRAM* Result) override;
    HRESULT Pause(VARIANT_BOOL* Result) override;
    HRESULT Resume(VARIANT_BOOL* Result) override;
    HRESULT SetVariableValueText(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, const BSTR& NewValue, TSetVariableValue* Result) override;
    HRESULT TEST_RunMode(VARIANT_BOOL* Result) override;
    HRESULT TEST_BackgroundMode(VARIANT_BOOL* Result) override;
    HRESULT TEST_FullDisplay(VARIANT_BOOL* Result) override;
    HRESULT TEST_NoDisplay(VARIANT_BOOL* Result) override;
    HRESULT TEST_OddDisplay(VARIANT_BOOL* Result) override;
    HRESULT TEST_EvenDisplay(VARIANT_BOOL* Result) override;
    HRESULT TEST_EEPROMLow(VARIANT_BOOL* Result) override;
    HRESULT TEST_EEPROMHigh(VARIANT_BOOL* Result) override;
    HRESULT TEST_Temperature(int32_t TempCount, TTestTemperature* Result) override;
    HRESULT TEST_GExp(TTestGExp* Result) override;
    HRESULT TEST_AverageTin(float* Result) override;
    HRESULT TEST_AverageTout(float* Result) override;
    HRESULT get_Optical(VARIANT_BOOL* Value) override;
    HRESULT put_Optical(VARIANT_BOOL Value) override;
    HRESULT TEST_CRC(VARIANT_BOOL* Result) override;
    HRESULT get_VTrigCommandDelayMs(int32_t* Value) override;
    HRESULT put_VTrigCommandDelayMs(int32_t Value) override;
    HRESULT get_T0CommandDelayMs(int32_t* Value) override;
    HRESULT put_T0CommandDelayMs(int32_t Value) override;
    HRESULT get_TempCommandDelayMs(int32_t* Value) override;
    HRESULT put_TempCommandDelayMs(int32_t Value) override;
    HRESULT get_CORR_TempCount(int32_t* Value) override;
    HRESULT put_CORR_TempCount(int32_t Value) override;
    HRESULT get_CORR_QCount(int32_t* Value) override;
    HRESULT put_CORR_QCount(int32_t Value) override;
    HRESULT get_CORR_ChecksumState(int32_t* Value) override;
    HRESULT CORR_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override;
    HRESULT CORR_GetTempValues(int32_t Index, int32_t* Result) override;
    HRESULT CORR_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override;
    HRESULT CORR_GetQValues(int32_t Index, int32_t* Result) override;
    HRESULT CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, VARIANT_BOOL* Result) override;
    HRESULT CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) override;
    HRESULT CreateModemConnection(int32_t Speed, int32_t COMPort, const BSTR& PhoneNumber, TModemConnection* Result) override;
    HRESULT CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) override;
    HRESULT TerminateModemConnection(TTerminateModemConnection* Result) override;
    HRESULT TerminateDirectConnection(VARIANT_BOOL* Result) override;
    HRESULT get_MODEM_DialCommand(BSTR* Value) override;
    HRESULT put_MODEM_DialCommand(const BSTR& Value) override;
    HRESULT get_MODEM_HangupCommand(BSTR* Value) override;
    HRESULT put_MODEM_HangupCommand(const BSTR& Value) override;
    HRESULT get_MODEM_CommandModeCommand(BSTR* Value) override;
    HRESULT put_MODEM_CommandModeCommand(const BSTR& Value) override;
    HRESULT get_MODEM_ConnectTimeout(int32_t* Value) override;
    HRESULT put_MODEM_ConnectTimeout(int32_t Value) override;
    HRESULT CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) override;
    HRESULT StopModemListeningConnection(VARIANT_BOOL* Result) override;
    HRESULT IsModemListeningConnectionEstablished(int32_t* Result) override;
    HRESULT TEST_StartClock(VARIANT_BOOL* Result) override;
    HRESULT TEST_StopClock(VARIANT_BOOL* Result) override;
    HRESULT TEST_Microcomm(VARIANT_BOOL* Result) override;
    HRESULT TEST_RepetitionConnector(VARIANT_BOOL* Result) override;
    HRESULT TEST_OptionBoard(int32_t* Result) override;
    HRESULT TEST_ADC(int32_t* Result) override;
    HRESULT TEST_CreateManufacturerFlashBData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1, const BSTR& HardwareVersionPart2, TCardType CardType, const BSTR& SubcontractingRef, BSTR* Result) override;
    HRESULT TEST_StoreManufacturerData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1, const BSTR& HardwareVersionPart2, TCardType CardType, const BSTR& SubcontractingRef, VARIANT_BOOL* Result) override;
    HRESULT GetActivexPath(BSTR* Result) override;
    HRESULT TEST_ConfigureDeviceSpecific(VARIANT_BOOL* Result) override;
    HRESULT TEST_BP1(TTestBP* Result) override;
    HRESULT TEST_BP2(TTestBP* Result) override;
    HRESULT INTF_ChangeOutput(TINTFOutput Output, TINTFOutputLevel Level, VARIANT_BOOL* Result) override;
    HRESULT INTF_Command(TINTFCommand Command, int32_t Param, VARIANT_BOOL* Result) override;
    HRESULT TEST_Set3V(VARIANT_BOOL* Result) override;
    HRESULT get_ReadStatus(int32_t* Value) override;
    HRESULT GetAreaDump(TMemoryType Memory, const BSTR& AreaName, BSTR* Result) override;
    HRESULT LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory, const BSTR& ForceFilename, VARIANT_BOOL* Result) override;
    HRESULT get_Connect_TestVersion(BSTR* Value) override;
    HRESULT get_CORR_MainGridNumber(int32_t* Value) override;
    HRESULT put_CORR_MainGridNumber(int32_t Value) override;
    HRESULT get_CORR_SecondaryGridNumber(int32_t* Value) override;
    HRESULT put_CORR_SecondaryGridNumber(int32_t Value) override;
    HRESULT get_HEADER_C_Field_Hex(BSTR* Value) override;
    HRESULT get_HEADER_A_Field(int32_t* Value) override;
    HRESULT get_HEADER_CI_Field_Hex(BSTR* Value) override;
    HRESULT get_HEADER_DeviceID(BSTR* Value) override;
    HRESULT get_HEADER_ManufacturerID_Hex(BSTR* Value) override;
    HRESULT get_HEADER_ManufacturerName(BSTR* Value) override;
    HRESULT get_HEADER_Generation(int32_t* Value) override;
    HRESULT get_HEADER_Medium(int32_t* Value) override;
    HRESULT get_HEADER_MediumName(BSTR* Value) override;
    HRESULT get_HEADER_TransmissionCount(int32_t* Value) override;
    HRESULT get_HEADER_Status(BSTR* Value) override;
    HRESULT get_HEADER_Signature(BSTR* Value) override;
    HRESULT DR_DIFHex(int32_t Index, BSTR* Result) override;
    HRESULT DR_Function(int32_t Index, int32_t* Result) override;
    HRESULT DR_FunctionStr(int32_t Index, BSTR* Result) override;
    HRESULT DR_DataField(int32_t Index, int32_t* Result) override;
    HRESULT DR_DataFieldStr(int32_t Index, BSTR* Result) override;
    HRESULT DR_VIFHex(int32_t Index, BSTR* Result) override;
    HRESULT DR_DataHex(int32_t Index, BSTR* Result) override;
    HRESULT DR_SecondaryVIFHex(int32_t Index, BSTR* Result) override;
    HRESULT DR_VIFStr(int32_t Index, BSTR* Result) override;
    HRESULT DR_StorageNumber(int32_t Index, BSTR* Result) override;
    HRESULT DR_Subunit(int32_t Index, int32_t* Result) override;
    HRESULT DR_Tariff(int32_t Index, int32_t* Result) override;
    HRESULT DR_DataValue(int32_t Index, BSTR* Result) override;
    HRESULT DR_UnitStr(int32_t Index, BSTR* Result) override;
    HRESULT get_DR_DataRecordNumber(int32_t* Value) override;
    HRESULT MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) override;
    HRESULT MBUS_REQUD2(TOrvexReceiveError* Result) override;
    HRESULT MBUS_CompleteIdentification(const BSTR& CustomerNumber, const BSTR& Medium, VARIANT_BOOL* Result) override;
    HRESULT MBUS_PartialIdentification(const BSTR& CustomerNumber, VARIANT_BOOL* Result) override;
    HRESULT MBUS_SetDateTime(DATE DateTime, VARIANT_BOOL* Result) override;
    HRESULT MBUS_SetPrimaryAdress(int32_t Address, VARIANT_BOOL* Result) override;
    HRESULT TEST_STDPulsesStart(VARIANT_BOOL* Result) override;
    HRESULT TEST_AsyncMicrocomm(VARIANT_BOOL* Result) override;
    HRESULT TEST_STDPulsesStop(int32_t* Result) override;
    HRESULT INTF_StandAlone_Command(TINTFStandAloneCommand Command, TINTFStandAloneCommandCode CommandCode, int32_t CommandParameter, VARIANT_BOOL* Result) override;
    HRESULT get_CORR_SA_TempCount(int32_t* Value) override;
    HRESULT put_CORR_SA_TempCount(int32_t Value) override;
    HRESULT get_CORR_SA_QCount(int32_t* Value) override;
    HRESULT put_CORR_SA_QCount(int32_t Value) override;
    HRESULT get_CORR_SA_ChecksumState(int32_t* Value) override;
    HRESULT CORR_SA_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override;
    HRESULT CORR_SA_GetTempValues(int32_t Index, int32_t* Result) override;
    HRESULT CORR_SA_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override;
    HRESULT CORR_SA_GetQValues(int32_t Index, int32_t* Result) override;
    HRESULT CORR_SA_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, VARIANT_BOOL* Result) override;
    HRESULT CORR_SA_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) override;
    HRESULT get_CORR_SA_MainGridNumber(int32_t* Value) override;
    HRESULT put_CORR_SA_MainGridNumber(int32_t Value) override;
    HRESULT get_CORR_SA_SecondaryGridNumber(int32_t* Value) override;
    HRESULT put_CORR_SA_SecondaryGridNumber(int32_t Value) override;
    HRESULT TEST_GExpStandAlone(TTestGExp* Result) override;
    HRESULT TEST_Reset3V(VARIANT_BOOL* Result) override;
    HRESULT get_MBUS_Retries(int32_t* Value) override;
    HRESULT put_MBUS_Retries(int32_t Value) override;
    HRESULT MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut, VARIANT_BOOL* Result) override;
    HRESULT DATALOG_Download(int32_t From, int32_t To, VARIANT_BOOL* Result) override;
    HRESULT DATALOG_DownloadStatus(int32_t* Result) override;
    // A method, not a property setter, that still has no out parameter, like
    // DATALOG_AbortDownload; only the returned HRESULT can report a failure.
    HRESULT DATALOG_SetConfig(int32_t Config) override;
    HRESULT DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex, VARIANT* Result) override;
    HRESULT DATALOG_AbortDownload() override;
    HRESULT MODEM_SetAlertPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber, VARIANT_BOOL* Result) override;
    HRESULT MODEM_SetPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber, VARIANT_BOOL* Result) override;
    HRESULT MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE CallDate, VARIANT_BOOL* Result) override;
    HRESULT ERRORLOG_Get(VARIANT_BOOL* Result) override;
    HRESULT ERRORLOG_DateTime(int32_t Index, DATE* Result) override;
    HRESULT ERRORLOG_ErrorFlag(int32_t Index, DATE* Result) override;
    HRESULT ERRORLOG_ErrorMask(int32_t Index, DATE* Result) override;
    HRESULT get_ERRORLOG_Count(int32_t* Value) override;
    HRESULT ModemListen(VARIANT_BOOL* Result) override;
    HRESULT ModemSendHangUpCommand(VARIANT_BOOL* Result) override;
    HRESULT MBUS_SetPeakIntegTime(int32_t PeakIntegTime, VARIANT_BOOL* Result) override;
    HRESULT MBUS_SetTariffThresholds(TTariffMode Threshold1Type, float Threshold1Value, TTariffMode Threshold2Type, float Threshold2Value, VARIANT_BOOL* Result) override;
    HRESULT get_MODEM_InitString(BSTR* Value) override;
    HRESULT put_MODEM_InitString(const BSTR& Value) override;
    HRESULT get_MBUS_VIFMainUnits(int32_t* Value) override;
    HRESULT put_MBUS_VIFMainUnits(int32_t Value) override;
    HRESULT TESTBENCH_TemperatureTest(TTemperatureMode TempMode, TTempDiff TempDiff, TTempOut TempOut, VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_BatteryLevelTest(VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_KdTTest(VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_VolumeStart(VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_VolumeStop(VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_VolumeReset(VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_UltraxConfigRead(VARIANT_BOOL* Result) override;
    HRESULT TESTBENCH_ReadResult(TResultType ResultType, VARIANT* Result) override;
    // Four out values, more than the single one that Member and UnlockedMember can fill, so this
    // member cannot be written as one call to either helper.
    HRESULT TESTBENCH_TriggerAndReadTemp(float* Tin, float* Tout, float* TDiff, VARIANT_BOOL* Result) override;
    HRESULT KT400_Set_ComIO_Config1(TRelayType RelayType1, TRelayTypeMode RelayType1Mode, TRelayType RelayType2, TRelayTypeMode RelayType2Mode, TAnalogType AnalogType1, TAnalogTypeMode AnalogType1Mode, TAnalogType AnalogType2, TAnalogTypeMode AnalogType2Mode, TAnalogType AnalogType3, TAnalogTypeMode AnalogType3Mode, TAnalogType AnalogType4, TAnalogTypeMode AnalogType4Mode, TCommProtocol CommProtocol, TWMConfig WMConfig, const BSTR& KTIdent, TFormatCharLength Format_CharLength, int32_t Format_Stop, TFormatParity Format_Parity, TFormatParityEn Format_ParityEn, int32_t bDisplayProtocolFF) override;
    HRESULT KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1, float MinValue2, float MaxValue2, float MinValue3, float MaxValue3, float MinValue4, float MaxValue4, TWMPulseWeight WM1_PulseValue, TWMPulseWeight WM2_PulseValue, const BSTR& WM1Index, const BSTR& WM2Index, TBaudrate Baudrate, int32_t ResponseDelay, VARIANT_BOOL* Result) override;
    HRESULT get_USB(VARIANT_BOOL* Value) override;
    HRESULT put_USB(VARIANT_BOOL Value) override;
    HRESULT get_ActivexPath(BSTR* Value) override;
    HRESULT get_LanguageFile(BSTR* Value) override;
    HRESULT put_LanguageFile(const BSTR& Value) override;
    HRESULT WRX_Connect(int32_t Port, TConnectStatus* Result) override;
    HRESULT WRX_Write(VARIANT_BOOL* Result) override;
    HRESULT WRX_Read(VARIANT_BOOL* Result) override;
    HRESULT get_WRX_CustomerConfig(int32_t* Value) override;
    HRESULT put_WRX_CustomerConfig(int32_t Value) override;
    HRESULT get_WRX_WeekDays1(int32_t* Value) override;
    HRESULT put_WRX_WeekDays1(int32_t Value) override;
    HRESULT get_WRX_WeekDays2(int32_t* Value) override;
    HRESULT put_WRX_WeekDays2(int32_t Value) override;
    HRESULT get_WRX_OpenHour1(int32_t* Value) override;
    HRESULT put_WRX_OpenHour1(int32_t Value) override;
    HRESULT get_WRX_OpenHour2(int32_t* Value) override;
    HRESULT put_WRX_OpenHour2(int32_t Value) override;
    HRESULT get_WRX_CloseHour1(int32_t* Value) override;
    HRESULT put_WRX_CloseHour1(int32_t Value) override;
    HRESULT get_WRX_CloseHour2(int32_t* Value) override;
    HRESULT put_WRX_CloseHour2(int32_t Value) override;
    HRESULT get_WRX_WakeUpLength1(int32_t* Value) override;
    HRESULT put_WRX_WakeUpLength1(int32_t Value) override;
    HRESULT get_WRX_WakeUpLength2(int32_t* Value) override;
    HRESULT put_WRX_WakeUpLength2(int32_t Value) override;
    HRESULT WRX_Command(TWRXCommands Command, int32_t Param, VARIANT_BOOL* Result) override;

private:
    // Frees the device object first, then the sinks, then the button.
    ~TOrvexXImpl();

    // The member call: a null out pointer gets E_POINTER; `body` runs under
    // the call lock and its result goes to *out when it raised nothing.
    template <class T, class Body>
    HRESULT Member(T* out, Body body);
    // The same for the readers that take no lock.
    template <class T, class Body>
    HRESULT UnlockedMember(T* out, Body body);
    // A member without out value, under the call lock.
    HRESULT Action(const std::function<void()>& body);
    // Runs `step`, turning an exception into the error report.
    static HRESULT Guarded(const std::function<void()>& step);

    void FireOnClick();
    // key is taken by reference, so any change made to it during the call is what the caller sees
    // afterwards.
    void FireOnKeyPress(char& key);

    // Declared first, so it is destroyed after every other member.
    TRefCount refs_;
    // The second member declared, so it is destroyed only after the button, both connection points
    // and the device object are gone.
    TModuleLock module_;
    // Handed out by reference through Button(); because it is declared before the connection
    // points, it outlives them during teardown.
    TPushButton button_;
    // Declared after button_ and before orvex_, so teardown destroys it after the device object
    // and before the button.
    TConnectionPoint events_;
    // The connection point whose sinks hear about Visible changes; it is destroyed just after
    // orvex_ and before events_.
    TConnectionPoint propertyNotify_;
    // This control is the sole owner through unique_ptr. Declared last, it is destroyed first
    // among the members. The forwarding members dereference it directly, so it must stay non-null
    // for as long as they can be called.
    std::unique_ptr<TOrvex> orvex_;
};

// T is deduced from the out pointer, so one body shape serves int32_t, BSTR, VARIANT and enum
// results; for get_COM_Port, T is int32_t and the body's return from GetCOM_Port is cast to that.
template <class T, class Body>
HRESULT TOrvexXImpl::Member(T* out, Body body) {
    // Checked before any lock or device call, so a null out pointer returns E_POINTER at once,
    // without going through Guarded's error report and without touching the device object.
    if (!out) return E_POINTER;
    // Capturing by reference is fine because Guarded runs the step before it returns, while out
    // and body are still alive.
    return Guarded([&] {
        // Taken before body runs and released when the lambda ends; since it is declared before
        // value it is destroyed after it, so the write to *out also happens while the lock is
        // held.
        const TOrvex::TCallLock lock = orvex_->LockCalls();
        // Building the result in a local first means an exception from body or from the cast
        // leaves *out untouched; the cast lets body return any type that converts explicitly to T.
        T value = static_cast<T>(body());
        *out = std::move(value);
    });
}

// Same contract as Member without the lock, for device calls that take their own locks or should
// not wait for the call lock, such as Disconnect and StopModemListeningConnection.
template <class T, class Body>
HRESULT TOrvexXImpl::UnlockedMember(T* out, Body body) {
    // A null out pointer fails here exactly as in Member, before Guarded is entered.
    if (!out) return E_POINTER;
    return Guarded([&] {
        // Nothing here waits for the call lock, so body can start while another member holds it.
        T value = static_cast<T>(body());
        *out = std::move(value);
    });
}
