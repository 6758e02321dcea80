// The members of the meter commands and M-Bus settings, production tests, test
// bench, correction grids, interface boards, data log, modem settings, error
// log and radio module. Each forwards to its device operation, which refuses
// an argument too wide for its field; the display flag of the I/O board and
// the error-log words are narrowed or widened here, and the index members of
// the two grids pass the stand-alone flag.
#include <cstdint>

#include "activex/OleConversion.h"
#include "activex/OrvexXImpl.h"

// Member runs the lambda and writes its value into Result. The operation's bool is turned into a
// VARIANT_BOOL by ToVariantBool, as with the other flag results in this file.
HRESULT TOrvexXImpl::ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->ResetValues(ResetParam)); });
}

// Command and the pulse count are forwarded together whatever Command is. Whether NbPulseSimu
// matters for a given command is decided by the device operation.
HRESULT TOrvexXImpl::ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->ManufacturerCommands(Command, NbPulseSimu)); });
}

// The TDefaultConfEEP value is written as the operation returns it, with no flag conversion.
HRESULT TOrvexXImpl::DefaultConfigEEP(int32_t Areas, TDefaultConfEEP* Result) {
    return Member(Result, [&] { return orvex_->DefaultConfigEEP(Areas); });
}

// AreaName arrives as a wide BSTR and reaches the device as the narrow string ToAnsi makes of it.
// The memory enum is forwarded unchanged.
HRESULT TOrvexXImpl::PoxArea(TMemoryType Memory, const BSTR& AreaName, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->PoxArea(Memory, ToAnsi(AreaName))); });
}

// The baud rate enum is forwarded unchanged and only the operation's flag comes back.
HRESULT TOrvexXImpl::MBUS_SetBaudrate(TBaudrate NewBaudrate, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->MBUS_SetBaudrate(NewBaudrate)); });
}

// EncodeT0 and DecodeT0 are static functions of TOrvex and do not use orvex_. They still run
// through Member, like the device members, so they return an HRESULT and write Result in the same
// way.
HRESULT TOrvexXImpl::EncodeT0(int32_t T0_microsecond, int32_t* Result) {
    return Member(Result, [&] { return TOrvex::EncodeT0(T0_microsecond); });
}

HRESULT TOrvexXImpl::DecodeT0(int32_t Product_T0, int32_t* Result) {
    return Member(Result, [&] { return TOrvex::DecodeT0(Product_T0); });
}

// The test-mode and display members that follow take no argument and differ only in the operation
// they call.
HRESULT TOrvexXImpl::TEST_RunMode(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_RunMode()); });
}

HRESULT TOrvexXImpl::TEST_BackgroundMode(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_BackgroundMode()); });
}

HRESULT TOrvexXImpl::TEST_FullDisplay(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_FullDisplay()); });
}

HRESULT TOrvexXImpl::TEST_NoDisplay(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_NoDisplay()); });
}

HRESULT TOrvexXImpl::TEST_OddDisplay(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_OddDisplay()); });
}

HRESULT TOrvexXImpl::TEST_EvenDisplay(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_EvenDisplay()); });
}

// The two EEPROM tests yield only a flag each.
HRESULT TOrvexXImpl::TEST_EEPROMLow(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_EEPROMLow()); });
}

HRESULT TOrvexXImpl::TEST_EEPROMHigh(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_EEPROMHigh()); });
}

// TempCount is forwarded unchanged, and the TTestTemperature value is written as the operation
// returns it.
HRESULT TOrvexXImpl::TEST_Temperature(int32_t TempCount, TTestTemperature* Result) {
    return Member(Result, [&] { return orvex_->TEST_Temperature(TempCount); });
}

// The TTestGExp value comes back unconverted. The stand-alone variant is a separate operation
// further down.
HRESULT TOrvexXImpl::TEST_GExp(TTestGExp* Result) {
    return Member(Result, [&] { return orvex_->TEST_GExp(); });
}

// The averages come straight from the operation as float, unconverted.
HRESULT TOrvexXImpl::TEST_AverageTin(float* Result) {
    return Member(Result, [&] { return orvex_->TEST_AverageTin(); });
}

HRESULT TOrvexXImpl::TEST_AverageTout(float* Result) {
    return Member(Result, [&] { return orvex_->TEST_AverageTout(); });
}

// Yields only the operation's flag.
HRESULT TOrvexXImpl::TEST_CRC(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_CRC()); });
}

