// The tools frame and its dialogs end to end: the built control and a
// simulated product meter on COM1, the main window's side recorded.
#include "configuration_suite/shell/MainFrameTools.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <functional>

#include "configuration_suite/configuration/FrameRBU_KT21.h"
#include "configuration_suite/shell/FormMain.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/AdvToolButton.h"
#include "mbus/FormatSettings.h"
#include "platform/Clock.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// The form a message takes in the rig's event log: caption, "|", then the HTML body; errors are
// red and bold.
QString Error(const QString& text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
}
// Looks up the error text by its string number.
QString Error(int number) { return Error(LoadStr(number)); }
// Information messages are green and not bold.
QString Info(int number) {
    return QStringLiteral("Message Information|<FONT color=\"clGreen\">") + LoadStr(number) + QStringLiteral("</FONT>");
}

// Little-endian bytes of a number.
sim::Bytes Bytes32(uint32_t value) {
    // Example: 0x20000 gives {0x00, 0x00, 0x02, 0x00}.
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// The product connected and the tools frame over it.
class ToolsOnProduct {
public:
    // Connects directly at 2400 first, then builds the frame with no parent over the rig's
    // variables; the log is cleared so the connection's own events are not counted.
    explicit ToolsOnProduct(const std::string& stem) : Rig(stem) {
        Connected = Rig.Variables->OrvexClass->CreateDirectConnection(2400, true);
        Frame = std::make_unique<TMainFrameTools>(nullptr, Rig.Variables.get());
        Rig.Ui.Events.clear();
    }
    // Frame is destroyed explicitly, before Rig, whose variables it uses.
    ~ToolsOnProduct() { Frame.reset(); }

    // Clicks the frame's button; the events it caused.
    QStringList Click(const char* button) {
        // The log is cleared so the returned list holds only this click's events; a missing button
        // fails the test and returns an empty list.
        Rig.Ui.Events.clear();
        auto* b = Frame->findChild<QAbstractButton*>(QString::fromLatin1(button));
        EXPECT_NE(b, nullptr) << button;
        if (b != nullptr) b->click();
        return Rig.Ui.Events;
    }
    // The count of frames the meter has received; tests compare it before and after a click to
    // show nothing was sent.
    size_t Heard() const { return Rig.Meter->receivedFrames().size(); }
    // Reads the first EEPROM byte at the address of the named variable.
    uint8_t EepromByte(const char* variable) const {
        return Rig.Meter->eeprom(*Rig.Meter->eepromVariable(variable), 1)[0];
    }

    TProductRig Rig;
    bool Connected = false;
    std::unique_ptr<TMainFrameTools> Frame;
};

// ------------------------------------------------------------- type gate

struct GateCase {
    const char* Stem;
    // Buttons the gate must refuse for this product; order does not matter.
    std::vector<const char*> Refused;
};
// Lets gtest print a case by its stem.
void PrintTo(const GateCase& gate, std::ostream* os) { *os << gate.Stem; }

class ToolsGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(ToolsGate, RefusedButtonsSayNotAvailableAndSendNothing) {
    ToolsOnProduct tools(GetParam().Stem);
    ASSERT_TRUE(tools.Connected);
    tools.Rig.Variables->UserPreferences->Calib = true;
    std::vector<std::string> refused;
    // Gate() pairs each button name with a test on the connected product; the names whose test
    // refuses are collected and, once both lists are sorted, compared without regard to order.
    for (const auto& [button, refuses] : TMainFrameTools::Gate())
        if (refuses(*tools.Rig.Variables->ConnectedProduct)) refused.push_back(button.toStdString());
    std::vector<std::string> expected(GetParam().Refused.begin(), GetParam().Refused.end());
    std::sort(expected.begin(), expected.end());
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, expected);

    // Each refused button must log only error 1217, with no shade, and the meter must hear nothing
    // new.
    for (const std::string& button : expected) {
        const size_t heard = tools.Heard();
        EXPECT_EQ(tools.Click(button.c_str()), QStringList{Error(1217)}) << button;
        EXPECT_EQ(tools.Heard(), heard) << button;
    }
}

// The test name is the stem up to its first '_', so "INTERFACE_20-10" becomes "INTERFACE".
INSTANTIATE_TEST_SUITE_P(
    ByType, ToolsGate,
    ::testing::Values(GateCase{"INTERFACE_20-10",
                               {"btSetDateTime", "btFrames", "btInitFrame", "btBonus", "btErrorLog", "btPeaks",
                                "btTariff", "btCOMIOConfig", "AdvToolButton1", "btReset"}},
                      GateCase{"WATERMETER_19-12", {"btBonus", "btPeaks", "btTariff", "btCOMIOConfig"}},
                      GateCase{"STANDARD_11-25", {"btTariff", "btCOMIOConfig", "btCalibration"}},
                      GateCase{"KT310_10-18", {"btCalibration"}}),
    [](const auto& info) { return std::string(info.param.Stem).substr(0, std::string(info.param.Stem).find('_')); });

