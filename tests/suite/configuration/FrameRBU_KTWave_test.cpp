// The KT Wave frame over a scripted control: what each write sends and in
// which order, refused writes, templates, colours and the frame's design.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "configuration_suite/configuration/FrameRBU_KTWave.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "platform/Clock.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/RecordingLabelApplication.h"
#include "tests/suite/common/RecordingShellUi.h"
#include "tests/suite/common/ScriptedOrvexX.h"

namespace {

// Background of a setting edit that is not template-coloured; checked against
// TSettingEdit::Background() after a template colouring is dropped.
const QColor kNormal(0xC1, 0xEB, 0xFF);
// Template colour, checked both as a setting edit's background and as text inside a spin box's
// style sheet via its "#rrggbb" name.
const QColor kTemplate(0x00, 0x80, 0x80);

// A scripted control that refuses the writes of some variables.
class TRefusingOrvexX : public TScriptedOrvexX {
public:
    // Lets the base script record and answer the write first, then overwrites only the result for
    // a refused name, so the call still appears in Calls() and the HRESULT stays the base one; a
    // refusal shows up only as SETVALUE_VARIABLE_NOT_FOUND in *Result.
    HRESULT SetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                             const VARIANT& NewValue, TSetVariableValue* Result) override {
        const HRESULT called = TScriptedOrvexX::SetVariableValue(Memory, AreaName, VariableName, NewValue, Result);
        if (Refused.count(FromBstr(VariableName)) != 0) *Result = SETVALUE_VARIABLE_NOT_FOUND;
        return called;
    }
    // Names whose writes are refused, matched exactly against the BSTR name; tests fill it after
    // the read so that reads are never affected.
    std::set<QString> Refused;
};

// A connected product of the frame's types: the variables the frame reads
// come from the script (the periods, baud rate and so on by name).
class ScriptedKTWave {
public:
    // Builds application variables whose control factory hands out Control through a shared_ptr
    // with an empty deleter, because Control is a member owned here and must not be deleted by the
    // variables. Then it scripts the baud-rate code 1, a flow value and the periods {40, 6, 14,
    // 14}, which tests may override before Read().
    ScriptedKTWave(TProductType type, const char* applicativeVersion) {
        Variables = std::make_unique<TApplicationVariables>(
            nullptr, nullptr, [this] { return std::shared_ptr<IOrvexX>(&Control, [](IOrvexX*) {}); });
        Variables->SetShellUi(&Ui);
        TProductIdentity identity;
        identity.ProductType = type;
        identity.MetrologicalVersion = QStringLiteral("19");
        identity.ApplicativeVersion = QString::fromLatin1(applicativeVersion);
        Variables->ConnectedProduct->SetIdentity(identity);
        Set("Mbus_Baudrate", 1);
        Set("Flow_Qp_Calculator", 1500);
        SetPeriods({40, 6, 14, 14});
    }
    // Variables is released first because it holds the Ui pointer and a factory that refers to
    // Control.
    ~ScriptedKTWave() { Variables.reset(); }

