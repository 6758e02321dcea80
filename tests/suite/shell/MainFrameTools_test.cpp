// The tools frame over a scripted control: the configuration check's codes,
// the stand-alone board's lock, the frame configuration that is no number
// and the secondary address check.
#include "configuration_suite/shell/MainFrameTools.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include "configuration_suite/shell/FormSecondaryAddress.h"
#include "configuration_suite/shell/StringTable.h"
#include "platform/Clock.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

QString Error(const QString& text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
}
QString Info(int number) {
    return QStringLiteral("Message Information|<FONT color=\"clGreen\">") + LoadStr(number) + QStringLiteral("</FONT>");
}

class MainFrameToolsTest : public ::testing::Test {
protected:
    // Frame is built from Suite.Variables in the initialiser list, which works only because Suite
    // is declared above Frame; members are built in declaration order, so moving Frame above Suite
    // would hand it a pointer from a suite not yet made.
    MainFrameToolsTest() : Frame(nullptr, Suite.Variables.get()) {}

    // Sets the connected product's identity directly, with no connection, so each case picks its
    // type and versions; the speed is always 2400 here.
    void SetProduct(TProductType type, const char* metrological, const char* applicative) {
        TProductIdentity identity;
        identity.ProductType = type;
        identity.MetrologicalVersion = QString::fromLatin1(metrological);
        identity.ApplicativeVersion = QString::fromLatin1(applicative);
        identity.Speed = 2400;
        Suite.Variables->ConnectedProduct->SetIdentity(identity);
    }
    TScriptedOrvexX::TScript& Script() { return Suite.Control.Script(); }
    // Clears the recorded UI events first, so the list returned holds only what this one click
    // produced, in order.
    QStringList Click(const char* button) {
        Suite.Ui.Events.clear();
        Frame.findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
        return Suite.Ui.Events;
    }
    // The control calls that match.
    QStringList Calls(const QString& part) const { return Suite.Control.Calls().filter(part); }

    // The pauses after the area reads cost nothing.
    platform::ManualClock Clock;
    // Declared before Suite and Frame, so the clock scope is already in place while they are built
    // and is still in place while they are torn down.
    platform::ScopedClock Scoped{Clock};
    TScriptedSuite Suite;
    TMainFrameTools Frame;
};

// ------------------------------------------------------ configuration codes

struct CodeCase {
    // Only labels the failure output of a case.
    const char* Name;
    TProductType Type;
    const char* Applicative;
    // Fills a freshly reset script; it runs twice per case, before each of the two clicks, because
    // each click starts from an empty script.
    std::function<void(TScriptedOrvexX::TScript&)> Script;
    // Expected error text; a newline in it also marks the one case where Lock ends with
    // Info(14186) instead of the error.
    QString Message;
};

