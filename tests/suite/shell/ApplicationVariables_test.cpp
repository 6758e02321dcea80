/*
 * Tests the application variables on the scripted suite and the recording shell UI. They cover
 * page images written at each start, messages and wait calls routed through the shell UI or
 * dropped without one, and calls from another thread queued to the window thread. They also cover
 * the shared control, failures with no control library or with a broken registration, the log's
 * order at destruction, and date formatting.
 */
#include "configuration_suite/shell/ApplicationVariables.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/OrvexLoader.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"
#include "platform/Registry.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// The images expected in the res folder; both image tests check every name in this list.
const char* const ResourceFiles[] = {"triangle_plus.bmp", "triangle_moins.bmp", "db_explorer_48.bmp", "up.bmp",
                                     "down.bmp", "error_graph_background.bmp", "trans.gif"};

TEST(ApplicationVariables, WritesThePageImagesAtEveryStart) {
    const QString folder = GetProgramFolder() + QStringLiteral("res/");
    // Removed first, so the check sees files written by this start and not ones left by an earlier
    // run.
    QDir(folder).removeRecursively();
    {
        TScriptedSuite suite;
        EXPECT_EQ(suite.Variables->ResourceFolder, folder);
        for (const char* name : ResourceFiles) EXPECT_TRUE(QFile::exists(folder + QLatin1String(name))) << name;
    }
    // The file is spoilt after the first suite ends. Getting back the original size from a second
    // suite shows that images are rewritten at every start, not only created when missing.
    QFile up(folder + QStringLiteral("up.bmp"));
    const qint64 size = up.size();
    ASSERT_TRUE(up.open(QIODevice::WriteOnly | QIODevice::Truncate));
    up.write("spoilt");
    up.close();
    TScriptedSuite again;
    EXPECT_EQ(QFile(folder + QStringLiteral("up.bmp")).size(), size);
}

TEST(ApplicationVariables, AnImageThatCannotBeWrittenLeavesTheOthersWritten) {
    const QString folder = GetProgramFolder() + QStringLiteral("res/");
    // The first and the last names are blocked in turn, so a failure at either end of the list
    // must not stop the other names from being written.
    for (const char* blocked : {"triangle_plus.bmp", "trans.gif"}) {
        SCOPED_TRACE(blocked);
        QDir(folder).removeRecursively();
        // A folder in the place of the file: no writer can replace it.
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1String(blocked)));
        // The suite is built with the blocked path in place; only the names that are not blocked
        // are checked.
        TScriptedSuite suite;
        for (const char* name : ResourceFiles)
            if (std::string(name) != blocked) {
                EXPECT_TRUE(QFileInfo(folder + QLatin1String(name)).isFile()) << name;
            }
    }
    // Removed at the end so the folder that stands in for a file does not reach later tests.
    QDir(folder).removeRecursively();
}

TEST(ApplicationVariables, MessagesGoThroughTheShellUi) {
    TScriptedSuite suite;
    TApplicationVariables& variables = *suite.Variables;
    // This queued answer is what the recording UI returns, so HTMLMessageEx must pass mrYes back
    // unchanged.
    suite.Ui.Answers = {mrYes};
    EXPECT_EQ(variables.HTMLMessageEx(QStringLiteral("Sure ?"), {mbYes, mbNo}, QStringLiteral("Warning"), gtWarning, 0),
              mrYes);
    EXPECT_EQ(suite.Ui.LastButtons, (TMsgDlgButtons{mbYes, mbNo}));
    variables.ErrorMessage(QStringLiteral("Bad"));
    EXPECT_EQ(suite.Ui.LastGlyph, gtError);
    EXPECT_EQ(suite.Ui.LastButtons, TMsgDlgButtons{mbOK});
    variables.InfoMessage(QStringLiteral("Good"));
    EXPECT_EQ(suite.Ui.LastGlyph, gtInformation);
    variables.DatabaseErrorMessage(QStringLiteral("Cannot insert"));
    // The variables wrap error and information texts in font markup; the database error gets a
    // heading and a trailing line with nothing after it.
    EXPECT_EQ(suite.Ui.Events,
              (QStringList{QStringLiteral("Message Warning|Sure ?"),
                           QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Bad</B></FONT>"),
                           QStringLiteral("Message Information|<FONT color=\"clGreen\">Good</FONT>"),
                           QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Database error\nCannot "
                                          "insert\n\nMySQL said : \n</B></FONT>")}));

    // Without the main window's side nothing shows and the result is -1.
    variables.SetShellUi(nullptr);
    EXPECT_EQ(variables.HTMLMessageEx(QStringLiteral("x"), {mbOK}, QStringLiteral("t"), gtMessage, 0), -1);
    variables.ErrorMessage(QStringLiteral("lost"));
    variables.ShowWait(QStringLiteral("a"), QString());
    // Still four events: the message, the error and the wait after the UI was unset added none.
    EXPECT_EQ(suite.Ui.Events.size(), 4);
}

