/*
 * Wraps each slot of the control behind a typed member. Every member fetches the control afresh
 * from Variables->GetActiveX(), converts QString arguments with ToBstr, and hands the call as a
 * lambda to one of three helpers: Answer keeps the slot's out value, Flag folds a VARIANT_BOOL
 * into a bool, and Text turns a BSTR into a QString. All three helpers go through Succeeded, which
 * logs failing result codes. Members with no out value return Succeeded's verdict directly. The
 * class holds no state besides the Variables pointer, so it imposes no call order of its own; any
 * order the control needs is left to the callers.
 */
#include "configuration_suite/shell/OrvexCalls.h"

#include <string>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/OrvexLoader.h"

namespace {

// Turns an HRESULT into a bool. On a failure it writes one Errors line naming the member and the
// text ControlErrorText gives for the code. The TOrvexCalls prefix separates these lines from the
// ones TOrvexClass logs through its own Succeeded.
bool Succeeded(HRESULT result, const char* member) {
    if (SUCCEEDED(result)) return true;
    Log(AdvLog, LogCategory::Errors,
        std::string("TOrvexCalls: ") + member + " failed: " + ControlErrorText(result).toStdString());
    return false;
}

// The slot's out value, or the failure value when the slot fails.
template <typename T, typename Slot>
T Answer(const char* member, T failure, Slot slot) {
    // out starts at the failure value, so a T the slot never wrote is not returned. After a
    // failure the failure value is answered even if the slot wrote to out before failing.
    T out = failure;
    return Succeeded(slot(&out), member) ? out : failure;
}

// True only when the slot succeeds and reports a nonzero VARIANT_BOOL. Comparing with 0 rather
// than with one particular true value accepts both 1 and -1 as true. A failing slot answers false
// whatever it left in out.
template <typename Slot>
bool Flag(const char* member, Slot slot) {
    VARIANT_BOOL out = 0;
    return Succeeded(slot(&out), member) && out != 0;
}

// Answers an empty QString on failure, so a failed call and an empty text look alike to the
// caller; only the Errors log tells them apart.
template <typename Slot>
QString Text(const char* member, Slot slot) {
    BSTR out;
    return Succeeded(slot(&out), member) ? FromBstr(out) : QString();
}

}  // namespace

// Only stores the pointer, which must be non-null and outlive this object. Whatever GetActiveX
// returns at the moment of each call is the control that call uses.
TOrvexCalls::TOrvexCalls(const TApplicationVariables* variables) : Variables(variables) {}

TReadStatus TOrvexCalls::ReadArea(TMemoryType memory, const QString& areaName) const {
    // The lambda captures by reference and runs inside Answer before ReadArea returns, so memory
    // and areaName are still valid. The BSTR made by ToBstr lives until the slot call has
    // finished.
    return Answer("ReadArea", READSTATUS_COMM_ERROR,
                  [&](TReadStatus* out) { return Variables->GetActiveX()->ReadArea(memory, ToBstr(areaName), out); });
}

TWriteArea TOrvexCalls::WriteArea(TMemoryType memory, const QString& areaName) const {
    return Answer("WriteArea", WRITEAREA_COMM_ERROR_WHEN_WRITING,
                  [&](TWriteArea* out) { return Variables->GetActiveX()->WriteArea(memory, ToBstr(areaName), out); });
}

VARIANT TOrvexCalls::GetVariableValue(TMemoryType memory, const QString& areaName,
                                      const QString& variableName) const {
    return Answer("GetVariableValue", VARIANT(), [&](VARIANT* out) {
        return Variables->GetActiveX()->GetVariableValue(memory, ToBstr(areaName), ToBstr(variableName), out);
    });
}

TSetVariableValue TOrvexCalls::SetVariableValue(TMemoryType memory, const QString& areaName,
                                                const QString& variableName, const VARIANT& value) const {
    // Hands back the control's own result code. TOrvexClass::SetVariableValue, by contrast,
    // reduces the same slot to a bool that is true only for SETVALUE_OK.
    return Answer("SetVariableValue", SETVALUE_BAD_VARIANT_TYPE, [&](TSetVariableValue* out) {
        return Variables->GetActiveX()->SetVariableValue(memory, ToBstr(areaName), ToBstr(variableName), value, out);
    });
}

