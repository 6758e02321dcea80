/*
 * A model frame that shows and edits a metering product's configuration, and moves it between the
 * product's EEPROM image on the ActiveX client, database rows, templates and sticker labels.
 * GetConfigFromActiveX reads three areas and fills the edits and fields. The pop-up menus and
 * setters change those values, and SetConfigIntoActiveX writes them back, folding several settings
 * into the display-configuration words L1 to L3 and the function mask Mbus_FrameConfig. The Read*
 * fields keep the display settings as read, so SetDisplayConfiguration can fall back to them and
 * flag a change. The methods that reach the product or the database go through AppVariables, so
 * SetApplicationVariables must come first.
 */
#include "configuration_suite/configuration/FrameRBU_Common.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <cstdint>
#include <exception>
#include <string>

#include "configuration_suite/configuration/HeldSpinValue.h"
#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/labels/LabelVariables.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"
#include "ui_FrameRBU_Common.h"

namespace {

// Names of the image areas used by the reads and writes below.
const QString DeviceSpecific = QStringLiteral("DeviceSpecific");
const QString Settable = QStringLiteral("Settable");
const QString Variable = QStringLiteral("Variable");


// Display-configuration words: the frame's bits and their clearing masks.
constexpr uint32_t kCombinedBit = 0x0002;
// All three peak bits are set in L2 when a peak period is active; a Fenwira frame sets only
// kFenwiraPeakBit.
constexpr uint32_t kPeakBits = 0x01C0;
constexpr uint32_t kFenwiraPeakBit = 0x0080;
constexpr uint32_t kBonusBits = 0x0600;
// This bit of Display_ConfigL2 is what the frame shows and edits as DTConfig.
constexpr uint32_t kDateTimeBit = 0x8000;
// Function mask: set means not activated.
constexpr uint64_t kPeaksOff = 0x10000;
// Bits of Mbus_FrameConfig: a set bit means the function is off, so bonus reads as active only
// while kBonusOff is clear.
constexpr uint64_t kBonusOff = 0x20000;

void Trace(const std::string& category, const std::string& text) { Log(AdvLog, category, text); }

std::string BoolText(bool value) { return value ? "true" : "false"; }

// Any nonzero value counts as yes, so a DTConfig of 0x8000 read from the product shows as yes.
QString YesNo(int value) { return LoadStr(value != 0 ? 1011 : 1012); }

QString WMText(int code) {
    // The index is the pulse-value code; a code outside 0 to 5 shows as the first text instead of
    // reading past the table.
    static const char* const texts[] = {"1 L", "2.5 L", "10 L", "25 L", "100 L", "250 L"};
    return QString::fromLatin1(code >= 0 && code <= 5 ? texts[code] : texts[0]);
}

// The function mask's decimal text; false when it is not one.
bool ParseFrameConfig(const QString& text, uint64_t& value) {
    // Example: " 65536 " parses to 65536 and returns true; "abc" returns false and leaves value at
    // 0.
    bool ok = false;
    value = text.trimmed().toULongLong(&ok);
    return ok;
}

// The customer number as written: a number padded with '0' to 8 digits,
// any other text (a read "-1234") as it stands.
QString SecondaryAddressToWrite(const QString& text) {
    // Example: "1234" becomes "00001234" and an empty text becomes "00000000", while "-1234" fails
    // the digits-only match and is kept as is.
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    return digits.match(text).hasMatch() ? text.rightJustified(8, QLatin1Char('0')) : text;
}

}  // namespace

QString TFrameRBU_Common::BaudrateText(int baudrateCode) {
    // A code beyond the known speeds shows as the slowest.
    const int speed = BaudrateToSpeed(baudrateCode);
    return QString::number(speed != 0 ? speed : 300) + QStringLiteral(" bds");
}

// NormalColour marks values read or chosen by hand, and TemplateColour marks values taken from a
// template; IsTemplateColored compares against TemplateColour.
const QColor TFrameRBU_Common::NormalColour(0xC1, 0xEB, 0xFF);    // 0xFFEBC1
const QColor TFrameRBU_Common::TemplateColour(0x00, 0x80, 0x80);  // 0x808000

