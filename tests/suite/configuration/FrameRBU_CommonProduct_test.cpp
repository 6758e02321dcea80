// The common configuration frame, through a model frame of the tests, against
// the built control and the simulated meter of each calculator sample.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/configuration/FrameProduct.h"

namespace {

// ---- Reading each calculator sample

struct ReadCase {
    // Sample name from which FrameProduct builds the rig; the same stem gives the test name
    // through the generator below.
    const char* stem;
    // Class value passed to product.Read. The instances use 1500 and 10, and the frame must show
    // the same common settings under either.
    int classValue;
};

// Each instance gets one calculator sample and reads it through a model frame after the meter's
// variables have been set.
class FrameReadsTheSample : public testing::TestWithParam<ReadCase> {};

// The variables are set on the simulated meter before Connect, so the first read of the areas
// already sees them.
TEST_P(FrameReadsTheSample, ShowsEveryCommonSetting) {
    FrameProduct product(GetParam().stem);
    sim::SimProductMeter& m = *product.rig.Meter;
    m.setVariable("Energy_Combined", kCombined);
    // The second byte set here is what the frame later reports as DTConfig 32768 and "Yes" for the
    // date-time edit.
    m.setVariable("Display_ConfigL2", {0x00, 0x80});
    m.setVariable("Mbus_FrameConfig", {0x00, 0x00, 0x01, 0x80});  // 0x80010000: peaks off, bonus on
    // Pulse code 6 must reach WM1Code unchanged and show as "1 L".
    m.setVariable("WM1_PulseValue", {6});
    m.setVariable("Mbus_KT20", {1});
    // Connect must succeed before Read, which builds the frame at the given class value and fills
    // it from the control.
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read(GetParam().classValue);

    EXPECT_EQ(frame->Text("editApplication"), QStringLiteral("Combined"));
    EXPECT_EQ(frame->Text("editPosition"), QStringLiteral("Supply (hot)"));
    EXPECT_EQ(frame->Text("editCoolingTh"), QStringLiteral("20°C"));
    // The primary address is read from the spin box's value, not from an edit's text.
    EXPECT_EQ(frame->findChild<QSpinBox*>(QStringLiteral("spinPrimary"))->value(), 5);
    EXPECT_EQ(frame->Text("editSecondary"), QStringLiteral("12345678"));
    EXPECT_EQ(frame->Text("editWM1"), QStringLiteral("1 L"));
    EXPECT_EQ(frame->WM1Code, 6);
    EXPECT_EQ(frame->Text("editWM2"), QStringLiteral("100 L"));
    // The frame's caption for the deactivated state is spelled "Desactivated"; the test matches
    // that text exactly.
    EXPECT_EQ(frame->Text("editPeak"), QStringLiteral("Desactivated"));
    EXPECT_EQ(frame->Text("editBonus"), QStringLiteral("Activated"));
    EXPECT_EQ(frame->Text("editKT20"), QStringLiteral("Yes"));
    EXPECT_EQ(frame->Text("editDTConfig"), QStringLiteral("Yes"));
    EXPECT_EQ(frame->DTConfig, 32768);
    EXPECT_EQ(frame->Text("editDisplayON"), QStringLiteral("Yes"));
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("kWh - 3d|m3 - 3d"));
    // Index 0 means the read display values matched the first catalogue entry of this class, so no
    // "Custom" caption and no FDR reset label.
    EXPECT_EQ(frame->DisplayConfigIndex, 0);
    EXPECT_FALSE(frame->Shown("lblResetFDR"));
    EXPECT_FALSE(frame->Shown("lblNoneApplication"));
    EXPECT_FALSE(frame->HasAlarms());
    // This colour is the one a freshly read value shows; the same colour appears again in the
    // display-menu test for an untouched edit.
    EXPECT_EQ(frame->Colour("editApplication"), QColor(0xC1, 0xEB, 0xFF));
    EXPECT_FALSE(frame->GetSerialNumber().isEmpty());
    // Ui.Events records every message and wait call the frame made; a clean read leaves it empty,
    // and on failure the events are joined into the assertion text.
    EXPECT_TRUE(product.rig.Ui.Events.isEmpty()) << product.rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
}

