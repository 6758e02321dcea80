/*
 * Extends the common model frame with three KT21 settings: the M-Bus baud rate, a temperature
 * period preset and the input pulse weight. Each setting's "..." button opens a menu built in the
 * constructor, and every item calls that setting's setter with its code or weight.
 * GetConfigFromActiveX raises ReadingProduct around the base read, so any
 * FindDisplayConfigurations made during it takes the pulse value from the control rather than the
 * edit. The three values then come from the EEPROM image, and writes, database rows, templates and
 * the sticker fill carry the same three values.
 */
#include "configuration_suite/configuration/FrameRBU_KT21.h"

#include <QMenu>
#include <string>

#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/labels/LabelVariables.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ConnectedProduct.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FrameRBU_Common.h"
#include "ui_FrameRBU_KT21.h"

namespace {

// Area names in the control's image that the KT21 variables live under.
const QString DeviceSpecific = QStringLiteral("DeviceSpecific");
const QString Settable = QStringLiteral("Settable");

// The preset names shown, by preset code.
const int FreqTexts[] = {14038, 14039, 14040, 14042};

void Trace(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }

}  // namespace

// CheckFreqs matches the read period against these three values to give preset codes 1 to 3, and
// PeriodToWrite turns those codes back into them.
TFrameRBU_KT21::TFrameRBU_KT21(QWidget* owner)
    : TFrameRBU_Common(owner),
      DefaultPeriodT(40),
      TraditionalPeriodT(20),
      FastPowerChangePeriodT(10),
      uiKT21(std::make_unique<Ui::TFrameRBU_KT21>()) {
    uiKT21->setupUi(this);
    Ui::TFrameRBU_KT21& u = *uiKT21;
    // Each menu is parented to the frame, so Qt deletes it with the frame; the order of the
    // actions fixes the code or weight each item passes.
    const auto menu = [this](const char* name, const QList<QAction*>& items) {
        auto* created = new QMenu(this);
        created->setObjectName(QString::fromLatin1(name));
        created->addActions(items);
        return created;
    };
    // An item's position is the code passed to SetBaudrate, so this order has to match the codes
    // BaudrateText and the control use.
    popBaudrate = menu("popBaudrate", {u.N9600bds1, u.N2400bds1, u.N1200bds1, u.N300bds1});
    // Position is the preset code: 0 Custom, 1 Default, 2 Traditional, 3 Fast power change,
    // matching the FreqTexts index and CheckFreqs.
    popFrequencies = menu("popFrequencies", {u.Custom1, u.Default20610101, u.Traditional30410101, u.Fastpowerchange4210101});
    popInputPulseWeight = menu("popInputPulseWeight", {u.MenuItem1, u.MenuItem2, u.MenuItem3, u.MenuItem4, u.MenuItem5,
                                                       u.MenuItem6, u.N1000L1});
    const QList<QAction*> baudrates = popBaudrate->actions();
    for (int code = 0; code < baudrates.size(); ++code)
        connect(baudrates[code], &QAction::triggered, this, [this, code] { SetBaudrate(code); });
    const QList<QAction*> presets = popFrequencies->actions();
    for (int code = 0; code < presets.size(); ++code)
        connect(presets[code], &QAction::triggered, this, [this, code] { SetFreqs(code); });
    // Weights in tenths of a litre, paired with the menu actions by index, so the list must stay
    // as long as the menu; the fifth item passes 1000, shown as "100 L".
    const int pulseWeights[] = {10, 25, 100, 250, 1000, 2500, 10000};
    const QList<QAction*> weights = popInputPulseWeight->actions();
    for (int i = 0; i < weights.size(); ++i)
        connect(weights[i], &QAction::triggered, this,
                [this, weight = pulseWeights[i]] { SetInputPulseWeight(weight, true); });

    connect(u.editBaudrate, &TSettingEdit::clickBtn, this, &TFrameRBU_KT21::editBaudrateClickBtn);
    connect(u.editFrequencies, &TSettingEdit::clickBtn, this, &TFrameRBU_KT21::editFrequenciesClickBtn);
    connect(u.editInputPulseWeight, &TSettingEdit::clickBtn, this, &TFrameRBU_KT21::editInputPulseWeightClickBtn);
}

