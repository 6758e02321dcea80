#pragma once
// Typed calls on the control for the meter tools. Each call takes a fresh
// reference from the application object's GetActiveX, crosses texts with
// ToBstr / FromBstr and, when the slot's result code is a failure, logs an
// "Errors" line and answers the member's own failure value, so that a broken
// call never reads as OK:
//   receive errors ERR_INTERNAL_ERROR; TReadStatus READSTATUS_COMM_ERROR;
//   TWriteArea WRITEAREA_COMM_ERROR_WHEN_WRITING; TSetVariableValue
//   SETVALUE_BAD_VARIANT_TYPE; TReadContiguousRAM READCONTIGUOUS_ERROR;
//   TTerminateModemConnection TERMINATEMODEM_INTERNAL_ERROR; booleans false;
//   texts empty; VARIANTs empty (VT_EMPTY); DATE 0; DR_DataRecordNumber,
//   DR_Function, ERRORLOG_Count and IsModemListeningConnectionEstablished 0;
//   HEADER_Generation -1 (no byte value); DATALOG_DownloadStatus 2000 (the
//   download's own "ended failed"). Property writes and the slots without a
//   result answer whether the slot succeeded.
#include <QString>

#include "activex/IOrvexX.h"
#include "activex/OrvexTypes.h"

class TApplicationVariables;

// A variable read from the meter with the control's read status after it.
struct TReadVariableResult {
    VARIANT Value;
    int ReadStatus = READSTATUS_COMM_ERROR;
};

class TOrvexCalls {
public:
    explicit TOrvexCalls(const TApplicationVariables* variables);

    // Areas and variables of the memory map.
    TReadStatus ReadArea(TMemoryType memory, const QString& areaName) const;
    TWriteArea WriteArea(TMemoryType memory, const QString& areaName) const;
    VARIANT GetVariableValue(TMemoryType memory, const QString& areaName, const QString& variableName) const;
    TSetVariableValue SetVariableValue(TMemoryType memory, const QString& areaName, const QString& variableName,
                                       const VARIANT& value) const;
    // The value and get_ReadStatus; READSTATUS_COMM_ERROR when either slot fails.
    TReadVariableResult ReadVariable(TMemoryType memory, const QString& areaName,
                                     const QString& variableName) const;
    TReadContiguousRAM ReadContiguousRAM(const QString& areaName, const QString& variableFrom,
                                         const QString& variableTo) const;

    // Frames and the data records of the last answer.
    TOrvexReceiveError MBUS_SelectFrame(TMBusFrames frame) const;
    TOrvexReceiveError MBUS_REQUD2() const;
    int HEADER_Generation() const;
    int DR_DataRecordNumber() const;
    QString DR_DataValue(int index) const;
    QString DR_VIFStr(int index) const;
    QString DR_UnitStr(int index) const;
    int DR_Function(int index) const;
    QString DR_DataHex(int index) const;
    int MBUS_VIFMainUnits() const;
    bool SetMBUS_VIFMainUnits(int value) const;

    // Meter commands.
    bool ResetValues(int resetParam) const;
    bool ManufacturerCommands(TManufacturerCommands command, int nbPulseSimu) const;
    bool MBUS_SetPeakIntegTime(int minutes) const;
    bool MBUS_SetTariffThresholds(TTariffMode threshold1Type, float threshold1Value, TTariffMode threshold2Type,
                                  float threshold2Value) const;
    bool MBUS_SetDateTime(DATE dateTime) const;
    bool MBUS_DataloggingConfig(int variableSelection, int periodMinutes) const;
    bool KT400_Set_ComIO_Config1(TRelayType relayType1, TRelayTypeMode relayType1Mode, TRelayType relayType2,
                                 TRelayTypeMode relayType2Mode, TAnalogType analogType1,
                                 TAnalogTypeMode analogType1Mode, TAnalogType analogType2,
                                 TAnalogTypeMode analogType2Mode, TAnalogType analogType3,
                                 TAnalogTypeMode analogType3Mode, TAnalogType analogType4,
                                 TAnalogTypeMode analogType4Mode, TCommProtocol commProtocol, TWMConfig wmConfig,
                                 const QString& ident, TFormatCharLength charLength, int stop, TFormatParity parity,
                                 TFormatParityEn parityEn, bool longProtocolList) const;
    bool KT400_Set_ComIO_Config2(float relayTH1, float relayTH2, float minValue1, float maxValue1, float minValue2,
                                 float maxValue2, float minValue3, float maxValue3, float minValue4, float maxValue4,
                                 TWMPulseWeight wm1PulseValue, TWMPulseWeight wm2PulseValue,
                                 const QString& wm1Index, const QString& wm2Index, TBaudrate baudrate,
                                 int responseDelay) const;
    bool INTF_StandAlone_Command(TINTFStandAloneCommand command, TINTFStandAloneCommandCode commandCode,
                                 int commandParameter) const;

    // Error log.
    bool ERRORLOG_Get() const;
    int ERRORLOG_Count() const;
    DATE ERRORLOG_DateTime(int index) const;
    DATE ERRORLOG_ErrorMask(int index) const;

    // Data-log download.
    bool DATALOG_Download(int from, int to) const;
    int DATALOG_DownloadStatus() const;
    bool DATALOG_SetConfig(int config) const;
    VARIANT DATALOG_GetRecordValue(int recordIndex, int valueIndex) const;
    bool DATALOG_AbortDownload() const;

    // Modem and connection.
    bool SetMODEM_InitString(const QString& initString) const;
    bool CreateModemListeningConnection(int speed, int comPort) const;
    bool ModemListen() const;
    int IsModemListeningConnectionEstablished() const;
    bool ModemSendHangUpCommand() const;
    bool StopModemListeningConnection() const;
    TTerminateModemConnection TerminateModemConnection() const;
    bool SetOptical(bool optical) const;
    bool Disconnect() const;
    bool MODEM_SetCallDate(TModemCallActivation activation, DATE callDate) const;
    bool MODEM_SetPhoneNumber(TModemCountryCode countryCode, const QString& phoneNumber) const;
    bool MODEM_SetAlertPhoneNumber(TModemCountryCode countryCode, const QString& phoneNumber) const;

private:
    const TApplicationVariables* const Variables;
};
