#include "configuration_suite/shell/ProductTools.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/MainFrameSplash.h"
#include "configuration_suite/shell/StringTable.h"

bool DisconnectProduct(TApplicationVariables* variables, const char* trace) {
    Log(AdvLog, LogCategory::Functions, trace);
    if (!variables->OrvexClass->Disconnect()) {
        variables->PlainErrorMessage(QStringLiteral("Error"));
        return false;
    }
    variables->OpenWindows->OpenMainFrame(variables->OpenWindows->Frames.Splash, 0);
    return true;
}

bool GatePasses(TApplicationVariables* variables, const TProductGate& gate, const QString& button) {
    const auto rule = gate.find(button);
    if (rule == gate.end() || !rule->second(*variables->ConnectedProduct)) return true;
    variables->ErrorMessage(LoadStr(1217));
    return false;
}

bool FunctionActivated(TApplicationVariables* variables, uint64_t offMask, int offMessage) {
    const QString area = QStringLiteral("DeviceSpecific");
    bool isNumber = false;
    uint64_t frameConfig = 0;
    if (variables->OrvexClass->ReadArea(MEM_EEPROM, area, 0) == READSTATUS_OK) {
        const QString text =
            variables->OrvexClass->GetVariableValueAsString(MEM_EEPROM, area, QStringLiteral("Mbus_FrameConfig"));
        frameConfig = text.trimmed().toULongLong(&isNumber, 10);
        if (!isNumber) Log(AdvLog, LogCategory::Errors, "Mbus_FrameConfig is not a number: " + text.toStdString());
    }
    if (!isNumber) {
        variables->HideWait();
        variables->ErrorMessage(LoadStr(1075) + QStringLiteral("\n") + LoadStr(1076));
        return false;
    }
    if ((frameConfig & offMask) != 0) {
        variables->ErrorMessage(LoadStr(offMessage));
        return false;
    }
    return true;
}
