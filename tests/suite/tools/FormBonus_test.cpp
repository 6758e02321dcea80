// The bonus window end to end on a simulated KT25.
#include "configuration_suite/tools/FormBonus.h"

#include "tests/suite/tools/MeterToolRig.h"

namespace {

using Bonus = TMeterTool<TFormBonus>;

// Floats are set as raw bytes: 12.345678 shows as "12.34568" and 0.000001 as "1E-006", both at
// seven significant digits. On Apply, No sends nothing and Yes sends one command.
TEST(BonusWindow, ValuesAtSevenDigitsASilentMeterKeepsTheDashesAndResetSendsTheBonusMask) {
    Bonus bonus("ADVANCED_10-16");
    ASSERT_TRUE(bonus.Connected);
    ASSERT_TRUE(bonus.Rig.Meter->setVariable("Bonus_Instant", sim::floatBytes(12.345678f)));
    ASSERT_TRUE(bonus.Rig.Meter->setVariable("Bonus_Cumulated", sim::floatBytes(0.000001f)));
    bonus.Open();
    EXPECT_TRUE(bonus.Rig.Ui.Events.isEmpty());
    EXPECT_EQ(bonus.Text("lblInst"), "12.34568");
    EXPECT_EQ(bonus.Text("lblCumul"), "1E-006");

    const QString question = QStringLiteral("Message Warning|") + LoadStr(15354) + QStringLiteral("\n") + LoadStr(1201);
    EXPECT_EQ(bonus.Click("btApply", {mrNo}), QStringList{question});
    EXPECT_TRUE(bonus.Commands().empty());
    EXPECT_EQ(bonus.Click("btApply", {mrYes}), (QStringList{question, InfoEvent(LoadStr(1204))}));
    EXPECT_EQ(bonus.Commands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x07, 0x20}}));
    // A reset the meter does not acknowledge is told as failed.
    sim::ProductMeterFaults refusing;
    // Only commands with this byte go unanswered; the reset sent above carries 0x07 as its third
    // byte.
    refusing.unansweredCommand = 0x07;
    bonus.Rig.Meter->setFaults(refusing);
    EXPECT_EQ(bonus.Click("btApply", {mrYes}), (QStringList{question, ErrorEvent(LoadStr(1205))}));
    // The command still reaches the meter; only its acknowledgement is missing.
    EXPECT_FALSE(bonus.Commands().empty());

    // Not read is not 0.
    bonus.Rig.Meter->setFaults({.silent = true});
    // Reopened with a silent meter: a single read error, and the labels keep their dashes instead
    // of showing zero.
    bonus.Open();
    EXPECT_EQ(bonus.Rig.Ui.Events, QStringList{ErrorEvent(LoadStr(1075))});
    EXPECT_EQ(bonus.Text("lblInst"), "-");
    EXPECT_EQ(bonus.Text("lblCumul"), "-");
}

}  // namespace
