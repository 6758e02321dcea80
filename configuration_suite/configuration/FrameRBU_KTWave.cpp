/*
 * Adds to the common configuration frame the M-Bus baud rate, the flow meter number, the
 * sampling-period preset, the virtual temperature sensor and its twelve monthly values, for a
 * compact calculator or a water meter. GetConfigFromActiveX reads the common part first and then
 * ReadModelSettings pulls these values from the control's EEPROM image. SetConfigIntoActiveX
 * writes them back, the Set*IntoDatabase methods copy them into the read, written or template
 * rows, and GetConfigFromTemplate applies a template row. The chosen preset is kept only as the
 * frequency edit's text, which GetFreqType matches back to a code. PeriodT and the other period
 * members hold the periods CheckFreqs last read, or a preset since written, for the custom case.
 */
#include "configuration_suite/configuration/FrameRBU_KTWave.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <exception>
#include <string>
#include <tuple>

#include "configuration_suite/configuration/HeldSpinValue.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/labels/LabelVariables.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FrameRBU_Common.h"
#include "ui_FrameRBU_KTWave.h"

namespace {

// Area names sent with each variable read or write: Settable is used here only for Mbus_Baudrate,
// DeviceSpecific for every other variable.
const QString DeviceSpecific = QStringLiteral("DeviceSpecific");
const QString Settable = QStringLiteral("Settable");


// Width in pixels that the constructor gives to each listed edit and label of the common form.
constexpr int kInheritedEditWidth = 113;
// Wide enough for the longest configuration text ("MWh - 3d|m3 - 2d").
constexpr int kDisplayConfigWidth = 150;

// Short names of the presets by code.
constexpr int kPresetNames[] = {14038, 14039, 14040, 14042, 14041};
// One past the last preset code, as kPresetNames has five entries: GetFreqType answers it when the
// shown text matches no name, and SetFreqs then leaves the text as it is.
constexpr unsigned char kNoPreset = 5;
// Menu captions of the presets 1 to 4 on a water meter.
constexpr int kWaterMeterCaptions[] = {14193, 14194, 14195, 14196};
// CheckFreqs compares in this order.
constexpr int kCompareOrder[] = {1, 2, 4, 3};

// Logs to AdvLog; Functions below traces the entry of most methods.
void Trace(const std::string& category, const std::string& text) { Log(AdvLog, category, text); }
void Functions(const std::string& text) { Trace(LogCategory::Functions, text); }

// The real in a variant: single-precision from the control, integers as they are.
double VariantToReal(const VARIANT& value) {
    // A float widens to double, a double passes through, and any other type goes through
    // VariantToInt, so a VT_I4 of 21 gives 21.0.
    if (value.vt == VT_R4) return value.fltVal;
    if (value.vt == VT_R8) return value.dblVal;
    return VariantToInt(value);
}

// Rising bars, more for a faster rate: the picture of a baud-rate item.
QIcon BaudrateIcon(int bars) {
    // Four bars 4 px wide at x 2, 7, 12 and 17, with heights 5 to 20 all ending at y 23; the first
    // bars are dark and the rest grey, so BaudrateIcon(2) darkens the bars of height 5 and 10.
    QPixmap picture(22, 25);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int i = 0; i < 4; ++i) {
        const int height = 5 + 5 * i;
        painter.fillRect(2 + 5 * i, 23 - height, 4, height,
                         i < bars ? QColor(0x00, 0x33, 0x66) : QColor(0xD2, 0xD3, 0xD8));
    }
    return QIcon(picture);
}

void SetSpinBackground(QAbstractSpinBox* spin, const QColor& colour) {
    // setStyleSheet replaces any style sheet the spin had before, so the last colour set wins.
    spin->setStyleSheet(QStringLiteral("QAbstractSpinBox { background-color: %1; }").arg(colour.name()));
}

}  // namespace

