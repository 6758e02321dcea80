/*
 * Builds the flow meter frame's pulse-weight menu and moves its settings between the frame's
 * members and the flow meter's stand-alone area through the shared communication client.
 * GetConfigFromActiveX reads the area and fills Qp, SerialNumber and the pulse weight.
 * SetConfigIntoActiveX first looks up the divider for Qp and PulseWeight in the catalogue us.xml,
 * then writes three variables, writes the area, saves it to flash and resets the device. The
 * database, template and sticker overrides do nothing and report success.
 */
#include "configuration_suite/configuration/FrameRBU_Ultrax.h"

#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <string>

#include "configuration_suite/configuration/SettingEdit.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "ui_FrameRBU_Ultrax.h"

namespace {

const QString StandAloneDeviceSpecific = QStringLiteral("StandAlone_DeviceSpecific");

void Trace(const std::string& category, const std::string& text) { Log(AdvLog, category, text); }

}  // namespace

TFrameRBU_Ultrax::TFrameRBU_Ultrax(QWidget* owner)
    : TFrameRBU_Common(owner), uiUltrax(std::make_unique<Ui::TFrameRBU_Ultrax>()) {
    uiUltrax->setupUi(this);
    Ui::TFrameRBU_Ultrax& u = *uiUltrax;
    popPW = new QMenu(this);
    popPW->setObjectName(QStringLiteral("popPW"));
    popPW->addActions({u.N1Lp1, u.N25Lp1, u.N10Lp1, u.N25Lp2, u.N100Lp1, u.N250Lp1});
    // The menu's actions are paired with this array by index, so the order of the actions added
    // above must match it: the first action sets 10, the last 2500.
    const int pulseWeights[] = {10, 25, 100, 250, 1000, 2500};
    const QList<QAction*> items = popPW->actions();
    for (int i = 0; i < items.size(); ++i)
        connect(items[i], &QAction::triggered, this, [this, weight = pulseWeights[i]] { SetPulseWeight(weight); });
    connect(u.editPW, &TSettingEdit::clickBtn, this, &TFrameRBU_Ultrax::editPWClickBtn);
}

TFrameRBU_Ultrax::~TFrameRBU_Ultrax() = default;

void TFrameRBU_Ultrax::SetPulseWeight(int pulseWeight) {
    PulseWeight = pulseWeight;
    const QString digits = QString::number(pulseWeight);
    // Weights are tenths of a litre, so dropping the last digit gives whole litres: 100 shows "10
    // L/p" and 2500 "250 L/p". Chopping 25 would give "2", so that weight is spelled out as "2.5".
    uiUltrax->editPW->setText((pulseWeight == 25 ? QStringLiteral("2.5") : digits.chopped(1)) + QStringLiteral(" L/p"));
}

