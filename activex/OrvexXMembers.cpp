// The members of IOrvexX that forward to the device object: control settings,
// serial port and links, identity, areas and variables, frames and data records.
#include "activex/OleConversion.h"
#include "activex/OrvexXImpl.h"
#include "mbus/Variables.h"

// A plain read: Member checks Value, takes the call lock and stores the port number cast to
// int32_t, with no conversion helper needed.
HRESULT TOrvexXImpl::get_COM_Port(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCOM_Port(); });
}

HRESULT TOrvexXImpl::get_COM_Speed(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCOM_Speed(); });
}

HRESULT TOrvexXImpl::get_COM_DTROption(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCOM_DTROption(); });
}

// Value goes to the device object unchecked, so any range rule is the device object's; with no out
// pointer there is no E_POINTER case.
HRESULT TOrvexXImpl::put_COM_DTROption(int32_t Value) {
    return Action([&] { orvex_->SetCOM_DTROption(Value); });
}

HRESULT TOrvexXImpl::get_COM_RTSOption(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCOM_RTSOption(); });
}

HRESULT TOrvexXImpl::put_COM_RTSOption(int32_t Value) {
    return Action([&] { orvex_->SetCOM_RTSOption(Value); });
}

// The device object's numeric result goes out without a ToVariantBool step; ResetRTS, SetDTR and
// ResetDTR below follow the same pattern.
HRESULT TOrvexXImpl::SetRTS(int32_t* Result) {
    return Member(Result, [&] { return orvex_->SetRTS(); });
}

HRESULT TOrvexXImpl::ResetRTS(int32_t* Result) {
    return Member(Result, [&] { return orvex_->ResetRTS(); });
}

HRESULT TOrvexXImpl::SetDTR(int32_t* Result) {
    return Member(Result, [&] { return orvex_->SetDTR(); });
}

HRESULT TOrvexXImpl::ResetDTR(int32_t* Result) {
    return Member(Result, [&] { return orvex_->ResetDTR(); });
}

HRESULT TOrvexXImpl::get_Connect_Speed(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetConnect_Speed(); });
}

// FromAnsi builds the BSTR inside the locked body, so the conversion runs while the call lock is
// held and any exception it raises is reported the same way as a device failure.
HRESULT TOrvexXImpl::get_Connect_Generation(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetConnect_Generation()); });
}

// No conversion helper is used; Member's static_cast turns the returned value into TProductType.
HRESULT TOrvexXImpl::get_Connect_ProductType(TProductType* Value) {
    return Member(Value, [&] { return orvex_->GetConnect_ProductType(); });
}

HRESULT TOrvexXImpl::get_Connect_MetrologicalVersion(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetConnect_MetrologicalVersion()); });
}

HRESULT TOrvexXImpl::get_Connect_ApplicativeVersion(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetConnect_ApplicativeVersion()); });
}

HRESULT TOrvexXImpl::get_Connect_ProductState(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetConnect_ProductState(); });
}

HRESULT TOrvexXImpl::get_Connect_FabricationNumber(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetConnect_FabricationNumber()); });
}

HRESULT TOrvexXImpl::get_Connect_CustomerNumber(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetConnect_CustomerNumber()); });
}

// PrimaryAddress is passed through unchanged, and the device object's status comes back in Result,
// not as a failing HRESULT.
HRESULT TOrvexXImpl::Connect(int32_t PrimaryAddress, TConnectStatus* Result) {
    return Member(Result, [&] { return orvex_->Connect(PrimaryAddress); });
}

// Going through Member would take the call lock here, before Disconnect asks for the download
// lock, which is the reverse of the order the inner comment gives.
HRESULT TOrvexXImpl::Disconnect(VARIANT_BOOL* Result) {
    // Takes the download lock, then the call lock, itself.
    return UnlockedMember(Result, [&] { return ToVariantBool(orvex_->Disconnect()); });
}

