#pragma once
// A control stand-in answering from a script: the calls the suite's client
// makes are recorded as text ("ReadArea 0 StandAlone_Status"), and each
// answers the scripted value; every other call fails as the null control's do.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "configuration_suite/shell/NullOrvexX.h"

class TScriptedOrvexX : public TNullOrvexX {
public:
    // One data record of a scripted answer, as the DR_ members give it.
    struct TRecord {
        QString VIFStr;
        QString Value;
        QString Unit{};
        int Function = 0;
        QString DataHex{};
    };
    // The answers of one frame: MBUS_SelectFrame and MBUS_REQUD2 results,
    // the records and the header's generation of a good request.
    struct TFrame {
        TOrvexReceiveError SelectResult = ERR_NOERROR;
        TOrvexReceiveError RequestResult = ERR_NOERROR;
        std::vector<TRecord> Records;
        int Generation = 0;
    };

    // The script; read under the lock by the calls.
    struct TScript {
        HRESULT CallResult = S_OK;  // of every scripted call
        TDirectConnection DirectConnection = DIRECTCONNECTION_OK;
        TConnectStatus ConnectStatus = CONNECT_OK;
        TProductType ProductType = PRODUCTTYPE_COMPACT_REMOVABLE;
        QString MetrologicalVersion = QStringLiteral("19");
        QString ApplicativeVersion = QStringLiteral("45");
        int ProductState = 2;
        int Speed = 2400;
        QString FabricationNumber = QStringLiteral("12345678");
        QString TestVersion = QStringLiteral("00");
        QString Generation = QStringLiteral("1");
        QString CustomerNumber = QStringLiteral("12345678");
        // Put by the suite, read back.
        bool Optical = false;
        bool Disconnected = true;
        bool Terminated = true;
        // By area name; READSTATUS_OK when not given.
        std::map<QString, TReadStatus> ReadStatus;
        TWriteArea WriteResult = WRITEAREA_OK;
        TSetVariableValue SetResult = SETVALUE_OK;
        // By variable name, in place of SetResult.
        std::map<QString, TSetVariableValue> SetResults;
        // Values by variable name; "STD_Status" takes its values from StdStatus in turn.
        std::map<QString, VARIANT> Values;
        std::deque<int> StdStatus;
        // Answers of INTF_StandAlone_Command in turn; true when none is left.
        std::deque<bool> CommandAnswers;
        bool ResetDone = true;
        bool ManufacturerCommandDone = true;
        // By frame number; selecting a frame not given answers ERR_TIMEOUT.
        // MBUS_REQUD2 requests the last selected frame (frame 0 before any
        // selection); the DR_ members and HEADER_Generation answer from the
        // last good request (no records before one or after a failed one).
        std::map<int, TFrame> Frames;
    };

    // Tests free scripted controls of derived classes through this class.
    virtual ~TScriptedOrvexX() = default;

    TScript& Script() { return script_; }
    // Sees each recorded call as it is made, under the lock.
    std::function<void(const QString& call)> OnCall;
    std::mutex& Mutex() { return mutex_; }
    QStringList Calls() const;

    HRESULT put_MBUS_VIFMainUnits(int32_t Value) override;
    HRESULT put_MapFolder(const BSTR& Value) override;
    HRESULT LOG_StartLog(TOrvexRootKey RootKey, const BSTR& LogKey, const BSTR& ForceDirectory,
                         const BSTR& ForceFilename, VARIANT_BOOL* Result) override;
    HRESULT put_LanguageFile(const BSTR& Value) override;
    HRESULT CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) override;
    HRESULT TerminateDirectConnection(VARIANT_BOOL* Result) override;
    HRESULT Connect(int32_t PrimaryAddress, TConnectStatus* Result) override;
    HRESULT Disconnect(VARIANT_BOOL* Result) override;
    HRESULT get_Connect_ProductType(TProductType* Value) override;
    HRESULT get_Connect_MetrologicalVersion(BSTR* Value) override;
    HRESULT get_Connect_ApplicativeVersion(BSTR* Value) override;
    HRESULT get_Connect_ProductState(int32_t* Value) override;
    HRESULT get_Connect_Speed(int32_t* Value) override;
    HRESULT get_Connect_FabricationNumber(BSTR* Value) override;
    HRESULT get_Connect_TestVersion(BSTR* Value) override;
    HRESULT get_Connect_Generation(BSTR* Value) override;
    HRESULT get_Connect_CustomerNumber(BSTR* Value) override;
    HRESULT put_COM_DTROption(int32_t Value) override;
    HRESULT put_COM_RTSOption(int32_t Value) override;
    HRESULT put_Optical(VARIANT_BOOL Value) override;
    HRESULT get_Optical(VARIANT_BOOL* Value) override;
    HRESULT put_USB(VARIANT_BOOL Value) override;
    HRESULT ReadArea(TMemoryType Memory, const BSTR& AreaName, TReadStatus* Result) override;
    HRESULT WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) override;
    HRESULT ReadVariable(TMemoryType Memory, const BSTR& Area, const BSTR& VariableName, VARIANT* Result) override;
    HRESULT GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                             VARIANT* Result) override;
    HRESULT SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                             const VARIANT& NewValue, TSetVariableValue* Result) override;
    HRESULT ResetValues(int32_t ResetParam, VARIANT_BOOL* Result) override;
    HRESULT ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu, VARIANT_BOOL* Result) override;
    HRESULT INTF_StandAlone_Command(TINTFStandAloneCommand Command, TINTFStandAloneCommandCode CommandCode,
                                    int32_t CommandParameter, VARIANT_BOOL* Result) override;

    HRESULT get_ReadStatus(int32_t* Value) override;
    HRESULT MBUS_SelectFrame(TMBusFrames Frame, TOrvexReceiveError* Result) override;
    HRESULT MBUS_REQUD2(TOrvexReceiveError* Result) override;
    HRESULT get_HEADER_Generation(int32_t* Value) override;
    HRESULT get_DR_DataRecordNumber(int32_t* Value) override;
    HRESULT DR_VIFStr(int32_t Index, BSTR* Result) override;
    HRESULT DR_DataValue(int32_t Index, BSTR* Result) override;
    HRESULT DR_UnitStr(int32_t Index, BSTR* Result) override;
    HRESULT DR_Function(int32_t Index, int32_t* Result) override;
    HRESULT DR_DataHex(int32_t Index, BSTR* Result) override;

private:
    // The record of the last good request; null outside its records.
    const TRecord* RecordAt(int index) const;
    // A text field of the record, empty outside the records.
    HRESULT RecordText(const QString& member, int index, QString TRecord::*field, BSTR* result);
    // Records the call; the scripted call result.
    HRESULT Called(const QString& call);
    VARIANT ValueOf(const QString& variable);

    mutable std::mutex mutex_;
    TScript script_;
    QStringList calls_;
    int selectedFrame_ = 0;
    TFrame answer_;
    // The status of the last ReadVariable's area.
    TReadStatus readStatus_ = READSTATUS_OK;
};