    // Each scripted value is stored as a 32-bit integer VARIANT under its variable name, replacing
    // any earlier value.
    void Set(const char* name, int value) { Control.Script().Values[QString::fromLatin1(name)] = VARIANT::I4(value); }
    // Array order is T, Qus, VSon, InSignalAmpl; the frame writes them back in a different order
    // (see Writes below).
    void SetPeriods(const std::array<int, 4>& periods) {
        Set("Temp_PeriodT", periods[0]);
        Set("Flow_PeriodQus", periods[1]);
        Set("Flow_PeriodVSon", periods[2]);
        Set("Flow_PeriodInSignalAmpl", periods[3]);
    }
    // FenwiraFlag is set from the product type before the variables are attached and before the
    // read, since the read's preset choice depends on it: identical periods give "Default" on a
    // water meter and "Custom" on a compact. A failed read is reported but the frame is still
    // returned.
    std::unique_ptr<TFrameRBU_KTWave> Read() {
        auto frame = std::make_unique<TFrameRBU_KTWave>(nullptr);
        frame->FenwiraFlag = Variables->ConnectedProduct->IsWaterMeter();
        frame->SetApplicationVariables(Variables.get());
        EXPECT_TRUE(frame->GetConfigFromActiveX());
        return frame;
    }
    // The model's writes since the read, as "name value" (reals as "name").
    QStringList ModelWrites() const {
        // Prefixes, not full names: "Flow_Period" catches all three flow periods and
        // "Temp_Tvirtual" catches the twelve virtual temperatures.
        static const QStringList ModelNames = {QStringLiteral("Mbus_Baudrate"),      QStringLiteral("FlowMeter_Number"),
                                               QStringLiteral("Temp_PeriodT"),       QStringLiteral("Flow_Period"),
                                               QStringLiteral("Temp_VirtualSensor"), QStringLiteral("Temp_Tvirtual")};
        QStringList writes;
        // Every recorded call since the product was built is scanned, so writes made during Read()
        // would show up too; the edge test asserts there are none.
        for (const QString& call : Control.Calls().filter(QStringLiteral("SetVariableValue"))) {
            const QStringList parts = call.split(QLatin1Char(' '));  // SetVariableValue memory area name value
            // parts[3] is the variable name and parts[4] its value, following the call layout
            // noted on the line above.
            const QString& name = parts[3];
            const bool model = std::any_of(ModelNames.begin(), ModelNames.end(),
                                           [&name](const QString& prefix) { return name.startsWith(prefix); });
            // Virtual temperatures are reals, so only their names are kept, to compare order
            // without formatting a floating value; all other model variables keep "name value".
            if (model)
                writes << (name.startsWith(QStringLiteral("Temp_Tvirtual")) ? name
                                                                            : name + QLatin1Char(' ') + parts[4]);
        }
        // Calls not matching any prefix, such as area reads, are left out, so lists compare only
        // the model's writes in their order.
        return writes;
    }

    // The pauses after the area reads cost nothing.
    platform::ManualClock Clock;
    // Scoped takes Clock, so it must stay declared after it: members are built in declaration
    // order.
    platform::ScopedClock Scoped{Clock};
    TRefusingOrvexX Control;
    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
};

// Looks widgets up by object name and dereferences findChild's result directly, so a renamed
// widget ends the test with a null access rather than an assertion.
struct Widgets {
    TFrameRBU_KTWave& f;
    QString Text(const char* edit) const { return f.findChild<QLineEdit*>(QString::fromLatin1(edit))->text(); }
    QColor Colour(const char* edit) const {
        return f.findChild<TSettingEdit*>(QString::fromLatin1(edit))->Background();
    }
    bool SpinTemplateColoured(const char* spin) const {
        // Spin boxes carry the template colour in their style sheet, so the check looks for the
        // colour's "#rrggbb" text there.
        return f.findChild<QAbstractSpinBox*>(QString::fromLatin1(spin))->styleSheet().contains(kTemplate.name());
    }
    // QAction::trigger runs the frame's handler at once, the same way a menu choice would.
    void Click(const char* item) const { f.findChild<QAction*>(QString::fromLatin1(item))->trigger(); }
    QRadioButton* Radio(const char* name) const { return f.findChild<QRadioButton*>(QString::fromLatin1(name)); }
    QSpinBox* Hydraulic() const { return f.findChild<QSpinBox*>(QStringLiteral("spinHydraulicNumber")); }
    QDoubleSpinBox* Temp(int i) const {
        return f.findChild<QDoubleSpinBox*>(QStringLiteral("spinVirtualTemp%1").arg(i));
    }
    QMenu* Menu(const char* name) const { return f.findChild<QMenu*>(QString::fromLatin1(name)); }
};

// Inclusive range: VirtualTemps(1, 3) gives Temp_Tvirtual1, Temp_Tvirtual2 and Temp_Tvirtual3, and
// from greater than to gives an empty list.
QStringList VirtualTemps(int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i) names << QStringLiteral("Temp_Tvirtual%1").arg(i);
    return names;
}

