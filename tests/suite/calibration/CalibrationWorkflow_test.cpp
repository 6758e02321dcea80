/*
 * Tests the calibration workflow against a scripted driver and a recording view, with no window or
 * meter. Each test gets a fresh fixture that deletes the log, the restore file and its moved-aside
 * copies, and gives the connected product a compact removable identity with serial 00001234.
 * Configure may script the driver before Open builds the workflow. A full run is Open, Prepare,
 * then one OK at Qp and one at Qi. Checks read the view's events, the driver's calls and periods,
 * the messages taken from the UI events, and the restore and log files. A parameterized table
 * makes driver operations fail once in each phase.
 */
#include "configuration_suite/calibration/CalibrationWorkflow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "configuration_suite/calibration/CalibSaveFileRestore.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/calibration/CalibrationFiles.h"
#include "tests/suite/calibration/ScriptedCalibDriver.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// The text of an ordinary communication failure, in the "Message <title>|<text>" form that
// TakeMessages returns.
const std::string CommunicationError = "Message Error|Communication error";

class CalibrationWorkflowTest : public ::testing::Test {
protected:
    // Open offers any restore file it finds, so a file left over from an earlier test would change
    // this test's opening. The identity's serial is what a restore file's NumSerie is matched
    // against.
    CalibrationWorkflowTest() {
        QFile::remove(LogPath());
        QFile::remove(RestorePath());
        QFile::remove(RestorePath() + ".bad");
        QFile::remove(RestorePath() + ".bad2");
        TProductIdentity identity;
        identity.ProductType = PRODUCTTYPE_COMPACT_REMOVABLE;
        identity.FabricationNumber = QStringLiteral("00001234");
        Suite.Variables->ConnectedProduct->SetIdentity(identity);
    }
    static QByteArray LogText() { return FileBytes(LogPath()); }
    // Counts records, not lines. The log starts with a header line, so a header and one record,
    // each ending in a line end, give 2 - 1 = 1. A missing or empty file gives -1.
    static int LogLines() { return static_cast<int>(LogText().count('\n')) - 1; }
    // Opens the workflow on the scripted driver.
    bool Open() {
        // The fixture keeps a raw pointer after the workflow takes ownership, so tests can script
        // failures and read calls later. Configure runs before the workflow exists, so lock
        // states, Qp or failures set there are in place for Open's reads.
        auto driver = std::make_unique<TScriptedCalibDriver>();
        Driver = driver.get();
        Configure(*Driver);
        // "KTWave2" is the name written into each log record, as the success test's log check
        // shows.
        Workflow = std::make_unique<TCalibrationWorkflow>(Suite.Variables.get(), View, std::move(driver),
                                                          QStringLiteral("KTWave2"));
        return Workflow->Open();
    }
    // Prepares with the first reference, whose name then appears in the log record.
    void Prepare() { Workflow->Prepare(0, QStringLiteral("Qp 0.6 L110"), 1); }
    // The messages shown since the last call.
    std::string TakeMessages() { return ::TakeMessages(Suite.Ui.Events); }
    // The argument becomes a regular expression with a leading ^. A name followed by a space, such
    // as "SetFlowCoefficients ", picks one operation's calls together with their arguments.
    QStringList DriverCalls(const QString& starting) const { return Driver->Calls.filter(QRegularExpression("^" + starting)); }

    TScriptedSuite Suite;
    TRecordingCalibrationView View;
    // Does nothing by default. Tests replace it before Open to set the driver's starting state.
    std::function<void(TScriptedCalibDriver&)> Configure = [](TScriptedCalibDriver&) {};
    TScriptedCalibDriver* Driver = nullptr;
    std::unique_ptr<TCalibrationWorkflow> Workflow;
};

