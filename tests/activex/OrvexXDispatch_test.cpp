// IOrvexX through Invoke: every accessor of the table is reached by its
// dispatch identifier with arguments of its types, on a control that records
// which slot ran, and every one is built on the control itself.
#include "activex/OrvexXDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "activex/OrvexXImpl.h"
#include "platform/Clock.h"

namespace {

// Answers every slot with S_OK and remembers the last one called.
class RecordingControl final : public IOrvexX {
public:
    // Name of the last slot that ran, copied from the literal given to Hit. It is empty on a new
    // control, and RefusedCalls clears it before each case, so comparing it with "" shows that no
    // slot ran.
    std::string hit;

    // QueryInterface refuses everything, and AddRef and Release report a constant 1. The control
    // lives on the stack in each test and is never counted or deleted through these members.
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // The type-information members answer E_NOTIMPL. Nothing here reaches the control by type
    // library; every call goes through InvokeOrvexX and OrvexXIDsOfNames.
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
    // Name lookup in the tests uses the free function OrvexXIDsOfNames, so this member is never
    // called.
    HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, uint32_t, uint32_t, DISPID*) override {
        return E_NOTIMPL;
    }
    // The control's own Invoke answers E_NOTIMPL. Because test one expects S_OK and a recorded
    // slot, the dispatch it checks has to come from InvokeOrvexX calling the typed accessors
    // directly, not from this member.
    HRESULT Invoke(DISPID, const GUID&, uint32_t, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override {
        return E_NOTIMPL;
    }

// Every override ignores its arguments and out-pointers and only records its own name through Hit.
// The dispatcher is judged only by which slot ran and by the S_OK it hands back, not by any value
// written to Result.
HRESULT get_Visible(VARIANT_BOOL* Value) override { return Hit("get_Visible"); }
HRESULT put_Visible(VARIANT_BOOL Value) override { return Hit("put_Visible"); }
HRESULT get_COM_Port(int32_t* Value) override { return Hit("get_COM_Port"); }
HRESULT get_COM_Speed(int32_t* Value) override { return Hit("get_COM_Speed"); }
HRESULT get_COM_DTROption(int32_t* Value) override { return Hit("get_COM_DTROption"); }
HRESULT put_COM_DTROption(int32_t Value) override { return Hit("put_COM_DTROption"); }
HRESULT get_COM_RTSOption(int32_t* Value) override { return Hit("get_COM_RTSOption"); }
HRESULT put_COM_RTSOption(int32_t Value) override { return Hit("put_COM_RTSOption"); }
HRESULT SetRTS(int32_t* Result) override { return Hit("SetRTS"); }
HRESULT ResetRTS(int32_t* Result) override { return Hit("ResetRTS"); }
HRESULT SetDTR(int32_t* Result) override { return Hit("SetDTR"); }
HRESULT ResetDTR(int32_t* Result) override { return Hit("ResetDTR"); }
HRESULT get_Connect_Speed(int32_t* Value) override { return Hit("get_Connect_Speed"); }
HRESULT get_Connect_Generation(BSTR* Value) override { return Hit("get_Connect_Generation"); }
HRESULT get_Connect_ProductType(TProductType* Value) override { return Hit("get_Connect_ProductType"); }
HRESULT get_Connect_MetrologicalVersion(BSTR* Value) override { return Hit("get_Connect_MetrologicalVersion"); }
HRESULT get_Connect_ApplicativeVersion(BSTR* Value) override { return Hit("get_Connect_ApplicativeVersion"); }
HRESULT get_Connect_ProductState(int32_t* Value) override { return Hit("get_Connect_ProductState"); }
HRESULT get_Connect_FabricationNumber(BSTR* Value) override { return Hit("get_Connect_FabricationNumber"); }
HRESULT get_Connect_CustomerNumber(BSTR* Value) override { return Hit("get_Connect_CustomerNumber"); }
// Connect takes one long, row "l". RefusedCalls passes it a long by reference instead and expects
// DISP_E_TYPEMISMATCH with nothing recorded here.
HRESULT Connect(int32_t PrimaryAddress, TConnectStatus* Result) override { return Hit("Connect"); }
HRESULT Disconnect(VARIANT_BOOL* Result) override { return Hit("Disconnect"); }
HRESULT get_MapFolder(BSTR* Value) override { return Hit("get_MapFolder"); }
// String puts take the new value as const BSTR&. Their rows read "s", and InvokeRow sends it as
// the single argument named DISPID_PROPERTYPUT.
HRESULT put_MapFolder(const BSTR& Value) override { return Hit("put_MapFolder"); }
// Enumerations such as TMemoryType are rows' "e" and arrive as a VT_I4 of 7. The row "ess" lists
// the arguments in this declared order, before ArgumentsOf reverses them.
HRESULT ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName, VARIANT* Result) override {
    return Hit("ReadVariable");
}
HRESULT RAMAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) override {
    return Hit("RAMAnywhereReading");
}
HRESULT EEPAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) override {
    return Hit("EEPAnywhereReading");
}
// ReadArea takes an enumeration and a string. RefusedCalls uses it for both the wrong-count case
// and the wrong-type case.
HRESULT ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) override {
    return Hit("ReadArea");
}
HRESULT GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                         VARIANT* Result) override {
    return Hit("GetVariableValue");
}
HRESULT GetErrorDescription(TErrorType ErrorType, int32_t Index, BSTR* Result) override {
    return Hit("GetErrorDescription");
}
HRESULT TestAreaChecksum(TMemoryType Memory, const BSTR& AreaName, TTestAreaChecksum* Result) override {
    return Hit("TestAreaChecksum");
}
// VARIANT parameters are rows' "v". ArgumentsOf fills them with a double, and the slot still runs
// because the member accepts any VARIANT.
HRESULT SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                         const VARIANT& NewValue, TSetVariableValue* Result) override {
    return Hit("SetVariableValue");
}
HRESULT WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) override {
    return Hit("WriteArea");
}
HRESULT get_RAMCheckWriting(VARIANT_BOOL* Value) override { return Hit("get_RAMCheckWriting"); }
HRESULT put_RAMCheckWriting(VARIANT_BOOL Value) override { return Hit("put_RAMCheckWriting"); }
HRESULT get_EEPCheckWriting(VARIANT_BOOL* Value) override { return Hit("get_EEPCheckWriting"); }
HRESULT put_EEPCheckWriting(VARIANT_BOOL Value) override { return Hit("put_EEPCheckWriting"); }
HRESULT GetAreaVariableList(TMemoryType MemoryType, const BSTR& AreaName, BSTR* Result) override {
    return Hit("GetAreaVariableList");
}
HRESULT WriteVariable(TMemoryType MemoryType, const BSTR& AreaName, const BSTR& VariableName,
                      const VARIANT& NewValue, TWriteVariable* Result) override {
    return Hit("WriteVariable");
}
HRESULT ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) override { return Hit("ResetValues"); }
HRESULT ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu,
                             VARIANT_BOOL* Result) override {
    return Hit("ManufacturerCommands");
}
HRESULT DefaultConfigEEP(int32_t Areas, TDefaultConfEEP* Result) override { return Hit("DefaultConfigEEP"); }
HRESULT PoxArea(TMemoryType Memory, const BSTR& AreaName, VARIANT_BOOL* Result) override {
    return Hit("PoxArea");
}
HRESULT MBUS_SetBaudrate(TBaudrate NewBaudrate, VARIANT_BOOL* Result) override {
    return Hit("MBUS_SetBaudrate");
}
HRESULT RAMAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) override {
    return Hit("RAMAnywhereWriting");
}
HRESULT EEPAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) override {
    return Hit("EEPAnywhereWriting");
}
HRESULT EncodeT0(int32_t T0_microsecond, int32_t* Result) override { return Hit("EncodeT0"); }
HRESULT DecodeT0(int32_t Product_T0, int32_t* Result) override { return Hit("DecodeT0"); }
HRESULT ReadContiguousRAM(const BSTR& AreaName, const BSTR& VariableFrom, const BSTR& VariableTo,
                          TReadContiguousRAM* Result) override {
    return Hit("ReadContiguousRAM");
}
HRESULT Pause(VARIANT_BOOL* Result) override { return Hit("Pause"); }
HRESULT Resume(VARIANT_BOOL* Result) override { return Hit("Resume"); }
HRESULT SetVariableValueText(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                             const BSTR& NewValue, TSetVariableValue* Result) override {
    return Hit("SetVariableValueText");
}
HRESULT TEST_RunMode(VARIANT_BOOL* Result) override { return Hit("TEST_RunMode"); }
HRESULT TEST_BackgroundMode(VARIANT_BOOL* Result) override { return Hit("TEST_BackgroundMode"); }
HRESULT TEST_FullDisplay(VARIANT_BOOL* Result) override { return Hit("TEST_FullDisplay"); }
HRESULT TEST_NoDisplay(VARIANT_BOOL* Result) override { return Hit("TEST_NoDisplay"); }
HRESULT TEST_OddDisplay(VARIANT_BOOL* Result) override { return Hit("TEST_OddDisplay"); }
HRESULT TEST_EvenDisplay(VARIANT_BOOL* Result) override { return Hit("TEST_EvenDisplay"); }
HRESULT TEST_EEPROMLow(VARIANT_BOOL* Result) override { return Hit("TEST_EEPROMLow"); }
HRESULT TEST_EEPROMHigh(VARIANT_BOOL* Result) override { return Hit("TEST_EEPROMHigh"); }
// TEST_Temperature takes one long before its result pointer, so its row is "l". The trailing
// Result pointer never appears in the kinds string.
HRESULT TEST_Temperature(int32_t TempCount, TTestTemperature* Result) override {
    return Hit("TEST_Temperature");
}
HRESULT TEST_GExp(TTestGExp* Result) override { return Hit("TEST_GExp"); }
// The float result is an out-pointer, not an argument, so the row is "" and ArgumentsOf builds no
// VARIANT for it.
HRESULT TEST_AverageTin(float* Result) override { return Hit("TEST_AverageTin"); }
HRESULT TEST_AverageTout(float* Result) override { return Hit("TEST_AverageTout"); }
HRESULT get_Optical(VARIANT_BOOL* Value) override { return Hit("get_Optical"); }
HRESULT put_Optical(VARIANT_BOOL Value) override { return Hit("put_Optical"); }
HRESULT TEST_CRC(VARIANT_BOOL* Result) override { return Hit("TEST_CRC"); }
HRESULT get_VTrigCommandDelayMs(int32_t* Value) override { return Hit("get_VTrigCommandDelayMs"); }
HRESULT put_VTrigCommandDelayMs(int32_t Value) override { return Hit("put_VTrigCommandDelayMs"); }
HRESULT get_T0CommandDelayMs(int32_t* Value) override { return Hit("get_T0CommandDelayMs"); }
HRESULT put_T0CommandDelayMs(int32_t Value) override { return Hit("put_T0CommandDelayMs"); }
HRESULT get_TempCommandDelayMs(int32_t* Value) override { return Hit("get_TempCommandDelayMs"); }
HRESULT put_TempCommandDelayMs(int32_t Value) override { return Hit("put_TempCommandDelayMs"); }
HRESULT get_CORR_TempCount(int32_t* Value) override { return Hit("get_CORR_TempCount"); }
HRESULT put_CORR_TempCount(int32_t Value) override { return Hit("put_CORR_TempCount"); }
HRESULT get_CORR_QCount(int32_t* Value) override { return Hit("get_CORR_QCount"); }
HRESULT put_CORR_QCount(int32_t Value) override { return Hit("put_CORR_QCount"); }
HRESULT get_CORR_ChecksumState(int32_t* Value) override { return Hit("get_CORR_ChecksumState"); }
HRESULT CORR_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override {
    return Hit("CORR_SetTempValues");
}
HRESULT CORR_GetTempValues(int32_t Index, int32_t* Result) override { return Hit("CORR_GetTempValues"); }
HRESULT CORR_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override {
    return Hit("CORR_SetQValues");
}
HRESULT CORR_GetQValues(int32_t Index, int32_t* Result) override { return Hit("CORR_GetQValues"); }
HRESULT CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value,
                                 VARIANT_BOOL* Result) override {
    return Hit("CORR_SetCorrectionValues");
}
HRESULT CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) override {
    return Hit("CORR_GetCorrectionValues");
}
HRESULT CreateModemConnection(int32_t Speed, int32_t COMPort, const BSTR& PhoneNumber,
                              TModemConnection* Result) override {
    return Hit("CreateModemConnection");
}
HRESULT CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) override {
    return Hit("CreateDirectConnection");
}
HRESULT TerminateModemConnection(TTerminateModemConnection* Result) override {
    return Hit("TerminateModemConnection");
}
HRESULT TerminateDirectConnection(VARIANT_BOOL* Result) override { return Hit("TerminateDirectConnection"); }
HRESULT get_MODEM_DialCommand(BSTR* Value) override { return Hit("get_MODEM_DialCommand"); }
HRESULT put_MODEM_DialCommand(const BSTR& Value) override { return Hit("put_MODEM_DialCommand"); }
HRESULT get_MODEM_HangupCommand(BSTR* Value) override { return Hit("get_MODEM_HangupCommand"); }
HRESULT put_MODEM_HangupCommand(const BSTR& Value) override { return Hit("put_MODEM_HangupCommand"); }
HRESULT get_MODEM_CommandModeCommand(BSTR* Value) override { return Hit("get_MODEM_CommandModeCommand"); }
HRESULT put_MODEM_CommandModeCommand(const BSTR& Value) override { return Hit("put_MODEM_CommandModeCommand"); }
HRESULT get_MODEM_ConnectTimeout(int32_t* Value) override { return Hit("get_MODEM_ConnectTimeout"); }
HRESULT put_MODEM_ConnectTimeout(int32_t Value) override { return Hit("put_MODEM_ConnectTimeout"); }
HRESULT CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) override {
    return Hit("CreateModemListeningConnection");
}
HRESULT StopModemListeningConnection(VARIANT_BOOL* Result) override {
    return Hit("StopModemListeningConnection");
}
HRESULT IsModemListeningConnectionEstablished(int32_t* Result) override {
    return Hit("IsModemListeningConnectionEstablished");
}
HRESULT TEST_StartClock(VARIANT_BOOL* Result) override { return Hit("TEST_StartClock"); }
HRESULT TEST_StopClock(VARIANT_BOOL* Result) override { return Hit("TEST_StopClock"); }
HRESULT TEST_Microcomm(VARIANT_BOOL* Result) override { return Hit("TEST_Microcomm"); }
HRESULT TEST_RepetitionConnector(VARIANT_BOOL* Result) override { return Hit("TEST_RepetitionConnector"); }
HRESULT TEST_OptionBoard(int32_t* Result) override { return Hit("TEST_OptionBoard"); }
HRESULT TEST_ADC(int32_t* Result) override { return Hit("TEST_ADC"); }
// DATE parameters are rows' "d". The eight inputs in order are string, date, long, long, string,
// string, enumeration, string, giving "sdllsses"; the same string serves
// TEST_StoreManufacturerData.
HRESULT TEST_CreateManufacturerFlashBData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion,
                                          int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1,
                                          const BSTR& HardwareVersionPart2, TCardType CardType,
                                          const BSTR& SubcontractingRef, BSTR* Result) override {
    return Hit("TEST_CreateManufacturerFlashBData");
}
HRESULT TEST_StoreManufacturerData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion,
                                   int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1,
                                   const BSTR& HardwareVersionPart2, TCardType CardType,
                                   const BSTR& SubcontractingRef, VARIANT_BOOL* Result) override {
    return Hit("TEST_StoreManufacturerData");
}
HRESULT GetActivexPath(BSTR* Result) override { return Hit("GetActivexPath"); }
HRESULT TEST_ConfigureDeviceSpecific(VARIANT_BOOL* Result) override {
    return Hit("TEST_ConfigureDeviceSpecific");
}
HRESULT TEST_BP1(TTestBP* Result) override { return Hit("TEST_BP1"); }
HRESULT TEST_BP2(TTestBP* Result) override { return Hit("TEST_BP2"); }
HRESULT INTF_ChangeOutput(TINTFOutput Output, TINTFOutputLevel Level, VARIANT_BOOL* Result) override {
    return Hit("INTF_ChangeOutput");
}
HRESULT INTF_Command(TINTFCommand Command, int32_t Param, VARIANT_BOOL* Result) override {
    return Hit("INTF_Command");
}
HRESULT TEST_Set3V(VARIANT_BOOL* Result) override { return Hit("TEST_Set3V"); }
HRESULT get_ReadStatus(int32_t* Value) override { return Hit("get_ReadStatus"); }
HRESULT GetAreaDump(TMemoryType Memory, const BSTR& AreaName, BSTR* Result) override {
    return Hit("GetAreaDump");
}
HRESULT LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory,
                     const BSTR& ForceFilename, VARIANT_BOOL* Result) override {
    return Hit("LOG_StartLog");
}
HRESULT get_Connect_TestVersion(BSTR* Value) override { return Hit("get_Connect_TestVersion"); }
HRESULT get_CORR_MainGridNumber(int32_t* Value) override { return Hit("get_CORR_MainGridNumber"); }
HRESULT put_CORR_MainGridNumber(int32_t Value) override { return Hit("put_CORR_MainGridNumber"); }
HRESULT get_CORR_SecondaryGridNumber(int32_t* Value) override { return Hit("get_CORR_SecondaryGridNumber"); }
HRESULT put_CORR_SecondaryGridNumber(int32_t Value) override { return Hit("put_CORR_SecondaryGridNumber"); }
HRESULT get_HEADER_C_Field_Hex(BSTR* Value) override { return Hit("get_HEADER_C_Field_Hex"); }
HRESULT get_HEADER_A_Field(int32_t* Value) override { return Hit("get_HEADER_A_Field"); }
HRESULT get_HEADER_CI_Field_Hex(BSTR* Value) override { return Hit("get_HEADER_CI_Field_Hex"); }
HRESULT get_HEADER_DeviceID(BSTR* Value) override { return Hit("get_HEADER_DeviceID"); }
HRESULT get_HEADER_ManufacturerID_Hex(BSTR* Value) override { return Hit("get_HEADER_ManufacturerID_Hex"); }
HRESULT get_HEADER_ManufacturerName(BSTR* Value) override { return Hit("get_HEADER_ManufacturerName"); }
HRESULT get_HEADER_Generation(int32_t* Value) override { return Hit("get_HEADER_Generation"); }
HRESULT get_HEADER_Medium(int32_t* Value) override { return Hit("get_HEADER_Medium"); }
HRESULT get_HEADER_MediumName(BSTR* Value) override { return Hit("get_HEADER_MediumName"); }
HRESULT get_HEADER_TransmissionCount(int32_t* Value) override { return Hit("get_HEADER_TransmissionCount"); }
HRESULT get_HEADER_Status(BSTR* Value) override { return Hit("get_HEADER_Status"); }
HRESULT get_HEADER_Signature(BSTR* Value) override { return Hit("get_HEADER_Signature"); }
HRESULT DR_DIFHex(int32_t Index, BSTR* Result) override { return Hit("DR_DIFHex"); }
HRESULT DR_Function(int32_t Index, int32_t* Result) override { return Hit("DR_Function"); }
HRESULT DR_FunctionStr(int32_t Index, BSTR* Result) override { return Hit("DR_FunctionStr"); }
HRESULT DR_DataField(int32_t Index, int32_t* Result) override { return Hit("DR_DataField"); }
HRESULT DR_DataFieldStr(int32_t Index, BSTR* Result) override { return Hit("DR_DataFieldStr"); }
HRESULT DR_VIFHex(int32_t Index, BSTR* Result) override { return Hit("DR_VIFHex"); }
HRESULT DR_DataHex(int32_t Index, BSTR* Result) override { return Hit("DR_DataHex"); }
HRESULT DR_SecondaryVIFHex(int32_t Index, BSTR* Result) override { return Hit("DR_SecondaryVIFHex"); }
HRESULT DR_VIFStr(int32_t Index, BSTR* Result) override { return Hit("DR_VIFStr"); }
HRESULT DR_StorageNumber(int32_t Index, BSTR* Result) override { return Hit("DR_StorageNumber"); }
HRESULT DR_Subunit(int32_t Index, int32_t* Result) override { return Hit("DR_Subunit"); }
HRESULT DR_Tariff(int32_t Index, int32_t* Result) override { return Hit("DR_Tariff"); }
HRESULT DR_DataValue(int32_t Index, BSTR* Result) override { return Hit("DR_DataValue"); }
HRESULT DR_UnitStr(int32_t Index, BSTR* Result) override { return Hit("DR_UnitStr"); }
HRESULT get_DR_DataRecordNumber(int32_t* Value) override { return Hit("get_DR_DataRecordNumber"); }
HRESULT MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) override {
    return Hit("MBUS_SelectFrame");
}
HRESULT MBUS_REQUD2(TOrvexReceiveError* Result) override { return Hit("MBUS_REQUD2"); }
HRESULT MBUS_CompleteIdentification(const BSTR& CustomerNumber, const BSTR& Medium,
                                    VARIANT_BOOL* Result) override {
    return Hit("MBUS_CompleteIdentification");
}
HRESULT MBUS_PartialIdentification(const BSTR& CustomerNumber, VARIANT_BOOL* Result) override {
    return Hit("MBUS_PartialIdentification");
}
HRESULT MBUS_SetDateTime(DATE DateTime, VARIANT_BOOL* Result) override { return Hit("MBUS_SetDateTime"); }
HRESULT MBUS_SetPrimaryAdress(int32_t Address, VARIANT_BOOL* Result) override {
    return Hit("MBUS_SetPrimaryAdress");
}
HRESULT TEST_STDPulsesStart(VARIANT_BOOL* Result) override { return Hit("TEST_STDPulsesStart"); }
HRESULT TEST_AsyncMicrocomm(VARIANT_BOOL* Result) override { return Hit("TEST_AsyncMicrocomm"); }
HRESULT TEST_STDPulsesStop(int32_t* Result) override { return Hit("TEST_STDPulsesStop"); }
HRESULT INTF_StandAlone_Command(TINTFStandAloneCommand Command, TINTFStandAloneCommandCode CommandCode,
                                int32_t CommandParameter, VARIANT_BOOL* Result) override {
    return Hit("INTF_StandAlone_Command");
}
HRESULT get_CORR_SA_TempCount(int32_t* Value) override { return Hit("get_CORR_SA_TempCount"); }
HRESULT put_CORR_SA_TempCount(int32_t Value) override { return Hit("put_CORR_SA_TempCount"); }
HRESULT get_CORR_SA_QCount(int32_t* Value) override { return Hit("get_CORR_SA_QCount"); }
HRESULT put_CORR_SA_QCount(int32_t Value) override { return Hit("put_CORR_SA_QCount"); }
HRESULT get_CORR_SA_ChecksumState(int32_t* Value) override { return Hit("get_CORR_SA_ChecksumState"); }
HRESULT CORR_SA_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override {
    return Hit("CORR_SA_SetTempValues");
}
HRESULT CORR_SA_GetTempValues(int32_t Index, int32_t* Result) override { return Hit("CORR_SA_GetTempValues"); }
HRESULT CORR_SA_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) override {
    return Hit("CORR_SA_SetQValues");
}
HRESULT CORR_SA_GetQValues(int32_t Index, int32_t* Result) override { return Hit("CORR_SA_GetQValues"); }
HRESULT CORR_SA_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value,
                                    VARIANT_BOOL* Result) override {
    return Hit("CORR_SA_SetCorrectionValues");
}
HRESULT CORR_SA_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) override {
    return Hit("CORR_SA_GetCorrectionValues");
}
HRESULT get_CORR_SA_MainGridNumber(int32_t* Value) override { return Hit("get_CORR_SA_MainGridNumber"); }
HRESULT put_CORR_SA_MainGridNumber(int32_t Value) override { return Hit("put_CORR_SA_MainGridNumber"); }
HRESULT get_CORR_SA_SecondaryGridNumber(int32_t* Value) override {
    return Hit("get_CORR_SA_SecondaryGridNumber");
}
HRESULT put_CORR_SA_SecondaryGridNumber(int32_t Value) override {
    return Hit("put_CORR_SA_SecondaryGridNumber");
}
HRESULT TEST_GExpStandAlone(TTestGExp* Result) override { return Hit("TEST_GExpStandAlone"); }
HRESULT TEST_Reset3V(VARIANT_BOOL* Result) override { return Hit("TEST_Reset3V"); }
HRESULT get_MBUS_Retries(int32_t* Value) override { return Hit("get_MBUS_Retries"); }
HRESULT put_MBUS_Retries(int32_t Value) override { return Hit("put_MBUS_Retries"); }
HRESULT MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut, VARIANT_BOOL* Result) override {
    return Hit("MBUS_DataloggingConfig");
}
HRESULT DATALOG_Download(int32_t From, int32_t To, VARIANT_BOOL* Result) override {
    return Hit("DATALOG_Download");
}
HRESULT DATALOG_DownloadStatus(int32_t* Result) override { return Hit("DATALOG_DownloadStatus"); }
// DATALOG_SetConfig has no Result pointer, so its HRESULT is the only answer. Its row still passes
// one long.
HRESULT DATALOG_SetConfig(int32_t Config) override { return Hit("DATALOG_SetConfig"); }
HRESULT DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex, VARIANT* Result) override {
    return Hit("DATALOG_GetRecordValue");
}
// DATALOG_AbortDownload takes no arguments and has no result pointer at all.
HRESULT DATALOG_AbortDownload() override { return Hit("DATALOG_AbortDownload"); }
HRESULT MODEM_SetAlertPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber,
                                  VARIANT_BOOL* Result) override {
    return Hit("MODEM_SetAlertPhoneNumber");
}
HRESULT MODEM_SetPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber,
                             VARIANT_BOOL* Result) override {
    return Hit("MODEM_SetPhoneNumber");
}
HRESULT MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE CallDate, VARIANT_BOOL* Result) override {
    return Hit("MODEM_SetCallDate");
}
HRESULT ERRORLOG_Get(VARIANT_BOOL* Result) override { return Hit("ERRORLOG_Get"); }
HRESULT ERRORLOG_DateTime(int32_t Index, DATE* Result) override { return Hit("ERRORLOG_DateTime"); }
// ERRORLOG_ErrorFlag and ERRORLOG_ErrorMask take a long index; their rows are "l" like
// ERRORLOG_DateTime.
HRESULT ERRORLOG_ErrorFlag(int32_t Index, DATE* Result) override { return Hit("ERRORLOG_ErrorFlag"); }
HRESULT ERRORLOG_ErrorMask(int32_t Index, DATE* Result) override { return Hit("ERRORLOG_ErrorMask"); }
HRESULT get_ERRORLOG_Count(int32_t* Value) override { return Hit("get_ERRORLOG_Count"); }
HRESULT ModemListen(VARIANT_BOOL* Result) override { return Hit("ModemListen"); }
HRESULT ModemSendHangUpCommand(VARIANT_BOOL* Result) override { return Hit("ModemSendHangUpCommand"); }
HRESULT MBUS_SetPeakIntegTime(int32_t PeakIntegTime, VARIANT_BOOL* Result) override {
    return Hit("MBUS_SetPeakIntegTime");
}
HRESULT MBUS_SetTariffThresholds(TTariffMode Threshold1Type, float Threshold1Value, TTariffMode Threshold2Type,
                                 float Threshold2Value, VARIANT_BOOL* Result) override {
    return Hit("MBUS_SetTariffThresholds");
}
HRESULT get_MODEM_InitString(BSTR* Value) override { return Hit("get_MODEM_InitString"); }
HRESULT put_MODEM_InitString(const BSTR& Value) override { return Hit("put_MODEM_InitString"); }
HRESULT get_MBUS_VIFMainUnits(int32_t* Value) override { return Hit("get_MBUS_VIFMainUnits"); }
HRESULT put_MBUS_VIFMainUnits(int32_t Value) override { return Hit("put_MBUS_VIFMainUnits"); }
HRESULT TESTBENCH_TemperatureTest(TTemperatureMode TempMode, TTempDiff TempDiff, TTempOut TempOut,
                                  VARIANT_BOOL* Result) override {
    return Hit("TESTBENCH_TemperatureTest");
}
HRESULT TESTBENCH_BatteryLevelTest(VARIANT_BOOL* Result) override { return Hit("TESTBENCH_BatteryLevelTest"); }
HRESULT TESTBENCH_KdTTest(VARIANT_BOOL* Result) override { return Hit("TESTBENCH_KdTTest"); }
HRESULT TESTBENCH_VolumeStart(VARIANT_BOOL* Result) override { return Hit("TESTBENCH_VolumeStart"); }
HRESULT TESTBENCH_VolumeStop(VARIANT_BOOL* Result) override { return Hit("TESTBENCH_VolumeStop"); }
HRESULT TESTBENCH_VolumeReset(VARIANT_BOOL* Result) override { return Hit("TESTBENCH_VolumeReset"); }
HRESULT TESTBENCH_UltraxConfigRead(VARIANT_BOOL* Result) override { return Hit("TESTBENCH_UltraxConfigRead"); }
HRESULT TESTBENCH_ReadResult(TResultType ResultType, VARIANT* Result) override {
    return Hit("TESTBENCH_ReadResult");
}
// This is the only member taking float pointers as inputs. Its row "FFF" makes ArgumentsOf pass
// three VT_R4 values by reference into the caller's floats array.
HRESULT TESTBENCH_TriggerAndReadTemp(float* Tin, float* Tout, float* TDiff, VARIANT_BOOL* Result) override {
    return Hit("TESTBENCH_TriggerAndReadTemp");
}
// Twenty arguments in declared order: fourteen enumerations, the KTIdent string, an enumeration, a
// long, two enumerations and a long. That gives "eeeeeeeeeeeeeeseleel". The member has no Result
// pointer.
HRESULT KT400_Set_ComIO_Config1(TRelayType RelayType1, TRelayTypeMode RelayType1Mode, TRelayType RelayType2,
                                TRelayTypeMode RelayType2Mode, TAnalogType AnalogType1,
                                TAnalogTypeMode AnalogType1Mode, TAnalogType AnalogType2,
                                TAnalogTypeMode AnalogType2Mode, TAnalogType AnalogType3,
                                TAnalogTypeMode AnalogType3Mode, TAnalogType AnalogType4,
                                TAnalogTypeMode AnalogType4Mode, TCommProtocol CommProtocol, TWMConfig WMConfig,
                                const BSTR& KTIdent, TFormatCharLength Format_CharLength, int32_t Format_Stop,
                                TFormatParity Format_Parity, TFormatParityEn Format_ParityEn,
                                int32_t bDisplayProtocolFF) override {
    return Hit("KT400_Set_ComIO_Config1");
}
// Sixteen inputs: ten floats, two pulse-weight enumerations, two strings, the baud-rate
// enumeration and a long. That gives "ffffffffffeessel" ahead of the Result pointer.
HRESULT KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1,
                                float MinValue2, float MaxValue2, float MinValue3, float MaxValue3,
                                float MinValue4, float MaxValue4, TWMPulseWeight WM1_PulseValue,
                                TWMPulseWeight WM2_PulseValue, const BSTR& WM1Index, const BSTR& WM2Index,
                                TBaudrate Baudrate, int32_t ResponseDelay, VARIANT_BOOL* Result) override {
    return Hit("KT400_Set_ComIO_Config2");
}
HRESULT get_USB(VARIANT_BOOL* Value) override { return Hit("get_USB"); }
HRESULT put_USB(VARIANT_BOOL Value) override { return Hit("put_USB"); }
HRESULT get_ActivexPath(BSTR* Value) override { return Hit("get_ActivexPath"); }
HRESULT get_LanguageFile(BSTR* Value) override { return Hit("get_LanguageFile"); }
HRESULT put_LanguageFile(const BSTR& Value) override { return Hit("put_LanguageFile"); }
// WRX_Connect mirrors Connect with one long, the port, but has its own identifier 202.
HRESULT WRX_Connect(int32_t Port, TConnectStatus* Result) override { return Hit("WRX_Connect"); }
HRESULT WRX_Write(VARIANT_BOOL* Result) override { return Hit("WRX_Write"); }
HRESULT WRX_Read(VARIANT_BOOL* Result) override { return Hit("WRX_Read"); }
HRESULT get_WRX_CustomerConfig(int32_t* Value) override { return Hit("get_WRX_CustomerConfig"); }
HRESULT put_WRX_CustomerConfig(int32_t Value) override { return Hit("put_WRX_CustomerConfig"); }
HRESULT get_WRX_WeekDays1(int32_t* Value) override { return Hit("get_WRX_WeekDays1"); }
HRESULT put_WRX_WeekDays1(int32_t Value) override { return Hit("put_WRX_WeekDays1"); }
HRESULT get_WRX_WeekDays2(int32_t* Value) override { return Hit("get_WRX_WeekDays2"); }
HRESULT put_WRX_WeekDays2(int32_t Value) override { return Hit("put_WRX_WeekDays2"); }
HRESULT get_WRX_OpenHour1(int32_t* Value) override { return Hit("get_WRX_OpenHour1"); }
HRESULT put_WRX_OpenHour1(int32_t Value) override { return Hit("put_WRX_OpenHour1"); }
HRESULT get_WRX_OpenHour2(int32_t* Value) override { return Hit("get_WRX_OpenHour2"); }
HRESULT put_WRX_OpenHour2(int32_t Value) override { return Hit("put_WRX_OpenHour2"); }
HRESULT get_WRX_CloseHour1(int32_t* Value) override { return Hit("get_WRX_CloseHour1"); }
HRESULT put_WRX_CloseHour1(int32_t Value) override { return Hit("put_WRX_CloseHour1"); }
HRESULT get_WRX_CloseHour2(int32_t* Value) override { return Hit("get_WRX_CloseHour2"); }
HRESULT put_WRX_CloseHour2(int32_t Value) override { return Hit("put_WRX_CloseHour2"); }
HRESULT get_WRX_WakeUpLength1(int32_t* Value) override { return Hit("get_WRX_WakeUpLength1"); }
HRESULT put_WRX_WakeUpLength1(int32_t Value) override { return Hit("put_WRX_WakeUpLength1"); }
HRESULT get_WRX_WakeUpLength2(int32_t* Value) override { return Hit("get_WRX_WakeUpLength2"); }
HRESULT put_WRX_WakeUpLength2(int32_t Value) override { return Hit("put_WRX_WakeUpLength2"); }
// WRX_Command takes an enumeration then a long, row "el", like INTF_Command.
HRESULT WRX_Command(TWRXCommands Command, int32_t Param, VARIANT_BOOL* Result) override {
    return Hit("WRX_Command");
}