TFrameRBU_KTWave::TFrameRBU_KTWave(QWidget* owner)
    : TFrameRBU_Common(owner), model(std::make_unique<Ui::TFrameRBU_KTWave>()) {
    setObjectName(QStringLiteral("TFrameRBU_KTWave"));  // the form's own design names the frame
    // Builds this frame's own widgets (model) alongside the common form's widgets (ui).
    model->setupUi(this);
    for (QWidget* edit : std::initializer_list<QWidget*>{
             ui->editApplication, ui->lblNoneApplication, ui->editPosition, ui->lblNonePosition, ui->editCoolingTh,
             ui->lblNoneCooling, ui->spinPrimary, ui->editSecondary, ui->editWM1, ui->editWM2,
             ui->editPeak, ui->editBonus, ui->lblNoneBonus, ui->editKT20, ui->lblNoneKT20, ui->editDTConfig,
             ui->editDisplayON})
        edit->resize(kInheritedEditWidth, edit->height());
    // The display row runs above the virtual-temperature panel.
    QWidget* display = ui->editDisplayConfig;
    // The display edit becomes 150 px wide, the reset label moves to 5 px past its right edge, and
    // the frame shape grows to the label's right edge: with the shape at x 10 and the label ending
    // at 300, the shape becomes 290 wide.
    display->resize(kDisplayConfigWidth, display->height());
    ui->lblResetFDR->move(display->x() + kDisplayConfigWidth + 5, ui->lblResetFDR->y());
    ui->shapeDisplay->resize(ui->lblResetFDR->x() + ui->lblResetFDR->width() - ui->shapeDisplay->x(),
                             ui->shapeDisplay->height());

    // FlowMeter_Number holds three bytes: a number above 65535 is shown and kept.
    model->spinHydraulicNumber->findChild<QLineEdit*>()->setMaxLength(7);
    // The spins are found by name in month order, so index i holds month i + 1; every later loop
    // assumes exactly twelve entries.
    for (int month = 1; month <= 12; ++month) {
        VirtualTempSpins << findChild<QDoubleSpinBox*>(QStringLiteral("spinVirtualTemp%1").arg(month));
        // The line edit then accepts at most six typed characters.
        VirtualTempSpins.last()->findChild<QLineEdit*>()->setMaxLength(6);
    }

    // Fastest rate first, so image index, menu position and the rate code set by the N*Click
    // handlers agree: 9600 bds is code 0 with four bars.
    imglistBaudrate = {BaudrateIcon(4), BaudrateIcon(3), BaudrateIcon(2), BaudrateIcon(1)};
    popBaudrate = new QMenu(this);
    popBaudrate->setObjectName(QStringLiteral("popBaudrate"));
    // Adds a named action whose trigger calls the given member, and returns it so that the caller
    // can add an icon.
    const auto addItem = [this](QMenu* menu, const char* name, const QString& caption,
                                void (TFrameRBU_KTWave::*handler)()) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    using THandler = void (TFrameRBU_KTWave::*)();
    // Row order is the rate code 0 to 3.
    const std::tuple<const char*, const char*, THandler> rates[] = {
        {"N9600bds1", "9600 bds", &TFrameRBU_KTWave::N9600bds1Click},
        {"N2400bds1", "2400 bds", &TFrameRBU_KTWave::N2400bds1Click},
        {"N1200bds1", "1200 bds", &TFrameRBU_KTWave::N1200bds1Click},
        {"N300bds1", "300 bds", &TFrameRBU_KTWave::N300bds1Click}};
    // Image i goes to rate i, so the icons stay in the same order as the codes.
    for (int image = 0; image < 4; ++image) {
        const auto& [name, caption, handler] = rates[image];
        addItem(popBaudrate, name, QString::fromLatin1(caption), handler)->setIcon(imglistBaudrate[image]);
    }

    // Item order is the preset code 0 to 4; CheckFreqs retitles actions 1 to 4 by position, so
    // that order must hold.
    popFrequencies = new QMenu(this);
    popFrequencies->setObjectName(QStringLiteral("popFrequencies"));
    addItem(popFrequencies, "Custom1", QStringLiteral("Custom"), &TFrameRBU_KTWave::Custom1Click);
    addItem(popFrequencies, "Default20610101", QStringLiteral("Default (20 / 3 / 7 / 7) sec"),
            &TFrameRBU_KTWave::Default20610101Click);
    addItem(popFrequencies, "Traditional30410101", QStringLiteral("Traditional (10 / 2 / 7 / 7) sec"),
            &TFrameRBU_KTWave::Traditional30410101Click);
    addItem(popFrequencies, "Fastpowerchange4210101", QStringLiteral("Fast power change (5 / 2 / 7 / 7) sec"),
            &TFrameRBU_KTWave::Fastpowerchange4210101Click);
    addItem(popFrequencies, "Fastflowchange20110101", QStringLiteral("Fast flow change (10 / 0.5 / 7 / 7) sec"),
            &TFrameRBU_KTWave::Fastflowchange20110101Click);

    connect(model->editBaudrate, &TSettingEdit::clickBtn, this, &TFrameRBU_KTWave::editBaudrateClickBtn);
    connect(model->editFrequencies, &TSettingEdit::clickBtn, this, &TFrameRBU_KTWave::editFrequenciesClickBtn);
    // This frame's bonus handler takes the place of the common one.
    disconnect(ui->editBonus, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editBonusClickBtn);
    connect(ui->editBonus, &TSettingEdit::clickBtn, this, &TFrameRBU_KTWave::editBonusClickBtn);
    // Both radio buttons share one handler, which reads the state of the No button.
    connect(model->rbHydraulicNo, &QRadioButton::clicked, this, &TFrameRBU_KTWave::rbHydraulicNoClick);
    connect(model->rbHydraulicYes, &QRadioButton::clicked, this, &TFrameRBU_KTWave::rbHydraulicNoClick);
    connect(model->spinHydraulicNumber, &QSpinBox::valueChanged, this, &TFrameRBU_KTWave::spinHydraulicNumberChange);
    // Both buttons share a handler that reads the Yes button, so either click sets VirtualSensor.
    connect(model->rbVirtualSensorNo, &QRadioButton::clicked, this, &TFrameRBU_KTWave::rbVirtualSensorNoClick);
    connect(model->rbVirtualSensorYes, &QRadioButton::clicked, this, &TFrameRBU_KTWave::rbVirtualSensorNoClick);
}

