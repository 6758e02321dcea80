// The KT Wave frame against the built control and the simulated meter of the
// compact calculator and of the water meter: reading, every model setting
// changed through its menu or button, written and read again; the rows
// stored in the embedded server.
#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "configuration_suite/configuration/FrameRBU_KTWave.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/MySQLQuery.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "tests/suite/common/RecordingLabelApplication.h"
#include "tests/suite/configuration/FrameProduct.h"

namespace {

// Background expected on a setting edit after a normal read. It is checked on editFrequencies at
// the end of the first test.
const QColor kNormal(0xC1, 0xEB, 0xFF);

// The frame's widgets by name, as a user reaches them.
struct Widgets {
    TFrameRBU_KTWave& f;
    // Each accessor looks the widget up with findChild by its object name, the way a user would
    // find it, and then reads or acts on it.
    QString Text(const char* edit) const { return f.findChild<QLineEdit*>(QString::fromLatin1(edit))->text(); }
    QColor Colour(const char* edit) const {
        return f.findChild<TSettingEdit*>(QString::fromLatin1(edit))->Background();
    }
    bool Shown(const char* widget) const { return f.findChild<QWidget*>(QString::fromLatin1(widget))->isVisibleTo(&f); }
    void Click(const char* item) const { f.findChild<QAction*>(QString::fromLatin1(item))->trigger(); }
    QRadioButton* Radio(const char* name) const { return f.findChild<QRadioButton*>(QString::fromLatin1(name)); }
    QSpinBox* Hydraulic() const { return f.findChild<QSpinBox*>(QStringLiteral("spinHydraulicNumber")); }
    QDoubleSpinBox* Temp(int i) const {
        return f.findChild<QDoubleSpinBox*>(QStringLiteral("spinVirtualTemp%1").arg(i));
    }
    QString MenuCaption(const char* item) const { return f.findChild<QAction*>(QString::fromLatin1(item))->text(); }
};

// Builds the 32-bit pattern with the last byte as the most significant, then copies the bits into
// a float. For example, the bytes {0x00, 0x00, 0x20, 0x41} give 0x41200000, which is 10.0f.
float FloatOf(const sim::Bytes& bytes) {
    uint32_t bits = 0;
    for (size_t i = bytes.size(); i-- > 0;) bits = (bits << 8) | bytes[i];
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reverse of FloatOf: the float's bits are split least significant byte first, as the meter stores
// them.
sim::Bytes BytesOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// The sample meter with known common settings, the periods 40, 40, 40, 40
// (no preset), baud rate 2400, no hydraulic check, virtual sensor off and
// all virtual temperatures 10.
class KTWaveProduct : public FrameProduct {
public:
    // WaterMeter is true only when the stem starts with "WATERMETER" (rfind at position 0). That
    // flag decides whether virtual temperatures are set up and expected.
    explicit KTWaveProduct(const std::string& stem) : FrameProduct(stem), WaterMeter(stem.rfind("WATERMETER", 0) == 0) {
        sim::SimProductMeter& m = *rig.Meter;
        m.setVariable("Flow_Qp_Calculator", {0xDC, 0x05});  // 1500 L/h
        // Code 1 is shown by the frame as "2400 bds". A zero flow meter number reads as no
        // hydraulic check.
        m.setVariable("Mbus_Baudrate", {1});
        m.setVariable("FlowMeter_Number", {0, 0, 0});
        SetPeriods({40, 40, 40, 40});
        // Only the calculator model gets virtual sensor variables. The water meter read shows no
        // virtual temperature panel.
        if (!WaterMeter) {
            m.setVariable("Temp_VirtualSensor", {0});
            for (int i = 1; i <= 12; ++i) m.setVariable("Temp_Tvirtual" + std::to_string(i), BytesOf(10.0f));
        }
    }

    std::unique_ptr<TFrameRBU_KTWave> NewFrame() {
        auto frame = std::make_unique<TFrameRBU_KTWave>(nullptr);
        // FenwiraFlag tells the frame it faces the water meter model, which picks the display
        // catalogue checked later.
        frame->FenwiraFlag = WaterMeter;
        frame->SetApplicationVariables(rig.Variables.get());
        return frame;
    }
    std::unique_ptr<TFrameRBU_KTWave> Read() {
        auto frame = NewFrame();
        // On a failed read, the rig's UI events are printed to explain why.
        EXPECT_TRUE(frame->GetConfigFromActiveX()) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
        return frame;
    }
    // Reads size bytes from the simulated meter's EEPROM at the address of the named variable.
    sim::Bytes Memory(const char* variable, size_t size) const {
        return rig.Meter->eeprom(*rig.Meter->eepromVariable(variable), size);
    }
    // Least significant byte first; the product stores "int3" the other way round.
    uint32_t Number(const char* variable, size_t size, bool mostSignificantFirst = false) const {
        sim::Bytes bytes = Memory(variable, size);
        if (mostSignificantFirst) std::reverse(bytes.begin(), bytes.end());
        uint32_t value = 0;
        for (size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
        return value;
    }
    // The order T, Qus, VSon, InSignalAmpl matches SetPeriods and the preset tuples in the cases
    // below.
    sim::Bytes Periods() const {
        return {uint8_t(Number("Temp_PeriodT", 1)), uint8_t(Number("Flow_PeriodQus", 1)),
                uint8_t(Number("Flow_PeriodVSon", 1)), uint8_t(Number("Flow_PeriodInSignalAmpl", 1))};
    }
    void SetPeriods(const sim::Bytes& periods) {
        rig.Meter->setVariable("Temp_PeriodT", {periods[0]});
        rig.Meter->setVariable("Flow_PeriodQus", {periods[1]});
        rig.Meter->setVariable("Flow_PeriodVSon", {periods[2]});
        rig.Meter->setVariable("Flow_PeriodInSignalAmpl", {periods[3]});
    }

    const bool WaterMeter;
};

// ---- Every model setting through the menus and buttons, written and read again

struct SampleCase {
    const char* stem;
    // Each model has its own Traditional preset, so the expected periods come with the sample.
    sim::Bytes traditional;  // the Traditional preset's periods
};

class KTWaveSample : public testing::TestWithParam<SampleCase> {};

// The test reads the defaults, changes every setting through its menu item or button, and puts
// them into the images. It then writes the areas to the meter, checks the EEPROM, and checks a
// fresh read.
TEST_P(KTWaveSample, EveryModelSettingIsWrittenAndReadAgain) {
    KTWaveProduct product(GetParam().stem);
    ASSERT_TRUE(product.Connect());
    const bool virtualTemps = !product.WaterMeter;
    {
        const auto frame = product.Read();
        const Widgets w{*frame};
        EXPECT_EQ(w.Text("editBaudrate"), QStringLiteral("2400 bds"));
        EXPECT_TRUE(w.Radio("rbHydraulicNo")->isChecked());
        EXPECT_FALSE(w.Hydraulic()->isEnabled());
        EXPECT_EQ(w.Text("editFrequencies"), QStringLiteral("Custom"));
        EXPECT_EQ(frame->PeriodT, 40);
        EXPECT_TRUE(w.Shown("pnlDisplayON"));
        EXPECT_TRUE(w.Shown("pnlDateTimeConfig"));
        EXPECT_EQ(w.Shown("pnlVirtualTemps"), virtualTemps);
        EXPECT_EQ(frame->GetQp(), 1500);
        // The catalogue of the model (water meter: "Fenwira") for the nominal flow.
        EXPECT_EQ(frame->DisplayConfigs->GetCount(), product.WaterMeter ? 3 : 5);
        EXPECT_EQ(w.Text("editDisplayConfig"),
                  product.WaterMeter ? QStringLiteral("m3 - 3d") : QStringLiteral("kWh - 3d|m3 - 3d"));
        if (virtualTemps) {
            EXPECT_TRUE(w.Radio("rbVirtualSensorNo")->isChecked());
            EXPECT_DOUBLE_EQ(w.Temp(12)->value(), 10.0);
        }

        // The 9600 item stores code 0 (checked below), so the codes do not follow the speeds in
        // order.
        w.Click("N9600bds1");
        w.Radio("rbHydraulicYes")->click();
        EXPECT_TRUE(w.Hydraulic()->isEnabled());
        w.Hydraulic()->setValue(4321);
        w.Click("Traditional30410101");
        if (virtualTemps) {
            w.Radio("rbVirtualSensorYes")->click();
            for (int i = 1; i <= 12; ++i) w.Temp(i)->setValue(12.5 + i);
        }
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
        EXPECT_EQ(frame->PeriodT, GetParam().traditional[0]);
        EXPECT_EQ(frame->PeriodQus, GetParam().traditional[1]);
    }
    // Sends the images prepared by SetConfigIntoActiveX to the meter. Only after this do the
    // EEPROM checks see the new values.
    ASSERT_TRUE(product.WriteAreas());

    EXPECT_EQ(product.Number("Mbus_Baudrate", 1), 0u);
    // The hydraulic number is stored most significant byte first, unlike the other numbers.
    EXPECT_EQ(product.Number("FlowMeter_Number", 3, true), 4321u);
    EXPECT_EQ(product.Periods(), GetParam().traditional);
    if (virtualTemps) {
        EXPECT_EQ(product.Number("Temp_VirtualSensor", 1), 1u);
        for (int i = 1; i <= 12; ++i)
            EXPECT_FLOAT_EQ(FloatOf(product.Memory(("Temp_Tvirtual" + std::to_string(i)).c_str(), 4)), 12.5f + i);
    }

    const auto again = product.Read();
    const Widgets w{*again};
    EXPECT_EQ(w.Text("editBaudrate"), QStringLiteral("9600 bds"));
    EXPECT_TRUE(w.Radio("rbHydraulicYes")->isChecked());
    EXPECT_EQ(w.Hydraulic()->value(), 4321);
    EXPECT_EQ(w.Text("editFrequencies"), QStringLiteral("Traditional"));
    if (virtualTemps) {
        EXPECT_TRUE(w.Radio("rbVirtualSensorYes")->isChecked());
        EXPECT_EQ(again->VirtualSensor, 1);
        EXPECT_DOUBLE_EQ(w.Temp(7)->value(), 19.5);
    }
    // Once the periods match a preset, the frequencies edit is back to its normal background.
    EXPECT_EQ(w.Colour("editFrequencies"), kNormal);
    // No UI event may be raised during the whole sequence.
    EXPECT_TRUE(product.rig.Ui.Events.isEmpty()) << product.rig.Ui.Events.join(QLatin1Char('\n')).toStdString();
}

// Test names are the stem up to the first underscore, here COMPACT and WATERMETER.
INSTANTIATE_TEST_SUITE_P(Samples, KTWaveSample,
                         testing::Values(SampleCase{"COMPACT_19-45", {20, 4, 14, 14}},
                                         SampleCase{"WATERMETER_19-12", {0, 4, 10, 10}}),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             std::string name = info.param.stem;
                             return name.substr(0, name.find('_'));
                         });

// ---- The read and written rows in the embedded server

// The database of this process in its own data folder, ended with the test.
class ServerSession {
public:
    // Started keeps the ConnectMySQL result, and the destructor disconnects only in that case.
    explicit ServerSession(TOVISDatabase& database) : Database(database), Started(database.ConnectMySQL()) {}
    ~ServerSession() {
        if (Started) Database.DisconnectMySQL();
    }
    // Inserts the configuration entry the rows belong to; its id.
    int NewEntry() {
        // Registers a known product and inserts the IUConfigs row with the same manufacturer
        // number. The insert fills ConfigID, which links the read and written rows below.
        EXPECT_TRUE(Database.KnownProductsEntry("12345678", 0x19, 0x45, "00000000", 1, 0, 0, 2, 0));
        Database.IUConfigs->ManufacturerNumber = "12345678";
        EXPECT_TRUE(Database.IUConfigs->Insert(Database.MySQL));
        return Database.IUConfigs->ConfigID;
    }
    // The stored row as column name -> text.
    std::map<std::string, std::string> Row(const std::string& table, const std::string& prefix, int id) {
        TMySQLQuery query(Database.MySQL);
        EXPECT_TRUE(query.Open("SELECT * FROM " + table + " WHERE " + prefix + "ID=" + std::to_string(id)));
        std::map<std::string, std::string> row;
        // Column names lose their table prefix, so CONFIGREAD_Baudrate1 becomes Baudrate1. Every
        // value is kept as text.
        for (const std::string& name : query.FieldNames) row[name.substr(prefix.size())] = query.FieldByName(name);
        return row;
    }

    TOVISDatabase& Database;
    const bool Started;
};

struct RowCase {
    const char* stem;
    std::vector<std::string> fastFlowChange;  // the preset's periods, FreqT to FreqSigAmp
};

class KTWaveRows : public testing::TestWithParam<RowCase> {};

// The read row is stored straight from a fresh read. The written row is stored after changes
// through the menus, and both are then fetched back by their ids.
TEST_P(KTWaveRows, HoldTheFrameMembersAndTheWrittenPeriods) {
    KTWaveProduct product(GetParam().stem);
    ServerSession server(*product.rig.Variables->Database);
    // The server can be started only once per process, so a second start skips rather than fails.
    if (!server.Started) GTEST_SKIP() << "the server of this process was started already; run each test alone (ctest)";
    ASSERT_TRUE(product.Connect());
    TOVISDatabase& database = server.Database;
    const int entry = server.NewEntry();

    const auto frame = product.Read();
    // Fills IUConfigsRead from the frame members. Config must then point at the entry before the
    // insert.
    ASSERT_TRUE(frame->SetReadConfigIntoDatabase());
    database.IUConfigsRead->Config = entry;
    ASSERT_TRUE(database.IUConfigsRead->Insert(database.MySQL));

    const Widgets w{*frame};
    w.Click("N1200bds1");
    w.Radio("rbHydraulicYes")->click();
    w.Hydraulic()->setValue(777);
    w.Click("Fastflowchange20110101");
    w.Radio("rbVirtualSensorYes")->click();
    w.Temp(5)->setValue(21.25);
    // The form stores the written row before it puts the settings into the images.
    ASSERT_TRUE(frame->SetWrittenConfigIntoDatabase());
    database.IUConfigsWrite->Config = entry;
    ASSERT_TRUE(database.IUConfigsWrite->Insert(database.MySQL));
    ASSERT_TRUE(frame->SetConfigIntoActiveX(false));

    auto read = server.Row("IUConfigsRead", "CONFIGREAD_", database.IUConfigsRead->ID);
    // Baud rate code 1 is the 2400 bds read from the sample meter.
    EXPECT_EQ(read["Baudrate1"], "1");
    EXPECT_EQ(read["Baudrate2"], "0");
    EXPECT_EQ(read["HydraulicNumber"], "0");
    EXPECT_EQ((std::vector<std::string>{read["FreqT"], read["FreqQus"], read["FreqVSon"], read["FreqSigAmp"]}),
              (std::vector<std::string>{"40", "40", "40", "40"}));
    EXPECT_EQ(read["Sanitary"], "0");
    // The water meter reads no virtual temperatures, so its column stays 0; the calculator reads
    // its 10.
    EXPECT_EQ(read["Tvirtual5"], product.WaterMeter ? "0" : "10");

    auto written = server.Row("IUConfigsWrite", "CONFIGWRITE_", database.IUConfigsWrite->ID);
    // The 1200 bds item stores code 2.
    EXPECT_EQ(written["Baudrate1"], "2");
    EXPECT_EQ(written["Baudrate2"], "0");
    EXPECT_EQ(written["HydraulicNumber"], "777");
    EXPECT_EQ(
        (std::vector<std::string>{written["FreqT"], written["FreqQus"], written["FreqVSon"], written["FreqSigAmp"]}),
        GetParam().fastFlowChange);
    // Also from the hidden panel of the water meter.
    EXPECT_EQ(written["Sanitary"], "1");
    // Temperature 5 was set in the form even where its panel is hidden, while Tvirtual12 keeps
    // what was read.
    EXPECT_EQ(written["Tvirtual5"], "21.25");
    EXPECT_EQ(written["Tvirtual12"], product.WaterMeter ? "0" : "10");
}

INSTANTIATE_TEST_SUITE_P(Samples, KTWaveRows,
                         testing::Values(RowCase{"COMPACT_19-45", {"20", "1", "14", "14"}},
                                         RowCase{"WATERMETER_19-12", {"0", "1", "10", "10"}}),
                         [](const testing::TestParamInfo<RowCase>& info) {
                             std::string name = info.param.stem;
                             return name.substr(0, name.find('_'));
                         });

// ---- Edge cases on the product

// The periods read, the preset shown and the caption of the Default item.
struct PresetCase {
    sim::Bytes periods;
    const char* shown;
};

struct PresetSample {
    const char* stem;
    const char* defaultCaption;
    std::vector<PresetCase> cases;
};

class KTWavePresetRead : public testing::TestWithParam<PresetSample> {};

// Each case rewrites the meter's periods and reads with a new frame over the same connection.
TEST_P(KTWavePresetRead, ShowsThePresetOfThePeriods) {
    KTWaveProduct product(GetParam().stem);
    ASSERT_TRUE(product.Connect());
    for (const PresetCase& c : GetParam().cases) {
        SCOPED_TRACE(c.shown);
        product.SetPeriods(c.periods);
        const auto frame = product.Read();
        const Widgets w{*frame};
        EXPECT_EQ(w.Text("editFrequencies"), QString::fromLatin1(c.shown));
        // The Default item's caption differs between the two models and does not change with the
        // periods read.
        EXPECT_EQ(w.MenuCaption("Default20610101"), QString::fromLatin1(GetParam().defaultCaption));
        EXPECT_EQ(frame->PeriodT, c.periods[0]);
        EXPECT_EQ(frame->PeriodQus, c.periods[1]);
        EXPECT_EQ(frame->PeriodVSon, c.periods[2]);
        EXPECT_EQ(frame->PeriodInSignalAmpl, c.periods[3]);
    }
}

// The same periods {0, 6, 10, 10} are Default on the water meter but Custom on the calculator,
// whose Default is {40, 6, 14, 14}.
INSTANTIATE_TEST_SUITE_P(Samples, KTWavePresetRead,
                         testing::Values(PresetSample{"WATERMETER_19-12",
                                                      "Default (0,3,5,5) sec",
                                                      {{{0, 6, 10, 10}, "Default"},
                                                       {{0, 2, 10, 10}, "Fast power change"}}},
                                         PresetSample{"COMPACT_19-45",
                                                      "Default (20 / 3 / 7 / 7) sec",
                                                      {{{0, 6, 10, 10}, "Custom"},
                                                       {{20, 1, 14, 14}, "Fast flow change"},
                                                       {{10, 4, 14, 14}, "Fast power change"},
                                                       {{40, 6, 14, 14}, "Default"}}}),
                         [](const testing::TestParamInfo<PresetSample>& info) {
                             std::string name = info.param.stem;
                             return name.substr(0, name.find('_'));
                         });

// A rate the menu does not offer is shown by its speed, kept and written
// back, and goes on the sticker as shown.
TEST(FrameRBU_KTWaveProduct, BaudrateCodeOutsideTheMenuIsKept) {
    KTWaveProduct product("COMPACT_19-45");
    // Code 4 is set before connecting, so the first read already sees it.
    product.rig.Meter->setVariable("Mbus_Baudrate", {4});
    ASSERT_TRUE(product.Connect());
    {
        const auto frame = product.Read();
        const Widgets w{*frame};
        EXPECT_EQ(w.Text("editBaudrate"), QStringLiteral("19200 bds"));
        EXPECT_EQ(frame->GetBaudrate(), 4);
        // Custom1 is the frequencies item that keeps the periods read.
        w.Click("Custom1");
        ASSERT_TRUE(frame->SetConfigIntoActiveX(false));

        RecordingLabelApplication labels;
        auto& document = labels.Declare(QStringLiteral("kt.lbl"),
                                        {QStringLiteral("OVIS_BAUDRATE"), QStringLiteral("ovis_baudrate")});
        ASSERT_TRUE(frame->ReplaceCodeSoftVariables(&document));
        EXPECT_EQ(document.Value(QStringLiteral("OVIS_BAUDRATE")), QStringLiteral("19200 bds"));
        // Sticker names are matched by case, so the lowercase variable stays empty.
        EXPECT_TRUE(document.Value(QStringLiteral("ovis_baudrate")).isEmpty());
    }
    ASSERT_TRUE(product.WriteAreas());
    EXPECT_EQ(product.Number("Mbus_Baudrate", 1), 4u);
    // "Custom" kept the product's periods.
    EXPECT_EQ(product.Periods(), (sim::Bytes{40, 40, 40, 40}));
    // A new read of the written meter still gives code 4.
    EXPECT_EQ(product.Read()->GetBaudrate(), 4);
}

// The common read fails: nothing of the model is shown and the read answers false.
TEST(FrameRBU_KTWaveProduct, AFailedAreaReadShowsNothing) {
    KTWaveProduct product("COMPACT_19-45");
    ASSERT_TRUE(product.Connect());
    // A silent meter answers nothing, so the common area read fails.
    sim::ProductMeterFaults silent;
    silent.silent = true;
    product.rig.Meter->setFaults(silent);
    const auto frame = product.NewFrame();
    EXPECT_FALSE(frame->GetConfigFromActiveX());
    const Widgets w{*frame};
    EXPECT_TRUE(w.Text("editBaudrate").isEmpty());
    EXPECT_TRUE(w.Text("editFrequencies").isEmpty());
    EXPECT_FALSE(w.Radio("rbHydraulicNo")->isChecked());
    EXPECT_FALSE(w.Radio("rbHydraulicYes")->isChecked());
    // No value reached the frame, so the spin box stays at 1, PeriodT stays 0, and neither radio
    // button is checked.
    EXPECT_EQ(w.Hydraulic()->value(), 1);
    EXPECT_EQ(frame->PeriodT, 0);
}

}  // namespace