// Folder paths cross as UTF-8, with FromUtf8 here and ToUtf8 in put_MapFolder, while device text
// elsewhere uses the ANSI helpers; the getter and setter use the same encoding in both directions.
HRESULT TOrvexXImpl::get_MapFolder(BSTR* Value) {
    return Member(Value, [&] { return FromUtf8(orvex_->GetMapFolder()); });
}

HRESULT TOrvexXImpl::put_MapFolder(const BSTR& Value) {
    return Action([&] { orvex_->SetMapFolder(ToUtf8(Value)); });
}

// Both names are converted to ANSI inside the body, after the lock is taken; FromDeviceVariant
// then turns the device object's value into the VARIANT written to Result.
HRESULT TOrvexXImpl::ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName, VARIANT* Result) {
    return Member(Result, [&] { return FromDeviceVariant(orvex_->ReadVariable(Memory, ToAnsi(Area), ToAnsi(VariableName))); });
}

// Address and Size go to the device object unchecked, and its ANSI text result becomes the BSTR;
// EEPAnywhereReading below works the same way.
HRESULT TOrvexXImpl::RAMAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->RAMAnywhereReading(Address, Size)); });
}

HRESULT TOrvexXImpl::EEPAnywhereReading(int32_t Address, int32_t Size, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->EEPAnywhereReading(Address, Size)); });
}

HRESULT TOrvexXImpl::ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) {
    return Member(Result, [&] { return orvex_->ReadArea(Memory, ToAnsi(AreaName)); });
}

HRESULT TOrvexXImpl::GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, VARIANT* Result) {
    return Member(Result, [&] { return FromDeviceVariant(orvex_->GetVariableValue(Memory, ToAnsi(AreaName), ToAnsi(VariableName))); });
}

HRESULT TOrvexXImpl::GetErrorDescription(TErrorType ErrorType, int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetErrorDescription(ErrorType, Index)); });
}

HRESULT TOrvexXImpl::TestAreaChecksum(TMemoryType Memory, const BSTR& AreaName, TTestAreaChecksum* Result) {
    return Member(Result, [&] { return orvex_->TestAreaChecksum(Memory, ToAnsi(AreaName)); });
}

// NewValue is turned into the device object's variant form by ToDeviceVariant, unlike
// SetVariableValueText, which passes the new value as ANSI text.
HRESULT TOrvexXImpl::SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, const VARIANT& NewValue, TSetVariableValue* Result) {
    return Member(Result, [&] { return orvex_->SetVariableValue(Memory, ToAnsi(AreaName), ToAnsi(VariableName), ToDeviceVariant(NewValue)); });
}

HRESULT TOrvexXImpl::WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) {
    return Member(Result, [&] { return orvex_->WriteArea(Memory, ToAnsi(AreaName)); });
}

// ToVariantBool maps the device object's bool to the OLE form, where true is VARIANT_TRUE, that is
// -1, not 1.
HRESULT TOrvexXImpl::get_RAMCheckWriting(VARIANT_BOOL* Value) {
    return Member(Value, [&] { return ToVariantBool(orvex_->GetRAMCheckWriting()); });
}

// Any nonzero VARIANT_BOOL counts as true: VARIANT_TRUE (-1) and a script's 1 both give true, and
// only 0 gives false; the other boolean setters do the same.
HRESULT TOrvexXImpl::put_RAMCheckWriting(VARIANT_BOOL Value) {
    return Action([&] { orvex_->SetRAMCheckWriting(Value != 0); });
}

HRESULT TOrvexXImpl::get_EEPCheckWriting(VARIANT_BOOL* Value) {
    return Member(Value, [&] { return ToVariantBool(orvex_->GetEEPCheckWriting()); });
}

HRESULT TOrvexXImpl::put_EEPCheckWriting(VARIANT_BOOL Value) {
    return Action([&] { orvex_->SetEEPCheckWriting(Value != 0); });
}

HRESULT TOrvexXImpl::GetAreaVariableList(TMemoryType MemoryType, const BSTR& AreaName, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetAreaVariableList(MemoryType, ToAnsi(AreaName))); });
}