// The generator keeps the stem up to the first underscore, so "COMPACT_19-45" becomes "COMPACT". A
// stem with no underscore would give npos to substr and keep the whole stem.
INSTANTIATE_TEST_SUITE_P(Samples, FrameReadsTheSample,
                         testing::Values(ReadCase{"COMPACT_19-45", 1500}, ReadCase{"STANDARD_11-25", 10},
                                         ReadCase{"ADVANCED_10-21", 10}, ReadCase{"WATERMETER_19-12", 1500}),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             std::string name = info.param.stem;
                             return name.substr(0, name.find('_'));
                         });

// With this sample's defaults, the display catalogue offers nothing but "Custom", and the read
// shows heat application and peaks off.
TEST(FrameReadsTheSample, KT400HasNoCatalogueEntry) {
    FrameProduct product("KT310_10-18");
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read(10);
    EXPECT_EQ(frame->Text("editApplication"), QStringLiteral("Heat"));
    EXPECT_EQ(frame->Text("editPeak"), QStringLiteral("Desactivated"));
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("Custom"));
    // DisplayMenu returns the menu as the frame builds it; here its single action must be the
    // "Custom" entry.
    const QList<QAction*> items = frame->DisplayMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Custom"));
}

// ---- Writing a changed setting and reading it again

struct WriteCase {
    // Used as the generated test name, so each instance needs a distinct value.
    const char* name;
    const char* stem;
    // Passed to Read as the second argument; the water-meter cases set it and get different
    // captions and bit placement.
    bool fenwira;
    std::function<void(sim::SimProductMeter&)> before;  // meter settings before the read
    // Acts on the first frame before it writes back; null means the write-back runs with the
    // values as read.
    std::function<void(TTestModelFrame&)> change;
    std::function<void(const FrameProduct&, TTestModelFrame&)> check;  // after the write, with a new frame
};

// Each instance reads, changes one setting, writes it to the meter, then reads it again to check
// both the new frame and the raw words.
class FrameWritesTheSetting : public testing::TestWithParam<WriteCase> {};

TEST_P(FrameWritesTheSetting, AndANewFrameShowsIt) {
    const WriteCase& c = GetParam();
    FrameProduct product(c.stem);
    // The meter is prepared before Connect so the first read already holds these values.
    if (c.before) c.before(*product.rig.Meter);
    ASSERT_TRUE(product.Connect());
    {
        // The first frame lives only in this block, so it is released before the areas are
        // written. The check then sees a second frame read from the meter after the write.
        const auto frame = product.Read(1500, c.fenwira);
        if (c.change) c.change(*frame);
        // SetConfigIntoActiveX moves the frame's values into the control's image. WriteAreas then
        // sends that image to the meter; both must succeed.
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    }
    ASSERT_TRUE(product.WriteAreas());
    const auto again = product.Read(1500, c.fenwira);
    c.check(product, *again);
}

// Sets the same FrameConfig bytes as the reading test, whose comment gives their combined value.
const auto kFrameConfigHigh = [](sim::SimProductMeter& m) { m.setVariable("Mbus_FrameConfig", {0x00, 0x00, 0x01, 0x80}); };