TFrameRBU_Common::TFrameRBU_Common(QWidget* owner) : QWidget(owner), ui(std::make_unique<Ui::TFrameRBU_Common>()) {
    ui->setupUi(this);
    ui->alarmDisplay->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    ui->editSecondary->setReadOnly(false);
    ui->editSecondary->setMaxLength(8);
    ui->editSecondary->setText(QStringLiteral("0"));
    // Digits only, at most eight, which matches the eight-digit padding applied when writing.
    ui->editSecondary->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), ui->editSecondary));
    // The primary address can be typed with at most three digits.
    ui->spinPrimary->findChild<QLineEdit*>()->setMaxLength(3);
    // The time shows the product's clock and only SetDateTime changes it.
    ui->plannerTime->findChild<QLineEdit*>()->setReadOnly(true);

    // Each item calls a setter with its code; the object names give every menu and item a name it
    // can be found by.
    popApplication = NewMenu("popApplication");
    AddItem(popApplication, "Heat1", QStringLiteral("Heat"), [this] { SetApplication(0); });
    AddItem(popApplication, "Combined1", QStringLiteral("Combined"), [this] { SetApplication(1); });
    popPosition = NewMenu("popPosition");
    AddItem(popPosition, "Supply1", QStringLiteral("Supply (hot)"), [this] { SetPosition(1); });
    AddItem(popPosition, "Return1", QStringLiteral("Return (cold)"), [this] { SetPosition(0); });
    popCoolingTh = NewMenu("popCoolingTh");
    AddItem(popCoolingTh, "menuCoolingTh20", QStringLiteral("20°C"), [this] { SetCoolingTh(0); });
    AddItem(popCoolingTh, "menuCoolingTh25", QStringLiteral("25°C"), [this] { SetCoolingTh(1); });
    popWM = NewMenu("popWM");
    const std::pair<const char*, const char*> wm[] = {{"N1L1", "1 L"},    {"N25L1", "2.5 L"},  {"N10L1", "10 L"},
                                                      {"N100L1", "25 L"}, {"N100L2", "100 L"}, {"N250L1", "250 L"}};
    // Both WM edits share popWM. ActiveWMEdit, set by the button handler that opened the menu,
    // decides which setter gets the code; for example, the fourth item passes code 3, shown as "25
    // L".
    for (int code = 0; code < 6; ++code)
        AddItem(popWM, wm[code].first, QString::fromLatin1(wm[code].second), [this, code] {
            if (ActiveWMEdit == ui->editWM2)
                SetWM2(code);
            else
                SetWM1(code);
        });
    popPeak = NewMenu("popPeak");
    AddItem(popPeak, "menuPeakDeactivated", QStringLiteral("Deactivated"), [this] { SetPeak(0); });
    const std::tuple<const char*, const char*, int> peaks[] = {
        {"N1min1", "1 min", 1},       {"N5min1", "5 min", 5},        {"N10min1", "10 min", 10},
        {"N15min1", "15 min", 15},    {"N20min1", "20 min", 20},     {"N30min1", "30 min", 30},
        {"N1hour1", "1 hour", 60},    {"N2hours1", "2 hours", 120},  {"N4hours1", "4 hours", 240},
        {"N6hours1", "6 hours", 360}, {"N12hours1", "12 hours", 720}, {"N24hours1", "24 hours", 1440}};
    // Each item captures its own minutes, so the 2 hours item sets PeakIntegTime to 120.
    for (const auto& [name, caption, minutes] : peaks)
        AddItem(popPeak, name, QString::fromLatin1(caption), [this, minutes = minutes] { SetPeak(minutes); });
    popBonus = NewMenu("popBonus");
    AddItem(popBonus, "menuBonusActivated", QStringLiteral("Activated"), [this] { SetBonus(true); });
    AddItem(popBonus, "MenuBonusDeactivated", QStringLiteral("Deactivated"), [this] { SetBonus(false); });
    popKT20 = NewMenu("popKT20");
    AddItem(popKT20, "No1", QStringLiteral("No"), [this] { SetKT20(0); });
    AddItem(popKT20, "Yes1", QStringLiteral("Yes"), [this] { SetKT20(1); });
    popDateTime = NewMenu("popDateTime");
    AddItem(popDateTime, "DTConfig_No", QStringLiteral("No"), [this] { SetDTConfig(0); });
    AddItem(popDateTime, "DTConfig_Yes", QStringLiteral("Yes"), [this] { SetDTConfig(1); });
    popDisplayON = NewMenu("popDisplayON");
    AddItem(popDisplayON, "MenuDisplayON_No", QStringLiteral("No"), [this] { SetDisplayON(0); });
    AddItem(popDisplayON, "MenuDisplayON_Yes", QStringLiteral("Yes"), [this] { SetDisplayON(1); });
    popDisplayConfigs = NewMenu("popDisplayConfigs");
    // The display-configuration menu has no fixed items; it is rebuilt from the catalogue each
    // time it is about to show.
    connect(popDisplayConfigs, &QMenu::aboutToShow, this, &TFrameRBU_Common::popDisplayConfigsPopup);

    connect(ui->editApplication, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editApplicationClickBtn);
    connect(ui->editPosition, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editPositionClickBtn);
    connect(ui->editCoolingTh, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editCoolingThClickBtn);
    connect(ui->editDisplayConfig, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editDisplayConfigClickBtn);
    connect(ui->editWM1, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editWM1ClickBtn);
    connect(ui->editWM2, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editWM2ClickBtn);
    connect(ui->editPeak, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editPeakClickBtn);
    connect(ui->editBonus, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editBonusClickBtn);
    connect(ui->editKT20, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editKT20ClickBtn);
    connect(ui->editDTConfig, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editDTConfigClickBtn);
    connect(ui->editDisplayON, &TSettingEdit::clickBtn, this, &TFrameRBU_Common::editDisplayONClickBtn);
}

TFrameRBU_Common::~TFrameRBU_Common() = default;

// Parented to the frame, so Qt deletes every menu with it.
QMenu* TFrameRBU_Common::NewMenu(const char* name) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void TFrameRBU_Common::AddItem(QMenu* menu, const char* name, const QString& caption,
                               const std::function<void()>& handler) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, handler);
}

void TFrameRBU_Common::SetApplicationVariables(TApplicationVariables* variables) { AppVariables = variables; }