TReadVariableResult TOrvexCalls::ReadVariable(TMemoryType memory, const QString& areaName,
                                              const QString& variableName) const {
    // Taken once and reused, so get_ReadStatus is asked of the same control object that performed
    // the read.
    const std::shared_ptr<IOrvexX> x = Variables->GetActiveX();
    TReadVariableResult result;
    VARIANT value;
    // When the read slot fails, the result goes back as constructed, with ReadStatus at
    // READSTATUS_COMM_ERROR, and get_ReadStatus is not asked at all.
    if (!Succeeded(x->ReadVariable(memory, ToBstr(areaName), ToBstr(variableName), &value), "ReadVariable"))
        return result;
    // Asked only after a successful read. If get_ReadStatus itself fails, ReadStatus becomes
    // READSTATUS_COMM_ERROR while Value still receives the read value, so callers must check
    // ReadStatus before trusting Value, as TOrvexClass::GetFrameList does.
    result.ReadStatus = Answer("ReadStatus", int(READSTATUS_COMM_ERROR),
                               [&](int32_t* out) { return x->get_ReadStatus(out); });
    result.Value = std::move(value);
    return result;
}

TReadContiguousRAM TOrvexCalls::ReadContiguousRAM(const QString& areaName, const QString& variableFrom,
                                                  const QString& variableTo) const {
    // Names the first and last variable of a range within one area; both names cross as separate
    // BSTRs.
    return Answer("ReadContiguousRAM", READCONTIGUOUS_ERROR, [&](TReadContiguousRAM* out) {
        return Variables->GetActiveX()->ReadContiguousRAM(ToBstr(areaName), ToBstr(variableFrom),
                                                          ToBstr(variableTo), out);
    });
}

TOrvexReceiveError TOrvexCalls::MBUS_SelectFrame(TMBusFrames frame) const {
    return Answer("MBUS_SelectFrame", ERR_INTERNAL_ERROR,
                  [&](TOrvexReceiveError* out) { return Variables->GetActiveX()->MBUS_SelectFrame(frame, out); });
}

TOrvexReceiveError TOrvexCalls::MBUS_REQUD2() const {
    return Answer("MBUS_REQUD2", ERR_INTERNAL_ERROR,
                  [&](TOrvexReceiveError* out) { return Variables->GetActiveX()->MBUS_REQUD2(out); });
}

// Reads a property through its get_ slot, so the log names it without the get_ prefix.
int TOrvexCalls::HEADER_Generation() const {
    return Answer("HEADER_Generation", int32_t(-1),
                  [&](int32_t* out) { return Variables->GetActiveX()->get_HEADER_Generation(out); });
}

int TOrvexCalls::DR_DataRecordNumber() const {
    return Answer("DR_DataRecordNumber", int32_t(0),
                  [&](int32_t* out) { return Variables->GetActiveX()->get_DR_DataRecordNumber(out); });
}

// The DR_ members pass the index straight to the control, with no check against
// DR_DataRecordNumber. An index the control rejects comes back as empty text, or 0 for
// DR_Function, together with an Errors line.
QString TOrvexCalls::DR_DataValue(int index) const {
    return Text("DR_DataValue", [&](BSTR* out) { return Variables->GetActiveX()->DR_DataValue(index, out); });
}

QString TOrvexCalls::DR_VIFStr(int index) const {
    return Text("DR_VIFStr", [&](BSTR* out) { return Variables->GetActiveX()->DR_VIFStr(index, out); });
}

QString TOrvexCalls::DR_UnitStr(int index) const {
    return Text("DR_UnitStr", [&](BSTR* out) { return Variables->GetActiveX()->DR_UnitStr(index, out); });
}

int TOrvexCalls::DR_Function(int index) const {
    return Answer("DR_Function", int32_t(0),
                  [&](int32_t* out) { return Variables->GetActiveX()->DR_Function(index, out); });
}

QString TOrvexCalls::DR_DataHex(int index) const {
    return Text("DR_DataHex", [&](BSTR* out) { return Variables->GetActiveX()->DR_DataHex(index, out); });
}

int TOrvexCalls::MBUS_VIFMainUnits() const {
    return Answer("MBUS_VIFMainUnits", int32_t(0),
                  [&](int32_t* out) { return Variables->GetActiveX()->get_MBUS_VIFMainUnits(out); });
}

// The log name drops the Set prefix and matches the getter's, so a failed write and a failed read
// are logged under the same name. The answer only says whether the put succeeded.
bool TOrvexCalls::SetMBUS_VIFMainUnits(int value) const {
    return Succeeded(Variables->GetActiveX()->put_MBUS_VIFMainUnits(value), "MBUS_VIFMainUnits");
}

bool TOrvexCalls::ResetValues(int resetParam) const {
    // The control's answer decides the result, so a call that succeeds but is answered with 0
    // returns false just like a failing one.
    return Flag("ResetValues",
                [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->ResetValues(resetParam, out); });
}

bool TOrvexCalls::ManufacturerCommands(TManufacturerCommands command, int nbPulseSimu) const {
    return Flag("ManufacturerCommands", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->ManufacturerCommands(command, nbPulseSimu, out);
    });
}

bool TOrvexCalls::MBUS_SetPeakIntegTime(int minutes) const {
    return Flag("MBUS_SetPeakIntegTime",
                [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->MBUS_SetPeakIntegTime(minutes, out); });
}