TEST_F(CalibrationWorkflowTest, CalibratesAtQpAndQiAsTheExampleSays) {
    ASSERT_TRUE(Open());
    // Opening shows the busy cursor, then the normal one, an empty unlock caption, the status, the
    // Qp read from the product, and the reference list.
    EXPECT_EQ(View.Events.join('\n'),
              "Hourglass\nCursor\nUnlock \nUpper\nReady Calibration started ...\nQp 600 L/h\n"
              "References Qp 0.6 L110|Qp 0.6 L130|Qp 0.6 V2 L130 (Qp 1.5 housing)|Qp 0.6 V2 L130 (Qp 1.5 housing)");
    View.Events.clear();
    Prepare();
    EXPECT_EQ(TakeMessages(), "Message Information|You can now perform the test at Qp");
    // Preparation replaces the product's periods 40,14,15,6 with the test periods 60,10,10,1 and
    // restarts the product to apply them.
    EXPECT_EQ(Driver->ProductPeriods, (TCalibProduct::TPeriods{60, 10, 10, 1}));
    EXPECT_EQ(DriverCalls("SetSamplingPeriods|Restart|SendAfterRestart"),
              (QStringList{"SetSamplingPeriods 60,10,10,1", "Restart", "SendAfterRestart"}));
    EXPECT_TRUE(View.Events.contains("Compute Test at Qp"));
    EXPECT_EQ(View.Events.last(), "Cursor");
    // The old periods are safe in the restore file.
    TCalibSaveFileRestore restore(RestorePath());
    // Before being overwritten, the product's own periods are saved with its serial, so a failed
    // calibration can put them back.
    ASSERT_TRUE(restore.Read());
    EXPECT_EQ(restore.NumSerie, "00001234");
    EXPECT_EQ((TCalibProduct::TPeriods{restore.FreqGexp, restore.FreqVSon, restore.FreqSignalAmpl, restore.FreqQus}),
              (TCalibProduct::TPeriods{40, 14, 15, 6}));

    const float k0 = Driver->ProductK;
    const float clq0 = Driver->ProductCLQ;
    // The K correction is the ratio of bench count to product count. With bench 1000 and product
    // 1010, the product reads 1% high, so K is multiplied by 1000/1010, about 0.9901.
    Workflow->Ok("1000", "1010", false);
    EXPECT_EQ(Suite.Ui.Events.first(), "ShowWait Configuring product ...|");
    EXPECT_EQ(TakeMessages(), "Message Information|You can now perform the test at Qi");
    EXPECT_EQ(Driver->ProductK, static_cast<float>(double(k0) * 1000 / 1010));
    EXPECT_EQ(Workflow->Step(), 1);
    EXPECT_TRUE(View.Events.contains("ClearCounts"));

    // At Qi the product counts 990 against 1000, an error of -1%. The CLQ correction is that error
    // divided by -2.31 (the logged value) times 2: -1 / -2.31 * 2 ≈ 0.8658, subtracted from CLQ.
    Workflow->Ok("1000", "990", true);
    EXPECT_EQ(TakeMessages(), "Message Information|Product calibrated");
    EXPECT_NEAR(Driver->ProductCLQ, clq0 - 0.8658, 1e-4);
    EXPECT_EQ(Driver->ProductCLQ, static_cast<float>(double(clq0) - (-1.0 / double(-2.31f) * 2)));
    EXPECT_EQ(Driver->ProductPeriods, (TCalibProduct::TPeriods{40, 14, 15, 6}));
    EXPECT_TRUE(Driver->Locked);
    EXPECT_TRUE(Driver->LockAfterCalibration);
    // The calls after the coefficient read are taken with their numeric arguments stripped. This
    // shows the end order: final coefficients, original periods, lock, restart.
    EXPECT_EQ(Driver->Calls.mid(Driver->Calls.indexOf("GetFlowCoefficients") + 4).join('|').remove(QRegularExpression(" [-0-9.e]+ [-0-9.e]+")),
              "SetFlowCoefficients final|SetSamplingPeriods final 40,14,15,6|Lock|Restart");
    EXPECT_EQ(View.Events.last(), "Close");
    EXPECT_FALSE(QFile::exists(RestorePath()));
    EXPECT_EQ(LogLines(), 1);
    EXPECT_TRUE(LogText().contains(";KTWave2;600;Qp 0.6 L110;21;40;14;15;6;120;1.25;0.5;-2.30999994277954;"));
    // A record ends with the four counts: the Qp pair, then the Qi pair.
    EXPECT_TRUE(LogText().endsWith(";1000;1010;1000;990\r\n"));
}