HRESULT TOrvexXImpl::WriteVariable(TMemoryType MemoryType, const BSTR& AreaName, const BSTR& VariableName, const VARIANT& NewValue, TWriteVariable* Result) {
    return Member(Result, [&] { return orvex_->WriteVariable(MemoryType, ToAnsi(AreaName), ToAnsi(VariableName), ToDeviceVariant(NewValue)); });
}

// Data crosses as ANSI text, and the device object's success flag comes back as a VARIANT_BOOL.
HRESULT TOrvexXImpl::RAMAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->RAMAnywhereWriting(Address, ToAnsi(Data))); });
}

HRESULT TOrvexXImpl::EEPAnywhereWriting(int32_t Address, const BSTR& Data, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->EEPAnywhereWriting(Address, ToAnsi(Data))); });
}

HRESULT TOrvexXImpl::ReadContiguousRAM(const BSTR& AreaName, const BSTR& VariableFrom, const BSTR& VariableTo, TReadContiguousRAM* Result) {
    return Member(Result, [&] { return orvex_->ReadContiguousRAM(ToAnsi(AreaName), ToAnsi(VariableFrom), ToAnsi(VariableTo)); });
}

HRESULT TOrvexXImpl::Pause(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->Pause()); });
}

HRESULT TOrvexXImpl::Resume(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->Resume()); });
}

// The new value travels as ANSI text rather than through ToDeviceVariant, so any interpretation of
// that text is left to the device object.
HRESULT TOrvexXImpl::SetVariableValueText(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName, const BSTR& NewValue, TSetVariableValue* Result) {
    return Member(Result, [&] { return orvex_->SetVariableValueText(Memory, ToAnsi(AreaName), ToAnsi(VariableName), ToAnsi(NewValue)); });
}

HRESULT TOrvexXImpl::get_Optical(VARIANT_BOOL* Value) {
    return Member(Value, [&] { return ToVariantBool(orvex_->GetOptical()); });
}

HRESULT TOrvexXImpl::put_Optical(VARIANT_BOOL Value) {
    return Action([&] { orvex_->SetOptical(Value != 0); });
}

// PhoneNumber is converted to ANSI, while Speed and COMPort are passed through unchecked.
HRESULT TOrvexXImpl::CreateModemConnection(int32_t Speed, int32_t COMPort, const BSTR& PhoneNumber, TModemConnection* Result) {
    return Member(Result, [&] { return orvex_->CreateModemConnection(Speed, COMPort, ToAnsi(PhoneNumber)); });
}

HRESULT TOrvexXImpl::CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) {
    return Member(Result, [&] { return orvex_->CreateDirectConnection(Speed, COMPort); });
}

HRESULT TOrvexXImpl::TerminateModemConnection(TTerminateModemConnection* Result) {
    return Member(Result, [&] { return orvex_->TerminateModemConnection(); });
}

HRESULT TOrvexXImpl::TerminateDirectConnection(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TerminateDirectConnection()); });
}

HRESULT TOrvexXImpl::get_MODEM_DialCommand(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetMODEM_DialCommand()); });
}

HRESULT TOrvexXImpl::put_MODEM_DialCommand(const BSTR& Value) {
    return Action([&] { orvex_->SetMODEM_DialCommand(ToAnsi(Value)); });
}

HRESULT TOrvexXImpl::get_MODEM_HangupCommand(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetMODEM_HangupCommand()); });
}

HRESULT TOrvexXImpl::put_MODEM_HangupCommand(const BSTR& Value) {
    return Action([&] { orvex_->SetMODEM_HangupCommand(ToAnsi(Value)); });
}

// Reads the s_CommandModeCommand field of the device object's variables directly instead of
// through a getter, still under the call lock; the setter below goes through
// SetMODEM_CommandModeCommand.
HRESULT TOrvexXImpl::get_MODEM_CommandModeCommand(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->Variables().s_CommandModeCommand); });
}

