/*
 * Shared steps of the tool buttons, each built from TOrvexClass calls and the application's
 * message boxes. FunctionActivated and LockProduct both work on the EEPROM "DeviceSpecific" area:
 * the area must be read into the client's image before a variable is read or set, and LockProduct
 * must set its variable before writing the area back. A failure at any step shows its message and
 * ends the sequence, returning false where the function has a result.
 */
#include "configuration_suite/shell/ProductTools.h"

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/MainFrameSplash.h"
#include "configuration_suite/shell/OrvexCalls.h"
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
    // A rule answering true means the product is refused; a button without a rule always passes.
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
        // Decimal only: "61440" (0xF000) parses and, with kTariffOff, is refused; "0xF000" does
        // not parse and counts as a communication error.
        frameConfig = text.trimmed().toULongLong(&isNumber, 10);
        if (!isNumber) Log(AdvLog, LogCategory::Errors, "Mbus_FrameConfig is not a number: " + text.toStdString());
    }
    // isNumber is still false when the area read failed, so both cases share this message; only
    // this path hides the wait form.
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

void ConfigurableError(TApplicationVariables* variables, int code) {
    switch (code) {
        case 1: variables->ErrorMessage(LoadStr(1075)); break;
        case 2: variables->ErrorMessage(LoadStr(14007) + QStringLiteral("\n") + LoadStr(14008)); break;
        case 3: variables->ErrorMessage(LoadStr(14153)); break;
        case 4: variables->ErrorMessage(LoadStr(14122)); break;
        // Code 0 and any unknown code show nothing.
        default: break;
    }
}

bool ConfirmLock(TApplicationVariables* variables) {
    return variables->HTMLMessageEx(LoadStr(14185) + QStringLiteral("\n") + LoadStr(1200), {mbYes, mbNo},
                                    LoadStr(1020), gtWarning, 0) == mrYes;
}

void LockRefused(TApplicationVariables* variables, int code) {
    // Code 2 is informational here: an already locked product is reported as locked, not as an
    // error.
    if (code == 2)
        variables->InfoMessage(LoadStr(14186));
    else
        ConfigurableError(variables, code);
}

void LockProduct(TApplicationVariables* variables, const QString& writeFailedText) {
    const QString area = QStringLiteral("DeviceSpecific");
    TOrvexClass& orvex = *variables->OrvexClass;
    Log(AdvLog, LogCategory::Processing, "Reading DeviceSpecific Area");
    if (orvex.ReadArea(MEM_EEPROM, area, 1000) != READSTATUS_OK) {
        variables->ErrorMessage(LoadStr(1075) + QStringLiteral("\n") + LoadStr(1076));
        return;
    }
    if (!orvex.SetEEPROMVariableValue(area, QStringLiteral("State_LockedState"), OleVariant::I4(LOCKED))) {
        variables->ErrorMessage(LoadStr(14010));
        return;
    }
    if (orvex.WriteArea(MEM_EEPROM, area, 1000) != WRITEAREA_OK) {
        variables->ErrorMessage(writeFailedText);
        return;
    }
    variables->ShowWait(LoadStr(14011), LoadStr(14019));
    // The wait form covers only the restart and is hidden before any outcome message is shown.
    const bool restarted = TOrvexCalls(variables).ManufacturerCommands(MANUF_RESTART_PRODUCT, 0);
    variables->HideWait();
    if (!restarted) {
        variables->ErrorMessage(LoadStr(14014) + QStringLiteral("\n") + LoadStr(14015));
        return;
    }
    variables->InfoMessage(LoadStr(14186));
}