private:
    // Shared body of every override: it records the slot name and reports success. Test one's S_OK
    // therefore measures what InvokeOrvexX passes back from a slot that succeeded.
    HRESULT Hit(const char* slot) {
        hit = slot;
        return S_OK;
    }
};

// A row: dispatch identifier, member, accessor, argument kinds (l long,
// e enumeration, s string, v variant, b boolean, d date, f float, F float by
// reference) and the slot that must run.
struct Row {
    // Dispatch identifier that InvokeOrvexX receives. It is also the value OrvexXIDsOfNames must
    // return for name.
    DISPID id;
    // Member name looked up by OrvexXIDsOfNames in test one. It is ASCII only, since the test
    // widens it char by char.
    const char* name;
    // One DISPATCH_ flag. A PROPERTYPUT row makes InvokeRow add the named DISPID_PROPERTYPUT
    // argument.
    uint16_t kind;
    // Kind letters in the member's declared parameter order, out-pointers excluded. Put rows carry
    // exactly one letter, the new value.
    const char* arguments;
    // Name that Hit must have recorded once the row has been invoked.
    const char* slot;
};

// One row per accessor, with get and put of a property sharing an identifier and differing only in
// kind. The pair (id, kind) must be unique, there must be exactly 238 rows, and no row may use 189
// to 200. Rows follow the order of the overrides above, not identifier order: TEST_CRC (62) comes
// after Optical (66), and CORR_TempCount (20) after TempCommandDelayMs (69).
const Row kRows[] = {
    {5, "Visible", DISPATCH_PROPERTYGET, "", "get_Visible"},
    {5, "Visible", DISPATCH_PROPERTYPUT, "b", "put_Visible"},
    {1, "COM_Port", DISPATCH_PROPERTYGET, "", "get_COM_Port"},
    {2, "COM_Speed", DISPATCH_PROPERTYGET, "", "get_COM_Speed"},
    {3, "COM_DTROption", DISPATCH_PROPERTYGET, "", "get_COM_DTROption"},
    {3, "COM_DTROption", DISPATCH_PROPERTYPUT, "l", "put_COM_DTROption"},
    {4, "COM_RTSOption", DISPATCH_PROPERTYGET, "", "get_COM_RTSOption"},
    {4, "COM_RTSOption", DISPATCH_PROPERTYPUT, "l", "put_COM_RTSOption"},
    {6, "SetRTS", DISPATCH_METHOD, "", "SetRTS"},
    {7, "ResetRTS", DISPATCH_METHOD, "", "ResetRTS"},
    {8, "SetDTR", DISPATCH_METHOD, "", "SetDTR"},
    {9, "ResetDTR", DISPATCH_METHOD, "", "ResetDTR"},
    {10, "Connect_Speed", DISPATCH_PROPERTYGET, "", "get_Connect_Speed"},
    {11, "Connect_Generation", DISPATCH_PROPERTYGET, "", "get_Connect_Generation"},
    {12, "Connect_ProductType", DISPATCH_PROPERTYGET, "", "get_Connect_ProductType"},
    {13, "Connect_MetrologicalVersion", DISPATCH_PROPERTYGET, "", "get_Connect_MetrologicalVersion"},
    {14, "Connect_ApplicativeVersion", DISPATCH_PROPERTYGET, "", "get_Connect_ApplicativeVersion"},
    {15, "Connect_ProductState", DISPATCH_PROPERTYGET, "", "get_Connect_ProductState"},
    {16, "Connect_FabricationNumber", DISPATCH_PROPERTYGET, "", "get_Connect_FabricationNumber"},
    {17, "Connect_CustomerNumber", DISPATCH_PROPERTYGET, "", "get_Connect_CustomerNumber"},
    {18, "Connect", DISPATCH_METHOD, "l", "Connect"},
    {19, "Disconnect", DISPATCH_METHOD, "", "Disconnect"},
    {26, "MapFolder", DISPATCH_PROPERTYGET, "", "get_MapFolder"},
    {26, "MapFolder", DISPATCH_PROPERTYPUT, "s", "put_MapFolder"},
    {27, "ReadVariable", DISPATCH_METHOD, "ess", "ReadVariable"},
    {28, "RAMAnywhereReading", DISPATCH_METHOD, "ll", "RAMAnywhereReading"},
    {29, "EEPAnywhereReading", DISPATCH_METHOD, "ll", "EEPAnywhereReading"},
    {30, "ReadArea", DISPATCH_METHOD, "es", "ReadArea"},
    {31, "GetVariableValue", DISPATCH_METHOD, "ess", "GetVariableValue"},
    {32, "GetErrorDescription", DISPATCH_METHOD, "el", "GetErrorDescription"},
    {33, "TestAreaChecksum", DISPATCH_METHOD, "es", "TestAreaChecksum"},
    {34, "SetVariableValue", DISPATCH_METHOD, "essv", "SetVariableValue"},
    {35, "WriteArea", DISPATCH_METHOD, "es", "WriteArea"},
    {36, "RAMCheckWriting", DISPATCH_PROPERTYGET, "", "get_RAMCheckWriting"},
    {36, "RAMCheckWriting", DISPATCH_PROPERTYPUT, "b", "put_RAMCheckWriting"},
    {37, "EEPCheckWriting", DISPATCH_PROPERTYGET, "", "get_EEPCheckWriting"},
    {37, "EEPCheckWriting", DISPATCH_PROPERTYPUT, "b", "put_EEPCheckWriting"},
    {38, "GetAreaVariableList", DISPATCH_METHOD, "es", "GetAreaVariableList"},
    {39, "WriteVariable", DISPATCH_METHOD, "essv", "WriteVariable"},
    {40, "ResetValues", DISPATCH_METHOD, "l", "ResetValues"},
    {41, "ManufacturerCommands", DISPATCH_METHOD, "el", "ManufacturerCommands"},
    {42, "DefaultConfigEEP", DISPATCH_METHOD, "l", "DefaultConfigEEP"},
    {43, "PoxArea", DISPATCH_METHOD, "es", "PoxArea"},
    {44, "MBUS_SetBaudrate", DISPATCH_METHOD, "e", "MBUS_SetBaudrate"},
    {45, "RAMAnywhereWriting", DISPATCH_METHOD, "ls", "RAMAnywhereWriting"},
    {46, "EEPAnywhereWriting", DISPATCH_METHOD, "ls", "EEPAnywhereWriting"},
    {47, "EncodeT0", DISPATCH_METHOD, "l", "EncodeT0"},
    {48, "DecodeT0", DISPATCH_METHOD, "l", "DecodeT0"},
    {49, "ReadContiguousRAM", DISPATCH_METHOD, "sss", "ReadContiguousRAM"},
    {50, "Pause", DISPATCH_METHOD, "", "Pause"},
    {51, "Resume", DISPATCH_METHOD, "", "Resume"},
    {52, "SetVariableValueText", DISPATCH_METHOD, "esss", "SetVariableValueText"},
    {53, "TEST_RunMode", DISPATCH_METHOD, "", "TEST_RunMode"},
    {54, "TEST_BackgroundMode", DISPATCH_METHOD, "", "TEST_BackgroundMode"},
    {55, "TEST_FullDisplay", DISPATCH_METHOD, "", "TEST_FullDisplay"},
    {56, "TEST_NoDisplay", DISPATCH_METHOD, "", "TEST_NoDisplay"},
    {57, "TEST_OddDisplay", DISPATCH_METHOD, "", "TEST_OddDisplay"},
    {58, "TEST_EvenDisplay", DISPATCH_METHOD, "", "TEST_EvenDisplay"},
    {59, "TEST_EEPROMLow", DISPATCH_METHOD, "", "TEST_EEPROMLow"},
    {60, "TEST_EEPROMHigh", DISPATCH_METHOD, "", "TEST_EEPROMHigh"},
    {61, "TEST_Temperature", DISPATCH_METHOD, "l", "TEST_Temperature"},
    {63, "TEST_GExp", DISPATCH_METHOD, "", "TEST_GExp"},
    {64, "TEST_AverageTin", DISPATCH_METHOD, "", "TEST_AverageTin"},
    {65, "TEST_AverageTout", DISPATCH_METHOD, "", "TEST_AverageTout"},
    {66, "Optical", DISPATCH_PROPERTYGET, "", "get_Optical"},
    {66, "Optical", DISPATCH_PROPERTYPUT, "b", "put_Optical"},
    {62, "TEST_CRC", DISPATCH_METHOD, "", "TEST_CRC"},
    {67, "VTrigCommandDelayMs", DISPATCH_PROPERTYGET, "", "get_VTrigCommandDelayMs"},
    {67, "VTrigCommandDelayMs", DISPATCH_PROPERTYPUT, "l", "put_VTrigCommandDelayMs"},
    {68, "T0CommandDelayMs", DISPATCH_PROPERTYGET, "", "get_T0CommandDelayMs"},
    {68, "T0CommandDelayMs", DISPATCH_PROPERTYPUT, "l", "put_T0CommandDelayMs"},
    {69, "TempCommandDelayMs", DISPATCH_PROPERTYGET, "", "get_TempCommandDelayMs"},
    {69, "TempCommandDelayMs", DISPATCH_PROPERTYPUT, "l", "put_TempCommandDelayMs"},
    {20, "CORR_TempCount", DISPATCH_PROPERTYGET, "", "get_CORR_TempCount"},
    {20, "CORR_TempCount", DISPATCH_PROPERTYPUT, "l", "put_CORR_TempCount"},
    {21, "CORR_QCount", DISPATCH_PROPERTYGET, "", "get_CORR_QCount"},
    {21, "CORR_QCount", DISPATCH_PROPERTYPUT, "l", "put_CORR_QCount"},
    {70, "CORR_ChecksumState", DISPATCH_PROPERTYGET, "", "get_CORR_ChecksumState"},
    {22, "CORR_SetTempValues", DISPATCH_METHOD, "ll", "CORR_SetTempValues"},
    {23, "CORR_GetTempValues", DISPATCH_METHOD, "l", "CORR_GetTempValues"},
    {24, "CORR_SetQValues", DISPATCH_METHOD, "ll", "CORR_SetQValues"},
    {71, "CORR_GetQValues", DISPATCH_METHOD, "l", "CORR_GetQValues"},
    {72, "CORR_SetCorrectionValues", DISPATCH_METHOD, "lll", "CORR_SetCorrectionValues"},
    {73, "CORR_GetCorrectionValues", DISPATCH_METHOD, "ll", "CORR_GetCorrectionValues"},
    {74, "CreateModemConnection", DISPATCH_METHOD, "lls", "CreateModemConnection"},
    {75, "CreateDirectConnection", DISPATCH_METHOD, "ll", "CreateDirectConnection"},
    {76, "TerminateModemConnection", DISPATCH_METHOD, "", "TerminateModemConnection"},
    {79, "TerminateDirectConnection", DISPATCH_METHOD, "", "TerminateDirectConnection"},
    {77, "MODEM_DialCommand", DISPATCH_PROPERTYGET, "", "get_MODEM_DialCommand"},
    {77, "MODEM_DialCommand", DISPATCH_PROPERTYPUT, "s", "put_MODEM_DialCommand"},
    {78, "MODEM_HangupCommand", DISPATCH_PROPERTYGET, "", "get_MODEM_HangupCommand"},
    {78, "MODEM_HangupCommand", DISPATCH_PROPERTYPUT, "s", "put_MODEM_HangupCommand"},
    {80, "MODEM_CommandModeCommand", DISPATCH_PROPERTYGET, "", "get_MODEM_CommandModeCommand"},
    {80, "MODEM_CommandModeCommand", DISPATCH_PROPERTYPUT, "s", "put_MODEM_CommandModeCommand"},
    {81, "MODEM_ConnectTimeout", DISPATCH_PROPERTYGET, "", "get_MODEM_ConnectTimeout"},
    {81, "MODEM_ConnectTimeout", DISPATCH_PROPERTYPUT, "l", "put_MODEM_ConnectTimeout"},
    {83, "CreateModemListeningConnection", DISPATCH_METHOD, "ll", "CreateModemListeningConnection"},
    {82, "StopModemListeningConnection", DISPATCH_METHOD, "", "StopModemListeningConnection"},
    {84, "IsModemListeningConnectionEstablished", DISPATCH_METHOD, "", "IsModemListeningConnectionEstablished"},
    {85, "TEST_StartClock", DISPATCH_METHOD, "", "TEST_StartClock"},
    {86, "TEST_StopClock", DISPATCH_METHOD, "", "TEST_StopClock"},
    {87, "TEST_Microcomm", DISPATCH_METHOD, "", "TEST_Microcomm"},
    {88, "TEST_RepetitionConnector", DISPATCH_METHOD, "", "TEST_RepetitionConnector"},
    {89, "TEST_OptionBoard", DISPATCH_METHOD, "", "TEST_OptionBoard"},
    {90, "TEST_ADC", DISPATCH_METHOD, "", "TEST_ADC"},
    {91, "TEST_CreateManufacturerFlashBData", DISPATCH_METHOD, "sdllsses", "TEST_CreateManufacturerFlashBData"},
    {93, "TEST_StoreManufacturerData", DISPATCH_METHOD, "sdllsses", "TEST_StoreManufacturerData"},
    {96, "GetActivexPath", DISPATCH_METHOD, "", "GetActivexPath"},
    {98, "TEST_ConfigureDeviceSpecific", DISPATCH_METHOD, "", "TEST_ConfigureDeviceSpecific"},
    {99, "TEST_BP1", DISPATCH_METHOD, "", "TEST_BP1"},
    {100, "TEST_BP2", DISPATCH_METHOD, "", "TEST_BP2"},
    {108, "INTF_ChangeOutput", DISPATCH_METHOD, "ee", "INTF_ChangeOutput"},
    {109, "INTF_Command", DISPATCH_METHOD, "el", "INTF_Command"},
    {97, "TEST_Set3V", DISPATCH_METHOD, "", "TEST_Set3V"},
    {95, "ReadStatus", DISPATCH_PROPERTYGET, "", "get_ReadStatus"},
    {25, "GetAreaDump", DISPATCH_METHOD, "es", "GetAreaDump"},
    {92, "LOG_StartLog", DISPATCH_METHOD, "esss", "LOG_StartLog"},
    {101, "Connect_TestVersion", DISPATCH_PROPERTYGET, "", "get_Connect_TestVersion"},
    {102, "CORR_MainGridNumber", DISPATCH_PROPERTYGET, "", "get_CORR_MainGridNumber"},
    {102, "CORR_MainGridNumber", DISPATCH_PROPERTYPUT, "l", "put_CORR_MainGridNumber"},
    {103, "CORR_SecondaryGridNumber", DISPATCH_PROPERTYGET, "", "get_CORR_SecondaryGridNumber"},
    {103, "CORR_SecondaryGridNumber", DISPATCH_PROPERTYPUT, "l", "put_CORR_SecondaryGridNumber"},
    {104, "HEADER_C_Field_Hex", DISPATCH_PROPERTYGET, "", "get_HEADER_C_Field_Hex"},
    {105, "HEADER_A_Field", DISPATCH_PROPERTYGET, "", "get_HEADER_A_Field"},
    {106, "HEADER_CI_Field_Hex", DISPATCH_PROPERTYGET, "", "get_HEADER_CI_Field_Hex"},
    {107, "HEADER_DeviceID", DISPATCH_PROPERTYGET, "", "get_HEADER_DeviceID"},
    {110, "HEADER_ManufacturerID_Hex", DISPATCH_PROPERTYGET, "", "get_HEADER_ManufacturerID_Hex"},
    {111, "HEADER_ManufacturerName", DISPATCH_PROPERTYGET, "", "get_HEADER_ManufacturerName"},
    {112, "HEADER_Generation", DISPATCH_PROPERTYGET, "", "get_HEADER_Generation"},
    {113, "HEADER_Medium", DISPATCH_PROPERTYGET, "", "get_HEADER_Medium"},
    {114, "HEADER_MediumName", DISPATCH_PROPERTYGET, "", "get_HEADER_MediumName"},
    {115, "HEADER_TransmissionCount", DISPATCH_PROPERTYGET, "", "get_HEADER_TransmissionCount"},
    {116, "HEADER_Status", DISPATCH_PROPERTYGET, "", "get_HEADER_Status"},
    {117, "HEADER_Signature", DISPATCH_PROPERTYGET, "", "get_HEADER_Signature"},
    {118, "DR_DIFHex", DISPATCH_METHOD, "l", "DR_DIFHex"},
    {119, "DR_Function", DISPATCH_METHOD, "l", "DR_Function"},
    {120, "DR_FunctionStr", DISPATCH_METHOD, "l", "DR_FunctionStr"},
    {121, "DR_DataField", DISPATCH_METHOD, "l", "DR_DataField"},
    {122, "DR_DataFieldStr", DISPATCH_METHOD, "l", "DR_DataFieldStr"},
    {123, "DR_VIFHex", DISPATCH_METHOD, "l", "DR_VIFHex"},
    {124, "DR_DataHex", DISPATCH_METHOD, "l", "DR_DataHex"},
    {125, "DR_SecondaryVIFHex", DISPATCH_METHOD, "l", "DR_SecondaryVIFHex"},
    {126, "DR_VIFStr", DISPATCH_METHOD, "l", "DR_VIFStr"},
    {127, "DR_StorageNumber", DISPATCH_METHOD, "l", "DR_StorageNumber"},
    {128, "DR_Subunit", DISPATCH_METHOD, "l", "DR_Subunit"},
    {129, "DR_Tariff", DISPATCH_METHOD, "l", "DR_Tariff"},
    {130, "DR_DataValue", DISPATCH_METHOD, "l", "DR_DataValue"},
    {131, "DR_UnitStr", DISPATCH_METHOD, "l", "DR_UnitStr"},
    {132, "DR_DataRecordNumber", DISPATCH_PROPERTYGET, "", "get_DR_DataRecordNumber"},
    {133, "MBUS_SelectFrame", DISPATCH_METHOD, "e", "MBUS_SelectFrame"},
    {134, "MBUS_REQUD2", DISPATCH_METHOD, "", "MBUS_REQUD2"},
    {135, "MBUS_CompleteIdentification", DISPATCH_METHOD, "ss", "MBUS_CompleteIdentification"},
    {136, "MBUS_PartialIdentification", DISPATCH_METHOD, "s", "MBUS_PartialIdentification"},
    {137, "MBUS_SetDateTime", DISPATCH_METHOD, "d", "MBUS_SetDateTime"},
    {138, "MBUS_SetPrimaryAdress", DISPATCH_METHOD, "l", "MBUS_SetPrimaryAdress"},
    {139, "TEST_STDPulsesStart", DISPATCH_METHOD, "", "TEST_STDPulsesStart"},
    {140, "TEST_AsyncMicrocomm", DISPATCH_METHOD, "", "TEST_AsyncMicrocomm"},
    {141, "TEST_STDPulsesStop", DISPATCH_METHOD, "", "TEST_STDPulsesStop"},
    {142, "INTF_StandAlone_Command", DISPATCH_METHOD, "eel", "INTF_StandAlone_Command"},
    {143, "CORR_SA_TempCount", DISPATCH_PROPERTYGET, "", "get_CORR_SA_TempCount"},
    {143, "CORR_SA_TempCount", DISPATCH_PROPERTYPUT, "l", "put_CORR_SA_TempCount"},
    {144, "CORR_SA_QCount", DISPATCH_PROPERTYGET, "", "get_CORR_SA_QCount"},
    {144, "CORR_SA_QCount", DISPATCH_PROPERTYPUT, "l", "put_CORR_SA_QCount"},
    {145, "CORR_SA_ChecksumState", DISPATCH_PROPERTYGET, "", "get_CORR_SA_ChecksumState"},
    {146, "CORR_SA_SetTempValues", DISPATCH_METHOD, "ll", "CORR_SA_SetTempValues"},
    {147, "CORR_SA_GetTempValues", DISPATCH_METHOD, "l", "CORR_SA_GetTempValues"},
    {148, "CORR_SA_SetQValues", DISPATCH_METHOD, "ll", "CORR_SA_SetQValues"},
    {149, "CORR_SA_GetQValues", DISPATCH_METHOD, "l", "CORR_SA_GetQValues"},
    {150, "CORR_SA_SetCorrectionValues", DISPATCH_METHOD, "lll", "CORR_SA_SetCorrectionValues"},
    {151, "CORR_SA_GetCorrectionValues", DISPATCH_METHOD, "ll", "CORR_SA_GetCorrectionValues"},
    {152, "CORR_SA_MainGridNumber", DISPATCH_PROPERTYGET, "", "get_CORR_SA_MainGridNumber"},
    {152, "CORR_SA_MainGridNumber", DISPATCH_PROPERTYPUT, "l", "put_CORR_SA_MainGridNumber"},
    {153, "CORR_SA_SecondaryGridNumber", DISPATCH_PROPERTYGET, "", "get_CORR_SA_SecondaryGridNumber"},
    {153, "CORR_SA_SecondaryGridNumber", DISPATCH_PROPERTYPUT, "l", "put_CORR_SA_SecondaryGridNumber"},
    {154, "TEST_GExpStandAlone", DISPATCH_METHOD, "", "TEST_GExpStandAlone"},
    {155, "TEST_Reset3V", DISPATCH_METHOD, "", "TEST_Reset3V"},
    {156, "MBUS_Retries", DISPATCH_PROPERTYGET, "", "get_MBUS_Retries"},
    {156, "MBUS_Retries", DISPATCH_PROPERTYPUT, "l", "put_MBUS_Retries"},
    {157, "MBUS_DataloggingConfig", DISPATCH_METHOD, "ll", "MBUS_DataloggingConfig"},
    {158, "DATALOG_Download", DISPATCH_METHOD, "ll", "DATALOG_Download"},
    {159, "DATALOG_DownloadStatus", DISPATCH_METHOD, "", "DATALOG_DownloadStatus"},
    {160, "DATALOG_SetConfig", DISPATCH_METHOD, "l", "DATALOG_SetConfig"},
    {161, "DATALOG_GetRecordValue", DISPATCH_METHOD, "ll", "DATALOG_GetRecordValue"},
    {162, "DATALOG_AbortDownload", DISPATCH_METHOD, "", "DATALOG_AbortDownload"},
    {94, "MODEM_SetAlertPhoneNumber", DISPATCH_METHOD, "es", "MODEM_SetAlertPhoneNumber"},
    {163, "MODEM_SetPhoneNumber", DISPATCH_METHOD, "es", "MODEM_SetPhoneNumber"},
    {164, "MODEM_SetCallDate", DISPATCH_METHOD, "ed", "MODEM_SetCallDate"},
    {165, "ERRORLOG_Get", DISPATCH_METHOD, "", "ERRORLOG_Get"},
    {166, "ERRORLOG_DateTime", DISPATCH_METHOD, "l", "ERRORLOG_DateTime"},
    {167, "ERRORLOG_ErrorFlag", DISPATCH_METHOD, "l", "ERRORLOG_ErrorFlag"},
    {168, "ERRORLOG_ErrorMask", DISPATCH_METHOD, "l", "ERRORLOG_ErrorMask"},
    {169, "ERRORLOG_Count", DISPATCH_PROPERTYGET, "", "get_ERRORLOG_Count"},
    {170, "ModemListen", DISPATCH_METHOD, "", "ModemListen"},
    {171, "ModemSendHangUpCommand", DISPATCH_METHOD, "", "ModemSendHangUpCommand"},
    {172, "MBUS_SetPeakIntegTime", DISPATCH_METHOD, "l", "MBUS_SetPeakIntegTime"},
    {173, "MBUS_SetTariffThresholds", DISPATCH_METHOD, "efef", "MBUS_SetTariffThresholds"},
    {174, "MODEM_InitString", DISPATCH_PROPERTYGET, "", "get_MODEM_InitString"},
    {174, "MODEM_InitString", DISPATCH_PROPERTYPUT, "s", "put_MODEM_InitString"},
    {175, "MBUS_VIFMainUnits", DISPATCH_PROPERTYGET, "", "get_MBUS_VIFMainUnits"},
    {175, "MBUS_VIFMainUnits", DISPATCH_PROPERTYPUT, "l", "put_MBUS_VIFMainUnits"},
    {177, "TESTBENCH_TemperatureTest", DISPATCH_METHOD, "eee", "TESTBENCH_TemperatureTest"},
    {178, "TESTBENCH_BatteryLevelTest", DISPATCH_METHOD, "", "TESTBENCH_BatteryLevelTest"},
    {179, "TESTBENCH_KdTTest", DISPATCH_METHOD, "", "TESTBENCH_KdTTest"},
    {180, "TESTBENCH_VolumeStart", DISPATCH_METHOD, "", "TESTBENCH_VolumeStart"},
    {181, "TESTBENCH_VolumeStop", DISPATCH_METHOD, "", "TESTBENCH_VolumeStop"},
    {182, "TESTBENCH_VolumeReset", DISPATCH_METHOD, "", "TESTBENCH_VolumeReset"},
    {183, "TESTBENCH_UltraxConfigRead", DISPATCH_METHOD, "", "TESTBENCH_UltraxConfigRead"},
    {184, "TESTBENCH_ReadResult", DISPATCH_METHOD, "e", "TESTBENCH_ReadResult"},
    {176, "TESTBENCH_TriggerAndReadTemp", DISPATCH_METHOD, "FFF", "TESTBENCH_TriggerAndReadTemp"},
    {185, "KT400_Set_ComIO_Config1", DISPATCH_METHOD, "eeeeeeeeeeeeeeseleel", "KT400_Set_ComIO_Config1"},
    {186, "KT400_Set_ComIO_Config2", DISPATCH_METHOD, "ffffffffffeessel", "KT400_Set_ComIO_Config2"},
    {187, "USB", DISPATCH_PROPERTYGET, "", "get_USB"},
    {187, "USB", DISPATCH_PROPERTYPUT, "b", "put_USB"},
    {188, "ActivexPath", DISPATCH_PROPERTYGET, "", "get_ActivexPath"},
    {201, "LanguageFile", DISPATCH_PROPERTYGET, "", "get_LanguageFile"},
    {201, "LanguageFile", DISPATCH_PROPERTYPUT, "s", "put_LanguageFile"},
    {202, "WRX_Connect", DISPATCH_METHOD, "l", "WRX_Connect"},
    {203, "WRX_Write", DISPATCH_METHOD, "", "WRX_Write"},
    {204, "WRX_Read", DISPATCH_METHOD, "", "WRX_Read"},
    {205, "WRX_CustomerConfig", DISPATCH_PROPERTYGET, "", "get_WRX_CustomerConfig"},
    {205, "WRX_CustomerConfig", DISPATCH_PROPERTYPUT, "l", "put_WRX_CustomerConfig"},
    {206, "WRX_WeekDays1", DISPATCH_PROPERTYGET, "", "get_WRX_WeekDays1"},
    {206, "WRX_WeekDays1", DISPATCH_PROPERTYPUT, "l", "put_WRX_WeekDays1"},
    {207, "WRX_WeekDays2", DISPATCH_PROPERTYGET, "", "get_WRX_WeekDays2"},
    {207, "WRX_WeekDays2", DISPATCH_PROPERTYPUT, "l", "put_WRX_WeekDays2"},
    {208, "WRX_OpenHour1", DISPATCH_PROPERTYGET, "", "get_WRX_OpenHour1"},
    {208, "WRX_OpenHour1", DISPATCH_PROPERTYPUT, "l", "put_WRX_OpenHour1"},
    {209, "WRX_OpenHour2", DISPATCH_PROPERTYGET, "", "get_WRX_OpenHour2"},
    {209, "WRX_OpenHour2", DISPATCH_PROPERTYPUT, "l", "put_WRX_OpenHour2"},
    {210, "WRX_CloseHour1", DISPATCH_PROPERTYGET, "", "get_WRX_CloseHour1"},
    {210, "WRX_CloseHour1", DISPATCH_PROPERTYPUT, "l", "put_WRX_CloseHour1"},
    {211, "WRX_CloseHour2", DISPATCH_PROPERTYGET, "", "get_WRX_CloseHour2"},
    {211, "WRX_CloseHour2", DISPATCH_PROPERTYPUT, "l", "put_WRX_CloseHour2"},
    {212, "WRX_WakeUpLength1", DISPATCH_PROPERTYGET, "", "get_WRX_WakeUpLength1"},
    {212, "WRX_WakeUpLength1", DISPATCH_PROPERTYPUT, "l", "put_WRX_WakeUpLength1"},
    {213, "WRX_WakeUpLength2", DISPATCH_PROPERTYGET, "", "get_WRX_WakeUpLength2"},
    {213, "WRX_WakeUpLength2", DISPATCH_PROPERTYPUT, "l", "put_WRX_WakeUpLength2"},
    {214, "WRX_Command", DISPATCH_METHOD, "el", "WRX_Command"},
};