HRESULT TOrvexXImpl::put_MODEM_CommandModeCommand(const BSTR& Value) {
    return Action([&] { orvex_->SetMODEM_CommandModeCommand(ToAnsi(Value)); });
}

HRESULT TOrvexXImpl::get_MODEM_ConnectTimeout(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetMODEM_ConnectTimeout(); });
}

HRESULT TOrvexXImpl::put_MODEM_ConnectTimeout(int32_t Value) {
    return Action([&] { orvex_->SetMODEM_ConnectTimeout(Value); });
}

HRESULT TOrvexXImpl::CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->CreateModemListeningConnection(Speed, COMPort)); });
}

// This wrapper takes no call lock, so it does not queue behind a member that currently holds it.
HRESULT TOrvexXImpl::StopModemListeningConnection(VARIANT_BOOL* Result) {
    return UnlockedMember(Result, [&] { return ToVariantBool(orvex_->StopModemListeningConnection()); });
}

// Also lock-free at this level; the int32_t status comes straight from the device object through
// Member's cast.
HRESULT TOrvexXImpl::IsModemListeningConnectionEstablished(int32_t* Result) {
    return UnlockedMember(Result, [&] { return orvex_->IsModemListeningConnectionEstablished(); });
}

// The path goes out as UTF-8, like the map folder and the language file.
HRESULT TOrvexXImpl::GetActivexPath(BSTR* Result) {
    return Member(Result, [&] { return FromUtf8(orvex_->GetActivexPath()); });
}

HRESULT TOrvexXImpl::get_ReadStatus(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetReadStatus(); });
}

HRESULT TOrvexXImpl::GetAreaDump(TMemoryType Memory, const BSTR& AreaName, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetAreaDump(Memory, ToAnsi(AreaName))); });
}

// Mixed encodings: LogKey is converted to ANSI, while the directory and file names go as UTF-8,
// like the other path members.
HRESULT TOrvexXImpl::LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory, const BSTR& ForceFilename, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->LOG_StartLog(RootKey, ToAnsi(LogKey), ToUtf8(ForceDirectory), ToUtf8(ForceFilename))); });
}

HRESULT TOrvexXImpl::get_Connect_TestVersion(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetConnect_TestVersion()); });
}

// Each HEADER_ reader takes the call lock just to read one value; text results go through
// FromAnsi, and numeric ones go through Member's cast.
HRESULT TOrvexXImpl::get_HEADER_C_Field_Hex(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_C_Field_Hex()); });
}

HRESULT TOrvexXImpl::get_HEADER_A_Field(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetHEADER_A_Field(); });
}

HRESULT TOrvexXImpl::get_HEADER_CI_Field_Hex(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_CI_Field_Hex()); });
}

HRESULT TOrvexXImpl::get_HEADER_DeviceID(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_DeviceID()); });
}

HRESULT TOrvexXImpl::get_HEADER_ManufacturerID_Hex(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_ManufacturerID_Hex()); });
}

HRESULT TOrvexXImpl::get_HEADER_ManufacturerName(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_ManufacturerName()); });
}

HRESULT TOrvexXImpl::get_HEADER_Generation(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetHEADER_Generation(); });
}

HRESULT TOrvexXImpl::get_HEADER_Medium(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetHEADER_Medium(); });
}

HRESULT TOrvexXImpl::get_HEADER_MediumName(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_MediumName()); });
}

HRESULT TOrvexXImpl::get_HEADER_TransmissionCount(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetHEADER_TransmissionCount(); });
}

HRESULT TOrvexXImpl::get_HEADER_Status(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_Status()); });
}

HRESULT TOrvexXImpl::get_HEADER_Signature(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetHEADER_Signature()); });
}

// Index is forwarded unchanged, with no range check in this wrapper; the DR_ readers below follow
// the same pattern, with text through FromAnsi and numbers through the cast.
HRESULT TOrvexXImpl::DR_DIFHex(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_DIFHex(Index)); });
}

HRESULT TOrvexXImpl::DR_Function(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->GetDR_Function(Index); });
}

