/*
 * Implements the scripted modem members. Each one takes the same mutex, answers from the script
 * and, except for the polled check, records its call as text; ModemCalls returns a copy of that
 * record under the same lock. Boolean results use -1 for true and 0 for false.
 */
#include "tests/suite/modem/rig/ScriptedModem.h"

#include "configuration_suite/shell/OrvexClass.h"

QStringList TScriptedModem::ModemCalls() const {
    std::lock_guard lock(modemMutex_);
    return calls_;
}

// Expects the caller to hold modemMutex_ already; it takes no lock of its own.
HRESULT TScriptedModem::Record(const QString& call) {
    calls_.append(call);
    return S_OK;
}

HRESULT TScriptedModem::put_MODEM_InitString(const BSTR& Value) {
    std::lock_guard lock(modemMutex_);
    return Record(QStringLiteral("MODEM_InitString ") + FromBstr(Value));
}

HRESULT TScriptedModem::CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) {
    std::lock_guard lock(modemMutex_);
    *Result = modem_.CreateListening && COMPort > 0 ? -1 : 0;
    return Record(QStringLiteral("CreateModemListeningConnection %1 %2").arg(Speed).arg(COMPort));
}

HRESULT TScriptedModem::StopModemListeningConnection(VARIANT_BOOL* Result) {
    std::lock_guard lock(modemMutex_);
    *Result = modem_.StopListening ? -1 : 0;
    return Record(QStringLiteral("StopModemListeningConnection"));
}

HRESULT TScriptedModem::TerminateModemConnection(TTerminateModemConnection* Result) {
    std::lock_guard lock(modemMutex_);
    *Result = modem_.Terminate;
    return Record(QStringLiteral("TerminateModemConnection"));
}

HRESULT TScriptedModem::ModemListen(VARIANT_BOOL* Result) {
    std::lock_guard lock(modemMutex_);
    *Result = modem_.Listen ? -1 : 0;
    // Each listen drops the current caller, so later polls must take a new one from the script's
    // count.
    callerUp_ = false;
    return Record(QStringLiteral("ModemListen"));
}

// Not recorded, because it is polled. While no caller is up, one is taken from Callers: with
// Callers = 2 the first poll answers 1 and leaves 1, and polls keep answering 1 until ModemListen
// clears it.
HRESULT TScriptedModem::IsModemListeningConnectionEstablished(int32_t* Result) {
    std::lock_guard lock(modemMutex_);
    if (!callerUp_ && modem_.Callers > 0) {
        --modem_.Callers;
        callerUp_ = true;
    }
    *Result = callerUp_ ? 1 : 0;
    return S_OK;
}

HRESULT TScriptedModem::ModemSendHangUpCommand(VARIANT_BOOL* Result) {
    std::lock_guard lock(modemMutex_);
    bool done = true;
    // Scripted answers are used up in order; once the queue is empty, every hang-up succeeds.
    if (!modem_.HangUps.empty()) {
        done = modem_.HangUps.front();
        modem_.HangUps.pop_front();
    }
    *Result = done ? -1 : 0;
    return Record(QStringLiteral("ModemSendHangUpCommand"));
}

HRESULT TScriptedModem::MBUS_SetDateTime(DATE, VARIANT_BOOL* Result) {
    std::lock_guard lock(modemMutex_);
    *Result = modem_.SetDateTime ? -1 : 0;
    return Record(QStringLiteral("MBUS_SetDateTime"));
}

HRESULT TScriptedModem::MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE, VARIANT_BOOL* Result) {
    std::lock_guard lock(modemMutex_);
    *Result = modem_.SetCallDate ? -1 : 0;
    return Record(QStringLiteral("MODEM_SetCallDate %1").arg(ModemActivation));
}
