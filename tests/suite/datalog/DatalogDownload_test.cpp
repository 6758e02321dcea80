// The download workflow without a window: ranges, the fetch's refusals and
// the ends of a download, over the scripted control.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "configuration_suite/datalog/DatalogDownload.h"
#include "tests/suite/datalog/DatalogScriptedControl.h"

namespace {

// Each expected range lists oldest index, newest index and count, as the cases read, in a ring of
// 1008. Full at write index 5 gives {5, 4, 1008}: the oldest record sits at the write index and
// the newest just before it. With 5 records at write index 0 the records wrap back, giving 1008 −
// 5 = 1003 to 1007. A record number of 5000 still counts only 1008.
TEST(DatalogRangeTest, TheNewestRecordsOldestFirstInEveryStateOfTheRing) {
    struct Case {
        const char* name;
        bool all;
        int recordNumber;
        int writeIndex;
        TDatalogRange range;
    };
    const Case cases[] = {
        {"not full, all", true, 12, 12, {0, 11, 12}},
        {"not full, newest", false, 12, 12, {11, 11, 1}},
        {"full, all", true, 1008, 5, {5, 4, 1008}},
        {"full, newest", false, 1008, 5, {4, 4, 1}},
        {"full at write index 0, all", true, 1008, 0, {0, 1007, 1008}},
        {"more than the ring holds", true, 5000, 300, {300, 299, 1008}},
        {"write index 0, newest", false, 1008, 0, {1007, 1007, 1}},
        {"5 records at write index 0, all", true, 5, 0, {1003, 1007, 5}},
        {"5 records at write index 0, newest", false, 5, 0, {1007, 1007, 1}},
    };
    // SCOPED_TRACE puts the case name on any failing expectation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatalogRange(c.all, c.recordNumber, c.writeIndex), c.range);
    }
}

// Ring sets the suite variables that the download reads as record count and write index.
class DatalogDownloadTest : public ::testing::Test {
protected:
    void Ring(int recordNumber, int writeIndex) {
        Suite.Set("Datalog_Number", VARIANT::I4(recordNumber));
        Suite.Set("Datalog_Index", VARIANT::I4(writeIndex));
    }

    TDatalogSuite Suite;
    TDatalogDownload Download{Suite.Variables.get()};
};

// DownloadCount starts at 7 so the test can show that FetchRange replaces it with the ring's
// count. The recorded calls show that both areas are read again.
TEST_F(DatalogDownloadTest, AFetchTakesItsRangeFromAFreshReadOfTheRing) {
    Ring(1008, 5);
    Download.DownloadCount = 7;
    const std::optional<TDatalogRange> range = Download.FetchRange(true);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(*range, (TDatalogRange{5, 4, 1008}));
    EXPECT_EQ(Download.DownloadCount, 1008);
    EXPECT_EQ(Suite.Control.Calls().filter(QStringLiteral("ReadArea")),
              (QStringList{QStringLiteral("ReadArea 0 Variable"), QStringLiteral("ReadArea 0 Settable")}));
}

// An empty ring is refused with a message before any DATALOG call is sent.
TEST_F(DatalogDownloadTest, AnEmptyRingIsRefusedBeforeAnyDownload) {
    Ring(0, 0);
    EXPECT_FALSE(Download.FetchRange(true).has_value());
    EXPECT_EQ(Suite.Messages(), QStringList{kErrorBox.arg(QStringLiteral("Nothing to download"))});
    EXPECT_TRUE(Suite.Control.DatalogCalls.isEmpty());
}

