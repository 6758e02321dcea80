/*
 * Each control method takes mutex_, writes its scripted answer to the out parameter and then goes
 * through Called. Called appends the call text, hands it to OnCall and returns the script's
 * CallResult. Some state carries from call to call. MBUS_SelectFrame picks the frame that
 * MBUS_REQUD2 copies into answer_, which HEADER_Generation and the DR_ members read. ReadVariable
 * sets the status that get_ReadStatus gives, and put_Optical stores what get_Optical reads.
 * StdStatus and CommandAnswers are used up in turn.
 */
#include "tests/suite/common/ScriptedOrvexX.h"

#include "configuration_suite/shell/OrvexClass.h"

QStringList TScriptedOrvexX::Calls() const {
    // The list is copied under the lock, so a test can read it while another thread is making
    // calls.
    std::lock_guard lock(mutex_);
    return calls_;
}

// Called and ValueOf take no lock themselves; every caller already holds mutex_. OnCall therefore
// runs with the lock held and must not lock it again, through Calls() or any control method.
HRESULT TScriptedOrvexX::Called(const QString& call) {
    calls_.append(call);
    if (OnCall) OnCall(call);
    // Every call gets the same result, and its out parameters have already been written even when
    // that result is a failure code.
    return script_.CallResult;
}

VARIANT TScriptedOrvexX::ValueOf(const QString& variable) {
    // StdStatus is checked before Values, so a "STD_Status" entry in Values is never reached while
    // StdStatus has items.
    if (variable == QStringLiteral("STD_Status") && !script_.StdStatus.empty()) {
        const int status = script_.StdStatus.front();
        // The last status is kept for good: StdStatus {1, 3} reads as 1, 3, 3, 3 and so on.
        if (script_.StdStatus.size() > 1) script_.StdStatus.pop_front();
        return VARIANT::I4(status);
    }
    const auto found = script_.Values.find(variable);
    // A variable not in Values reads as an I4 zero.
    return found != script_.Values.end() ? found->second : VARIANT::I4(0);
}

HRESULT TScriptedOrvexX::put_MBUS_VIFMainUnits(int32_t Value) {
    std::lock_guard lock(mutex_);
    // Puts like this one are only recorded and leave the script unchanged.
    return Called(QStringLiteral("MBUS_VIFMainUnits %1").arg(Value));
}

HRESULT TScriptedOrvexX::put_MapFolder(const BSTR& Value) {
    std::lock_guard lock(mutex_);
    return Called(QStringLiteral("MapFolder ") + FromBstr(Value));
}

HRESULT TScriptedOrvexX::LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory,
                                      const BSTR& ForceFilename, VARIANT_BOOL* Result) {
    std::lock_guard lock(mutex_);
    *Result = 1;
    // The out value is 1 whatever the arguments. The text holds the root key and then the three
    // strings, separated by spaces.
    return Called(QStringLiteral("LOG_StartLog %1 %2 %3 %4")
                      .arg(RootKey)
                      .arg(FromBstr(LogKey), FromBstr(ForceDirectory), FromBstr(ForceFilename)));
}

HRESULT TScriptedOrvexX::put_LanguageFile(const BSTR& Value) {
    std::lock_guard lock(mutex_);
    return Called(QStringLiteral("LanguageFile ") + FromBstr(Value));
}

HRESULT TScriptedOrvexX::CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.DirectConnection;
    // The connection answer ignores speed and port; only the recorded text shows them.
    return Called(QStringLiteral("CreateDirectConnection %1 %2").arg(Speed).arg(COMPort));
}

HRESULT TScriptedOrvexX::TerminateDirectConnection(VARIANT_BOOL* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.Terminated ? 1 : 0;
    // True is written as 1, the same value the put methods test against with != 0.
    return Called(QStringLiteral("TerminateDirectConnection"));
}