// ------------------------------------------------------- function switches

TEST(ToolsFunctions, BonusAndPeaksFollowTheirSwitches) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    int bonusOpened = 0;
    // The factory counts how often the bonus window is built, so a refusal can be told apart from
    // an opening.
    tools.Rig.Variables->ToolWindows->Register(QStringLiteral("TFormBonus"), [&](QWidget* owner, TApplicationVariables*) {
        ++bonusOpened;
        return TToolWindow{std::make_unique<QDialog>(owner), true};
    });

    // With only 0x20000 in Mbus_FrameConfig the bonus window is refused (14116) before its factory
    // is called.
    ASSERT_TRUE(tools.Rig.Meter->setVariable("Mbus_FrameConfig", Bytes32(0x20000)));
    EXPECT_EQ(tools.Click("btBonus"), QStringList{Error(14116)});
    EXPECT_EQ(bonusOpened, 0);

    // With 0x10000 the window opens under the shade and is rejected at once; the peaks button is
    // still refused (14117) under the same value.
    ASSERT_TRUE(tools.Rig.Meter->setVariable("Mbus_FrameConfig", Bytes32(0x10000)));
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(tools.Click("btBonus"), (QStringList{"Shade 1", "Shade 0"}));
    EXPECT_EQ(bonusOpened, 1);
    EXPECT_EQ(tools.Click("btPeaks"), QStringList{Error(14117)});
}

TEST(ToolsFunctions, EachTariffSwitchGivesTheTariffMessage) {
    ToolsOnProduct tools("ADVANCED_10-21");
    ASSERT_TRUE(tools.Connected);
    // Each of the four bits alone still yields the tariff message 14118.
    for (uint32_t bit : {0x1000u, 0x2000u, 0x4000u, 0x8000u}) {
        ASSERT_TRUE(tools.Rig.Meter->setVariable("Mbus_FrameConfig", Bytes32(bit)));
        EXPECT_EQ(tools.Click("btTariff"), QStringList{Error(14118)}) << std::hex << bit;
    }
}

// ---------------------------------------------------------- primary address

TEST(ToolsPrimaryAddress, SeventeenIsSetAndTheMeterAnswersThere) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    // The modal handler is registered before the click that opens the dialog.
    WhenModal([](QWidget* modal) {
        modal->findChild<QSpinBox*>("spinPrimary")->setValue(17);
        ClickChild(modal, "btApply");
    });
    const QStringList events = tools.Click("btSetPrimaryAddress");
    // The shade wraps the whole exchange: the wait form with text 14006 comes up during the write,
    // then the information 14003.
    EXPECT_EQ(events, (QStringList{"Shade 1", "ShowWait " + LoadStr(14006) + "|", "HideWait", Info(14003), "Shade 0"}));
    EXPECT_EQ(tools.Rig.Meter->current().primaryAddress, 17);
}

TEST(ToolsPrimaryAddress, OutOfRangeKeepsTheDialogOpenAndCancelSendsNothing) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    size_t heardAtOpen = 0;
    bool stayedOpen = false;
    // The meter count is taken as the dialog opens, so anything heard during connection is
    // excluded.
    WhenModal([&](QWidget* modal) {
        heardAtOpen = tools.Heard();
        // 251 is refused with error 1219 while the dialog stays open; Escape then cancels it.
        modal->findChild<QSpinBox*>("spinPrimary")->setValue(251);
        ClickChild(modal, "btApply");
        stayedOpen = modal->isVisible();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    const QStringList events = tools.Click("btSetPrimaryAddress");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(events, (QStringList{"Shade 1", Error(1219), "Shade 0"}));
    EXPECT_EQ(tools.Heard(), heardAtOpen);
    // The address stays at the meter's starting value of 1.
    EXPECT_EQ(tools.Rig.Meter->current().primaryAddress, 1);
}

// --------------------------------------------------------------- baud rate

TEST(ToolsBaudrate, ChangeTo1200IsCheckedNextTime) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    // Choosing 1200 must change both the client's speed and the speed the meter listens at.
    WhenModal([](QWidget* modal) {
        modal->findChild<QRadioButton*>("rb1200")->click();
        ClickChild(modal, "btApply");
    });
    EXPECT_EQ(tools.Click("btBaudrate"),
              (QStringList{"Shade 1", "ShowWait " + LoadStr(14023) + "|", "HideWait", Info(14024), "Shade 0"}));
    EXPECT_EQ(tools.Rig.Variables->ConnectedProduct->Speed(), 1200);
    EXPECT_EQ(tools.Rig.Meter->listeningSpeed(), 1200);

    bool checked1200 = false;
    // The reopened dialog checks the radio button for the current speed, 1200.
    WhenModal([&](QWidget* modal) {
        checked1200 = modal->findChild<QRadioButton*>("rb1200")->isChecked();
        ClickChild(modal, "btCancel");
    });
    EXPECT_EQ(tools.Click("btBaudrate"), (QStringList{"Shade 1", "Shade 0"}));
    EXPECT_TRUE(checked1200);
}

