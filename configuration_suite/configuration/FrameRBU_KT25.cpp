/*
 * Builds the settings frame for two M-Bus baud rates, a hydrometer switch with its input pulse
 * weight, a temperature sampling period chosen from presets, two tariff thresholds and the virtual
 * (sanitary) temperatures, on top of TFrameRBU_Common. Popup menus made in the constructor call
 * setters that keep a code in a member and show its text in a TSettingEdit. Reading from the
 * product, writing to it, filling database rows and applying a template all go through those same
 * members, each after the common frame's own step. Public entry points run inside Guarded, so an
 * exception is logged and returned as false. Order matters: the hydrometer flag is set before the
 * pulse weight, and ReadPeriodT before SetFreqs(CheckFreqs()), since the later step reads the
 * earlier state.
 */
#include "configuration_suite/configuration/FrameRBU_KT25.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <exception>
#include <limits>
#include <string>

#include "configuration_suite/configuration/HeldSpinValue.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ConnectedProduct.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FrameRBU_Common.h"
#include "ui_FrameRBU_KT25.h"

namespace {

// Memory areas of the EEPROM variables: the hydrometer, pulse value, period and virtual sensor
// values live in DeviceSpecific, the baud rates and tariffs in Settable, and reads and writes use
// the same area for each name.
const QString DeviceSpecific = QStringLiteral("DeviceSpecific");
const QString Settable = QStringLiteral("Settable");


// Logs a call trace to AdvLog under the Functions category; each override traces its entry under
// its public name.
void Trace(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }

std::string BoolText(bool value) { return value ? "true" : "false"; }

// The variant's real number: single or double precision, else its integer.
double VariantToReal(const VARIANT& value) {
    // VT_R4 and VT_R8 values are returned as they are; any other type goes through VariantToInt
    // and is widened to double.
    if (value.vt == VT_R4) return value.fltVal;
    if (value.vt == VT_R8) return value.dblVal;
    return VariantToInt(value);
}

// Only the low eight bits go into the VT_UI1 variant: 20 stays 20, while 300 would be sent as 44
// (300 & 0xFF).
VARIANT Byte(int value) { return VARIANT::Int(VT_UI1, value & 0xFF); }

void SetSpinBackground(QDoubleSpinBox* spin, const QColor& colour) {
    // Each call replaces the spin's whole style sheet with one built from the colour's #rrggbb
    // name.
    spin->setStyleSheet(QStringLiteral("QDoubleSpinBox { background-color: %1; }").arg(colour.name()));
}

// Codes 0 to 3 pick their own string, and any higher code falls back to the entry of code 0, so
// code 7 shows the same text as code 0.
QString PresetName(unsigned char code) {
    static const int names[] = {14038, 14039, 14040, 14042};
    return LoadStr(names[code <= 3 ? code : 0]);
}

}  // namespace