TFrameRBU_KTWave::~TFrameRBU_KTWave() = default;

// ---- Settings

void TFrameRBU_KTWave::SetBaudrate(int baudrateCode) {
    Functions("TFrameRBU_KTWave::SetBaudrate, BaudrateCode=" + std::to_string(baudrateCode));
    // The same code with a filled edit changes nothing and keeps the colours; an empty edit means
    // the text was never set, so the first call always fills it.
    if (!model->editBaudrate->text().isEmpty() && GetBaudrate() == baudrateCode) return;
    BaudrateCode = baudrateCode;
    model->editBaudrate->setText(BaudrateText(baudrateCode));
    // Any change puts the frame back in normal colours, undoing a template colouring.
    SetColors(false);
}

int TFrameRBU_KTWave::GetBaudrate() {
    Functions("TFrameRBU_KTWave::GetBaudrate");
    return BaudrateCode;
}

void TFrameRBU_KTWave::SetHydraulicNumber(int hydraulicNumber) {
    Functions("TFrameRBU_KTWave::SetHydraulicNumber, HydraulicNumber=" + std::to_string(hydraulicNumber));
    // A zero checks No but leaves the spin's last number in place, hidden behind the disabled
    // spin.
    if (hydraulicNumber != 0) {
        model->rbHydraulicYes->setChecked(true);
        SetHeldValue(model->spinHydraulicNumber, hydraulicNumber);
    } else {
        model->rbHydraulicNo->setChecked(true);
    }
    // setChecked does not emit clicked, so the handler is called here to enable or disable the
    // spin and recolour.
    rbHydraulicNoClick();
}

int TFrameRBU_KTWave::GetHydraulicNumber() {
    Functions("TFrameRBU_KTWave::GetHydraulicNumber");
    // With No checked the answer is 0 whatever the spin holds, so a kept number is neither written
    // nor stored.
    return model->rbHydraulicNo->isChecked() ? 0 : HeldValue(model->spinHydraulicNumber);
}

void TFrameRBU_KTWave::SetFreqs(unsigned char freqType) {
    Functions("TFrameRBU_KTWave::SetFreqs, FreqType=" + std::to_string(freqType));
    if (!model->editFrequencies->text().isEmpty() && GetFreqType() == freqType) return;
    // Codes 0 to 4 set a preset name; any other code leaves the text unchanged but still
    // recolours.
    if (freqType < std::size(kPresetNames)) model->editFrequencies->setText(LoadStr(kPresetNames[freqType]));
    SetColors(false);
}

