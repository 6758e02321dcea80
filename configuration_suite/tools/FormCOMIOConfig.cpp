/*
 * Loads the communication input/output board's settings from the product into the dialog's lists,
 * decimal edits and water-meter index edits, and writes them all back on Configure.
 * ReadConfiguration reads the Settable EEPROM area and the RAM range from WM_Index1 to WM_Index2.
 * It fills each control through SetListValue, SetWMIndex or the decimal text, then ends with
 * ApplyControlStates. The type, protocol, water-meter and pulse-weight slots update those same
 * dependent states one group at a time. Values that fit no list item are kept in outOfList_, and
 * indexes as read are kept in heldIndexes_, so ListValue, ProtocolCode and GetWMIndexText can send
 * them back unchanged when the user leaves those controls alone.
 */
#include "configuration_suite/tools/FormCOMIOConfig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/components/BLVShadedShape.h"
#include "mbus/FormatSettings.h"
#include "configuration_suite/tools/DecimalEdit.h"
#include "ui_FormCOMIOConfig.h"

namespace {

// String-table entries that each hold the protocol names as one comma-separated list; the long one
// is used when the product has the KT320FF output.
constexpr int kShortProtocolList = 15250;
constexpr int kLongProtocolList = 15251;
// First version whose board takes a response delay.
constexpr int kFirstVersionWithResponseDelay = 0x1016;

// The EEPROM area from which every list, decimal and text value is read; the water-meter indexes
// come from the RAM Variable area instead.
const QString kSettable = QStringLiteral("Settable");

// Label text colour and background of the editable controls, both applied in the constructor.
const QColor kTitleColour(255, 51, 0);
const QColor kEditColour(193, 235, 255);

// The long list shows codes above 4 three places lower.
int ProtocolIndex(int code, bool longList) { return longList && code > 4 ? code - 3 : code; }

// Digits of a water-meter index.
constexpr qsizetype kIndexDigits = 8;
// The digits of an index below the unit shown: 10 L or m3.
qsizetype CutDigits(int pulseWeight) { return pulseWeight <= 2 ? 4 : 6; }

}  // namespace

// Styling, validators and connections are set up before ReadConfiguration runs; a failed read
// leaves ConfigRead false and the controls in their designed states.
TFormCOMIOConfig::TFormCOMIOConfig(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormCOMIOConfig>()) {
    Log(AdvLog, LogCategory::Functions, "TFormCOMIOConfig constructor");
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(566, 402);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // Every label gets the title colour except the shaded shapes, which are labels too and keep
    // their own palette.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (qobject_cast<TBLVShadedShape*>(label) != nullptr) continue;
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, kTitleColour);
        label->setPalette(p);
    }
    // Combo boxes, line edits and spin boxes get the edit colour in both the Base and the Button
    // role, so entry fields and list faces share it.
    for (QWidget* box : findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(box) == nullptr && qobject_cast<QLineEdit*>(box) == nullptr &&
            qobject_cast<QAbstractSpinBox*>(box) == nullptr)
            continue;
        QPalette p = box->palette();
        p.setColor(QPalette::Base, kEditColour);
        p.setColor(QPalette::Button, kEditColour);
        box->setPalette(p);
    }
    // One validator, owned by the dialog, is shared by the relay thresholds and analog limits,
    // with the same precision argument 4 that DecimalText gets when ReadConfiguration shows them.
    QValidator* decimal = DecimalValidator(this, 4);
    for (QLineEdit* edit : {ui_->Relay1Value, ui_->Relay2Value, ui_->Analog1Min, ui_->Analog1Max, ui_->Analog2Min,
                            ui_->Analog2Max, ui_->Analog3Min, ui_->Analog3Max, ui_->Analog4Min, ui_->Analog4Max})
        edit->setValidator(decimal);
    // The index edits accept only digits (or nothing), so GetWMIndexText only has to strip and
    // append zeros on a digit string.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    for (QLineEdit* edit : {ui_->WM1Index, ui_->WM2Index}) edit->setValidator(digits);

    // Both relay lists share one slot, which tells them apart through sender(); the analog and
    // pulse-weight groups work the same way.
    for (QComboBox* list : {ui_->Relay1Type, ui_->Relay2Type})
        connect(list, &QComboBox::activated, this, &TFormCOMIOConfig::Relay1TypeChange);
    for (QComboBox* list : {ui_->Analog1Type, ui_->Analog2Type, ui_->Analog3Type, ui_->Analog4Type})
        connect(list, &QComboBox::activated, this, &TFormCOMIOConfig::Analog1TypeChange);
    // A baud-rate change also reruns the protocol check, though only the protocol list decides
    // whether the format controls are visible.
    for (QComboBox* list : {ui_->CommProtocol, ui_->Baudrate})
        connect(list, &QComboBox::activated, this, &TFormCOMIOConfig::CommProtocolChange);
    connect(ui_->WMConfig, &QComboBox::activated, this, &TFormCOMIOConfig::WMConfigChange);
    for (QComboBox* list : {ui_->WM1PulseWeight, ui_->WM2PulseWeight})
        connect(list, &QComboBox::activated, this, &TFormCOMIOConfig::WM1PulseWeightChange);
    connect(ui_->btConfigure, &QToolButton::clicked, this, &TFormCOMIOConfig::btConfigureClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormCOMIOConfig::btCancelClick);

    ReadConfiguration();
}