// Builds the designer form and then one popup menu per setting; menu actions call the setters
// below, and the edits' buttons open the menus through the ClickBtn handlers.
TFrameRBU_KT25::TFrameRBU_KT25(QWidget* owner) : TFrameRBU_Common(owner), kt25(std::make_unique<Ui::TFrameRBU_KT25>()) {
    setObjectName(QStringLiteral("TFrameRBU_KT25"));
    kt25->setupUi(this);
    // The common design's white background goes by the common frame's name.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The pulse-weight alarm uses the style's standard warning icon at 16 by 16 pixels;
    // ShowPulseWeightAlarm shows or hides it together with its shape.
    kt25->alarmPulseWeight->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    // The thresholds have no range of their own: any value read is kept.
    for (QDoubleSpinBox* spin : {kt25->spinTariff1Value, kt25->spinTariff2Value}) {
        // Float limits match the VT_R4 in which the thresholds are written; the edit takes at most
        // ten characters.
        spin->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        spin->findChild<QLineEdit*>()->setMaxLength(10);
    }
    // The virtual-temperature edits take at most six characters each.
    for (QDoubleSpinBox* spin : {kt25->spinHotWater, kt25->spinVirtualSummer})
        spin->findChild<QLineEdit*>()->setMaxLength(6);
    for (QDoubleSpinBox* spin : MonthlySpins()) spin->findChild<QLineEdit*>()->setMaxLength(6);

    popBaudrate = AddMenu("popBaudrate");
    const std::pair<const char*, const char*> rates[] = {
        {"N9600bds1", "9600 bds"}, {"N2400bds1", "2400 bds"}, {"N1200bds1", "1200 bds"}, {"N300bds1", "300 bds"}};
    // The menu position is the code that is stored and written as Mbus_Baudrate: 0 is 9600 bds,
    // down to 3 for 300 bds. One menu serves both edits, so each item sets the edit whose button
    // was clicked last, and it does nothing while CurrentBaudrateEdit is null.
    for (int code = 0; code < 4; ++code)
        AddMenuItem(popBaudrate, rates[code].first, QString::fromLatin1(rates[code].second), [this, code] {
            if (CurrentBaudrateEdit != nullptr) SetBaudrate(code, CurrentBaudrateEdit);
        });

    popHydrometer = AddMenu("popHydrometer");
    // A choice from this menu counts as the user's, so SetHydrometer raises the pulse-weight alarm
    // and opens the pulse-weight menu for the new flow-sensor kind.
    AddMenuItem(popHydrometer, "Disabled1", QStringLiteral("Disabled"), [this] { SetHydrometer(0, true); });
    AddMenuItem(popHydrometer, "Enabled1", QStringLiteral("Enabled"), [this] { SetHydrometer(1, true); });

    popInputPulseWeight = AddMenu("popInputPulseWeight");
    // Values are in tenths of a litre per pulse: 10 is 1 L, 25 is 2.5 L and 10000 is 1000 L.
    const std::tuple<const char*, const char*, int> litres[] = {
        {"MenuItem1", "1 L/pulse", 10},     {"MenuItem2", "2.5 L/pulse", 25},   {"MenuItem3", "10 L/pulse", 100},
        {"MenuItem4", "25 L/pulse", 250},   {"MenuItem5", "100 L/pulse", 1000}, {"MenuItem6", "250 L/pulse", 2500},
        {"N1000Lpulse1", "1000 L/pulse", 10000}};
    // The init-capture copies value because a C++17 lambda cannot capture a structured binding by
    // name.
    for (const auto& [name, caption, value] : litres)
        AddMenuItem(popInputPulseWeight, name, QString::fromLatin1(caption),
                    [this, value = value] { SetInputPulseWeight(value, true); });
    popInputPulseWeightHydrometer = AddMenu("popInputPulseWeightHydrometer");
    // With a hydrometer the value is twice the pulses per litre: 3 is 1.5 pulse/L, 15 is 7.5
    // pulse/L and 600 is 300 pulse/L, and SetInputPulseWeight halves it for the text.
    const std::tuple<const char*, const char*, int> pulses[] = {
        {"N15pulseL1", "1.5 pulse/L", 3},   {"N25pulseL1", "2.5 pulse/L", 5},    {"N45pulseL1", "4.5 pulse/L", 9},
        {"N5pulseL1", "5 pulse/L", 10},     {"N6pulseL1", "6 pulse/L", 12},      {"N7pulseL1", "7.5 pulse/L", 15},
        {"N10pulseL1", "10 pulse/L", 20},   {"N15pulseL2", "15 pulse/L", 30},    {"N20pulseL1", "20 pulse/L", 40},
        {"N25pulseL2", "25 pulse/L", 50},   {"N50pulseL1", "50 pulse/L", 100},   {"N100pulseL1", "100 pulse/L", 200},
        {"N300pulseL1", "300 pulse/L", 600}};
    for (const auto& [name, caption, value] : pulses)
        AddMenuItem(popInputPulseWeightHydrometer, name, QString::fromLatin1(caption),
                    [this, value = value] { SetInputPulseWeight(value, true); });

    popFrequencies = AddMenu("popFrequencies");
    const std::pair<const char*, const char*> presets[] = {{"Custom1", "Custom"},
                                                           {"Default20610101", "Default (20) sec"},
                                                           {"Traditional30410101", "Traditional (10) sec"},
                                                           {"Fastpowerchange4210101", "Fast power change (5) sec"}};
    // Code 0, Custom, restores the period held in ReadPeriodT; codes 1 to 3 go through
    // GetFreqValue to PresetPeriodT[code - 1].
    for (unsigned char code = 0; code < 4; ++code)
        AddMenuItem(popFrequencies, presets[code].first, QString::fromLatin1(presets[code].second),
                    [this, code] { SetFreqs(code); });

    popTariffMode = AddMenu("popTariffMode");
    const std::pair<const char*, const char*> modes[] = {{"Nothreshold1", "No threshold"},
                                                         {"Inlettemperature1", "Inlet temperature"},
                                                         {"Outlettemperature1", "Outlet temperature"},
                                                         {"Temperaturedifference1", "Temperature difference"},
                                                         {"Flow1", "Flow"},
                                                         {"Power1", "Power"}};
    // The menu position is the threshold type written as Tariff_ThresholdType1 or 2, and type 0
    // disables the value spin. As with the baud rates, the tariff edit clicked last receives the
    // choice.
    for (unsigned mode = 0; mode < 6; ++mode)
        AddMenuItem(popTariffMode, modes[mode].first, QString::fromLatin1(modes[mode].second), [this, mode] {
            if (CurrentTariffEdit != nullptr) SetTariffMode(mode, CurrentTariffEdit);
        });

    popSanitary = AddMenu("popSanitary");
    // Enabled also enables the hot-water and summer spins through SetSanitary.
    AddMenuItem(popSanitary, "MenuItem7", QStringLiteral("Disabled"), [this] { SetSanitary(0); });
    AddMenuItem(popSanitary, "MenuItem8", QStringLiteral("Enabled"), [this] { SetSanitary(1); });

    // The two baud and two tariff handlers also record which edit their shared menu serves.
    connect(kt25->editBaudrate1, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editBaudrate1ClickBtn);
    connect(kt25->editBaudrate2, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editBaudrate2ClickBtn);
    connect(kt25->editFlowHydrometer, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editFlowHydrometerClickBtn);
    connect(kt25->editInputPulseWeight, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editInputPulseWeightClickBtn);
    connect(kt25->editSamplingFrequency, &TSettingEdit::clickBtn, this,
            &TFrameRBU_KT25::editSamplingFrequencyClickBtn);
    connect(kt25->editTariff1Mode, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editTariff1ModeClickBtn);
    connect(kt25->editTariff2Mode, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editTariff2ModeClickBtn);
    connect(kt25->editHotWater, &TSettingEdit::clickBtn, this, &TFrameRBU_KT25::editHotWaterClickBtn);
}