TEST(ToolsBaudrate, At19200NothingIsCheckedAndOKIsDisabled) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    // 19200 has no radio button in the dialog, so none can be checked.
    tools.Rig.Variables->ConnectedProduct->SetSpeed(19200);
    int checked = -1;
    bool okEnabled = true;
    WhenModal([&](QWidget* modal) {
        checked = 0;
        // Counts the checked radio buttons; 0 is expected.
        for (QRadioButton* button : modal->findChildren<QRadioButton*>()) checked += button->isChecked() ? 1 : 0;
        okEnabled = modal->findChild<QAbstractButton*>("btApply")->isEnabled();
        QTest::keyClick(modal, Qt::Key_Return);  // OK without a rate does nothing
        ClickChild(modal, "btCancel");
    });
    EXPECT_EQ(tools.Click("btBaudrate"), (QStringList{"Shade 1", "Shade 0"}));
    EXPECT_EQ(checked, 0);
    EXPECT_FALSE(okEnabled);
}

// ------------------------------------------------------------------- clock

// The date and time of the last clock write heard (type F: to the minute).
TDateTime ClockWritten(const std::vector<sim::Bytes>& frames) {
    TDateTime written = 0;
    for (const sim::Bytes& frame : frames) {
        for (size_t i = 0; i + 6 <= frame.size(); ++i) {
            // The frame[0] check looks at the whole frame, not at position i.
            if (frame[0] != 0x68 || frame[i] != 0x04 || frame[i + 1] != 0x6D) continue;
            const uint8_t* f = &frame[i + 2];
            const int year = 2000 + (((f[2] & 0xE0) >> 5) | ((f[3] & 0xF0) >> 1));
            written = EncodeDateTime(year, f[3] & 0x0F, f[2] & 0x1F, f[1] & 0x1F, f[0] & 0x3F);
        }
    }
    return written;
}

TEST(ToolsClock, ComputerClockIsTakenAtOK) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    TDateTime atOK = 0;
    WhenModal([&](QWidget* modal) {
        EXPECT_TRUE(modal->findChild<QRadioButton*>("rbComputerClock")->isChecked());
        // OK three minutes after the dialog opened.
        platform::ManualClock later;
        later.setSystemNow(platform::systemNow() + std::chrono::minutes(3));
        const platform::ScopedClock scoped(later);
        atOK = CurrentDateTime();
        ClickChild(modal, "btApply");
    });
    const QStringList events = tools.Click("btSetDateTime");
    // The wait text carries the time read at OK, not at opening.
    EXPECT_EQ(events, (QStringList{"Shade 1", "ShowWait " + LoadStr(14005) + "|" + QString::fromStdString(DateTimeToStr(atOK)),
                                   "HideWait", Info(14001), "Shade 0"}));
    const TDateTimeParts ok = DecodeDateTime(atOK);
    // The written clock is kept to the minute, so it is compared with atOK cut to its minute,
    // within a second.
    EXPECT_NEAR(ClockWritten(tools.Rig.Meter->receivedFrames()),
                EncodeDateTime(ok.Year, ok.Month, ok.Day, ok.Hour, ok.Minute), 1.0 / 86400);
}

// ------------------------------------------- each dialog's effect, read back

// What a dialog sets, and where the product then shows it: after a reconnect,
// in the dialog opened again and in the configuration form's frame.
struct EffectCase {
    const char* Name;
    const char* Button;
    std::function<void(QWidget* modal)> Set;    // chooses the new value and clicks OK
    std::function<QString(QWidget* modal)> Dialog;  // the value the reopened dialog shows
    std::function<QString(ToolsOnProduct&, const TFrameRBU_KT21&)> Product;  // as connection and form show it
    std::function<QString()> Expected;
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.Name; }