// Getters use Member, which has a value to store. Setters use Action, which has none, so a
// setter's only outcome is its HRESULT.
HRESULT TOrvexXImpl::get_VTrigCommandDelayMs(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetVTrigCommandDelayMs(); });
}

// The delay is forwarded as an int32 without a check here.
HRESULT TOrvexXImpl::put_VTrigCommandDelayMs(int32_t Value) {
    return Action([&] { orvex_->SetVTrigCommandDelayMs(Value); });
}

HRESULT TOrvexXImpl::get_T0CommandDelayMs(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetT0CommandDelayMs(); });
}

HRESULT TOrvexXImpl::put_T0CommandDelayMs(int32_t Value) {
    return Action([&] { orvex_->SetT0CommandDelayMs(Value); });
}

HRESULT TOrvexXImpl::get_TempCommandDelayMs(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetTempCommandDelayMs(); });
}

HRESULT TOrvexXImpl::put_TempCommandDelayMs(int32_t Value) {
    return Action([&] { orvex_->SetTempCommandDelayMs(Value); });
}

// These are the counts of the main grid. The stand-alone grid has its own count properties rather
// than a flag on these.
HRESULT TOrvexXImpl::get_CORR_TempCount(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_TempCount(); });
}

HRESULT TOrvexXImpl::put_CORR_TempCount(int32_t Value) {
    return Action([&] { orvex_->SetCORR_TempCount(Value); });
}

HRESULT TOrvexXImpl::get_CORR_QCount(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_QCount(); });
}

HRESULT TOrvexXImpl::put_CORR_QCount(int32_t Value) {
    return Action([&] { orvex_->SetCORR_QCount(Value); });
}

// Read-only: the checksum state has no put member.
HRESULT TOrvexXImpl::get_CORR_ChecksumState(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_ChecksumState(); });
}

// False selects the main grid. CORR_SA_SetTempValues calls this same operation with true, so the
// two paths differ only in that argument.
HRESULT TOrvexXImpl::CORR_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->CORR_SetTempValues(Index, Value, false)); });
}

// The value read is returned as an int32 for the given Index of the main grid.
HRESULT TOrvexXImpl::CORR_GetTempValues(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->CORR_GetTempValues(Index, false); });
}

// Same shape as the temperature setter, for the Q values of the main grid.
HRESULT TOrvexXImpl::CORR_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->CORR_SetQValues(Index, Value, false)); });
}

HRESULT TOrvexXImpl::CORR_GetQValues(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->CORR_GetQValues(Index, false); });
}

// A grid cell is addressed by a temperature index and a Q index, forwarded in that order before
// the value.
HRESULT TOrvexXImpl::CORR_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value, VARIANT_BOOL* Result) {
    return Member(Result,
                  [&] { return ToVariantBool(orvex_->CORR_SetCorrectionValues(IndexTemp, IndexQ, Value, false)); });
}

// The read counterpart of the cell setter, with the same index order.
HRESULT TOrvexXImpl::CORR_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) {
    return Member(Result, [&] { return orvex_->CORR_GetCorrectionValues(IndexTemp, IndexQ, false); });
}

// The clock start and stop tests each return only a flag.
HRESULT TOrvexXImpl::TEST_StartClock(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_StartClock()); });
}

HRESULT TOrvexXImpl::TEST_StopClock(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_StopClock()); });
}

// The synchronous communication test. TEST_AsyncMicrocomm further down is a separate operation,
// not a flag on this one.
HRESULT TOrvexXImpl::TEST_Microcomm(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_Microcomm()); });
}

HRESULT TOrvexXImpl::TEST_RepetitionConnector(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_RepetitionConnector()); });
}

// The option board and ADC tests return a plain int32 rather than a flag, passed through
// unchanged.
HRESULT TOrvexXImpl::TEST_OptionBoard(int32_t* Result) {
    return Member(Result, [&] { return orvex_->TEST_OptionBoard(); });
}

HRESULT TOrvexXImpl::TEST_ADC(int32_t* Result) {
    return Member(Result, [&] { return orvex_->TEST_ADC(); });
}