TFrameRBU_KT25::~TFrameRBU_KT25() = default;

QMenu* TFrameRBU_KT25::AddMenu(const char* name) {
    // Each menu is a child of the frame, so Qt deletes it along with the frame.
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void TFrameRBU_KT25::AddMenuItem(QMenu* menu, const char* name, const QString& caption,
                                 const std::function<void()>& handler) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    // The frame is the context object, so the connection ends when the frame is destroyed; the
    // handler takes no argument, so the checked flag of triggered is dropped.
    connect(item, &QAction::triggered, this, handler);
}

// Returns the result of body. An exception is logged to Errors with the operation's name, plus
// what() for a std::exception, and becomes false, so no exception leaves a frame override.
bool TFrameRBU_KT25::Guarded(const char* operation, const std::function<bool()>& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        Log(AdvLog, LogCategory::Errors, std::string("[EXCEPTION] in ") + operation);
        Log(AdvLog, LogCategory::Errors, error.what());
    } catch (...) {
        Log(AdvLog, LogCategory::Errors, std::string("[EXCEPTION] in ") + operation);
    }
    return false;
}

// Index 0 is month 1, matching Temp_Tvirtual1 and Tvirtual[0] in reads, writes and rows.
std::array<QDoubleSpinBox*, 12> TFrameRBU_KT25::MonthlySpins() const {
    return {kt25->spinVirtualTemp1, kt25->spinVirtualTemp2,  kt25->spinVirtualTemp3,  kt25->spinVirtualTemp4,
            kt25->spinVirtualTemp5, kt25->spinVirtualTemp6,  kt25->spinVirtualTemp7,  kt25->spinVirtualTemp8,
            kt25->spinVirtualTemp9, kt25->spinVirtualTemp10, kt25->spinVirtualTemp11, kt25->spinVirtualTemp12};
}

// The winter variable has another name when the connected product reports IsKT400(); the summer
// name below follows the same rule.
QString TFrameRBU_KT25::VirtualWinterName() const {
    return AppVariables->ConnectedProduct->IsKT400() ? QStringLiteral("Temp_TVirtualWint")
                                                     : QStringLiteral("Temp_TvirtualWinter");
}

QString TFrameRBU_KT25::VirtualSummerName() const {
    return AppVariables->ConnectedProduct->IsKT400() ? QStringLiteral("Temp_TVirtualSumm")
                                                     : QStringLiteral("Temp_TvirtualSummer");
}

// ---- Settings of the model

void TFrameRBU_KT25::SetBaudrate(int baudrateCode, TSettingEdit* edit) {
    Trace("TFrameRBU_KT25::SetBaudrate, BaudrateCode=" + std::to_string(baudrateCode));
    // Once the edit shows text, an unchanged code does nothing; an empty edit is always filled, so
    // the first read sets the text even when the code matches the stored one.
    if (!edit->text().isEmpty() && baudrateCode == GetBaudrateCode(edit)) return;
    // Any edit other than editBaudrate1 stores into BaudrateCode2.
    if (edit == kt25->editBaudrate1)
        BaudrateCode1 = baudrateCode;
    else
        BaudrateCode2 = baudrateCode;
    // A code beyond the menu is kept and shown at its own speed.
    edit->setText(BaudrateText(baudrateCode));
    // Repaints the fields in the normal colour, so a changed value no longer shows the template
    // colour.
    SetColors(false);
}

void TFrameRBU_KT25::SetBaudrate1(int baudrateCode) { SetBaudrate(baudrateCode, kt25->editBaudrate1); }
void TFrameRBU_KT25::SetBaudrate2(int baudrateCode) { SetBaudrate(baudrateCode, kt25->editBaudrate2); }

int TFrameRBU_KT25::GetBaudrateCode(TSettingEdit* edit) const {
    return edit == kt25->editBaudrate1 ? BaudrateCode1 : BaudrateCode2;
}

void TFrameRBU_KT25::SetHydrometer(int value, bool userChoice) {
    // Once text is shown, a value equal to HydrometerEnabled changes nothing; 2 against a stored 1
    // passes this check and is stored as 1 again.
    if (!kt25->editFlowHydrometer->text().isEmpty() && value == HydrometerEnabled) return;
    // Any other value counts, and is written back, as enabled: shown so.
    HydrometerEnabled = value != 0 ? 1 : 0;
    kt25->editFlowHydrometer->setText(LoadStr(HydrometerEnabled != 0 ? 1207 : 1208));
    // After a user choice the alarm stays until SetInputPulseWeight hides it, and the menu that
    // opens matches the new HydrometerEnabled.
    if (userChoice) {
        ShowPulseWeightAlarm(true);
        editInputPulseWeightClickBtn();
    }
}