// ReadDatalogInfo first stores write index 5. The ring then moves to 6, and a failing read of
// either area must leave 5 in place, hide the wait display and leave no override cursor.
TEST_F(DatalogDownloadTest, AFailedReadOfTheRingStopsTheFetchAndKeepsTheEarlierState) {
    Ring(1008, 5);
    ASSERT_TRUE(Download.ReadDatalogInfo());
    Ring(1008, 6);
    for (const char* area : {"Variable", "Settable"}) {
        SCOPED_TRACE(area);
        Suite.Ui.Events.clear();
        {
            std::lock_guard lock(Suite.Control.Mutex());
            Suite.Control.Script().ReadStatus = {{QString::fromLatin1(area), READSTATUS_COMM_ERROR}};
        }
        EXPECT_FALSE(Download.FetchRange(false).has_value());
        EXPECT_EQ(Suite.Ui.Events,
                  (QStringList{QStringLiteral("HideWait"),
                               QStringLiteral("Message ") +
                                   kErrorBox.arg(QStringLiteral("Communication error\nUnable to read %1 area").arg(
                                       QString::fromLatin1(area)))}));
        EXPECT_EQ(Download.WriteIndex, 5);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// Status 1923 ends Done and 2000 ends Failed. After Abort, 2000 shows a different message and 1923
// becomes Aborted. Only the Done end sends SetConfig.
TEST_F(DatalogDownloadTest, TheEndOfADownloadByItsStatusAndTheAbort) {
    struct Case {
        const char* name;
        bool abort;
        int status;
        TDatalogDownload::TEnd end;
        QStringList messages;
        QStringList calls;
    };
    // The selection is larger than 32 bits, and the check after the loop requires SelectionMask to
    // keep the whole value.
    Suite.Set("Datalog_Selection", VARIANT::Str(ToBstr(QStringLiteral("4294967333"))));
    const Case cases[] = {
        {"done", false, 1923, TDatalogDownload::TEnd::Done, {}, {QStringLiteral("DATALOG_SetConfig 37")}},
        {"failed", false, 2000, TDatalogDownload::TEnd::Failed, {kErrorBox.arg(QStringLiteral("Communication error"))}, {}},
        {"failed after abort", true, 2000, TDatalogDownload::TEnd::Failed,
         {kErrorBox.arg(QStringLiteral("Communication interrupted"))}, {QStringLiteral("DATALOG_AbortDownload")}},
        {"done after abort", true, 1923, TDatalogDownload::TEnd::Aborted, {}, {QStringLiteral("DATALOG_AbortDownload")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events and calls are cleared for each case so that the expected lists hold only that
        // case's Start and Finish.
        Suite.Ui.Events.clear();
        Suite.Control.DatalogCalls.clear();
        ASSERT_TRUE(Download.Start(0, 11));
        if (c.abort) Download.Abort();
        EXPECT_EQ(Download.Finish(c.status), c.end);
        EXPECT_EQ(Suite.Messages(), c.messages);
        EXPECT_EQ(Suite.Control.DatalogCalls, QStringList{QStringLiteral("DATALOG_Download 0 11")} + c.calls);
    }
    EXPECT_EQ(Download.SelectionMask, 4294967333LL);
}

// The Settable read fails inside Finish. Even with the status 1923 that otherwise completes, the
// end is Failed and no SetConfig is sent.
TEST_F(DatalogDownloadTest, AFailedSelectionReadShowsNoRecords) {
    ASSERT_TRUE(Download.Start(0, 0));
    {
        std::lock_guard lock(Suite.Control.Mutex());
        Suite.Control.Script().ReadStatus = {{QStringLiteral("Settable"), READSTATUS_COMM_ERROR}};
    }
    EXPECT_EQ(Download.Finish(1923), TDatalogDownload::TEnd::Failed);
    EXPECT_EQ(Suite.Messages(), QStringList{kErrorBox.arg(QStringLiteral("Communication error"))});
    EXPECT_FALSE(Suite.Control.DatalogCalls.join(QLatin1Char(' ')).contains(QStringLiteral("SetConfig")));
}

// A control that has not started refuses Start with a message. Progress is a percentage of
// DownloadCount: 504 of 1008 gives 50. A count of 0 gives 0.
TEST_F(DatalogDownloadTest, TheRefusedStartAndTheProgress) {
    Suite.Control.Started = false;
    EXPECT_FALSE(Download.Start(0, 11));
    EXPECT_EQ(Suite.Messages(), QStringList{kErrorBox.arg(QStringLiteral("Download cannot be initialized. Internal error"))});
    Download.DownloadCount = 1008;
    EXPECT_EQ(Download.Progress(504), 50);
    EXPECT_EQ(Download.Progress(1008), 100);
    Download.DownloadCount = 0;
    EXPECT_EQ(Download.Progress(3), 0);
}

}  // namespace
