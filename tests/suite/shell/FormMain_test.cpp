/*
 * Runs one main window, built once for the whole suite over a scripted control, through its splash
 * timing, caption, title bar, frame switching, shade, popups, help, exit and signal shutdown.
 * SetUpTestSuite turns the debug log on in a temporary folder of this process before the window
 * exists, so tests can read the log back with LogLines and LogIndex. Form and Control are shared
 * by all tests, so the tests that change the frame put the splash frame back when done, and the
 * exit test deletes Form itself. Modal dialogs are answered by WhenModal callbacks set up before
 * the action that opens them.
 */
#include "configuration_suite/shell/FormMain.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTest>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdlib>

#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/shell/FormShade.h"
#include "configuration_suite/shell/MainFrameConnect.h"
#include "configuration_suite/shell/ShutdownSignals.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/BLVSplash.h"
#include "configuration_suite/shell/components/FormSplash.h"
#include "configuration_suite/shell/components/HTMLMessageDlg.h"
#include "configuration_suite/shell/components/HTMLPopup.h"
#include "mbus/ConversionTools.h"
#include "platform/Registry.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ScriptedOrvexX.h"

namespace {

// One main window per test process, as the suite has one per run.
class FormMainTest : public ::testing::Test {
protected:
    // Runs once before any test. It points TMPDIR at a folder under the program folder and writes
    // the log settings to the machine key: empty OutputDirectory, Filename, AutomaticHorodate 0
    // and Debug 1. It then deletes any log left from an earlier run, and builds and shows the
    // window.
    static void SetUpTestSuite() {
        // The suite's log, on, in a temporary folder of this process.
        const QString temp = GetProgramFolder() + QStringLiteral("tmp");
        QDir().mkpath(temp);
        // The last argument 1 replaces any TMPDIR inherited from the environment.
        setenv("TMPDIR", temp.toLocal8Bit().constData(), 1);
        platform::Registry machine(platform::RegistryRoot::LocalMachine);
        // ASSERT_TRUE in this void function returns from it on failure, so no value is written and
        // no window is built.
        ASSERT_TRUE(machine.openKey("\\Software\\Belvion\\OVIS", true));
        machine.writeString("OutputDirectory", "");
        machine.writeString("Filename", "OVIS");
        machine.writeInteger("AutomaticHorodate", 0);
        machine.writeInteger("Debug", 1);
        // Removing the old file leaves LogLines only the lines written by this run.
        LogPath = QString::fromStdString(GetTempDirectory()) + QStringLiteral("OVIS/debug/OVIS.log");
        QFile::remove(LogPath);

        // Owned by the fixture and deleted in TearDownTestSuite, after Form.
        Control = new TScriptedOrvexX();
        // Started before the window is built, so the splash test measures from just before
        // construction.
        Started.start();
        // Each shared_ptr handed to the form has a deleter that does nothing, so the form never
        // frees Control.
        Form = new TFormMain([] { return std::shared_ptr<IOrvexX>(Control, [](IOrvexX*) {}); });
        Form->show();
    }
    // Form goes first because it may still hold Control through its shared_ptr. When the exit test
    // has already deleted Form, this deletes a null pointer, which does nothing.
    static void TearDownTestSuite() {
        delete Form;
        Form = nullptr;
        delete Control;
        Control = nullptr;
    }

    static QString Text(const char* name) { return Form->findChild<QLabel*>(name)->text(); }
    static QWidget* Current() { return Form->findChild<QStackedWidget*>("panelMain")->currentWidget(); }
    // Reads the whole log as UTF-8, trims each line and drops blank ones; when the file can't be
    // opened, the result is an empty list.
    static QStringList LogLines() {
        QFile file(LogPath);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
        }
        return lines;
    }
    // The index of the first log line holding the text, -1 when none.
    static int LogIndex(const QStringList& lines, const QString& text) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(text)) return i;
        }
        return -1;
    }

    static inline TFormMain* Form = nullptr;
    static inline TScriptedOrvexX* Control = nullptr;
    static inline QElapsedTimer Started;
    static inline QString LogPath;
};

// The splash is only required to be visible when less than 1500 ms have passed, since a slow start
// may already be past its hide. The test then waits up to 4000 ms for the hide and requires at
// least 1900 ms since Started, a 100 ms margin under 2000.
TEST_F(FormMainTest, SplashShowsAndHidesAfter2000ms) {
    QWidget* splash = Form->splashMain()->FormSplash();
    if (Started.elapsed() < 1500) {
        EXPECT_TRUE(splash->isVisible());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 4000);
    EXPECT_GE(Started.elapsed(), 1900);
    EXPECT_EQ(Form->splashMain()->SoftwareVersion(), GetFileVersion(QCoreApplication::applicationFilePath()));
}