TFormCOMIOConfig::~TFormCOMIOConfig() = default;

void TFormCOMIOConfig::ReadConfiguration() {
    const TConnectedProduct& product = *Variables->ConnectedProduct;
    LongProtocolList = product.HasKT320FFOutput();
    // The protocol list is refilled before any value is set, because SetListValue judges a stored
    // value against the item count of the list in use.
    ui_->CommProtocol->clear();
    ui_->CommProtocol->addItems(LoadStr(LongProtocolList ? kLongProtocolList : kShortProtocolList).split(QLatin1Char(',')));

    const TOrvexCalls control(Variables);
    // On either failed read the wait box is hidden, ConfigRead stays false, and no control is
    // filled.
    if (control.ReadArea(MEM_EEPROM, kSettable) != READSTATUS_OK) {
        Variables->HideWait();
        Variables->ErrorMessage(LoadStr(1075) + QLatin1Char('\n') + LoadStr(1077));
        ConfigRead = false;
        return;
    }
    // One contiguous read covers WM_Index1 through WM_Index2; both indexes are later taken through
    // this same control object.
    if (control.ReadContiguousRAM(QStringLiteral("Variable"), QStringLiteral("WM_Index1"),
                                  QStringLiteral("WM_Index2")) != READCONTIGUOUS_SUCCESS) {
        Variables->HideWait();
        Variables->ErrorMessage(LoadStr(1075));
        ConfigRead = false;
        return;
    }
    ConfigRead = true;
    // These helpers read one named Settable value and put it into a list, as an item index, or
    // into a decimal edit.
    const auto settable = [&](const char* name) {
        return control.GetVariableValue(MEM_EEPROM, kSettable, QString::fromLatin1(name));
    };
    const auto list = [&](QComboBox* box, const char* name) { SetListValue(box, VariantToInt(settable(name))); };
    const auto decimal = [&](QLineEdit* edit, const char* name) {
        edit->setText(DecimalText(VariantToFloat(settable(name)), 4));
    };

    list(ui_->Relay1Type, "COCENConf_RelayType1");
    list(ui_->Relay1Mode, "COCENConf_RelayType1Mode");
    decimal(ui_->Relay1Value, "RelayTH1");
    list(ui_->Relay2Type, "COCENConf_RelayType2");
    list(ui_->Relay2Mode, "COCENConf_RelayType2Mode");
    decimal(ui_->Relay2Value, "RelayTH2");
    const struct {
        QComboBox* Type;
        QComboBox* Mode;
        QLineEdit* Min;
        QLineEdit* Max;
    } analog[] = {{ui_->Analog1Type, ui_->Analog1Mode, ui_->Analog1Min, ui_->Analog1Max},
                  {ui_->Analog2Type, ui_->Analog2Mode, ui_->Analog2Min, ui_->Analog2Max},
                  {ui_->Analog3Type, ui_->Analog3Mode, ui_->Analog3Min, ui_->Analog3Max},
                  {ui_->Analog4Type, ui_->Analog4Mode, ui_->Analog4Min, ui_->Analog4Max}};
    // Names are built per output: i = 2 gives COCENConf_AnalogType3, COCENConf_AnalogType3Mode,
    // MinValue3 and MaxValue3.
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        list(analog[i].Type, "COCENConf_AnalogType" + n);
        list(analog[i].Mode, "COCENConf_AnalogType" + n + "Mode");
        decimal(analog[i].Min, "MinValue" + n);
        decimal(analog[i].Max, "MaxValue" + n);
    }
    // The stored code becomes a list position: with the long list, code 8 shows at index 5, while
    // codes 0 to 4 keep their number.
    const int protocol = VariantToInt(settable("COCENConf_CommProtocol"));
    SetListValue(ui_->CommProtocol, ProtocolIndex(protocol, LongProtocolList));
    // When the mapped position fits no item, SetListValue kept the shifted number; the raw code
    // replaces it, so ProtocolCode sends back exactly what was read (code 30 maps to 27, and if
    // that is out of range, 30 is kept).
    if (outOfList_.contains(ui_->CommProtocol)) outOfList_[ui_->CommProtocol] = protocol;
    list(ui_->CharLength, "Format_CharLength");
    list(ui_->Stop, "Format_Stop");
    list(ui_->Parity, "Format_Parity");
    list(ui_->ParityEnabled, "Format_ParityEn");
    ui_->KTIdent->setText(VariantToText(settable("KTIdent")));
    // Older boards leave the spin box disabled with its designed value, which btConfigureClick
    // still sends.
    if (product.GetVersionNumber() >= kFirstVersionWithResponseDelay)
        ui_->spinResponse->setValue(VariantToInt(settable("ResponseDelayKT310")));
    else
        ui_->spinResponse->setEnabled(false);
    list(ui_->WMConfig, "COCENConf_WMConf");
    const auto index = [&](const char* name) {
        return VariantToText(control.GetVariableValue(MEM_RAM, QStringLiteral("Variable"), QString::fromLatin1(name)));
    };
    // Each pulse weight is set before its index, because SetWMIndex needs it to choose the unit
    // and the number of digits to cut.
    list(ui_->WM1PulseWeight, "WM1_PulseValue");
    SetWMIndex(index("WM_Index1"), ListValue(ui_->WM1PulseWeight), ui_->WM1Index, ui_->WM1Unit);
    list(ui_->WM2PulseWeight, "WM2_PulseValue");
    SetWMIndex(index("WM_Index2"), ListValue(ui_->WM2PulseWeight), ui_->WM2Index, ui_->WM2Unit);
    list(ui_->Baudrate, "Mbus_Baudrate_2");
    // Enabled states and units follow the values just loaded, as if the user had picked each one.
    ApplyControlStates();
}

