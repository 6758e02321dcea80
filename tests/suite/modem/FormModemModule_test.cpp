// The incoming-call window and its worker over a scripted control: starting
// and stopping, the worker's end shown, calls of products without a family,
// the activity log's length and the notification area.
#include "configuration_suite/modem/FormModemModule.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "platform/Clock.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/RecordingShellUi.h"
#include "tests/suite/modem/rig/ModemWindowProbe.h"
#include "tests/suite/modem/rig/ScriptedModem.h"

namespace {

// Builds the exact event the recording UI logs for an error message box: the "Message Error|"
// prefix, then string-table entry `number` inside red bold font tags. Tests compare whole events
// with it.
QString Error(int number) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + LoadStr(number) + QStringLiteral("</B></FONT>");
}

// Builds one form over the scripted control, the recording UI and a manual clock. The cases that
// rebuild Form also reassign FormWidget, because the helpers read the form through it.
class FormModemModuleTest : public ::testing::Test {
protected:
    FormModemModuleTest() {
        // The factory wraps the fixture's own Control in a shared_ptr whose deleter does nothing.
        // Control stays owned by the fixture and is never deleted through any pointer the
        // variables hand out.
        Variables = std::make_unique<TApplicationVariables>(&MainWindow, nullptr, [this] {
            return std::shared_ptr<IOrvexX>(&Control, [](IOrvexX*) {});
        });
        // Messages and popups raised by the form end up in Ui.Events, which the tests compare
        // against Error() texts and popup strings.
        Variables->SetShellUi(&Ui);
        Form = std::make_unique<TFormModemModule>(nullptr, Variables.get());
        FormWidget = Form.get();
    }
    // The form is released before the variables it was built on. The modem folder is then removed,
    // because a Start creates call folders there and the next test must not find them.
    ~FormModemModuleTest() override {
        Form.reset();
        Variables.reset();
        QDir(GetProgramFolder() + QStringLiteral("modem")).removeRecursively();
    }

    template <class T>
    T* Child(const char* name) { return Probe.Child<T>(name); }
    QStringList Activity() { return Probe.Activity(); }
    QString Status() { return Probe.Status(); }
    QColor StatusColour() { return Probe.StatusColour(); }
    bool Listening() { return Probe.Listening(); }
    void Start() { Probe.Start(); }
    // Waits (events running) until the activity log holds that many lines.
    bool WaitForActivity(int lines) {
        // qWaitFor keeps the event loop running so the worker's queued additions reach the list.
        // It returns false after 30000 ms, and every caller asserts on that result.
        return QTest::qWaitFor([&] { return Child<QListWidget>("listActivity")->count() >= lines; }, 30000);
    }

    // The manual clock stays installed by ScopedClock for the fixture's lifetime.
    // CurrentDateTime() in an expectation therefore equals the time the form stamped.
    platform::ManualClock Clock;
    platform::ScopedClock ScopedClock{Clock};
    QWidget MainWindow;
    TScriptedModem Control;
    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
    std::unique_ptr<TFormModemModule> Form;
    QWidget* FormWidget = nullptr;
    // Members initialise in declaration order, before the constructor body runs, so the probe is
    // constructed while FormWidget is still nullptr.
    TModemWindowProbe Probe{FormWidget};
};

// A started worker shows this blue line first, before any call lines, so every case's expected log
// begins with it.
const QString kWaiting = QStringLiteral("<FONT COLOR=\"clBlue\">Waiting for incoming call ...</FONT>");

}  // namespace

