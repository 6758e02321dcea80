// The tariff window end to end on a simulated KT25: thresholds and counts set
// in the meter, the thresholds and the reset sent as maker commands.
#include "configuration_suite/tools/FormTariff.h"

#include <QComboBox>
#include <QLineEdit>

#include "tests/suite/tools/MeterToolRig.h"

namespace {

using Tariff = TMeterTool<TFormTariff>;

// Little-endian BCD of a number, four bytes.
sim::Bytes Bcd8(uint32_t value) {
    // Lowest two digits first: Bcd8(1234567) gives 67 45 23 01, and digits past the eighth are
    // dropped.
    sim::Bytes bytes;
    for (int i = 0; i < 4; ++i, value /= 100) bytes.push_back(uint8_t(value % 10 | (value / 10 % 10) << 4));
    return bytes;
}
// A 32-bit value, low byte first, as the hours counters are stored.
sim::Bytes Long(uint32_t value) { return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}; }

struct Thresholds {
    uint8_t Type1, Type2;
    // Values default to 0 for cases that only set the types.
    float Value1 = 0, Value2 = 0;
};
// Writes the types and float values of both thresholds into the meter.
void SetThresholds(sim::SimProductMeter& meter, const Thresholds& t) {
    ASSERT_TRUE(meter.setVariable("Tariff_ThresholdType1", {t.Type1}));
    ASSERT_TRUE(meter.setVariable("Tariff_ThresholdType2", {t.Type2}));
    ASSERT_TRUE(meter.setVariable("Tariff_ThresholdValue1", sim::floatBytes(t.Value1)));
    ASSERT_TRUE(meter.setVariable("Tariff_ThresholdValue2", sim::floatBytes(t.Value2)));
}