TEST_F(FormMainTest, StartsWithCaptionSplashFrameAndLanguageFile) {
    EXPECT_EQ(Form->windowTitle(),
              "Ovis Configuration Suite - v" + GetFileVersion(QCoreApplication::applicationFilePath()));
    // The caption uses the file version while OV_SUITE_VERSION is a build macro, so both checks
    // pass only if the two agree.
    EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral(OV_SUITE_VERSION)));
    QWidget* splashFrame = Form->findChild<QWidget*>("TMainFrameSplash");
    ASSERT_NE(splashFrame, nullptr);
    EXPECT_EQ(Current(), splashFrame);
    EXPECT_TRUE(splashFrame->isVisible());
    EXPECT_EQ(Form->Variables->CurrentFrame, splashFrame);
    EXPECT_EQ(Text("lblTitle"), LoadStr(101));
    EXPECT_EQ(Text("lblSubtitle"), LoadStr(10005));
    // The scripted control records each call as text; building the form must have passed it the
    // description file from the program folder.
    EXPECT_TRUE(Control->Calls().contains("LanguageFile " + GetProgramFolder() + "MBusLNG.ini"));
    EXPECT_EQ(Form->htmlDialog()->GetStandardButtonCaption(2), LoadStr(1011));
    EXPECT_EQ(Form->htmlDialog()->GetStandardTitle(4), LoadStr(1024));
    EXPECT_EQ(Form->Variables->ShellUi(), Form);
    EXPECT_NE(Form->Variables->Database->MySQL, nullptr);
}

TEST_F(FormMainTest, MenuButtonsSetTheTitleBarWhileTheMouseIsOverThem) {
    struct Case {
        const char* button;
        int title;
        int subtitle;
    };
    // Each button is paired with the string numbers expected in the title and subtitle while the
    // mouse is over it.
    const Case cases[] = {{"btParameters", 1037, 10001}, {"btExploitation", 1043, 10006}, {"btTools", 1038, 10002},
                          {"btHelp", 1019, 10008},       {"btAbout", 1039, 10003},        {"btExit", 1035, 10004}};
    for (const Case& c : cases) {
        QWidget* button = Form->findChild<QWidget*>(c.button);
        QEvent enter(QEvent::Enter);
        // sendEvent delivers the event synchronously, so the labels are already updated when it
        // returns.
        QCoreApplication::sendEvent(button, &enter);
        EXPECT_EQ(Text("lblTitle"), LoadStr(c.title)) << c.button;
        EXPECT_EQ(Text("lblSubtitle"), LoadStr(c.subtitle)) << c.button;
        EXPECT_FALSE(Form->findChild<QLabel*>("imageTitle")->pixmap().isNull()) << c.button;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        // On leaving, the title bar returns to strings 101 and 10005 and the title image is
        // cleared.
        EXPECT_EQ(Text("lblTitle"), LoadStr(101));
        EXPECT_EQ(Text("lblSubtitle"), LoadStr(10005));
        EXPECT_TRUE(Form->findChild<QLabel*>("imageTitle")->pixmap().isNull());
    }
    // Ties the table to the English strings: 1038 reads "Tools".
    EXPECT_EQ(LoadStr(1038), "Tools");
}

