// Two host threads on one control: the second reaches it through the global
// interface table and reads the identity, the last answer's header and an
// area while the first reads another area (whose answers replace the header).
#include <gtest/gtest.h>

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
