// The connect sequence without widgets, over the scripted control.
#include "configuration_suite/shell/ConnectSequence.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <string>

#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/MainFrameExploitation.h"
#include "configuration_suite/shell/MainFrameTools.h"
#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// What the after-connect display was given.
struct TShown {
    int ProductType = -1;
    QString FabricationNumber, MetrologicalVersion, ApplicativeVersion;
};

// Each test gets a fresh scripted suite, but within one looped test the control calls and UI
// events accumulate over the cases.
class ConnectSequenceTest : public ::testing::Test {
protected:
    // The two frames are registered so the sequence can switch to the one its mode asks for.
    // CurrentFrame starts at a plain widget so a test can tell whether any switch took place.
    ConnectSequenceTest() {
        Suite.Variables->OpenWindows->Frames.Tools = &Tools;
        Suite.Variables->OpenWindows->Frames.Exploitation = &Exploitation;
        Suite.Variables->CurrentFrame = &Connection;
    }

    // Runs one sequence with the given settings and mode (4 unless stated) and returns what
    // Execute returned. Each product the sequence hands to the after-connect display is appended
    // to Shown instead of a form being shown.
    bool Connect(const TConnectSettings& settings, uint8_t mode = 4) {
        TConnectSequence sequence(Suite.Variables.get(), [this](int type, const QString& fabrication,
                                                               const QString& metrological,
                                                               const QString& applicative) {
            Shown.push_back({type, fabrication, metrological, applicative});
        });
        return sequence.Execute(settings, mode);
    }
    // Builds the event that the scripted UI records for an error message: the title, a bar, then
    // the text in red bold markup.
    static QString ErrorBox(const QString& text) {
        return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
    }

    TScriptedSuite Suite;
    // These are real frames, and their addresses are compared against CurrentFrame. They are
    // declared after Suite so its variables exist when the frames are built.
    TMainFrameTools Tools{nullptr, Suite.Variables.get()};
    TMainFrameExploitation Exploitation{nullptr, Suite.Variables.get()};
    QWidget Connection;
    std::vector<TShown> Shown;
};

// There are two sets of settings, one per connection type. Type 1 is expected to connect at 2400
// and type 0 at 19200, whatever the port, DTR, RTS or USB values.
TEST_F(ConnectSequenceTest, SettingsAreStoredAndPutBeforeTheConnectionAtTheSpeedOfTheConnectionType) {
    struct Case {
        TConnectSettings settings;
        int speed;
    };
    const Case cases[] = {
        {{.COMPort = 3, .DTR = 1, .RTS = 1, .ConnectionType = 1, .USB = true}, 2400},
        {{.COMPort = 19, .DTR = 0, .RTS = 1, .ConnectionType = 0, .USB = false}, 19200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Control calls accumulate over the cases, so only the calls after this index belong to
        // the current case.
        const qsizetype before = Suite.Control.Calls().size();
        // A port that does not open: the stored settings must stay all the same.
        Suite.Control.Script().DirectConnection = DIRECTCONNECTION_PORT_NOT_OPEN;
        Suite.Ui.Events.clear();
        EXPECT_FALSE(Connect(c.settings));

        const QStringList calls = Suite.Control.Calls().mid(before);
        ASSERT_GE(calls.size(), 7) << calls.join(QLatin1Char('\n')).toStdString();
        // The first seven calls run in this order: the four options are written, the optical
        // option is read back, the connection is tried at the type's speed and port, and it is
        // terminated because the port did not open.
        EXPECT_EQ(calls.mid(0, 7),
                  (QStringList{QStringLiteral("COM_DTROption %1").arg(c.settings.DTR),
                               QStringLiteral("COM_RTSOption %1").arg(c.settings.RTS),
                               QStringLiteral("Optical %1").arg(c.settings.ConnectionType),
                               QStringLiteral("USB %1").arg(c.settings.USB ? 1 : 0), QStringLiteral("get Optical"),
                               QStringLiteral("CreateDirectConnection %1 %2").arg(c.speed).arg(c.settings.COMPort),
                               QStringLiteral("TerminateDirectConnection")}));

        // A fresh preferences object loaded from storage shows that the settings were saved before
        // the failed connection, not just kept in memory.
        TUserPreferences stored(Suite.Variables.get());
        stored.Load();
        EXPECT_EQ(stored.COMPort, c.settings.COMPort);
        EXPECT_EQ(stored.DTR, c.settings.DTR);
        EXPECT_EQ(stored.RTS, c.settings.RTS);
        EXPECT_EQ(stored.ConnectionType, c.settings.ConnectionType);
        EXPECT_EQ(stored.USB, c.settings.USB);

        // One error box after the wait form, and nothing opened.
        EXPECT_EQ(Suite.Ui.Events, (QStringList{QStringLiteral("ShowWait Connecting ...|"), QStringLiteral("HideWait"),
                                                ErrorBox(LoadStr(12020) + QStringLiteral("<BR>") + LoadStr(12006))}));
        EXPECT_TRUE(Shown.empty());
        EXPECT_EQ(Suite.Variables->CurrentFrame, &Connection);
        EXPECT_FALSE(Suite.Variables->Connected);
    }
}

// Mode 3 is expected to end on the tools frame and mode 4 on the exploitation frame. Empty
// settings leave the product to the scripted control's defaults.
TEST_F(ConnectSequenceTest, AConnectShowsTheProductThenOpensTheFrameOfTheMode) {
    const struct {
        uint8_t mode;
        QWidget* frame;
    } cases[] = {{3, &Tools}, {4, &Exploitation}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Suite.Ui.Events.clear();
        Shown.clear();
        EXPECT_TRUE(Connect({}, c.mode));
        ASSERT_EQ(Shown.size(), 1u);
        // These values come from the scripted control's defaults; the display receives the version
        // texts as they are.
        EXPECT_EQ(Shown[0].ProductType, PRODUCTTYPE_COMPACT_REMOVABLE);
        EXPECT_EQ(Shown[0].FabricationNumber, QStringLiteral("12345678"));
        EXPECT_EQ(Shown[0].MetrologicalVersion, QStringLiteral("19"));
        EXPECT_EQ(Shown[0].ApplicativeVersion, QStringLiteral("45"));
        EXPECT_TRUE(Suite.Variables->Connected);
        EXPECT_EQ(Suite.Variables->CurrentFrame, c.frame);
        // No database here: the product is not recorded, and the frame opens all the same.
        EXPECT_EQ(Suite.Ui.Events, (QStringList{QStringLiteral("ShowWait Connecting ...|"), QStringLiteral("HideWait"),
                                                ErrorBox(LoadStr(1049))}));
    }
}

TEST_F(ConnectSequenceTest, APreferencesSaveThatFailsDoesNotStopTheConnect) {
    const std::string registry = std::getenv("OVIS_REGISTRY_DIR");
    // A directory cannot be made under /dev/null, which is a device file, so saving the
    // preferences fails while this value holds.
    setenv("OVIS_REGISTRY_DIR", "/dev/null/registry", 1);
    const bool saved = Suite.Variables->UserPreferences->Save();
    const bool connected = Connect({.COMPort = 2}, 3);
    // The variable is put back before any ASSERT, since an ASSERT would return early and leave
    // later tests with the broken path.
    setenv("OVIS_REGISTRY_DIR", registry.c_str(), 1);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(connected);
    // The default connection type 0 gives 19200, as in the first test, and port 2 comes from the
    // settings.
    EXPECT_TRUE(Suite.Control.Calls().contains(QStringLiteral("CreateDirectConnection 19200 2")));
    EXPECT_EQ(Suite.Variables->CurrentFrame, &Tools);
}

// Decimal is tried first, so "19" is 19 rather than 0x19. Only text that is not decimal is read as
// hexadecimal, so "F8" gives 248. Values above 255 such as "300", signs, blanks and empty text
// give 0.
TEST(VersionTextToByte, DecimalThenHexadecimalElseZero) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"19", 19}, {"00", 0}, {"255", 255}, {"F8", 248}, {"1a", 26},
                 {"", 0},    {"zz", 0}, {"300", 0},   {"-1", 0},  {"1 2", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(VersionTextToByte(QString::fromLatin1(c.text), "Version"), c.value) << c.text;
    }
}