// Compares the shown text with the string SetHydrometer shows for enabled, rather than reading
// HydrometerEnabled.
bool TFrameRBU_KT25::IsHydrometerEnabled() const { return kt25->editFlowHydrometer->text() == LoadStr(1207); }

void TFrameRBU_KT25::SetInputPulseWeight(int value, bool userChoice) {
    // The alarm is hidden before the early return, so even picking the value already set answers
    // an alarm raised by SetHydrometer.
    ShowPulseWeightAlarm(false);
    if (!kt25->editInputPulseWeight->text().isEmpty() && value == PulseValue) return;
    PulseValue = value;
    QString text;
    // The format depends on HydrometerEnabled, so the hydrometer must be set first; with a
    // hydrometer the value is halved, e.g. 15 shows 7.5 followed by string 14103.
    if (HydrometerEnabled != 0) {
        text = VariantToText(VARIANT::R4(float(value * 0.5))) + QLatin1Char(' ') + LoadStr(14103);
    } else if (value == 25) {
        text = QStringLiteral("2.5 ") + LoadStr(14104);
    } else {
        // The menu's whole litres, and a value beyond the menu as it is.
        text = VariantToText(VARIANT::R4(float(value / 10.0))) + LoadStr(14104);
    }
    kt25->editInputPulseWeight->setText(text);
    // Only a menu choice raises the display alarm and opens the display-configuration popup, since
    // FindDisplayConfigurations searches by pulse weight; reads and templates pass false.
    if (userChoice) {
        ShowDisplayAlarm(true);
        editDisplayConfigClickBtn();
    }
}

unsigned char TFrameRBU_KT25::CheckFreqs() {
    Trace("TFrameRBU_KT25::CheckFreqs");
    // Returns the 1-based position of the first preset whose period equals ReadPeriodT, or 0
    // (Custom) when none does; a match at PresetPeriodT[1] gives code 2.
    for (unsigned char i = 0; i < PresetPeriodT.size(); ++i)
        if (ReadPeriodT == PresetPeriodT[i]) return i + 1;
    return 0;
}

unsigned char TFrameRBU_KT25::GetFreqValue(unsigned char code) const {
    // Code 0, or a code past the presets, gives back ReadPeriodT, so Custom keeps the period last
    // read from the product or a template; a preset's period is cut to its low byte.
    if (code == 0 || code > PresetPeriodT.size()) return ReadPeriodT;
    return static_cast<unsigned char>(PresetPeriodT[code - 1] & 0xFF);
}

void TFrameRBU_KT25::SetFreqs(unsigned char freqType) {
    Trace("TFrameRBU_KT25::SetFreqs, FreqType=" + std::to_string(freqType));
    // Skipped when text is shown and the period is unchanged, so another code with the same period
    // keeps the old name.
    if (!kt25->editSamplingFrequency->text().isEmpty() && GetFreqValue(freqType) == PeriodT) return;
    PeriodT = GetFreqValue(freqType);
    // The name comes from the code, while PeriodT comes from GetFreqValue.
    kt25->editSamplingFrequency->setText(PresetName(freqType));
    SetColors(false);
}

void TFrameRBU_KT25::SetTariffMode(unsigned mode, TSettingEdit* edit) {
    // Once text is shown, an unchanged mode does nothing.
    if (!edit->text().isEmpty() && mode == GetTariffModeCode(edit)) return;
    if (edit == kt25->editTariff1Mode)
        TariffModeCode1 = mode;
    else
        TariffModeCode2 = mode;
    // Modes 0 to 5 show strings 14097 to 14102; a larger mode is still stored and written back but
    // leaves the previous text.
    if (mode <= 5) edit->setText(LoadStr(int(14097 + mode)));
    // Mode 0 only disables the spin: its value is still kept, written and stored in rows.
    GetTariffValueSpin(edit)->setEnabled(mode != 0);
}

void TFrameRBU_KT25::SetTariff1Mode(unsigned mode) { SetTariffMode(mode, kt25->editTariff1Mode); }
void TFrameRBU_KT25::SetTariff2Mode(unsigned mode) { SetTariffMode(mode, kt25->editTariff2Mode); }

unsigned TFrameRBU_KT25::GetTariffModeCode(TSettingEdit* edit) const {
    return edit == kt25->editTariff1Mode ? TariffModeCode1 : TariffModeCode2;
}

QDoubleSpinBox* TFrameRBU_KT25::GetTariffValueSpin(TSettingEdit* edit) const {
    return edit == kt25->editTariff1Mode ? kt25->spinTariff1Value : kt25->spinTariff2Value;
}

void TFrameRBU_KT25::SetSanitary(int value) {
    // Only the low byte is kept for writing. There is no early return, so the text and both spins
    // are refreshed on every call.
    VirtualSensor = static_cast<uint8_t>(value & 0xFF);
    kt25->editHotWater->setText(LoadStr(value != 0 ? 1207 : 1208));
    kt25->spinHotWater->setEnabled(value != 0);
    kt25->spinVirtualSummer->setEnabled(value != 0);
}

