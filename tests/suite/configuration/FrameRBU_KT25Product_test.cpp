// The KT25 and KT400 configuration frame against the built control and the
// simulated meter of each sample: reading, changing every model setting
// through the menus, writing, reading again, and the rows in the database.
#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <cstring>
#include <functional>

#include "configuration_suite/configuration/FrameRBU_KT25.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "mbus/FormatSettings.h"
#include "tests/suite/configuration/FrameProduct.h"

namespace {

// Background of an edit holding a value read from the product.
const QColor kNormal(0xC1, 0xEB, 0xFF);
// Background of an edit or spin box whose value came from a template.
const QColor kTemplate(0x00, 0x80, 0x80);

// Frame subclass that reaches the frame's non-public parts: widget lookups by object name, the
// menu handlers and the display popup.
class TKT25TestFrame : public TFrameRBU_KT25 {
public:
    explicit TKT25TestFrame(TApplicationVariables* variables) : TFrameRBU_KT25(nullptr) {
        SetApplicationVariables(variables);
    }
    QString Text(const char* edit) const { return findChild<QLineEdit*>(QString::fromLatin1(edit))->text(); }
    QDoubleSpinBox* Spin(const QString& name) const { return findChild<QDoubleSpinBox*>(name); }
    QDoubleSpinBox* Spin(const char* name) const { return Spin(QString::fromLatin1(name)); }
    QColor Colour(const char* edit) const { return findChild<TSettingEdit*>(QString::fromLatin1(edit))->Background(); }
    // Checks isHidden rather than isVisible, so a widget counts as shown unless it was hidden
    // explicitly, even though the frame itself is never put on screen.
    bool Shown(const char* widget) const { return !findChild<QWidget*>(QString::fromLatin1(widget))->isHidden(); }
    void Click(const char* item) { findChild<QAction*>(QString::fromLatin1(item))->trigger(); }
    QMenu* Menu(const char* name) const { return findChild<QMenu*>(QString::fromLatin1(name)); }
    // Opening the popup first fills the menu with the configurations of the current pulse weight
    // before the menu is returned.
    QMenu* DisplayMenu() {
        popDisplayConfigsPopup();
        return Menu("popDisplayConfigs");
    }
};

// Copies the float's four bytes in the host's byte order into a byte vector, ready to set a real
// variable on the simulated meter.
sim::Bytes FloatBytes(float value) {
    sim::Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// How the virtual temperature is entered: as one value, as a winter and a summer value, or as
// twelve monthly values.
enum class Layout { Single, Seasons, Monthly };

// The sample meter with known settings: the common ones as the KT25
// catalogue's first entry of 1 L/pulse, 2400 and 9600 bds, no hydrometer,
// 1 L/pulse, the Default period, no tariffs, the virtual sensor off.
class KT25Product : public FrameProduct {
public:
    // Settings are given in bytes, least significant first. Volume_Fdiv {1, 0, 0} is divider 1,
    // and Volume_PulseValue {10, 0} is 10, shown as 1L/pulse. Rate codes 1 and 0 show 2400 and
    // 9600 bds.
    explicit KT25Product(const std::string& stem) : FrameProduct(stem) {
        sim::SimProductMeter& m = *rig.Meter;
        m.setVariable("Volume_Fdiv", {1, 0, 0});
        m.setVariable("Mbus_Baudrate_1", {1});
        m.setVariable("Mbus_Baudrate_2", {0});
        m.setVariable("Flow_Hydrometer", {0});
        m.setVariable("Volume_PulseValue", {10, 0});
        m.setVariable("Temp_PeriodT", {40});
        m.setVariable("Tariff_ThresholdType1", {0});
        m.setVariable("Tariff_ThresholdValue1", FloatBytes(12.5f));
        m.setVariable("Tariff_ThresholdType2", {0});
        m.setVariable("Tariff_ThresholdValue2", FloatBytes(0));
        // Both switch names are cleared, since the samples use one name or the other.
        for (const char* sensor : {"Temp_VirtualSensor", "Temp_VirtualSensorEnabled"}) m.setVariable(sensor, {0});
    }
    std::unique_ptr<TKT25TestFrame> Read() {
        // Reads into a fresh frame. On failure the recorded UI events are printed, and the frame
        // is still returned.
        auto frame = std::make_unique<TKT25TestFrame>(rig.Variables.get());
        EXPECT_TRUE(frame->GetConfigFromActiveX()) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
        return frame;
    }
    // Copies size bytes at the variable's EEPROM address. An unknown name fails the test and
    // yields no bytes.
    sim::Bytes Memory(const char* variable, size_t size) const {
        const std::optional<size_t> address = rig.Meter->eepromVariable(variable);
        EXPECT_TRUE(address.has_value()) << variable;
        return address ? rig.Meter->eeprom(*address, size) : sim::Bytes{};
    }
    unsigned Byte(const char* variable) const { return Memory(variable, 1).at(0); }
    unsigned Word(const char* variable) const {
        const sim::Bytes bytes = Memory(variable, 2);
        // Least significant byte first: {15, 0} gives 15.
        return bytes.at(0) | bytes.at(1) << 8;
    }
    float Real(const char* variable) const {
        const sim::Bytes bytes = Memory(variable, 4);
        float value = 0;
        // Copies the bytes back into a float, so an exact comparison with the value set through a
        // spin box can be made.
        std::memcpy(&value, bytes.data(), 4);
        return value;
    }
};

// A configuration entry of a new known product, for the rows to point at.
int AddEntry(MYSQL* mysql) {
    // Only the manufacturer number is set, and the entry row references the product by that
    // number.
    TKnownProductsTable known;
    known.SetManufacturerNumber("12345678");
    EXPECT_TRUE(known.Insert(mysql));
    TIUConfigsTable entry;
    entry.ManufacturerNumber = known.ManufacturerNumber;
    EXPECT_TRUE(entry.Insert(mysql));
    // The ConfigID that the read and written rows are given.
    return entry.ConfigID;
}

// One column of the read or written row as the database holds it.
QString Column(MYSQL* mysql, const TIUConfigsEntryTable& row, const char* member) {
    // The row's prefix tells which table it belongs to, so one helper serves both rows.
    const std::string table = row.Prefix == "CONFIGREAD_" ? "IUConfigsRead" : "IUConfigsWrite";
    MYSQL_RES* result = nullptr;
    int count = 0;
    // Builds a query such as SELECT CONFIGREAD_Baudrate1 FROM IUConfigsRead WHERE CONFIGREAD_ID=
    // followed by the row's ID.
    if (!TOVISDatabase::ExecuteQueryMySQL(mysql,
                                          "SELECT " + row.Prefix + member + " FROM " + table + " WHERE " + row.Prefix +
                                              "ID=" + std::to_string(row.ID),
                                          count, result, true) ||
        result == nullptr)
        return QStringLiteral("<no result>");
    MYSQL_ROW values = mysql_fetch_row(result);
    // A missing row or an SQL NULL column is reported as the text NULL.
    const QString value =
        values != nullptr && values[0] != nullptr ? QString::fromUtf8(values[0]) : QStringLiteral("NULL");
    // The result set is freed before the value is returned.
    mysql_free_result(result);
    return value;
}

// ---- Every model setting through the menus, on each sample

struct SampleCase {
    // Stem of the sample the simulated meter is built from.
    const char* stem;
    Layout layout;
    const char* sensor;  // the switch variable
    const char* winter;  // the single or winter value ("" for the monthly layout)
    const char* summer;
    bool displayOn;      // "Display always ON" offered
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.stem; }

class KT25FrameOnTheSample : public testing::TestWithParam<SampleCase> {};

TEST_P(KT25FrameOnTheSample, ChangesEverySettingWritesItAndReadsItBack) {
    const SampleCase& c = GetParam();
    KT25Product product(c.stem);
    ASSERT_TRUE(product.Connect());
    TOVISDatabase& database = *product.rig.Variables->Database;
    ASSERT_TRUE(database.ConnectMySQL());
    // Config ID of the new entry. Both rows are pointed at it before they are inserted.
    const auto config = static_cast<uint32_t>(AddEntry(database.MySQL));
    {
        const auto frame = product.Read();
        EXPECT_EQ(frame->Text("editBaudrate1"), QStringLiteral("2400 bds"));
        EXPECT_EQ(frame->Text("editBaudrate2"), QStringLiteral("9600 bds"));
        EXPECT_EQ(frame->Text("editFlowHydrometer"), QStringLiteral("Disabled"));
        EXPECT_EQ(frame->Text("editInputPulseWeight"), QStringLiteral("1L/pulse"));
        EXPECT_EQ(frame->Text("editSamplingFrequency"), QStringLiteral("Default"));
        EXPECT_EQ(frame->Text("editTariff1Mode"), QStringLiteral("No tariff"));
        EXPECT_FALSE(frame->Spin("spinTariff1Value")->isEnabled());
        EXPECT_DOUBLE_EQ(frame->Spin("spinTariff1Value")->value(), 12.5);
        EXPECT_EQ(frame->Text("editHotWater"), QStringLiteral("Disabled"));
        EXPECT_FALSE(frame->Spin("spinHotWater")->isEnabled());
        EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("kWh - 3d|m3 - 3d"));
        // Only the monthly layout shows the monthly spins, and only the seasons layout shows the
        // summer panel. Every layout but the monthly one shows the hot water spin.
        EXPECT_EQ(frame->Shown("pnlVirtualTemps"), c.layout == Layout::Monthly);
        EXPECT_EQ(frame->Shown("pnlVirtual"), c.layout == Layout::Seasons);
        EXPECT_EQ(frame->Shown("spinHotWater"), c.layout != Layout::Monthly);
        // The first value's label names winter only where a summer value follows it.
        EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("lblVirtualWinter"))->text(),
                  c.layout == Layout::Seasons ? QStringLiteral("Winter value (°C) :")
                                              : QStringLiteral("Cold water value (°C) :"));
        EXPECT_EQ(frame->Shown("pnlDisplayON"), c.displayOn);
        EXPECT_EQ(frame->GetQp(), 0);

