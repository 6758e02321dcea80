#pragma once
// The control the suite uses when the real one cannot be loaded: every call
// fails with E_FAIL and leaves its out value as it was, so nothing calls
// through a null pointer. It counts no references. Test stand-ins derive from
// it and answer the calls they script.
#include "activex/IOrvexX.h"

// None of the methods reads or writes through its pointer arguments, so a null out pointer is
// accepted as readily as a valid one, and the caller's variable keeps the value it had before the
// call.
class TNullOrvexX : public IOrvexX {
public:
    // Answers E_NOINTERFACE for every interface identifier, including the one for IUnknown itself,
    // and leaves *ppvObject as the caller set it, so a caller must check the HRESULT before using
    // that pointer.
    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override { return E_NOINTERFACE; }
    // The returned count is the constant 1 however many times this is called, because no counter
    // is kept.
    uint32_t AddRef() override { return 1; }
    // Also returns 1 and never deletes the object, so releasing it any number of times leaves it
    // alive; its lifetime belongs to whoever created it.
    uint32_t Release() override { return 1; }
    // *pctinfo is not set, so a caller cannot learn from it whether type information exists; only
    // the E_FAIL result says there is none.
    HRESULT GetTypeInfoCount(uint32_t* pctinfo) override { return E_FAIL; }
    HRESULT GetTypeInfo(uint32_t iTInfo, uint32_t lcid, void** ppTInfo) override { return E_FAIL; }
    // No name is mapped, so rgDispId keeps whatever entries it held; with cNames names passed in,
    // none of the cNames slots is filled.
    HRESULT GetIDsOfNames(const GUID& riid, const char16_t* const* rgszNames, uint32_t cNames, uint32_t lcid,
                          DISPID* rgDispId) override { return E_FAIL; }
    // Every DISPID fails the same way, and pVarResult, pExcepInfo and puArgErr are left untouched,
    // so a late-bound caller gets no result, no exception details and no argument index.
    HRESULT Invoke(DISPID dispIdMember, const GUID& riid, uint32_t lcid, uint16_t wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, uint32_t* puArgErr) override { return E_FAIL; }