TEST_F(MainFrameToolsTest, ConfigurationCodesGiveTheirMessagesAndOpenNothing) {
    // Four failing cases, one per configuration check code; only the last uses an applicative
    // version of "14" with PRODUCTTYPE_ADVANCED.
    const CodeCase cases[] = {
        {"communication", PRODUCTTYPE_COMPACT_REMOVABLE, "45",
         [](auto& s) { s.ReadStatus[QStringLiteral("DeviceSpecific")] = READSTATUS_COMM_ERROR; }, LoadStr(1075)},
        {"state", PRODUCTTYPE_COMPACT_REMOVABLE, "45",
         [](auto& s) { s.Values[QStringLiteral("State_LockedState")] = VARIANT::I4(LOCKED); },
         LoadStr(14007) + QStringLiteral("\n") + LoadStr(14008)},
        {"board fault", PRODUCTTYPE_INTERFACE, "45", [](auto& s) { s.StdStatus = {0, 4}; }, LoadStr(14153)},
        {"old KT25", PRODUCTTYPE_ADVANCED, "14",
         [](auto& s) { s.Values[QStringLiteral("State_LockedState")] = VARIANT::I4(UNLOCKED); }, LoadStr(14122)},
    };
    // Counts runs of the TFormRBU factory, so the test can prove that no failing case ever makes
    // the form.
    int opened = 0;
    // The lambda captures opened by reference, so the registration must not outlive this test
    // body.
    Suite.Variables->ToolWindows->Register(QStringLiteral("TFormRBU"), [&](QWidget* owner, TApplicationVariables*) {
        ++opened;
        return TToolWindow{std::make_unique<QDialog>(owner), false};
    });
    for (const CodeCase& c : cases) {
        {
            // The script is reset and refilled while holding the control's mutex; the reset first
            // drops whatever the previous case or click left in it.
            std::lock_guard lock(Suite.Control.Mutex());
            Script() = {};
            c.Script(Script());
        }
        // Metrological version "10" here; only the configurable check at the end uses "19".
        SetProduct(c.Type, "10", c.Applicative);
        // A failing check must give exactly one event, the error box, with no shade or wait events
        // around it.
        EXPECT_EQ(Click("btRBU"), QStringList{Error(c.Message)}) << c.Name;
        // Lock shows the same errors, but "Product locked" for a product out of production state.
        Suite.Ui.Answers = {mrYes};
        {
            std::lock_guard lock(Suite.Control.Mutex());
            Script() = {};
            c.Script(Script());
        }
        // The queued mrYes answers Lock's confirmation, so the click reaches the check instead of
        // stopping at the question.
        const QStringList lock = Click("btLock");
        // Only the "state" case's message holds a newline, so only it expects Info(14186); for
        // example the "communication" case expects Error(LoadStr(1075)).
        EXPECT_EQ(lock.last(), c.Message.contains('\n') ? Info(14186) : Error(c.Message)) << c.Name;
        // After every case no override cursor may remain, whichever way the click ended.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.Name;
    }
    // Across all eight clicks the factory never ran and no area was written.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Calls(QStringLiteral("WriteArea")).isEmpty());

    // Configurable: the form is made under the shade, and not shown while not ready.
    {
        std::lock_guard lock(Suite.Control.Mutex());
        Script() = {};
        // Only State_LockedState is scripted; every other read takes the script's defaults.
        Script().Values[QStringLiteral("State_LockedState")] = VARIANT::I4(UNLOCKED);
    }
    SetProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "45");
    // The shade goes on and then off with no message or wait event between, and the factory count
    // below shows the form was still made once.
    EXPECT_EQ(Click("btRBU"), (QStringList{"Shade 1", "Shade 0"}));
    EXPECT_EQ(opened, 1);
}

TEST_F(MainFrameToolsTest, LockOfTheStandAloneBoard) {
    SetProduct(PRODUCTTYPE_INTERFACE, "20", "10");
    // With this type a State_current of 2 is the value the CheckProductConfigurable table in
    // OrvexClass_test also expects to give code 0.
    Script().Values[QStringLiteral("State_current")] = VARIANT::I4(2);
    Suite.Ui.Answers = {mrYes};
    // The warning joins two string table entries with a newline; the single queued mrYes answers
    // it before the wait form is hidden.
    EXPECT_EQ(Click("btLock"), (QStringList{"Message Warning|" + LoadStr(14185) + "\n" + LoadStr(1200), "HideWait",
                                            Info(14186)}));
    // Lock writes State_LockedState as 0 in StandAlone_DeviceSpecific and then writes that area
    // exactly once.
    EXPECT_EQ(Calls(QStringLiteral("SetVariableValue")),
              QStringList{"SetVariableValue 0 StandAlone_DeviceSpecific State_LockedState 0"});
    EXPECT_EQ(Calls(QStringLiteral("WriteArea")), QStringList{"WriteArea 0 StandAlone_DeviceSpecific"});
    // Only the last board command sent is pinned; the earlier commands of the check and the area
    // reads are left free.
    EXPECT_EQ(Calls(QStringLiteral("INTF_StandAlone_Command")).last(), "INTF_StandAlone_Command 64 3 0");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The board's restart unanswered.
    Script().CommandAnswers = {true, true, true, true, true, false};
    Suite.Ui.Answers = {mrYes};
    const QStringList events = Click("btLock");
    // The whole event list is printed on failure so the full sequence can be read.
    EXPECT_EQ(events.last(), Error(LoadStr(14043))) << events.join('\n').toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFrameToolsTest, FrameConfigurationThatIsNoNumberIsAFailedRead) {
    SetProduct(PRODUCTTYPE_ADVANCED, "10", "21");
    // A negative value fails the same way as text with letters or an empty string.
    for (const char* text : {"12x", "", "-1"}) {
        Script().Values[QStringLiteral("Mbus_FrameConfig")] = VARIANT::Str(ToBstr(QString::fromLatin1(text)));
        EXPECT_EQ(Click("btTariff"), (QStringList{"HideWait", Error(LoadStr(1075) + "\n" + LoadStr(1076))})) << text;
    }
    // Mbus_FrameConfig still holds "-1" from the loop; the failed DeviceSpecific read gives Peaks
    // the same two-line error after HideWait.
    Script().ReadStatus[QStringLiteral("DeviceSpecific")] = READSTATUS_COMM_ERROR;
    EXPECT_EQ(Click("btPeaks"), (QStringList{"HideWait", Error(LoadStr(1075) + "\n" + LoadStr(1076))}));
}