// ---- Edge cases: what is shown, and what a write then sends

// The product reads the periods and baud-rate code given (hydraulic check
// 555); an optional template is applied, the user changes what the case
// says, and the frame puts its settings into the images.
struct EdgeCase {
    const char* name;
    TProductType type;
    const char* applicativeVersion;
    std::array<int, 4> periods;
    int baudrate;
    QStringList refused;
    // Receives the template row after the test has set Baudrate1 = 1, HydraulicNumber = 0 and
    // FreqType = 1, so it only states what differs from those.
    std::function<void(TUserConfigsTable&)> templateRow;  // none: no template applied
    // User action applied after any template and before the shown texts are checked; null means
    // nothing is changed.
    std::function<void(const Widgets&)> change;
    const char* preset;   // shown before the write
    const char* rate;     // shown before the write
    int hydraulicNumber;  // GetHydraulicNumber before the write
    QStringList writes;   // the model's, in order
    bool result;
};

// Parameterised on EdgeCase; each case's name becomes the test name through the generator at the
// end of INSTANTIATE_TEST_SUITE_P.
class KTWaveEdge : public testing::TestWithParam<EdgeCase> {};

// FlowMeter_Number is scripted as 555 after the product's defaults, so 555 is what a read shows
// unless a template or a radio button changes it.
TEST_P(KTWaveEdge, ShowsAndWrites) {
    const EdgeCase& c = GetParam();
    ScriptedKTWave product(c.type, c.applicativeVersion);
    product.SetPeriods(c.periods);
    product.Set("Mbus_Baudrate", c.baudrate);
    product.Set("FlowMeter_Number", 555);
    const auto frame = product.Read();
    // A read alone must send nothing, so every line compared at the end comes from
    // SetConfigIntoActiveX.
    ASSERT_EQ(product.ModelWrites(), QStringList());
    const Widgets w{*frame};
    // The base row values make an unmodified template mean code 1 for the rate, 0 for the number
    // and preset code 1 (Default). Applying any template colours the preset, rate, number and
    // virtual temperatures.
    if (c.templateRow) {
        TUserConfigsTable& row = *product.Variables->Database->UserConfigs;
        row.Baudrate1 = 1;
        row.HydraulicNumber = 0;
        row.FreqType = 1;
        c.templateRow(row);
        ASSERT_TRUE(frame->GetConfigFromTemplate());
        EXPECT_EQ(w.Colour("editFrequencies"), kTemplate);
        EXPECT_EQ(w.Colour("editBaudrate"), kTemplate);
        EXPECT_TRUE(w.SpinTemplateColoured("spinHydraulicNumber"));
        EXPECT_TRUE(w.SpinTemplateColoured("spinVirtualTemp12"));
    }
    if (c.change) c.change(w);
    EXPECT_EQ(w.Text("editFrequencies"), QString::fromLatin1(c.preset));
    EXPECT_EQ(w.Text("editBaudrate"), QString::fromLatin1(c.rate));
    EXPECT_EQ(frame->GetHydraulicNumber(), c.hydraulicNumber);
    // Refusals are added only now, so reading and template loading see a fully cooperating
    // control.
    for (const QString& name : c.refused) product.Control.Refused.insert(name);
    // false means the frame does not push the product's images; the result is false if any write
    // was refused.
    EXPECT_EQ(frame->SetConfigIntoActiveX(false), c.result);
    EXPECT_EQ(product.ModelWrites(), c.writes);
}

