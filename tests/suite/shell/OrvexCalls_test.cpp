/*
 * Tests TOrvexCalls, the wrapper made over the suite variables that forwards each member to the
 * scripted control. One table-driven test makes every call fail through CallResult E_FAIL and
 * checks that each member answers its own failure value and writes an "Errors - TOrvexCalls:
 * <member> failed" line. The other two check that ReadVariable pairs the value with its read
 * status, and that the record queries answer from the frame selected by MBUS_SelectFrame and
 * fetched by MBUS_REQUD2. The fixture hands out a new wrapper per call of Calls(), except where
 * one test keeps a single wrapper across a request.
 */
#include "configuration_suite/shell/OrvexCalls.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

class OrvexCallsTest : public testing::Test {
protected:
    TScriptedSuite suite_;
    TScriptedOrvexX::TScript& Script() { return suite_.Control.Script(); }
    // Returns a newly built wrapper by value each time, so each table entry runs on its own
    // wrapper.
    TOrvexCalls Calls() { return TOrvexCalls(suite_.Variables.get()); }
};

// One table row: member names both the trace label and the expected log line.
struct TFailingCall {
    const char* member;
    // True when the call answered its failure value.
    std::function<bool(const TOrvexCalls&)> givesFailure;
};

TEST_F(OrvexCallsTest, AFailedSlotGivesTheMembersFailureValueAndAnErrorsLine) {
    // Scripted calls fail with the call result; every other slot fails as the null control's.
    Script().CallResult = E_FAIL;
    // Shared by the lambdas below, which capture them by reference and run only inside this test.
    const QString area = QStringLiteral("Settable");
    const QString variable = QStringLiteral("Mbus_KT20");
    // The failure value differs by member: a status enum, an empty variant, -1, 0, an empty
    // string, false, or 2000 for DATALOG_DownloadStatus.
    const std::vector<TFailingCall> table = {
        {"ReadArea", [&](auto& c) { return c.ReadArea(MEM_RAM, area) == READSTATUS_COMM_ERROR; }},
        {"WriteArea", [&](auto& c) { return c.WriteArea(MEM_RAM, area) == WRITEAREA_COMM_ERROR_WHEN_WRITING; }},
        {"GetVariableValue", [&](auto& c) { return c.GetVariableValue(MEM_RAM, area, variable).vt == VT_EMPTY; }},
        {"SetVariableValue",
         [&](auto& c) { return c.SetVariableValue(MEM_RAM, area, variable, VARIANT::I4(1)) == SETVALUE_BAD_VARIANT_TYPE; }},
        {"ReadVariable",
         [&](auto& c) {
             // ReadVariable counts as failed only when both halves fail: a communication error
             // status and an empty value.
             const TReadVariableResult read = c.ReadVariable(MEM_RAM, area, variable);
             return read.ReadStatus == READSTATUS_COMM_ERROR && read.Value.vt == VT_EMPTY;
         }},
        {"ReadContiguousRAM", [&](auto& c) { return c.ReadContiguousRAM(area, variable, variable) == READCONTIGUOUS_ERROR; }},
        {"MBUS_SelectFrame", [](auto& c) { return c.MBUS_SelectFrame(TMBusFrames(15)) == ERR_INTERNAL_ERROR; }},
        {"MBUS_REQUD2", [](auto& c) { return c.MBUS_REQUD2() == ERR_INTERNAL_ERROR; }},
        {"HEADER_Generation", [](auto& c) { return c.HEADER_Generation() == -1; }},
        {"DR_DataRecordNumber", [](auto& c) { return c.DR_DataRecordNumber() == 0; }},
        {"DR_DataValue", [](auto& c) { return c.DR_DataValue(0).isEmpty(); }},
        {"DR_VIFStr", [](auto& c) { return c.DR_VIFStr(0).isEmpty(); }},
        {"DR_UnitStr", [](auto& c) { return c.DR_UnitStr(0).isEmpty(); }},
        {"DR_Function", [](auto& c) { return c.DR_Function(0) == 0; }},
        {"DR_DataHex", [](auto& c) { return c.DR_DataHex(0).isEmpty(); }},
        {"MBUS_VIFMainUnits", [](auto& c) { return c.MBUS_VIFMainUnits() == 0; }},
        {"MBUS_VIFMainUnits", [](auto& c) { return !c.SetMBUS_VIFMainUnits(1); }},
        {"ResetValues", [](auto& c) { return !c.ResetValues(RESET_PEAKS); }},
        {"ManufacturerCommands", [](auto& c) { return !c.ManufacturerCommands(MANUF_RESTART_PRODUCT, 0); }},
        {"MBUS_SetPeakIntegTime", [](auto& c) { return !c.MBUS_SetPeakIntegTime(15); }},
        {"MBUS_SetTariffThresholds",
         [](auto& c) { return !c.MBUS_SetTariffThresholds(TARIFFMODE_FLOW, 1.5f, TARIFFMODE_POWER, 2.5f); }},
        {"MBUS_SetDateTime", [](auto& c) { return !c.MBUS_SetDateTime(45000.5); }},
        {"MBUS_DataloggingConfig", [](auto& c) { return !c.MBUS_DataloggingConfig(3, 60); }},
        {"KT400_Set_ComIO_Config1",
         [](auto& c) {
             // Every enum argument is zero; only the call's failure matters here, not the values
             // it carries.
             return !c.KT400_Set_ComIO_Config1(TRelayType(0), TRelayTypeMode(0), TRelayType(0), TRelayTypeMode(0),
                                               TAnalogType(0), TAnalogTypeMode(0), TAnalogType(0), TAnalogTypeMode(0),
                                               TAnalogType(0), TAnalogTypeMode(0), TAnalogType(0), TAnalogTypeMode(0),
                                               TCommProtocol(0), TWMConfig(0), QStringLiteral("12"),
                                               TFormatCharLength(0), 0, TFormatParity(0), TFormatParityEn(0), true);
         }},
        {"KT400_Set_ComIO_Config2",
         [](auto& c) {
             return !c.KT400_Set_ComIO_Config2(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, TWMPulseWeight(0), TWMPulseWeight(0),
                                               QStringLiteral("1"), QStringLiteral("2"), TBaudrate(0), 0);
         }},
        {"INTF_StandAlone_Command",
         [](auto& c) { return !c.INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0); }},
        {"ERRORLOG_Get", [](auto& c) { return !c.ERRORLOG_Get(); }},
        {"ERRORLOG_Count", [](auto& c) { return c.ERRORLOG_Count() == 0; }},
        {"ERRORLOG_DateTime", [](auto& c) { return c.ERRORLOG_DateTime(0) == 0; }},
        {"ERRORLOG_ErrorMask", [](auto& c) { return c.ERRORLOG_ErrorMask(0) == 0; }},
        {"DATALOG_Download", [](auto& c) { return !c.DATALOG_Download(0, 10); }},
        {"DATALOG_DownloadStatus", [](auto& c) { return c.DATALOG_DownloadStatus() == 2000; }},
        {"DATALOG_SetConfig", [](auto& c) { return !c.DATALOG_SetConfig(1); }},
        {"DATALOG_GetRecordValue", [](auto& c) { return c.DATALOG_GetRecordValue(0, 1).vt == VT_EMPTY; }},
        {"DATALOG_AbortDownload", [](auto& c) { return !c.DATALOG_AbortDownload(); }},
        {"MODEM_InitString", [](auto& c) { return !c.SetMODEM_InitString(QStringLiteral("ATZ")); }},
        {"CreateModemListeningConnection", [](auto& c) { return !c.CreateModemListeningConnection(2400, 1); }},
        {"ModemListen", [](auto& c) { return !c.ModemListen(); }},
        {"IsModemListeningConnectionEstablished", [](auto& c) { return c.IsModemListeningConnectionEstablished() == 0; }},
        {"ModemSendHangUpCommand", [](auto& c) { return !c.ModemSendHangUpCommand(); }},
        {"StopModemListeningConnection", [](auto& c) { return !c.StopModemListeningConnection(); }},
        {"TerminateModemConnection",
         [](auto& c) { return c.TerminateModemConnection() == TERMINATEMODEM_INTERNAL_ERROR; }},
        {"Optical", [](auto& c) { return !c.SetOptical(true); }},
        {"Disconnect", [](auto& c) { return !c.Disconnect(); }},
        {"MODEM_SetCallDate", [](auto& c) { return !c.MODEM_SetCallDate(MODEM_CALL_ACTIVE, 45000.0); }},
        {"MODEM_SetPhoneNumber",
         [](auto& c) { return !c.MODEM_SetPhoneNumber(TModemCountryCode(0), QStringLiteral("0123")); }},
        {"MODEM_SetAlertPhoneNumber",
         [](auto& c) { return !c.MODEM_SetAlertPhoneNumber(TModemCountryCode(0), QStringLiteral("0123")); }},
    };
    // Each row is checked independently; a failing row does not stop the rest.
    for (const TFailingCall& call : table) {
        // Puts the member name on any failure inside this iteration.
        SCOPED_TRACE(call.member);
        // A new capture for each row, so the check below looks at the lines captured for that
        // member.
        TCapturedLog log;
        EXPECT_TRUE(call.givesFailure(Calls()));
        const std::string errors = log.Text(QStringLiteral("Errors - TOrvexCalls: ") + call.member + " failed");
        // On failure prints every captured line, to show what was logged instead.
        EXPECT_FALSE(errors.empty()) << log.Lines().join('\n').toStdString();
    }
}

