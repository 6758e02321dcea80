// The download thread against the host's calls: disconnection, a close of the
// port and a new download while one runs, and downloads back to back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "activex/device/Orvex.h"
#include "tests/activex/device/ProductRig.h"

namespace {

using ovtest::ProductRig;

// Until the meter heard `count` EEPROM reads or the download ended.
void awaitReads(ProductRig& rig, size_t count) {
    while (rig.eepromReads().size() < count && rig.orvex.DATALOG_DownloadStatus() <= DataLogRingRecords)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(OrvexDatalogThreadsTest, DisconnectReturnsOnceTheDownloadEnded) {
    ProductRig rig;
    ASSERT_TRUE(rig.orvex.DATALOG_Download(0, 1007));
    awaitReads(rig, 3);
    EXPECT_TRUE(rig.orvex.Disconnect());
    EXPECT_EQ(rig.orvex.DATALOG_DownloadStatus(), 2000);
    EXPECT_FALSE(rig.orvex.LockModel().DownloadThreadHeld);
    EXPECT_EQ(rig.orvex.DATALOG_GetRecordValue(0, 7), TVariant::I4(0));
    // Nothing reads after the return.
    const size_t reads = rig.eepromReads().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.eepromReads().size(), reads);
    EXPECT_LT(reads, 268u);
}

TEST(OrvexDatalogThreadsTest, AClosingPortIsServedAtTheNextChunk) {
    ProductRig rig(2400, true);
    // Records 0..39: 11 chunks of at most 98 bytes, each about half a second on the line.
    ASSERT_TRUE(rig.orvex.DATALOG_Download(0, 39));
    awaitReads(rig, 2);
    ASSERT_LE(rig.orvex.DATALOG_DownloadStatus(), DataLogRingRecords);
    const size_t before = rig.eepromReads().size();
    EXPECT_TRUE(rig.orvex.TerminateDirectConnection());
    const size_t atClose = rig.eepromReads().size();
    // The chunk on the line, and one begun as the close came.
    EXPECT_LE(atClose - before, 2u);
    // The next chunk finds the port closed.
    EXPECT_EQ(rig.awaitEnd().back(), 2000);
    EXPECT_EQ(rig.eepromReads().size(), atClose);
}

TEST(OrvexDatalogThreadsTest, ANewDownloadAbortsTheRunningOneAndDownloadsRunBackToBack) {
    ProductRig rig;
    ASSERT_TRUE(rig.orvex.DATALOG_Download(0, 1007));
    awaitReads(rig, 3);
    // Records 100..109 start at 0x1100 + 2600 = 0x1B28.
    ASSERT_TRUE(rig.orvex.DATALOG_Download(100, 109));
    EXPECT_EQ(rig.awaitEnd().back(), 1923);
    EXPECT_LT(rig.eepromReads().size(), 268u);
    EXPECT_EQ(rig.orvex.DATALOG_GetRecordValue(0, 7), TVariant::I4(sim::datalogErrorWord(100)));
    EXPECT_EQ(rig.orvex.DATALOG_GetRecordValue(10, 7), TVariant::I4(0));

    for (int32_t from : {7, 200}) {
        ASSERT_TRUE(rig.orvex.DATALOG_Download(from, from + 4));
        EXPECT_EQ(rig.awaitEnd().back(), 1923);
        EXPECT_EQ(rig.orvex.DATALOG_GetRecordValue(4, 7), TVariant::I4(sim::datalogErrorWord(from + 4)));
    }
}

TEST(OrvexDatalogThreadsTest, DestructionWhileADownloadRuns) {
    ProductRig rig;
    rig.orvex.TerminateDirectConnection();
    auto orvex = std::make_unique<TOrvex>();
    orvex->SetMapFolder(OV_SAMPLE_PRODUCTS_DIR);
    ASSERT_EQ(orvex->CreateDirectConnection(ovtest::kRigSpeed, ovtest::kRigPort), DIRECTCONNECTION_OK);
    ASSERT_EQ(orvex->Connect(254), CONNECT_OK);
    ASSERT_TRUE(orvex->DATALOG_Download(0, 1007));
    awaitReads(rig, 2);
    orvex.reset();
    const size_t reads = rig.eepromReads().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.eepromReads().size(), reads);
}

TEST(OrvexDatalogThreadsTest, HostCallsBetweenChunks) {
    ProductRig rig;
    ASSERT_TRUE(rig.orvex.DATALOG_Download(0, 1007));
    std::thread host([&] {
        while (rig.orvex.DATALOG_DownloadStatus() <= 1008) {
            rig.orvex.DATALOG_GetRecordValue(0, 1);
            rig.orvex.DATALOG_SetConfig(DATALOG_POWER);
            rig.orvex.ReadArea(MEM_EEPROM, "Settable");
        }
    });
    host.join();
    EXPECT_EQ(rig.orvex.DATALOG_DownloadStatus(), 1923);
    rig.orvex.DATALOG_SetConfig(sim::kDatalogSelection);
    EXPECT_EQ(rig.orvex.DATALOG_GetRecordValue(1007, 1), TVariant::R4(sim::datalogPower(1007)));
}

}  // namespace