// The four strings go through ToAnsi and the DATE is forwarded unchanged. The narrow string the
// operation builds is turned back into a BSTR by FromAnsi before Member stores it in Result.
HRESULT TOrvexXImpl::TEST_CreateManufacturerFlashBData(const BSTR& SerialNumber, DATE DateTime,
                                                       int32_t MetroSoftwareVersion, int32_t AppliSoftwareVersion,
                                                       const BSTR& HardwareVersionPart1,
                                                       const BSTR& HardwareVersionPart2, TCardType CardType,
                                                       const BSTR& SubcontractingRef, BSTR* Result) {
    return Member(Result, [&] {
        return FromAnsi(orvex_->TEST_CreateManufacturerFlashBData(
            ToAnsi(SerialNumber), DateTime, MetroSoftwareVersion,
            AppliSoftwareVersion, ToAnsi(HardwareVersionPart1), ToAnsi(HardwareVersionPart2),
            CardType, ToAnsi(SubcontractingRef)));
    });
}

// Takes the same arguments in the same order as TEST_CreateManufacturerFlashBData, with the same
// conversions, but yields only a flag.
HRESULT TOrvexXImpl::TEST_StoreManufacturerData(const BSTR& SerialNumber, DATE DateTime, int32_t MetroSoftwareVersion,
                                                int32_t AppliSoftwareVersion, const BSTR& HardwareVersionPart1,
                                                const BSTR& HardwareVersionPart2, TCardType CardType,
                                                const BSTR& SubcontractingRef, VARIANT_BOOL* Result) {
    return Member(Result, [&] {
        return ToVariantBool(orvex_->TEST_StoreManufacturerData(
            ToAnsi(SerialNumber), DateTime, MetroSoftwareVersion,
            AppliSoftwareVersion, ToAnsi(HardwareVersionPart1), ToAnsi(HardwareVersionPart2),
            CardType, ToAnsi(SubcontractingRef)));
    });
}

// Takes no argument and yields only a flag.
HRESULT TOrvexXImpl::TEST_ConfigureDeviceSpecific(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_ConfigureDeviceSpecific()); });
}

// TEST_BP1 and TEST_BP2 share the TTestBP result type and differ only in the operation called.
HRESULT TOrvexXImpl::TEST_BP1(TTestBP* Result) {
    return Member(Result, [&] { return orvex_->TEST_BP1(); });
}

HRESULT TOrvexXImpl::TEST_BP2(TTestBP* Result) {
    return Member(Result, [&] { return orvex_->TEST_BP2(); });
}

// Output and level enums are forwarded unchanged.
HRESULT TOrvexXImpl::INTF_ChangeOutput(TINTFOutput Output, TINTFOutputLevel Level, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->INTF_ChangeOutput(Output, Level)); });
}

// Param is forwarded as an int32 whatever Command is.
HRESULT TOrvexXImpl::INTF_Command(TINTFCommand Command, int32_t Param, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->INTF_Command(Command, Param)); });
}

// TEST_Set3V and TEST_Reset3V are separate operations, each returning only a flag.
HRESULT TOrvexXImpl::TEST_Set3V(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_Set3V()); });
}

// Main and secondary grid numbers of the main grid. The stand-alone grid has its own pair of
// properties.
HRESULT TOrvexXImpl::get_CORR_MainGridNumber(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_MainGridNumber(); });
}

HRESULT TOrvexXImpl::put_CORR_MainGridNumber(int32_t Value) {
    return Action([&] { orvex_->SetCORR_MainGridNumber(Value); });
}

HRESULT TOrvexXImpl::get_CORR_SecondaryGridNumber(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_SecondaryGridNumber(); });
}

HRESULT TOrvexXImpl::put_CORR_SecondaryGridNumber(int32_t Value) {
    return Action([&] { orvex_->SetCORR_SecondaryGridNumber(Value); });
}

// Both strings are converted by ToAnsi. The partial form below sends only the customer number.
HRESULT TOrvexXImpl::MBUS_CompleteIdentification(const BSTR& CustomerNumber, const BSTR& Medium, VARIANT_BOOL* Result) {
    return Member(Result, [&] {
        return ToVariantBool(orvex_->MBUS_CompleteIdentification(ToAnsi(CustomerNumber), ToAnsi(Medium)));
    });
}

HRESULT TOrvexXImpl::MBUS_PartialIdentification(const BSTR& CustomerNumber, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->MBUS_PartialIdentification(ToAnsi(CustomerNumber))); });
}

// The DATE is forwarded unchanged, with no conversion here.
HRESULT TOrvexXImpl::MBUS_SetDateTime(DATE DateTime, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->MBUS_SetDateTime(DateTime)); });
}