// Builds the expected sequence: rate, then number, then the periods in the order T, InSignalAmpl,
// VSon, Qus, which is array index 0, 3, 2, 1. An all-zero array, the default, means no period
// lines at all, as for a Custom preset. For example, Writes(1, 555, {20, 1, 14, 14}) gives
// Mbus_Baudrate 1, FlowMeter_Number 555, Temp_PeriodT 20, Flow_PeriodInSignalAmpl 14,
// Flow_PeriodVSon 14, Flow_PeriodQus 1.
QStringList Writes(int baudrate, int hydraulicNumber, const std::array<int, 4>& presetPeriods = {}) {
    QStringList writes = {QStringLiteral("Mbus_Baudrate %1").arg(baudrate),
                          QStringLiteral("FlowMeter_Number %1").arg(hydraulicNumber)};
    if (presetPeriods != std::array<int, 4>{})
        writes << QStringLiteral("Temp_PeriodT %1").arg(presetPeriods[0])
               << QStringLiteral("Flow_PeriodInSignalAmpl %1").arg(presetPeriods[3])
               << QStringLiteral("Flow_PeriodVSon %1").arg(presetPeriods[2])
               << QStringLiteral("Flow_PeriodQus %1").arg(presetPeriods[1]);
    return writes;
}

// Thirteen lines: the sensor switch written as 0, then the twelve temperatures by name; they
// appear only for a compact at applicative version 45 here.
const QStringList kVirtualValues = QStringList{QStringLiteral("Temp_VirtualSensor 0")} + VirtualTemps(1, 12);
// Twice the seconds of the Default caption (20 / 3 / 7 / 7), the same doubling that takes Fast
// power change (5 / 2 / 7 / 7) to {10, 4, 14, 14} and Fast flow change (10 / 0.5 / 7 / 7) to {20,
// 1, 14, 14}.
constexpr std::array<int, 4> kCompactDefault = {40, 6, 14, 14};
constexpr TProductType kCompact = PRODUCTTYPE_COMPACT_REMOVABLE;
constexpr TProductType kWaterMeter = PRODUCTTYPE_WATERMETER;

