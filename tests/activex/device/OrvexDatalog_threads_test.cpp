// The download thread against the host's calls: disconnection and a new
// download while one runs, and downloads back to back.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "activex/device/Orvex.h"
#include "tests/activex/device/ProductRig.h"

namespace {

using ovtest::ProductRig;

void awaitReads(const ProductRig& rig, size_t count) {
    while (rig.eepromReads().size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