void TFrameRBU_KT25::ShowPulseWeightAlarm(bool show) {
    kt25->alarmPulseWeight->setVisible(show);
    kt25->shapePulseWeight->setVisible(show);
}

// ---- Overrides

void TFrameRBU_KT25::SetColors(bool templateColor) {
    Trace("TFrameRBU_KT25::SetColors, TemplateColor=" + BoolText(templateColor));
    // The common frame's fields are painted first. Each setter calls this with false after a
    // change, and ApplyTemplate calls it with true at its end.
    TFrameRBU_Common::SetColors(templateColor);
    const QColor& colour = templateColor ? TemplateColour : NormalColour;
    for (TSettingEdit* edit : {kt25->editBaudrate1, kt25->editBaudrate2, kt25->editInputPulseWeight,
                               kt25->editSamplingFrequency, kt25->editTariff1Mode, kt25->editTariff2Mode})
        edit->SetBackground(colour);
    SetSpinBackground(kt25->spinTariff1Value, colour);
    SetSpinBackground(kt25->spinTariff2Value, colour);
    kt25->editFlowHydrometer->SetBackground(colour);
    for (QDoubleSpinBox* spin : MonthlySpins()) SetSpinBackground(spin, colour);
}

void TFrameRBU_KT25::FindDisplayConfigurations() {
    Trace("TFrameRBU_KT25::FindDisplayConfigurations");
    // Starts from the values shown in the frame.
    int pulseValue = PulseValue;
    bool hydrometer = IsHydrometerEnabled();
    if (kt25->editInputPulseWeight->text().isEmpty()) {
        // Before the first reading: the product's values, the flow-sensor kind
        // with them, so that a hydrometer is searched in its own catalogue.
        Log(AdvLog, LogCategory::Processing, "Getting pulse weight from product");
        TOrvexClass& client = *AppVariables->OrvexClass;
        pulseValue = VariantToInt(client.GetVariableValue(MEM_EEPROM, DeviceSpecific, QStringLiteral("Volume_PulseValue")));
        hydrometer = VariantToInt(client.GetVariableValue(MEM_EEPROM, DeviceSpecific, QStringLiteral("Flow_Hydrometer"))) != 0;
    }
    DisplayConfigs->SeekConfigurations(PRODUCTTYPE_ADVANCED, hydrometer, pulseValue);
}

bool TFrameRBU_KT25::GetConfigFromActiveX() {
    // Every read runs inside Guarded, so an exception is logged and gives false.
    return Guarded("TFrameRBU_KT25::GetConfigFromActiveX", [this] { return ReadConfig(); });
}

bool TFrameRBU_KT25::ReadConfig() {
    Trace("TFrameRBU_KT25::GetConfigFromActiveX");
    // When the common read fails, nothing of this model is read and the frame keeps its values.
    if (!TFrameRBU_Common::GetConfigFromActiveX()) return false;
    const TConnectedProduct& product = *AppVariables->ConnectedProduct;
    // Panels follow what the connected product supports; their hidden state then decides which
    // virtual temperatures are read, written and stored in templates.
    ui->pnlDisplayON->setVisible(product.HasDisplayON());
    ui->pnlDateTimeConfig->setVisible(product.HasDateTimeConfig());
    kt25->pnlVirtualTemps->setVisible(product.HasVirtualTemps());
    // isHidden() reflects the setVisible call above even while the frame itself is off screen,
    // which isVisible() would not.
    if (!kt25->pnlVirtualTemps->isHidden()) {
        // The twelve monthly temperatures replace the single sensor, so its panel, the winter
        // label and the hot-water spin are hidden.
        kt25->pnlVirtual->hide();
        kt25->lblVirtualWinter->hide();
        kt25->spinHotWater->hide();
    } else {
        kt25->pnlVirtual->setVisible(product.HasVirtualSensor());
        // With the winter/summer panel, the hot-water spin holds the winter value and its label
        // shows string 14168.
        if (!kt25->pnlVirtual->isHidden()) kt25->lblVirtualWinter->setText(LoadStr(14168));
    }

    TOrvexClass& client = *AppVariables->OrvexClass;
    // value reads an EEPROM variable; integer converts it with a Latin-1 name, and real converts
    // it through VariantToReal.
    const auto value = [&client](const QString& area, const QString& name) {
        return client.GetVariableValue(MEM_EEPROM, area, name);
    };
    const auto integer = [&value](const QString& area, const char* name) {
        return VariantToInt(value(area, QString::fromLatin1(name)));
    };
    const auto real = [&value](const QString& area, const QString& name) { return VariantToReal(value(area, name)); };

    SetBaudrate1(integer(Settable, "Mbus_Baudrate_1"));
    SetBaudrate2(integer(Settable, "Mbus_Baudrate_2"));
    // The hydrometer flag is set before the pulse weight, whose text depends on it; both pass
    // false, so a read shows no alarm and opens no menu.
    SetHydrometer(integer(DeviceSpecific, "Flow_Hydrometer"), false);
    SetInputPulseWeight(integer(DeviceSpecific, "Volume_PulseValue"), false);
    // Each tariff mode is set before its value, enabling or disabling the spin that then receives
    // the value.
    SetTariff1Mode(unsigned(integer(Settable, "Tariff_ThresholdType1")));
    SetHeldValue(kt25->spinTariff1Value, real(Settable, QStringLiteral("Tariff_ThresholdValue1")));
    SetTariff2Mode(unsigned(integer(Settable, "Tariff_ThresholdType2")));
    SetHeldValue(kt25->spinTariff2Value, real(Settable, QStringLiteral("Tariff_ThresholdValue2")));
    // ReadPeriodT must hold the read period before CheckFreqs runs, and it stays as the period of
    // Custom; a period equal to the second preset gives code 2.
    ReadPeriodT = static_cast<uint8_t>(integer(DeviceSpecific, "Temp_PeriodT") & 0xFF);
    SetFreqs(CheckFreqs());
    // The virtual-sensor switch is read under a name that depends on the product.
    SetSanitary(VariantToInt(value(DeviceSpecific, product.GetVirtualSensorVariableName())));

    // One source fills the temperature spins: the twelve months, the winter/summer pair, or the
    // single Temp_Tvirtual, which is read even when the product reports no virtual sensor.
    if (!kt25->pnlVirtualTemps->isHidden()) {
        const auto spins = MonthlySpins();
        for (size_t month = 0; month < spins.size(); ++month)
            SetHeldValue(spins[month], real(DeviceSpecific, QStringLiteral("Temp_Tvirtual%1").arg(month + 1)));
    } else if (!kt25->pnlVirtual->isHidden()) {
        SetHeldValue(kt25->spinHotWater, real(DeviceSpecific, VirtualWinterName()));
        SetHeldValue(kt25->spinVirtualSummer, real(DeviceSpecific, VirtualSummerName()));
    } else {
        SetHeldValue(kt25->spinHotWater, real(DeviceSpecific, QStringLiteral("Temp_Tvirtual")));
    }
    Trace("TFrameRBU_KT25::GetConfigFromActiveX end");
    return true;
}