    // The put_ half discards its value, so a later get_ still fails rather than returning what was
    // just set; the same holds for every get_/put_ pair below.
    HRESULT get_Visible(VARIANT_BOOL* Value) override { return E_FAIL; }
    HRESULT put_Visible(VARIANT_BOOL Value) override { return E_FAIL; }
    // The port and speed getters leave the caller's integer unchanged, so a caller that
    // initialised it to a default keeps that default after the failure.
    HRESULT get_COM_Port(int32_t* Value) override { return E_FAIL; }
    HRESULT get_COM_Speed(int32_t* Value) override { return E_FAIL; }
    HRESULT get_COM_DTROption(int32_t* Value) override { return E_FAIL; }
    HRESULT put_COM_DTROption(int32_t Value) override { return E_FAIL; }
    HRESULT get_COM_RTSOption(int32_t* Value) override { return E_FAIL; }
    HRESULT put_COM_RTSOption(int32_t Value) override { return E_FAIL; }
    // The line-control calls fail without touching *Result, so a caller cannot tell the line state
    // from Result; the HRESULT is the only outcome.
    HRESULT SetRTS(int32_t* Result) override { return E_FAIL; }
    HRESULT ResetRTS(int32_t* Result) override { return E_FAIL; }
    HRESULT SetDTR(int32_t* Result) override { return E_FAIL; }
    HRESULT ResetDTR(int32_t* Result) override { return E_FAIL; }
    // None of these connection getters allocates a string into a BSTR out value, so after the call
    // there is no new string for the caller to release.
    HRESULT get_Connect_Speed(int32_t* Value) override { return E_FAIL; }
    HRESULT get_Connect_Generation(BSTR* Value) override { return E_FAIL; }
    HRESULT get_Connect_ProductType(TProductType* Value) override { return E_FAIL; }
    HRESULT get_Connect_MetrologicalVersion(BSTR* Value) override { return E_FAIL; }
    HRESULT get_Connect_ApplicativeVersion(BSTR* Value) override { return E_FAIL; }
    HRESULT get_Connect_ProductState(int32_t* Value) override { return E_FAIL; }
    HRESULT get_Connect_FabricationNumber(BSTR* Value) override { return E_FAIL; }
    HRESULT get_Connect_CustomerNumber(BSTR* Value) override { return E_FAIL; }
    // Connect never fills *Result with a status, so a caller that switches on the status must
    // first see that the HRESULT failed; PrimaryAddress is ignored whatever its value.
    HRESULT Connect(int32_t PrimaryAddress, TConnectStatus* Result) override { return E_FAIL; }
    // Disconnect also fails, so code that waits for a successful disconnection before moving on
    // never gets one from this object.
    HRESULT Disconnect(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The map folder is neither reported nor stored; put_MapFolder discards the string it is
    // given.
    HRESULT get_MapFolder(BSTR* Value) override { return E_FAIL; }
    HRESULT put_MapFolder(const BSTR& Value) override { return E_FAIL; }
    // Memory reads fail for any memory type, area and variable name, and the VARIANT in *Result is
    // not written, so it keeps whatever type and value the caller gave it.
    HRESULT ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName, VARIANT* Result) override { return E_FAIL; }
    // Address and Size are ignored, including zero or negative values; no dump string is produced.
    HRESULT RAMAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) override { return E_FAIL; }
    HRESULT EEPAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) override { return E_FAIL; }
    // With ReadArea failing, the area is never read, so a later GetVariableValue for it has
    // nothing to return either; it fails on its own anyway.
    HRESULT ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) override { return E_FAIL; }
    HRESULT GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, VARIANT* Result) override { return E_FAIL; }
    HRESULT GetErrorDescription(TErrorType ErrorType, int32_t Index, BSTR* Result) override { return E_FAIL; }
    // The checksum test reports nothing in *Result; only the HRESULT shows that no test took
    // place.
    HRESULT TestAreaChecksum(TMemoryType Memory, const BSTR& AreaName, TTestAreaChecksum* Result) override { return E_FAIL; }
    // The new value is discarded and *Result is untouched, so a following WriteArea has no pending
    // change, and WriteArea itself fails too.
    HRESULT SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, const VARIANT& NewValue, TSetVariableValue* Result) override { return E_FAIL; }
    HRESULT WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) override { return E_FAIL; }
    // The write-check flags keep no setting; each put_ is dropped and each get_ fails.
    HRESULT get_RAMCheckWriting(VARIANT_BOOL* Value) override { return E_FAIL; }
    HRESULT put_RAMCheckWriting(VARIANT_BOOL Value) override { return E_FAIL; }
    HRESULT get_EEPCheckWriting(VARIANT_BOOL* Value) override { return E_FAIL; }
    HRESULT put_EEPCheckWriting(VARIANT_BOOL Value) override { return E_FAIL; }
    // No variable list is returned, so a caller that splits the list string into names has no
    // string to split.
    HRESULT GetAreaVariableList(TMemoryType MemoryType, const BSTR& AreaName, BSTR* Result) override { return E_FAIL; }
    // Writing a single variable fails the same way as setting and then writing an area; NewValue
    // is only read by reference and is not kept.
    HRESULT WriteVariable(TMemoryType MemoryType, const BSTR& AreaName, const BSTR& VariableName, const VARIANT& NewValue, TWriteVariable* Result) override { return E_FAIL; }
    // ResetParam is ignored for every value, and *Result is not set to false; only the HRESULT
    // marks the failure.
    HRESULT ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The command and the simulated pulse count are both ignored; no command reaches a product.
    HRESULT ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The Areas argument, whatever bits it holds, selects nothing; no default configuration is
    // written.
    HRESULT DefaultConfigEEP(int32_t Areas, TDefaultConfEEP* Result) override { return E_FAIL; }
    // Fails for any memory and area name without reporting in *Result.
    HRESULT PoxArea(TMemoryType Memory, const BSTR& AreaName, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The baud rate is not changed, so code that reconnects at the new rate after this call would
    // need the HRESULT to know it never took effect.
    HRESULT MBUS_SetBaudrate(TBaudrate NewBaudrate, VARIANT_BOOL* Result) override { return E_FAIL; }
    // Anywhere-writing ignores the address and the data string; nothing is written to RAM or
    // EEPROM.
    HRESULT RAMAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT EEPAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) override { return E_FAIL; }
    // Neither conversion computes anything: EncodeT0 and DecodeT0 leave *Result unchanged, so a
    // round trip through both gives back no value at all.
    HRESULT EncodeT0(int32_t T0_microsecond, int32_t* Result) override { return E_FAIL; }
    HRESULT DecodeT0(int32_t Product_T0, int32_t* Result) override { return E_FAIL; }
    // The from and to variable names are not checked against each other; the call fails before any
    // range is considered.
    HRESULT ReadContiguousRAM(const BSTR& AreaName, const BSTR& VariableFrom, const BSTR& VariableTo, TReadContiguousRAM* Result) override { return E_FAIL; }
    // Pause and Resume both fail, so a caller that pairs them has nothing to undo when Pause
    // fails.
    HRESULT Pause(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT Resume(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The text form of the new value fails like the VARIANT form above and leaves *Result unset.
    HRESULT SetVariableValueText(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, const BSTR& NewValue, TSetVariableValue* Result) override { return E_FAIL; }
    // Each display, mode and EEPROM test fails without setting *Result to either outcome.
    HRESULT TEST_RunMode(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_BackgroundMode(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_FullDisplay(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_NoDisplay(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_OddDisplay(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_EvenDisplay(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_EEPROMLow(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_EEPROMHigh(VARIANT_BOOL* Result) override { return E_FAIL; }
    // TempCount is ignored, so no number of temperature samples is taken.
    HRESULT TEST_Temperature(int32_t TempCount, TTestTemperature* Result) override { return E_FAIL; }
    HRESULT TEST_GExp(TTestGExp* Result) override { return E_FAIL; }
    // The float out values are left as the caller set them; no average is computed.
    HRESULT TEST_AverageTin(float* Result) override { return E_FAIL; }
    HRESULT TEST_AverageTout(float* Result) override { return E_FAIL; }
    // The optical setting is not kept; get_Optical fails whatever was put before.
    HRESULT get_Optical(VARIANT_BOOL* Value) override { return E_FAIL; }
    HRESULT put_Optical(VARIANT_BOOL Value) override { return E_FAIL; }
    HRESULT TEST_CRC(VARIANT_BOOL* Result) override { return E_FAIL; }
    // None of the three command delays is stored, so a delay put in milliseconds cannot be read
    // back.
    HRESULT get_VTrigCommandDelayMs(int32_t* Value) override { return E_FAIL; }
    HRESULT put_VTrigCommandDelayMs(int32_t Value) override { return E_FAIL; }
    HRESULT get_T0CommandDelayMs(int32_t* Value) override { return E_FAIL; }
    HRESULT put_T0CommandDelayMs(int32_t Value) override { return E_FAIL; }
    HRESULT get_TempCommandDelayMs(int32_t* Value) override { return E_FAIL; }
    HRESULT put_TempCommandDelayMs(int32_t Value) override { return E_FAIL; }
    // The correction grid sizes are neither stored nor reported, so a caller that sizes its loops
    // from get_CORR_TempCount or get_CORR_QCount gets no count and must rely on the HRESULT.
    HRESULT get_CORR_TempCount(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_TempCount(int32_t Value) override { return E_FAIL; }
    HRESULT get_CORR_QCount(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_QCount(int32_t Value) override { return E_FAIL; }
    HRESULT get_CORR_ChecksumState(int32_t* Value) override { return E_FAIL; }
    // Each indexed getter and setter of the correction tables fails for every index, in range or
    // not, and writes no value.
    HRESULT CORR_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT CORR_GetTempValues(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT CORR_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT CORR_GetQValues(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) override { return E_FAIL; }
    // No connection is made, so the modem and direct connection results stay unset; the phone
    // number, speed and port are ignored.
    HRESULT CreateModemConnection(int32_t Speed, int32_t COMPort, const BSTR& PhoneNumber, TModemConnection* Result) override { return E_FAIL; }
    HRESULT CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) override { return E_FAIL; }
    HRESULT TerminateModemConnection(TTerminateModemConnection* Result) override { return E_FAIL; }
    // Terminating fails as well, which is consistent with no connection ever having been created
    // here.
    HRESULT TerminateDirectConnection(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The modem command strings are not stored; each put_ discards its string and each get_
    // allocates none.
    HRESULT get_MODEM_DialCommand(BSTR* Value) override { return E_FAIL; }
    HRESULT put_MODEM_DialCommand(const BSTR& Value) override { return E_FAIL; }
    HRESULT get_MODEM_HangupCommand(BSTR* Value) override { return E_FAIL; }
    HRESULT put_MODEM_HangupCommand(const BSTR& Value) override { return E_FAIL; }
    HRESULT get_MODEM_CommandModeCommand(BSTR* Value) override { return E_FAIL; }
    HRESULT put_MODEM_CommandModeCommand(const BSTR& Value) override { return E_FAIL; }
    HRESULT get_MODEM_ConnectTimeout(int32_t* Value) override { return E_FAIL; }
    HRESULT put_MODEM_ConnectTimeout(int32_t Value) override { return E_FAIL; }
    // Listening is never started, so IsModemListeningConnectionEstablished has no state to report
    // and fails as well.
    HRESULT CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT StopModemListeningConnection(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT IsModemListeningConnectionEstablished(int32_t* Result) override { return E_FAIL; }
    // The clock start and stop calls, and the board and converter tests, leave their results
    // unset.
    HRESULT TEST_StartClock(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_StopClock(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_Microcomm(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_RepetitionConnector(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_OptionBoard(int32_t* Result) override { return E_FAIL; }
    HRESULT TEST_ADC(int32_t* Result) override { return E_FAIL; }
    // All eight manufacturer data arguments, including the date, are ignored; no data string is
    // created and nothing is stored.
    HRESULT TEST_CreateManufacturerFlashBData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1, const BSTR& HardwareVersionPart2, TCardType CardType, const BSTR& SubcontractingRef, BSTR* Result) override { return E_FAIL; }
    HRESULT TEST_StoreManufacturerData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1, const BSTR& HardwareVersionPart2, TCardType CardType, const BSTR& SubcontractingRef, VARIANT_BOOL* Result) override { return E_FAIL; }
    // GetActivexPath and get_ActivexPath both fail and return no path string.
    HRESULT GetActivexPath(BSTR* Result) override { return E_FAIL; }
    HRESULT TEST_ConfigureDeviceSpecific(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The two BP tests leave their result structures as the caller set them.
    HRESULT TEST_BP1(TTestBP* Result) override { return E_FAIL; }
    HRESULT TEST_BP2(TTestBP* Result) override { return E_FAIL; }
    // The output and level are ignored, so no output changes state.
    HRESULT INTF_ChangeOutput(TINTFOutput Output, TINTFOutputLevel Level, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT INTF_Command(TINTFCommand Command, int32_t Param, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_Set3V(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The read status getter and the area dump both fail; no status number or dump text is
    // produced.
    HRESULT get_ReadStatus(int32_t* Value) override { return E_FAIL; }
    HRESULT GetAreaDump(TMemoryType Memory, const BSTR& AreaName, BSTR* Result) override { return E_FAIL; }
    // Logging never starts, whatever root key, key, folder and file name are given.
    HRESULT LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory, const BSTR& ForceFilename, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT get_Connect_TestVersion(BSTR* Value) override { return E_FAIL; }
    // The main and secondary grid numbers are not stored; reading them back fails.
    HRESULT get_CORR_MainGridNumber(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_MainGridNumber(int32_t Value) override { return E_FAIL; }
    HRESULT get_CORR_SecondaryGridNumber(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_SecondaryGridNumber(int32_t Value) override { return E_FAIL; }
    // Every header getter fails, so none of the M-Bus header fields is available from this object.
    HRESULT get_HEADER_C_Field_Hex(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_A_Field(int32_t* Value) override { return E_FAIL; }
    HRESULT get_HEADER_CI_Field_Hex(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_DeviceID(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_ManufacturerID_Hex(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_ManufacturerName(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_Generation(int32_t* Value) override { return E_FAIL; }
    HRESULT get_HEADER_Medium(int32_t* Value) override { return E_FAIL; }
    HRESULT get_HEADER_MediumName(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_TransmissionCount(int32_t* Value) override { return E_FAIL; }
    HRESULT get_HEADER_Status(BSTR* Value) override { return E_FAIL; }
    HRESULT get_HEADER_Signature(BSTR* Value) override { return E_FAIL; }
    // The data record accessors fail for every Index, and get_DR_DataRecordNumber gives no count,
    // so a loop bounded by that count has no bound to use.
    HRESULT DR_DIFHex(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_Function(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT DR_FunctionStr(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_DataField(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT DR_DataFieldStr(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_VIFHex(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_DataHex(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_SecondaryVIFHex(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_VIFStr(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_StorageNumber(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_Subunit(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT DR_Tariff(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT DR_DataValue(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT DR_UnitStr(int32_t Index, BSTR* Result) override { return E_FAIL; }
    HRESULT get_DR_DataRecordNumber(int32_t* Value) override { return E_FAIL; }
    // No frame is selected and no request is sent, so *Result gets no receive error code.
    HRESULT MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) override { return E_FAIL; }
    HRESULT MBUS_REQUD2(TOrvexReceiveError* Result) override { return E_FAIL; }
    // Both identification calls ignore the customer number and medium and leave *Result unset.
    HRESULT MBUS_CompleteIdentification(const BSTR& CustomerNumber, const BSTR& Medium, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT MBUS_PartialIdentification(const BSTR& CustomerNumber, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The DATE value is not sent, and the primary address is not changed for any address value.
    HRESULT MBUS_SetDateTime(DATE DateTime, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT MBUS_SetPrimaryAdress(int32_t Address, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The standard pulse start and stop calls fail, so TEST_STDPulsesStop gives no pulse count.
    HRESULT TEST_STDPulsesStart(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_AsyncMicrocomm(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TEST_STDPulsesStop(int32_t* Result) override { return E_FAIL; }
    // The stand-alone command, its code and its parameter are all ignored.
    HRESULT INTF_StandAlone_Command(TINTFStandAloneCommand Command, TINTFStandAloneCommandCode CommandCode, int32_t CommandParameter, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The stand-alone correction members mirror the main correction members above: no counts, grid
    // numbers or table values are stored or returned, for any index.
    HRESULT get_CORR_SA_TempCount(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_SA_TempCount(int32_t Value) override { return E_FAIL; }
    HRESULT get_CORR_SA_QCount(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_SA_QCount(int32_t Value) override { return E_FAIL; }
    HRESULT get_CORR_SA_ChecksumState(int32_t* Value) override { return E_FAIL; }
    HRESULT CORR_SA_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT CORR_SA_GetTempValues(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT CORR_SA_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT CORR_SA_GetQValues(int32_t Index, int32_t* Result) override { return E_FAIL; }
    HRESULT CORR_SA_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT CORR_SA_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) override { return E_FAIL; }
    HRESULT get_CORR_SA_MainGridNumber(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_SA_MainGridNumber(int32_t Value) override { return E_FAIL; }
    HRESULT get_CORR_SA_SecondaryGridNumber(int32_t* Value) override { return E_FAIL; }
    HRESULT put_CORR_SA_SecondaryGridNumber(int32_t Value) override { return E_FAIL; }
    HRESULT TEST_GExpStandAlone(TTestGExp* Result) override { return E_FAIL; }
    HRESULT TEST_Reset3V(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The retry count is not kept; put_MBUS_Retries discards its value.
    HRESULT get_MBUS_Retries(int32_t* Value) override { return E_FAIL; }
    HRESULT put_MBUS_Retries(int32_t Value) override { return E_FAIL; }
    // The variable selection and the period are ignored; no datalogging configuration is sent.
    HRESULT MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The download never starts, so DATALOG_DownloadStatus has no progress to report and
    // DATALOG_GetRecordValue has no record for any index.
    HRESULT DATALOG_Download(int32_t From, int32_t To, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT DATALOG_DownloadStatus(int32_t* Result) override { return E_FAIL; }
    // This setter has no out parameter, so the HRESULT is its only result; the config value is
    // dropped.
    HRESULT DATALOG_SetConfig(int32_t Config) override { return E_FAIL; }
    HRESULT DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex, VARIANT* Result) override { return E_FAIL; }
    // Aborting has no out parameter either and fails even though no download was ever started.
    HRESULT DATALOG_AbortDownload() override { return E_FAIL; }
    // Neither phone number nor the call date is stored, for any country code or activation mode.
    HRESULT MODEM_SetAlertPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT MODEM_SetPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE CallDate, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The error log is never fetched, so the count and the indexed entries have nothing to return
    // and each leaves its out value untouched.
    HRESULT ERRORLOG_Get(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT ERRORLOG_DateTime(int32_t Index, DATE* Result) override { return E_FAIL; }
    HRESULT ERRORLOG_ErrorFlag(int32_t Index, DATE* Result) override { return E_FAIL; }
    HRESULT ERRORLOG_ErrorMask(int32_t Index, DATE* Result) override { return E_FAIL; }
    HRESULT get_ERRORLOG_Count(int32_t* Value) override { return E_FAIL; }
    // Listening and the hang-up command fail without sending anything.
    HRESULT ModemListen(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT ModemSendHangUpCommand(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The peak integration time and both tariff thresholds, with their modes, are ignored.
    HRESULT MBUS_SetPeakIntegTime(int32_t PeakIntegTime, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT MBUS_SetTariffThresholds(TTariffMode Threshold1Type, float Threshold1Value, TTariffMode Threshold2Type, float Threshold2Value, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The init string is not kept; get_MODEM_InitString returns no string.
    HRESULT get_MODEM_InitString(BSTR* Value) override { return E_FAIL; }
    HRESULT put_MODEM_InitString(const BSTR& Value) override { return E_FAIL; }
    // The VIF main units setting is dropped by the put_ and not reported by the get_.
    HRESULT get_MBUS_VIFMainUnits(int32_t* Value) override { return E_FAIL; }
    HRESULT put_MBUS_VIFMainUnits(int32_t Value) override { return E_FAIL; }
    // The temperature mode and both differences are ignored; no bench test runs.
    HRESULT TESTBENCH_TemperatureTest(TTemperatureMode TempMode, TTempDiff TempDiff, TTempOut TempOut, VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TESTBENCH_BatteryLevelTest(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TESTBENCH_KdTTest(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TESTBENCH_VolumeStart(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TESTBENCH_VolumeStop(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TESTBENCH_VolumeReset(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT TESTBENCH_UltraxConfigRead(VARIANT_BOOL* Result) override { return E_FAIL; }
    // The result type selects nothing and the VARIANT in *Result keeps its type and value.
    HRESULT TESTBENCH_ReadResult(TResultType ResultType, VARIANT* Result) override { return E_FAIL; }
    // All four pointers, Tin, Tout, TDiff and Result, are left as the caller set them, so the
    // three temperatures must not be read after this failure.
    HRESULT TESTBENCH_TriggerAndReadTemp(float* Tin, float* Tout, float* TDiff, VARIANT_BOOL* Result) override { return E_FAIL; }
    // This call has no out parameter; its twenty arguments are ignored and the HRESULT alone
    // reports the failure.
    HRESULT KT400_Set_ComIO_Config1(TRelayType RelayType1, TRelayTypeMode RelayType1Mode, TRelayType RelayType2, TRelayTypeMode RelayType2Mode, TAnalogType AnalogType1, TAnalogTypeMode AnalogType1Mode, TAnalogType AnalogType2, TAnalogTypeMode AnalogType2Mode, TAnalogType AnalogType3, TAnalogTypeMode AnalogType3Mode, TAnalogType AnalogType4, TAnalogTypeMode AnalogType4Mode, TCommProtocol CommProtocol, TWMConfig WMConfig, const BSTR& KTIdent, TFormatCharLength Format_CharLength, int32_t Format_Stop, TFormatParity Format_Parity, TFormatParityEn Format_ParityEn, int32_t bDisplayProtocolFF) override { return E_FAIL; }
    // The thresholds, ranges, pulse weights, indexes, baud rate and response delay are ignored,
    // and *Result is not set.
    HRESULT KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1, float MinValue2, float MaxValue2, float MinValue3, float MaxValue3, float MinValue4, float MaxValue4, TWMPulseWeight WM1_PulseValue, TWMPulseWeight WM2_PulseValue, const BSTR& WM1Index, const BSTR& WM2Index, TBaudrate Baudrate, int32_t ResponseDelay, VARIANT_BOOL* Result) override { return E_FAIL; }
    // The USB flag and the language file are neither stored nor reported.
    HRESULT get_USB(VARIANT_BOOL* Value) override { return E_FAIL; }
    HRESULT put_USB(VARIANT_BOOL Value) override { return E_FAIL; }
    HRESULT get_ActivexPath(BSTR* Value) override { return E_FAIL; }
    HRESULT get_LanguageFile(BSTR* Value) override { return E_FAIL; }
    HRESULT put_LanguageFile(const BSTR& Value) override { return E_FAIL; }
    // No WRX connection is made for any port, so *Result gets no status.
    HRESULT WRX_Connect(int32_t Port, TConnectStatus* Result) override { return E_FAIL; }
    // Write and Read fail, so no WRX settings move in either direction.
    HRESULT WRX_Write(VARIANT_BOOL* Result) override { return E_FAIL; }
    HRESULT WRX_Read(VARIANT_BOOL* Result) override { return E_FAIL; }
    // Each WRX schedule setting is discarded by its put_ and not reported by its get_, so a value
    // put cannot be read back.
    HRESULT get_WRX_CustomerConfig(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_CustomerConfig(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_WeekDays1(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_WeekDays1(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_WeekDays2(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_WeekDays2(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_OpenHour1(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_OpenHour1(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_OpenHour2(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_OpenHour2(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_CloseHour1(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_CloseHour1(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_CloseHour2(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_CloseHour2(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_WakeUpLength1(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_WakeUpLength1(int32_t Value) override { return E_FAIL; }
    HRESULT get_WRX_WakeUpLength2(int32_t* Value) override { return E_FAIL; }
    HRESULT put_WRX_WakeUpLength2(int32_t Value) override { return E_FAIL; }
    // The command and its parameter are ignored and *Result is left unset.
    HRESULT WRX_Command(TWRXCommands Command, int32_t Param, VARIANT_BOOL* Result) override { return E_FAIL; }
};
