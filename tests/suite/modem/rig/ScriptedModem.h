#pragma once
// The scripted control with the modem members the incoming-call window and
// its worker use: each answers from its script and is recorded as text
// ("ModemListen"); a caller is presented as often as the script says.
#include <deque>

#include "tests/suite/common/ScriptedOrvexX.h"

class TScriptedModem : public TScriptedOrvexX {
public:
    struct TModemScript {
        bool CreateListening = true;
        bool Listen = true;
        int Callers = 0;  // the waits for a call that find one
        // Answers of ModemSendHangUpCommand in turn; true when none is left.
        std::deque<bool> HangUps;
        bool StopListening = true;
        TTerminateModemConnection Terminate = TERMINATEMODEM_OK;
        bool SetDateTime = true;
        bool SetCallDate = true;
    };

    TModemScript& ModemScript() { return modem_; }
    QStringList ModemCalls() const;

    HRESULT put_MODEM_InitString(const BSTR& Value) override;
    HRESULT CreateModemListeningConnection(int32_t Speed, int32_t COMPort, VARIANT_BOOL* Result) override;
    HRESULT StopModemListeningConnection(VARIANT_BOOL* Result) override;
    HRESULT TerminateModemConnection(TTerminateModemConnection* Result) override;
    HRESULT ModemListen(VARIANT_BOOL* Result) override;
    HRESULT IsModemListeningConnectionEstablished(int32_t* Result) override;
    HRESULT ModemSendHangUpCommand(VARIANT_BOOL* Result) override;
    HRESULT MBUS_SetDateTime(DATE DateTime, VARIANT_BOOL* Result) override;
    HRESULT MODEM_SetCallDate(TModemCallActivation ModemActivation, DATE CallDate, VARIANT_BOOL* Result) override;

private:
    HRESULT Record(const QString& call);

    mutable std::mutex modemMutex_;
    TModemScript modem_;
    QStringList calls_;
    bool callerUp_ = false;
};