INSTANTIATE_TEST_SUITE_P(
    Settings, FrameWritesTheSetting,
    testing::Values(
        WriteCase{"PeaksOff", "COMPACT_19-45", false,
                  [](sim::SimProductMeter& m) {
                      // Both peaks and the bonus start in the opposite state from the one being
                      // tested, so the click must really change them.
                      m.setVariable("Peak_IntegTime", {15, 0});
                      m.setVariable("Mbus_FrameConfig", {0x00, 0x00, 0x00, 0x00});
                  },
                  [](TTestModelFrame& f) { f.Click("menuPeakDeactivated"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editPeak"), QStringLiteral("Desactivated"));
                      // In the non-water-meter case, "peaks off" is stored twice: the 0x1C0 bits
                      // of L2 are cleared and the 0x10000 bit of FrameConfig is set. Peaks15 below
                      // shows the reverse.
                      EXPECT_EQ(p.L2() & 0x1C0, 0u);
                      EXPECT_EQ(p.FrameConfig() & 0x10000, 0x10000u);
                  }},
        WriteCase{"Peaks15", "COMPACT_19-45", false, nullptr, [](TTestModelFrame& f) { f.Click("N15min1"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editPeak"), QStringLiteral("15"));
                      EXPECT_EQ(p.L2() & 0x1C0, 0x1C0u);
                      EXPECT_EQ(p.FrameConfig() & 0x10000, 0u);
                      // Apart from the peak bits (0x1C0) and the bonus bits (0x600), L2 must equal
                      // 0x71FF, so choosing a period leaves the other display bits alone.
                      EXPECT_EQ(p.L2() & ~0x1C0u & ~0x600u, 0x71FFu & ~0x1C0u & ~0x600u);
                  }},
        WriteCase{"Peaks15Fenwira", "WATERMETER_19-12", true, nullptr, [](TTestModelFrame& f) { f.Click("N15min1"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editPeak"), QStringLiteral("15"));
                      // With the fenwira flag, a 15-minute period leaves only 0x080 of the 0x1C0
                      // bits set, unlike the 0x1C0 of the heat sample.
                      EXPECT_EQ(p.L2() & 0x1C0, 0x080u);
                      // The water-meter frame replaces the application edit with its "none" label.
                      EXPECT_TRUE(f.Shown("lblNoneApplication"));
                      EXPECT_FALSE(f.Shown("editApplication"));
                  }},
        WriteCase{"BonusWithFenwira", "WATERMETER_19-12", true, nullptr,
                  [](TTestModelFrame& f) { f.Click("menuBonusActivated"); },
                  [](const FrameProduct& p, TTestModelFrame&) {
                      // With the fenwira flag, the bonus lives in FrameConfig's 0x20000 bit and
                      // the L2 bonus bits stay clear. The non-fenwira case stores it the other way
                      // round.
                      EXPECT_EQ(p.FrameConfig() & 0x20000, 0x20000u);
                      EXPECT_EQ(p.L2() & 0x600, 0u);
                  }},
        WriteCase{"BonusActivated", "COMPACT_19-45", false, nullptr,
                  [](TTestModelFrame& f) { f.Click("menuBonusActivated"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editBonus"), QStringLiteral("Activated"));
                      EXPECT_EQ(p.FrameConfig() & 0x20000, 0u);
                      EXPECT_EQ(p.L2() & 0x600, 0x600u);
                  }},
        WriteCase{"FrameConfigHighBitStaysPositive", "COMPACT_19-45", false, kFrameConfigHigh,
                  [](TTestModelFrame& f) {
                      f.Click("N15min1");
                      // Start from 0x80010000. The 15-minute period clears 0x10000, and the bonus
                      // goes to L2 rather than 0x20000, so FrameConfig must end as exactly
                      // 0x80000000. The comparison as unsigned 2147483648 shows the top bit
                      // survives the write.
                      f.Click("menuBonusActivated");
                  },
                  [](const FrameProduct& p, TTestModelFrame&) { EXPECT_EQ(p.FrameConfig(), 2147483648u); }},
        WriteCase{"Combined", "COMPACT_19-45", false, nullptr, [](TTestModelFrame& f) { f.Click("Combined1"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editApplication"), QStringLiteral("Combined"));
                      // Combined and Heat differ in the low bits of L1 and L3: 0x1243/0x0043
                      // against 0x1241/0x0041.
                      EXPECT_EQ(p.L1(), 0x1243u);
                      EXPECT_EQ(p.L3(), 0x0043u);
                  }},
        WriteCase{"Heat", "COMPACT_19-45", false,
                  [](sim::SimProductMeter& m) { m.setVariable("Energy_Combined", kCombined); },
                  [](TTestModelFrame& f) { f.Click("Heat1"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editApplication"), QStringLiteral("Heat"));
                      EXPECT_EQ(p.L1(), 0x1241u);
                      EXPECT_EQ(p.L3(), 0x0041u);
                  }},
        WriteCase{"DateTimeConfigKept", "COMPACT_19-45", false,
                  [](sim::SimProductMeter& m) { m.setVariable("Display_ConfigL2", {0x00, 0x80}); }, nullptr,
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.DTConfig, 32768);
                      EXPECT_EQ(p.L2() & 0x8000, 0x8000u);
                  }},
        WriteCase{"DisplayAlwaysOn", "COMPACT_19-45", false, nullptr,
                  [](TTestModelFrame& f) { f.Click("MenuDisplayON_Yes"); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editDisplayON"), QStringLiteral("Yes"));
                      // The display-on choice lands in the 0x08 bit of one byte of the DS area,
                      // read here at offset 1.
                      EXPECT_EQ(p.Eeprom("DS", 1, 1) & 0x08, 0x08u);
                  }},
        WriteCase{"WMCode6Kept", "COMPACT_19-45", false,
                  [](sim::SimProductMeter& m) { m.setVariable("WM1_PulseValue", {6}); },
                  [](TTestModelFrame& f) {
                      // Only WM2 is changed. Pulse code 6, which the reading test shows as "1 L",
                      // must still be written back as 6 at SETTABLE offset 7.
                      f.editWM2ClickBtn();
                      f.Click("N250L1");
                  },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editWM1"), QStringLiteral("1 L"));
                      EXPECT_EQ(f.Text("editWM2"), QStringLiteral("250 L"));
                      EXPECT_EQ(p.Eeprom("SETTABLE", 7, 1), 6u);
                  }},
        WriteCase{"SecondaryAddressPadded", "COMPACT_19-45", false, nullptr,
                  [](TTestModelFrame& f) {
                      auto* edit = f.findChild<QLineEdit*>(QStringLiteral("editSecondary"));
                      edit->clear();
                      // Typing "12a3" after clearing leaves 123 in the edit, which shows the edit
                      // drops the letter. The write then pads it to eight digits before storing it
                      // as BCD.
                      QTest::keyClicks(edit, QStringLiteral("12a3"));
                  },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editSecondary").toInt(), 123);
                      EXPECT_EQ(p.Eeprom("SETTABLE", 1, 4), 0x123u);  // BCD of 00000123
                  }},
        WriteCase{"EmptySecondaryAddress", "COMPACT_19-45", false, nullptr,
                  [](TTestModelFrame& f) { f.findChild<QLineEdit*>(QStringLiteral("editSecondary"))->clear(); },
                  [](const FrameProduct& p, TTestModelFrame&) { EXPECT_EQ(p.Eeprom("SETTABLE", 1, 4), 0u); }},
        WriteCase{"DisplayEntryChosen", "COMPACT_19-45", false, nullptr,
                  [](TTestModelFrame& f) { f.DisplayMenu()->actions().at(2)->trigger(); },
                  [](const FrameProduct& p, TTestModelFrame& f) {
                      EXPECT_EQ(f.Text("editDisplayConfig"), QStringLiteral("MWh - 3d|m3 - 2d"));
                      // The chosen entry sets FDiv to 10, and the check at offset 26 shows 10
                      // stored as 0x0A in the most significant of three bytes.
                      EXPECT_EQ(f.FDiv, 10);
                      EXPECT_EQ(p.Eeprom("DS", 26, 3), 0x0A0000u);  // three bytes, most significant first
                  }}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// ---- Failures

TEST(FrameRBU_CommonProduct, AFailedAreaReadChangesNothing) {
    FrameProduct product("COMPACT_19-45");
    ASSERT_TRUE(product.Connect());
    // With silent faults on after Connect, the area reads inside GetConfigFromActiveX fail.
    product.rig.Meter->setFaults({.silent = true});
    // The frame is built directly on the rig's variables, not through Read, so the failing
    // GetConfigFromActiveX call can be observed.
    TTestModelFrame frame(product.rig.Variables.get(), 1500);
    EXPECT_FALSE(frame.GetConfigFromActiveX());
    // A failed read produces exactly two UI events: the wait is hidden, then one error message
    // naming the DeviceSpecific area.
    ASSERT_EQ(product.rig.Ui.Events.size(), 2);
    EXPECT_EQ(product.rig.Ui.Events[0], QStringLiteral("HideWait"));
    EXPECT_EQ(product.rig.Ui.Events[1],
              QStringLiteral("Message Error|<FONT color=\"clRed\"><B>Communication error\nUnable to read DeviceSpecific "
                             "area</B></FONT>"));
    // No field is filled from a partial read: edits stay empty and PeakIntegTime stays 0.
    EXPECT_TRUE(frame.Text("editPeak").isEmpty());
    EXPECT_TRUE(frame.Text("editApplication").isEmpty());
    EXPECT_EQ(frame.PeakIntegTime, 0);
}

TEST(FrameRBU_CommonProduct, ARefusedWriteSkipsTheFirstDisplayWord) {
    FrameProduct product("COMPACT_19-45");
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read(1500);
    frame->Click("Combined1");
    frame->Click("DTConfig_Yes");
    frame->FDiv = 0x1000000;  // beyond three bytes: the control refuses it
    // The refused FDiv makes the whole write answer false. The image below shows which display
    // words had already been changed when it stopped.
    EXPECT_FALSE(frame->SetConfigIntoActiveX(false));
    TOrvexClass& client = *product.rig.Variables->OrvexClass;
    // Reads a word of the DeviceSpecific area from the control's EEPROM image, not from the meter,
    // so the values are what SetConfigIntoActiveX left there.
    const auto image = [&client](const char* name) {
        return VariantToInt(client.GetVariableValue(MEM_EEPROM, QStringLiteral("DeviceSpecific"), QString::fromLatin1(name)));
    };
    EXPECT_EQ(image("Display_ConfigL1"), 0x1241);  // as read: not written
    EXPECT_EQ(image("Display_ConfigL2") & 0x8000, 0x8000);
    // L3 already holds the combined value 0x0043 and L2 the date-time bit, while L1 keeps its read
    // 0x1241 instead of the combined 0x1243.
    EXPECT_EQ(image("Display_ConfigL3"), 0x0043);
}

// ---- The display-configuration menu

TEST(FrameRBU_CommonProduct, CustomEntryAndTheFDRReset) {
    FrameProduct product("COMPACT_19-45");
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read(2500);  // the defaults are no entry of this class
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("Custom"));
    // DisplayConfigIndex is -1 whenever the caption is "Custom".
    EXPECT_EQ(frame->DisplayConfigIndex, -1);
    QList<QAction*> items = frame->DisplayMenu()->actions();
    // This class offers four catalogue entries followed by "Custom" as the last action.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("kWh - 0 digits / m3 - 2 digits"));
    EXPECT_EQ(items[4]->text(), QStringLiteral("Custom"));

    // With template colours on, picking an entry shows the reset label and recolours only the
    // display edit; other edits keep the read colour.
    frame->SetColors(true);
    items[1]->trigger();
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("MWh - 3d|m3 - 2d"));
    EXPECT_TRUE(frame->Shown("lblResetFDR"));
    EXPECT_TRUE(frame->IsTemplateColored());  // choosing a configuration leaves the colours
    EXPECT_EQ(frame->Colour("editDisplayConfig"), QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(frame->Colour("editDTConfig"), QColor(0xC1, 0xEB, 0xFF));

    // The actions are fetched again because the menu is rebuilt. Entry 4 is "Custom" again, and
    // choosing it hides the FDR label and sets FDiv back to 1.
    items = frame->DisplayMenu()->actions();  // rebuilt at each opening, "Custom" still offered
    ASSERT_EQ(items.size(), 5);
    items[4]->trigger();
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("Custom"));
    EXPECT_FALSE(frame->Shown("lblResetFDR"));
    EXPECT_EQ(frame->FDiv, 1);

    // An index beyond the catalogue is taken as the read values.
    frame->SetDisplayConfiguration(4);
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("Custom"));

    // Changing any value clears the template colouring that choosing a display entry kept.
    frame->Click("Combined1");  // a changed value loses the template colour
    EXPECT_FALSE(frame->IsTemplateColored());
    frame->ShowDisplayAlarm(true);
    EXPECT_TRUE(frame->HasAlarms());
    // Setting a display configuration clears the display alarm raised just before.
    frame->SetDisplayConfiguration(0);
    EXPECT_FALSE(frame->HasAlarms());
}

TEST(FrameRBU_CommonProduct, WaterMeterRuleAndFenwiraCaptions) {
    FrameProduct product("WATERMETER_19-12");
    // Energy unit 2 with 1 decimal is set so that the match below must ignore the energy values;
    // they are replaced by entry 0's.
    product.rig.Meter->setVariable("Energy_DisplayUnit", {2});
    product.rig.Meter->setVariable("Energy_DisplayDecimNb", {1});
    ASSERT_TRUE(product.Connect());
    {
        // Matched on the volume decimals and the divider alone; the entry's
        // energy unit and decimals are taken and written back.
        const auto frame = product.Read(1500, true);
        // Entry 0 matches on volume decimals and divider alone. Its caption lists only the volume
        // part, and EnergyUnit becomes 0 from the entry.
        EXPECT_EQ(frame->DisplayConfigIndex, 0);
        EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("m3 - 3d"));
        EXPECT_EQ(frame->DisplayMenu()->actions().at(1)->text(), QStringLiteral("m3 - 2 digits"));
        EXPECT_EQ(frame->EnergyUnit, 0);
        EXPECT_FALSE(frame->Shown("lblResetFDR"));
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    }
    ASSERT_TRUE(product.WriteAreas());
    // After the write, DS offset 23 holds the entry's energy unit 0 and offset 24 holds 3 instead
    // of the 1 set before.
    EXPECT_EQ(product.Eeprom("DS", 23, 1), 0u);
    EXPECT_EQ(product.Eeprom("DS", 24, 1), 3u);
}

}  // namespace