TEST(TariffWindow, CountsInTheDisplayUnitCutToTheDisplayDecimals) {
    // Counts are cut, not rounded, to the display decimals: 123.4567 kWh shows 123.456, 1.234567
    // m3 shows 1.234, and 98.765432 m3 with no decimals shows 98.
    const struct {
        uint8_t Unit, EnergyDecimals, VolumeDecimals;
        uint32_t Energy, Volume, Hours;
        const char *EnergyText, *VolumeText;
    } cases[] = {
        {0, 3, 3, 1234567, 1234567, 12, "123.456 kWh", "1.234 m3"},
        {2, 2, 3, 1234567, 1234567, 0, "0.12 GJ", "1.234 m3"},
        {1, 3, 0, 12345678, 98765432, 7, "1.234 MWh", "98 m3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.EnergyText);
        Tariff tariff("ADVANCED_10-16");
        ASSERT_TRUE(tariff.Connected);
        sim::SimProductMeter& meter = *tariff.Rig.Meter;
        ASSERT_TRUE(meter.setVariable("Energy_DisplayUnit", {c.Unit}));
        ASSERT_TRUE(meter.setVariable("Energy_DisplayDecimNb", {c.EnergyDecimals}));
        ASSERT_TRUE(meter.setVariable("Volume_DisplayDecimNb", {c.VolumeDecimals}));
        // Threshold 1 is on flow and threshold 2 on power, so the expected units are m3/h and kW.
        SetThresholds(meter, {TARIFFMODE_FLOW, TARIFFMODE_POWER, 1.5f, 2.25f});
        // Both thresholds get the same counts, so both rows are checked against the same texts.
        for (const char* n : {"1", "2"}) {
            ASSERT_TRUE(meter.setVariable(std::string("Tariff_ThresholdEnergyIndex") + n, Bcd8(c.Energy)));
            ASSERT_TRUE(meter.setVariable(std::string("Tariff_ThresholdVolumeIndex") + n, Bcd8(c.Volume)));
            ASSERT_TRUE(meter.setVariable(std::string("Tariff_TimeOverThreshold") + n, Long(c.Hours)));
        }
        tariff.Open();
        // Opening must raise no message.
        EXPECT_TRUE(tariff.Rig.Ui.Events.isEmpty()) << tariff.Rig.Ui.Events.join('\n').toStdString();
        for (const char* n : {"1", "2"}) {
            EXPECT_EQ(tariff.Text(QStringLiteral("lblEnergyTh") + n), QLatin1String(c.EnergyText));
            EXPECT_EQ(tariff.Text(QStringLiteral("lblVolumeTh") + n), QLatin1String(c.VolumeText));
        }
        // Threshold 2's hours have two blanks.
        EXPECT_EQ(tariff.Text("lblTimeTh1"), QString::number(c.Hours) + " hours");
        EXPECT_EQ(tariff.Text("lblTimeTh2"), QString::number(c.Hours) + "  hours");
        EXPECT_EQ(tariff.Text("lblUnitTh1"), "m3/h");
        EXPECT_EQ(tariff.Text("lblUnitTh2"), "kW");
        // Threshold values are shown with two decimals.
        EXPECT_EQ(tariff.Child<QLineEdit>("editThValue1")->text(), "1.50");
        EXPECT_EQ(tariff.Child<QLineEdit>("editThValue2")->text(), "2.25");
    }
}

TEST(TariffWindow, InactiveThresholdsShowDashesAndAnUnknownTypeCannotBeSent) {
    const struct {
        Thresholds Stored;
        const char *Unit1, *Unit2;
        bool Counts1, Counts2, Configure;
    } cases[] = {
        {{TARIFFMODE_NO_TARIFF, TARIFFMODE_NO_TARIFF}, "", "", false, false, true},
        {{TARIFFMODE_NO_TARIFF, TARIFFMODE_FLOW}, "", "m3/h", false, true, true},
        {{TARIFFMODE_INLET_TEMP, 9}, "°C", "ERR", true, true, false},
    };
    // Type 9 lies outside the combo box's six entries, shows "ERR" as its unit and leaves
    // Configure disabled; None shows no unit and dashes for the counts.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Stored.Type1) + " " + std::to_string(c.Stored.Type2));
        Tariff tariff("ADVANCED_10-16");
        ASSERT_TRUE(tariff.Connected);
        SetThresholds(*tariff.Rig.Meter, c.Stored);
        // Frames heard before opening, so the reads made by the opening can be counted.
        const size_t heard = tariff.Rig.Meter->receivedFrames().size();
        tariff.Open();
        EXPECT_EQ(tariff.Text("lblUnitTh1"), QString::fromUtf8(c.Unit1));
        EXPECT_EQ(tariff.Text("lblUnitTh2"), QString::fromUtf8(c.Unit2));
        EXPECT_EQ(tariff.Text("lblEnergyTh1") != "-", c.Counts1);
        EXPECT_EQ(tariff.Text("lblTimeTh2") != "-", c.Counts2);
        // The combo box selects the stored type when it is 0 to 5, and nothing (-1) otherwise.
        EXPECT_EQ(tariff.Child<QComboBox>("cboThType2")->currentIndex(), c.Stored.Type2 <= 5 ? c.Stored.Type2 : -1);
        // The value edit is enabled only for a type other than 0.
        EXPECT_EQ(tariff.Child("editThValue1")->isEnabled(), c.Stored.Type1 != 0);
        EXPECT_EQ(tariff.Child("btConfigure")->isEnabled(), c.Configure);
        // Two spans read, the third only for an active threshold.
        EXPECT_EQ(tariff.Rig.Meter->receivedFrames().size() - heard, c.Counts1 || c.Counts2 ? 3u : 2u);
    }
}