TEST_F(MainFrameToolsTest, SecondaryAddressTakesOneToEightDigits) {
    SetProduct(PRODUCTTYPE_COMPACT_REMOVABLE, "19", "45");
    // Preloads the stored number so every new dialog opens showing "12345678".
    Script().Values[QStringLiteral("Mbus_CustomerNumber")] = VARIANT::Str(ToBstr(QStringLiteral("12345678")));
    const struct {
        const char* Text;
        const char* Sent;  // none: refused
    } cases[] = {{"42", "00000042"}, {"87654321", "87654321"}, {"", nullptr}, {"12a4", nullptr}, {" 12", nullptr}};
    for (const auto& c : cases) {
        Suite.Ui.Events.clear();
        // A new dialog per case, so each starts from the stored number and not from the previous
        // case's edit.
        TFormSecondaryAddress dialog(nullptr, Suite.Variables.get());
        ASSERT_TRUE(dialog.Ready);
        auto* edit = dialog.findChild<QLineEdit*>("editSecondary");
        EXPECT_EQ(edit->text(), "12345678");
        edit->setText(QString::fromLatin1(c.Text));
        // The apply handler is called directly rather than through a button click.
        dialog.btApplyClick();
        if (c.Sent != nullptr) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.Text;
            EXPECT_EQ(dialog.CustomerNumber(), QString::fromLatin1(c.Sent));
            EXPECT_TRUE(Suite.Ui.Events.filter("Message").isEmpty());
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.Text;
            // A refused entry shows exactly one message and leaves the dialog rejected.
            EXPECT_EQ(Suite.Ui.Events.filter("Message"), QStringList{Error(LoadStr(1219))}) << c.Text;
        }
    }
}

TEST_F(MainFrameToolsTest, AddressDialogsEndAsCancelledWhenSettableIsNotRead) {
    Script().ReadStatus[QStringLiteral("Settable")] = READSTATUS_COMM_ERROR;
    // Both address dialogs end the same way: the shade wraps the hidden wait form and the error,
    // and "Shade 0" comes last even though the read failed.
    for (const char* button : {"btSetPrimaryAddress", "btSecondaryAddress"}) {
        EXPECT_EQ(Click(button), (QStringList{"Shade 1", "HideWait", Error(LoadStr(1075) + "\n" + LoadStr(1077)),
                                              "Shade 0"}))
            << button;
    }
}

TEST_F(MainFrameToolsTest, CalibrationShowsOnlyWithTheSwitch) {
    EXPECT_TRUE(Frame.findChild<QAbstractButton*>("btCalibration")->isHidden());
    // Frame was built before Calib was set, so a second frame is made to see the switch take
    // effect.
    Suite.Variables->UserPreferences->Calib = true;
    TMainFrameTools withCalibration(nullptr, Suite.Variables.get());
    EXPECT_FALSE(withCalibration.findChild<QAbstractButton*>("btCalibration")->isHidden());
    // Pins the number of buttons with calibration shown at 17, so adding or removing a button
    // changes this test.
    EXPECT_EQ(withCalibration.findChildren<QAbstractButton*>().size(), 17);
}

}  // namespace