// The address arrives as an int32 and is forwarded unchanged.
HRESULT TOrvexXImpl::MBUS_SetPrimaryAdress(int32_t Address, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->MBUS_SetPrimaryAdress(Address)); });
}

// Start yields a flag, while TEST_STDPulsesStop yields an int32. Each is passed through as the
// operation returns it.
HRESULT TOrvexXImpl::TEST_STDPulsesStart(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_STDPulsesStart()); });
}

HRESULT TOrvexXImpl::TEST_AsyncMicrocomm(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_AsyncMicrocomm()); });
}

HRESULT TOrvexXImpl::TEST_STDPulsesStop(int32_t* Result) {
    return Member(Result, [&] { return orvex_->TEST_STDPulsesStop(); });
}

// Command, code and parameter are forwarded in that order with no conversion.
HRESULT TOrvexXImpl::INTF_StandAlone_Command(TINTFStandAloneCommand Command, TINTFStandAloneCommandCode CommandCode,
                                             int32_t CommandParameter, VARIANT_BOOL* Result) {
    return Member(
        Result, [&] { return ToVariantBool(orvex_->INTF_StandAlone_Command(Command, CommandCode, CommandParameter)); });
}

// Counts of the stand-alone grid, kept as properties of their own apart from the main grid's.
HRESULT TOrvexXImpl::get_CORR_SA_TempCount(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_SA_TempCount(); });
}

HRESULT TOrvexXImpl::put_CORR_SA_TempCount(int32_t Value) {
    return Action([&] { orvex_->SetCORR_SA_TempCount(Value); });
}

HRESULT TOrvexXImpl::get_CORR_SA_QCount(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_SA_QCount(); });
}

HRESULT TOrvexXImpl::put_CORR_SA_QCount(int32_t Value) {
    return Action([&] { orvex_->SetCORR_SA_QCount(Value); });
}

// Read-only, like the main grid's checksum state.
HRESULT TOrvexXImpl::get_CORR_SA_ChecksumState(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_SA_ChecksumState(); });
}

// True selects the stand-alone grid in the same operation that the main-grid member calls with
// false.
HRESULT TOrvexXImpl::CORR_SA_SetTempValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->CORR_SetTempValues(Index, Value, true)); });
}

HRESULT TOrvexXImpl::CORR_SA_GetTempValues(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->CORR_GetTempValues(Index, true); });
}

// The Q-value twin of the stand-alone temperature setter.
HRESULT TOrvexXImpl::CORR_SA_SetQValues(int32_t Index, int32_t Value, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->CORR_SetQValues(Index, Value, true)); });
}

HRESULT TOrvexXImpl::CORR_SA_GetQValues(int32_t Index, int32_t* Result) {
    return Member(Result, [&] { return orvex_->CORR_GetQValues(Index, true); });
}

// Same temperature-then-Q index order as the main-grid cell setter, with the flag set to true.
HRESULT TOrvexXImpl::CORR_SA_SetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t Value,
                                                 VARIANT_BOOL* Result) {
    return Member(Result,
                  [&] { return ToVariantBool(orvex_->CORR_SetCorrectionValues(IndexTemp, IndexQ, Value, true)); });
}

HRESULT TOrvexXImpl::CORR_SA_GetCorrectionValues(int32_t IndexTemp, int32_t IndexQ, int32_t* Result) {
    return Member(Result, [&] { return orvex_->CORR_GetCorrectionValues(IndexTemp, IndexQ, true); });
}

// Grid numbers of the stand-alone grid, separate properties from the main grid's.
HRESULT TOrvexXImpl::get_CORR_SA_MainGridNumber(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_SA_MainGridNumber(); });
}

HRESULT TOrvexXImpl::put_CORR_SA_MainGridNumber(int32_t Value) {
    return Action([&] { orvex_->SetCORR_SA_MainGridNumber(Value); });
}

HRESULT TOrvexXImpl::get_CORR_SA_SecondaryGridNumber(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetCORR_SA_SecondaryGridNumber(); });
}

HRESULT TOrvexXImpl::put_CORR_SA_SecondaryGridNumber(int32_t Value) {
    return Action([&] { orvex_->SetCORR_SA_SecondaryGridNumber(Value); });
}

// This stand-alone test is its own operation, unlike the grid members, which share one operation
// through a flag.
HRESULT TOrvexXImpl::TEST_GExpStandAlone(TTestGExp* Result) {
    return Member(Result, [&] { return orvex_->TEST_GExpStandAlone(); });
}