int TFrameRBU_Ultrax::SeekUltraxConfiguration(int qp, int pulseWeight) {
    Trace(LogCategory::Functions, "TFrameRBU_Ultrax::SeekUltraxConfiguration, Qp=" + std::to_string(qp) +
                                      ", PulseWeight=" + std::to_string(pulseWeight));
    // The catalogue is read from the program folder again on every lookup.
    const QString path = GetProgramFolder() + QStringLiteral("us.xml");
    // Every failure logs the path and the reason and yields 0, which callers take as no divider.
    const auto error = [&path](const std::string& text) {
        Trace(LogCategory::Errors, "Cannot read " + path.toStdString() + ": " + text);
        return 0;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return error(file.errorString().toStdString());
    QDomDocument document;
    QString parseError;
    int errorLine = 0;
    if (!document.setContent(&file, &parseError, &errorLine))
        return error(parseError.toStdString() + " at line " + std::to_string(errorLine));

    const QString qpText = QString::number(qp);
    // Takes the first child of the root whose value attribute equals the nominal flow as decimal
    // text; for example, qp 1500 matches value="1500" but not "1500.0".
    QDomElement qpNode = document.documentElement().firstChildElement();
    while (!qpNode.isNull() && qpNode.attribute(QStringLiteral("value")) != qpText) qpNode = qpNode.nextSiblingElement();
    if (qpNode.isNull()) {
        Trace(LogCategory::Errors, "Unable to find product node");
        return 0;
    }
    const auto integer = [](const QDomElement& node, const char* name, int& value) {
        bool ok = false;
        value = node.attribute(QString::fromLatin1(name)).toInt(&ok);
        return ok;
    };
    // The first entry with the requested pw gives the divider. An entry whose pw is not an integer
    // ends the search with 0, even if a later entry would match. A matching entry with a missing
    // or zero fdiv also gives 0.
    for (QDomElement node = qpNode.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        int weight = 0;
        if (!integer(node, "pw", weight))
            return error("line " + std::to_string(node.lineNumber()) + ": the pulse weight must be an integer");
        if (weight != pulseWeight) continue;
        int divider = 0;
        if (!integer(node, "fdiv", divider) || divider == 0)
            return error("line " + std::to_string(node.lineNumber()) + ": the divider must be a non-zero integer");
        return divider;
    }
    Trace(LogCategory::Errors, "Unable to find class node");
    return 0;
}

// ---- Overrides

void TFrameRBU_Ultrax::FindDisplayConfigurations() {}

bool TFrameRBU_Ultrax::GetConfigFromActiveX() {
    Trace(LogCategory::Functions, "TFrameRBU_Ultrax::GetConfigFromActiveX");
    TOrvexClass& client = *AppVariables->OrvexClass;
    // When the areas cannot be read, nothing is taken and the members keep their earlier values.
    if (!client.ReadStandAloneAreas()) return false;
    Qp = VariantToInt(client.GetVariableValue(MEM_RAM, StandAloneDeviceSpecific, QStringLiteral("Flow_Qp")));
    SerialNumber = client.GetVariableValueAsString(MEM_RAM, StandAloneDeviceSpecific, QStringLiteral("SerialNumber"));
    // SetPulseWeight also rewrites the edit's text, so the shown weight follows the read.
    SetPulseWeight(
        VariantToInt(client.GetVariableValue(MEM_RAM, StandAloneDeviceSpecific, QStringLiteral("LF_VolumePulseValue"))));
    return true;
}

bool TFrameRBU_Ultrax::SetConfigIntoActiveX(bool lockChoice) {
    Trace(LogCategory::Functions, "TFrameRBU_Ultrax::SetConfigIntoActiveX");
    // The divider is looked up before anything is sent, so a pulse weight with no catalogue entry
    // leaves the device untouched.
    const int divider = SeekUltraxConfiguration(Qp, PulseWeight);
    if (divider == 0) return false;
    TOrvexClass& client = *AppVariables->OrvexClass;
    // The short-circuit stops at the first variable that cannot be set, before the area is
    // written.
    if (!client.SetRAMVariableValue(StandAloneDeviceSpecific, QStringLiteral("LF_VolumePulseValue"),
                                    VARIANT::I4(PulseWeight)) ||
        !client.SetRAMVariableValue(StandAloneDeviceSpecific, QStringLiteral("Flow_Fdiv"), VARIANT::I4(divider)) ||
        !client.SetRAMVariableValue(StandAloneDeviceSpecific, QStringLiteral("State_LockedState"),
                                    VARIANT::I4(lockChoice ? LOCKED : UNLOCKED)))
        return false;
    // Only WRITEAREA_OK counts as success; flash and reset are skipped otherwise.
    if (client.WriteArea(MEM_RAM, StandAloneDeviceSpecific, 1000) != WRITEAREA_OK) return false;
    // The flow meter keeps the area in its flash, then restarts.
    if (!client.StandAloneCommand(INTF_SA_WRITEALLFLASH, INTF_SA_NO_COMMAND_CODE, 0, true)) return false;
    // The reset counts as done only when the call succeeds and the flag it fills is non-zero.
    VARIANT_BOOL restarted = 0;
    return SUCCEEDED(AppVariables->GetActiveX()->INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0, &restarted)) &&
           restarted != 0;
}

int TFrameRBU_Ultrax::GetQp() { return Qp; }
QString TFrameRBU_Ultrax::GetSerialNumber() { return SerialNumber; }

// This device keeps nothing in the database, templates or stickers, so these steps report success
// and let the caller's sequence go on.
bool TFrameRBU_Ultrax::SetWrittenConfigIntoDatabase() { return true; }
bool TFrameRBU_Ultrax::SetTemplateConfigIntoDatabase() { return true; }
bool TFrameRBU_Ultrax::GetConfigFromTemplate() { return true; }
bool TFrameRBU_Ultrax::SetReadConfigIntoDatabase() { return true; }
bool TFrameRBU_Ultrax::ReplaceCodeSoftVariables(ILabelDocument* /*document*/) { return true; }

// The menu opens at the edit's button; its actions reach SetPulseWeight through the connections
// made in the constructor.
void TFrameRBU_Ultrax::editPWClickBtn() {
    uiUltrax->editPW->setFocus();
    ShowPopupAtButton(popPW, uiUltrax->editPW);
}