        ASSERT_TRUE(frame->SetReadConfigIntoDatabase());
        // The link to the entry is set after the row is filled and before it is inserted.
        database.IUConfigsRead->Config = config;
        ASSERT_TRUE(database.IUConfigsRead->Insert(database.MySQL));
        const auto read = [&database](const char* member) {
            return Column(database.MySQL, *database.IUConfigsRead, member);
        };
        EXPECT_EQ(read("Baudrate1"), QStringLiteral("1"));
        EXPECT_EQ(read("Baudrate2"), QStringLiteral("0"));
        EXPECT_EQ(read("InputPulseWeight"), QStringLiteral("10"));
        EXPECT_EQ(read("FreqT"), QStringLiteral("40"));
        // 12.5 is compared as a number, since the test does not fix the column's text form.
        EXPECT_EQ(read("TariffValue1").toDouble(), 12.5);
        EXPECT_EQ(read("Hydrometer"), QStringLiteral("0"));
        EXPECT_EQ(read("Sanitary"), QStringLiteral("0"));

        // Opening the first rate's menu sends the next rate choice to editBaudrate1. The second
        // rate is chosen the same way, through its own button.
        frame->editBaudrate1ClickBtn();
        frame->Click("N9600bds1");
        frame->editBaudrate2ClickBtn();
        frame->Click("N1200bds1");
        frame->Click("Traditional30410101");
        // Hydrometer, then a pulse weight of the new unit, then a display configuration.
        frame->Click("Enabled1");
        // Enabling the hydrometer raises the pulse weight alarm, which stays until a weight in
        // pulses per litre is chosen.
        EXPECT_TRUE(frame->HasAlarms());
        // 7.5 pulses per litre, stored as 15. The stored value is twice the shown one, just as 9
        // stands for 4.5 in the edge cases.
        frame->Click("N7pulseL1");
        EXPECT_FALSE(frame->Shown("alarmPulseWeight"));
        EXPECT_TRUE(frame->HasAlarms());  // now the display alarm
        // Fills the display menu from the catalogue of the new pulse weight.
        frame->popDisplayConfigsPopup();
        const QList<QAction*> configurations = frame->Menu("popDisplayConfigs")->actions();
        ASSERT_GE(configurations.size(), 2);
        configurations.at(1)->trigger();  // MWh, 3 and 2 decimals, divider 10
        EXPECT_FALSE(frame->HasAlarms());
        frame->editTariff1ModeClickBtn();
        // Tariff mode 1 enables the first threshold spin, which stays disabled in mode 0.
        frame->Click("Inlettemperature1");
        EXPECT_TRUE(frame->Spin("spinTariff1Value")->isEnabled());
        frame->Spin("spinTariff1Value")->setValue(55.5);
        frame->editTariff2ModeClickBtn();
        // Tariff mode 5 is used for the second threshold.
        frame->Click("Power1");
        frame->Spin("spinTariff2Value")->setValue(120.25);
        // Enabling hot water makes spinHotWater editable. The sensor switch found as 1 in EEPROM
        // below is the one this enables.
        frame->Click("MenuItem8");
        EXPECT_TRUE(frame->Spin("spinHotWater")->isEnabled());
        frame->Spin("spinHotWater")->setValue(12.25);
        frame->Spin("spinVirtualSummer")->setValue(17.5);
        // Month m gets m + 0.5, so month 7 holds 7.5 and month 12 holds 12.5.
        for (int month = 1; month <= 12; ++month)
            frame->Spin(QStringLiteral("spinVirtualTemp%1").arg(month))->setValue(month + 0.5);

