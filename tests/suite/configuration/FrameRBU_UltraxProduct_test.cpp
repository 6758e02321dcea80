// The Ultrax frame against the built control and the simulated communication
// interface with its stand-alone flow board.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "configuration_suite/configuration/FrameRBU_Ultrax.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Offsets in the board's device-specific area.
constexpr size_t kPulseValueOffset = 20;
// The divider byte follows the two-byte pulse value at offsets 20 and 21, and the locked-state
// byte follows that one-byte divider.
constexpr size_t kFdivOffset = 22;
constexpr size_t kLockedStateOffset = 23;

// The interface sample whose flow meter has Qp 1500 L/h, 2.5 L pulses,
// divider 1 and serial number 12345678, unlocked.
class UltraxProduct {
public:
    // The sample's values are little-endian: Flow_Qp 0xDC,0x05 reads as 0x05DC, the 1500 that
    // GetQp returns, and the pulse value 25 is in tenths of a litre, shown as 2.5 L/p.
    // State_LockedState 1 is the unlocked state, which matches the flash check expecting 1 when
    // the write does not lock.
    UltraxProduct() : rig("INTERFACE_20-10") {
        sim::SimProductMeter& m = *rig.Meter;
        m.setVariable("Flow_Qp", {0xDC, 0x05});
        m.setVariable("LF_VolumePulseValue", {25, 0});
        m.setVariable("Flow_Fdiv", {1});
        m.setVariable("SerialNumber", {0x78, 0x56, 0x34, 0x12});
        m.setVariable("State_LockedState", {1});
    }
    // Every read and write below goes through this direct link at 2400 baud, so each test connects
    // before building a frame.
    bool Connect() { return rig.Variables->OrvexClass->CreateDirectConnection(2400, true); }
    std::unique_ptr<TFrameRBU_Ultrax> Read() {
        auto frame = std::make_unique<TFrameRBU_Ultrax>(nullptr);
        frame->SetApplicationVariables(rig.Variables.get());
        EXPECT_TRUE(frame->GetConfigFromActiveX());
        return frame;
    }
    sim::Bytes Flash() const { return rig.Meter->boardFlash("SA_DEVICESPECIFIC"); }
    // The board commands heard (CI A8): command, code, parameter.
    std::vector<sim::Bytes> BoardCommands() const {
        std::vector<sim::Bytes> commands;
        for (const sim::Bytes& heard : rig.Meter->makerCommands())
            if (heard.size() == 4 && heard[0] == 0xA8) commands.push_back({heard[1], heard[2], heard[3]});
        return commands;
    }

    TProductRig rig;
};

QString PulseWeightText(const TFrameRBU_Ultrax& frame) {
    return frame.findChild<QLineEdit*>(QStringLiteral("editPW"))->text();
}

class UltraxWrite : public testing::TestWithParam<bool> {};

TEST_P(UltraxWrite, PutsThePulseWeightDividerAndLockIntoTheBoardThenFlashesAndRestartsIt) {
    const bool lock = GetParam();
    UltraxProduct product;
    ASSERT_TRUE(product.Connect());
    {
        const auto frame = product.Read();
        // The 2.5 L/p text comes from the 25 tenths the constructor put into LF_VolumePulseValue.
        EXPECT_EQ(PulseWeightText(*frame), QStringLiteral("2.5 L/p"));
        EXPECT_EQ(frame->GetQp(), 1500);
        EXPECT_EQ(frame->GetSerialNumber(), QStringLiteral("12345678"));
        // Choosing 10 L/p sets PulseWeight to 100, the weight in tenths of a litre, which is what
        // later lands in flash.
        frame->findChild<QAction*>(QStringLiteral("N10Lp1"))->trigger();
        EXPECT_EQ(PulseWeightText(*frame), QStringLiteral("10 L/p"));
        // Nothing of this product goes to the rows.
        TOVISDatabase& database = *product.rig.Variables->Database;
        // -1 marks both rows, so the checks below show that saving read, written and template
        // configurations leaves InputPulseWeight untouched. They also show that loading a template
        // does not replace the weight just chosen.
        database.IUConfigsWrite->InputPulseWeight = -1;
        database.UserConfigs->InputPulseWeight = -1;
        EXPECT_TRUE(frame->SetReadConfigIntoDatabase());
        EXPECT_TRUE(frame->SetWrittenConfigIntoDatabase());
        EXPECT_TRUE(frame->SetTemplateConfigIntoDatabase());
        EXPECT_TRUE(frame->GetConfigFromTemplate());
        EXPECT_EQ(database.IUConfigsWrite->InputPulseWeight, -1);
        EXPECT_EQ(database.UserConfigs->InputPulseWeight, -1);
        EXPECT_EQ(PulseWeightText(*frame), QStringLiteral("10 L/p"));

        // Only commands sent by this write are checked. There must be exactly two, the flash write
        // and then the reset, in that order; the next test shows that a reset before the flash
        // write brings back the old values.
        const size_t commandsBefore = product.BoardCommands().size();
        ASSERT_TRUE(frame->SetConfigIntoActiveX(lock));
        const std::vector<sim::Bytes> commands = product.BoardCommands();
        ASSERT_EQ(commands.size(), commandsBefore + 2);
        EXPECT_EQ(commands[commandsBefore], (sim::Bytes{0x02, 0x00, 0x00}));      // write all flash
        EXPECT_EQ(commands[commandsBefore + 1], (sim::Bytes{0x40, 0x03, 0x00}));  // reset
    }
    const sim::Bytes flash = product.Flash();
    // A weight of 100 is stored little-endian as 100,0. The divider 10 is the catalogue's for 1500
    // L/h at 10 L/p, and the locked byte is 0 when locking and 1 when not.
    EXPECT_EQ(flash[kPulseValueOffset], 100);
    EXPECT_EQ(flash[kPulseValueOffset + 1], 0);
    EXPECT_EQ(flash[kFdivOffset], 10);  // us.xml: 1500 L/h, 10 L/p
    EXPECT_EQ(flash[kLockedStateOffset], lock ? 0 : 1);

    // Reading after the restart shows that the board kept the new weight, so the flash write came
    // before the reset.
    const auto again = product.Read();
    EXPECT_EQ(PulseWeightText(*again), QStringLiteral("10 L/p"));
    EXPECT_EQ(again->PulseWeight, 100);
}