TEST_F(FormMainTest, ToolsAndExploitationOpenByConnection) {
    struct Case {
        const char* button;
        bool connected;
        const char* frame;
        int mode;
    };
    // Without a connection, Tools and Exploitation open the connection frame with mode 3 or 4.
    // With a connection they open their own frames, and Parameters opens whatever the state. A
    // mode of -1 means the mode is not checked.
    const Case cases[] = {
        {"btTools", false, "TMainFrameConnect", 3},      {"btExploitation", false, "TMainFrameConnect", 4},
        {"btTools", true, "TMainFrameTools", -1},        {"btExploitation", true, "TMainFrameExploitation", -1},
        {"btParameters", false, "TFrameParameters", -1},
    };
    auto* connect = Form->findChild<TMainFrameConnect*>("TMainFrameConnect");
    for (const Case& c : cases) {
        // Set directly, so no real connection is made.
        Form->Variables->Connected = c.connected;
        Form->findChild<QAbstractButton*>(c.button)->click();
        EXPECT_EQ(Current()->objectName(), c.frame) << c.button;
        EXPECT_EQ(Form->Variables->CurrentFrame, Current());
        if (c.mode >= 0) {
            EXPECT_EQ(connect->Mode, c.mode);
        }
        // Counts the visible direct children of the stack: exactly one frame may show at a time.
        int visible = 0;
        for (QWidget* frame : Form->findChild<QStackedWidget*>("panelMain")->findChildren<QWidget*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            visible += frame->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(visible, 1);
    }
    // Restores the disconnected state and the splash frame for the tests that follow.
    Form->Variables->Connected = false;
    Form->Variables->OpenWindows->OpenMainFrame(Form->findChild<QWidget*>("TMainFrameSplash"), 0);
}

TEST_F(FormMainTest, ShadeAndPopup) {
    // A point at the middle of the window, 3 px above its bottom edge, read before the shade is
    // on.
    const QPoint probe(Form->width() / 2, Form->height() - 3);
    const QColor under = Form->grab().toImage().pixelColor(probe);
    Form->SetShade(true);
    ASSERT_NE(Form->FormShade(), nullptr);
    // A child over the client area, not a window of its own: dialogs stack above it on any desktop.
    EXPECT_FALSE(Form->FormShade()->isWindow());
    EXPECT_EQ(Form->FormShade()->parentWidget(), Form);
    EXPECT_EQ(Form->FormShade()->geometry(), Form->rect());
    EXPECT_TRUE(Form->FormShade()->isVisible());
    // Its own translucent fill dims the window without a compositor: #003366 at 135 of 255 over what lies under.
    const QColor dimmed = Form->grab().toImage().pixelColor(probe);
    // Integer blend of the shade colour at alpha 135. Over white, red gives (255*120 + 0*135)/255
    // = 120 and green gives (255*120 + 51*135)/255 = 147. The tolerance of 2 allows for rounding.
    const auto blend = [](int below, int shade) { return (below * (255 - 135) + shade * 135) / 255; };
    EXPECT_NEAR(dimmed.red(), blend(under.red(), 0x00), 2);
    EXPECT_NEAR(dimmed.green(), blend(under.green(), 0x33), 2);
    EXPECT_NEAR(dimmed.blue(), blend(under.blue(), 0x66), 2);
    // Turning the shade off destroys it, so FormShade returns null.
    Form->SetShade(false);
    EXPECT_EQ(Form->FormShade(), nullptr);

    Form->HTMLPopup("<B>First</B>");
    EXPECT_TRUE(Form->popupIcon()->isVisible());
    EXPECT_EQ(Form->timerClosePopup().interval(), 4000);
    // After 1000 ms of a 4000 ms timer, about 3000 ms remain. The bound of 3300 leaves 300 ms of
    // slack and fails if the timer restarted at 4000.
    QTest::qWait(1000);
    Form->HTMLPopup("Second");
    EXPECT_EQ(Form->popupIcon()->Text(), "Second");
    // The second notice does not restart the 4000 ms of the first.
    EXPECT_GE(Form->timerClosePopup().remainingTime(), 0);
    EXPECT_LE(Form->timerClosePopup().remainingTime(), 3300);
    // The popup closes on the first timer, which then stops.
    QTRY_VERIFY_WITH_TIMEOUT(!Form->popupIcon()->isVisible(), 8000);
    EXPECT_FALSE(Form->timerClosePopup().isActive());
}

TEST_F(FormMainTest, F1OnTheConnectionFrameOpensTheManual) {
    // Connected is false here, so Tools opens the connection frame, which handles F1.
    Form->findChild<QAbstractButton*>("btTools")->click();
    // Without a manual beside the program the request ends in an error naming it.
    QString message;
    // Registered before the key press, because the error dialog is modal and would block. The
    // callback reads the message and closes it with bt1.
    WhenModal([&](QWidget* modal) {
        message = modal->findChild<QLabel*>("HTMLabel1")->text();
        ClickChild(modal, "bt1");
    });
    QTest::keyClick(Form, Qt::Key_F1);
    EXPECT_TRUE(message.contains("manual_1033.pdf")) << message.toStdString();
    Form->Variables->OpenWindows->OpenMainFrame(Form->findChild<QWidget*>("TMainFrameSplash"), 0);
}

TEST_F(FormMainTest, HelpRequestOfTheFormShowsOnHelp) {
    QString text;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->accept();
    });
    // A WhatsThis help event sent to the form. sendEvent returning true and the accepted flag show
    // the form handled it, and the handler's message box reads "OnHelp".
    QHelpEvent help(QEvent::WhatsThis, QPoint(10, 10), Form->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(QCoreApplication::sendEvent(Form, &help));
    EXPECT_TRUE(help.isAccepted());
    EXPECT_EQ(text, "OnHelp");
}