HRESULT TOrvexXImpl::TEST_Reset3V(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TEST_Reset3V()); });
}

// The retry count is read and written as a plain int32.
HRESULT TOrvexXImpl::get_MBUS_Retries(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetMBUS_Retries(); });
}

HRESULT TOrvexXImpl::put_MBUS_Retries(int32_t Value) {
    return Action([&] { orvex_->SetMBUS_Retries(Value); });
}

// Both values are forwarded as int32 in the order selection, then period.
HRESULT TOrvexXImpl::MBUS_DataloggingConfig(int32_t VariableSelection, int32_t PeriodMinut, VARIANT_BOOL* Result) {
    return Member(Result,
                  [&] { return ToVariantBool(orvex_->MBUS_DataloggingConfig(VariableSelection, PeriodMinut)); });
}

HRESULT TOrvexXImpl::DATALOG_Download(int32_t From, int32_t To, VARIANT_BOOL* Result) {
    // Takes the download lock, then the call lock, itself.
    return UnlockedMember(Result, [&] { return ToVariantBool(orvex_->DATALOG_Download(From, To)); });
}

HRESULT TOrvexXImpl::DATALOG_DownloadStatus(int32_t* Result) {
    // Polled while the download thread runs: no lock.
    return UnlockedMember(Result, [&] { return orvex_->DATALOG_DownloadStatus(); });
}

// The operation returns no value, so Action is used and the caller sees only the HRESULT.
HRESULT TOrvexXImpl::DATALOG_SetConfig(int32_t Config) {
    return Action([&] { orvex_->DATALOG_SetConfig(Config); });
}

// Both indexes are forwarded unchanged. The operation's own variant type is turned into a COM
// VARIANT by FromDeviceVariant.
HRESULT TOrvexXImpl::DATALOG_GetRecordValue(int32_t RecordIndex, int32_t ValueIndex, VARIANT* Result) {
    return Member(Result, [&] { return FromDeviceVariant(orvex_->DATALOG_GetRecordValue(RecordIndex, ValueIndex)); });
}

// Guarded writes no result, so the abort's outcome is only its HRESULT.
HRESULT TOrvexXImpl::DATALOG_AbortDownload() {
    // Reaches a running download without waiting for the call lock.
    return Guarded([&] { orvex_->DATALOG_AbortDownload(); });
}

// The phone number goes through ToAnsi and the country code enum is forwarded as is.
// MODEM_SetPhoneNumber differs only in the operation called.
HRESULT TOrvexXImpl::MODEM_SetAlertPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber,
                                               VARIANT_BOOL* Result) {
    return Member(Result,
                  [&] { return ToVariantBool(orvex_->MODEM_SetAlertPhoneNumber(CountryCode, ToAnsi(PhoneNumber))); });
}

HRESULT TOrvexXImpl::MODEM_SetPhoneNumber(TModemCountryCode CountryCode, const BSTR& PhoneNumber,
                                          VARIANT_BOOL* Result) {
    return Member(Result,
                  [&] { return ToVariantBool(orvex_->MODEM_SetPhoneNumber(CountryCode, ToAnsi(PhoneNumber))); });
}

// The activation setting and the DATE are forwarded unchanged.
HRESULT TOrvexXImpl::MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE CallDate, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->MODEM_SetCallDate(ModemActivation, CallDate)); });
}

// Yields only a flag. The entries are then read through the indexed members and
// get_ERRORLOG_Count.
HRESULT TOrvexXImpl::ERRORLOG_Get(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->ERRORLOG_Get()); });
}

// The entry's date comes back as a DATE directly, without conversion.
HRESULT TOrvexXImpl::ERRORLOG_DateTime(int32_t Index, DATE* Result) {
    return Member(Result, [&] { return orvex_->ERRORLOG_DateTime(Index); });
}

HRESULT TOrvexXImpl::ERRORLOG_ErrorFlag(int32_t Index, DATE* Result) {
    // The integer as a date of the same value.
    return Member(Result, [&] { return static_cast<DATE>(orvex_->ERRORLOG_ErrorFlag(Index)); });
}

HRESULT TOrvexXImpl::ERRORLOG_ErrorMask(int32_t Index, DATE* Result) {
    // The integer as a date of the same value.
    return Member(Result, [&] { return static_cast<DATE>(orvex_->ERRORLOG_ErrorMask(Index)); });
}