// Arguments of the kinds given, last first as Invoke takes them.
std::vector<VARIANT> ArgumentsOf(const std::string& kinds, float* floats) {
    // VARIANTs are first built in the order of the kinds string, that is the member's declared
    // order.
    std::vector<VARIANT> args;
    for (size_t i = 0; i < kinds.size(); ++i) {
        switch (kinds[i]) {
        // Every string argument carries the same one-character text; only its type matters to the
        // dispatcher.
        case 's': args.push_back(VARIANT::Str(u"x")); break;
        // A VARIANT parameter receives a double; any VARIANT type may fill that position.
        case 'v': args.push_back(VARIANT::R8(1.5)); break;
        case 'b': args.push_back(VARIANT::Bool(true)); break;
        // DATE parameters receive a VT_DATE value. The member only needs the type to be right, so
        // its value is not checked.
        case 'd': args.push_back(VARIANT::Date(46000.5)); break;
        case 'f': args.push_back(VARIANT::R4(2.5f)); break;
        // By-reference float: the pointer goes to floats[i], so i is the letter's position in
        // kinds. The caller's array must reach the last 'F', and it must outlive the call. For
        // "FFF", i runs 0 to 2, which fits the three-element arrays in the tests.
        case 'F': args.push_back(VARIANT::ByRef(VT_R4, &floats[i])); break;
        // 'l', 'e' and any other letter give a 32-bit integer 7. Enumerations therefore travel as
        // plain longs.
        default: args.push_back(VARIANT::I4(7)); break;
        }
    }
    // IDispatch keeps the last argument first in rgvarg. For "es", the list built as [I4 7, "x"]
    // is returned as ["x", I4 7], so rgvarg[1] is the enumeration.
    return {args.rbegin(), args.rend()};
}