        // Saves the frame's current values as a template row before the write, so the row shows
        // the user's choices rather than the product.
        ASSERT_TRUE(frame->SetTemplateConfigIntoDatabase());
        const TUserConfigsTable& saved = *database.UserConfigs;
        EXPECT_EQ(saved.FreqType, 20);  // the period itself
        // 1200 bds is code 2.
        EXPECT_EQ(saved.Baudrate2, 2);
        EXPECT_EQ(saved.InputPulseWeight, 15);
        EXPECT_TRUE(saved.Hydrometer);
        EXPECT_EQ(saved.TariffMode2, 5);
        EXPECT_EQ(saved.SanitarySummerValue, 17.5f);
        // Index 11 is the twelfth month.
        EXPECT_EQ(saved.Tvirtual[11], 12.5f);

        // Fills and inserts the written row, linked to the same entry as the read row.
        ASSERT_TRUE(frame->SetWrittenConfigIntoDatabase());
        database.IUConfigsWrite->Config = config;
        ASSERT_TRUE(database.IUConfigsWrite->Insert(database.MySQL));
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    }
    // The areas are written after the frame's block ends, so the EEPROM shows what the control
    // received.
    ASSERT_TRUE(product.WriteAreas());

    // 9600 bds is code 0, 1200 bds is code 2, the Traditional period is 20, the hydrometer is 1,
    // and 7.5 pulse/L is 15.
    EXPECT_EQ(product.Byte("Mbus_Baudrate_1"), 0u);
    EXPECT_EQ(product.Byte("Mbus_Baudrate_2"), 2u);
    EXPECT_EQ(product.Byte("Temp_PeriodT"), 20u);
    EXPECT_EQ(product.Byte("Flow_Hydrometer"), 1u);
    EXPECT_EQ(product.Word("Volume_PulseValue"), 15u);
    EXPECT_EQ(product.Byte("Tariff_ThresholdType1"), 1u);
    EXPECT_EQ(product.Real("Tariff_ThresholdValue1"), 55.5f);
    EXPECT_EQ(product.Byte("Tariff_ThresholdType2"), 5u);
    EXPECT_EQ(product.Real("Tariff_ThresholdValue2"), 120.25f);
    // Enabled hot water writes 1 to whichever switch the sample has.
    EXPECT_EQ(product.Byte(c.sensor), 1u);
    // The volume decimals of 2 come from the chosen display configuration.
    EXPECT_EQ(product.Byte("Volume_DisplayDecimNb"), 2u);
    // The monthly layout writes all twelve values. The other layouts write the hot water spin as
    // the single or winter value, and the seasons layout also writes the summer value.
    if (c.layout == Layout::Monthly) {
        EXPECT_EQ(product.Real("Temp_Tvirtual1"), 1.5f);
        EXPECT_EQ(product.Real("Temp_Tvirtual12"), 12.5f);
    } else {
        EXPECT_EQ(product.Real(c.winter), 12.25f);
        if (c.layout == Layout::Seasons) {
            EXPECT_EQ(product.Real(c.summer), 17.5f);
        }
    }

    // A second read proves the values reached the meter, not only the edits.
    const auto again = product.Read();
    EXPECT_EQ(again->Text("editBaudrate1"), QStringLiteral("9600 bds"));
    EXPECT_EQ(again->Text("editBaudrate2"), QStringLiteral("1200 bds"));
    EXPECT_EQ(again->Text("editSamplingFrequency"), QStringLiteral("Traditional"));
    EXPECT_EQ(again->Text("editFlowHydrometer"), QStringLiteral("Enabled"));
    EXPECT_EQ(again->Text("editInputPulseWeight"), QStringLiteral("7.5 pulse/L"));
    EXPECT_EQ(again->Text("editDisplayConfig"), QStringLiteral("MWh - 3d|m3 - 2d"));  // the hydrometer catalogue
    EXPECT_EQ(again->Text("editTariff1Mode"), QStringLiteral("Inlet temp"));
    EXPECT_DOUBLE_EQ(again->Spin("spinTariff1Value")->value(), 55.5);
    EXPECT_EQ(again->Text("editTariff2Mode"), QStringLiteral("Power"));
    EXPECT_EQ(again->Text("editHotWater"), QStringLiteral("Enabled"));
    if (c.layout == Layout::Monthly) {
        EXPECT_DOUBLE_EQ(again->Spin("spinVirtualTemp7")->value(), 7.5);
    } else {
        EXPECT_DOUBLE_EQ(again->Spin("spinHotWater")->value(), 12.25);
        if (c.layout == Layout::Seasons) {
            EXPECT_DOUBLE_EQ(again->Spin("spinVirtualSummer")->value(), 17.5);
        }
    }

    const auto written = [&database](const char* column) {
        return Column(database.MySQL, *database.IUConfigsWrite, column);
    };
    // The written row holds the codes sent to the product, the same ones found in EEPROM above.
    EXPECT_EQ(written("Baudrate1"), QStringLiteral("0"));
    EXPECT_EQ(written("Baudrate2"), QStringLiteral("2"));
    EXPECT_EQ(written("InputPulseWeight"), QStringLiteral("15"));
    EXPECT_EQ(written("FreqT"), QStringLiteral("20"));
    EXPECT_EQ(written("TariffMode1"), QStringLiteral("1"));
    EXPECT_EQ(written("TariffMode2"), QStringLiteral("5"));
    EXPECT_EQ(written("TariffValue2").toDouble(), 120.25);
    EXPECT_EQ(written("Hydrometer"), QStringLiteral("1"));
    EXPECT_EQ(written("Sanitary"), QStringLiteral("1"));
    // SanitaryValue holds the hot water spin, and SanitarySummerValue holds the summer spin.
    EXPECT_EQ(written("SanitaryValue").toDouble(), 12.25);
    EXPECT_EQ(written("SanitarySummerValue").toDouble(), 17.5);
    EXPECT_EQ(written("Tvirtual12").toDouble(), 12.5);
}