HRESULT TOrvexXImpl::get_ERRORLOG_Count(int32_t* Value) {
    return Member(Value, [&] { return orvex_->GetERRORLOG_Count(); });
}

// The integration time is forwarded as an int32 with no unit conversion here.
HRESULT TOrvexXImpl::MBUS_SetPeakIntegTime(int32_t PeakIntegTime, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->MBUS_SetPeakIntegTime(PeakIntegTime)); });
}

// The two type-and-value pairs are forwarded in the order type1, value1, type2, value2.
HRESULT TOrvexXImpl::MBUS_SetTariffThresholds(TTariffMode Threshold1Type, float Threshold1Value,
                                              TTariffMode Threshold2Type, float Threshold2Value, VARIANT_BOOL* Result) {
    return Member(Result, [&] {
        return ToVariantBool(
            orvex_->MBUS_SetTariffThresholds(Threshold1Type, Threshold1Value, Threshold2Type, Threshold2Value));
    });
}

// The three enum settings are forwarded unchanged.
HRESULT TOrvexXImpl::TESTBENCH_TemperatureTest(TTemperatureMode TempMode, TTempDiff TempDiff, TTempOut TempOut,
                                               VARIANT_BOOL* Result) {
    return Member(Result,
                  [&] { return ToVariantBool(orvex_->TESTBENCH_TemperatureTest(TempMode, TempDiff, TempOut)); });
}

HRESULT TOrvexXImpl::TESTBENCH_BatteryLevelTest(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_BatteryLevelTest()); });
}

HRESULT TOrvexXImpl::TESTBENCH_KdTTest(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_KdTTest()); });
}

// Start, stop and reset of the volume test are separate operations, each returning only a flag.
HRESULT TOrvexXImpl::TESTBENCH_VolumeStart(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_VolumeStart()); });
}

HRESULT TOrvexXImpl::TESTBENCH_VolumeStop(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_VolumeStop()); });
}

HRESULT TOrvexXImpl::TESTBENCH_VolumeReset(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_VolumeReset()); });
}

HRESULT TOrvexXImpl::TESTBENCH_UltraxConfigRead(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_UltraxConfigRead()); });
}

// ResultType picks which result is read. The device variant goes through FromDeviceVariant, as the
// data log values do.
HRESULT TOrvexXImpl::TESTBENCH_ReadResult(TResultType ResultType, VARIANT* Result) {
    return Member(Result, [&] { return FromDeviceVariant(orvex_->TESTBENCH_ReadResult(ResultType)); });
}

HRESULT TOrvexXImpl::TESTBENCH_TriggerAndReadTemp(float* Tin, float* Tout, float* TDiff, VARIANT_BOOL* Result) {
    // The operation writes the three temperatures into the caller's floats.
    if (!Tin || !Tout || !TDiff) return E_POINTER;
    return Member(Result, [&] { return ToVariantBool(orvex_->TESTBENCH_TriggerAndReadTemp(*Tin, *Tout, *TDiff)); });
}

HRESULT TOrvexXImpl::KT400_Set_ComIO_Config1(
    TRelayType RelayType1, TRelayTypeMode RelayType1Mode, TRelayType RelayType2, TRelayTypeMode RelayType2Mode,
    TAnalogType AnalogType1, TAnalogTypeMode AnalogType1Mode, TAnalogType AnalogType2, TAnalogTypeMode AnalogType2Mode,
    TAnalogType AnalogType3, TAnalogTypeMode AnalogType3Mode, TAnalogType AnalogType4, TAnalogTypeMode AnalogType4Mode,
    TCommProtocol CommProtocol, TWMConfig WMConfig, const BSTR& KTIdent, TFormatCharLength Format_CharLength,
    int32_t Format_Stop, TFormatParity Format_Parity, TFormatParityEn Format_ParityEn, int32_t bDisplayProtocolFF) {
    // Action is used, so this member writes no result and the caller gets only the HRESULT.
    return Action([&] {
        orvex_->KT400_Set_ComIO_Config1(
            RelayType1, RelayType1Mode, RelayType2, RelayType2Mode, AnalogType1, AnalogType1Mode, AnalogType2,
            AnalogType2Mode, AnalogType3, AnalogType3Mode, AnalogType4, AnalogType4Mode, CommProtocol, WMConfig,
            ToAnsi(KTIdent), Format_CharLength, Format_Stop, Format_Parity, Format_ParityEn, bDisplayProtocolFF != 0);
    });
}