// argErr is left null unless a test wants the index of the refused argument; only RefusedCalls
// passes one.
HRESULT InvokeRow(IOrvexX& target, const Row& row, std::vector<VARIANT>& args, VARIANT* result,
                  uint32_t* argErr = nullptr) {
    // params points into args, so the vector must stay alive and unchanged until InvokeOrvexX
    // returns. Each test keeps it as a local across the call.
    DISPPARAMS params;
    // The named identifier lives on this function's stack, which holds it for the whole
    // InvokeOrvexX call that reads it through params.
    DISPID named = DISPID_PROPERTYPUT;
    // With no arguments, cArgs is 0, and the dispatcher should not need to read through rgvarg.
    params.rgvarg = args.data();
    params.cArgs = static_cast<uint32_t>(args.size());
    // A property put is told apart by its one named argument, DISPID_PROPERTYPUT, as the dispatch
    // convention requires. Get and method calls add no named argument.
    if (row.kind == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    // The same result VARIANT is passed for methods, gets and puts alike; the tests never inspect
    // it.
    return InvokeOrvexX(target, row.id, row.kind, &params, result, argErr);
}

}  // namespace

TEST(OrvexXDispatchTest, EveryRowReachesItsSlot) {
    // ASSERT, not EXPECT: if a row is added or dropped, the test stops here before looping over a
    // table whose size no longer matches the interface.
    ASSERT_EQ(std::size(kRows), 238u);
    // Get and put of one property share an identifier, so uniqueness is checked on the pair with
    // the kind, not on the identifier alone.
    std::set<std::pair<DISPID, uint16_t>> seen;
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.name);
        // insert(...).second is false when the pair was already present, which flags a repeated
        // row.
        EXPECT_TRUE(seen.insert({row.id, row.kind}).second) << "identifier and accessor twice";
        // Identifiers 189 to 200 must stay free in the table; RefusedCalls uses 190 as its unknown
        // identifier.
        EXPECT_FALSE(row.id >= 189 && row.id <= 200) << "an unused identifier";
        // A fresh control per row starts with an empty hit. A row whose call reaches no slot
        // cannot inherit the previous row's name.
        RecordingControl control;
        // Zeroed targets for the up to three by-reference floats that ArgumentsOf may point at.
        float floats[3] = {};
        std::vector<VARIANT> args = ArgumentsOf(row.arguments, floats);
        VARIANT result;
        // The recording control answers S_OK from every slot, so anything else means the
        // dispatcher refused the call before reaching a slot.
        EXPECT_EQ(InvokeRow(control, row, args, &result), S_OK);
        // Compares the recorded name with the row. A dispatcher that sent the identifier to the
        // wrong slot, for instance the get instead of the put, fails here.
        EXPECT_EQ(control.hit, row.slot);

        // The name gives the identifier.
        const std::u16string name(row.name, row.name + std::char_traits<char>::length(row.name));
        // One name and a count of 1. For property rows, get and put look up the same name and must
        // both get the shared identifier.
        const char16_t* names[] = {name.c_str()};
        DISPID id = 0;
        // OrvexXIDsOfNames takes the names, their count and an output array, with no interface
        // GUID or locale.
        EXPECT_EQ(OrvexXIDsOfNames(names, 1, &id), S_OK);
        EXPECT_EQ(id, row.id);
    }
}

