// Two host threads on one control: the second reaches it through the global
// interface table and reads the identity, the last answer's header and an
// area while the first reads another area (whose answers replace the header);
// the data-log status and abort while another call holds the device object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "activex/GlobalInterfaceTable.h"
#include "tests/activex/ControlBench.h"

TEST(OrvexXThreadsTest, ASecondThreadWorksThroughTheGlobalInterfaceTable) {
    sim::ProductMeterConfig config = sim::sampleProduct(ovtest::kSampleProducts, "COMPACT_19-45");
    config.fabricationNumber = 0x24681357;
    ovtest::ControlBench bench(config);
    ASSERT_EQ(bench.Connect(), CONNECT_OK);
    TGlobalInterfaceTable& table = TGlobalInterfaceTable::Instance();
    uint32_t cookie = 0;
    ASSERT_EQ(table.RegisterInterfaceInGlobal(static_cast<IOrvexX*>(bench.control), IID_IOrvexX, &cookie), S_OK);

    constexpr int kRounds = 5;
    std::thread second([&table, cookie] {
        void* fetched = nullptr;
        ASSERT_EQ(table.GetInterfaceFromGlobal(cookie, IID_IOrvexX, &fetched), S_OK);
        auto* control = static_cast<IOrvexX*>(fetched);
        for (int i = 0; i < kRounds; ++i) {
            BSTR fabrication;
            TReadStatus read{};
            EXPECT_EQ(control->get_Connect_FabricationNumber(&fabrication), S_OK);
            EXPECT_EQ(fabrication.text(), u"24681357");
            BSTR device;
            EXPECT_EQ(control->get_HEADER_DeviceID(&device), S_OK);
            EXPECT_EQ(device.text(), u"12345678");
            EXPECT_EQ(control->ReadArea(MEM_RAM, u"DeviceSpecific", &read), S_OK);
            EXPECT_EQ(read, READSTATUS_OK);
        }
        control->Release();
    });
    for (int i = 0; i < kRounds; ++i) {
        TReadStatus read{};
        EXPECT_EQ(bench.control->ReadArea(MEM_EEPROM, u"Settable", &read), S_OK);
        EXPECT_EQ(read, READSTATUS_OK);
    }
    second.join();
    EXPECT_EQ(table.RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(table.RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
}

// The download's status and abort answer while another call holds the device
// object: here a board command waiting for the busy interface product.
TEST(OrvexXThreadsTest, DownloadStatusAndAbortTakeNoCallLock) {
    sim::ProductMeterConfig config = sim::sampleProduct(ovtest::kSampleProducts, "INTERFACE_20-10");
    config.boardBusyMs = 2000;
    ovtest::ControlBench bench(config);
    ASSERT_EQ(bench.Connect(), CONNECT_OK);
    std::atomic<bool> finished{false};
    VARIANT_BOOL sent = 0;
    std::thread board([&] {
        EXPECT_EQ(bench.control->INTF_StandAlone_Command(INTF_SA_READFLASH_MANUF, INTF_SA_NO_COMMAND_CODE, 0, &sent),
                  S_OK);
        finished = true;
    });
    while (bench.meter.makerCommands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int32_t status = -1;
    EXPECT_EQ(bench.control->DATALOG_DownloadStatus(&status), S_OK);
    EXPECT_EQ(bench.control->DATALOG_AbortDownload(), S_OK);
    EXPECT_FALSE(finished);
    EXPECT_EQ(status, 0);
    board.join();
    EXPECT_EQ(sent, 1);
}