// A fixed time far from the current clock, so a stale value cannot pass.
TDateTime ChosenClock() { return EncodeDateTime(2027, 3, 5, 8, 7); }
QString ClockText(TDateTime value) {
    // Short date plus hh:nn, with no seconds, as the clock is written to the minute.
    return QString::fromStdString(FormatDateTime(GetFormatSettings().ShortDateFormat + " hh:nn", value));
}

class ToolsEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ToolsEffect, AReconnectTheReopenedDialogAndTheFormShowTheNewValue) {
    const EffectCase& c = GetParam();
    ToolsOnProduct tools("STANDARD_11-25");
    ASSERT_TRUE(tools.Connected);
    // Mbus_Baudrate is set on the meter before the dialog opens.
    tools.Rig.Meter->setVariable("Mbus_Baudrate", {1});
    WhenModal(c.Set);
    const QStringList set = tools.Click(c.Button);
    // The last event is the closing shade, so the information message must be the one just before
    // it.
    ASSERT_TRUE(set.size() >= 2 && set[set.size() - 2].startsWith("Message Information")) << set.join('\n').toStdString();

    TOrvexClass& client = *tools.Rig.Variables->OrvexClass;
    // A disconnect and a new connection make the later checks read the product again, not the
    // client's cached values.
    ASSERT_TRUE(client.Disconnect());
    ASSERT_TRUE(client.CreateDirectConnection(19200, true));
    QString reopened;
    WhenModal([&](QWidget* modal) {
        reopened = c.Dialog(modal);
        ClickChild(modal, "btCancel");
    });
    tools.Click(c.Button);
    EXPECT_EQ(reopened.toStdString(), c.Expected().toStdString());

    // A configuration frame with no parent is filled from the connection and must show the same
    // value.
    TFrameRBU_KT21 frame(nullptr);
    frame.SetApplicationVariables(tools.Rig.Variables.get());
    ASSERT_TRUE(frame.GetConfigFromActiveX());
    EXPECT_EQ(c.Product(tools, frame).toStdString(), c.Expected().toStdString());
}