// The control without a link or a product: every accessor runs its member,
// none answers "not implemented". The waits for the absent meter pass on the
// manual clock.
TEST(OrvexXDispatchTest, EveryRowIsBuiltOnTheControl) {
    // The clock is declared before the scope object, so it is destroyed after it and outlives
    // every use the scope gives it.
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    // Allocated with new and freed only through Release at the end. The test expects the object to
    // start with one reference that no accessor keeps raised.
    TOrvexXImpl* control = new TOrvexXImpl;
    // The wait for a call holds the request worker until the end: it goes last.
    std::vector<Row> rows(std::begin(kRows), std::end(kRows));
    // The predicate is true for every row but ModemListen, so that single row moves to the end.
    // stable_partition keeps all other rows in table order.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const Row& row) { return row.name != std::string("ModemListen"); });
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.name);
        // Fresh per row: each by-reference float points at an array that lives as long as that
        // row's args.
        float floats[3] = {};
        std::vector<VARIANT> args = ArgumentsOf(row.arguments, floats);
        VARIANT result;
        // Only E_NOTIMPL fails the row. Errors the control gives without a link or product still
        // count, since the check is just that a member exists behind the identifier.
        EXPECT_NE(InvokeRow(*control, row, args, &result), E_NOTIMPL);
    }
    // Returning 0 shows the count fell from one to zero on this call, which releases the object
    // while the manual clock is still installed.
    EXPECT_EQ(control->Release(), 0u);
}

