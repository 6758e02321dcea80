/*
 * Shows and sets the product's two tariff thresholds, each a type chosen in a list plus a value,
 * with the energy, volume and time counted over each. The constructor reads the DeviceSpecific
 * display span and the Settable threshold span and fills the lists and edits. Only then does it
 * read the counters, whose formatting takes the display unit and decimal counts from that
 * DeviceSpecific read. Threshold1Inactive and Threshold2Inactive are set from type 0 when read and
 * after a successful Configure. They decide which counters RefreshTariffValues reads and which
 * show "-".
 */
#include "configuration_suite/tools/FormTariff.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/tools/DecimalEdit.h"
#include "configuration_suite/tools/ToolWindowLook.h"
#include "configuration_suite/tools/ValueReset.h"
#include "mbus/ConversionTools.h"
#include "ui_FormTariff.h"

namespace {

const QString kDeviceSpecific = QStringLiteral("DeviceSpecific");
const QString kSettable = QStringLiteral("Settable");
const QString kVariable = QStringLiteral("Variable");
// Text shown in each counter label of an inactive threshold.
const QString kNone = QStringLiteral("-");

// ConvertUnit's codes.
constexpr int kWh = 3, kKWh = 2, kMWh = 1, kKJ = 7, kGJ = 5;

QString ShiftedLeft(const QString& number, int digits) {
    return QString::fromStdString(ShiftDecimalSeparator(number.toStdString(), digits, TSeparatorDirection::Left));
}

}  // namespace

TFormTariff::TFormTariff(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormTariff>()) {
    ui_->setupUi(this);
    SetToolWindowLook(this, {ui_->BLVShadedShape1, ui_->BLVShadedShape3}, {ui_->BLVShadedShape2, ui_->BLVShadedShape4},
                      {ui_->btConfigure, ui_->btRefresh, ui_->btReset, ui_->btCancel});
    // Both value edits accept two decimals, matching the two decimals DecimalText writes when the
    // thresholds are read.
    for (QLineEdit* edit : {ui_->editThValue1, ui_->editThValue2}) edit->setValidator(DecimalValidator(this, 2));
    // QComboBox::activated is emitted only on a user's choice, not on setCurrentIndex, so
    // ReadThresholds calls the change handlers itself.
    connect(ui_->cboThType1, &QComboBox::activated, this, &TFormTariff::cboThType1Change);
    connect(ui_->cboThType2, &QComboBox::activated, this, &TFormTariff::cboThType2Change);
    connect(ui_->btConfigure, &QToolButton::clicked, this, &TFormTariff::btConfigureClick);
    connect(ui_->btRefresh, &QToolButton::clicked, this, &TFormTariff::btRefreshClick);
    connect(ui_->btReset, &QToolButton::clicked, this, &TFormTariff::btResetClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormTariff::btCancelClick);

    Log(AdvLog, LogCategory::Functions, "TFormTariff::TFormTariff");
    // The counters depend on the inactive flags set by ReadThresholds. If that read fails they are
    // not read, and the counter labels keep their texts.
    if (ReadThresholds()) RefreshTariffValues();
}

TFormTariff::~TFormTariff() = default;

// The type is the list index. No tariff gives an empty unit, the three temperature modes give °C,
// flow gives m3/h and power gives kW. Anything else, -1 included, gives ERR.
QString TFormTariff::ThresholdUnitText(int type) {
    switch (type) {
        case TARIFFMODE_NO_TARIFF: return QString();
        case TARIFFMODE_INLET_TEMP:
        case TARIFFMODE_OUTLET_TEMP:
        case TARIFFMODE_TEMP_DIFF: return QStringLiteral("°C");
        case TARIFFMODE_FLOW: return QStringLiteral("m3/h");
        case TARIFFMODE_POWER: return QStringLiteral("kW");
        default: return QStringLiteral("ERR");
    }
}