bool TFrameRBU_KT25::SetConfigIntoActiveX(bool lockChoice) {
    return Guarded("TFrameRBU_KT25::SetConfigIntoActiveX", [this, lockChoice] { return WriteConfig(lockChoice); });
}

bool TFrameRBU_KT25::WriteConfig(bool lockChoice) {
    Trace("TFrameRBU_KT25::SetConfigIntoActiveX");
    // The common part is written first; if it fails, set skips every value below and false is
    // returned.
    bool result = TFrameRBU_Common::SetConfigIntoActiveX(lockChoice);
    // The first refused value ends the writing.
    const auto set = [this, &result](const QString& area, const QString& name, const VARIANT& value) {
        if (result) result = SetVariableValue(area, name, value);
    };
    // Spin values go out as single-precision VT_R4.
    const auto real = [](QDoubleSpinBox* spin) { return VARIANT::R4(float(HeldValue(spin))); };

    set(Settable, QStringLiteral("Mbus_Baudrate_1"), VARIANT::I4(BaudrateCode1));
    set(Settable, QStringLiteral("Mbus_Baudrate_2"), VARIANT::I4(BaudrateCode2));
    set(DeviceSpecific, QStringLiteral("Flow_Hydrometer"), VARIANT::I4(HydrometerEnabled != 0 ? 1 : 0));
    set(DeviceSpecific, QStringLiteral("Volume_PulseValue"), VARIANT::I4(PulseValue));
    set(Settable, QStringLiteral("Tariff_ThresholdType1"), VARIANT::I4(int(TariffModeCode1)));
    set(Settable, QStringLiteral("Tariff_ThresholdValue1"), real(kt25->spinTariff1Value));
    set(Settable, QStringLiteral("Tariff_ThresholdType2"), VARIANT::I4(int(TariffModeCode2)));
    set(Settable, QStringLiteral("Tariff_ThresholdValue2"), real(kt25->spinTariff2Value));
    set(DeviceSpecific, QStringLiteral("Temp_PeriodT"), Byte(PeriodT));
    set(DeviceSpecific, AppVariables->ConnectedProduct->GetVirtualSensorVariableName(), Byte(VirtualSensor));
    // With the monthly panel all twelve temperatures are written whatever VirtualSensor is;
    // otherwise the pair or the single value goes out only when VirtualSensor is exactly 1.
    if (!kt25->pnlVirtualTemps->isHidden()) {
        const auto spins = MonthlySpins();
        for (size_t month = 0; month < spins.size(); ++month)
            set(DeviceSpecific, QStringLiteral("Temp_Tvirtual%1").arg(month + 1), real(spins[month]));
    } else if (VirtualSensor == 1) {
        // The winter/summer pair is written when its panel is shown; otherwise the hot-water spin
        // goes to Temp_Tvirtual.
        if (!kt25->pnlVirtual->isHidden()) {
            set(DeviceSpecific, VirtualWinterName(), real(kt25->spinHotWater));
            set(DeviceSpecific, VirtualSummerName(), real(kt25->spinVirtualSummer));
        } else {
            set(DeviceSpecific, QStringLiteral("Temp_Tvirtual"), real(kt25->spinHotWater));
        }
    }
    // False when the common write or any variable was refused.
    return result;
}

// ---- Database rows and templates