TEST(OrvexXDispatchTest, RefusedCalls) {
    // A single recording control serves every case; hit is cleared before each one.
    RecordingControl control;
    VARIANT result;
    // 99 is a marker: an argErr still holding it after the call shows the dispatcher did not write
    // an argument index.
    uint32_t argErr = 99;
    // Target of the by-reference long in the Connect case. It lives across the loop so the pointer
    // in cases stays valid.
    int32_t address = 1;
    // Each case gives its arguments directly in rgvarg order, last first, so Row.arguments and
    // Row.slot stay empty.
    struct Case {
        const char* what;
        Row row;
        std::vector<VARIANT> args;
        HRESULT expected;
        uint32_t expectedArgErr;
    };
    // Identifier 190 lies in the range test one keeps free. COM_Port has only a get row, so a put
    // on identifier 1 is refused as an unknown member, not as a bad argument.
    const Case cases[] = {
        {"unknown identifier", {190, "", DISPATCH_METHOD, "", ""}, {}, DISP_E_MEMBERNOTFOUND, 99},
        {"put of a get-only property", {1, "COM_Port", DISPATCH_PROPERTYPUT, "", ""}, {VARIANT::I4(1)},
         DISP_E_MEMBERNOTFOUND, 99},
        {"too few arguments", {30, "ReadArea", DISPATCH_METHOD, "", ""}, {VARIANT::I4(0)}, DISP_E_BADPARAMCOUNT, 99},
        {"a string where a long goes", {30, "ReadArea", DISPATCH_METHOD, "", ""},
         {VARIANT::Str(u"Settable"), VARIANT::Str(u"0")}, DISP_E_TYPEMISMATCH, 1},
        {"a long by reference", {18, "Connect", DISPATCH_METHOD, "", ""}, {VARIANT::ByRef(VT_I4, &address)},
         DISP_E_TYPEMISMATCH, 0},
    };
    // Expected behaviour per case: an unknown member and a wrong count leave argErr at 99. In the
    // string case, rgvarg[1], the first argument of ReadArea and the enumeration, holds "0" and is
    // refused at index 1, so a string is not accepted for a long even when its text is a number.
    // The by-reference long is refused at index 0, its only position.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control.hit.clear();
        // A copy, because InvokeRow takes the vector by non-const reference while cases is const.
        std::vector<VARIANT> args = c.args;
        // Reset per case so each expectation of 99 is about this call only.
        argErr = 99;
        EXPECT_EQ(InvokeRow(control, c.row, args, &result, &argErr), c.expected);
        EXPECT_EQ(argErr, c.expectedArgErr);
        EXPECT_EQ(control.hit, "");  // no slot ran
    }
    // The first name differs from the table's "Connect" only in case and still resolves to 18. The
    // second is a parameter name, which does not resolve, and that makes the whole call return
    // DISP_E_UNKNOWNNAME.
    const char16_t* names[] = {u"connect", u"PrimaryAddress"};
    DISPID ids[2] = {};
    EXPECT_EQ(OrvexXIDsOfNames(names, 2, ids), DISP_E_UNKNOWNNAME);
    // Names that resolve are still filled in when another name in the same call fails.
    EXPECT_EQ(ids[0], 18);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    const char16_t* unknown[] = {u"NoSuchMember"};
    // ids[0] holds 18 from the previous call, so reading DISPID_UNKNOWN afterwards shows the
    // unknown name overwrites its entry and does not leave it unchanged.
    EXPECT_EQ(OrvexXIDsOfNames(unknown, 1, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

namespace {

// The function-table slot of a virtual member (Itanium C++ ABI: one plus the
// byte offset in the table).
template <class F>
size_t SlotOf(F member) {
    // Under that ABI a pointer to a member function is two words: the function pointer, or for
    // virtual members one plus the table offset, then the this adjustment.
    ptrdiff_t raw[2];
    // Fails to compile if the pointer to member is not exactly two ptrdiff_t wide, so the layout
    // read below holds.
    static_assert(sizeof(member) == sizeof(raw));
    // memcpy reads the pointer's bytes without converting the member pointer itself.
    std::memcpy(raw, &member, sizeof raw);
    // Removes the marker 1 and divides by the entry size. With 8-byte pointers Invoke reads 1 + 48
    // = 49, and (49 - 1) / 8 = 6. The same code only gives a slot number for a virtual member.
    return static_cast<size_t>(raw[0] - 1) / sizeof(void*);
}

}  // namespace

// Slots 0 to 6 hold the three IUnknown and four IDispatch members, QueryInterface first and Invoke
// last. The interface's own members follow from slot 7. The number after each line counts that
// member from one, so member n sits at slot 6 + n: WRX_Command, member 238, matches the 238 rows
// of the table.
TEST(OrvexXDispatchTest, MembersFollowTheSevenBaseEntriesInTheirOrder) {
    EXPECT_EQ(SlotOf(&IOrvexX::QueryInterface), 0u);
    EXPECT_EQ(SlotOf(&IOrvexX::Invoke), 6u);
    // get_Visible must directly follow Invoke at slot 7, and put_Visible must follow it at slot 8.
    EXPECT_EQ(SlotOf(&IOrvexX::get_Visible), 7u);                   // 1
    EXPECT_EQ(SlotOf(&IOrvexX::put_Visible), 8u);                   // 2
    // Spot checks across the whole list: a member declared out of place before any of these shifts
    // its slot and breaks the matching line.
    EXPECT_EQ(SlotOf(&IOrvexX::GetAreaDump), 7u + 115u);            // 116
    EXPECT_EQ(SlotOf(&IOrvexX::MBUS_REQUD2), 7u + 150u);            // 151
    EXPECT_EQ(SlotOf(&IOrvexX::KT400_Set_ComIO_Config1), 7u + 209u);  // 210
    // The last member sits at 6 + 238 = 244, the same count that EveryRowReachesItsSlot asserts
    // for the table.
    EXPECT_EQ(SlotOf(&IOrvexX::WRX_Command), 7u + 237u);            // 238
}