TEST(TariffWindow, ConfigureSendsBothThresholdsAsTheyStandAndResetSendsTheTariffMask) {
    Tariff tariff("ADVANCED_10-16");
    ASSERT_TRUE(tariff.Connected);
    SetThresholds(*tariff.Rig.Meter, {TARIFFMODE_FLOW, TARIFFMODE_POWER, 1.5f, 2.25f});
    tariff.Open();
    // Threshold 1 set to "None": its edit disabled, its value still sent.
    auto* type1 = tariff.Child<QComboBox>("cboThType1");
    // Setting the index and then calling the change handler makes the form react as it would to a
    // user's choice.
    type1->setCurrentIndex(0);
    tariff.Form->cboThType1Change();
    EXPECT_FALSE(tariff.Child("editThValue1")->isEnabled());
    EXPECT_EQ(tariff.Text("lblUnitTh1"), "");
    // New value for threshold 2.
    tariff.Child<QLineEdit>("editThValue2")->setText("12.75");
    EXPECT_EQ(tariff.Click("btConfigure"), QStringList{InfoEvent(LoadStr(1204))});
    // Expected frame: the prefix, the two types, then the bytes of both floats, threshold 1 first;
    // 1.5 goes out unchanged even though its threshold is off.
    sim::Bytes expected{0x51, 0x0F, 0x03, TARIFFMODE_NO_TARIFF, TARIFFMODE_POWER};
    for (float value : {1.5f, 12.75f})
        for (uint8_t byte : sim::floatBytes(value)) expected.push_back(byte);
    EXPECT_EQ(tariff.Commands(), std::vector<sim::Bytes>{expected});
    // The counts of the threshold now off are no longer read.
    tariff.Click("btRefresh");
    EXPECT_EQ(tariff.Text("lblEnergyTh1"), "-");
    EXPECT_NE(tariff.Text("lblEnergyTh2"), "-");

    const QString question = QStringLiteral("Message Warning|") + LoadStr(15353) + QStringLiteral("\n") + LoadStr(1201);
    // No to the reset question sends nothing.
    EXPECT_EQ(tariff.Click("btReset", {mrNo}), QStringList{question});
    EXPECT_TRUE(tariff.Commands().empty());
    EXPECT_EQ(tariff.Click("btReset", {mrYes}), (QStringList{question, InfoEvent(LoadStr(1204))}));
    // One command ending in the tariff mask 0x10.
    EXPECT_EQ(tariff.Commands(), (std::vector<sim::Bytes>{{0x51, 0x0F, 0x07, 0x10}}));
}

// A meter that does not answer or does not acknowledge: told, and nothing
// shown as if it had been read or done.
TEST(TariffWindow, FailuresAreToldAsFailures) {
    const QString question = QStringLiteral("Message Warning|") + LoadStr(15353) + QStringLiteral("\n") + LoadStr(1201);
    // A meter that answers nothing.
    sim::ProductMeterFaults silent;
    silent.silent = true;
    // Builds faults where only the given command byte goes unanswered: 0x03 for configure, 0x07
    // for reset.
    const auto unanswered = [](uint8_t command) {
        sim::ProductMeterFaults faults;
        faults.unansweredCommand = command;
        return faults;
    };
    const struct {
        const char* Name;
        sim::ProductMeterFaults Faults;
        const char* Button;  // nullptr: the opening
        QStringList Events;
    } cases[] = {
        {"read at opening", silent, nullptr, {ErrorEvent(LoadStr(1075))}},
        {"Configure not acknowledged", unanswered(0x03), "btConfigure", {ErrorEvent(LoadStr(1205))}},
        {"Reset not acknowledged", unanswered(0x07), "btReset", {question, ErrorEvent(LoadStr(1205))}},
        {"Refresh unanswered", silent, "btRefresh", {ErrorEvent(LoadStr(1075))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tariff tariff("ADVANCED_10-16");
        ASSERT_TRUE(tariff.Connected);
        SetThresholds(*tariff.Rig.Meter, {TARIFFMODE_FLOW, TARIFFMODE_POWER, 1.5f, 2.25f});
        // In the opening case the fault is set before opening, and the counts must show dashes
        // instead of values.
        if (c.Button == nullptr) {
            tariff.Rig.Meter->setFaults(c.Faults);
            tariff.Open();
            EXPECT_EQ(tariff.Rig.Ui.Events, c.Events);
            EXPECT_EQ(tariff.Text("lblEnergyTh1"), "-");
            EXPECT_EQ(tariff.Text("lblTimeTh2"), "-");
            continue;
        }
        // The other cases open normally, keep the energy label, and only then turn the fault on.
        tariff.Open();
        const QString energy = tariff.Text("lblEnergyTh1");
        tariff.Rig.Meter->setFaults(c.Faults);
        // Yes answers the reset question; the error must come where a success message would.
        EXPECT_EQ(tariff.Click(c.Button, {mrYes}), c.Events);
        // A failed action must leave the values already read as they were.
        EXPECT_EQ(tariff.Text("lblEnergyTh1"), energy);
    }
}

}  // namespace