TEST(ApplicationVariables, WaitShadeAndPopup) {
    TScriptedSuite suite;
    TApplicationVariables& variables = *suite.Variables;
    variables.ShowWait(QStringLiteral("Connecting ..."), QString());
    variables.HideWait();
    variables.SetShade(true);
    variables.SetShade(false);
    variables.ShowHTMLPopup(QStringLiteral("<B>Call</B>"));
    // Each call gives one event, in call order; ShowWait records its text with an empty second
    // part after |.
    EXPECT_EQ(suite.Ui.Events, (QStringList{QStringLiteral("ShowWait Connecting ...|"), QStringLiteral("HideWait"),
                                            QStringLiteral("Shade 1"), QStringLiteral("Shade 0"),
                                            QStringLiteral("Popup <B>Call</B>")}));
    // Navigation starts disallowed, and the setter's value reads back at once.
    EXPECT_FALSE(variables.GetAllowNavigation());
    variables.SetAllowNavigation(true);
    EXPECT_TRUE(variables.GetAllowNavigation());
}

// A connect failing on another thread: the wait form is hidden and the box
// shown on the window thread, in that order.
TEST(ApplicationVariables, UiCallsFromAnotherThreadAreQueuedToTheWindowThread) {
    TScriptedSuite suite;
    suite.Control.Script().ConnectStatus = CONNECT_NO_ANSWER;
    bool connected = true;
    // The thread is joined before anything is checked. Any UI calls it made are queued, so no
    // event may be seen until the window thread runs its queue.
    std::thread modem([&] { connected = suite.Variables->OrvexClass->OrvexConnect(1200, true); });
    modem.join();
    EXPECT_FALSE(connected);
    EXPECT_TRUE(suite.Ui.Events.isEmpty());
    // Processing the queue delivers both calls. Checking Threads shows that each one ran on the
    // application's thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(suite.Ui.Events.size(), 2);
    EXPECT_EQ(suite.Ui.Events[0], QStringLiteral("HideWait"));
    EXPECT_TRUE(suite.Ui.Events[1].contains(QStringLiteral("No product found.")));
    for (QThread* thread : suite.Ui.Threads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(ApplicationVariables, ACallQueuedWhenTheObjectGoesIsDropped) {
    {
        TScriptedSuite suite;
        // HideWait is queued from another thread, and the suite is destroyed before the queue
        // runs; processEvents must then deliver nothing to the destroyed object.
        std::thread modem([&] { suite.Variables->HideWait(); });
        modem.join();
    }
    QCoreApplication::processEvents();
}

TEST(ApplicationVariables, GetActiveXSharesTheControl) {
    TScriptedSuite suite;
    const std::shared_ptr<IOrvexX> first = suite.Variables->GetActiveX();
    const std::shared_ptr<IOrvexX> second = suite.Variables->GetActiveX();
    // The pointer is the scripted control itself, and a second call returns an equal shared
    // pointer, not a new control.
    EXPECT_EQ(first.get(), static_cast<IOrvexX*>(&suite.Control));
    EXPECT_EQ(first, second);
}

TEST(ApplicationVariables, WithoutTheControlLibraryAConnectReportsOneError) {
    // No class registration in this process's registry.
    TRecordingShellUi ui;
    // Built without the control factory that the rig passes as a third argument.
    TApplicationVariables variables(nullptr, nullptr);
    variables.SetShellUi(&ui);
    EXPECT_FALSE(variables.OrvexClass->CreateDirectConnection(2400, true));
    EXPECT_FALSE(variables.Connected);
    // Exactly two events: the wait is hidden, then one error box.
    ASSERT_EQ(ui.Events.size(), 2);
    EXPECT_EQ(ui.Events[0], QStringLiteral("HideWait"));
    EXPECT_TRUE(ui.Events[1].startsWith(QStringLiteral("Message Error|")));
    // The calls that follow give failure values: a communication error from the read, 1 from the
    // configurable check, and E_FAIL from Disconnect with its output left untouched (7 stays 7).
    EXPECT_EQ(variables.OrvexClass->ReadArea(MEM_RAM, QStringLiteral("DeviceSpecific"), 0), READSTATUS_COMM_ERROR);
    EXPECT_EQ(variables.OrvexClass->CheckProductConfigurable(), 1);
    VARIANT_BOOL done = 7;
    EXPECT_EQ(variables.GetActiveX()->Disconnect(&done), E_FAIL);
    EXPECT_EQ(done, 7);
}

TEST(ApplicationVariables, ABrokenRegistrationGivesTheNullControl) {
    // The class id is checked as text first, because the key paths below spell it out.
    EXPECT_EQ(GuidToString(CLSID_OrvexX), QStringLiteral("{F7C78FAC-DFF0-4710-B082-2071C7FA664A}"));
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    ASSERT_TRUE(registry.openKey("CLSID\\{F7C78FAC-DFF0-4710-B082-2071C7FA664A}\\InprocServer32", true));
    // The default value names a library path that does not exist, so the variables get the null
    // control and setting a RAM variable returns false.
    ASSERT_TRUE(registry.writeString("", "/nonexistent/liborvexx1.so"));
    registry.closeKey();
    TApplicationVariables variables(nullptr, nullptr);
    EXPECT_FALSE(variables.OrvexClass->SetRAMVariableValue(QStringLiteral("Settable"), QStringLiteral("Mbus_KT20"),
                                                           VARIANT::I4(1)));
    // The key is deleted so the broken registration does not reach other tests.
    platform::Registry(platform::RegistryRoot::ClassesRoot).deleteKey("CLSID\\{F7C78FAC-DFF0-4710-B082-2071C7FA664A}");
}

TEST(ApplicationVariables, DestructorTracesComeBeforeTheLogsEnd) {
    QTemporaryDir temp;
    // TMPDIR sends the log into the temporary directory, which must then hold exactly one ovis-*
    // folder.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    platform::Registry machine(platform::RegistryRoot::LocalMachine);
    ASSERT_TRUE(machine.openKey("\\Software\\Belvion\\OVIS", true));
    // With Debug set, the suite opens the log: AdvLog is non-null while the suite lives and null
    // once it is gone.
    machine.writeInteger("Debug", 1);
    machine.writeInteger("AutomaticHorodate", 0);
    machine.closeKey();
    {
        TScriptedSuite suite;
        EXPECT_NE(AdvLog, nullptr);
        suite.Variables->ErrorMessage(QStringLiteral("traced"));
    }
    EXPECT_EQ(AdvLog, nullptr);
    platform::Registry(platform::RegistryRoot::LocalMachine).deleteKey("\\Software\\Belvion\\OVIS");
    qunsetenv("TMPDIR");

    QDir folder(temp.path());
    const QStringList found = folder.entryList({QStringLiteral("ovis-*")}, QDir::Dirs);
    ASSERT_EQ(found.size(), 1);
    QFile file(temp.path() + QLatin1Char('/') + found[0] + QStringLiteral("/OVIS/debug/OVIS.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each marker must come strictly after the one before: the traced call, the variables'
    // destructor, the client's destructor, the log's deletion and its end. A missing marker gives
    // -1 and breaks the chain.
    const qsizetype trace = text.indexOf(QStringLiteral("TApplicationVariables::ErrorMessage"));
    const qsizetype destructor = text.indexOf(QStringLiteral("TApplicationVariables destructor"));
    const qsizetype client = text.indexOf(QStringLiteral("TOrvexClass destructor"));
    const qsizetype deleting = text.indexOf(QStringLiteral("Processing - deleting Log"));
    const qsizetype end = text.indexOf(QStringLiteral("Recording ended"));
    EXPECT_GE(trace, 0);
    EXPECT_LT(trace, destructor);
    EXPECT_LT(destructor, client);
    EXPECT_LT(client, deleting);
    EXPECT_LT(deleting, end);
}

TEST(ApplicationVariables, DateTimeToText) {
    const TFormatSettings saved = GetFormatSettings();
    TFormatSettings settings = saved;
    // Fixed formats keep the expected texts independent of the machine's own settings.
    settings.ShortDateFormat = "dd/mm/yyyy";
    settings.LongTimeFormat = "hh:nn:ss";
    SetFormatSettings(settings);
    // Zero shows as a dash in DateTimeToText, while DateTimeText still formats it as a date.
    EXPECT_EQ(DateTimeToText(0), QStringLiteral("-"));
    EXPECT_EQ(DateTimeText(0), QStringLiteral("30/12/1899"));
    EXPECT_EQ(DateTimeToText(EncodeDateTime(2026, 12, 12, 13, 45, 0)), QStringLiteral("12/12/2026 13:45:00"));
    // Midnight shows the date alone.
    EXPECT_EQ(DateTimeToText(EncodeDateTime(2026, 12, 12)), QStringLiteral("12/12/2026"));
    // Restored so the changed formats do not reach other tests.
    SetFormatSettings(saved);
}

}  // namespace