bool TFrameRBU_KT25::SetReadConfigIntoDatabase() {
    return Guarded("TFrameRBU_KT25::SetReadConfigIntoDatabase", [this] {
        Trace("TFrameRBU_KT25::SetReadConfigIntoDatabase");
        // && short-circuits, so the read row is filled only when the common part succeeded.
        return TFrameRBU_Common::SetReadConfigIntoDatabase() && SetEntryConfigIntoDatabase(false);
    });
}

bool TFrameRBU_KT25::SetWrittenConfigIntoDatabase() {
    return Guarded("TFrameRBU_KT25::SetWrittenConfigIntoDatabase", [this] {
        Trace("TFrameRBU_KT25::SetWrittenConfigIntoDatabase");
        if (!TFrameRBU_Common::SetWrittenConfigIntoDatabase()) return false;
        // The result is not checked; SetEntryConfigIntoDatabase returns true in every case.
        SetEntryConfigIntoDatabase(true);
        Trace("TFrameRBU_KT25::SetWrittenConfigIntoDatabase end");
        return true;
    });
}

bool TFrameRBU_KT25::SetEntryConfigIntoDatabase(bool written) {
    TOVISDatabase& database = *AppVariables->Database;
    // The written and read tables share TIUConfigsEntryTable, so one filler serves both.
    TIUConfigsEntryTable& row = written ? static_cast<TIUConfigsEntryTable&>(*database.IUConfigsWrite)
                                        : static_cast<TIUConfigsEntryTable&>(*database.IUConfigsRead);
    SetModelRowMembers(row, row.Tvirtual);
    // FreqT holds the period, PeriodT, and not a preset code.
    row.FreqT = PeriodT;
    return true;
}

bool TFrameRBU_KT25::SetTemplateConfigIntoDatabase() {
    return Guarded("TFrameRBU_KT25::SetTemplateConfigIntoDatabase", [this] {
        Trace("TFrameRBU_KT25::SetTemplateConfigIntoDatabase");
        if (!TFrameRBU_Common::SetTemplateConfigIntoDatabase()) return false;
        TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
        // The template row gets the same members as the entry rows.
        SetModelRowMembers(row, row.Tvirtual);
        row.FreqType = PeriodT;  // the period itself, not a preset code
        // ApplyTemplate reads a member only when row.Holds its name, and these ten are filled
        // above.
        for (const char* held : {"Baudrate1", "Baudrate2", "InputPulseWeight", "TariffMode1", "TariffMode2",
                                 "TariffValue1", "TariffValue2", "Hydrometer", "Sanitary", "FreqType"})
            row.Absent.erase(held);
        // Virtual temperatures are named only for the panel that is shown: the twelve months, or
        // the hot-water value plus, with the winter/summer panel, the summer value.
        if (!kt25->pnlVirtualTemps->isHidden()) {
            row.Absent.erase("Tvirtual");
        } else {
            row.Absent.erase("SanitaryValue");
            if (!kt25->pnlVirtual->isHidden()) row.Absent.erase("SanitarySummerValue");
        }
        return true;
    });
}

// Fills the members shared by the read, written and template rows; all twelve monthly values go
// into tvirtual, which each caller passes from its own row, and hidden panels' spins are stored
// too.
void TFrameRBU_KT25::SetModelRowMembers(TProductConfigTable& row, std::array<float, 12>& tvirtual) const {
    row.Baudrate1 = BaudrateCode1;
    row.Baudrate2 = BaudrateCode2;
    row.InputPulseWeight = PulseValue;
    row.TariffMode1 = int(TariffModeCode1);
    row.TariffMode2 = int(TariffModeCode2);
    row.TariffValue1 = float(HeldValue(kt25->spinTariff1Value));
    row.TariffValue2 = float(HeldValue(kt25->spinTariff2Value));
    row.Hydrometer = HydrometerEnabled != 0;
    row.Sanitary = VirtualSensor;
    row.SanitaryValue = float(HeldValue(kt25->spinHotWater));
    row.SanitarySummerValue = float(HeldValue(kt25->spinVirtualSummer));
    const auto spins = MonthlySpins();
    for (size_t month = 0; month < spins.size(); ++month) tvirtual[month] = float(HeldValue(spins[month]));
}

bool TFrameRBU_KT25::GetConfigFromTemplate() {
    return Guarded("TFrameRBU_KT25::GetConfigFromTemplate", [this] { return ApplyTemplate(); });
}