bool TFormTariff::ReadThresholds() {
    Log(AdvLog, LogCategory::Functions, "TFormTariff::ReadThresholds");
    const TOrvexCalls control(Variables);
    // Either contiguous read failing shows 1075 and leaves the lists and edits untouched.
    if (control.ReadContiguousRAM(kDeviceSpecific, QStringLiteral("Energy_DisplayUnit"), QStringLiteral("Temp_Tref")) !=
            READCONTIGUOUS_SUCCESS ||
        control.ReadContiguousRAM(kSettable, QStringLiteral("Tariff_ThresholdType1"),
                                  QStringLiteral("Tariff_ThresholdValue2")) != READCONTIGUOUS_SUCCESS) {
        Variables->ErrorMessage(LoadStr(1075));
        return false;
    }
    const auto type = [&](const char* name) {
        const int value = VariantToInt(control.GetVariableValue(MEM_RAM, kSettable, QLatin1String(name)));
        // A type the list does not hold shows no selection.
        return value >= TARIFFMODE_NO_TARIFF && value <= TARIFFMODE_POWER ? value : -1;
    };
    const auto value = [&](const char* name) {
        return DecimalText(VariantToFloat(control.GetVariableValue(MEM_RAM, kSettable, QLatin1String(name))), 2);
    };
    // An out-of-range type arrives here as -1, which clears the selection. The handler then
    // disables Configure, because one list has no type.
    ui_->cboThType1->setCurrentIndex(type("Tariff_ThresholdType1"));
    cboThType1Change();
    ui_->editThValue1->setText(value("Tariff_ThresholdValue1"));
    // Only index 0 counts as inactive, so a list left at -1 is still treated as active and its
    // counters are read.
    Threshold1Inactive = ui_->cboThType1->currentIndex() == 0;
    ui_->cboThType2->setCurrentIndex(type("Tariff_ThresholdType2"));
    ui_->editThValue2->setText(value("Tariff_ThresholdValue2"));
    cboThType2Change();
    Threshold2Inactive = ui_->cboThType2->currentIndex() == 0;
    return true;
}

void TFormTariff::TypeChanged(QComboBox* list, QWidget* edit, QLabel* unit) {
    // Index 0, no tariff, disables the value edit; any other index, -1 included, enables it.
    edit->setEnabled(list->currentIndex() != 0);
    unit->setText(ThresholdUnitText(list->currentIndex()));
    // A threshold without a type must not be sent.
    ui_->btConfigure->setEnabled(ui_->cboThType1->currentIndex() >= 0 && ui_->cboThType2->currentIndex() >= 0);
}

void TFormTariff::cboThType1Change() { TypeChanged(ui_->cboThType1, ui_->editThValue1, ui_->lblUnitTh1); }

void TFormTariff::cboThType2Change() { TypeChanged(ui_->cboThType2, ui_->editThValue2, ui_->lblUnitTh2); }

bool TFormTariff::RefreshTariffValues() {
    Log(AdvLog, LogCategory::Functions, "TFormTariff::RefreshTariffValues");
    // The inactive flags are copied into the table here, so it reflects them as they stand at this
    // call.
    const struct {
        bool Inactive;
        QLabel* Energy;
        QLabel* Volume;
        QLabel* Time;
        const char* Number;
        const char* Hours;
    } thresholds[] = {
        {Threshold1Inactive, ui_->lblEnergyTh1, ui_->lblVolumeTh1, ui_->lblTimeTh1, "1", " hours"},
        {Threshold2Inactive, ui_->lblEnergyTh2, ui_->lblVolumeTh2, ui_->lblTimeTh2, "2", "  hours"},
    };
    const auto clear = [](const auto& threshold) {
        for (QLabel* label : {threshold.Energy, threshold.Volume, threshold.Time}) label->setText(kNone);
    };
    // With both thresholds inactive, all six labels show "-" and the meter is not asked.
    if (Threshold1Inactive && Threshold2Inactive) {
        for (const auto& threshold : thresholds) clear(threshold);
        return true;
    }
    const TOrvexCalls control(Variables);
    // The read is bounded by threshold 1's energy index and threshold 2's time. Each name below is
    // a base name plus "1" or "2", for example Tariff_ThresholdEnergyIndex1.
    if (control.ReadContiguousRAM(kVariable, QStringLiteral("Tariff_ThresholdEnergyIndex1"),
                                  QStringLiteral("Tariff_TimeOverThreshold2")) != READCONTIGUOUS_SUCCESS) {
        Variables->ErrorMessage(LoadStr(1075));
        return false;
    }
    const auto text = [&](const char* name, const char* number) {
        return VariantToText(control.GetVariableValue(MEM_RAM, kVariable, QLatin1String(name) + QLatin1String(number)));
    };
    for (const auto& threshold : thresholds) {
        // An inactive threshold shows "-" even when the other one's counters were read.
        if (threshold.Inactive) {
            clear(threshold);
            continue;
        }
        threshold.Energy->setText(EnergyIndexText(text("Tariff_ThresholdEnergyIndex", threshold.Number)));
        threshold.Volume->setText(VolumeIndexText(text("Tariff_ThresholdVolumeIndex", threshold.Number)) +
                                  QStringLiteral(" m3"));
        threshold.Time->setText(text("Tariff_TimeOverThreshold", threshold.Number) + QLatin1String(threshold.Hours));
    }
    return true;
}