bool TOrvexCalls::MBUS_SetTariffThresholds(TTariffMode threshold1Type, float threshold1Value,
                                           TTariffMode threshold2Type, float threshold2Value) const {
    return Flag("MBUS_SetTariffThresholds", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->MBUS_SetTariffThresholds(threshold1Type, threshold1Value, threshold2Type,
                                                                 threshold2Value, out);
    });
}

bool TOrvexCalls::MBUS_SetDateTime(DATE dateTime) const {
    return Flag("MBUS_SetDateTime",
                [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->MBUS_SetDateTime(dateTime, out); });
}

bool TOrvexCalls::MBUS_DataloggingConfig(int variableSelection, int periodMinutes) const {
    return Flag("MBUS_DataloggingConfig", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->MBUS_DataloggingConfig(variableSelection, periodMinutes, out);
    });
}

// Unlike Config2 this slot has no VARIANT_BOOL answer, so true means only that the call's result
// code succeeded.
bool TOrvexCalls::KT400_Set_ComIO_Config1(
    TRelayType relayType1, TRelayTypeMode relayType1Mode, TRelayType relayType2, TRelayTypeMode relayType2Mode,
    TAnalogType analogType1, TAnalogTypeMode analogType1Mode, TAnalogType analogType2,
    TAnalogTypeMode analogType2Mode, TAnalogType analogType3, TAnalogTypeMode analogType3Mode,
    TAnalogType analogType4, TAnalogTypeMode analogType4Mode, TCommProtocol commProtocol, TWMConfig wmConfig,
    const QString& ident, TFormatCharLength charLength, int stop, TFormatParity parity, TFormatParityEn parityEn,
    bool longProtocolList) const {
    // longProtocolList crosses as 1 or 0. ident is converted once and lives for the duration of
    // the call.
    return Succeeded(Variables->GetActiveX()->KT400_Set_ComIO_Config1(
                         relayType1, relayType1Mode, relayType2, relayType2Mode, analogType1, analogType1Mode,
                         analogType2, analogType2Mode, analogType3, analogType3Mode, analogType4, analogType4Mode,
                         commProtocol, wmConfig, ToBstr(ident), charLength, stop, parity, parityEn,
                         longProtocolList ? 1 : 0),
                     "KT400_Set_ComIO_Config1");
}

bool TOrvexCalls::KT400_Set_ComIO_Config2(float relayTH1, float relayTH2, float minValue1, float maxValue1,
                                          float minValue2, float maxValue2, float minValue3, float maxValue3,
                                          float minValue4, float maxValue4, TWMPulseWeight wm1PulseValue,
                                          TWMPulseWeight wm2PulseValue, const QString& wm1Index,
                                          const QString& wm2Index, TBaudrate baudrate, int responseDelay) const {
    // Here true needs both a successful call and a nonzero answer from the control.
    return Flag("KT400_Set_ComIO_Config2", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->KT400_Set_ComIO_Config2(
            relayTH1, relayTH2, minValue1, maxValue1, minValue2, maxValue2, minValue3, maxValue3, minValue4,
            maxValue4, wm1PulseValue, wm2PulseValue, ToBstr(wm1Index), ToBstr(wm2Index), baudrate, responseDelay, out);
    });
}

bool TOrvexCalls::INTF_StandAlone_Command(TINTFStandAloneCommand command, TINTFStandAloneCommandCode commandCode,
                                          int commandParameter) const {
    // The command code and parameter pass through unchanged. TOrvexClass::StandAloneCommand, by
    // contrast, masks the parameter to its low byte.
    return Flag("INTF_StandAlone_Command", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->INTF_StandAlone_Command(command, commandCode, commandParameter, out);
    });
}

bool TOrvexCalls::ERRORLOG_Get() const {
    return Flag("ERRORLOG_Get", [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->ERRORLOG_Get(out); });
}

int TOrvexCalls::ERRORLOG_Count() const {
    // Gives the number of entries the control holds. ERRORLOG_DateTime and ERRORLOG_ErrorMask take
    // an index without checking it against this count.
    return Answer("ERRORLOG_Count", int32_t(0),
                  [&](int32_t* out) { return Variables->GetActiveX()->get_ERRORLOG_Count(out); });
}

DATE TOrvexCalls::ERRORLOG_DateTime(int index) const {
    return Answer("ERRORLOG_DateTime", DATE(0),
                  [&](DATE* out) { return Variables->GetActiveX()->ERRORLOG_DateTime(index, out); });
}

DATE TOrvexCalls::ERRORLOG_ErrorMask(int index) const {
    return Answer("ERRORLOG_ErrorMask", DATE(0),
                  [&](DATE* out) { return Variables->GetActiveX()->ERRORLOG_ErrorMask(index, out); });
}