// result starts as a failure code, so a call that does not fill it still counts as failed. Returns
// true only when both the HRESULT succeeds and the client reports SETVALUE_OK.
bool TFrameRBU_Common::SetVariableValue(const QString& areaName, const QString& variableName, const VARIANT& value) {
    TSetVariableValue result = SETVALUE_BAD_VARIANT_TYPE;
    const HRESULT called =
        AppVariables->GetActiveX()->SetVariableValue(MEM_EEPROM, ToBstr(areaName), ToBstr(variableName), value, &result);
    return SUCCEEDED(called) && result == SETVALUE_OK;
}

// ---- Setters

void TFrameRBU_Common::SetApplication(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetApplication");
    // Skips when the code is unchanged and already shown. The empty-text check makes the first
    // call fill the edit even when the code equals the field's initial value.
    if (!ui->editApplication->text().isEmpty() && value == ApplicationCode) return;
    ApplicationCode = value;
    ui->editApplication->setText(LoadStr(value == 0 ? 1079 : 1080));
    // Any change, by menu or by read, drops the template colouring, so IsTemplateColored turns
    // false.
    SetColors(false);
}

void TFrameRBU_Common::SetPosition(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetPosition");
    if (!ui->editPosition->text().isEmpty() && value == PositionCode) return;
    PositionCode = value;
    ui->editPosition->setText(LoadStr(value == 0 ? 1082 : 1081));
    SetColors(false);
}

void TFrameRBU_Common::SetCoolingTh(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetCoolingTh");
    if (!ui->editCoolingTh->text().isEmpty() && value == CoolingThCode) return;
    CoolingThCode = value;
    // Codes other than 0 and 1 are stored, but the shown text stays as it was.
    if (value == 0) ui->editCoolingTh->setText(QStringLiteral("20°C"));
    if (value == 1) ui->editCoolingTh->setText(QStringLiteral("25°C"));
    SetColors(false);
}

void TFrameRBU_Common::SetWM1(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetWM1");
    if (!ui->editWM1->text().isEmpty() && value == WM1Code) return;
    WM1Code = value;
    ui->editWM1->setText(WMText(value));
    SetColors(false);
}

void TFrameRBU_Common::SetWM2(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetWM2");
    if (!ui->editWM2->text().isEmpty() && value == WM2Code) return;
    WM2Code = value;
    ui->editWM2->setText(WMText(value));
    SetColors(false);
}

void TFrameRBU_Common::SetPeak(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetPeak");
    if (!ui->editPeak->text().isEmpty() && value == PeakIntegTime) return;
    PeakIntegTime = value;
    // 0 shows as text 1094 and any other value as its minutes; CodeSoftVariables maps text 1094
    // back to "0".
    ui->editPeak->setText(value == 0 ? LoadStr(1094) : QString::number(value));
    SetColors(false);
}

void TFrameRBU_Common::SetKT20(int value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetKT20");
    if (!ui->editKT20->text().isEmpty() && value == KT20Emulation) return;
    KT20Emulation = value;
    ui->editKT20->setText(YesNo(value));
    SetColors(false);
}

void TFrameRBU_Common::SetDTConfig(int value) {
    // Like the other setters, this repaints the nine setting edits in the normal colour, although
    // editDTConfig is not among them.
    if (!ui->editDTConfig->text().isEmpty() && value == DTConfig) return;
    DTConfig = value;
    ui->editDTConfig->setText(YesNo(value));
    SetColors(false);
}

void TFrameRBU_Common::SetDisplayON(int value) {
    if (!ui->editDisplayON->text().isEmpty() && value == DisplayON) return;
    DisplayON = value;
    ui->editDisplayON->setText(YesNo(value));
    SetColors(false);
}

// Unlike the other setters, this one always refreshes, even when the value is unchanged.
void TFrameRBU_Common::SetBonus(bool value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetBonus, Value=" + BoolText(value));
    BonusActive = value;
    ui->editBonus->setText(LoadStr(value ? 1095 : 1094));
    SetColors(false);
}

void TFrameRBU_Common::SetDateTime(TDateTime value) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetDateTime");
    const QDateTime shown = DateTimeToQDateTime(value);
    ui->plannerDate->setDate(shown.date());
    ui->plannerTime->setTime(shown.time());
    // DateTime keeps the raw value, while the planners show its converted form.
    DateTime = value;
}

void TFrameRBU_Common::SetColors(bool templateColor) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetColors, TemplateColor=" + BoolText(templateColor));
    for (TSettingEdit* edit : {ui->editApplication, ui->editPosition, ui->editWM1, ui->editWM2, ui->editPeak,
                               ui->editKT20, ui->editDisplayConfig, ui->editBonus, ui->editCoolingTh})
        edit->SetBackground(templateColor ? TemplateColour : NormalColour);
}

// Only editApplication is tested; this is enough because SetColors always paints the nine edits
// together.
bool TFrameRBU_Common::IsTemplateColored() { return ui->editApplication->Background() == TemplateColour; }

// ---- Reading and writing the images

void TFrameRBU_Common::ShowErrorAndHideWait(int areaText) {
    // The wait display is hidden before the message, which joins text 1075 and the failing area's
    // text on two lines.
    AppVariables->HideWait();
    AppVariables->ErrorMessage(LoadStr(1075) + QLatin1Char('\n') + LoadStr(areaText));
}