HRESULT TScriptedOrvexX::Connect(int32_t PrimaryAddress, TConnectStatus* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.ConnectStatus;
    // The status is the same for any primary address.
    return Called(QStringLiteral("Connect %1").arg(PrimaryAddress));
}

HRESULT TScriptedOrvexX::Disconnect(VARIANT_BOOL* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.Disconnected ? 1 : 0;
    return Called(QStringLiteral("Disconnect"));
}

HRESULT TScriptedOrvexX::get_Connect_ProductType(TProductType* Value) {
    std::lock_guard lock(mutex_);
    *Value = script_.ProductType;
    // The Connect_ getters give fixed script fields; nothing in them depends on an earlier
    // Connect.
    return Called(QStringLiteral("Connect_ProductType"));
}

HRESULT TScriptedOrvexX::get_Connect_MetrologicalVersion(BSTR* Value) {
    std::lock_guard lock(mutex_);
    *Value = ToBstr(script_.MetrologicalVersion);
    return Called(QStringLiteral("Connect_MetrologicalVersion"));
}

HRESULT TScriptedOrvexX::get_Connect_ApplicativeVersion(BSTR* Value) {
    std::lock_guard lock(mutex_);
    *Value = ToBstr(script_.ApplicativeVersion);
    return Called(QStringLiteral("Connect_ApplicativeVersion"));
}

HRESULT TScriptedOrvexX::get_Connect_ProductState(int32_t* Value) {
    std::lock_guard lock(mutex_);
    *Value = script_.ProductState;
    return Called(QStringLiteral("Connect_ProductState"));
}

HRESULT TScriptedOrvexX::get_Connect_Speed(int32_t* Value) {
    std::lock_guard lock(mutex_);
    *Value = script_.Speed;
    return Called(QStringLiteral("Connect_Speed"));
}

HRESULT TScriptedOrvexX::get_Connect_FabricationNumber(BSTR* Value) {
    std::lock_guard lock(mutex_);
    *Value = ToBstr(script_.FabricationNumber);
    return Called(QStringLiteral("Connect_FabricationNumber"));
}

HRESULT TScriptedOrvexX::get_Connect_TestVersion(BSTR* Value) {
    std::lock_guard lock(mutex_);
    *Value = ToBstr(script_.TestVersion);
    return Called(QStringLiteral("Connect_TestVersion"));
}

HRESULT TScriptedOrvexX::get_Connect_Generation(BSTR* Value) {
    std::lock_guard lock(mutex_);
    *Value = ToBstr(script_.Generation);
    return Called(QStringLiteral("Connect_Generation"));
}

HRESULT TScriptedOrvexX::get_Connect_CustomerNumber(BSTR* Value) {
    std::lock_guard lock(mutex_);
    *Value = ToBstr(script_.CustomerNumber);
    return Called(QStringLiteral("Connect_CustomerNumber"));
}

HRESULT TScriptedOrvexX::put_COM_DTROption(int32_t Value) {
    std::lock_guard lock(mutex_);
    return Called(QStringLiteral("COM_DTROption %1").arg(Value));
}

HRESULT TScriptedOrvexX::put_COM_RTSOption(int32_t Value) {
    std::lock_guard lock(mutex_);
    return Called(QStringLiteral("COM_RTSOption %1").arg(Value));
}

HRESULT TScriptedOrvexX::put_Optical(VARIANT_BOOL Value) {
    std::lock_guard lock(mutex_);
    // The value is stored so that get_Optical reads back the last put; before any put it reads the
    // script's value.
    script_.Optical = Value != 0;
    return Called(QStringLiteral("Optical %1").arg(Value != 0 ? 1 : 0));
}

HRESULT TScriptedOrvexX::get_Optical(VARIANT_BOOL* Value) {
    std::lock_guard lock(mutex_);
    *Value = script_.Optical ? 1 : 0;
    // The text "get Optical" keeps the read apart from the put's "Optical 0" or "Optical 1".
    return Called(QStringLiteral("get Optical"));
}