unsigned char TFrameRBU_KTWave::GetFreqType() {
    Functions("TFrameRBU_KTWave::GetFreqType");
    const QString shown = model->editFrequencies->text();
    // The first preset name equal to the shown text gives its code, so the text alone decides what
    // is written.
    for (unsigned char code = 0; code < std::size(kPresetNames); ++code)
        if (shown == LoadStr(kPresetNames[code])) return code;
    return kNoPreset;
}

TFrameRBU_KTWave::TPeriods TFrameRBU_KTWave::PresetPeriods(int freqType) const {
    // In units of 0.5 s: Temp_PeriodT, Flow_PeriodQus, Flow_PeriodVSon, Flow_PeriodInSignalAmpl.
    static constexpr TPeriods compact[] = {{40, 6, 14, 14}, {20, 4, 14, 14}, {10, 4, 14, 14}, {20, 1, 14, 14}};
    static constexpr TPeriods waterMeter[] = {{0, 6, 10, 10}, {0, 4, 10, 10}, {0, 2, 10, 10}, {0, 1, 10, 10}};
    // freqType must be 1 to 4, as it indexes the tables at freqType - 1. Compact code 2 gives {20,
    // 4, 14, 14}, which in 0.5 s units is the 10 / 2 / 7 / 7 s of the Traditional item. On a water
    // meter the temperature period is always 0.
    return AppVariables->ConnectedProduct->IsWaterMeter() ? waterMeter[freqType - 1] : compact[freqType - 1];
}

TFrameRBU_KTWave::TPeriods TFrameRBU_KTWave::PeriodsToWrite() {
    const unsigned char freqType = GetFreqType();
    // Custom (0) or an unknown text (5) keeps the periods from the last CheckFreqs or the last
    // preset written.
    if (freqType >= 1 && freqType <= 4) return PresetPeriods(freqType);
    return {PeriodT, PeriodQus, PeriodVSon, PeriodInSignalAmpl};
}

// Overwrites the four period members with the EEPROM values, so it must run before those members
// are written or stored.
unsigned char TFrameRBU_KTWave::CheckFreqs() {
    Functions("TFrameRBU_KTWave::CheckFreqs");
    TOrvexClass& client = *AppVariables->OrvexClass;
    const auto value = [&client](const char* name) {
        return VariantToInt(client.GetVariableValue(MEM_EEPROM, DeviceSpecific, QString::fromLatin1(name)));
    };
    PeriodT = value("Temp_PeriodT");
    PeriodQus = value("Flow_PeriodQus");
    PeriodVSon = value("Flow_PeriodVSon");
    PeriodInSignalAmpl = value("Flow_PeriodInSignalAmpl");
    // Position 0 (Custom) keeps its caption and positions 1 to 4 get the water-meter captions;
    // this is redone on every call.
    if (AppVariables->ConnectedProduct->IsWaterMeter()) {
        const QList<QAction*> items = popFrequencies->actions();
        for (int code = 1; code <= 4; ++code) items[code]->setText(LoadStr(kWaterMeterCaptions[code - 1]));
    }
    // The first preset whose four periods all match gives the code; compact {20, 1, 14, 14}
    // matches code 4, and any set matching no preset gives 0, Custom.
    for (const int code : kCompareOrder) {
        const TPeriods preset = PresetPeriods(code);
        if (preset.T == PeriodT && preset.Qus == PeriodQus && preset.VSon == PeriodVSon &&
            preset.InSignalAmpl == PeriodInSignalAmpl)
            return static_cast<unsigned char>(code);
    }
    return 0;
}

void TFrameRBU_KTWave::SetVirtualSensor(int value) {
    // Any nonzero value checks Yes but is stored as given, so 2 stays 2 until a radio click resets
    // it to 1 or 0.
    VirtualSensor = static_cast<uint8_t>(value);
    if (value != 0)
        model->rbVirtualSensorYes->setChecked(true);
    else
        model->rbVirtualSensorNo->setChecked(true);
}