bool TOrvexCalls::DATALOG_Download(int from, int to) const {
    return Flag("DATALOG_Download",
                [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->DATALOG_Download(from, to, out); });
}

int TOrvexCalls::DATALOG_DownloadStatus() const {
    // Passes the control's status number through unchanged when the call succeeds; only a failing
    // call substitutes the failure value.
    return Answer("DATALOG_DownloadStatus", int32_t(2000),
                  [&](int32_t* out) { return Variables->GetActiveX()->DATALOG_DownloadStatus(out); });
}

bool TOrvexCalls::DATALOG_SetConfig(int config) const {
    // Like DATALOG_AbortDownload, this slot has no out value, so the answer reflects only the
    // result code.
    return Succeeded(Variables->GetActiveX()->DATALOG_SetConfig(config), "DATALOG_SetConfig");
}

VARIANT TOrvexCalls::DATALOG_GetRecordValue(int recordIndex, int valueIndex) const {
    // The record and value indexes go to the control unchecked; a failing call answers an empty
    // VARIANT.
    return Answer("DATALOG_GetRecordValue", VARIANT(), [&](VARIANT* out) {
        return Variables->GetActiveX()->DATALOG_GetRecordValue(recordIndex, valueIndex, out);
    });
}

bool TOrvexCalls::DATALOG_AbortDownload() const {
    return Succeeded(Variables->GetActiveX()->DATALOG_AbortDownload(), "DATALOG_AbortDownload");
}

bool TOrvexCalls::SetMODEM_InitString(const QString& initString) const {
    // A property write; it is logged as MODEM_InitString, without the put_ prefix.
    return Succeeded(Variables->GetActiveX()->put_MODEM_InitString(ToBstr(initString)), "MODEM_InitString");
}

bool TOrvexCalls::CreateModemListeningConnection(int speed, int comPort) const {
    return Flag("CreateModemListeningConnection", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->CreateModemListeningConnection(speed, comPort, out);
    });
}

bool TOrvexCalls::ModemListen() const {
    return Flag("ModemListen", [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->ModemListen(out); });
}

int TOrvexCalls::IsModemListeningConnectionEstablished() const {
    // The control's number is passed on as it is, so any nonzero value reaches the caller
    // unchanged and only a failing call gives 0.
    return Answer("IsModemListeningConnectionEstablished", int32_t(0), [&](int32_t* out) {
        return Variables->GetActiveX()->IsModemListeningConnectionEstablished(out);
    });
}

bool TOrvexCalls::ModemSendHangUpCommand() const {
    return Flag("ModemSendHangUpCommand",
                [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->ModemSendHangUpCommand(out); });
}

bool TOrvexCalls::StopModemListeningConnection() const {
    return Flag("StopModemListeningConnection",
                [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->StopModemListeningConnection(out); });
}

TTerminateModemConnection TOrvexCalls::TerminateModemConnection() const {
    // Answers the control's own termination code when the call succeeds.
    return Answer("TerminateModemConnection", TERMINATEMODEM_INTERNAL_ERROR, [&](TTerminateModemConnection* out) {
        return Variables->GetActiveX()->TerminateModemConnection(out);
    });
}

bool TOrvexCalls::SetOptical(bool optical) const {
    // Crosses the bool as 1 or 0 and logs under the property name Optical.
    return Succeeded(Variables->GetActiveX()->put_Optical(optical ? 1 : 0), "Optical");
}

bool TOrvexCalls::Disconnect() const {
    // True only when the control answers nonzero. Unlike TOrvexClass::Disconnect, it leaves the
    // direct connection and Variables->Connected alone.
    return Flag("Disconnect", [&](VARIANT_BOOL* out) { return Variables->GetActiveX()->Disconnect(out); });
}

bool TOrvexCalls::MODEM_SetCallDate(TModemCallActivation activation, DATE callDate) const {
    return Flag("MODEM_SetCallDate", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->MODEM_SetCallDate(activation, callDate, out);
    });
}

bool TOrvexCalls::MODEM_SetPhoneNumber(TModemCountryCode countryCode, const QString& phoneNumber) const {
    // The phone number crosses as a BSTR next to the country code; no format check is made here.
    return Flag("MODEM_SetPhoneNumber", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->MODEM_SetPhoneNumber(countryCode, ToBstr(phoneNumber), out);
    });
}

bool TOrvexCalls::MODEM_SetAlertPhoneNumber(TModemCountryCode countryCode, const QString& phoneNumber) const {
    return Flag("MODEM_SetAlertPhoneNumber", [&](VARIANT_BOOL* out) {
        return Variables->GetActiveX()->MODEM_SetAlertPhoneNumber(countryCode, ToBstr(phoneNumber), out);
    });
}