HRESULT TScriptedOrvexX::put_USB(VARIANT_BOOL Value) {
    std::lock_guard lock(mutex_);
    // Unlike Optical, the USB value is only recorded.
    return Called(QStringLiteral("USB %1").arg(Value != 0 ? 1 : 0));
}

HRESULT TScriptedOrvexX::ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) {
    std::lock_guard lock(mutex_);
    // An area not in ReadStatus reads as READSTATUS_OK.
    const auto found = script_.ReadStatus.find(FromBstr(AreaName));
    *Result = found != script_.ReadStatus.end() ? found->second : READSTATUS_OK;
    return Called(QStringLiteral("ReadArea %1 ").arg(Memory) + FromBstr(AreaName));
}

HRESULT TScriptedOrvexX::WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.WriteResult;
    // The same write result is given for every area.
    return Called(QStringLiteral("WriteArea %1 ").arg(Memory) + FromBstr(AreaName));
}

HRESULT TScriptedOrvexX::ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName,
                                      VARIANT* Result) {
    std::lock_guard lock(mutex_);
    const auto found = script_.ReadStatus.find(FromBstr(Area));
    // The area's status is kept for a later get_ReadStatus; the value is still given whatever that
    // status is.
    readStatus_ = found != script_.ReadStatus.end() ? found->second : READSTATUS_OK;
    *Result = ValueOf(FromBstr(VariableName));
    return Called(QStringLiteral("ReadVariable %1 ").arg(Memory) + FromBstr(Area) + QLatin1Char(' ') +
                  FromBstr(VariableName));
}

HRESULT TScriptedOrvexX::GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                                          VARIANT* Result) {
    std::lock_guard lock(mutex_);
    *Result = ValueOf(FromBstr(VariableName));
    return Called(QStringLiteral("GetVariableValue %1 ").arg(Memory) + FromBstr(AreaName) + QLatin1Char(' ') +
                  FromBstr(VariableName));
}

HRESULT TScriptedOrvexX::ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.ResetDone ? 1 : 0;
    return Called(QStringLiteral("ResetValues %1").arg(ResetParam));
}

HRESULT TScriptedOrvexX::ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu, VARIANT_BOOL* Result) {
    std::lock_guard lock(mutex_);
    *Result = script_.ManufacturerCommandDone ? 1 : 0;
    return Called(QStringLiteral("ManufacturerCommands %1 %2").arg(Command).arg(NbPulseSimu));
}

HRESULT TScriptedOrvexX::SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                                          const VARIANT& NewValue, TSetVariableValue* Result) {
    std::lock_guard lock(mutex_);
    // A per-variable result wins over SetResult: with SetResults {"X": r}, setting X answers r and
    // any other variable answers SetResult. The new value is only recorded, so a later read still
    // gives what Values holds.
    const auto refused = script_.SetResults.find(FromBstr(VariableName));
    *Result = refused != script_.SetResults.end() ? refused->second : script_.SetResult;
    return Called(QStringLiteral("SetVariableValue %1 ").arg(Memory) + FromBstr(AreaName) + QLatin1Char(' ') +
                  FromBstr(VariableName) + QLatin1Char(' ') + VariantToText(NewValue));
}

HRESULT TScriptedOrvexX::INTF_StandAlone_Command(TINTFStandAloneCommand Command,
                                                 TINTFStandAloneCommandCode CommandCode, int32_t CommandParameter,
                                                 VARIANT_BOOL* Result) {
    std::lock_guard lock(mutex_);
    // With no answers left the result is true, and no answer is kept as StdStatus's are: {false}
    // gives false, then true.
    bool answer = true;
    if (!script_.CommandAnswers.empty()) {
        answer = script_.CommandAnswers.front();
        script_.CommandAnswers.pop_front();
    }
    *Result = answer ? 1 : 0;
    return Called(QStringLiteral("INTF_StandAlone_Command %1 %2 %3").arg(Command).arg(CommandCode).arg(CommandParameter));
}