TEST_F(CalibrationWorkflowTest, RetriesWriteTheSameCoefficients) {
    ASSERT_TRUE(Open());
    Prepare();
    // A failed restart at Qp after K was written: OK again corrects the first K, not the written one.
    Driver->Failures["Restart"] = 1;
    Workflow->Ok("1000", "1010", false);
    EXPECT_EQ(Workflow->Step(), 0);
    Workflow->Ok("1000", "1010", false);
    EXPECT_EQ(Workflow->Step(), 1);
    const QStringList qpWrites = DriverCalls("SetFlowCoefficients ");
    ASSERT_EQ(qpWrites.size(), 2);
    EXPECT_EQ(qpWrites[0], qpWrites[1]);
    // A failed final write changes the members: OK again subtracts the correction once.
    Driver->Failures["SetFlowCoefficients final"] = 1;
    Workflow->Ok("1000", "990", false);
    EXPECT_TRUE(QFile::exists(RestorePath()));
    Workflow->Ok("1000", "990", false);
    const QStringList finalWrites = DriverCalls("SetFlowCoefficients final");
    ASSERT_EQ(finalWrites.size(), 2);
    EXPECT_EQ(finalWrites[0], finalWrites[1]);
    EXPECT_EQ(View.Events.last(), "Close");
}

TEST_F(CalibrationWorkflowTest, CountsThatAreNotWholeNumbersAboveZeroAreRefused) {
    ASSERT_TRUE(Open());
    Prepare();
    TakeMessages();
    // The driver call count is recorded so the test can show that every refusal happens before any
    // call reaches the product.
    const int calls = static_cast<int>(Driver->Calls.size());
    // In each pair one count is empty, zero in any number of digits, negative, not a number,
    // fractional, space-padded, or larger than a 32-bit int can hold.
    for (const auto& [bench, product] : std::vector<std::pair<QString, QString>>{
             {"", "10"}, {"0", "10"}, {"00", "10"}, {"-5", "10"}, {"abc", "10"}, {"10", "1.5"}, {"10", " 7"},
             {"10", "99999999999"}, {"1000", "00"}}) {
        Workflow->Ok(bench, product, false);
        EXPECT_EQ(TakeMessages(), "Message Error|Please enter values") << bench.toStdString() << "/" << product.toStdString();
        EXPECT_EQ(View.Events.last(), "Focus editProduct");
    }
    EXPECT_EQ(Driver->Calls.size(), calls);
    EXPECT_EQ(Workflow->Step(), 0);
}

TEST_F(CalibrationWorkflowTest, AFailedFinalPeriodWriteStopsBeforeLockRestartAndLog) {
    ASSERT_TRUE(Open());
    Prepare();
    Workflow->Ok("1000", "1010", false);
    TakeMessages();
    // The period write-back at the end fails once. Calls are cleared so the lock and restart
    // checks only see the Qi OK's calls.
    Driver->Failures["SetSamplingPeriods final"] = 1;
    Driver->Calls.clear();
    Workflow->Ok("1000", "990", true);
    EXPECT_EQ(TakeMessages(), CommunicationError);
    EXPECT_FALSE(Driver->Calls.contains("Lock"));
    EXPECT_FALSE(Driver->Calls.contains("Restart"));
    EXPECT_FALSE(Driver->Locked);
    EXPECT_EQ(LogLines(), 0);
    EXPECT_TRUE(QFile::exists(RestorePath()));
    EXPECT_NE(View.Events.last(), "Close");
}

// One failure of the calibration: the operation that fails in a phase, the
// message, and what follows.
struct FailureRow {
    const char* name;
    const char* phase;      // "Open", "Unlock", "Prepare", "Qp" or "Qi"
    const char* operation;  // fails once
    const char* message;
    bool periodsWrittenBack;  // the saved periods written back after the failure
    // Whether the restore file still exists after the failure.
    bool restoreFileAfter;
    // An operation whose next call fails after one that succeeds; and the
    // calibration then prepared again and run to its end.
    const char* thenFails = nullptr;
};

// Lets gtest name a failing parameter by its row name instead of dumping the struct's bytes.
void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

class CalibrationFailureRows : public CalibrationWorkflowTest, public ::testing::WithParamInterface<FailureRow> {};