bool TFrameRBU_KT25::ApplyTemplate() {
    Trace("TFrameRBU_KT25::GetConfigFromTemplate");
    // When the common template fails, nothing of this model changes.
    if (!TFrameRBU_Common::GetConfigFromTemplate()) return false;
    const TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    // Each member is applied only when the row holds it; the others keep the values shown.
    if (row.Holds("Baudrate1")) SetBaudrate1(row.Baudrate1);
    if (row.Holds("Baudrate2")) SetBaudrate2(row.Baudrate2);
    // The hydrometer comes before the pulse weight because the weight's text depends on the flag.
    if (row.Holds("Hydrometer")) SetHydrometer(row.Hydrometer ? 1 : 0, false);
    // No pulse value is 0: a template saved by another model before NULLs.
    if (row.Holds("InputPulseWeight") && row.InputPulseWeight != 0) SetInputPulseWeight(row.InputPulseWeight, false);
    if (row.Holds("TariffMode1")) SetTariff1Mode(unsigned(row.TariffMode1));
    if (row.Holds("TariffValue1")) SetHeldValue(kt25->spinTariff1Value, row.TariffValue1);
    if (row.Holds("TariffMode2")) SetTariff2Mode(unsigned(row.TariffMode2));
    if (row.Holds("TariffValue2")) SetHeldValue(kt25->spinTariff2Value, row.TariffValue2);
    // Templates carry no product type: a preset code of the other models
    // (5 or below) is no period of this one, and the product's period stays.
    if (row.Holds("FreqType") && row.FreqType > 5) {
        // A value above 5 is taken as a period and cut to its low byte, so 300 would become 44; it
        // then gets its preset code if it matches one.
        ReadPeriodT = static_cast<uint8_t>(row.FreqType & 0xFF);
        SetFreqs(CheckFreqs());
    } else {
        // Custom takes its period from ReadPeriodT, the last period read.
        SetFreqs(0);
    }
    if (row.Holds("Sanitary")) SetSanitary(row.Sanitary);
    if (row.Holds("SanitaryValue")) SetHeldValue(kt25->spinHotWater, row.SanitaryValue);
    if (row.Holds("SanitarySummerValue")) SetHeldValue(kt25->spinVirtualSummer, row.SanitarySummerValue);
    if (row.Holds("Tvirtual")) {
        const auto spins = MonthlySpins();
        for (size_t month = 0; month < spins.size(); ++month) SetHeldValue(spins[month], row.Tvirtual[month]);
    }
    // This comes last because every setter above repaints in the normal colour; it paints the
    // frame in the template colour.
    SetColors(true);
    Trace("TFrameRBU_KT25::GetConfigFromTemplate end");
    return true;
}

bool TFrameRBU_KT25::ReplaceCodeSoftVariables(ILabelDocument* document) {
    return Guarded("TFrameRBU_KT25::ReplaceCodeSoftVariables", [this, document] {
        Trace("TFrameRBU_KT25::ReplaceCodeSoftVariables");
        // Only the common replacement runs; Guarded logs an exception under this frame's name.
        return TFrameRBU_Common::ReplaceCodeSoftVariables(document);
    });
}

bool TFrameRBU_KT25::HasAlarms() {
    // The pulse-weight alarm counts while it is visible relative to the frame, whether or not the
    // frame itself is on screen.
    return TFrameRBU_Common::HasAlarms() || kt25->alarmPulseWeight->isVisibleTo(this);
}

// This frame always reports 0.
int TFrameRBU_KT25::GetQp() { return 0; }

// ---- Handlers

void TFrameRBU_KT25::editBaudrate1ClickBtn() {
    // Records which edit the shared baud menu serves, so its items set this edit's code.
    CurrentBaudrateEdit = kt25->editBaudrate1;
    CurrentBaudrateEdit->setFocus();
    ShowPopupAtButton(popBaudrate, CurrentBaudrateEdit);
}

void TFrameRBU_KT25::editBaudrate2ClickBtn() {
    CurrentBaudrateEdit = kt25->editBaudrate2;
    CurrentBaudrateEdit->setFocus();
    ShowPopupAtButton(popBaudrate, CurrentBaudrateEdit);
}

void TFrameRBU_KT25::editFlowHydrometerClickBtn() {
    kt25->editFlowHydrometer->setFocus();
    ShowPopupAtButton(popHydrometer, kt25->editFlowHydrometer);
}

void TFrameRBU_KT25::editInputPulseWeightClickBtn() {
    kt25->editInputPulseWeight->setFocus();
    // The hydrometer menu lists pulses per litre and the other lists litres per pulse, matching
    // how SetInputPulseWeight reads the value.
    ShowPopupAtButton(HydrometerEnabled != 0 ? popInputPulseWeightHydrometer : popInputPulseWeight,
                      kt25->editInputPulseWeight);
}

void TFrameRBU_KT25::editSamplingFrequencyClickBtn() {
    kt25->editSamplingFrequency->setFocus();
    ShowPopupAtButton(popFrequencies, kt25->editSamplingFrequency);
}

void TFrameRBU_KT25::editTariff1ModeClickBtn() {
    // The shared tariff menu sets the mode of the edit recorded here.
    CurrentTariffEdit = kt25->editTariff1Mode;
    CurrentTariffEdit->setFocus();
    ShowPopupAtButton(popTariffMode, CurrentTariffEdit);
}

void TFrameRBU_KT25::editTariff2ModeClickBtn() {
    CurrentTariffEdit = kt25->editTariff2Mode;
    CurrentTariffEdit->setFocus();
    ShowPopupAtButton(popTariffMode, CurrentTariffEdit);
}

void TFrameRBU_KT25::editHotWaterClickBtn() {
    kt25->editHotWater->setFocus();
    // This menu's choice goes to SetSanitary, which refreshes on every call.
    ShowPopupAtButton(popSanitary, kt25->editHotWater);
}