TEST_F(ConnectSequenceTest, AProductWithVersionsThatAreNotDecimalIsRecordedAndItsFrameOpens) {
    // Unlike the other tests, a database is connected here, so no error box follows the wait form
    // and the product is recorded.
    ASSERT_TRUE(Suite.Variables->Database->ConnectMySQL());
    TScriptedOrvexX::TScript& script = Suite.Control.Script();
    script.MetrologicalVersion = QStringLiteral("F8");
    script.ApplicativeVersion = QStringLiteral("1A");
    // "zz" is neither decimal nor hexadecimal and is expected to be stored as 0; "F8" and "1A" are
    // stored as their hexadecimal values.
    script.TestVersion = QStringLiteral("zz");
    script.Generation = QStringLiteral("7");
    script.CustomerNumber = QStringLiteral("87654321");
    script.ProductState = 3;
    script.FabricationNumber = QStringLiteral("1234");
    Suite.Ui.Events.clear();
    const TDateTime before = CurrentDateTime();
    EXPECT_TRUE(Connect({}, 4));
    const TDateTime after = CurrentDateTime();

    EXPECT_EQ(Suite.Ui.Events, (QStringList{QStringLiteral("ShowWait Connecting ...|"), QStringLiteral("HideWait")}));
    EXPECT_EQ(Suite.Variables->CurrentFrame, &Exploitation);
    TOVISDatabase& database = *Suite.Variables->Database;
    // The fabrication number "1234" is looked up as "00001234", padded with leading zeros to eight
    // digits.
    ASSERT_TRUE(database.FindProductInKnownProducts("00001234"));
    const TKnownProductsTable& row = *database.KnownProducts;
    EXPECT_EQ(row.MetrologicalVersion, 0xF8);
    EXPECT_EQ(row.ApplicativeVersion, 0x1A);
    EXPECT_EQ(row.TestVersion, 0);
    EXPECT_EQ(row.Generation, 7);
    EXPECT_EQ(row.CustomerNumber, "87654321");
    EXPECT_EQ(row.ProductType, PRODUCTTYPE_COMPACT_REMOVABLE);
    EXPECT_EQ(row.ProductState, 3);
    // Stored to the second.
    const TDateTime second = 1.0 / 86400;
    EXPECT_GE(row.LastConnection, before - second);
    EXPECT_LE(row.LastConnection, after + second);
    database.DisconnectMySQL();
}

}  // namespace