// Every setter calls this with false, and GetConfigFromTemplate calls it with true last to mark
// the values a template brought.
void TFrameRBU_KTWave::SetColors(bool templateColor) {
    TFrameRBU_Common::SetColors(templateColor);
    const QColor& colour = templateColor ? TemplateColour : NormalColour;
    model->editBaudrate->SetBackground(colour);
    SetSpinBackground(model->spinHydraulicNumber, colour);
    model->editFrequencies->SetBackground(colour);
    for (QDoubleSpinBox* spin : VirtualTempSpins) SetSpinBackground(spin, colour);
}

// ---- The control's images

bool TFrameRBU_KTWave::GetConfigFromActiveX() {
    Functions("TFrameRBU_KTWave::GetConfigFromActiveX");
    try {
        // Values of images never read must not be shown nor stored as read.
        if (!TFrameRBU_Common::GetConfigFromActiveX()) return false;
        ReadModelSettings();
        return true;
    } catch (const std::exception& error) {
        Trace(LogCategory::Errors, std::string("TFrameRBU_KTWave::GetConfigFromActiveX: ") + error.what());
        return false;
    }
}

void TFrameRBU_KTWave::ReadModelSettings() {
    const TConnectedProduct& product = *AppVariables->ConnectedProduct;
    TOrvexClass& client = *AppVariables->OrvexClass;
    const auto value = [&client](const QString& area, const QString& name) {
        return client.GetVariableValue(MEM_EEPROM, area, name);
    };
    // Panel visibility follows the connected product and must be set before the isVisibleTo test
    // below.
    ui->pnlDisplayON->setVisible(product.HasDisplayON());
    ui->pnlDateTimeConfig->setVisible(product.HasDateTimeConfig());
    model->pnlVirtualTemps->setVisible(product.HasVirtualTemps());
    SetBaudrate(VariantToInt(value(Settable, QStringLiteral("Mbus_Baudrate"))));
    SetHydraulicNumber(VariantToInt(value(DeviceSpecific, QStringLiteral("FlowMeter_Number"))));
    // CheckFreqs reads the periods before SetFreqs shows the matching preset name.
    SetFreqs(CheckFreqs());
    // isVisibleTo(this) tests the panel's own visibility against this frame, so it holds even
    // while the frame itself is hidden.
    if (model->pnlVirtualTemps->isVisibleTo(this)) {
        SetVirtualSensor(VariantToInt(value(DeviceSpecific, product.GetVirtualSensorVariableName())));
        for (int i = 0; i < 12; ++i)
            SetHeldValue(VirtualTempSpins[i],
                         VariantToReal(value(DeviceSpecific, QStringLiteral("Temp_Tvirtual%1").arg(i + 1))));
    }
}

bool TFrameRBU_KTWave::SetConfigIntoActiveX(bool lockChoice) {
    Functions("TFrameRBU_KTWave::SetConfigIntoActiveX");
    // A failed common write, or any single write below, makes the result false, but every write
    // below is still tried.
    bool result = TFrameRBU_Common::SetConfigIntoActiveX(lockChoice);
    const auto set = [this, &result](const QString& area, const char* name, int value) {
        if (!SetVariableValue(area, QString::fromLatin1(name), VARIANT::I4(value))) result = false;
    };
    set(Settable, "Mbus_Baudrate", GetBaudrate());
    set(DeviceSpecific, "FlowMeter_Number", GetHydraulicNumber());
    const unsigned char freqType = GetFreqType();
    // Only a preset writes periods; under Custom the periods already in the image stay. The
    // members take the preset so that later rows see what was written.
    if (freqType >= 1 && freqType <= 4) {
        const TPeriods preset = PresetPeriods(freqType);
        set(DeviceSpecific, "Temp_PeriodT", preset.T);
        PeriodT = preset.T;
        set(DeviceSpecific, "Flow_PeriodInSignalAmpl", preset.InSignalAmpl);
        PeriodInSignalAmpl = preset.InSignalAmpl;
        set(DeviceSpecific, "Flow_PeriodVSon", preset.VSon);
        PeriodVSon = preset.VSon;
        set(DeviceSpecific, "Flow_PeriodQus", preset.Qus);
        PeriodQus = preset.Qus;
    }
    if (model->pnlVirtualTemps->isVisibleTo(this)) {
        // Each of these only while every write before it went well.
        if (result)
            result = SetVariableValue(DeviceSpecific, AppVariables->ConnectedProduct->GetVirtualSensorVariableName(),
                                      VARIANT::Int(VT_UI1, VirtualSensor));
        // Stops at the first failed month and leaves the later months unwritten.
        for (int i = 0; i < 12 && result; ++i)
            result = SetVariableValue(DeviceSpecific, QStringLiteral("Temp_Tvirtual%1").arg(i + 1),
                                      VARIANT::R4(float(HeldValue(VirtualTempSpins[i]))));
    }
    return result;
}

