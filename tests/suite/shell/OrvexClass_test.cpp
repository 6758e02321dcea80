/*
 * Tests TOrvexClass, the connection client, against the scripted control, by comparing the
 * control's recorded call strings and the UI's recorded events with exact lists. It covers the
 * settings sent at construction, a direct connection and how each failure is shown, disconnection,
 * the failure values of failed calls, stand-alone commands that poll a pending bit, the
 * stand-alone area reads, the configurable check codes, the frame list, variable texts and the
 * pauses after area transfers. The manual clock is installed before the suite is built, so every
 * pause advances it instead of taking real time. Tests slice the call list from a count taken just
 * before acting, so the slice holds only that action's calls.
 */
#include "configuration_suite/shell/OrvexClass.h"

#include <gtest/gtest.h>

#include "configuration_suite/shell/StringTable.h"
#include "platform/Clock.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

class OrvexClassTest : public testing::Test {
protected:
    // Pauses of seconds cost nothing.
    platform::ManualClock clock_;
    // Declared before suite_, so the clock scope is in place while the suite and its client are
    // built.
    platform::ScopedClock scopedClock_{clock_};
    TScriptedSuite suite_;

    TScriptedOrvexX::TScript& Script() { return suite_.Control.Script(); }
    TOrvexClass& Client() { return *suite_.Variables->OrvexClass; }
    const QStringList& Events() { return suite_.Ui.Events; }
    // Returns the calls recorded from index first onward; callers take the list size before
    // acting, so the slice is exactly the calls of that action.
    QStringList CallsFrom(qsizetype first) { return suite_.Control.Calls().mid(first); }
};

// Builds the recorded error box: the "Message Error|" prefix, then the text in red and bold.
QString ErrorBox(const QString& text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
}

// Puts string 12020 and a <BR> before the given text, then wraps the whole in an error box.
QString ConnectionErrorBox(const QString& text) {
    return ErrorBox(LoadStr(12020) + QStringLiteral("<BR>") + text);
}

// Construction sends three calls first, in this order: the VIF main units set to 0, the map folder
// and the log start.
TEST_F(OrvexClassTest, ConstructionGivesTheControlItsSettings) {
    const QStringList calls = suite_.Control.Calls();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls[0], QStringLiteral("MBUS_VIFMainUnits 0"));
    // Depends on OVIS_PROGRAM_DIR; when it is unset the expected call is just "MapFolder /".
    EXPECT_EQ(calls[1], QStringLiteral("MapFolder ") + qEnvironmentVariable("OVIS_PROGRAM_DIR") + QLatin1Char('/'));
    // Only the start and end of the log call are pinned; the middle of the path is left free.
    EXPECT_TRUE(calls[2].startsWith(QStringLiteral("LOG_StartLog 2 \\Software\\Belvion\\debug\\orvex_activex_ovis /")));
    EXPECT_TRUE(calls[2].endsWith(QStringLiteral("/OVIS/debug/ activex")));
}

TEST_F(OrvexClassTest, DirectConnectionConnectsAndFillsTheRecord) {
    // These preferences reach the control as the port in CreateDirectConnection and the address in
    // Connect.
    suite_.Variables->UserPreferences->COMPort = 7;
    suite_.Variables->UserPreferences->PrimaryAddress = 12;
    Script().ProductType = PRODUCTTYPE_ADVANCED;
    Script().MetrologicalVersion = QStringLiteral("10");
    Script().ApplicativeVersion = QStringLiteral("21");
    Script().ProductState = 3;
    Script().Speed = 9600;
    Script().FabricationNumber = QStringLiteral("00042");
    const qsizetype before = suite_.Control.Calls().size();

    EXPECT_TRUE(Client().CreateDirectConnection(2400, true));
    EXPECT_TRUE(suite_.Variables->Connected);
    // Exact order: open the port, connect, then six identity reads: type, metrological,
    // applicative, state, speed, fabrication number.
    EXPECT_EQ(CallsFrom(before),
              (QStringList{QStringLiteral("CreateDirectConnection 2400 7"), QStringLiteral("Connect 12"),
                           QStringLiteral("Connect_ProductType"), QStringLiteral("Connect_MetrologicalVersion"),
                           QStringLiteral("Connect_ApplicativeVersion"), QStringLiteral("Connect_ProductState"),
                           QStringLiteral("Connect_Speed"), QStringLiteral("Connect_FabricationNumber")}));
    const TProductIdentity identity = suite_.Variables->ConnectedProduct->Identity();
    EXPECT_EQ(identity.ProductType, PRODUCTTYPE_ADVANCED);
    EXPECT_EQ(identity.MetrologicalVersion, QStringLiteral("10"));
    EXPECT_EQ(identity.ApplicativeVersion, QStringLiteral("21"));
    EXPECT_EQ(identity.ProductState, 3);
    // The stored speed is the control's 9600, not the 2400 asked for.
    EXPECT_EQ(identity.Speed, 9600);
    EXPECT_EQ(identity.FabricationNumber, QStringLiteral("00042"));
    // The caller hides the wait form.
    EXPECT_TRUE(Events().isEmpty());
}