TEST_F(FormModemModuleTest, StartsWithItsControlsAndFailsWithoutAPort) {
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Incoming modem calls"));
    EXPECT_EQ(Form->size(), QSize(588, 489));
    auto* ports = Child<QComboBox>("cboCOMPort");
    EXPECT_EQ(ports->count(), 9);
    EXPECT_EQ(ports->itemText(8), QStringLiteral("COM9"));
    // No port is chosen after construction; the click below runs with that empty selection.
    EXPECT_EQ(ports->currentIndex(), -1);
    EXPECT_EQ(Status(), QStringLiteral("Inactive"));
    QStringList menu;
    // Each action is flattened to "objectName|text", so names, captions and their order are all
    // checked with one list comparison.
    for (QAction* action : Form->IconMenu()->actions()) menu << action->objectName() + QLatin1Char('|') + action->text();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("ShowOVIS1|Show OVIS"), QStringLiteral("Stoplistening1|Stop listening")}));

    // Even without a chosen port, the click sends the init string and then the listening request
    // to the control. It then shows error 17514, and the window stays inactive and black with an
    // empty log.
    Child<QToolButton>("btStart")->click();
    EXPECT_EQ(Control.ModemCalls(), (QStringList{QStringLiteral("MODEM_InitString AT&C1S0=2"),
                                                  QStringLiteral("CreateModemListeningConnection 1200 0")}));
    EXPECT_EQ(Ui.Events, QStringList{Error(17514)});
    EXPECT_EQ(Status(), QStringLiteral("Inactive"));
    EXPECT_EQ(StatusColour(), QColor(Qt::black));
    EXPECT_FALSE(Listening());
    EXPECT_TRUE(Activity().isEmpty());
    // The call folders are made first.
    EXPECT_TRUE(QDir(GetProgramFolder() + QStringLiteral("modem/KTSWM")).exists());
}

