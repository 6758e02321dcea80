/*
 * Declares the binary contract between a host and the library. It holds the identifiers a host
 * passes to DllGetClassObject and QueryInterface, the dispatch identifiers the control uses when
 * it calls event sinks, and the sink limit. IOrvexX is a pure abstract interface whose member
 * order is the function table a host calls by position. On this platform's Itanium C++ ABI,
 * virtual functions take table slots in declaration order, so the order of the declarations below
 * is itself the interface. A host gets an IOrvexX pointer, calls members by slot, checks each
 * HRESULT before trusting an out value, and ends with Release.
 */
#pragma once
// The control's dual interface IOrvexX, its event interface, the identifiers
// of the type library, and the library's entry points. A host loads the
// library file named by the InprocServer32 key of the class (or
// OrvexXLibraryFile), fetches DllGetClassObject with dlsym and creates the
// control through it; the host links none of the control's libraries.
//
// The function table is binding: after the seven entries of IUnknown and
// IDispatch come the 238 members in their fixed order; a property with both
// accessors takes two consecutive slots, get_ first. Every slot returns a
// result code and writes its out value (the last parameter: Value of a get,
// Result of a method) through a pointer; a null out pointer gets E_POINTER.
// Strings in are converted with Windows-1252 (file-system paths with UTF-8);
// strings out are the caller's own.
// A member that raises reports DISP_E_EXCEPTION, leaves its out value as it
// was and sets the thread's error object (GetErrorInfo).
#include "activex/OleTypes.h"
#include "activex/OrvexTypes.h"

// Type library OrvexX1, version 1.0.
inline constexpr GUID LIBID_OrvexX1 = {
    0xFAE31702, 0x947B, 0x48A6, {0x85, 0x24, 0x23, 0x80, 0xC0, 0x57, 0x84, 0xFD}};
// The riid a host passes to DllGetClassObject to receive the object as IOrvexX. Through that
// pointer it reaches the 238 member slots that follow the seven inherited ones.
inline constexpr GUID IID_IOrvexX = {
    0x9B5FA5C7, 0xBF95, 0x4DC0, {0x9C, 0xB6, 0x0C, 0x26, 0xA2, 0xC4, 0xFF, 0xB7}};
inline constexpr GUID IID_IOrvexXEvents = {
    0xD477F880, 0x683D, 0x4A6A, {0x84, 0xE5, 0xEB, 0x2E, 0xEB, 0x23, 0x4B, 0x36}};
// The one class identifier DllGetClassObject accepts. Its braced registry form appears in the key
// path noted for OrvexXLibraryFile.
inline constexpr GUID CLSID_OrvexX = {
    0xF7C78FAC, 0xDFF0, 0x4710, {0xB0, 0x82, 0x20, 0x71, 0xC7, 0xFA, 0x66, 0x4A}};
inline constexpr const char* OrvexXProgId = "OrvexX1.OrvexX";
// The library's file name; registration puts its full path under
// HKEY_CLASSES_ROOT "CLSID\{F7C78FAC-DFF0-4710-B082-2071C7FA664A}\InprocServer32".
inline constexpr const char* OrvexXLibraryFile = "liborvexx1.so";

// IOrvexXEvents: a dispatch interface; the control calls each connected sink's
// Invoke with these identifiers. OnKeyPress passes Key as VT_I2 | VT_BYREF.
constexpr DISPID DISPID_OrvexX_OnClick = 1;
// Key arrives by reference, so the VARIANT a sink's Invoke receives holds a pointer to a 16-bit
// integer rather than the value. The sink must dereference it, and it may write through it.
constexpr DISPID DISPID_OrvexX_OnKeyPress = 8;
// At most this many IOrvexXEvents sinks are connected at a time.
constexpr int OrvexXMaxEventSinks = 5;

