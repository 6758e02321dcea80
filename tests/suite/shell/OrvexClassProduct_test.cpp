// The control client against the built control and a simulated product meter.
#include <gtest/gtest.h>

#include "configuration_suite/shell/StringTable.h"
#include "platform/SerialDevice.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Builds the recorded connection error box: string 12020, a <BR>, then the given entry, all in red
// and bold.
QString ConnectionErrorBox(int number) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + LoadStr(12020) + QStringLiteral("<BR>") +
           LoadStr(number) + QStringLiteral("</B></FONT>");
}

TEST(OrvexClassProduct, DirectConnectionToTheKTWave2) {
    // The rig's product name carries the versions that the identity checks below expect:
    // metrological "19", applicative "45".
    TProductRig rig("COMPACT_19-45");
    TOrvexClass& client = *rig.Variables->OrvexClass;
    // On failure prints the UI events to show why the connection failed.
    ASSERT_TRUE(client.CreateDirectConnection(2400, true)) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rig.Variables->Connected);
    const TProductIdentity identity = rig.Variables->ConnectedProduct->Identity();
    EXPECT_EQ(identity.ProductType, PRODUCTTYPE_COMPACT_REMOVABLE);
    EXPECT_EQ(identity.MetrologicalVersion, QStringLiteral("19"));
    EXPECT_EQ(identity.ApplicativeVersion, QStringLiteral("45"));
    EXPECT_EQ(identity.ProductState, 0);
    EXPECT_EQ(identity.Speed, 2400);
    EXPECT_EQ(identity.FabricationNumber, QStringLiteral("12345678"));
    // A successful connection records no UI events at all.
    EXPECT_TRUE(rig.Ui.Events.isEmpty());

    // Unlocked: may be configured; locked: wrong state.
    EXPECT_EQ(client.CheckProductConfigurable(), 0);
    // Setting State_LockedState to 0 on the simulated meter turns the check's code from 0 to 2.
    rig.Meter->setVariable("State_LockedState", {0});
    EXPECT_EQ(client.CheckProductConfigurable(), 2);
    // A silent meter: communication error.
    rig.Meter->setFaults({.silent = true});
    // A silent meter turns the same check into code 1.
    EXPECT_EQ(client.CheckProductConfigurable(), 1);
    // Faults are cleared before disconnecting, so Disconnect talks to a meter that answers again.
    rig.Meter->setFaults({});

    EXPECT_TRUE(client.Disconnect());
    EXPECT_FALSE(rig.Variables->Connected);
}

TEST(OrvexClassProduct, AFastLinkFindsTheMeterByTheDownwardScan) {
    // The meter runs at 2400 while the connection is asked at 19200; the test expects the link to
    // end at the meter's speed.
    TProductRig rig("COMPACT_19-45", 2400);
    ASSERT_TRUE(rig.Variables->OrvexClass->CreateDirectConnection(19200, true))
        << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rig.Variables->ConnectedProduct->Speed(), 2400);
    EXPECT_TRUE(rig.Variables->OrvexClass->Disconnect());
}

TEST(OrvexClassProduct, TheKT25SampleMayBeConfigured) {
    TProductRig rig("ADVANCED_10-21");
    // Set before connecting, so the check after the connection sees the meter unlocked and answers
    // 0.
    rig.Meter->setVariable("State_LockedState", {UNLOCKED});
    ASSERT_TRUE(rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
    EXPECT_TRUE(rig.Variables->ConnectedProduct->IsAdvanced());
    EXPECT_EQ(rig.Variables->OrvexClass->CheckProductConfigurable(), 0);
    EXPECT_TRUE(rig.Variables->OrvexClass->Disconnect());
}

TEST(OrvexClassProduct, FrameListInKT20Mode) {
    TProductRig rig("COMPACT_19-45");
    // Mbus_KT20 at 1 puts "KT20 Frame" first and "Default Frame" at index 18 of the 24 names, and
    // the mode reads back as 1.
    rig.Meter->setVariable("Mbus_KT20", {1});
    ASSERT_TRUE(rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
    QStringList list;
    rig.Variables->OrvexClass->GetFrameList(list);
    ASSERT_EQ(list.size(), 24);
    EXPECT_EQ(list[0], QStringLiteral("KT20 Frame"));
    EXPECT_EQ(list[18], QStringLiteral("Default Frame"));
    EXPECT_EQ(rig.Variables->OrvexClass->GetKT20FrameMode(), 1);
    EXPECT_TRUE(rig.Variables->OrvexClass->Disconnect());
}

TEST(OrvexClassProduct, AMissingDeviceAndASilentMeter) {
    TProductRig rig("COMPACT_19-45");
    TOrvexClass& client = *rig.Variables->OrvexClass;

    // Points port 1 at a path that does not exist; even with showErrors false a connection error
    // box follows HideWait.
    platform::setComPortPath(1, "/nonexistent/ttyOVIS");
    EXPECT_FALSE(client.CreateDirectConnection(2400, false));
    ASSERT_EQ(rig.Ui.Events.size(), 2);
    EXPECT_EQ(rig.Ui.Events[0], QStringLiteral("HideWait"));
    // Either of the two entries is accepted for the missing device.
    EXPECT_TRUE(rig.Ui.Events[1] == ConnectionErrorBox(12005) || rig.Ui.Events[1] == ConnectionErrorBox(12006))
        << rig.Ui.Events[1].toStdString();

    rig.Ui.Events.clear();
    // Points port 1 back at the pseudo-terminal, so this time the port opens and only the meter's
    // silence fails.
    platform::setComPortPath(1, rig.Pty.slavePath());
    rig.Meter->setFaults({.silent = true});
    EXPECT_FALSE(client.CreateDirectConnection(2400, true));
    // A silent meter gives HideWait and then the box for entry 12015, and leaves the suite not
    // connected.
    EXPECT_EQ(rig.Ui.Events, (QStringList{QStringLiteral("HideWait"), ConnectionErrorBox(12015)}));
    EXPECT_FALSE(rig.Variables->Connected);
}

}  // namespace