TFrameRBU_KT21::~TFrameRBU_KT21() = default;

// ---- The three settings

void TFrameRBU_KT21::SetBaudrate(int baudrateCode) {
    Trace("TFrameRBU_KT21::SetBaudrate, BaudrateCode=" + std::to_string(baudrateCode));
    // The empty-text check lets the first call fill the edit even when the code equals the stored
    // one. A real change resets the colours to normal.
    if (!uiKT21->editBaudrate->text().isEmpty() && baudrateCode == GetBaudrate()) return;
    BaudrateCode = baudrateCode;
    uiKT21->editBaudrate->setText(BaudrateText(baudrateCode));
    SetColors(false);
}

int TFrameRBU_KT21::GetBaudrate() {
    Trace("TFrameRBU_KT21::GetBaudrate");
    return BaudrateCode;
}

void TFrameRBU_KT21::SetFreqs(int freqType) {
    Trace("TFrameRBU_KT21::SetFreqs, FreqType=" + std::to_string(freqType));
    // The preset is not stored; it is derived from the shown text. A code outside 0 to 3, such as
    // the 4 GetFreqType gives for unknown text, leaves the edit unchanged.
    if (freqType == GetFreqType()) return;
    if (freqType >= 0 && freqType <= 3) uiKT21->editFrequencies->setText(LoadStr(FreqTexts[freqType]));
    SetColors(false);
}

int TFrameRBU_KT21::GetFreqType() {
    Trace("TFrameRBU_KT21::GetFreqType");
    const QString shown = uiKT21->editFrequencies->text();
    // Comparing with the loaded captions, so an empty edit or any other text gives 4, which no
    // write or row treats as a preset.
    for (int code = 0; code <= 3; ++code)
        if (shown == LoadStr(FreqTexts[code])) return code;
    return 4;
}

int TFrameRBU_KT21::CheckFreqs() {
    Trace("TFrameRBU_KT21::CheckFreqs");
    // The read period is kept in PeriodT for the read row and for Custom writes; 20 gives 2, while
    // 30 matches no preset and gives 0 (Custom).
    PeriodT = VariantToInt(AppVariables->OrvexClass->GetVariableValue(MEM_EEPROM, DeviceSpecific,
                                                                      QStringLiteral("Temp_PeriodT")));
    if (PeriodT == DefaultPeriodT) return 1;
    if (PeriodT == TraditionalPeriodT) return 2;
    if (PeriodT == FastPowerChangePeriodT) return 3;
    return 0;
}

// For Custom (0) or an unknown text (4), the period last read is sent back unchanged.
int TFrameRBU_KT21::PeriodToWrite() {
    switch (GetFreqType()) {
        case 1: return DefaultPeriodT;
        case 2: return TraditionalPeriodT;
        case 3: return FastPowerChangePeriodT;
        default: return PeriodT;
    }
}

void TFrameRBU_KT21::SetInputPulseWeight(int pulseWeight, bool chosenByUser) {
    Trace("TFrameRBU_KT21::SetInputPulseWeight, InputPulseWeight=" + std::to_string(pulseWeight));
    // A user's choice changes the catalogue key FindDisplayConfigurations uses, so the display
    // alarm is shown and the display configuration menu opened for a new pick; reads and templates
    // pass false to skip this.
    if (!uiKT21->editInputPulseWeight->text().isEmpty() && pulseWeight == GetInputPulseWeight()) return;
    InputPulseWeight = pulseWeight;
    // Tenths of a litre: 25 shows "2.5 L", 40 "4 L".
    uiKT21->editInputPulseWeight->setText(QString::number(pulseWeight / 10.0) + QStringLiteral(" L"));
    if (!chosenByUser) return;
    ShowDisplayAlarm(true);
    editDisplayConfigClickBtn();
}