HRESULT TScriptedOrvexX::get_ReadStatus(int32_t* Value) {
    std::lock_guard lock(mutex_);
    *Value = readStatus_;
    return Called(QStringLiteral("ReadStatus"));
}

HRESULT TScriptedOrvexX::MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) {
    std::lock_guard lock(mutex_);
    const auto found = script_.Frames.find(Frame);
    *Result = found != script_.Frames.end() ? found->second.SelectResult : ERR_TIMEOUT;
    // Only a good select moves selectedFrame_. A failed select leaves the earlier choice, or frame
    // 0, for the next MBUS_REQUD2.
    if (*Result == ERR_NOERROR) selectedFrame_ = Frame;
    return Called(QStringLiteral("MBUS_SelectFrame %1").arg(Frame));
}

HRESULT TScriptedOrvexX::MBUS_REQUD2(TOrvexReceiveError* Result) {
    std::lock_guard lock(mutex_);
    const auto found = script_.Frames.find(selectedFrame_);
    *Result = found != script_.Frames.end() ? found->second.RequestResult : ERR_TIMEOUT;
    // found is dereferenced only on ERR_NOERROR, which a missing frame never gives. A failed
    // request clears answer_, so the record count and generation read 0.
    answer_ = *Result == ERR_NOERROR ? found->second : TFrame();
    return Called(QStringLiteral("MBUS_REQUD2"));
}

HRESULT TScriptedOrvexX::get_HEADER_Generation(int32_t* Value) {
    std::lock_guard lock(mutex_);
    *Value = answer_.Generation;
    return Called(QStringLiteral("HEADER_Generation"));
}

HRESULT TScriptedOrvexX::get_DR_DataRecordNumber(int32_t* Value) {
    std::lock_guard lock(mutex_);
    *Value = static_cast<int32_t>(answer_.Records.size());
    return Called(QStringLiteral("DR_DataRecordNumber"));
}

const TScriptedOrvexX::TRecord* TScriptedOrvexX::RecordAt(int index) const {
    // The index must lie in 0..size-1: with 2 records, both -1 and 2 give null.
    return index >= 0 && index < static_cast<int>(answer_.Records.size()) ? &answer_.Records[index] : nullptr;
}

// The text DR_ members share this helper; field picks the TRecord member to read. An index out of
// range gives an empty string, and the text is recorded as the member name and the index, e.g.
// "DR_VIFStr 1".
HRESULT TScriptedOrvexX::RecordText(const QString& member, int index, QString TRecord::*field, BSTR* result) {
    std::lock_guard lock(mutex_);
    const TRecord* record = RecordAt(index);
    *result = ToBstr(record ? record->*field : QString());
    return Called(member + QStringLiteral(" %1").arg(index));
}

HRESULT TScriptedOrvexX::DR_VIFStr(int32_t Index, BSTR* Result) {
    // No lock is taken here, because RecordText takes it.
    return RecordText(QStringLiteral("DR_VIFStr"), Index, &TRecord::VIFStr, Result);
}

HRESULT TScriptedOrvexX::DR_DataValue(int32_t Index, BSTR* Result) {
    return RecordText(QStringLiteral("DR_DataValue"), Index, &TRecord::Value, Result);
}

HRESULT TScriptedOrvexX::DR_UnitStr(int32_t Index, BSTR* Result) {
    return RecordText(QStringLiteral("DR_UnitStr"), Index, &TRecord::Unit, Result);
}

HRESULT TScriptedOrvexX::DR_Function(int32_t Index, int32_t* Result) {
    std::lock_guard lock(mutex_);
    const TRecord* record = RecordAt(Index);
    *Result = record ? record->Function : 0;
    return Called(QStringLiteral("DR_Function %1").arg(Index));
}

HRESULT TScriptedOrvexX::DR_DataHex(int32_t Index, BSTR* Result) {
    return RecordText(QStringLiteral("DR_DataHex"), Index, &TRecord::DataHex, Result);
}