// Four samples: an ADVANCED sample for each layout, plus a KT310 sample that uses other variable
// names for the switch and the season values.
INSTANTIATE_TEST_SUITE_P(
    Samples, KT25FrameOnTheSample,
    testing::Values(SampleCase{"ADVANCED_10-16", Layout::Single, "Temp_VirtualSensor", "Temp_Tvirtual", "", false},
                    SampleCase{"ADVANCED_10-19", Layout::Seasons, "Temp_VirtualSensor", "Temp_TvirtualWinter",
                               "Temp_TvirtualSummer", true},
                    SampleCase{"ADVANCED_10-21", Layout::Monthly, "Temp_VirtualSensor", "", "", true},
                    SampleCase{"KT310_10-18", Layout::Seasons, "Temp_VirtualSensorEnabled", "Temp_TVirtualWint",
                               "Temp_TVirtualSumm", false}),
    [](const testing::TestParamInfo<SampleCase>& info) {
        // gtest allows only letters, digits and underscores in a parameter name, so each '-'
        // becomes '_'.
        std::string name = info.param.stem;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// ---- Edge cases: a setting read, perhaps changed, written and found in memory

struct EdgeCase {
    const char* name;
    const char* stem;
    std::function<void(sim::SimProductMeter&)> before;  // meter settings before the read
    // Frame actions made after the read and before the write; null for none.
    std::function<void(TKT25TestFrame&)> change;
    std::function<void(const KT25Product&, TKT25TestFrame&)> check;  // after the areas were written
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

// The frame's settings as a template, with the template's period.
void ApplyTemplate(TKT25TestFrame& frame, TApplicationVariables& variables, int freqType,
                   const std::function<void(TUserConfigsTable&)>& more = nullptr) {
    // Saves the frame as the template row, then overwrites its FreqType and any field that more
    // changes. Last it loads the row back as a template. A failing ASSERT here ends only this
    // helper.
    ASSERT_TRUE(frame.SetTemplateConfigIntoDatabase());
    TUserConfigsTable& row = *variables.Database->UserConfigs;
    row.FreqType = freqType;
    if (more) more(row);
    ASSERT_TRUE(frame.GetConfigFromTemplate());
}

class KT25FrameEdge : public testing::TestWithParam<EdgeCase> {};

// Each case runs in order: meter settings, connect, read, an optional frame change, writing to the
// control and the areas, then the case's own checks.
TEST_P(KT25FrameEdge, WritesWhatTheFrameShows) {
    const EdgeCase& c = GetParam();
    KT25Product product(c.stem);
    if (c.before) c.before(*product.rig.Meter);
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    if (c.change) c.change(*frame);
    ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    ASSERT_TRUE(product.WriteAreas());
    c.check(product, *frame);
}

// Gives the case lambdas the frame's application variables through the test subclass.
TApplicationVariables* VariablesOf(TKT25TestFrame& frame) { return frame.AppVariables; }

// Edits that a KT25 template colours. editHotWater is checked separately, because it keeps its
// normal colour.
const char* const kTemplateColoured[] = {"editBaudrate1",        "editBaudrate2",   "editInputPulseWeight",
                                         "editSamplingFrequency", "editTariff1Mode", "editTariff2Mode",
                                         "editFlowHydrometer",    "editApplication", "editDisplayConfig"};

INSTANTIATE_TEST_SUITE_P(
    Cases, KT25FrameEdge,
    testing::Values(
        EdgeCase{"Period30IsCustomAndWrittenBack", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) { m.setVariable("Temp_PeriodT", {30}); }, nullptr,
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     // Period 30 is no preset, so it is shown as Custom and written back
                     // unchanged.
                     EXPECT_EQ(f.Text("editSamplingFrequency"), QStringLiteral("Custom"));
                     EXPECT_EQ(p.Byte("Temp_PeriodT"), 30u);
                 }},
        EdgeCase{"TraditionalWrites20", "ADVANCED_10-21", nullptr,
                 [](TKT25TestFrame& f) { f.Click("Traditional30410101"); },
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editSamplingFrequency"), QStringLiteral("Traditional"));
                     // Traditional is written as period 20.
                     EXPECT_EQ(p.Byte("Temp_PeriodT"), 20u);
                 }},
        EdgeCase{"CustomWithTheReadPeriodChangesNothing", "ADVANCED_10-21", nullptr,
                 [](TKT25TestFrame& f) {
                     f.SetColors(true);
                     // Custom with an unchanged period is not a change: the text stays Default and
                     // the template colours remain.
                     f.Click("Custom1");
                 },
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editSamplingFrequency"), QStringLiteral("Default"));
                     EXPECT_EQ(f.Colour("editSamplingFrequency"), kTemplate);
                     EXPECT_EQ(p.Byte("Temp_PeriodT"), 40u);
                 }},
        EdgeCase{"KT25TemplateWith10SelectsFastPowerChange", "ADVANCED_10-21", nullptr,
                 [](TKT25TestFrame& f) {
                     // FreqType 10 selects Fast power change, and Baudrate1 2 shows 1200 bds.
                     ApplyTemplate(f, *VariablesOf(f), 10, [](TUserConfigsTable& row) { row.Baudrate1 = 2; });
                 },
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editSamplingFrequency"), QStringLiteral("Fast power change"));
                     EXPECT_EQ(f.Text("editBaudrate1"), QStringLiteral("1200 bds"));
                     for (const char* edit : kTemplateColoured) EXPECT_EQ(f.Colour(edit), kTemplate) << edit;
                     for (const char* spin : {"spinTariff1Value", "spinTariff2Value", "spinVirtualTemp12"})
                         EXPECT_TRUE(f.Spin(spin)->styleSheet().contains(kTemplate.name())) << spin;
                     EXPECT_EQ(f.Colour("editHotWater"), kNormal);  // keeps its colour
                     EXPECT_EQ(p.Byte("Temp_PeriodT"), 10u);
                     EXPECT_EQ(p.Byte("Mbus_Baudrate_1"), 2u);
                 }},
        EdgeCase{"KTWaveTemplateKeepsThePeriod", "ADVANCED_10-19",
                 [](sim::SimProductMeter& m) { m.setVariable("Temp_PeriodT", {30}); },
                 [](TKT25TestFrame& f) { ApplyTemplate(f, *VariablesOf(f), 3); },
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editSamplingFrequency"), QStringLiteral("Custom"));
                     EXPECT_EQ(f.ReadPeriodT, 30);
                     EXPECT_EQ(p.Byte("Temp_PeriodT"), 30u);
                 }},
        EdgeCase{"BaudrateCode4IsKeptAndShownAt19200", "ADVANCED_10-16",
                 [](sim::SimProductMeter& m) { m.setVariable("Mbus_Baudrate_1", {4}); },
                 [](TKT25TestFrame& f) {
                     // Only the second rate is changed. The first keeps code 4, shown as 19200 bds
                     // and written back as 4, while 300 bds is code 3.
                     f.editBaudrate2ClickBtn();
                     f.Click("N300bds1");
                 },
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editBaudrate1"), QStringLiteral("19200 bds"));
                     EXPECT_EQ(f.Text("editBaudrate2"), QStringLiteral("300 bds"));
                     EXPECT_EQ(p.Byte("Mbus_Baudrate_1"), 4u);
                     EXPECT_EQ(p.Byte("Mbus_Baudrate_2"), 3u);
                 }},
        EdgeCase{"PulseValue40IsKeptAndShownAsItIs", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) { m.setVariable("Volume_PulseValue", {40, 0}); }, nullptr,
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     // 40 is written back unchanged and shown as a whole number of litres, with no
                     // blank before L/pulse.
                     EXPECT_EQ(f.Text("editInputPulseWeight"), QStringLiteral("4L/pulse"));
                     EXPECT_EQ(p.Word("Volume_PulseValue"), 40u);
                 }},
        EdgeCase{"PulseValue25", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) { m.setVariable("Volume_PulseValue", {25, 0}); }, nullptr,
                 [](const KT25Product&, TKT25TestFrame& f) {
                     // A fractional weight has a blank before L/pulse.
                     EXPECT_EQ(f.Text("editInputPulseWeight"), QStringLiteral("2.5 L/pulse"));
                 }},
        EdgeCase{"PulseValue100HasNoBlank", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) { m.setVariable("Volume_PulseValue", {100, 0}); }, nullptr,
                 [](const KT25Product&, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editInputPulseWeight"), QStringLiteral("10L/pulse"));
                 }},
        EdgeCase{"HydrometerPulsesPerLitreWithTheLocaleSeparator", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) {
                     m.setVariable("Flow_Hydrometer", {1});
                     m.setVariable("Volume_PulseValue", {15, 0});
                 },
                 [](TKT25TestFrame& f) {
                     // A stored 15 on a hydrometer shows 7.5 pulse/L.
                     EXPECT_EQ(f.Text("editInputPulseWeight"), QStringLiteral("7.5 pulse/L"));
                     TFormatSettings comma = GetFormatSettings();
                     const TFormatSettings saved = comma;
                     // With a comma as decimal separator, the new choice is formatted as 4,5.
                     comma.DecimalSeparator = ',';
                     SetFormatSettings(comma);
                     f.Click("N45pulseL1");
                     EXPECT_EQ(f.Text("editInputPulseWeight"), QStringLiteral("4,5 pulse/L"));
                     // The settings are restored before the menu opens, so later formatting uses
                     // the saved separator.
                     SetFormatSettings(saved);
                     // Choosing the first display configuration clears the display alarm raised by
                     // the pulse weight change.
                     f.DisplayMenu()->actions().at(0)->trigger();
                 },
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editFlowHydrometer"), QStringLiteral("Enabled"));
                     // 4.5 pulse/L is stored as 9.
                     EXPECT_EQ(p.Word("Volume_PulseValue"), 9u);
                 }},
        EdgeCase{"HydrometerValue2IsEnabledAndWrittenAs1", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) { m.setVariable("Flow_Hydrometer", {2}); }, nullptr,
                 [](const KT25Product& p, TKT25TestFrame& f) {
                     EXPECT_EQ(f.Text("editFlowHydrometer"), QStringLiteral("Enabled"));
                     // A stored 2 shows Enabled and is written back as 1.
                     EXPECT_EQ(p.Byte("Flow_Hydrometer"), 1u);
                 }},
        EdgeCase{"KT400SwitchOffWritesNeitherSeason", "KT310_10-18",
                 [](sim::SimProductMeter& m) {
                     m.setVariable("Temp_TVirtualWint", FloatBytes(10));
                     m.setVariable("Temp_TVirtualSumm", FloatBytes(15));
                 },
                 [](TKT25TestFrame& f) {
                     f.Spin("spinHotWater")->setValue(33);
                     f.Spin("spinVirtualSummer")->setValue(44);
                 },
                 [](const KT25Product& p, TKT25TestFrame&) {
                     // The KT400 switch stays 0, so the changed winter and summer spins are not
                     // written, and the old 10 and 15 remain.
                     EXPECT_EQ(p.Byte("Temp_VirtualSensorEnabled"), 0u);
                     EXPECT_EQ(p.Real("Temp_TVirtualWint"), 10.0f);
                     EXPECT_EQ(p.Real("Temp_TVirtualSumm"), 15.0f);
                 }},
        EdgeCase{"SingleValueWithTheSwitchOffIsNotWritten", "ADVANCED_10-16",
                 [](sim::SimProductMeter& m) { m.setVariable("Temp_Tvirtual", FloatBytes(10)); },
                 [](TKT25TestFrame& f) { f.Spin("spinHotWater")->setValue(33); },
                 [](const KT25Product& p, TKT25TestFrame&) { EXPECT_EQ(p.Real("Temp_Tvirtual"), 10.0f); }},
        EdgeCase{"MonthlyValuesWrittenWhateverTheSwitch", "ADVANCED_10-21", nullptr,
                 [](TKT25TestFrame& f) { f.Spin("spinVirtualTemp7")->setValue(21.75); },
                 [](const KT25Product& p, TKT25TestFrame&) {
                     // The monthly values are written even though the switch is 0.
                     EXPECT_EQ(p.Byte("Temp_VirtualSensor"), 0u);
                     EXPECT_EQ(p.Real("Temp_Tvirtual7"), 21.75f);
                 }},
        EdgeCase{"ALargeThresholdIsKept", "ADVANCED_10-21",
                 [](sim::SimProductMeter& m) { m.setVariable("Tariff_ThresholdValue2", FloatBytes(1.5e9f)); }, nullptr,
                 [](const KT25Product& p, TKT25TestFrame&) { EXPECT_EQ(p.Real("Tariff_ThresholdValue2"), 1.5e9f); }},
        EdgeCase{"TariffMode0DisablesTheSpinButTheValueIsWritten", "ADVANCED_10-19", nullptr,
                 [](TKT25TestFrame& f) {
                     // Mode 0 disables the spin, yet setValue still changes it, and that value is
                     // written.
                     EXPECT_FALSE(f.Spin("spinTariff1Value")->isEnabled());
                     f.Spin("spinTariff1Value")->setValue(33.25);
                 },
                 [](const KT25Product& p, TKT25TestFrame&) {
                     EXPECT_EQ(p.Byte("Tariff_ThresholdType1"), 0u);
                     EXPECT_EQ(p.Real("Tariff_ThresholdValue1"), 33.25f);
                 }}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---- Failures and the alarm chain