int TFrameRBU_KT21::GetInputPulseWeight() {
    Trace("TFrameRBU_KT21::GetInputPulseWeight");
    return InputPulseWeight;
}

void TFrameRBU_KT21::SetColors(bool templateColor) {
    TFrameRBU_Common::SetColors(templateColor);
    // The KT21 edits copy the background the base gave editApplication, so they follow its normal
    // or template colouring.
    const QColor colour = ui->editApplication->Background();
    for (TSettingEdit* edit : {uiKT21->editBaudrate, uiKT21->editFrequencies, uiKT21->editInputPulseWeight})
        edit->SetBackground(colour);
}

// ---- Overrides

void TFrameRBU_KT21::FindDisplayConfigurations() {
    Trace("TFrameRBU_KT21::FindDisplayConfigurations");
    // A product read looks up the catalogue of the product's own pulse value.
    const int classValue =
        ReadingProduct || uiKT21->editInputPulseWeight->text().isEmpty()
            ? VariantToInt(AppVariables->OrvexClass->GetVariableValue(MEM_EEPROM, DeviceSpecific,
                                                                      QStringLiteral("Volume_PulseValue")))
            : GetInputPulseWeight();
    DisplayConfigs->SeekConfigurations(PRODUCTTYPE_STANDARD, false, classValue);
}

bool TFrameRBU_KT21::SetConfigIntoActiveX(bool lockChoice) {
    Trace("TFrameRBU_KT21::SetConfigIntoActiveX");
    // Each write is tried even after one fails; any failure makes the result false.
    bool result = TFrameRBU_Common::SetConfigIntoActiveX(lockChoice);
    if (!SetVariableValue(Settable, QStringLiteral("Mbus_Baudrate"), VARIANT::I4(GetBaudrate()))) result = false;
    // Only a preset writes the period; Custom or unknown leaves the control's period as it is.
    // PeriodT takes the written value.
    if (const int freqType = GetFreqType(); freqType >= 1 && freqType <= 3) {
        PeriodT = PeriodToWrite();
        if (!SetVariableValue(DeviceSpecific, QStringLiteral("Temp_PeriodT"), VARIANT::I4(PeriodT))) result = false;
    }
    if (!SetVariableValue(DeviceSpecific, QStringLiteral("Volume_PulseValue"), VARIANT::I4(GetInputPulseWeight())))
        result = false;
    return result;
}

bool TFrameRBU_KT21::GetConfigFromActiveX() {
    Trace("TFrameRBU_KT21::GetConfigFromActiveX");
    // Cleared before the result is checked, so a failed read does not leave the flag set.
    ReadingProduct = true;
    const bool read = TFrameRBU_Common::GetConfigFromActiveX();
    ReadingProduct = false;
    if (!read) return false;
    const TConnectedProduct& product = *AppVariables->ConnectedProduct;
    // These panels show only when the connected product has them.
    ui->pnlDisplayON->setVisible(product.HasDisplayON());
    ui->pnlDateTimeConfig->setVisible(product.HasDateTimeConfig());
    TOrvexClass& client = *AppVariables->OrvexClass;
    SetBaudrate(VariantToInt(client.GetVariableValue(MEM_EEPROM, Settable, QStringLiteral("Mbus_Baudrate"))));
    SetFreqs(CheckFreqs());
    // Passing false keeps the read from raising the display alarm or opening the display
    // configuration menu.
    SetInputPulseWeight(
        VariantToInt(client.GetVariableValue(MEM_EEPROM, DeviceSpecific, QStringLiteral("Volume_PulseValue"))), false);
    return true;
}

void TFrameRBU_KT21::SetEntryRow(TIUConfigsEntryTable& row, int periodT) {
    row.Baudrate1 = GetBaudrate();
    // This model always stores 0 in the second baud rate.
    row.Baudrate2 = 0;
    row.FreqT = periodT;
    row.InputPulseWeight = GetInputPulseWeight();
}