// The write test runs once with the lock and once without, named On and Off.
INSTANTIATE_TEST_SUITE_P(LockBox, UltraxWrite, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// Why the order matters: a board restarted without the flash write comes back
// with what its flash holds.
TEST(FrameRBU_UltraxProduct, TheRestartedBoardLoadsItsFlash) {
    UltraxProduct product;
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    TOrvexClass& client = *product.rig.Variables->OrvexClass;
    const QString area = QStringLiteral("StandAlone_DeviceSpecific");
    // The weight changes only in RAM, and that area is written to the board. The reset then
    // reloads the flash, so reading back still gives the sample's 25.
    ASSERT_TRUE(client.SetRAMVariableValue(area, QStringLiteral("LF_VolumePulseValue"), VARIANT::I4(1000)));
    ASSERT_EQ(client.WriteArea(MEM_RAM, area, 0), WRITEAREA_OK);
    VARIANT_BOOL restarted = 0;
    ASSERT_TRUE(SUCCEEDED(product.rig.Variables->GetActiveX()->INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0,
                                                                                     &restarted)));
    EXPECT_NE(restarted, 0);
    ASSERT_EQ(client.ReadArea(MEM_RAM, area, 0), READSTATUS_OK);
    EXPECT_EQ(VariantToInt(client.GetVariableValue(MEM_RAM, area, QStringLiteral("LF_VolumePulseValue"))), 25);
}

TEST(FrameRBU_UltraxProduct, AQpMissingFromTheCatalogueWritesNothing) {
    UltraxProduct product;
    product.rig.Meter->setVariable("Flow_Qp", {0xD2, 0x04});  // 1234 L/h
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    EXPECT_EQ(frame->GetQp(), 1234);
    frame->findChild<QAction*>(QStringLiteral("N10Lp1"))->trigger();
    const sim::Bytes flash = product.Flash();
    // With 1234 L/h missing from the catalogue there is no divider. The write must fail before
    // sending any frame, leave the flash as it was and show no message.
    const size_t framesBefore = product.rig.Meter->receivedFrames().size();
    EXPECT_FALSE(frame->SetConfigIntoActiveX(true));
    EXPECT_EQ(product.rig.Meter->receivedFrames().size(), framesBefore);
    EXPECT_EQ(product.Flash(), flash);
    EXPECT_EQ(product.rig.Ui.Events, QStringList());
}

TEST(FrameRBU_UltraxProduct, AFailedReadOfTheBoardAreasEndsWithFalse) {
    UltraxProduct product;
    ASSERT_TRUE(product.Connect());
    // A silent meter answers nothing, so the read ends with false, Qp stays 0 and the weight text
    // stays empty.
    sim::ProductMeterFaults silent;
    silent.silent = true;
    product.rig.Meter->setFaults(silent);
    TFrameRBU_Ultrax frame(nullptr);
    frame.SetApplicationVariables(product.rig.Variables.get());
    EXPECT_FALSE(frame.GetConfigFromActiveX());
    EXPECT_EQ(frame.GetQp(), 0);
    EXPECT_TRUE(PulseWeightText(frame).isEmpty());
}

}  // namespace