TEST_F(OrvexCallsTest, ReadVariableGivesTheValueAndTheReadStatus) {
    Script().Values[QStringLiteral("Mbus_KT20")] = VARIANT::I4(1);
    // A status scripted for one area leaves other areas reading READSTATUS_OK, as the Settable
    // read shows.
    Script().ReadStatus[QStringLiteral("Nowhere")] = READSTATUS_AREA_NOT_FOUND;
    const TReadVariableResult read = Calls().ReadVariable(MEM_RAM, QStringLiteral("Settable"), QStringLiteral("Mbus_KT20"));
    EXPECT_EQ(read.ReadStatus, READSTATUS_OK);
    // lVal is the 4-byte integer field, matching the I4 value scripted above.
    EXPECT_EQ(read.Value.lVal, 1);
    // A status other than OK comes back through ReadStatus unchanged.
    EXPECT_EQ(Calls().ReadVariable(MEM_RAM, QStringLiteral("Nowhere"), QStringLiteral("X")).ReadStatus,
              READSTATUS_AREA_NOT_FOUND);
}

TEST_F(OrvexCallsTest, FramesAnswerFromTheLastGoodRequest) {
    TScriptedOrvexX::TFrame tariff;
    tariff.Generation = 7;
    tariff.Records = {{QStringLiteral("Energy"), QStringLiteral("12.5"), QStringLiteral("kWh"), 0, QStringLiteral("7D000000")},
                      {QStringLiteral("Volume"), QStringLiteral("3"), QStringLiteral("m3"), 3, QStringLiteral("03000000")}};
    // Frame 15 has two records and generation 7; frame 16 selects but fails on request with
    // ERR_CHECKSUM; frame 17 is not scripted at all.
    Script().Frames[TMBusFrames(15)] = tariff;
    Script().Frames[TMBusFrames(16)].RequestResult = ERR_CHECKSUM;
    // One wrapper for the whole test, since the selected frame and the fetched records carry from
    // one call to the next.
    const TOrvexCalls calls = Calls();

    // Selecting a frame the script does not hold answers ERR_TIMEOUT.
    EXPECT_EQ(calls.MBUS_SelectFrame(TMBusFrames(17)), ERR_TIMEOUT);
    // ASSERT stops the test here, since every record check below depends on this selection and
    // request.
    ASSERT_EQ(calls.MBUS_SelectFrame(TMBusFrames(15)), ERR_NOERROR);
    ASSERT_EQ(calls.MBUS_REQUD2(), ERR_NOERROR);
    EXPECT_EQ(calls.HEADER_Generation(), 7);
    // Records are indexed from 0, so index 1 is the "Volume" record with function 3.
    ASSERT_EQ(calls.DR_DataRecordNumber(), 2);
    EXPECT_EQ(calls.DR_VIFStr(1), QStringLiteral("Volume"));
    EXPECT_EQ(calls.DR_DataValue(0), QStringLiteral("12.5"));
    EXPECT_EQ(calls.DR_UnitStr(0), QStringLiteral("kWh"));
    EXPECT_EQ(calls.DR_Function(1), 3);
    EXPECT_EQ(calls.DR_DataHex(0), QStringLiteral("7D000000"));
    // An index of -1 gives an empty string rather than failing.
    EXPECT_EQ(calls.DR_VIFStr(-1), QString());

    // Selecting frame 16 succeeds; its failure shows only when the request is made.
    ASSERT_EQ(calls.MBUS_SelectFrame(TMBusFrames(16)), ERR_NOERROR);
    EXPECT_EQ(calls.MBUS_REQUD2(), ERR_CHECKSUM);
    // After the failed request the record count is 0; frame 15's two records are not reported.
    EXPECT_EQ(calls.DR_DataRecordNumber(), 0);
}

}  // namespace