TEST_F(FormMainTest, ExitAnsweredNoKeepsTheWindowAndYesShutsDownInOrder) {
    QString question, title;
    // The first answer is bt2: the window stays shown and the log records that it is not closing.
    WhenModal([&](QWidget* modal) {
        question = modal->findChild<QLabel*>("HTMLabel1")->text();
        title = modal->findChild<QLabel*>("lblTitle")->text();
        ClickChild(modal, "bt2");
    });
    Form->findChild<QAbstractButton*>("btExit")->click();
    EXPECT_EQ(question, LoadStr(1027));
    EXPECT_EQ(title, LoadStr(1035));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_GE(LogIndex(LogLines(), "FormMain not closing"), 0);

    // The second answer is bt1: the window hides but is not destroyed, so the test deletes it and
    // clears Form to keep TearDownTestSuite from deleting it again.
    WhenModal([](QWidget* modal) { ClickChild(modal, "bt1"); });
    Form->findChild<QAbstractButton*>("btExit")->click();
    EXPECT_FALSE(Form->isVisible());
    delete Form;
    Form = nullptr;

    const QStringList lines = LogLines();
    const QStringList order = {"TFormMain destructor", "TApplicationVariables destructor", "THelp destructor",
                               "deleting Log", "Recording ended on"};
    // Starting at -1, the first entry only has to be found. Each later one must come after the one
    // before, and a missing line gives -1 and fails.
    int previous = -1;
    for (const QString& text : order) {
        const int index = LogIndex(lines, text);
        EXPECT_GT(index, previous) << text.toStdString();
        previous = index;
    }
    // Nothing may be logged after the recording-ended line.
    EXPECT_TRUE(lines.last().contains("Recording ended on"));
}

// SIGTERM while a product operation runs (the wait form shows) under an open
// dialog: the operation ends first, then every message loop returns.
TEST_F(FormMainTest, SignalEndsEveryMessageLoopOnceTheProductOperationEnded) {
    // The wait form marks a product operation in progress. The zero-delay timer runs inside
    // mainLoop, raises SIGTERM, schedules the operation's end 300 ms later, and enters a nested
    // loop standing for an open dialog.
    TShutdownSignals shutdownSignals;
    // As the program connects it at the start of the main form.
    QObject::connect(&shutdownSignals, &TShutdownSignals::Received, Form, &TFormMain::ShutDownOnSignal);
    Form->Variables->ShowWait(QStringLiteral("Writing"), QString());
    bool operationEnded = false;
    bool dialogEnded = false;
    QEventLoop mainLoop;
    QTimer::singleShot(0, [&] {
        raise(SIGTERM);
        QTimer::singleShot(300, [&] {
            operationEnded = true;
            Form->Variables->HideWait();
        });
        QEventLoop dialog;
        dialog.exec();
        dialogEnded = true;
    });
    // mainLoop returning 0 and both flags set show that the shutdown waited for HideWait, then
    // ended the nested loop and the outer one.
    EXPECT_EQ(mainLoop.exec(), 0);
    EXPECT_TRUE(operationEnded);
    EXPECT_TRUE(dialogEnded);
    EXPECT_GE(LogIndex(LogLines(), "TFormMain::ShutDownOnSignal"), 0);
}

TEST(MBusLanguageFileName, ChoosesTheDescriptionFileByCode) {
    // FR and DE are matched regardless of case and get their own files; every other code, the
    // empty one included, gets MBusLNG.ini.
    const std::pair<QString, QString> cases[] = {
        {"fr", "MBusLNG.FRA"}, {"FR", "MBusLNG.FRA"}, {"De", "MBusLNG.DEU"}, {"EN", "MBusLNG.ini"},
        {"", "MBusLNG.ini"},   {"PL", "MBusLNG.ini"}, {"RO", "MBusLNG.ini"},
    };
    for (const auto& [code, file] : cases) EXPECT_EQ(MBusLanguageFileName(code), file) << code.toStdString();
    EXPECT_EQ(BoolToText(true), "true");
    EXPECT_EQ(BoolToText(false), "false");
}

}  // namespace