// Every failure hides the wait form first, then shows its box or nothing.
TEST_F(OrvexClassTest, ConnectionFailuresShowTheirTexts) {
    // With showErrors false the box is left out only for the speed parameter error and for no
    // answer; the port errors show their box even then.
    const struct {
        TDirectConnection direct;
        TConnectStatus status;
        const char* metrological;
        const char* applicative;
        bool showErrors;
        HRESULT callResult;
        QString box;  // empty: no box
    } cases[] = {
        {DIRECTCONNECTION_SPEED_PARAM_ERROR, CONNECT_OK, "19", "45", false, S_OK, QString()},
        {DIRECTCONNECTION_SPEED_PARAM_ERROR, CONNECT_OK, "19", "45", true, S_OK, LoadStr(12003)},
        {DIRECTCONNECTION_COMPORT_PARAM_ERROR, CONNECT_OK, "19", "45", false, S_OK, LoadStr(12004)},
        {DIRECTCONNECTION_BAD_COMPORT, CONNECT_OK, "19", "45", false, S_OK,
         QStringLiteral("Bad COM Port (unexisting or in use).")},
        {DIRECTCONNECTION_PORT_NOT_OPEN, CONNECT_OK, "19", "45", false, S_OK,
         QStringLiteral("Port not open (unexisting or in use).")},
        {DIRECTCONNECTION_DTR_ERROR, CONNECT_OK, "19", "45", false, S_OK, LoadStr(12012)},
        {DIRECTCONNECTION_OK, CONNECT_NO_ANSWER, "19", "45", true, S_OK, QStringLiteral("No product found.")},
        {DIRECTCONNECTION_OK, CONNECT_NO_ANSWER, "19", "45", false, S_OK, QString()},
        {DIRECTCONNECTION_OK, CONNECT_TIME_PARAM_ERROR, "19", "45", true, S_OK, LoadStr(12013)},
        {DIRECTCONNECTION_OK, CONNECT_PRIMARYADDRESS_PARAM_ERROR, "19", "45", true, S_OK, LoadStr(12014)},
        {DIRECTCONNECTION_OK, CONNECT_NO_CONNECTION_AVAILABLE, "19", "45", true, S_OK, LoadStr(12018)},
        {DIRECTCONNECTION_OK, CONNECT_MAP_ERROR, "19", "45", true, S_OK,
         QStringLiteral("this software is not designed to work with this version of product (19-45).")},
        {DIRECTCONNECTION_OK, CONNECT_PARAM_FILE_ERROR, "<b>", "&", true, S_OK,
         LoadStr(12017) + QStringLiteral(" (&lt;b&gt;-&amp;).")},
        {DIRECTCONNECTION_OK, TConnectStatus(7), "19", "45", true, S_OK, QStringLiteral("Unknown error (7).")},
        // A call that fails never reads as success.
        {DIRECTCONNECTION_OK, CONNECT_OK, "19", "45", true, E_FAIL, QStringLiteral("Unspecified error")},
    };
    for (const auto& c : cases) {
        suite_.Ui.Events.clear();
        // Reset each case, so the false check below proves the failing connection set nothing.
        suite_.Variables->Connected = false;
        Script().DirectConnection = c.direct;
        Script().ConnectStatus = c.status;
        Script().MetrologicalVersion = QString::fromLatin1(c.metrological);
        Script().ApplicativeVersion = QString::fromLatin1(c.applicative);
        Script().CallResult = c.callResult;
        // The label shows the direct result, the connect status and showErrors as numbers.
        const std::string label = QStringLiteral("%1/%2/%3").arg(c.direct).arg(c.status).arg(c.showErrors).toStdString();

        EXPECT_FALSE(Client().CreateDirectConnection(2400, c.showErrors)) << label;
        EXPECT_FALSE(suite_.Variables->Connected) << label;
        QStringList expected{QStringLiteral("HideWait")};
        // isNull, not isEmpty: only a null text means no box is expected.
        if (!c.box.isNull()) expected.append(ConnectionErrorBox(c.box));
        EXPECT_EQ(Events(), expected) << label;
    }
}