INSTANTIATE_TEST_SUITE_P(
    Cases, KTWaveEdge,
    testing::Values(EdgeCase{"WaterMeterDefault",
                             kWaterMeter,
                             "12",
                             {0, 6, 10, 10},
                             1,
                             {},
                             nullptr,
                             nullptr,
                             "Default",
                             "2400 bds",
                             555,
                             Writes(1, 555, {0, 6, 10, 10}),
                             true},
                    EdgeCase{"SamePeriodsOnACompactAreCustom",
                             kCompact,
                             "45",
                             {0, 6, 10, 10},
                             1,
                             {},
                             nullptr,
                             nullptr,
                             "Custom",
                             "2400 bds",
                             555,
                             Writes(1, 555) + kVirtualValues,
                             true},
                    EdgeCase{"CompactFastFlowChange",
                             kCompact,
                             "44",
                             {20, 1, 14, 14},
                             1,
                             {},
                             nullptr,
                             nullptr,
                             "Fast flow change",
                             "2400 bds",
                             555,
                             Writes(1, 555, {20, 1, 14, 14}),
                             true},
                    EdgeCase{"CompactFastPowerChange",
                             kCompact,
                             "44",
                             {10, 4, 14, 14},
                             1,
                             {},
                             nullptr,
                             nullptr,
                             "Fast power change",
                             "2400 bds",
                             555,
                             Writes(1, 555, {10, 4, 14, 14}),
                             true},
                    // The product keeps its periods.
                    EdgeCase{"CustomWritesNoPeriod",
                             kCompact,
                             "45",
                             kCompactDefault,
                             1,
                             {},
                             nullptr,
                             [](const Widgets& w) { w.Click("Custom1"); },
                             "Custom",
                             "2400 bds",
                             555,
                             Writes(1, 555) + kVirtualValues,
                             true},
                    EdgeCase{"TraditionalOnAWaterMeter",
                             kWaterMeter,
                             "12",
                             kCompactDefault,
                             1,
                             {},
                             nullptr,
                             [](const Widgets& w) { w.Click("Traditional30410101"); },
                             "Traditional",
                             "2400 bds",
                             555,
                             Writes(1, 555, {0, 4, 10, 10}),
                             true},
                    EdgeCase{"BaudrateCode4KeptAndWrittenBack",
                             kCompact,
                             "44",
                             kCompactDefault,
                             4,
                             {},
                             nullptr,
                             nullptr,
                             "Default",
                             "19200 bds",
                             555,
                             Writes(4, 555, kCompactDefault),
                             true},
                    EdgeCase{"ChosenRateReplacesCode4",
                             kCompact,
                             "44",
                             kCompactDefault,
                             4,
                             {},
                             nullptr,
                             [](const Widgets& w) { w.Click("N300bds1"); },
                             "Default",
                             "300 bds",
                             555,
                             Writes(3, 555, kCompactDefault),
                             true},
                    // Before 19-45 the panel is hidden: no virtual sensor, no temperature.
                    EdgeCase{"HiddenPanelWritesNoVirtualValue",
                             kCompact,
                             "44",
                             kCompactDefault,
                             1,
                             {},
                             nullptr,
                             [](const Widgets& w) {
                                 // The virtual sensor and temperature are changed here, yet the
                                 // expected writes still omit them because this compact is at
                                 // version 44.
                                 w.Radio("rbVirtualSensorYes")->click();
                                 w.Temp(1)->setValue(30);
                             },
                             "Default",
                             "2400 bds",
                             555,
                             Writes(1, 555, kCompactDefault),
                             true},
                    EdgeCase{"ThirdTemperatureRefusedStopsTheRest",
                             kCompact,
                             "45",
                             {33, 3, 3, 3},
                             1,
                             {QStringLiteral("Temp_Tvirtual3")},
                             nullptr,
                             nullptr,
                             "Custom",
                             "2400 bds",
                             555,
                             Writes(1, 555) + QStringList{QStringLiteral("Temp_VirtualSensor 0")} + VirtualTemps(1, 3),
                             false},
                    // The rate, number and periods are sent whatever came before; the virtual values are not.
                    EdgeCase{"RefusedRateStillSendsNumberAndPeriods",
                             kCompact,
                             "45",
                             kCompactDefault,
                             1,
                             {QStringLiteral("Mbus_Baudrate")},
                             nullptr,
                             [](const Widgets& w) { w.Radio("rbHydraulicNo")->click(); },
                             "Default",
                             "2400 bds",
                             0,
                             Writes(1, 0, kCompactDefault),
                             false},
                    // Templates: the check only switched off, never a number imposed.
                    EdgeCase{"TemplateNumberKeepsTheProducts",
                             kCompact,
                             "44",
                             kCompactDefault,
                             1,
                             {},
                             [](TUserConfigsTable& t) { t.HydraulicNumber = 999; },
                             nullptr,
                             "Default",
                             "2400 bds",
                             555,
                             Writes(1, 555, kCompactDefault),
                             true},
                    EdgeCase{"TemplateZeroSwitchesTheCheckOff",
                             kCompact,
                             "44",
                             kCompactDefault,
                             1,
                             {},
                             [](TUserConfigsTable&) {},
                             nullptr,
                             "Default",
                             "2400 bds",
                             0,
                             Writes(1, 0, kCompactDefault),
                             true},
                    EdgeCase{"TemplatePresetAndRate",
                             kCompact,
                             "44",
                             kCompactDefault,
                             1,
                             {},
                             [](TUserConfigsTable& t) {
                                 // Preset code 3 selects Fast power change and writes {10, 4, 14,
                                 // 14}; the rate code 4 is shown as 19200 bds, a rate not offered
                                 // by the rate menu.
                                 t.FreqType = 3;
                                 t.Baudrate1 = 4;
                             },
                             nullptr,
                             "Fast power change",
                             "19200 bds",
                             0,
                             Writes(4, 0, {10, 4, 14, 14}),
                             true},
                    // A KT25 template holds its period in FreqType: the preset shown stays.
                    EdgeCase{"KT25TemplatePeriodLeavesThePreset",
                             kCompact,
                             "44",
                             {20, 1, 14, 14},
                             1,
                             {},
                             [](TUserConfigsTable& t) { t.FreqType = 40; },
                             nullptr,
                             "Fast flow change",
                             "2400 bds",
                             0,
                             Writes(1, 0, {20, 1, 14, 14}),
                             true},
                    EdgeCase{"TemplateCodeBeyondAByteLeavesThePreset",
                             kCompact,
                             "44",
                             kCompactDefault,
                             1,
                             {},
                             [](TUserConfigsTable& t) { t.FreqType = 258; },
                             nullptr,
                             "Default",
                             "2400 bds",
                             0,
                             Writes(1, 0, kCompactDefault),
                             true},
                    EdgeCase{"TemplateCustomWritesNoPeriod",
                             kCompact,
                             "44",
                             kCompactDefault,
                             1,
                             {},
                             [](TUserConfigsTable& t) { t.FreqType = 0; },
                             nullptr,
                             "Custom",
                             "2400 bds",
                             0,
                             Writes(1, 0),
                             true}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Refusing Temp_PeriodT makes the write return false, yet the chosen Fast power change periods
// still land in PeriodT = 10 and PeriodQus = 4. The virtual sensor write that a version-45 compact
// otherwise sends is absent.
TEST(FrameRBU_KTWave, ARefusedPeriodStillSetsTheMembers) {
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    const auto frame = product.Read();
    product.Control.Refused.insert(QStringLiteral("Temp_PeriodT"));
    Widgets{*frame}.Click("Fastpowerchange4210101");
    EXPECT_FALSE(frame->SetConfigIntoActiveX(false));
    EXPECT_EQ(frame->PeriodT, 10);
    EXPECT_EQ(frame->PeriodQus, 4);
    EXPECT_FALSE(product.ModelWrites().contains(QStringLiteral("Temp_VirtualSensor 0")));
}

// Sanitary 1 in the template turns the virtual sensor on both in the radio button and in
// VirtualSensor. Tvirtual is zero-based: row index 11 holds 5.5 + 11 = 16.5, which is shown in
// spinVirtualTemp12.
TEST(FrameRBU_KTWave, TemplateVirtualValues) {
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    const auto frame = product.Read();
    TUserConfigsTable& row = *product.Variables->Database->UserConfigs;
    row.Sanitary = 1;
    for (int i = 0; i < 12; ++i) row.Tvirtual[i] = 5.5f + i;
    ASSERT_TRUE(frame->GetConfigFromTemplate());
    const Widgets w{*frame};
    EXPECT_TRUE(w.Radio("rbVirtualSensorYes")->isChecked());
    EXPECT_EQ(frame->VirtualSensor, 1);
    EXPECT_DOUBLE_EQ(w.Temp(12)->value(), 16.5);
}

// After SetColors(true), choosing the rate already shown (2400 bds, code 1 from the read) keeps
// the template colouring. A different rate drops it from every control at once: preset, rate and
// spin boxes.
TEST(FrameRBU_KTWave, ChoosingTheShownRateKeepsTheTemplateColourAnotherOneDoesNot) {
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    const auto frame = product.Read();
    const Widgets w{*frame};
    frame->SetColors(true);
    w.Click("N2400bds1");
    EXPECT_EQ(w.Colour("editBaudrate"), kTemplate);
    EXPECT_TRUE(frame->IsTemplateColored());
    w.Click("N9600bds1");
    EXPECT_EQ(w.Colour("editBaudrate"), kNormal);
    EXPECT_EQ(w.Colour("editFrequencies"), kNormal);
    EXPECT_FALSE(w.SpinTemplateColoured("spinVirtualTemp1"));
    EXPECT_FALSE(frame->IsTemplateColored());

    // Colouring is re-applied before each check. Any change of the hydraulic number drops it,
    // while choosing the preset already shown (Default for these periods) keeps it.
    frame->SetColors(true);
    w.Hydraulic()->setValue(42);
    EXPECT_FALSE(frame->IsTemplateColored());
    frame->SetColors(true);
    w.Click("Default20610101");  // the preset shown
    EXPECT_TRUE(frame->IsTemplateColored());
}

// The three-byte number is written back as read, not cut to 65535.
TEST(FrameRBU_KTWave, HydraulicNumberAbove65535IsKept) {
    // 70000 is above 65535; the read shows it unchanged and the write sends it back exactly.
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    product.SetPeriods({40, 6, 14, 14});
    product.Set("Mbus_Baudrate", 1);
    product.Set("FlowMeter_Number", 70000);
    const auto frame = product.Read();
    EXPECT_EQ(frame->GetHydraulicNumber(), 70000);
    ASSERT_TRUE(frame->SetConfigIntoActiveX(false));
    EXPECT_TRUE(product.ModelWrites().contains(QStringLiteral("FlowMeter_Number 70000")));
}

// With the water meter periods {0, 1, 10, 10}, the row gets FreqType 4, which is the Fast flow
// change entry's index in the preset menu (Custom 0, Default 1, Traditional 2, Fast power change
// 3, Fast flow change 4). That matches codes 0, 1 and 3 in the edge cases.
TEST(FrameRBU_KTWave, TemplateRowHoldsThePresetCode) {
    ScriptedKTWave product(PRODUCTTYPE_WATERMETER, "12");
    product.SetPeriods({0, 1, 10, 10});
    product.Set("Mbus_Baudrate", 2);
    const auto frame = product.Read();
    const Widgets w{*frame};
    w.Radio("rbVirtualSensorYes")->click();
    w.Temp(2)->setValue(3.25);
    TUserConfigsTable& row = *product.Variables->Database->UserConfigs;
    // Baudrate1 takes the read code 2 and Baudrate2 is set to 0. Turning the virtual sensor on
    // gives Sanitary 1, and spinVirtualTemp2 is stored at zero-based Tvirtual[1].
    ASSERT_TRUE(frame->SetTemplateConfigIntoDatabase());
    EXPECT_EQ(row.FreqType, 4);
    EXPECT_EQ(row.Baudrate1, 2);
    EXPECT_EQ(row.Baudrate2, 0);
    EXPECT_EQ(row.HydraulicNumber, 0);
    EXPECT_EQ(row.Sanitary, 1);
    EXPECT_FLOAT_EQ(row.Tvirtual[1], 3.25f);
}

// ---- Design and handlers

TEST(FrameRBU_KTWave, NewFrameDesign) {
    // A frame that has read nothing: empty preset and rate texts, neither hydraulic radio checked,
    // the number spin at 1 and all members at zero.
    TFrameRBU_KTWave frame(nullptr);
    const Widgets w{frame};
    EXPECT_EQ(frame.objectName(), QStringLiteral("TFrameRBU_KTWave"));
    EXPECT_EQ(frame.width(), 617);
    EXPECT_EQ(frame.findChild<QWidget*>(QStringLiteral("editApplication"))->width(), 113);
    EXPECT_EQ(frame.findChild<QWidget*>(QStringLiteral("editDisplayON"))->width(), 113);
    EXPECT_TRUE(w.Text("editBaudrate").isEmpty());
    EXPECT_TRUE(w.Text("editFrequencies").isEmpty());
    EXPECT_FALSE(w.Radio("rbHydraulicNo")->isChecked());
    EXPECT_FALSE(w.Radio("rbHydraulicYes")->isChecked());
    EXPECT_EQ(w.Hydraulic()->value(), 1);
    EXPECT_EQ(w.Hydraulic()->maximum(), 8388607);
    EXPECT_EQ(w.Temp(1)->maximum(), 180.0);
    EXPECT_EQ(w.Temp(1)->decimals(), 2);
    QStringList captions;
    for (QAction* item : w.Menu("popFrequencies")->actions()) captions << item->text();
    // The menu order fixes the preset codes stored in templates, so reordering these entries
    // changes which code means which preset.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Custom"), QStringLiteral("Default (20 / 3 / 7 / 7) sec"),
                                     QStringLiteral("Traditional (10 / 2 / 7 / 7) sec"),
                                     QStringLiteral("Fast power change (5 / 2 / 7 / 7) sec"),
                                     QStringLiteral("Fast flow change (10 / 0.5 / 7 / 7) sec")}));
    captions.clear();
    for (QAction* item : w.Menu("popBaudrate")->actions()) {
        captions << item->text();
        EXPECT_FALSE(item->icon().isNull());
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("9600 bds"), QStringLiteral("2400 bds"), QStringLiteral("1200 bds"),
                                     QStringLiteral("300 bds")}));
    EXPECT_EQ(frame.PeriodT, 0);
    EXPECT_EQ(frame.VirtualSensor, 0);
}