// Energy_DisplayUnit 0 converts with ConvertUnit from kWh to kKWh and is labelled kWh. Unit 1 goes
// to kMWh and is labelled MWh. Unit 2 goes from kKJ to kGJ and is labelled GJ. Each of these is
// then shifted one place left. Any other unit keeps the index unconverted and with no unit name.
// Energy_DisplayDecimNb sets the final decimal count.
QString TFormTariff::EnergyIndexText(const QString& index) const {
    const TOrvexCalls control(Variables);
    // These values are taken from the DeviceSpecific span that ReadThresholds read.
    const int unit = VariantToInt(control.GetVariableValue(MEM_RAM, kDeviceSpecific, QStringLiteral("Energy_DisplayUnit")));
    const int decimals =
        VariantToInt(control.GetVariableValue(MEM_RAM, kDeviceSpecific, QStringLiteral("Energy_DisplayDecimNb")));
    QString text = index;
    QString unitName;
    switch (unit) {
        case 0: text = ShiftedLeft(ConvertUnit(kWh, kKWh, index), 1); unitName = QStringLiteral("kWh"); break;
        case 1: text = ShiftedLeft(ConvertUnit(kWh, kMWh, index), 1); unitName = QStringLiteral("MWh"); break;
        case 2: text = ShiftedLeft(ConvertUnit(kKJ, kGJ, index), 1); unitName = QStringLiteral("GJ"); break;
        default: break;
    }
    return SetDecimalCount(text, decimals) + QLatin1Char(' ') + unitName;
}

QString TFormTariff::VolumeIndexText(const QString& index) const {
    const int decimals = VariantToInt(
        TOrvexCalls(Variables).GetVariableValue(MEM_RAM, kDeviceSpecific, QStringLiteral("Volume_DisplayDecimNb")));
    // Volume always uses the same kWh-to-kMWh codes as energy unit 1, with no shift, then
    // Volume_DisplayDecimNb decimals.
    return SetDecimalCount(ConvertUnit(kWh, kMWh, index), decimals);
}

void TFormTariff::btConfigureClick() {
    Log(AdvLog, LogCategory::Functions, "TFormTariff::btConfigureClick");
    const int type1 = ui_->cboThType1->currentIndex();
    const int type2 = ui_->cboThType2->currentIndex();
    // The list indexes are cast straight to TTariffMode. Configure is enabled only when both are
    // at least 0.
    const bool done = TOrvexCalls(Variables).MBUS_SetTariffThresholds(
        TTariffMode(type1), DecimalValue(ui_->editThValue1), TTariffMode(type2), DecimalValue(ui_->editThValue2));
    // A refused write leaves both inactive flags as they were.
    if (!done) {
        ShowOutcome(Variables, false);
        return;
    }
    // The flags change only after success. The counters are not read again here, so Refresh shows
    // them.
    Threshold1Inactive = type1 == 0;
    Threshold2Inactive = type2 == 0;
    ShowOutcome(Variables, true);
}

void TFormTariff::btRefreshClick() {
    Log(AdvLog, LogCategory::Functions, "TFormTariff::btRefreshClick");
    RefreshTariffValues();
}

void TFormTariff::btResetClick() {
    Log(AdvLog, LogCategory::Functions, "TFormTariff::btResetClick");
    // Only the RESET_TARIFF bit is passed, and the counter labels are not read again here.
    ResetAfterQuestion(Variables, LoadStr(15353), RESET_TARIFF);
}

void TFormTariff::btCancelClick() { close(); }