TEST_F(OrvexClassTest, DisconnectAndTerminate) {
    // A connected client that disconnects clears the flag.
    suite_.Variables->Connected = true;
    EXPECT_TRUE(Client().Disconnect());
    EXPECT_FALSE(suite_.Variables->Connected);

    // A refused disconnection shows the plain message and keeps the flag.
    suite_.Variables->Connected = true;
    // With termination refused, Disconnect answers false, shows the plain message and leaves
    // Connected set.
    Script().Terminated = false;
    EXPECT_FALSE(Client().Disconnect());
    EXPECT_TRUE(suite_.Variables->Connected);
    EXPECT_EQ(Events(), QStringList{QStringLiteral("Plain Error when disconnecting.\nYou should restart the toolbox "
                                                   "before connecting to another product.")});

    // The control's own model refusing: no termination.
    const qsizetype before = suite_.Control.Calls().size();
    // Disconnected false together with Terminated still false: the slice holds only the Disconnect
    // call, so no termination is tried after a refused disconnection.
    Script().Disconnected = false;
    EXPECT_FALSE(Client().Disconnect());
    EXPECT_EQ(CallsFrom(before), QStringList{QStringLiteral("Disconnect")});
}

TEST_F(OrvexClassTest, FailedCallsAnswerFailureValues) {
    Script().CallResult = E_FAIL;
    // The last argument is the pause after the transfer; PausesAfterAreaTransfersRunOnTheClock
    // adds 1000 and 500 to reach its 1500 ms.
    EXPECT_EQ(Client().ReadArea(MEM_RAM, QStringLiteral("DeviceSpecific"), 1000), READSTATUS_COMM_ERROR);
    EXPECT_EQ(Client().WriteArea(MEM_EEPROM, QStringLiteral("DeviceSpecific"), 1000), WRITEAREA_COMM_ERROR_WHEN_WRITING);
    EXPECT_FALSE(Client().SetRAMVariableValue(QStringLiteral("Settable"), QStringLiteral("Mbus_KT20"), VARIANT::I4(1)));
    EXPECT_EQ(Client().GetVariableValue(MEM_RAM, QStringLiteral("DeviceSpecific"), QStringLiteral("x")).vt, VT_EMPTY);
    EXPECT_FALSE(Client().StandAloneCommand(INTF_SA_COMMAND, INTF_SA_RESET, 0, false));
    EXPECT_FALSE(Client().TerminateDirectConnection());
    Script().CallResult = S_OK;
    // With the call itself succeeding, a set result other than SETVALUE_OK still makes the EEPROM
    // set answer false.
    Script().SetResult = SETVALUE_VARIABLE_NOT_FOUND;
    EXPECT_FALSE(Client().SetEEPROMVariableValue(QStringLiteral("DeviceSpecific"), QStringLiteral("x"), VARIANT::I4(1)));
    Script().SetResult = SETVALUE_OK;
    EXPECT_TRUE(Client().SetEEPROMVariableValue(QStringLiteral("DeviceSpecific"), QStringLiteral("x"), VARIANT::I4(1)));
}