void TFormCOMIOConfig::SetListValue(QComboBox* list, int value) {
    if (value >= 0 && value < list->count()) {
        list->setCurrentIndex(value);
        // Clearing an earlier out-of-list entry keeps ListValue from returning a stale number.
        outOfList_.remove(list);
    } else {
        // Index -1 shows an empty list; the raw value, even a negative one, is kept.
        list->setCurrentIndex(-1);
        outOfList_[list] = value;
    }
}

int TFormCOMIOConfig::ListValue(const QComboBox* list) const {
    // With no selection and no kept value, 0 is sent.
    if (list->currentIndex() < 0) return outOfList_.value(list, 0);
    return list->currentIndex();
}

// Reverses the read mapping: long-list index 5 gives code 8, indexes up to 4 and every short-list
// index are the code itself, and no selection gives the kept raw code, or 0.
int TFormCOMIOConfig::ProtocolCode() const {
    const int index = ui_->CommProtocol->currentIndex();
    if (index < 0) return outOfList_.value(ui_->CommProtocol, 0);
    return LongProtocolList && index > 4 ? index + 3 : index;
}

// WMConfigChange runs after the relay handlers because it disables the relay controls again while
// water-meter inputs are in use.
void TFormCOMIOConfig::ApplyControlStates() {
    RelayTypeChange(1);
    RelayTypeChange(2);
    for (int output = 1; output <= 4; ++output) AnalogTypeChange(output);
    CommProtocolChange();
    WMConfigChange();
    PulseWeightChange(1);
    PulseWeightChange(2);
}