TEST_F(FormModemModuleTest, TheActivityLogKeepsTheLast500Lines) {
    for (int line = 1; line <= 501; ++line) Form->AddActivity(QStringLiteral("line %1").arg(line));
    const QStringList lines = Activity();
    ASSERT_EQ(lines.size(), 500);
    EXPECT_EQ(lines.first(), QStringLiteral("line 2"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 501"));
    // With the manual clock standing still, this is exactly the stamp the form put on the line.
    EXPECT_EQ(Child<QListWidget>("listActivity")->item(0)->text(),
              DateTimeText(CurrentDateTime()) + QStringLiteral(" - line 2"));
}

// Each case scripts the modem so that the worker ends by itself. The last activity line must be
// the red reason, the status must read "Inactive" in red, and the error must be logged, while the
// window still counts as listening until Stop.
TEST_F(FormModemModuleTest, AWorkerThatEndsByItselfIsShownAndStopStillWorks) {
    struct Case {
        const char* name;
        bool listen;
        int callers;
        std::deque<bool> hangUps;
        QStringList activity;
        int reason;
    };
    const Case cases[] = {
        {"the wait for a call refused", false, 0, {}, {kWaiting}, 17509},
        {"the hang-up failing twice", true, 1, {false, false},
         {kWaiting, LoadStr(17504), LoadStr(17505), LoadStr(17506)}, 17510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new form is built before the assignment destroys the previous one, so both briefly
        // share the same variables and control.
        Form = std::make_unique<TFormModemModule>(nullptr, Variables.get());
        FormWidget = Form.get();
        Control.ModemScript().Listen = c.listen;
        Control.ModemScript().Callers = c.callers;
        Control.ModemScript().HangUps = c.hangUps;
        // The capture is made fresh for each case, and the exact comparison below expects only
        // this case's error line in it.
        const TCapturedLog log;
        Start();
        ASSERT_TRUE(Listening());
        // Waits for the case's lines plus the red reason line. The refused wait needs 1 + 1 = 2
        // lines; the failing hang-up needs 4 + 1 = 5.
        ASSERT_TRUE(WaitForActivity(c.activity.size() + 1));
        QStringList expected = c.activity;
        expected << QStringLiteral("<FONT COLOR=\"clRed\">") + LoadStr(c.reason) + QStringLiteral("</FONT>");
        EXPECT_EQ(Activity(), expected);
        EXPECT_EQ(Status(), QStringLiteral("Inactive"));
        EXPECT_EQ(StatusColour(), QColor(Qt::red));
        EXPECT_EQ(log.Text(QStringLiteral("Errors - TModemModuleThread")), "Errors - TModemModuleThread::Execute, " + LoadStr(c.reason).toStdString());
        // A worker that ended alone still leaves the window listening; only the Stop click below
        // turns that off and appends "Inactive".
        EXPECT_TRUE(Listening());
        // One hang-up command is sent for each scripted false answer: none for the refused wait,
        // two for the failing hang-up.
        EXPECT_EQ(Control.ModemCalls().filter(QStringLiteral("ModemSendHangUpCommand")).size(), c.hangUps.size());

        Child<QToolButton>("btStop")->click();
        EXPECT_FALSE(Listening());
        EXPECT_EQ(Activity().last(), QStringLiteral("Inactive"));
    }
}

// The clock setting comes from preferences entry 1, the product type from the control's script. A
// standard product gets the call-date setting, plus the date-time setting when SetDatetime is
// true. An interface product gets neither, writes no file and logs a warning.
TEST_F(FormModemModuleTest, ACallSetsWhatItsFamilyAsksAndNothingForAProductWithoutOne) {
    struct Case {
        const char* name;
        TProductType type;
        bool setDatetime;
        QStringList calls;  // of the product's settings
        const char* warning;
    };
    const Case cases[] = {
        {"KT21", PRODUCTTYPE_STANDARD, true, {QStringLiteral("MBUS_SetDateTime"), QStringLiteral("MODEM_SetCallDate 1")}, ""},
        {"KT21, clock left alone", PRODUCTTYPE_STANDARD, false, {QStringLiteral("MODEM_SetCallDate 1")}, ""},
        {"interface", PRODUCTTYPE_INTERFACE, true, {},
         "Warnings - TModemModuleThread::WorkOnProduct, no modem family for product type 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form = std::make_unique<TFormModemModule>(nullptr, Variables.get());
        FormWidget = Form.get();
        QDir(GetProgramFolder() + QStringLiteral("modem")).removeRecursively();
        Variables->UserPreferences->ModemPreferences[1]->SetDatetime = c.setDatetime;
        Variables->UserPreferences->ModemPreferences[1]->SelectedFrames = QString();
        {
            // The script is changed only while holding the control's mutex, before Start, so the
            // worker's call sees the new product type.
            std::lock_guard lock(Control.Mutex());
            Control.Script().ProductType = c.type;
        }
        Control.ModemScript().Callers = 1;
        // The control and the UI keep recording across cases, so counts taken before Start limit
        // the checks to this case's calls and events.
        const int before = Control.ModemCalls().size();
        const int eventsBefore = Ui.Events.size();
        const TCapturedLog log;
        Start();
        // Four lines means the waiting line and the three call lines; Stop then adds "Inactive".
        ASSERT_TRUE(WaitForActivity(4));
        Child<QToolButton>("btStop")->click();
        EXPECT_EQ(Activity(), (QStringList{kWaiting, LoadStr(17504), LoadStr(17505), LoadStr(17506), QStringLiteral("Inactive")}));
        const QStringList calls = Control.ModemCalls().mid(before);
        // Filtering each name separately and concatenating fixes the order as date-time first,
        // then call date, whatever order the control received them in.
        QStringList settings = calls.filter(QStringLiteral("MBUS_SetDateTime")) + calls.filter(QStringLiteral("MODEM_SetCallDate"));
        EXPECT_EQ(settings, c.calls);
        EXPECT_EQ(calls.filter(QStringLiteral("ModemSendHangUpCommand")).size(), 1);
        EXPECT_TRUE(Control.Calls().contains(QStringLiteral("Disconnect")));
        EXPECT_EQ(log.Text(QStringLiteral("Warnings")), c.warning);
        // A standard product's call leaves one file in the KT21 folder, an interface product none.
        // No csv may land in the program folder itself.
        const int files = QDir(GetProgramFolder() + QStringLiteral("modem/KT21")).entryList(QDir::Files).size();
        EXPECT_EQ(files, c.type == PRODUCTTYPE_INTERFACE ? 0 : 1);
        EXPECT_EQ(QDir(GetProgramFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files).size(), 0);
        const QStringList popups = Ui.Events.mid(eventsBefore).filter(QStringLiteral("Popup"));
        // The notices carry the time they were shown.
        ASSERT_EQ(popups.size(), 2);
        // The bold part holds the time the notice was shown and varies, so only the text after
        // <BR> is compared.
        const QRegularExpression notice(QStringLiteral("^Popup <B>[^<]+</B><BR>(.*)$"));
        EXPECT_EQ(notice.match(popups[0]).captured(1), QStringLiteral("Incoming call picked up"));
        EXPECT_EQ(notice.match(popups[1]).captured(1), QStringLiteral("Incoming call hung up"));
    }
}

// Three Stop clicks are traced. The first fails at stop-listening with error 17515, stays
// listening and never terminates. The second stops but the terminate answers an internal error, so
// it stays listening. The third, with terminate answering KO, ends listening.
TEST_F(FormModemModuleTest, ASecondStopAfterAFailedOneRetriesTheControlCallsOnly) {
    Start();
    ASSERT_TRUE(Listening());
    Control.ModemScript().StopListening = false;
    Child<QToolButton>("btStop")->click();
    EXPECT_EQ(Ui.Events.last(), Error(17515));
    EXPECT_TRUE(Listening());
    EXPECT_EQ(Control.ModemCalls().filter(QStringLiteral("TerminateModemConnection")).size(), 0);

    Control.ModemScript().StopListening = true;
    Control.ModemScript().Terminate = TERMINATEMODEM_INTERNAL_ERROR;
    Child<QToolButton>("btStop")->click();
    EXPECT_TRUE(Listening());
    Control.ModemScript().Terminate = TERMINATEMODEM_KO;
    Child<QToolButton>("btStop")->click();
    EXPECT_FALSE(Listening());
    // Each of the three clicks calls stop-listening once. Only the second and third got past it to
    // terminate, giving 3 and 2.
    EXPECT_EQ(Control.ModemCalls().filter(QStringLiteral("StopModemListeningConnection")).size(), 3);
    EXPECT_EQ(Control.ModemCalls().filter(QStringLiteral("TerminateModemConnection")).size(), 2);
    // The worker's "Inactive" once.
    EXPECT_EQ(Activity().filter(QStringLiteral("Inactive")).size(), 1);
}

// Form.reset() removes the fixture's own form, so the only form left is the one opened through the
// tool windows, which hides the main window.
TEST_F(FormModemModuleTest, ClosingStopsListeningAndShowsTheMainWindow) {
    Form.reset();
    MainWindow.show();
    // Set beforehand so the close can be seen to clear it.
    Variables->Connected = true;
    ASSERT_TRUE(Variables->ToolWindows->OpenModeless(QStringLiteral("TFormModemModule"), nullptr));
    EXPECT_FALSE(MainWindow.isVisible());
    auto* form = qobject_cast<TFormModemModule*>(Variables->ToolWindows->Modeless());
    ASSERT_NE(form, nullptr);
    form->findChild<QComboBox*>(QStringLiteral("cboCOMPort"))->setCurrentIndex(0);
    form->findChild<QToolButton*>(QStringLiteral("btStart"))->click();
    ASSERT_TRUE(form->findChild<QToolButton*>(QStringLiteral("btStop"))->isEnabled());
    // Closing while listening stops the connection exactly once. It also shows the main window
    // again, clears Connected and empties the modeless slot.
    form->close();
    EXPECT_EQ(Control.ModemCalls().filter(QStringLiteral("StopModemListeningConnection")).size(), 1);
    EXPECT_TRUE(MainWindow.isVisible());
    EXPECT_FALSE(Variables->Connected);
    EXPECT_EQ(Variables->ToolWindows->Modeless(), nullptr);
}

TEST_F(FormModemModuleTest, WithoutANotificationAreaTheWindowMinimisesNormally) {
    // The test needs a machine without a notification area. The tray checkbox is then disabled,
    // and even when checked, minimising keeps the window visible.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    auto* tray = Child<QCheckBox>("chkSystemTray");
    EXPECT_FALSE(tray->isEnabled());
    tray->setChecked(true);
    Form->show();
    Form->showMinimized();
    EXPECT_TRUE(Form->isVisible());
}