// ---- Rows, template and sticker

void TFrameRBU_KTWave::SetRowSettings(TProductConfigTable& row, std::array<float, 12>& tvirtual) {
    // Only the first baud-rate column is filled; Baudrate2 is always 0 for this frame.
    row.Baudrate1 = GetBaudrate();
    row.Baudrate2 = 0;
    row.HydraulicNumber = GetHydraulicNumber();
    // The Sanitary column holds the virtual-sensor value.
    row.Sanitary = VirtualSensor;
    // Monthly values are copied from the spins even when the virtual panel is hidden.
    for (int i = 0; i < 12; ++i) tvirtual[i] = float(HeldValue(VirtualTempSpins[i]));
}

void TFrameRBU_KTWave::SetEntryRow(TIUConfigsEntryTable& row, const TPeriods& periods) {
    // The entry row stores the periods themselves, where the template row stores only the preset
    // code.
    SetRowSettings(row, row.Tvirtual);
    row.FreqT = periods.T;
    row.FreqQus = periods.Qus;
    row.FreqVSon = periods.VSon;
    row.FreqSigAmp = periods.InSignalAmpl;
}

bool TFrameRBU_KTWave::SetReadConfigIntoDatabase() {
    Functions("TFrameRBU_KTWave::SetReadConfigIntoDatabase");
    if (!TFrameRBU_Common::SetReadConfigIntoDatabase()) return false;
    // The period members hold what CheckFreqs read, or a preset written since then by
    // SetConfigIntoActiveX.
    SetEntryRow(*AppVariables->Database->IUConfigsRead, {PeriodT, PeriodQus, PeriodVSon, PeriodInSignalAmpl});
    return true;
}

bool TFrameRBU_KTWave::SetWrittenConfigIntoDatabase() {
    Functions("TFrameRBU_KTWave::SetWrittenConfigIntoDatabase");
    if (!TFrameRBU_Common::SetWrittenConfigIntoDatabase()) return false;
    // The row is stored before the write: it gets the periods the write will send.
    SetEntryRow(*AppVariables->Database->IUConfigsWrite, PeriodsToWrite());
    return true;
}

bool TFrameRBU_KTWave::SetTemplateConfigIntoDatabase() {
    Functions("TFrameRBU_KTWave::SetTemplateConfigIntoDatabase");
    if (!TFrameRBU_Common::SetTemplateConfigIntoDatabase()) return false;
    // Takes the preset code, not the periods, so a Custom template carries no periods.
    TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    SetRowSettings(row, row.Tvirtual);
    row.FreqType = GetFreqType();
    // Removing a name from Absent marks that column as held; the virtual columns are marked only
    // when the panel is shown, so a template made without them leaves them untouched when applied.
    for (const char* held : {"Baudrate1", "HydraulicNumber", "FreqType"}) row.Absent.erase(held);
    if (model->pnlVirtualTemps->isVisibleTo(this))
        for (const char* held : {"Sanitary", "Tvirtual"}) row.Absent.erase(held);
    Functions("--> TFrameRBU_KTWave::SetTemplateConfigIntoDatabase returns true");
    return true;
}