void TFormCOMIOConfig::SetWMIndex(const QString& index, int pulseWeight, QLineEdit* edit, QLabel* unit) {
    unit->setText(pulseWeight <= 2 ? QStringLiteral("10L") : QStringLiteral("m3"));
    const qsizetype cut = CutDigits(pulseWeight);
    // With pulse weight 1 (cut 4), a read index 12345678 shows 1234; with weight 3 (cut 6), an
    // index 123 leaves nothing and shows 0.
    QString shown = index.size() > cut ? index.left(index.size() - cut) : QString();
    if (shown.isEmpty()) shown = QStringLiteral("0");
    edit->setText(shown);
    // Keeping both texts lets GetWMIndexText tell an untouched edit from an edited one.
    heldIndexes_[edit] = {index, shown};
}

QString TFormCOMIOConfig::GetWMIndexText(int pulseWeight, const QLineEdit* edit) const {
    const auto held = heldIndexes_.constFind(edit);
    // An edit that still shows the derived text sends the full index as read, with its low digits
    // intact.
    if (held != heldIndexes_.cend() && edit->text() == held->Shown) return held->Read;
    QString typed = edit->text();
    while (typed.startsWith(QLatin1Char('0'))) typed.remove(0, 1);
    // An empty or all-zero entry sends 0.
    if (typed.isEmpty()) return QStringLiteral("0");
    // Zeros stand for the cut digits: with weight 1, a typed 0012 becomes 12 and then 120000.
    typed += QString(CutDigits(pulseWeight), QLatin1Char('0'));
    // With weight 3, a typed 123 becomes 123000000, which has nine digits, so the result is empty
    // and btConfigureClick refuses to send.
    return typed.size() <= kIndexDigits ? typed : QString();
}

// Types 1 to 3 share the temperature unit; 0 and any unlisted value show "-".
void TFormCOMIOConfig::SetTypeUnit(QLabel* label, int type) {
    switch (type) {
        case 1:
        case 2:
        case 3: label->setText(QStringLiteral("°C")); break;
        case 4: label->setText(QStringLiteral("m3/h")); break;
        case 5: label->setText(QStringLiteral("kW")); break;
        default: label->setText(QStringLiteral("-")); break;
    }
}

// The serial-format frame is shown or hidden together with the identifier and the response-delay
// controls.
void TFormCOMIOConfig::SetFormatVisible(bool visible) {
    for (QWidget* widget : {static_cast<QWidget*>(ui_->shFormatCom), static_cast<QWidget*>(ui_->lblKTIdent),
                            static_cast<QWidget*>(ui_->KTIdent), static_cast<QWidget*>(ui_->lblDelay),
                            static_cast<QWidget*>(ui_->spinResponse), static_cast<QWidget*>(ui_->lblUnitDelay)})
        widget->setVisible(visible);
}

// The second list selects relay 2; any other sender selects relay 1.
void TFormCOMIOConfig::Relay1TypeChange() { RelayTypeChange(sender() == ui_->Relay2Type ? 2 : 1); }