// Runs the phases in order up to the row's phase, each one normally, and arms the failure just
// before the tested step. Only that step's message, period writes, restore file, log and window
// state are checked.
TEST_P(CalibrationFailureRows, ShowTheMessageAndLeaveTheWindowInItsState) {
    const FailureRow& row = GetParam();
    const QString phase = row.phase;
    // A locked flow meter leaves Open with an unlock to do, so the Unlock step has something to
    // refuse.
    if (phase == "Unlock") Configure = [](TScriptedCalibDriver& d) { d.ProductLock = CalibFlowmeterLocked; };
    // An Open failure may leave no usable workflow, so only its message is checked.
    if (phase == "Open") {
        Configure = [&row](TScriptedCalibDriver& d) { d.Failures[row.operation] = 1; };
        Open();
        EXPECT_EQ(TakeMessages(), row.message);
        return;
    }
    ASSERT_TRUE(Open());
    const QStringList phases{"Unlock", "Prepare", "Qp", "Qi"};
    for (const QString& step : phases) {
        if (step == phase) Driver->Failures[row.operation] = 1;
        // Setting both a success and a failure lets the next call of thenFails succeed and the one
        // after fail. In the prepare-again row, the test periods are written, Restart fails, and
        // the write-back of the saved periods then fails, giving two messages.
        if (step == phase && row.thenFails != nullptr) {
            Driver->Successes[row.thenFails] = 1;
            Driver->Failures[row.thenFails] = 1;
        }
        if (step == phase) TakeMessages();
        // Period writes are counted before the step so that only the step's own writes are
        // compared.
        const int written = static_cast<int>(DriverCalls("SetSamplingPeriods").size());
        // Unlock is performed only when it is the phase under test, because in other rows the
        // product is already unlocked.
        if (step == "Unlock" && phase == "Unlock") Workflow->Unlock();
        if (step == "Prepare") Prepare();
        if (step == "Qp") Workflow->Ok("1000", "1010", false);
        if (step == "Qi") Workflow->Ok("1000", "990", true);
        if (step != phase) continue;
        EXPECT_EQ(TakeMessages(), row.message);
        const QStringList writes = DriverCalls("SetSamplingPeriods").mid(written);
        // periodsWrittenBack means the step's last period write carried the saved 40,14,15,6.
        EXPECT_EQ(!writes.isEmpty() && writes.last() == "SetSamplingPeriods 40,14,15,6", row.periodsWrittenBack)
            << writes.join('|').toStdString();
        EXPECT_EQ(QFile::exists(RestorePath()), row.restoreFileAfter);
        EXPECT_EQ(LogLines(), 0);
        EXPECT_NE(View.Events.last(), "Close");
        if (row.thenFails == nullptr) return;
        // The product kept the test periods; the file keeps its own, and the
        // end of the calibration writes them back.
        Prepare();
        TCalibSaveFileRestore restore(RestorePath());
        ASSERT_TRUE(restore.Read());
        EXPECT_EQ((std::array{restore.FreqGexp, restore.FreqVSon, restore.FreqSignalAmpl, restore.FreqQus}),
                  (std::array{40, 14, 15, 6}));
        Workflow->Ok("1000", "1010", false);
        Workflow->Ok("1000", "990", true);
        EXPECT_EQ(DriverCalls("SetSamplingPeriods final"), QStringList{"SetSamplingPeriods final 40,14,15,6"});
        EXPECT_EQ(Driver->ProductPeriods, (TCalibProduct::TPeriods{40, 14, 15, 6}));
        EXPECT_EQ(View.Events.last(), "Close");
        return;
    }
}

// Failures before the restore file is written leave no file. ReadOffset fails after the file is
// written and before any product write, so the file stays but nothing is written back.
INSTANTIATE_TEST_SUITE_P(
    FailureTable, CalibrationFailureRows,
    ::testing::Values(
        FailureRow{"ReadLockState", "Open", "GetLockState", "Message Error|Communication error", false, false},
        FailureRow{"ReadQp", "Open", "GetQp",
                   "Message Error|Communication error\nUnable to read DeviceSpecific area", false, false},
        FailureRow{"UnlockRefused", "Unlock", "Unlock", "Message Error|Communication error", false, false},
        FailureRow{"ReadPeriods", "Prepare", "GetSamplingPeriods", "Message Error|Communication error", false, false},
        FailureRow{"ReadOffset", "Prepare", "GetFlowOffset", "Message Error|Communication error", false, true},
        FailureRow{"WriteTestPeriods", "Prepare", "SetSamplingPeriods", "Message Error|Communication error", true, true},
        FailureRow{"RestartAtPreparation", "Prepare", "Restart", "Message Error|Error resetting product.", true, true},
        FailureRow{"RestartAndRestoreAtPreparationThenPreparedAgain", "Prepare", "Restart",
                   "Message Error|Error resetting product.\nMessage Error|Communication error", true, true,
                   "SetSamplingPeriods"},
        FailureRow{"PostRestartCommand", "Prepare", "SendAfterRestart", "Message Error|Communication error", true, true},
        FailureRow{"ReadCoefficients", "Qp", "GetFlowCoefficients", "Message Error|Communication error", false, true},
        FailureRow{"WriteCoefficients", "Qp", "SetFlowCoefficients", "Message Error|Communication error", false, true},
        FailureRow{"RestartAtQp", "Qp", "Restart", "Message Error|Communication error", true, true},
        FailureRow{"PostRestartAtQp", "Qp", "SendAfterRestart", "Message Error|Communication error", true, true},
        FailureRow{"FinalCoefficients", "Qi", "SetFlowCoefficients final", "Message Error|Communication error", true, true},
        FailureRow{"LockRefused", "Qi", "Lock", "Message Error|Communication error", false, true},
        FailureRow{"FinalRestart", "Qi", "Restart", "Message Error|Error resetting product.", false, true}));