bool TFrameRBU_KTWave::GetConfigFromTemplate() {
    Functions("TFrameRBU_KTWave::GetConfigFromTemplate");
    if (!TFrameRBU_Common::GetConfigFromTemplate()) return false;
    const TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    // Each value is applied only when the row holds it; the others keep what the frame shows.
    if (row.Holds("Baudrate1")) SetBaudrate(row.Baudrate1);
    // A template can switch the check off but never imposes a number.
    if (row.Holds("HydraulicNumber") && row.HydraulicNumber == 0) SetHydraulicNumber(0);
    // A code beyond a byte is no preset: the edit stays.
    if (row.Holds("FreqType"))
        SetFreqs(row.FreqType >= 0 && row.FreqType <= 0xFF ? static_cast<unsigned char>(row.FreqType) : kNoPreset);
    // SetVirtualSensor checks the radio directly, since setChecked emits no click.
    if (row.Holds("Sanitary")) SetVirtualSensor(row.Sanitary);
    if (row.Holds("Tvirtual"))
        for (int i = 0; i < 12; ++i) SetHeldValue(VirtualTempSpins[i], row.Tvirtual[i]);
    // Comes after the setters, each of which resets to normal colours, so that the template colour
    // stays.
    SetColors(true);
    return true;
}

bool TFrameRBU_KTWave::ReplaceCodeSoftVariables(ILabelDocument* document) {
    Functions("TFrameRBU_KTWave::ReplaceCodeSoftVariables");
    if (!TFrameRBU_Common::ReplaceCodeSoftVariables(document)) return false;
    // The sticker's OVIS_BAUDRATE gets the baud rate as the edit shows it.
    FillLabelVariables(*document, {{QStringLiteral("OVIS_BAUDRATE"), model->editBaudrate->text()}});
    return true;
}

// ---- Display configurations and nominal flow

void TFrameRBU_KTWave::FindDisplayConfigurations() {
    // With the flag set the water-meter configurations are sought, otherwise the compact removable
    // ones, filtered by the Qp read below.
    DisplayConfigs->SeekConfigurations(FenwiraFlag ? PRODUCTTYPE_WATERMETER : PRODUCTTYPE_COMPACT_REMOVABLE, false,
                                       GetQp());
}

int TFrameRBU_KTWave::GetQp() {
    // Reads Qp from the control's image on every call, not from any field of the frame.
    return VariantToInt(
        AppVariables->OrvexClass->GetVariableValue(MEM_EEPROM, DeviceSpecific, QStringLiteral("Flow_Qp_Calculator")));
}

// ---- Handlers

void TFrameRBU_KTWave::editBaudrateClickBtn() {
    model->editBaudrate->setFocus();
    // The edit takes focus before its menu is shown at the edit's button.
    ShowPopupAtButton(popBaudrate, model->editBaudrate);
}

void TFrameRBU_KTWave::editFrequenciesClickBtn() {
    model->editFrequencies->setFocus();
    ShowPopupAtButton(popFrequencies, model->editFrequencies);
}

// Shows the common form's bonus menu in place of the common handler, which the constructor
// disconnected.
void TFrameRBU_KTWave::editBonusClickBtn() { ShowPopupAtButton(popBonus, ui->editBonus); }

// The codes 0 to 3 follow the menu and icon order, fastest first.
void TFrameRBU_KTWave::N9600bds1Click() { SetBaudrate(0); }
void TFrameRBU_KTWave::N2400bds1Click() { SetBaudrate(1); }
void TFrameRBU_KTWave::N1200bds1Click() { SetBaudrate(2); }
void TFrameRBU_KTWave::N300bds1Click() { SetBaudrate(3); }

// The codes follow the menu order: 0 Custom, 1 to 4 the presets.
void TFrameRBU_KTWave::Custom1Click() { SetFreqs(0); }
void TFrameRBU_KTWave::Default20610101Click() { SetFreqs(1); }
void TFrameRBU_KTWave::Traditional30410101Click() { SetFreqs(2); }
void TFrameRBU_KTWave::Fastpowerchange4210101Click() { SetFreqs(3); }
void TFrameRBU_KTWave::Fastflowchange20110101Click() { SetFreqs(4); }

void TFrameRBU_KTWave::rbHydraulicNoClick() {
    // The spin is enabled only while Yes is checked and keeps its number while disabled.
    model->spinHydraulicNumber->setEnabled(!model->rbHydraulicNo->isChecked());
    SetColors(false);
}

void TFrameRBU_KTWave::spinHydraulicNumberChange() { SetColors(false); }

// Shared by both virtual-sensor buttons; it overrides any other value that SetVirtualSensor stored
// with 1 or 0.
void TFrameRBU_KTWave::rbVirtualSensorNoClick() { VirtualSensor = model->rbVirtualSensorYes->isChecked() ? 1 : 0; }