bool TFrameRBU_KT21::SetReadConfigIntoDatabase() {
    Trace("TFrameRBU_KT21::SetReadConfigIntoDatabase");
    if (!TFrameRBU_Common::SetReadConfigIntoDatabase()) return false;
    // PeriodT here is the value CheckFreqs took during the read.
    SetEntryRow(*AppVariables->Database->IUConfigsRead, PeriodT);
    return true;
}

bool TFrameRBU_KT21::SetWrittenConfigIntoDatabase() {
    Trace("TFrameRBU_KT21::SetWrittenConfigIntoDatabase");
    if (!TFrameRBU_Common::SetWrittenConfigIntoDatabase()) return false;
    // The row is stored before the write: it takes the period the write will send.
    SetEntryRow(*AppVariables->Database->IUConfigsWrite, PeriodToWrite());
    return true;
}

bool TFrameRBU_KT21::SetTemplateConfigIntoDatabase() {
    Trace("TFrameRBU_KT21::SetTemplateConfigIntoDatabase");
    TFrameRBU_Common::SetTemplateConfigIntoDatabase();
    TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    row.Baudrate1 = GetBaudrate();
    row.Baudrate2 = 0;
    // The template keeps the preset code, not the period, so a later GetConfigFromTemplate can
    // show the preset again.
    row.FreqType = GetFreqType();
    row.InputPulseWeight = GetInputPulseWeight();
    // Erasing the names from Absent marks these fields as holding values.
    for (const char* held : {"Baudrate1", "FreqType", "InputPulseWeight"}) row.Absent.erase(held);
    return true;
}

bool TFrameRBU_KT21::GetConfigFromTemplate() {
    Trace("TFrameRBU_KT21::GetConfigFromTemplate");
    if (!TFrameRBU_Common::GetConfigFromTemplate()) return false;
    const TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    // Fields the template does not hold keep their current values.
    if (row.Holds("Baudrate1")) SetBaudrate(row.Baudrate1);
    if (row.Holds("FreqType")) SetFreqs(row.FreqType);
    // No pulse weight is 0: a template saved by another model before NULLs.
    if (row.Holds("InputPulseWeight") && row.InputPulseWeight != 0) SetInputPulseWeight(row.InputPulseWeight, false);
    // Template colours come last, since each setter resets them to normal.
    SetColors(true);
    return true;
}

bool TFrameRBU_KT21::ReplaceCodeSoftVariables(ILabelDocument* document) {
    Trace("TFrameRBU_KT21::ReplaceCodeSoftVariables");
    if (!TFrameRBU_Common::ReplaceCodeSoftVariables(document)) return false;
    // The sticker takes the shown texts, such as the baud rate caption and "2.5 L".
    FillLabelVariables(*document, {{QStringLiteral("OVIS_BAUDRATE"), uiKT21->editBaudrate->text()},
                                   {QStringLiteral("OVIS_INPUT_PULSE_WEIGHT"), uiKT21->editInputPulseWeight->text()}});
    return true;
}

int TFrameRBU_KT21::GetQp() {
    Trace("TFrameRBU_KT21::GetQp");
    // This model reports no nominal flow.
    return 0;
}

// ---- Handlers

void TFrameRBU_KT21::editBaudrateClickBtn() {
    // Focus goes to the edit before its menu opens at the button.
    uiKT21->editBaudrate->setFocus();
    ShowPopupAtButton(popBaudrate, uiKT21->editBaudrate);
}

void TFrameRBU_KT21::editFrequenciesClickBtn() {
    uiKT21->editFrequencies->setFocus();
    ShowPopupAtButton(popFrequencies, uiKT21->editFrequencies);
}

void TFrameRBU_KT21::editInputPulseWeightClickBtn() {
    uiKT21->editInputPulseWeight->setFocus();
    ShowPopupAtButton(popInputPulseWeight, uiKT21->editInputPulseWeight);
}