bool TFrameRBU_Common::GetConfigFromActiveX() {
    Trace(LogCategory::Functions, "TFrameRBU_Common::GetConfigFromActiveX");
    TOrvexClass& client = *AppVariables->OrvexClass;
    const std::pair<const char*, int> areas[] = {{"DeviceSpecific", 1076}, {"Settable", 1077}, {"Variable", 1078}};
    // Areas are read in order. The first that does not return READSTATUS_OK stops the read, names
    // that area, and leaves every field unchanged.
    for (const auto& [area, text] : areas) {
        Trace(LogCategory::Processing, std::string("Reading ") + area + " Area");
        if (client.ReadArea(MEM_EEPROM, QString::fromLatin1(area), 1000) != READSTATUS_OK) {
            ShowErrorAndHideWait(text);
            return false;
        }
    }
    // Values come from the image just read, converted with VariantToInt.
    const auto value = [&client](const QString& area, const char* name) {
        return VariantToInt(client.GetVariableValue(MEM_EEPROM, area, QString::fromLatin1(name)));
    };
    const QString frameConfigText =
        client.GetVariableValueAsString(MEM_EEPROM, DeviceSpecific, QStringLiteral("Mbus_FrameConfig"));
    uint64_t frameConfig = 0;
    // An unparsable mask returns false with only a trace, before any field is changed.
    if (!ParseFrameConfig(frameConfigText, frameConfig)) {
        Trace(LogCategory::Errors, "Mbus_FrameConfig is not a decimal number: " + frameConfigText.toStdString());
        return false;
    }

    // A Fenwira frame hides five edits and this code never shows them again; each hidden edit's
    // "none" label is shown in its place.
    if (FenwiraFlag) {
        for (TSettingEdit* edit : {ui->editApplication, ui->editPosition, ui->editCoolingTh, ui->editBonus, ui->editKT20})
            edit->hide();
    }
    ui->lblNoneApplication->setVisible(ui->editApplication->isHidden());
    ui->lblNonePosition->setVisible(ui->editPosition->isHidden());
    ui->lblNoneCooling->setVisible(ui->editCoolingTh->isHidden());
    ui->lblNoneBonus->setVisible(ui->editBonus->isHidden());
    ui->lblNoneKT20->setVisible(ui->editKT20->isHidden());

    SetApplication(value(DeviceSpecific, "Energy_Combined"));
    SetPosition(value(DeviceSpecific, "Energy_CorrectionType"));
    SetHeldValue(ui->spinPrimary, value(Settable, "Mbus_PrimaryAddr"));
    ui->editSecondary->setText(
        client.GetVariableValueAsString(MEM_EEPROM, Settable, QStringLiteral("Mbus_CustomerNumber")));
    SetWM1(value(Settable, "WM1_PulseValue"));
    SetWM2(value(Settable, "WM2_PulseValue"));
    SetPeak(value(Settable, "Peak_IntegTime"));
    SetKT20(value(Settable, "Mbus_KT20"));
    SetCoolingTh(value(DeviceSpecific, "Energy_TcCoolingThreshold"));
    SetDisplayON(value(DeviceSpecific, "Display_AlwaysOn"));
    // Bonus is active when kBonusOff is clear: a mask of 0x20000 reads as inactive, and 0 reads as
    // active.
    SetBonus((frameConfig & kBonusOff) == 0);
    // Only the date-time bit is passed, so DTConfig holds 0 or 0x8000, never 1, after a read.
    SetDTConfig(value(DeviceSpecific, "Display_ConfigL2") & int(kDateTimeBit));
    const VARIANT clock = client.GetVariableValue(MEM_EEPROM, Variable, QStringLiteral("Calendar_DateAndTime"));
    // A clock that is not a VT_DATE variant is set as 0.
    SetDateTime(clock.vt == VT_DATE ? clock.dblVal : 0);
    VolumeDecimals = value(DeviceSpecific, "Volume_DisplayDecimNb");
    EnergyDecimals = value(DeviceSpecific, "Energy_DisplayDecimNb");
    EnergyUnit = value(DeviceSpecific, "Energy_DisplayUnit");
    FDiv = value(DeviceSpecific, "Volume_FDiv");

    // The Read* copies are the baseline: SetDisplayConfiguration falls back to them and
    // DisplayConfigurationChanged compares with them.
    ReadEnergyUnit = EnergyUnit;
    ReadEnergyDecimals = EnergyDecimals;
    ReadVolumeDecimals = VolumeDecimals;
    ReadFDiv = FDiv;
    CreateDisplayConfigurations();
    // A negative index, shown as the custom entry, keeps the values as read. The popup built just
    // above used the previous index, but it is rebuilt whenever it opens.
    DisplayConfigIndex = FenwiraFlag ? DisplayConfigs->CheckFenwiraConfiguration(VolumeDecimals, FDiv)
                                     : DisplayConfigs->CheckConfiguration(EnergyDecimals, VolumeDecimals, EnergyUnit, FDiv);
    SetDisplayConfiguration(DisplayConfigIndex);
    return true;
}