HRESULT TOrvexXImpl::DR_FunctionStr(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_FunctionStr(Index)); });
}

HRESULT TOrvexXImpl::DR_DataField(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->GetDR_DataField(Index); });
}

HRESULT TOrvexXImpl::DR_DataFieldStr(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_DataFieldStr(Index)); });
}

HRESULT TOrvexXImpl::DR_VIFHex(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_VIFHex(Index)); });
}

HRESULT TOrvexXImpl::DR_DataHex(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_DataHex(Index)); });
}

HRESULT TOrvexXImpl::DR_SecondaryVIFHex(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_SecondaryVIFHex(Index)); });
}

HRESULT TOrvexXImpl::DR_VIFStr(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_VIFStr(Index)); });
}

HRESULT TOrvexXImpl::DR_StorageNumber(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_StorageNumber(Index)); });
}

HRESULT TOrvexXImpl::DR_Subunit(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->GetDR_Subunit(Index); });
}

HRESULT TOrvexXImpl::DR_Tariff(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->GetDR_Tariff(Index); });
}

HRESULT TOrvexXImpl::DR_DataValue(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_DataValue(Index)); });
}

HRESULT TOrvexXImpl::DR_UnitStr(int32_t Index, BSTR* Result) {
    return Member(Result, [&] { return FromAnsi(orvex_->GetDR_UnitStr(Index)); });
}

// The lock is released between this call and each DR_ call, so another locked member can run
// between reading the count and reading a record.
HRESULT TOrvexXImpl::get_DR_DataRecordNumber(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetDR_DataRecordNumber(); });
}

// Frame is passed through unchanged, and the receive error the device object reports comes back in
// Result, not as a failing HRESULT.
HRESULT TOrvexXImpl::MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) {
    return Member(Result, [&] { return orvex_->MBUS_SelectFrame(Frame); });
}

HRESULT TOrvexXImpl::MBUS_REQUD2(TOrvexReceiveError* Result) {
    return Member(Result, [&] { return orvex_->MBUS_REQUD2(); });
}

HRESULT TOrvexXImpl::ModemListen(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->ModemListen()); });
}

HRESULT TOrvexXImpl::ModemSendHangUpCommand(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->ModemSendHangUpCommand()); });
}

HRESULT TOrvexXImpl::get_MODEM_InitString(BSTR* Value) {
    return Member(Value, [&] { return FromAnsi(orvex_->GetMODEM_InitString()); });
}

HRESULT TOrvexXImpl::put_MODEM_InitString(const BSTR& Value) {
    return Action([&] { orvex_->SetMODEM_InitString(ToAnsi(Value)); });
}

// The interface name MBUS_VIFMainUnits maps to the device object's GetVIFMainUnits, and the setter
// below pairs with SetVIFMainUnits.
HRESULT TOrvexXImpl::get_MBUS_VIFMainUnits(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetVIFMainUnits(); });
}

HRESULT TOrvexXImpl::put_MBUS_VIFMainUnits(int32_t Value) {
    return Action([&] { orvex_->SetVIFMainUnits(Value); });
}

// Reads the public UsbAdapter field directly while still holding the call lock, whereas put_USB
// goes through SetUSB.
HRESULT TOrvexXImpl::get_USB(VARIANT_BOOL* Value) {
    return Member(Value, [&] { return ToVariantBool(orvex_->UsbAdapter); });
}

HRESULT TOrvexXImpl::put_USB(VARIANT_BOOL Value) {
    return Action([&] { orvex_->SetUSB(Value != 0); });
}

// The language file path crosses as UTF-8, the same encoding that put_LanguageFile uses on the way
// in.
HRESULT TOrvexXImpl::get_LanguageFile(BSTR* Value) {
    return Member(Value, [&] { return FromUtf8(orvex_->GetLanguageFile()); });
}

HRESULT TOrvexXImpl::put_LanguageFile(const BSTR& Value) {
    return Action([&] { orvex_->SetLanguageFile(ToUtf8(Value)); });
}