TEST_F(OrvexClassTest, StandAloneCommandWaitsForThePendingBit) {
    // One row per stand-alone command: scripted send answers, status words taken one per poll, the
    // re-read switch, the expected result and how many sends happen.
    const struct {
        TINTFStandAloneCommand command;
        std::deque<bool> answers;
        std::deque<int> status;
        bool reRead;
        bool expected;
        int sendings;
    } cases[] = {
        {INTF_SA_READFLASH_MANUF, {}, {0x04, 0x00}, false, true, 2},          // clear after the second
        {INTF_SA_READFLASH_GRID, {}, {0x08, 0x08, 0x00}, false, true, 3},     // clear after the third
        {INTF_SA_WRITEALLFLASH, {}, {0x20}, false, false, 3},                 // still set after three
        {INTF_SA_READRAM, {false, false, true}, {0x00}, true, true, 3},       // two sendings unanswered
        {INTF_SA_READFLASH_DS, {false, false, false}, {0x00}, false, false, 3},
        {INTF_SA_READFLASH_DS, {}, {0xFD}, false, true, 1},                   // other bits don't count
        {INTF_SA_COMMAND, {false}, {0x7F}, false, false, 1},                  // sent once
        {INTF_SA_COMMAND, {true}, {0x7F}, false, true, 1},
        {INTF_SA_WRITERAM, {true}, {0x7F}, true, true, 1},
    };
    for (const auto& c : cases) {
        Script().CommandAnswers = c.answers;
        Script().StdStatus = c.status;
        const qsizetype before = suite_.Control.Calls().size();
        // The parameter 0x1234 has 0x34 as its low byte, which is 52 in decimal, so each send must
        // end in " 52".
        EXPECT_EQ(Client().StandAloneCommand(c.command, INTF_SA_NO_COMMAND_CODE, 0x1234, c.reRead), c.expected)
            << c.command;
        const QStringList calls = CallsFrom(before);
        // Each poll sends the command again, with at most three sends; an unanswered send also
        // uses up one of the three, and a still-set bit after the third gives false.
        EXPECT_EQ(calls.filter(QStringLiteral("INTF_StandAlone_Command")).size(), c.sendings) << c.command;
        EXPECT_TRUE(calls.filter(QStringLiteral("INTF_StandAlone_Command")).constFirst().endsWith(QStringLiteral(" 52")))
            << "only the parameter's low byte is sent";
        // INTF_SA_COMMAND and INTF_SA_WRITERAM make exactly one call: no status is read after
        // them, even with re-read set.
        if (c.command == INTF_SA_COMMAND || c.command == INTF_SA_WRITERAM) {
            EXPECT_EQ(calls.size(), 1) << c.command;
        }
    }
    // With re-read, the status area is read before each status word.
    Script().CommandAnswers = {};
    // Status 0x01 and then 0x00 take two rounds, each round being send, status area read, status
    // word read.
    Script().StdStatus = {0x01, 0x00};
    const qsizetype before = suite_.Control.Calls().size();
    EXPECT_TRUE(Client().StandAloneCommand(INTF_SA_READRAM, INTF_SA_NO_COMMAND_CODE, 0, true));
    EXPECT_EQ(CallsFrom(before),
              (QStringList{QStringLiteral("INTF_StandAlone_Command 4 0 0"), QStringLiteral("ReadArea 0 StandAlone_Status"),
                           QStringLiteral("ReadVariable 0 StandAlone_Status STD_Status"),
                           QStringLiteral("INTF_StandAlone_Command 4 0 0"), QStringLiteral("ReadArea 0 StandAlone_Status"),
                           QStringLiteral("ReadVariable 0 StandAlone_Status STD_Status")}));
    // A failed status read ends everything.
    Script().ReadStatus[QStringLiteral("StandAlone_Status")] = READSTATUS_COMM_ERROR;
    // With the StandAlone_Status read failing, the command answers false.
    EXPECT_FALSE(Client().StandAloneCommand(INTF_SA_READRAM, INTF_SA_NO_COMMAND_CODE, 0, true));
}