// Writes into the client's EEPROM image. L1 to L3 and the mask start from the values now in the
// image, so bits of L1, L3 and the mask that the frame does not touch are written back as they
// were.
bool TFrameRBU_Common::SetConfigIntoActiveX(bool /*lockChoice*/) {
    const std::string& F = LogCategory::Functions;
    Trace(F, "TFrameRBU_Common::SetConfigIntoActiveX");
    TOrvexClass& client = *AppVariables->OrvexClass;
    const auto word = [&client](const char* name) {
        return uint32_t(VariantToInt(client.GetVariableValue(MEM_EEPROM, DeviceSpecific, QString::fromLatin1(name))));
    };
    uint32_t L1 = word("Display_ConfigL1");
    uint32_t L2 = word("Display_ConfigL2");
    uint32_t L3 = word("Display_ConfigL3");
    uint64_t frameConfig = 0;
    const QString frameConfigText =
        client.GetVariableValueAsString(MEM_EEPROM, DeviceSpecific, QStringLiteral("Mbus_FrameConfig"));
    if (!ParseFrameConfig(frameConfigText, frameConfig)) {
        Trace(LogCategory::Errors, "Mbus_FrameConfig is not a decimal number: " + frameConfigText.toStdString());
        return false;
    }

    // Each failed write clears result, but the sequence goes on, so one refused variable does not
    // stop the others.
    bool result = true;
    const auto set = [this, &result](const QString& area, const char* name, const VARIANT& value) {
        if (!SetVariableValue(area, QString::fromLatin1(name), value)) result = false;
    };
    const auto integer = [](int value) { return VARIANT::I4(value); };
    const auto text = [](const QString& value) { return VARIANT::Str(ToBstr(value)); };

    Trace(F, "Setting Energy_Combined");
    set(DeviceSpecific, "Energy_Combined", integer(ApplicationCode));
    // The combined bit goes into L1 and L3 alike; 0xFFFFFFFD clears only that bit.
    if (ApplicationCode == 1) {
        L1 |= kCombinedBit;
        L3 |= kCombinedBit;
    } else {
        L1 &= 0xFFFFFFFDu;
        L3 &= 0xFFFFFFFDu;
    }
    Trace(F, "Setting correction type");
    set(DeviceSpecific, "Energy_CorrectionType", integer(PositionCode));
    Trace(F, "Setting primary address");
    set(Settable, "Mbus_PrimaryAddr", integer(HeldValue(ui->spinPrimary)));
    Trace(F, "Setting customer number");
    set(Settable, "Mbus_CustomerNumber", text(SecondaryAddressToWrite(ui->editSecondary->text())));
    Trace(F, "Setting WM1 pulse value");
    set(Settable, "WM1_PulseValue", integer(WM1Code));
    Trace(F, "Setting WM2 pulse value");
    set(Settable, "WM2_PulseValue", integer(WM2Code));
    Trace(F, "Setting cooling threshold");
    set(DeviceSpecific, "Energy_TcCoolingThreshold", integer(CoolingThCode));
    Trace(F, "Setting peak integration time");
    set(Settable, "Peak_IntegTime", integer(PeakIntegTime));
    // Keeps the low 16 bits of L2 less the three peak bits, e.g. 0x81C5 becomes 0x8005, then sets
    // the peak bits again when a period is chosen.
    L2 &= 0x0000FE3Fu;
    if (PeakIntegTime != 0) L2 |= FenwiraFlag ? kFenwiraPeakBit : kPeakBits;
    // The mask is written twice: first with the peak bit, then with the bonus bit as well.
    // Example: mask 0 with no peak period and bonus off gives 65536 at the first write and 196608
    // at the second.
    frameConfig = PeakIntegTime != 0 ? frameConfig & uint64_t(0xFFFEFFFFu) : frameConfig | kPeaksOff;
    set(DeviceSpecific, "Mbus_FrameConfig", text(QString::number(frameConfig)));
    Trace(F, "Setting KT20");
    set(Settable, "Mbus_KT20", integer(KT20Emulation));
    // A Fenwira frame never gets the bonus display bits and always gets kBonusOff, whatever
    // BonusActive holds.
    if (BonusActive && !FenwiraFlag)
        L2 |= kBonusBits;
    else
        L2 &= 0x0000F9FFu;
    frameConfig = (!BonusActive || FenwiraFlag) ? frameConfig | kBonusOff : frameConfig & uint64_t(0xFFFDFFFFu);
    set(DeviceSpecific, "Mbus_FrameConfig", text(QString::number(frameConfig)));
    // Any nonzero DTConfig sets the bit, so a read 0x8000 and a template's 1 both give yes.
    if (DTConfig != 0)
        L2 |= kDateTimeBit;
    else
        L2 &= 0x00007FFFu;
    set(DeviceSpecific, "Energy_DisplayDecimNb", integer(EnergyDecimals));
    set(DeviceSpecific, "Volume_DisplayDecimNb", integer(VolumeDecimals));
    set(DeviceSpecific, "Energy_DisplayUnit", integer(EnergyUnit));
    set(DeviceSpecific, "Volume_Fdiv", integer(FDiv));
    // Written only while the panel is shown within the frame, which matches
    // SetTemplateConfigIntoDatabase leaving DisplayON out in that case.
    if (ui->pnlDisplayON->isVisibleTo(this)) set(DeviceSpecific, "Display_AlwaysOn", integer(DisplayON));
    // L1 is written only if every earlier write succeeded, and its outcome then becomes the
    // result; L2 and L3 are written either way.
    if (result) result = SetVariableValue(DeviceSpecific, QStringLiteral("Display_ConfigL1"), integer(int(L1)));
    set(DeviceSpecific, "Display_ConfigL2", integer(int(L2)));
    set(DeviceSpecific, "Display_ConfigL3", integer(int(L3)));
    return result;
}

// Read from the image as last read, not from the edits.
QString TFrameRBU_Common::GetSerialNumber() {
    return AppVariables->OrvexClass->GetVariableValueAsString(MEM_EEPROM, DeviceSpecific,
                                                              QStringLiteral("Mbus_ManufacturerNb"));
}