TEST(KT25FrameProduct, AFailedCommonReadShowsNothingOfTheModel) {
    KT25Product product("ADVANCED_10-21");
    ASSERT_TRUE(product.Connect());
    sim::ProductMeterFaults silent;
    silent.silent = true;
    product.rig.Meter->setFaults(silent);
    TKT25TestFrame frame(product.rig.Variables.get());
    // A silent meter makes the common read fail, so no model value is shown and PeriodT stays 0.
    EXPECT_FALSE(frame.GetConfigFromActiveX());
    EXPECT_TRUE(frame.Text("editBaudrate1").isEmpty());
    EXPECT_TRUE(frame.Text("editSamplingFrequency").isEmpty());
    EXPECT_EQ(frame.PeriodT, 0);
}

TEST(KT25FrameProduct, AChangedFlowSensorKindHoldsTheWriteUntilPulseWeightAndDisplayAreChosen) {
    KT25Product product("ADVANCED_10-21");
    ASSERT_TRUE(product.Connect());
    const auto frame = product.Read();
    EXPECT_FALSE(frame->HasAlarms());
    // Enabling the hydrometer shows the pulse weight alarm and opens the pulses-per-litre menu
    // instead of the litre menu.
    frame->Click("Enabled1");
    EXPECT_TRUE(frame->Shown("alarmPulseWeight"));
    EXPECT_TRUE(frame->Shown("shapePulseWeight"));
    EXPECT_TRUE(frame->Menu("popInputPulseWeightHydrometer")->isVisible());
    EXPECT_FALSE(frame->Menu("popInputPulseWeight")->isVisible());
    EXPECT_TRUE(frame->HasAlarms());
    // Closes the menu that the handler opened.
    frame->Menu("popInputPulseWeightHydrometer")->hide();

    // A hydrometer weight clears the pulse weight alarm and opens the display menu, whose alarm
    // remains.
    frame->Click("N10pulseL1");
    EXPECT_EQ(frame->Text("editInputPulseWeight"), QStringLiteral("10 pulse/L"));
    EXPECT_FALSE(frame->Shown("alarmPulseWeight"));
    EXPECT_TRUE(frame->Menu("popDisplayConfigs")->isVisible());
    EXPECT_TRUE(frame->HasAlarms());
    const QList<QAction*> entries = frame->Menu("popDisplayConfigs")->actions();
    ASSERT_FALSE(entries.isEmpty());
    // The first configuration of that catalogue: kWh with 0 decimals and m3 with 2.
    entries.at(0)->trigger();
    EXPECT_FALSE(frame->HasAlarms());
    EXPECT_EQ(frame->Text("editDisplayConfig"), QStringLiteral("kWh - 0d|m3 - 2d"));
}

}  // namespace