TEST_F(OrvexClassTest, ReadStandAloneAreasInOrderAndStopsAtTheFirstFailure) {
    // A status of 0 clears at once, so each command needs one round.
    Script().StdStatus = {0};
    qsizetype before = suite_.Control.Calls().size();
    EXPECT_TRUE(Client().ReadStandAloneAreas());
    // The status area is read once as an area; after that each command is followed by only the
    // status word read, then the next area; the correction area comes last with no command after
    // it.
    const QStringList all{QStringLiteral("ReadArea 0 StandAlone_Status"),
                          QStringLiteral("INTF_StandAlone_Command 16 0 0"),
                          QStringLiteral("ReadVariable 0 StandAlone_Status STD_Status"),
                          QStringLiteral("ReadArea 0 StandAlone_Asteel"),
                          QStringLiteral("INTF_StandAlone_Command 8 0 0"),
                          QStringLiteral("ReadVariable 0 StandAlone_Status STD_Status"),
                          QStringLiteral("ReadArea 0 StandAlone_DeviceSpecific"),
                          QStringLiteral("INTF_StandAlone_Command 32 0 0"),
                          QStringLiteral("ReadVariable 0 StandAlone_Status STD_Status"),
                          QStringLiteral("ReadArea 0 StandAlone_Correction")};
    EXPECT_EQ(CallsFrom(before), all);

    Script().ReadStatus[QStringLiteral("StandAlone_Asteel")] = READSTATUS_COMM_ERROR;
    before = suite_.Control.Calls().size();
    EXPECT_FALSE(Client().ReadStandAloneAreas());
    // A failed Asteel read stops at once: the calls end with that read, the first four of the full
    // list.
    EXPECT_EQ(CallsFrom(before), all.mid(0, 4));
}

TEST_F(OrvexClassTest, CheckProductConfigurable) {
    const struct {
        TProductType type;
        const char* applicative;
        std::map<QString, TReadStatus> reads;
        std::deque<bool> answers;
        int stdStatus;
        // The same value goes into both variables, so one row works whichever variable the product
        // type reads.
        int state;  // State_current or State_LockedState
        int expected;
    } cases[] = {
        {PRODUCTTYPE_COMPACT_REMOVABLE, "45", {}, {}, 0, UNLOCKED, 0},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "45", {}, {}, 0, LOCKED, 2},
        {PRODUCTTYPE_COMPACT_REMOVABLE, "45", {{QStringLiteral("DeviceSpecific"), READSTATUS_COMM_ERROR}}, {}, 0,
         UNLOCKED, 1},
        {PRODUCTTYPE_ADVANCED, "15", {}, {}, 0, UNLOCKED, 0},
        {PRODUCTTYPE_ADVANCED, "14", {}, {}, 0, UNLOCKED, 4},
        {PRODUCTTYPE_ADVANCED, "14", {}, {}, 0, LOCKED, 2},
        {PRODUCTTYPE_INTERFACE, "10", {}, {}, 0, 2, 0},
        {PRODUCTTYPE_INTERFACE, "10", {}, {}, 0, 3, 2},
        {PRODUCTTYPE_INTERFACE, "10", {}, {false, false, false}, 0, 2, 1},
        {PRODUCTTYPE_INTERFACE, "10", {}, {}, 0x40, 2, 3},
        {PRODUCTTYPE_INTERFACE, "10", {{QStringLiteral("StandAlone"), READSTATUS_COMM_ERROR}}, {}, 0, 2, 1},
    };
    for (const auto& c : cases) {
        TProductIdentity identity;
        identity.ProductType = c.type;
        identity.MetrologicalVersion = QStringLiteral("10");
        identity.ApplicativeVersion = QString::fromLatin1(c.applicative);
        suite_.Variables->ConnectedProduct->SetIdentity(identity);
        Script().ReadStatus = c.reads;
        Script().CommandAnswers = c.answers;
        Script().StdStatus = {c.stdStatus};
        // Both state variables are written every row, so no value from an earlier row can leak
        // into the next one.
        Script().Values[QStringLiteral("State_current")] = VARIANT::I4(c.state);
        Script().Values[QStringLiteral("State_LockedState")] = VARIANT::I4(c.state);
        EXPECT_EQ(Client().CheckProductConfigurable(), c.expected) << c.type << " " << c.applicative << " " << c.state;
    }
}