// A Qp with no reference table still opens, but the preparation is disabled.
TEST_F(CalibrationWorkflowTest, QpOutsideTheTableDisablesThePreparation) {
    Configure = [](TScriptedCalibDriver& d) { d.ProductQp = 1000; };
    ASSERT_TRUE(Open());
    EXPECT_EQ(TakeMessages(), "Message Error|This Qp is not managed by this software");
    EXPECT_EQ(View.Events.last(), "Calibration 0");
}

TEST_F(CalibrationWorkflowTest, LockStatesShowTheirStatusAndUnlockCaption) {
    struct Case {
        TCalibLockState state;
        QStringList events;
    };
    const Case cases[] = {
        {CalibCommunicationError, {"Busy Communication error", "Unlock "}},
        {CalibCalculatorLocked,
         {"Busy Error : Calculator is locked\n (Unlock the product manually) ", "Unlock Check unlock\n calculator"}},
        {CalibFlowmeterLocked, {"Busy Error : Flowmeter is locked", "Unlock Unlock\n flowmeter"}},
    };
    for (const Case& c : cases) {
        View.Events.clear();
        Configure = [&c](TScriptedCalibDriver& d) { d.ProductLock = c.state; };
        ASSERT_TRUE(Open());
        // The first two events are the busy and normal cursors, so they are skipped.
        EXPECT_EQ(View.Events.mid(2), c.events) << c.state;
    }
    // A flow meter still locked after one unlock attempt.
    Driver->ProductLock = CalibFlowmeterLocked;
    View.Events.clear();
    Workflow->ReadProduct(false);
    EXPECT_EQ(View.Events.mid(2), (QStringList{"Busy Error : Flowmeter is locked\n (Shortcut flowmeter) ",
                                               "Unlock Check unlock\n flowmeter"}));
}

TEST_F(CalibrationWorkflowTest, RestoreFileOfThisProductIsOfferedAtOpening) {
    struct Case {
        const char* name;
        int answer;
        TCalibProduct::TPeriods periods;  // in the product afterwards
        bool restarted;
    };
    // Yes writes the file's periods to the product and restarts it. No leaves the product's
    // periods alone. In both cases the file is deleted.
    for (const Case& c : {Case{"Yes", mrYes, {41, 11, 12, 2}, true}, Case{"No", mrNo, {40, 14, 15, 6}, false}}) {
        SCOPED_TRACE(c.name);
        WriteRestoreFile("00001234", {41, 11, 12, 2});
        Suite.Ui.Answers = {c.answer};
        ASSERT_TRUE(Open());
        EXPECT_EQ(TakeMessages(),
                  "Message Warning|The calibration of product n° 00001234  failed. Do you want to reinitialize ?\n "
                  "(Be careful, the initialization of this product will be not possible later)");
        EXPECT_EQ(Driver->ProductPeriods, c.periods);
        EXPECT_EQ(Driver->Calls.contains("Restart"), c.restarted);
        // The settings are read before they are written.
        EXPECT_EQ(Driver->Calls.first(), "GetLockState");
        EXPECT_FALSE(QFile::exists(RestorePath()));
    }
}

TEST_F(CalibrationWorkflowTest, RestoreFailuresKeepTheWindowClosedAndTheFile) {
    for (const auto& [operation, message] : {std::pair{"SetSamplingPeriods", "Message Error|Communication error"},
                                             std::pair{"Restart", "Message Error|Error resetting product."}}) {
        WriteRestoreFile("00001234", {41, 11, 12, 2});
        Suite.Ui.Answers = {mrYes};
        Configure = [operation = QString(operation)](TScriptedCalibDriver& d) { d.Failures[operation] = 1; };
        EXPECT_FALSE(Open());
        const std::string messages = TakeMessages();
        // Only the last message line is compared, since the restore question comes first.
        EXPECT_EQ(messages.substr(messages.rfind('\n') + 1), message);
        EXPECT_EQ(View.Events.last(), "Cursor");
        EXPECT_TRUE(QFile::exists(RestorePath()));
    }
}

