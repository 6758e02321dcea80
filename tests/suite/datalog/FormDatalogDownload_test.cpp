// The download window over the scripted control: only Abort acts while a
// download runs, a close waits for its end, and the error column's double click.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QRadioButton>
#include <QToolButton>

#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "tests/suite/datalog/DatalogScriptedControl.h"

namespace {

class FormDatalogDownloadTest : public ::testing::Test {
protected:
    FormDatalogDownloadTest() {
        Suite.Set("Datalog_Number", VARIANT::I4(2));
        Suite.Set("Datalog_Index", VARIANT::I4(2));
        Suite.Set("Datalog_Period", VARIANT::I4(15));
        Suite.Set("Datalog_Selection", VARIANT::Str(ToBstr(QStringLiteral("1"))));
        Suite.Control.Records = {{VARIANT::R4(1.5f), {}, {}, {}, {}, {}, VARIANT::I4(0x41)},
                                 {VARIANT::R4(2.5f), {}, {}, {}, {}, {}, VARIANT::I4(0)}};
    }
    QWidget* Child(const char* name) const { return Form.findChild<QWidget*>(QString::fromLatin1(name)); }

    TDatalogSuite Suite;
    TFormDatalogDownload Form{nullptr, Suite.Variables.get()};
};

TEST_F(FormDatalogDownloadTest, WhileADownloadRunsOnlyAbortActsAndACloseWaitsForItsEnd) {
    QSignalSpy closed(&Form, &QDialog::finished);
    Suite.Control.Statuses = {0, 1, 2, 1923};
    QStringList during;
    Suite.Control.OnStatus = [&](int32_t status) {
        if (status != 2 || !during.isEmpty()) return;
        for (const char* name : {"btFetch", "AdvToolButton1", "rbFetchAll", "rbFetchNewest", "btCancel", "btSaveCSV",
                                 "btSaveXLS", "btSaveHTML", "btPrint", "btAbort"})
            if (Child(name)->isEnabled() && !Child(name)->isHidden()) during.append(QString::fromLatin1(name));
        Form.reject();
        during.append(QStringLiteral("closed %1").arg(closed.count()));
    };
    static_cast<QToolButton*>(Child("btFetch"))->click();
    EXPECT_EQ(during, (QStringList{QStringLiteral("btAbort"), QStringLiteral("closed 0")}));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Form.Grid.Model()->rowCount(), 1);
    EXPECT_TRUE(Child("btAbort")->isHidden());
    EXPECT_TRUE(Child("btFetch")->isEnabled());
}

// The shutdown on a signal quits every message loop, the download's polling
// one too: the download still running is aborted and its end waited for, the
// grid keeps the records shown before and nothing reads as done.
TEST_F(FormDatalogDownloadTest, AQuitFromOutsideDuringAFetchAbortsItAndKeepsTheGrid) {
    Suite.Control.Statuses = {1923};
    static_cast<QRadioButton*>(Child("rbFetchAll"))->click();
    static_cast<QToolButton*>(Child("btFetch"))->click();
    const int rows = Form.Grid.Model()->rowCount();
    const QVariant firstValue = Form.Grid.Model()->index(0, 1).data();
    ASSERT_GT(rows, 0);

    // An incomplete store that a grid built after the quit would show.
    Suite.Control.Records = {{VARIANT::R4(9.5f), {}, {}, {}, {}, {}, VARIANT::I4(0)}};
    Suite.Control.DatalogCalls.clear();
    Suite.Control.Statuses = {0, 1, 2, 3, 4, TDatalogDownload::StatusFailed};
    Suite.Control.OnStatus = [](int32_t status) {
        if (status == 1) QCoreApplication::exit(0);
    };
    Suite.Ui.Events.clear();
    static_cast<QToolButton*>(Child("btFetch"))->click();

    EXPECT_EQ(Suite.Control.DatalogCalls, (QStringList{QStringLiteral("DATALOG_Download 0 1"),
                                                       QStringLiteral("DATALOG_AbortDownload")}));
    EXPECT_EQ(Suite.Control.Statuses.front(), TDatalogDownload::StatusFailed);
    EXPECT_EQ(Form.Grid.Model()->rowCount(), rows);
    EXPECT_EQ(Form.Grid.Model()->index(0, 1).data(), firstValue);
    // One record of two read when the loop ended.
    EXPECT_EQ(Child("progressDownload")->property("value").toInt(), 50);
    EXPECT_EQ(Child("lblCurrent")->property("text").toString(), QStringLiteral("1"));
    EXPECT_TRUE(Child("btAbort")->isHidden());
    EXPECT_TRUE(Child("btFetch")->isEnabled());
}

TEST_F(FormDatalogDownloadTest, TheErrorColumnsDoubleClickShowsTheRecordsFaults) {
    Suite.Control.Statuses = {1923};
    static_cast<QRadioButton*>(Child("rbFetchAll"))->click();
    static_cast<QToolButton*>(Child("btFetch"))->click();
    ASSERT_EQ(Suite.Control.DatalogCalls.first(), QStringLiteral("DATALOG_Download 0 1"));
    const int errors = Form.Grid.ErrorsColumn();
    Suite.Ui.Events.clear();
    Form.gridRecordsDblClickCell(0, errors - 1);
    Form.gridRecordsDblClickCell(0, errors);
    Form.gridRecordsDblClickCell(1, errors);
    EXPECT_EQ(Suite.Messages(), (QStringList{kErrorBox.arg(QStringLiteral("Inlet temp acquisition<BR>Flow value")),
                                             kInfoBox.arg(QStringLiteral("No error"))}));
}

}  // namespace