// ---- Database rows, templates and stickers

void TFrameRBU_Common::CopyFromPrimaryAddress(TProductConfigTable& row, TIUConfigsEntryTable* entry) {
    // Template rows pass null, so the addresses and the date go only into entry rows; templates
    // carry no per-product values.
    if (entry != nullptr) {
        entry->PrimaryAddress = HeldValue(ui->spinPrimary);
        entry->SetSecondaryAddress(ui->editSecondary->text().toStdString());
    }
    row.WM1PulseWeight = WM1Code;
    row.WM2PulseWeight = WM2Code;
    row.PeakIntegTime = PeakIntegTime;
    row.KT20Emulation = KT20Emulation;
    row.Bonus = BonusActive;
    if (entry != nullptr) entry->DateTime = DateTime;
    row.CoolingTh = CoolingThCode;
    row.EnergyDecimals = EnergyDecimals;
    row.VolumeDecimals = VolumeDecimals;
    row.EnergyUnit = EnergyUnit;
    row.FDiv = FDiv;
    row.DTConfig = DTConfig;
    row.DisplayON = DisplayON;
}

bool TFrameRBU_Common::SetConfigIntoEntryRow(TIUConfigsEntryTable& row, const std::string& name) {
    Trace(LogCategory::Functions, name);
    row.Application = ApplicationCode;
    row.Position = PositionCode;
    // A std::exception thrown while copying fails the store with a trace; fields copied before the
    // throw stay in the row.
    try {
        CopyFromPrimaryAddress(row, &row);
    } catch (const std::exception&) {
        Trace(LogCategory::Functions, name + " returns false");
        return false;
    }
    Trace(LogCategory::Functions, name + " returns true");
    return true;
}

bool TFrameRBU_Common::SetReadConfigIntoDatabase() {
    // Fills the shared read-entry row; the form's StoreEntry adds the key and date and inserts it.
    // The written row below works the same way.
    return SetConfigIntoEntryRow(*AppVariables->Database->IUConfigsRead, "TFrameRBU_Common::SetReadConfigIntoDatabase");
}

bool TFrameRBU_Common::SetWrittenConfigIntoDatabase() {
    return SetConfigIntoEntryRow(*AppVariables->Database->IUConfigsWrite,
                                 "TFrameRBU_Common::SetWrittenConfigIntoDatabase");
}

bool TFrameRBU_Common::SetTemplateConfigIntoDatabase() {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetTemplateConfigIntoDatabase");
    TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    row.Application = ApplicationCode;
    row.Position = PositionCode;
    CopyFromPrimaryAddress(row, nullptr);
    // Each model takes out what it holds; the rest is stored as NULL and
    // leaves a product of another model as it is.
    row.Absent = {"Baudrate1",   "Baudrate2",    "HydraulicNumber", "FreqType",      "InputPulseWeight",
                  "TariffMode1", "TariffMode2",  "TariffValue1",    "TariffValue2",  "Hydrometer",
                  "Sanitary",    "SanitaryValue", "SanitarySummerValue", "Tvirtual"};
    // DisplayON is left out while its panel is hidden, so applying the template keeps the
    // product's own value.
    if (!ui->pnlDisplayON->isVisibleTo(this)) row.Absent.insert("DisplayON");
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetTemplateConfigIntoDatabase returns true");
    return true;
}

// Sets every shown value from the current UserConfigs row. DisplayON is set only when the row
// holds it. The template colouring is painted last.
bool TFrameRBU_Common::GetConfigFromTemplate() {
    Trace(LogCategory::Functions, "TFrameRBU_Common::GetConfigFromTemplate");
    const TUserConfigsTable& row = *AppVariables->Database->UserConfigs;
    SetApplication(row.Application);
    SetDTConfig(row.DTConfig);
    SetPosition(row.Position);
    SetWM1(row.WM1PulseWeight);
    SetWM2(row.WM2PulseWeight);
    SetPeak(row.PeakIntegTime);
    SetKT20(row.KT20Emulation);
    if (row.Holds("DisplayON")) SetDisplayON(row.DisplayON);
    SetBonus(row.Bonus);
    // The date is the current time, not a value from the template.
    SetDateTime(CurrentDateTime());
    SetCoolingTh(row.CoolingTh);
    VolumeDecimals = row.VolumeDecimals;
    EnergyDecimals = row.EnergyDecimals;
    EnergyUnit = row.EnergyUnit;
    FDiv = row.FDiv;
    // Matched on the catalogue of the settings now shown (a pulse weight may
    // have changed it); a frame whose product read failed gets one here.
    NewDisplayCatalogue();
    DisplayConfigIndex = DisplayConfigs->CheckConfiguration(EnergyDecimals, VolumeDecimals, EnergyUnit, FDiv);
    DisplayConfigurationsPopupCreation();
    SetDisplayConfiguration(DisplayConfigIndex);
    // A divider above 16 bits shows the display alarm and opens the menu for a new choice.
    // HasAlarms stays true until SetDisplayConfiguration hides the alarm.
    if (FDiv > 0xFFFF) {
        ShowDisplayAlarm(true);
        editDisplayConfigClickBtn();
    }
    // Painted last so it overrides the SetColors(false) calls made by each setter above.
    SetColors(true);
    return true;
}