// Focus is only reported for a shown, active window, hence show, activateWindow and processEvents
// before the checks.
TEST(FrameRBU_KTWave, BonusButtonOpensTheMenuWithoutFocus) {
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    const auto frame = product.Read();
    frame->show();
    frame->activateWindow();
    QApplication::processEvents();
    const Widgets w{*frame};
    auto* bonus = frame->findChild<TSettingEdit*>(QStringLiteral("editBonus"));
    auto* baudrate = frame->findChild<TSettingEdit*>(QStringLiteral("editBaudrate"));
    // The bonus button opens its menu but leaves focus where it was, while the rate button also
    // moves focus to its edit; each menu is hidden before the next check so that only one is open
    // at a time.
    emit bonus->clickBtn();
    EXPECT_TRUE(w.Menu("popBonus")->isVisible());
    EXPECT_FALSE(bonus->hasFocus());
    w.Menu("popBonus")->hide();
    emit baudrate->clickBtn();
    EXPECT_TRUE(w.Menu("popBaudrate")->isVisible());
    EXPECT_TRUE(baudrate->hasFocus());
    w.Menu("popBaudrate")->hide();
}

// A label whose only variable is not one the frame fills, and a label with no variables, are both
// accepted; the unknown variable is left unset.
TEST(FrameRBU_KTWave, StickerWithoutTheBaudrateVariable) {
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    const auto frame = product.Read();
    RecordingLabelApplication labels;
    auto& document = labels.Declare(QStringLiteral("kt.lbl"), {QStringLiteral("OVIS_OTHER")});
    EXPECT_TRUE(frame->ReplaceCodeSoftVariables(&document));
    EXPECT_FALSE(document.variables[0]->set);
    auto& empty = labels.Declare(QStringLiteral("empty.lbl"), {});
    EXPECT_TRUE(frame->ReplaceCodeSoftVariables(&empty));
}