// Every slot number in the comments below is zero-based and counts the seven inherited entries.
// Example: get_Visible is slot 7 and WRX_Command is slot 244.
class IOrvexX : public IDispatch {
public:
    // Slots 7 and 8 form the first property pair, with get_ before put_ as the table requires. The
    // flag goes in by value and comes out through a pointer.
    virtual HRESULT get_Visible(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;
    // Slots 9 and 10 are read-only properties. With no put_, each takes a single slot, so
    // get_COM_DTROption lands at 11 and put_COM_DTROption at 12.
    virtual HRESULT get_COM_Port(int32_t* Value) = 0;
    virtual HRESULT get_COM_Speed(int32_t* Value) = 0;
    virtual HRESULT get_COM_DTROption(int32_t* Value) = 0;
    virtual HRESULT put_COM_DTROption(int32_t Value) = 0;
    virtual HRESULT get_COM_RTSOption(int32_t* Value) = 0;
    virtual HRESULT put_COM_RTSOption(int32_t Value) = 0;
    // Slots 15 to 18 take no input. Each one reports only through *Result, which keeps its
    // previous value if the member raises.
    virtual HRESULT SetRTS(int32_t* Result) = 0;
    virtual HRESULT ResetRTS(int32_t* Result) = 0;
    virtual HRESULT SetDTR(int32_t* Result) = 0;
    virtual HRESULT ResetDTR(int32_t* Result) = 0;
    virtual HRESULT get_Connect_Speed(int32_t* Value) = 0;
    virtual HRESULT get_Connect_Generation(BSTR* Value) = 0;
    virtual HRESULT get_Connect_ProductType(TProductType* Value) = 0;
    virtual HRESULT get_Connect_MetrologicalVersion(BSTR* Value) = 0;
    virtual HRESULT get_Connect_ApplicativeVersion(BSTR* Value) = 0;
    virtual HRESULT get_Connect_ProductState(int32_t* Value) = 0;
    virtual HRESULT get_Connect_FabricationNumber(BSTR* Value) = 0;
    virtual HRESULT get_Connect_CustomerNumber(BSTR* Value) = 0;
    // Slot 27. The address goes in by value and a TConnectStatus comes out through Result.
    virtual HRESULT Connect(int32_t PrimaryAddress, TConnectStatus* Result) = 0;
    virtual HRESULT Disconnect(VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_MapFolder(BSTR* Value) = 0;
    // Slot 30. A const BSTR& is passed across the table as a pointer to the caller's BSTR, so a
    // host calling by position passes the address of its string handle, not the handle itself.
    virtual HRESULT put_MapFolder(const BSTR& Value) = 0;
    // Slot 31. A declaration that spans several source lines still takes exactly one slot.
    virtual HRESULT ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName,
                                 VARIANT* Result) = 0;
    virtual HRESULT RAMAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) = 0;
    virtual HRESULT EEPAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) = 0;
    virtual HRESULT ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) = 0;
    // Slot 35. Same inputs as ReadVariable at slot 31, but the out value is the next piece of the
    // table layout: GetErrorDescription follows at 36 and TestAreaChecksum at 37.
    virtual HRESULT GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                                     VARIANT* Result) = 0;
    virtual HRESULT GetErrorDescription(TErrorType ErrorType, int32_t Index, BSTR* Result) = 0;
    virtual HRESULT TestAreaChecksum(TMemoryType Memory, const BSTR& AreaName, TTestAreaChecksum* Result) = 0;
    // Slot 38. NewValue arrives as a const VARIANT&, that is, a pointer to the caller's VARIANT
    // that the member can read but, through this signature, not change.
    virtual HRESULT SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                                     const VARIANT& NewValue, TSetVariableValue* Result) = 0;
    virtual HRESULT WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) = 0;
    virtual HRESULT get_RAMCheckWriting(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_RAMCheckWriting(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_EEPCheckWriting(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_EEPCheckWriting(VARIANT_BOOL Value) = 0;
    virtual HRESULT GetAreaVariableList(TMemoryType MemoryType, const BSTR& AreaName, BSTR* Result) = 0;
    virtual HRESULT WriteVariable(TMemoryType MemoryType, const BSTR& AreaName, const BSTR& VariableName,
                                  const VARIANT& NewValue, TWriteVariable* Result) = 0;
    virtual HRESULT ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) = 0;
    virtual HRESULT ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu,
                                         VARIANT_BOOL* Result) = 0;
    virtual HRESULT DefaultConfigEEP(int32_t Areas, TDefaultConfEEP* Result) = 0;
    virtual HRESULT PoxArea(TMemoryType Memory, const BSTR& AreaName, VARIANT_BOOL* Result) = 0;
    virtual HRESULT MBUS_SetBaudrate(TBaudrate NewBaudrate, VARIANT_BOOL* Result) = 0;
    virtual HRESULT RAMAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) = 0;
    virtual HRESULT EEPAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) = 0;
    // Slots 53 and 54 take and return only 32-bit integers, with no strings or enumerations
    // involved.
    virtual HRESULT EncodeT0(int32_t T0_microsecond, int32_t* Result) = 0;
    virtual HRESULT DecodeT0(int32_t Product_T0, int32_t* Result) = 0;
    virtual HRESULT ReadContiguousRAM(const BSTR& AreaName, const BSTR& VariableFrom, const BSTR& VariableTo,
                                      TReadContiguousRAM* Result) = 0;
    virtual HRESULT Pause(VARIANT_BOOL* Result) = 0;
    virtual HRESULT Resume(VARIANT_BOOL* Result) = 0;
    virtual HRESULT SetVariableValueText(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                                         const BSTR& NewValue, TSetVariableValue* Result) = 0;
    // Slots 59 to 66 are eight members with the identical signature VARIANT_BOOL* Result. Swapping
    // two of them changes no type and still compiles, yet a host calling by position would then
    // reach the other member.
    virtual HRESULT TEST_RunMode(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_BackgroundMode(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_FullDisplay(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_NoDisplay(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_OddDisplay(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_EvenDisplay(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_EEPROMLow(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_EEPROMHigh(VARIANT_BOOL* Result) = 0;
    // Slot 67 is the first TEST_ member with an input. Slots 69 and 70 after it return float
    // through Result.
    virtual HRESULT TEST_Temperature(int32_t TempCount, TTestTemperature* Result) = 0;
    virtual HRESULT TEST_GExp(TTestGExp* Result) = 0;
    virtual HRESULT TEST_AverageTin(float* Result) = 0;
    virtual HRESULT TEST_AverageTout(float* Result) = 0;
    virtual HRESULT get_Optical(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_Optical(VARIANT_BOOL Value) = 0;
    virtual HRESULT TEST_CRC(VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_VTrigCommandDelayMs(int32_t* Value) = 0;
    virtual HRESULT put_VTrigCommandDelayMs(int32_t Value) = 0;
    virtual HRESULT get_T0CommandDelayMs(int32_t* Value) = 0;
    virtual HRESULT put_T0CommandDelayMs(int32_t Value) = 0;
    virtual HRESULT get_TempCommandDelayMs(int32_t* Value) = 0;
    virtual HRESULT put_TempCommandDelayMs(int32_t Value) = 0;
    // Slots 80 to 84 are two read-write pairs and one read-only property. That puts
    // CORR_SetTempValues at 85 and CORR_GetCorrectionValues at 90.
    virtual HRESULT get_CORR_TempCount(int32_t* Value) = 0;
    virtual HRESULT put_CORR_TempCount(int32_t Value) = 0;
    virtual HRESULT get_CORR_QCount(int32_t* Value) = 0;
    virtual HRESULT put_CORR_QCount(int32_t Value) = 0;
    virtual HRESULT get_CORR_ChecksumState(int32_t* Value) = 0;
    virtual HRESULT CORR_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) = 0;
    virtual HRESULT CORR_GetTempValues(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT CORR_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) = 0;
    virtual HRESULT CORR_GetQValues(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value,
                                             VARIANT_BOOL* Result) = 0;
    virtual HRESULT CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) = 0;
    // Slot 91. Speed and COMPort go in by value and PhoneNumber by const reference.
    // CreateDirectConnection at 92 takes the same first two inputs without a number.
    virtual HRESULT CreateModemConnection(int32_t Speed, int32_t COMPort, const BSTR& PhoneNumber,
                                          TModemConnection* Result) = 0;
    virtual HRESULT CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) = 0;
    virtual HRESULT TerminateModemConnection(TTerminateModemConnection* Result) = 0;
    virtual HRESULT TerminateDirectConnection(VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_MODEM_DialCommand(BSTR* Value) = 0;
    virtual HRESULT put_MODEM_DialCommand(const BSTR& Value) = 0;
    virtual HRESULT get_MODEM_HangupCommand(BSTR* Value) = 0;
    virtual HRESULT put_MODEM_HangupCommand(const BSTR& Value) = 0;
    virtual HRESULT get_MODEM_CommandModeCommand(BSTR* Value) = 0;
    virtual HRESULT put_MODEM_CommandModeCommand(const BSTR& Value) = 0;
    virtual HRESULT get_MODEM_ConnectTimeout(int32_t* Value) = 0;
    virtual HRESULT put_MODEM_ConnectTimeout(int32_t Value) = 0;
    virtual HRESULT CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) = 0;
    virtual HRESULT StopModemListeningConnection(VARIANT_BOOL* Result) = 0;
    virtual HRESULT IsModemListeningConnectionEstablished(int32_t* Result) = 0;
    virtual HRESULT TEST_StartClock(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_StopClock(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_Microcomm(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_RepetitionConnector(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_OptionBoard(int32_t* Result) = 0;
    virtual HRESULT TEST_ADC(int32_t* Result) = 0;
    // Slot 112. Eight inputs come before Result: DateTime is a DATE passed by value, the versions
    // are integers, CardType is a TCardType and the rest are strings.
    virtual HRESULT TEST_CreateManufacturerFlashBData(const BSTR& SerialNumber, DATE DateTime,
                                                      int32_t MetroSoftwareVersion,
                                                      int32_t AppliSoftwareVersion,
                                                      const BSTR& HardwareVersionPart1,
                                                      const BSTR& HardwareVersionPart2, TCardType CardType,
                                                      const BSTR& SubcontractingRef, BSTR* Result) = 0;
    // Slot 113. It takes the same eight inputs as slot 112 but answers a VARIANT_BOOL instead of a
    // string.
    virtual HRESULT TEST_StoreManufacturerData(const BSTR& SerialNumber, DATE DateTime,
                                               int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                               const BSTR& HardwareVersionPart1,
                                               const BSTR& HardwareVersionPart2, TCardType CardType,
                                               const BSTR& SubcontractingRef, VARIANT_BOOL* Result) = 0;
    // Slot 114. This method and the read-only property get_ActivexPath at slot 220 are separate
    // entries, and each keeps its own position.
    virtual HRESULT GetActivexPath(BSTR* Result) = 0;
    virtual HRESULT TEST_ConfigureDeviceSpecific(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_BP1(TTestBP* Result) = 0;
    virtual HRESULT TEST_BP2(TTestBP* Result) = 0;
    virtual HRESULT INTF_ChangeOutput(TINTFOutput Output, TINTFOutputLevel Level, VARIANT_BOOL* Result) = 0;
    virtual HRESULT INTF_Command(TINTFCommand Command, int32_t Param, VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_Set3V(VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_ReadStatus(int32_t* Value) = 0;
    virtual HRESULT GetAreaDump(TMemoryType Memory, const BSTR& AreaName, BSTR* Result) = 0;
    // Slot 123. RootKey is a TOrvexRootKey by value, followed by three strings by const reference.
    virtual HRESULT LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory,
                                 const BSTR& ForceFilename, VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_Connect_TestVersion(BSTR* Value) = 0;
    virtual HRESULT get_CORR_MainGridNumber(int32_t* Value) = 0;
    virtual HRESULT put_CORR_MainGridNumber(int32_t Value) = 0;
    virtual HRESULT get_CORR_SecondaryGridNumber(int32_t* Value) = 0;
    virtual HRESULT put_CORR_SecondaryGridNumber(int32_t Value) = 0;
    // Slots 129 to 140 are twelve read-only properties, one slot each, because none of them has a
    // put_.
    virtual HRESULT get_HEADER_C_Field_Hex(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_A_Field(int32_t* Value) = 0;
    virtual HRESULT get_HEADER_CI_Field_Hex(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_DeviceID(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_ManufacturerID_Hex(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_ManufacturerName(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_Generation(int32_t* Value) = 0;
    virtual HRESULT get_HEADER_Medium(int32_t* Value) = 0;
    virtual HRESULT get_HEADER_MediumName(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_TransmissionCount(int32_t* Value) = 0;
    virtual HRESULT get_HEADER_Status(BSTR* Value) = 0;
    virtual HRESULT get_HEADER_Signature(BSTR* Value) = 0;
    // Slots 141 to 154 each take an Index and give one result. Some give a string and some an
    // integer. get_DR_DataRecordNumber follows at 155.
    virtual HRESULT DR_DIFHex(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_Function(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT DR_FunctionStr(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_DataField(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT DR_DataFieldStr(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_VIFHex(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_DataHex(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_SecondaryVIFHex(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_VIFStr(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_StorageNumber(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_Subunit(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT DR_Tariff(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT DR_DataValue(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT DR_UnitStr(int32_t Index, BSTR* Result) = 0;
    virtual HRESULT get_DR_DataRecordNumber(int32_t* Value) = 0;
    // Slots 156 and 157 both answer a TOrvexReceiveError. Only MBUS_SelectFrame takes an input.
    virtual HRESULT MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) = 0;
    virtual HRESULT MBUS_REQUD2(TOrvexReceiveError* Result) = 0;
    virtual HRESULT MBUS_CompleteIdentification(const BSTR& CustomerNumber, const BSTR& Medium,
                                                VARIANT_BOOL* Result) = 0;
    virtual HRESULT MBUS_PartialIdentification(const BSTR& CustomerNumber, VARIANT_BOOL* Result) = 0;
    virtual HRESULT MBUS_SetDateTime(DATE DateTime, VARIANT_BOOL* Result) = 0;
    virtual HRESULT MBUS_SetPrimaryAdress(int32_t Address, VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_STDPulsesStart(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_AsyncMicrocomm(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TEST_STDPulsesStop(int32_t* Result) = 0;
    // Slot 165. Two enumerations and an integer go in before Result.
    virtual HRESULT INTF_StandAlone_Command(TINTFStandAloneCommand Command,
                                            TINTFStandAloneCommandCode CommandCode, int32_t CommandParameter,
                                            VARIANT_BOOL* Result) = 0;
    // Slots 166 to 176 repeat the layout of the CORR_ members at slots 80 to 90. The two
    // grid-number pairs come right after them, at 177 to 180, rather than apart as at 125 to 128.
    virtual HRESULT get_CORR_SA_TempCount(int32_t* Value) = 0;
    virtual HRESULT put_CORR_SA_TempCount(int32_t Value) = 0;
    virtual HRESULT get_CORR_SA_QCount(int32_t* Value) = 0;
    virtual HRESULT put_CORR_SA_QCount(int32_t Value) = 0;
    virtual HRESULT get_CORR_SA_ChecksumState(int32_t* Value) = 0;
    virtual HRESULT CORR_SA_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) = 0;
    virtual HRESULT CORR_SA_GetTempValues(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT CORR_SA_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) = 0;
    virtual HRESULT CORR_SA_GetQValues(int32_t Index, int32_t* Result) = 0;
    virtual HRESULT CORR_SA_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value,
                                                VARIANT_BOOL* Result) = 0;
    virtual HRESULT CORR_SA_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) = 0;
    virtual HRESULT get_CORR_SA_MainGridNumber(int32_t* Value) = 0;
    virtual HRESULT put_CORR_SA_MainGridNumber(int32_t Value) = 0;
    virtual HRESULT get_CORR_SA_SecondaryGridNumber(int32_t* Value) = 0;
    virtual HRESULT put_CORR_SA_SecondaryGridNumber(int32_t Value) = 0;
    virtual HRESULT TEST_GExpStandAlone(TTestGExp* Result) = 0;
    virtual HRESULT TEST_Reset3V(VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_MBUS_Retries(int32_t* Value) = 0;
    virtual HRESULT put_MBUS_Retries(int32_t Value) = 0;
    virtual HRESULT MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut,
                                           VARIANT_BOOL* Result) = 0;
    virtual HRESULT DATALOG_Download(int32_t From, int32_t To, VARIANT_BOOL* Result) = 0;
    virtual HRESULT DATALOG_DownloadStatus(int32_t* Result) = 0;
    // Slots 188 and 190 have no out parameter and report only through their result code.
    // DATALOG_GetRecordValue between them, at 189, answers a VARIANT.
    virtual HRESULT DATALOG_SetConfig(int32_t Config) = 0;
    virtual HRESULT DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex, VARIANT* Result) = 0;
    virtual HRESULT DATALOG_AbortDownload() = 0;
    virtual HRESULT MODEM_SetAlertPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber,
                                              VARIANT_BOOL* Result) = 0;
    virtual HRESULT MODEM_SetPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber,
                                         VARIANT_BOOL* Result) = 0;
    virtual HRESULT MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE CallDate,
                                      VARIANT_BOOL* Result) = 0;
    // Slot 194. Slots 195 to 197 each take an Index, and get_ERRORLOG_Count at 198 is read-only.
    virtual HRESULT ERRORLOG_Get(VARIANT_BOOL* Result) = 0;
    virtual HRESULT ERRORLOG_DateTime(int32_t Index, DATE* Result) = 0;
    virtual HRESULT ERRORLOG_ErrorFlag(int32_t Index, DATE* Result) = 0;
    virtual HRESULT ERRORLOG_ErrorMask(int32_t Index, DATE* Result) = 0;
    virtual HRESULT get_ERRORLOG_Count(int32_t* Value) = 0;
    virtual HRESULT ModemListen(VARIANT_BOOL* Result) = 0;
    virtual HRESULT ModemSendHangUpCommand(VARIANT_BOOL* Result) = 0;
    virtual HRESULT MBUS_SetPeakIntegTime(int32_t PeakIntegTime, VARIANT_BOOL* Result) = 0;
    // Slot 202. Two pairs of a TTariffMode and a float go in by value before Result.
    virtual HRESULT MBUS_SetTariffThresholds(TTariffMode Threshold1Type, float Threshold1Value,
                                             TTariffMode Threshold2Type, float Threshold2Value,
                                             VARIANT_BOOL* Result) = 0;
    virtual HRESULT get_MODEM_InitString(BSTR* Value) = 0;
    virtual HRESULT put_MODEM_InitString(const BSTR& Value) = 0;
    virtual HRESULT get_MBUS_VIFMainUnits(int32_t* Value) = 0;
    virtual HRESULT put_MBUS_VIFMainUnits(int32_t Value) = 0;
    virtual HRESULT TESTBENCH_TemperatureTest(TTemperatureMode TempMode, TTempDiff TempDiff, TTempOut TempOut,
                                              VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_BatteryLevelTest(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_KdTTest(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_VolumeStart(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_VolumeStop(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_VolumeReset(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_UltraxConfigRead(VARIANT_BOOL* Result) = 0;
    virtual HRESULT TESTBENCH_ReadResult(TResultType ResultType, VARIANT* Result) = 0;
    // Slot 215. Tin, Tout and TDiff are extra out pointers placed before Result, making this the
    // only member here with more than one pointer parameter.
    virtual HRESULT TESTBENCH_TriggerAndReadTemp(float* Tin, float* Tout, float* TDiff,
                                                 VARIANT_BOOL* Result) = 0;
    // Slot 216. It takes twenty parameters, all by value except KTIdent. The last,
    // bDisplayProtocolFF, is an input, so this member answers only with its result code.
    virtual HRESULT KT400_Set_ComIO_Config1(TRelayType RelayType1, TRelayTypeMode RelayType1Mode,
                                            TRelayType RelayType2, TRelayTypeMode RelayType2Mode,
                                            TAnalogType AnalogType1, TAnalogTypeMode AnalogType1Mode,
                                            TAnalogType AnalogType2, TAnalogTypeMode AnalogType2Mode,
                                            TAnalogType AnalogType3, TAnalogTypeMode AnalogType3Mode,
                                            TAnalogType AnalogType4, TAnalogTypeMode AnalogType4Mode,
                                            TCommProtocol CommProtocol, TWMConfig WMConfig, const BSTR& KTIdent,
                                            TFormatCharLength Format_CharLength, int32_t Format_Stop,
                                            TFormatParity Format_Parity, TFormatParityEn Format_ParityEn,
                                            int32_t bDisplayProtocolFF) = 0;
    // Slot 217. Ten float inputs come first, then two TWMPulseWeight values, two strings, a
    // TBaudrate and an integer delay, and finally Result.
    virtual HRESULT KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1,
                                            float MinValue2, float MaxValue2, float MinValue3, float MaxValue3,
                                            float MinValue4, float MaxValue4, TWMPulseWeight WM1_PulseValue,
                                            TWMPulseWeight WM2_PulseValue, const BSTR& WM1Index,
                                            const BSTR& WM2Index, TBaudrate Baudrate, int32_t ResponseDelay,
                                            VARIANT_BOOL* Result) = 0;
    // Slots 218 and 219 form a pair. get_ActivexPath at 220 is read-only, and LanguageFile takes
    // 221 and 222.
    virtual HRESULT get_USB(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_USB(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_ActivexPath(BSTR* Value) = 0;
    virtual HRESULT get_LanguageFile(BSTR* Value) = 0;
    virtual HRESULT put_LanguageFile(const BSTR& Value) = 0;
    // Slot 223. It answers a TConnectStatus in the same way as Connect at slot 27.
    virtual HRESULT WRX_Connect(int32_t Port, TConnectStatus* Result) = 0;
    virtual HRESULT WRX_Write(VARIANT_BOOL* Result) = 0;
    virtual HRESULT WRX_Read(VARIANT_BOOL* Result) = 0;
    // Slots 226 to 243 are nine read-write integer properties, two slots each with get_ first.
    virtual HRESULT get_WRX_CustomerConfig(int32_t* Value) = 0;
    virtual HRESULT put_WRX_CustomerConfig(int32_t Value) = 0;
    virtual HRESULT get_WRX_WeekDays1(int32_t* Value) = 0;
    virtual HRESULT put_WRX_WeekDays1(int32_t Value) = 0;
    virtual HRESULT get_WRX_WeekDays2(int32_t* Value) = 0;
    virtual HRESULT put_WRX_WeekDays2(int32_t Value) = 0;
    virtual HRESULT get_WRX_OpenHour1(int32_t* Value) = 0;
    virtual HRESULT put_WRX_OpenHour1(int32_t Value) = 0;
    virtual HRESULT get_WRX_OpenHour2(int32_t* Value) = 0;
    virtual HRESULT put_WRX_OpenHour2(int32_t Value) = 0;
    virtual HRESULT get_WRX_CloseHour1(int32_t* Value) = 0;
    virtual HRESULT put_WRX_CloseHour1(int32_t Value) = 0;
    virtual HRESULT get_WRX_CloseHour2(int32_t* Value) = 0;
    virtual HRESULT put_WRX_CloseHour2(int32_t Value) = 0;
    virtual HRESULT get_WRX_WakeUpLength1(int32_t* Value) = 0;
    virtual HRESULT put_WRX_WakeUpLength1(int32_t Value) = 0;
    virtual HRESULT get_WRX_WakeUpLength2(int32_t* Value) = 0;
    virtual HRESULT put_WRX_WakeUpLength2(int32_t Value) = 0;
    // Slot 244, the last, so the table has 245 entries in all. A new member belongs after this
    // one, because inserting one earlier renumbers every later slot a host may already call.
    virtual HRESULT WRX_Command(TWRXCommands Command, int32_t Param, VARIANT_BOOL* Result) = 0;

protected:
    // The destructor is protected, so code holding an IOrvexX pointer cannot delete through it and
    // must end the object's life with Release.
    ~IOrvexX() = default;
};

// Entry points of the library, looked up with dlsym under these names.
extern "C" {
// Creates one control and hands out the interface riid (IID_IOrvexX,
// IID_IDispatch or IID_IUnknown) holding one reference. CLASS_E_CLASSNOTAVAILABLE
// for another class identifier.
using DllGetClassObjectFunc = HRESULT (*)(const GUID* rclsid, const GUID* riid, void** ppv);
// S_OK when no object of the library is alive, else S_FALSE.
using DllCanUnloadNowFunc = HRESULT (*)();
// Write and remove the class's keys under HKEY_CLASSES_ROOT of the registry layer.
using DllRegisterServerFunc = HRESULT (*)();
using DllUnregisterServerFunc = HRESULT (*)();
// The calling thread's error object: GetErrorInfo hands it over (S_OK) and
// clears it, or sets *ppErrorInfo to null and answers S_FALSE. SetErrorInfo
// replaces it (null clears it).
using GetErrorInfoFunc = HRESULT (*)(uint32_t dwReserved, IErrorInfo** ppErrorInfo);
using SetErrorInfoFunc = HRESULT (*)(uint32_t dwReserved, IErrorInfo* pErrorInfo);
}