TLabelValues TFrameRBU_Common::CodeSoftVariables() const {
    const TDateTimeParts date = DecodeDateTime(DateTime);
    const auto number = [](int value) { return QString::number(value); };
    // A hidden setting edit keeps the product's value while its "none" label
    // stands in its place: the sticker prints what the frame shows.
    const auto shown = [](const QLineEdit* edit, const QLabel* none) {
        // isHidden reflects the edit's own hide call, so a Fenwira frame prints its "none" labels
        // even while the window is closed.
        return edit->isHidden() ? none->text() : edit->text();
    };
    // The water meter's display configuration has no energy part.
    const QString energyUnit = FenwiraFlag ? LoadStr(14201) : EnergyUnitToString(EnergyUnit);
    // Example: secondary "1234" prints as "00001234", and YEAR_2D pads Year minus 2000 to two
    // digits, so 7 prints as "07".
    return {
        {QStringLiteral("OVIS_APPLICATION"), shown(ui->editApplication, ui->lblNoneApplication)},
        {QStringLiteral("OVIS_POSITION"), shown(ui->editPosition, ui->lblNonePosition)},
        {QStringLiteral("OVIS_SECONDARY_ADDRESS"),
         QString::fromStdString(PadLeft(ui->editSecondary->text().toStdString(), "0", 8))},
        {QStringLiteral("OVIS_WM1_PULSE_WEIGHT"), ui->editWM1->text()},
        {QStringLiteral("OVIS_WM2_PULSE_WEIGHT"), ui->editWM2->text()},
        {QStringLiteral("OVIS_DAY"), number(date.Day)},
        {QStringLiteral("OVIS_MONTH"), number(date.Month)},
        {QStringLiteral("OVIS_YEAR_4D"), number(date.Year)},
        {QStringLiteral("OVIS_YEAR_2D"), QString::fromStdString(PadLeft(std::to_string(date.Year - 2000), "0", 2))},
        {QStringLiteral("OVIS_HOUR"), number(date.Hour)},
        {QStringLiteral("OVIS_MINUT"), number(date.Minute)},
        {QStringLiteral("OVIS_ENERGY_UNIT"), energyUnit},
        {QStringLiteral("OVIS_PRIMARY_ADDRESS"), ui->spinPrimary->text()},
        {QStringLiteral("OVIS_COOLING_THRESHOLD"), shown(ui->editCoolingTh, ui->lblNoneCooling)},
        {QStringLiteral("OVIS_PEAK_PERIOD"),
         ui->editPeak->text() == LoadStr(1094) ? QStringLiteral("0") : ui->editPeak->text()},
        // A flag that templates may test: the edit's value also where it is hidden.
        {QStringLiteral("OVIS_KT20_EMULATION"),
         ui->editKT20->text() == LoadStr(1012) ? QStringLiteral("0") : QStringLiteral("1")},
    };
}

bool TFrameRBU_Common::ReplaceCodeSoftVariables(ILabelDocument* document) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::ReplaceCodeSoftVariables");
    // document is dereferenced unchecked, so it must not be null; a std::exception while filling
    // returns false.
    try {
        FillLabelVariables(*document, CodeSoftVariables());
        Trace(LogCategory::Functions, "TFrameRBU_Common::ReplaceCodeSoftVariables returns true");
    } catch (const std::exception&) {
        Trace(LogCategory::Functions, "TFrameRBU_Common::ReplaceCodeSoftVariables returns false");
        return false;
    }
    return true;
}

// True while the alarm is set visible within the frame, even when the window itself is hidden.
bool TFrameRBU_Common::HasAlarms() { return ui->alarmDisplay->isVisibleTo(this); }

void TFrameRBU_Common::ShowDisplayAlarm(bool show) {
    ui->alarmDisplay->setVisible(show);
    ui->shapeDisplay->setVisible(show);
}

// ---- Display configurations

void TFrameRBU_Common::NewDisplayCatalogue() {
    // Each call replaces the catalogue and drops the previous one with its configurations.
    DisplayConfigs = std::make_unique<TDisplayConfigurations>(AppVariables);
    FindDisplayConfigurations();
}

void TFrameRBU_Common::CreateDisplayConfigurations() {
    NewDisplayCatalogue();
    DisplayConfigurationsPopupCreation();
}

// Example: energy unit text U with 3 energy and 2 volume decimals gives "U - 3d|m3 - 2d" in short
// form and "U - 3 digits / m3 - 2 digits" in long form; a Fenwira frame gives only "m3 - 2d".
QString TFrameRBU_Common::ConfigurationCaption(const TDisplayConfiguration& configuration, bool shortForm) const {
    QString caption;
    if (!FenwiraFlag)
        caption = EnergyUnitToString(configuration.EnergyUnit) + QStringLiteral(" - ") +
                  QString::number(configuration.EnergyDecimals) +
                  (shortForm ? QStringLiteral("d|") : QStringLiteral(" digits / "));
    return caption + QStringLiteral("m3 - ") + QString::number(configuration.VolumeDecimals) +
           (shortForm ? QStringLiteral("d") : QStringLiteral(" digits"));
}