void TFormCOMIOConfig::RelayTypeChange(int relay) {
    QComboBox* type = relay == 1 ? ui_->Relay1Type : ui_->Relay2Type;
    // Type 0 disables the mode and the threshold; a kept out-of-list type counts as used unless it
    // is 0.
    const bool used = ListValue(type) != 0;
    (relay == 1 ? ui_->Relay1Mode : ui_->Relay2Mode)->setEnabled(used);
    (relay == 1 ? ui_->Relay1Value : ui_->Relay2Value)->setEnabled(used);
    SetTypeUnit(relay == 1 ? ui_->unitRelay1 : ui_->unitRelay2, ListValue(type));
}

// Only the output whose list sent the signal is updated.
void TFormCOMIOConfig::Analog1TypeChange() {
    const QComboBox* lists[] = {ui_->Analog1Type, ui_->Analog2Type, ui_->Analog3Type, ui_->Analog4Type};
    for (int i = 0; i < 4; ++i)
        if (sender() == lists[i]) AnalogTypeChange(i + 1);
}

void TFormCOMIOConfig::AnalogTypeChange(int output) {
    const struct {
        QComboBox* Type;
        QWidget* Mode;
        QWidget* Min;
        QWidget* Max;
        QLabel* MinUnit;
        QLabel* MaxUnit;
    } outputs[] = {
        {ui_->Analog1Type, ui_->Analog1Mode, ui_->Analog1Min, ui_->Analog1Max, ui_->minAnalog1, ui_->maxAnalog1},
        {ui_->Analog2Type, ui_->Analog2Mode, ui_->Analog2Min, ui_->Analog2Max, ui_->minAnalog2, ui_->maxAnalog2},
        {ui_->Analog3Type, ui_->Analog3Mode, ui_->Analog3Min, ui_->Analog3Max, ui_->minAnalog3, ui_->maxAnalog3},
        {ui_->Analog4Type, ui_->Analog4Mode, ui_->Analog4Min, ui_->Analog4Max, ui_->minAnalog4, ui_->maxAnalog4}};
    // Output 1 to 4 selects row output - 1 of the table.
    const auto& o = outputs[output - 1];
    const int type = ListValue(o.Type);
    for (QWidget* w : {o.Mode, o.Min, o.Max}) w->setEnabled(type != 0);
    SetTypeUnit(o.MinUnit, type);
    SetTypeUnit(o.MaxUnit, type);
}

void TFormCOMIOConfig::CommProtocolChange() {
    const int index = ui_->CommProtocol->currentIndex();
    // "None" and the M-Bus entries have no serial format of their own.
    const QList<int> plain = LongProtocolList ? QList<int>{0, 1, 5, 6} : QList<int>{0, 1, 4, 5};
    // A kept out-of-list protocol (index -1) shows the format controls, as does any entry outside
    // the plain set, such as index 2 in either list.
    SetFormatVisible(index < 0 || !plain.contains(index));
}

// Configuration 1 enables input 1, 2 enables input 2, 3 enables both, and any other value enables
// neither; each index edit follows its pulse-weight list.
void TFormCOMIOConfig::WMConfigChange() {
    const int config = ListValue(ui_->WMConfig);
    ui_->WM1PulseWeight->setEnabled(config == 1 || config == 3);
    ui_->WM2PulseWeight->setEnabled(config == 2 || config == 3);
    ui_->WM1Index->setEnabled(ui_->WM1PulseWeight->isEnabled());
    ui_->WM2Index->setEnabled(ui_->WM2PulseWeight->isEnabled());
    // Only configuration 0 leaves the relays usable; when it applies, the relay handlers restore
    // mode and threshold from the current types.
    const bool relays = config == 0;
    ui_->Relay1Type->setEnabled(relays);
    ui_->Relay2Type->setEnabled(relays);
    if (relays) {
        RelayTypeChange(1);
        RelayTypeChange(2);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(ui_->Relay1Mode), static_cast<QWidget*>(ui_->Relay2Mode),
                           static_cast<QWidget*>(ui_->Relay1Value), static_cast<QWidget*>(ui_->Relay2Value)})
            w->setEnabled(false);
    }
}