TEST_F(OrvexClassTest, FrameListSwapsDefaultAndKT20InKT20Mode) {
    // Mode 0 must match GetDefaultFrameList exactly; mode 1 swaps entries 0 and 18 and leaves the
    // rest alone.
    for (int mode : {0, 1}) {
        Script().Values[QStringLiteral("Mbus_KT20")] = VARIANT::I4(mode);
        QStringList list;
        Client().GetFrameList(list);
        QStringList fixed;
        GetDefaultFrameList(fixed);
        ASSERT_EQ(list.size(), 24);
        EXPECT_EQ(Client().GetKT20FrameMode(), mode);
        EXPECT_EQ(list[0], mode ? QStringLiteral("KT20 Frame") : QStringLiteral("Default Frame"));
        EXPECT_EQ(list[18], mode ? QStringLiteral("Default Frame") : QStringLiteral("KT20 Frame"));
        if (mode == 0) {
            EXPECT_EQ(list, fixed);
        }
        // mid(1, 17) covers indexes 1 to 17 and mid(19) covers 19 to 23, everything around the two
        // swapped names.
        EXPECT_EQ(list.mid(1, 17), fixed.mid(1, 17));
        EXPECT_EQ(list.mid(19), fixed.mid(19));
    }
    // The mode is read as Mbus_KT20 from the Settable area in RAM.
    EXPECT_TRUE(suite_.Control.Calls().contains(QStringLiteral("ReadVariable 0 Settable Mbus_KT20")));
    // A failed read is no mode: the standard names, the mode unknown.
    Script().Values[QStringLiteral("Mbus_KT20")] = VARIANT::I4(1);
    Script().ReadStatus[QStringLiteral("Settable")] = READSTATUS_COMM_ERROR;
    QStringList list;
    Client().GetFrameList(list);
    QStringList fixed;
    GetDefaultFrameList(fixed);
    EXPECT_EQ(list, fixed);
    EXPECT_EQ(Client().GetKT20FrameMode(), TOrvexClass::KT20FrameModeUnknown);
}

TEST_F(OrvexClassTest, VariableTextsAndEnergyUnit) {
    Script().Values[QStringLiteral("Energy_DisplayUnit")] = VARIANT::I4(ENGDISPLAY_GJ);
    EXPECT_EQ(Client().GetEnergyDisplayUnit(), ENGDISPLAY_GJ);
    // The text "16777216" comes back as text, unchanged.
    Script().Values[QStringLiteral("Mbus_FrameConfig")] = VARIANT::Str(ToBstr(QStringLiteral("16777216")));
    EXPECT_EQ(Client().GetVariableValueAsString(MEM_EEPROM, QStringLiteral("DeviceSpecific"),
                                                QStringLiteral("Mbus_FrameConfig")),
              QStringLiteral("16777216"));
    EXPECT_EQ(VariantToText(VARIANT::I2(-5)), QStringLiteral("-5"));
    EXPECT_EQ(VariantToText(VARIANT::Bool(true)), QStringLiteral("True"));
    // An empty variant gives an empty string.
    EXPECT_EQ(VariantToText(VARIANT()), QString());
    // A leading space is accepted when turning a text variant into an int, so " 42" gives 42.
    EXPECT_EQ(VariantToInt(VARIANT::Str(ToBstr(QStringLiteral(" 42")))), 42);
}

TEST_F(OrvexClassTest, PausesAfterAreaTransfersRunOnTheClock) {
    const auto start = platform::steadyNow();
    Client().ReadArea(MEM_RAM, QStringLiteral("DeviceSpecific"), 1000);
    Client().WriteArea(MEM_RAM, QStringLiteral("DeviceSpecific"), 500);
    // The pauses advance the manual clock instead of waiting: 1000 after the read plus 500 after
    // the write is at least 1500 ms.
    EXPECT_GE(platform::steadyNow() - start, std::chrono::milliseconds(1500));
}

}  // namespace