void TFrameRBU_Common::DisplayConfigurationsPopupCreation() {
    Trace(LogCategory::Functions, "TFrameRBU_Common::DisplayConfigurationsPopupCreation");
    // Cleared first, so rebuilding each time the menu opens never stacks duplicate items.
    popDisplayConfigs->clear();
    const auto add = [this](const QString& caption, int tag) {
        QAction* item = popDisplayConfigs->addAction(caption);
        // The data holds the catalogue index, or -1 for the custom entry;
        // DisplayConfigurationItemClick passes it back unchanged.
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { DisplayConfigurationItemClick(item); });
    };
    for (int i = 0; i < DisplayConfigs->GetCount(); ++i) {
        const QString caption = ConfigurationCaption(DisplayConfigs->GetConfiguration(i), false);
        add(caption, i);
        Trace(LogCategory::Processing, "Creating entry : " + caption.toStdString());
    }
    // The custom entry is offered only while no catalogue entry is chosen; picking it restores the
    // values as read.
    if (DisplayConfigIndex < 0) {
        Trace(LogCategory::Processing, "Creating custom entry");
        add(LoadStr(14038), -1);
    }
}

void TFrameRBU_Common::SetDisplayConfiguration(int configIndex) {
    Trace(LogCategory::Functions, "TFrameRBU_Common::SetDisplayConfiguration, ConfigIndex=" + std::to_string(configIndex));
    // Hides the alarm first, so any choice, including the custom entry, clears an alarm raised by
    // GetConfigFromTemplate.
    ShowDisplayAlarm(false);
    // An index out of range, or no catalogue yet, falls back to the read values and the custom
    // caption.
    TDisplayConfiguration shown{ReadEnergyUnit, ReadEnergyDecimals, ReadVolumeDecimals, ReadFDiv};
    if (configIndex >= 0 && DisplayConfigs && configIndex < DisplayConfigs->GetCount()) {
        shown = DisplayConfigs->GetConfiguration(configIndex);
        ui->editDisplayConfig->setText(ConfigurationCaption(shown, true));
    } else {
        ui->editDisplayConfig->setText(LoadStr(14038));
    }
    Trace(LogCategory::Processing, "Config displayed : " + ui->editDisplayConfig->text().toStdString());
    EnergyUnit = shown.EnergyUnit;
    EnergyDecimals = shown.EnergyDecimals;
    VolumeDecimals = shown.VolumeDecimals;
    FDiv = shown.FDiv;
    // The FDR reset notice follows whether the applied display settings differ from those read.
    ui->lblResetFDR->setVisible(DisplayConfigurationChanged());
}

bool TFrameRBU_Common::DisplayConfigurationChanged() {
    const bool volumeChanged = VolumeDecimals != ReadVolumeDecimals || FDiv != ReadFDiv;
    // For a water meter only the volume decimals and divider count, so energy settings never show
    // the notice.
    if (AppVariables->ConnectedProduct->IsWaterMeter()) return volumeChanged;
    return volumeChanged || EnergyUnit != ReadEnergyUnit || EnergyDecimals != ReadEnergyDecimals;
}

// ---- Handlers

void TFrameRBU_Common::ShowPopupAtButton(QMenu* menu, TSettingEdit* edit) {
    // Anchors the menu at the left edge of the edit's button, just below the edit, mapped from the
    // parent's coordinates to the screen; without a parent the local point is used as is.
    const QPoint at(edit->x() + edit->width() - edit->ButtonWidth(), edit->y() + edit->height());
    QWidget* parent = edit->parentWidget();
    menu->popup(parent != nullptr ? parent->mapToGlobal(at) : at);
}

void TFrameRBU_Common::ClickBtn(TSettingEdit* edit, QMenu* menu, bool focus) {
    if (focus) edit->setFocus();
    ShowPopupAtButton(menu, edit);
}

void TFrameRBU_Common::editApplicationClickBtn() { ClickBtn(ui->editApplication, popApplication); }
void TFrameRBU_Common::editPositionClickBtn() { ClickBtn(ui->editPosition, popPosition); }
// Opens the menu without moving focus to the edit.
void TFrameRBU_Common::editCoolingThClickBtn() { ClickBtn(ui->editCoolingTh, popCoolingTh, false); }
void TFrameRBU_Common::editDisplayConfigClickBtn() { ClickBtn(ui->editDisplayConfig, popDisplayConfigs); }
void TFrameRBU_Common::editWM1ClickBtn() {
    // Must be set before the menu opens, because popWM's items read it when one is chosen.
    ActiveWMEdit = ui->editWM1;
    ClickBtn(ui->editWM1, popWM);
}
void TFrameRBU_Common::editWM2ClickBtn() {
    ActiveWMEdit = ui->editWM2;
    ClickBtn(ui->editWM2, popWM);
}
void TFrameRBU_Common::editPeakClickBtn() { ClickBtn(ui->editPeak, popPeak); }
void TFrameRBU_Common::editBonusClickBtn() { ClickBtn(ui->editBonus, popBonus); }
void TFrameRBU_Common::editKT20ClickBtn() { ClickBtn(ui->editKT20, popKT20); }
void TFrameRBU_Common::editDTConfigClickBtn() { ClickBtn(ui->editDTConfig, popDateTime); }
void TFrameRBU_Common::editDisplayONClickBtn() { ClickBtn(ui->editDisplayON, popDisplayON); }

// Rebuilt on each showing, so the captions and the custom entry match the current
// DisplayConfigIndex.
void TFrameRBU_Common::popDisplayConfigsPopup() { CreateDisplayConfigurations(); }

void TFrameRBU_Common::DisplayConfigurationItemClick(QAction* item) { SetDisplayConfiguration(item->data().toInt()); }