TEST(FrameRBU_KTWave, LogsItsOperations) {
    ScriptedKTWave product(PRODUCTTYPE_COMPACT_REMOVABLE, "45");
    // Created before Read() so that the read's own entries are captured along with the template
    // save.
    TCapturedLog log;
    const auto frame = product.Read();
    ASSERT_TRUE(frame->SetTemplateConfigIntoDatabase());
    // Read order: GetConfigFromActiveX, then the rate, the number, the period check and the chosen
    // preset code (1 is Default for {40, 6, 14, 14} on a compact). The save then reads the rate,
    // number and preset back before logging its true result.
    EXPECT_EQ(log.Text(QStringLiteral("TFrameRBU_KTWave::")),
              "Functions - TFrameRBU_KTWave::GetConfigFromActiveX\n"
              "Functions - TFrameRBU_KTWave::SetBaudrate, BaudrateCode=1\n"
              "Functions - TFrameRBU_KTWave::SetHydraulicNumber, HydraulicNumber=0\n"
              "Functions - TFrameRBU_KTWave::CheckFreqs\n"
              "Functions - TFrameRBU_KTWave::SetFreqs, FreqType=1\n"
              "Functions - TFrameRBU_KTWave::SetTemplateConfigIntoDatabase\n"
              "Functions - TFrameRBU_KTWave::GetBaudrate\n"
              "Functions - TFrameRBU_KTWave::GetHydraulicNumber\n"
              "Functions - TFrameRBU_KTWave::GetFreqType\n"
              "Functions - --> TFrameRBU_KTWave::SetTemplateConfigIntoDatabase returns true");
}

}  // namespace