TEST_F(CalibrationWorkflowTest, RestoreFileOfAnotherProductIsRefusedAndKept) {
    WriteRestoreFile("00009999", {41, 11, 12, 2});
    QFile file(RestorePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_FALSE(Open());
    EXPECT_EQ(TakeMessages(), "Message Error|The restore file holds the values of product n° 00009999 : connect that "
                              "product to restore them.\n (File : " + RestorePath().toStdString() + ")");
    // filter matches any call containing "Set", so no write of any kind may have reached the
    // product.
    EXPECT_FALSE(Driver->Calls.filter("Set").size());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// A restore file without its periods, or with a period the product cannot
// hold, restores nothing; each is moved aside under a name of its own, named
// in the message.
TEST_F(CalibrationWorkflowTest, UnreadableRestoreFileIsMovedAsideAndRestoresNothing) {
    // The first file has no [Frequence] section. The second has a FreqGexp of 99999, which the
    // product cannot hold.
    const QByteArray files[] = {
        "[Product]\r\nNumSerie=00001234\r\n",
        "[Product]\r\nNumSerie=00001234\r\n[Frequence]\r\nFreqGexp=99999\r\nFreqVSon=14\r\n"
        "FreqSignalAmpl=15\r\nFreqQus=6\r\n",
    };
    // The first file still occupies ".bad" when the second is moved, so the second gets ".bad2".
    const QString aside[] = {RestorePath() + ".bad", RestorePath() + ".bad2"};
    for (int i = 0; i < 2; ++i) {
        QFile file(RestorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(files[i]);
        file.close();
        EXPECT_TRUE(Open());
        EXPECT_EQ(TakeMessages(),
                  "Message Error|The restore file is unreadable and was moved aside : " + aside[i].toStdString());
        EXPECT_FALSE(QFile::exists(RestorePath()));
        EXPECT_TRUE(DriverCalls("SetSamplingPeriods").isEmpty());
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(FileBytes(aside[i]), files[i]);
}

// Cancelling after the Qp test asks the restore question. On Yes, the original periods return, the
// file is deleted and the window closes.
TEST_F(CalibrationWorkflowTest, ClosingAfterPreparationAsksTheRestoreQuestion) {
    ASSERT_TRUE(Open());
    Prepare();
    Workflow->Ok("1000", "1010", false);
    TakeMessages();
    Suite.Ui.Answers = {mrYes};
    Workflow->Cancel();
    EXPECT_EQ(TakeMessages().rfind("Message Warning|The calibration of product n° 00001234", 0), 0u);
    EXPECT_EQ(Driver->ProductPeriods, (TCalibProduct::TPeriods{40, 14, 15, 6}));
    EXPECT_FALSE(QFile::exists(RestorePath()));
    EXPECT_EQ(View.Events.last(), "Close");
}

TEST_F(CalibrationWorkflowTest, AFailedRestoreFileWriteStopsThePreparation) {
    ASSERT_TRUE(Open());
    // A directory at the restore path makes the file write fail. It is removed right after so
    // later tests can write there.
    ASSERT_TRUE(QDir().mkdir(RestorePath()));
    Prepare();
    QDir().rmdir(RestorePath());
    EXPECT_EQ(TakeMessages(), "Message Error|The restore file cannot be written : " + RestorePath().toStdString());
    // The failed save stops before the offset read and before any period write or restart.
    EXPECT_TRUE(DriverCalls("SetSamplingPeriods|Restart|GetFlowOffset").isEmpty());
}

TEST_F(CalibrationWorkflowTest, ALogThatCannotBeOpenedKeepsTheWindowClosed) {
    // A directory at the log path stops the log from opening, and Open then returns false.
    ASSERT_TRUE(QDir().mkdir(LogPath()));
    EXPECT_FALSE(Open());
    QDir().rmdir(LogPath());
    EXPECT_EQ(TakeMessages(), "Message Error|The calibration log cannot be opened : " + LogPath().toStdString());
}

}  // namespace