// Both pulse-weight lists share this slot, which picks the input through sender().
void TFormCOMIOConfig::WM1PulseWeightChange() { PulseWeightChange(sender() == ui_->WM2PulseWeight ? 2 : 1); }

// Only the unit label changes; the index text keeps its cut, so a typed index is scaled by the
// weight in force when Configure is pressed.
void TFormCOMIOConfig::PulseWeightChange(int input) {
    const int weight = ListValue(input == 1 ? ui_->WM1PulseWeight : ui_->WM2PulseWeight);
    (input == 1 ? ui_->WM1Unit : ui_->WM2Unit)->setText(weight > 2 ? QStringLiteral("m3") : QStringLiteral("10L"));
}

void TFormCOMIOConfig::btConfigureClick() {
    Log(AdvLog, LogCategory::Functions, "TFormCOMIOConfig::btConfigureClick");
    // Both indexes are checked first; an empty one stops before anything is written, puts input
    // number 1 or 2 into the message's placeholder, and focuses that edit.
    const QString index1 = GetWMIndexText(ListValue(ui_->WM1PulseWeight), ui_->WM1Index);
    const QString index2 = GetWMIndexText(ListValue(ui_->WM2PulseWeight), ui_->WM2Index);
    if (index1.isEmpty() || index2.isEmpty()) {
        Variables->ErrorMessage(LoadStr(15252).arg(index1.isEmpty() ? 1 : 2));
        (index1.isEmpty() ? ui_->WM1Index : ui_->WM2Index)->setFocus();
        return;
    }
    const TOrvexCalls control(Variables);
    // The first call sends the list choices, the identifier and the format; its result is not
    // checked, so the message below reflects the second call only.
    control.KT400_Set_ComIO_Config1(
        TRelayType(ListValue(ui_->Relay1Type)), TRelayTypeMode(ListValue(ui_->Relay1Mode)),
        TRelayType(ListValue(ui_->Relay2Type)), TRelayTypeMode(ListValue(ui_->Relay2Mode)),
        TAnalogType(ListValue(ui_->Analog1Type)), TAnalogTypeMode(ListValue(ui_->Analog1Mode)),
        TAnalogType(ListValue(ui_->Analog2Type)), TAnalogTypeMode(ListValue(ui_->Analog2Mode)),
        TAnalogType(ListValue(ui_->Analog3Type)), TAnalogTypeMode(ListValue(ui_->Analog3Mode)),
        TAnalogType(ListValue(ui_->Analog4Type)), TAnalogTypeMode(ListValue(ui_->Analog4Mode)),
        TCommProtocol(ProtocolCode()), TWMConfig(ListValue(ui_->WMConfig)), ui_->KTIdent->text(),
        TFormatCharLength(ListValue(ui_->CharLength)), ListValue(ui_->Stop), TFormatParity(ListValue(ui_->Parity)),
        TFormatParityEn(ListValue(ui_->ParityEnabled)), LongProtocolList);
    // The second call sends the thresholds and limits, the pulse weights, both indexes, the baud
    // rate and the response delay.
    const bool sent = control.KT400_Set_ComIO_Config2(
        DecimalValue(ui_->Relay1Value), DecimalValue(ui_->Relay2Value), DecimalValue(ui_->Analog1Min),
        DecimalValue(ui_->Analog1Max), DecimalValue(ui_->Analog2Min), DecimalValue(ui_->Analog2Max),
        DecimalValue(ui_->Analog3Min), DecimalValue(ui_->Analog3Max), DecimalValue(ui_->Analog4Min),
        DecimalValue(ui_->Analog4Max), TWMPulseWeight(ListValue(ui_->WM1PulseWeight)),
        TWMPulseWeight(ListValue(ui_->WM2PulseWeight)), index1, index2, TBaudrate(ListValue(ui_->Baudrate)),
        ui_->spinResponse->value());
    if (sent)
        Variables->InfoMessage(LoadStr(1204));
    else
        Variables->ErrorMessage(LoadStr(1205));
}

void TFormCOMIOConfig::btCancelClick() { close(); }