QString Edit(const QWidget& parent, const char* name) {
    return parent.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

INSTANTIATE_TEST_SUITE_P(
    EachDialog, ToolsEffect,
    ::testing::Values(
        EffectCase{"PrimaryAddress", "btSetPrimaryAddress",
                   [](QWidget* modal) {
                       modal->findChild<QSpinBox*>("spinPrimary")->setValue(9);
                       ClickChild(modal, "btApply");
                   },
                   [](QWidget* modal) { return QString::number(modal->findChild<QSpinBox*>("spinPrimary")->value()); },
                   [](ToolsOnProduct&, const TFrameRBU_KT21& frame) {
                       return QString::number(frame.findChild<QSpinBox*>("spinPrimary")->value());
                   },
                   [] { return QStringLiteral("9"); }},
        EffectCase{"SecondaryAddress", "btSecondaryAddress",
                   [](QWidget* modal) {
                       modal->findChild<QLineEdit*>("editSecondary")->setText("22223333");
                       ClickChild(modal, "btApply");
                   },
                   [](QWidget* modal) { return Edit(*modal, "editSecondary"); },
                   [](ToolsOnProduct& tools, const TFrameRBU_KT21& frame) {
                       // The identification the product answers with after the reconnect.
                       BSTR identification = nullptr;
                       tools.Rig.Variables->GetActiveX()->get_Connect_CustomerNumber(&identification);
                       const QString connected = FromBstr(identification);
                       // When the connection and the form disagree, both values are returned, so
                       // the failure shows each one.
                       return connected == Edit(frame, "editSecondary") ? connected : connected + " / form " + Edit(frame, "editSecondary");
                   },
                   [] { return QStringLiteral("22223333"); }},
        EffectCase{"Clock", "btSetDateTime",
                   [](QWidget* modal) {
                       modal->findChild<QRadioButton*>("rbCustom")->click();
                       const QDateTime chosen = DateTimeToQDateTime(ChosenClock());
                       modal->findChild<QDateEdit*>("plannerDate")->setDate(chosen.date());
                       modal->findChild<QTimeEdit*>("plannerTime")->setTime(chosen.time());
                       ClickChild(modal, "btApply");
                   },
                   [](QWidget* modal) { return modal->findChild<QLabel*>("lblTimePoint")->text(); },
                   [](ToolsOnProduct&, const TFrameRBU_KT21& frame) { return ClockText(frame.DateTime); },
                   [] { return ClockText(ChosenClock()); }},
        EffectCase{"Baudrate", "btBaudrate",
                   [](QWidget* modal) {
                       modal->findChild<QRadioButton*>("rb9600")->click();
                       ClickChild(modal, "btApply");
                   },
                   [](QWidget* modal) {
                       for (const char* rate : {"rb300", "rb1200", "rb2400", "rb9600"})
                           if (modal->findChild<QRadioButton*>(rate)->isChecked()) return QString::fromLatin1(rate + 2);
                       return QString();
                   },
                   [](ToolsOnProduct& tools, const TFrameRBU_KT21& frame) {
                       const QString connected = QString::number(tools.Rig.Variables->ConnectedProduct->Speed());
                       const QString form = Edit(frame, "editBaudrate");
                       // The form shows the speed with " bds" appended, for example "9600 bds".
                       return form == connected + " bds" ? connected : connected + " / form " + form;
                   },
                   [] { return QStringLiteral("9600"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// -------------------------------------------------------------------- lock

TEST(ToolsLock, AnUnlockedKTWave2IsLockedAndRestarted) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    // The confirmation question is answered Yes.
    tools.Rig.Ui.Answers = {mrYes};
    const QStringList events = tools.Click("btLock");
    EXPECT_EQ(events.last(), Info(14186)) << events.join('\n').toStdString();
    EXPECT_TRUE(events.contains("ShowWait " + LoadStr(14011) + "|" + LoadStr(14019)));
    // The lock state byte in EEPROM must now read LOCKED.
    EXPECT_EQ(tools.EepromByte("State_LockedState"), LOCKED);
    const std::vector<sim::Bytes> commands = tools.Rig.Meter->makerCommands();
    ASSERT_FALSE(commands.empty());
    // The last maker command, the restart, begins with 0xA5.
    EXPECT_EQ(commands.back()[0], 0xA5);
    // A null cursor shows the hourglass was restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ToolsLock, NoSendsNothingAndALockedProductIsNotWritten) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    const size_t heard = tools.Heard();
    // Answering No leaves only the question in the log, and the meter hears nothing.
    tools.Rig.Ui.Answers = {mrNo};
    EXPECT_EQ(tools.Click("btLock").size(), 1);
    EXPECT_EQ(tools.Heard(), heard);

    ASSERT_TRUE(tools.Rig.Meter->setVariable("State_LockedState", {LOCKED}));
    // The DS area is saved before the second lock attempt, so the test can show it stays
    // unwritten.
    const auto area = *tools.Rig.Meter->eepromArea("DS");
    const sim::Bytes before = tools.Rig.Meter->eeprom(area.address, area.size);
    tools.Rig.Ui.Answers = {mrYes};
    // A product already locked still ends with message 14186, yet its DS area is unchanged and no
    // maker command is sent.
    EXPECT_EQ(tools.Click("btLock").last(), Info(14186));
    EXPECT_EQ(tools.Rig.Meter->eeprom(area.address, area.size), before);
    EXPECT_TRUE(tools.Rig.Meter->makerCommands().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// -------------------------------------------------------------- init frame

TEST(ToolsInitFrame, SuccessAndASilentMeter) {
    ToolsOnProduct tools("COMPACT_19-45");
    ASSERT_TRUE(tools.Connected);
    // A meter that answers gives information 1204; a silent one gives error 1205.
    EXPECT_EQ(tools.Click("btInitFrame"), QStringList{Info(1204)});
    tools.Rig.Meter->setFaults({.silent = true});
    EXPECT_EQ(tools.Click("btInitFrame"), QStringList{Error(1205)});
}

// ------------------------------------------------------------- disconnect

TEST(ToolsDisconnect, ShowsTheSplashAndToolsThenAsksForAConnection) {
    TSimulatedProduct product("COMPACT_19-45");
    TFormMain form;
    form.show();
    // The connection is made before the tools button is clicked, so that button opens the tools
    // frame.
    ASSERT_TRUE(form.Variables->OrvexClass->CreateDirectConnection(2400, true));
    const auto current = [&] { return form.findChild<QStackedWidget*>("panelMain")->currentWidget()->objectName(); };
    form.findChild<TAdvToolButton*>("btTools")->click();
    ASSERT_EQ(current(), "TMainFrameTools");

    // Disconnecting shows the splash page and clears Connected; with no connection, the tools
    // button then leads to the connect frame.
    form.findChild<QWidget*>("TMainFrameTools")->findChild<QAbstractButton*>("btDisconnect")->click();
    EXPECT_EQ(current(), "TMainFrameSplash");
    EXPECT_FALSE(form.Variables->Connected);
    form.findChild<TAdvToolButton*>("btTools")->click();
    EXPECT_EQ(current(), "TMainFrameConnect");
}

}  // namespace