HRESULT TOrvexXImpl::KT400_Set_ComIO_Config2(float RelayTH1, float RelayTH2, float MinValue1, float MaxValue1,
                                             float MinValue2, float MaxValue2, float MinValue3, float MaxValue3,
                                             float MinValue4, float MaxValue4, TWMPulseWeight WM1_PulseValue,
                                             TWMPulseWeight WM2_PulseValue, const BSTR& WM1Index, const BSTR& WM2Index,
                                             TBaudrate Baudrate, int32_t ResponseDelay, VARIANT_BOOL* Result) {
    // The two index strings go through ToAnsi. The ten floats, the pulse weights, the baud rate
    // and the delay pass through unchanged.
    return Member(Result, [&] {
        return ToVariantBool(orvex_->KT400_Set_ComIO_Config2(
            RelayTH1, RelayTH2, MinValue1, MaxValue1, MinValue2, MaxValue2, MinValue3, MaxValue3, MinValue4, MaxValue4,
            WM1_PulseValue, WM2_PulseValue, ToAnsi(WM1Index), ToAnsi(WM2Index), Baudrate, ResponseDelay));
    });
}

HRESULT TOrvexXImpl::WRX_Connect(int32_t Port, TConnectStatus* Result) {
    // The module is reached over the link already open: Port is not used.
    return Member(Result, [&] { return orvex_->WRX_Connect(); });
}

// Write and Read of the radio module each return only a flag.
HRESULT TOrvexXImpl::WRX_Write(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->WRX_Write()); });
}

HRESULT TOrvexXImpl::WRX_Read(VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->WRX_Read()); });
}

// The WRX settings are data members of orvex_ that are read and assigned directly, not through Get
// and Set operations.
HRESULT TOrvexXImpl::get_WRX_CustomerConfig(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_CustomerConfig; });
}

HRESULT TOrvexXImpl::put_WRX_CustomerConfig(int32_t Value) {
    // The int32 is stored as given, with no range check here.
    return Action([&] { orvex_->WRX_CustomerConfig = Value; });
}

// Two week-day settings, 1 and 2, each with its own open hour, close hour and wake-up length
// below.
HRESULT TOrvexXImpl::get_WRX_WeekDays1(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_WeekDays1; });
}

HRESULT TOrvexXImpl::put_WRX_WeekDays1(int32_t Value) {
    return Action([&] { orvex_->WRX_WeekDays1 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_WeekDays2(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_WeekDays2; });
}

HRESULT TOrvexXImpl::put_WRX_WeekDays2(int32_t Value) {
    return Action([&] { orvex_->WRX_WeekDays2 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_OpenHour1(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_OpenHour1; });
}

HRESULT TOrvexXImpl::put_WRX_OpenHour1(int32_t Value) {
    return Action([&] { orvex_->WRX_OpenHour1 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_OpenHour2(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_OpenHour2; });
}

HRESULT TOrvexXImpl::put_WRX_OpenHour2(int32_t Value) {
    return Action([&] { orvex_->WRX_OpenHour2 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_CloseHour1(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_CloseHour1; });
}

HRESULT TOrvexXImpl::put_WRX_CloseHour1(int32_t Value) {
    return Action([&] { orvex_->WRX_CloseHour1 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_CloseHour2(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_CloseHour2; });
}

HRESULT TOrvexXImpl::put_WRX_CloseHour2(int32_t Value) {
    return Action([&] { orvex_->WRX_CloseHour2 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_WakeUpLength1(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_WakeUpLength1; });
}

HRESULT TOrvexXImpl::put_WRX_WakeUpLength1(int32_t Value) {
    return Action([&] { orvex_->WRX_WakeUpLength1 = Value; });
}

HRESULT TOrvexXImpl::get_WRX_WakeUpLength2(int32_t* Value) {
    return Member(Value, [&] { return orvex_->WRX_WakeUpLength2; });
}

HRESULT TOrvexXImpl::put_WRX_WakeUpLength2(int32_t Value) {
    return Action([&] { orvex_->WRX_WakeUpLength2 = Value; });
}

// Command and its parameter are forwarded unchanged, and only a flag comes back.
HRESULT TOrvexXImpl::WRX_Command(TWRXCommands Command, int32_t Param, VARIANT_BOOL* Result) {
    return Member(Result, [&] { return ToVariantBool(orvex_->WRX_Command(Command, Param)); });
}
