/*
 * Drives an AT modem through the serial layer. Each command goes out as hex through SendHex; the
 * answer is read back from the shared s_ReceivedFrameHex after ReceiveModemAnswer, then decoded
 * and split into trimmed lines by the helpers in the anonymous namespace. Dial and ModemListenInit
 * both open and configure the port and check the modem with AT and the init string; Dial then
 * dials and waits for a CONNECT, while ModemListenLoop polls the carrier after ModemListenInit.
 * Any failure after the port has opened closes it before the code is returned. The TVariables
 * flags s_ModemConnected and s_ListenConnected carry the call state, which HangUp clears.
 */
#include "mbus/ModemTapi.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"

namespace {

// The wait between the escape string and the hang-up command.
constexpr int kEscapePauseMs = 1000;
// The pause after CONNECT before the first frame goes through the modem.
constexpr int kAfterConnectMs = 500;
// The period at which the carrier is looked at while waiting for a call.
constexpr int kCarrierPollMs = 100;
// How long the carrier may take to drop after the modem confirmed a hang-up.
constexpr int kCarrierDropMs = 2000;

// Strips only spaces and tabs, never CR or LF, so callers must split lines first; an all-blank
// text gives an empty string, e.g. " OK\t" gives "OK" and " \t" gives "".
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The non-empty lines of a modem answer after the echo of `command` (none
// expected when it is empty), blanks trimmed.
std::vector<std::string> AnswerLines(const std::string& answer, const std::string& command) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The loop also runs when start equals the size, so a last line with no CR or LF is still
    // taken; a CR LF pair yields an empty piece that is dropped. Example: "AT\r\r\nOK\r\n" gives
    // "AT" and "OK", and the echo check then leaves "OK".
    while (start <= answer.size()) {
        const size_t end = std::min(answer.find_first_of("\r\n", start), answer.size());
        std::string line = Trimmed(answer.substr(start, end - start));
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    // Only the first kept line is compared with the echo, so an echo that arrives after other text
    // stays in the result; an empty command skips the check, as Dial's second read needs.
    if (!lines.empty() && !command.empty() && lines.front() == Trimmed(command)) lines.erase(lines.begin());
    return lines;
}

// "OK" in words or 0 in digits.
bool IsSuccess(const std::vector<std::string>& lines) {
    // Any line counts, not only the last, so a "0" anywhere in a numeric-mode answer reads as
    // success.
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line == "OK" || line == "0"; });
}

// The text ends with a line that closes a command: "OK" or "ERROR" in words,
// 0 or 4 in digits.
bool EndsWithResult(const std::string& text, const std::string& command) {
    // A result line is judged only once its CR or LF has arrived, so a line that is still arriving
    // is not taken as the end of the answer.
    if (text.empty() || (text.back() != '\r' && text.back() != '\n')) return false;
    const std::vector<std::string> lines = AnswerLines(text, command);
    if (lines.empty()) return false;
    const std::string& last = lines.back();
    return last == "OK" || last == "ERROR" || last == "0" || last == "4";
}

// "CONNECT" with or without the speed in words; 1 (or a code of the 1x
// CONNECT family) in digits.
bool IsConnect(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // rfind at position 0 is a prefix test, so "CONNECT 9600" matches; front() needs a
        // non-empty line, which AnswerLines guarantees by dropping empty ones.
        return line.rfind("CONNECT", 0) == 0 || line.front() == '1';
    });
}

}  // namespace

TBlvMBus_ModemTapi::TBlvMBus_ModemTapi(TVariables* variables, TBlvMBus_CommLayer* commLayer)
    : _Variables(variables), _CommLayer(commLayer) {}

void TBlvMBus_ModemTapi::SetMonitorSink(TMonitorSink sink) { _MonitorSink = std::move(sink); }

// Does nothing until SetMonitorSink has been given a sink.
void TBlvMBus_ModemTapi::SendMonitorTrace(const std::string& text) {
    if (_MonitorSink) _MonitorSink(text);
}

std::string TBlvMBus_ModemTapi::SendModemCommand(const std::string& command, bool untilResult) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "SendModemCommand, Command=" + command);
    std::string hex = BytesToHex(command);
    // Every other command gets the carriage return 0D as its terminator; the escape string goes
    // out exactly as configured.
    if (command != _Variables->s_CommandModeCommand) hex += "0D";
    _CommLayer->SendHex(hex);
    // With untilResult, reading stops at the first OK, ERROR, 0 or 4 line that ends the text;
    // otherwise ReceiveModemAnswer's own end of answer applies.
    if (untilResult)
        _CommLayer->ReceiveModemAnswer([&command](const std::string& text) { return EndsWithResult(text, command); });
    else
        _CommLayer->ReceiveModemAnswer();
    // The answer is whatever ReceiveModemAnswer left in the shared s_ReceivedFrameHex, decoded
    // back from hex.
    const std::string answer = HexToBytes(_Variables->s_ReceivedFrameHex);
    Log(logger, LogCategory::Functions, "--> SendModemCommand returns " + answer);
    return answer;
}

bool TBlvMBus_ModemTapi::CheckInitString() {
    const std::string init = _Variables->s_InitString;
    // An empty init string counts as accepted and nothing is sent.
    if (init.empty()) return true;
    return IsSuccess(AnswerLines(SendModemCommand(init), init));
}

int TBlvMBus_ModemTapi::Dial() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "Dial");
    Log(logger, LogCategory::Tapi, "Opening port");
    // The port did not open, so there is nothing to close; every later failure closes it.
    if (_CommLayer->OpenPort() != OPENPORT_SUCCESS) return DIAL_COMPORT_ERROR;
    Log(logger, LogCategory::Tapi, "Configuring port");
    if (_CommLayer->ConfigurePort() != CONFIGUREPORT_SUCCESS) {
        _CommLayer->ClosePort();
        return DIAL_COMPORT_ERROR;
    }
    Log(logger, LogCategory::Tapi, "Configuring timeouts");
    if (!_CommLayer->ConfigureModemTimeouts()) {
        _CommLayer->ClosePort();
        return DIAL_TIMEOUT_CONFIGURATION_ERROR;
    }

    SendMonitorTrace("35");
    Log(logger, LogCategory::Tapi, "Testing if modem is here with AT frame");
    if (!IsSuccess(AnswerLines(SendModemCommand("AT"), "AT"))) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Functions, "Dial returns DIAL_NO_MODEM_DETECTED");
        return DIAL_NO_MODEM_DETECTED;
    }
    Log(logger, LogCategory::Tapi, "Modem is here, going on with dialing");
    Log(logger, LogCategory::Tapi, "Sending init commands to modem");
    if (!CheckInitString()) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Functions, "Dial returns DIAL_MODEM_CONFIGURATION_FAILED");
        return DIAL_MODEM_CONFIGURATION_FAILED;
    }

    Log(logger, LogCategory::Tapi, "Modem is here, going on with dialing");
    SendMonitorTrace("34");
    const std::string dialCommand = _Variables->s_DialCommand + _Variables->s_PhoneNumber;
    // A quick modem may answer within the echo's answer already.
    std::vector<std::string> result = AnswerLines(SendModemCommand(dialCommand), dialCommand);
    SendMonitorTrace("36");
    // Only the echo came back, so this waits for the real dial result: it keeps receiving until
    // some text arrives or s_ConnectTimeout seconds pass (e.g. 60 gives up after about a minute).
    // The first text that arrives is parsed with no echo to strip, so "NO CARRIER" ends the wait
    // as a failed connection.
    if (result.empty()) {
        const auto start = platform::steadyNow();
        const auto limit = std::chrono::seconds(_Variables->s_ConnectTimeout);
        do {
            _CommLayer->ReceiveModemAnswer();
        } while (_Variables->s_ReceivedFrameHex.empty() && platform::steadyNow() - start < limit);
        result = AnswerLines(HexToBytes(_Variables->s_ReceivedFrameHex), "");
    }
    // Both logs show the last receive only, not the echo read by SendModemCommand when the result
    // came early.
    LogValue(logger, LogCategory::Tapi, "Dial result hexa", _Variables->s_ReceivedFrameHex);
    LogValue(logger, LogCategory::Tapi, "Dial result ascii", HexToBytes(_Variables->s_ReceivedFrameHex));

    // On a connect the port stays open and s_ModemConnected is set for the frames that follow.
    if (IsConnect(result)) {
        _Variables->s_ModemConnected = true;
        SendMonitorTrace("37");
        Log(logger, LogCategory::Functions, "Dial returns DIAL_CONNECTED");
        platform::sleepMs(kAfterConnectMs);
        return DIAL_CONNECTED;
    }
    _CommLayer->ClosePort();
    SendMonitorTrace("38");
    Log(logger, LogCategory::Functions, "Dial returns DIAL_CONNECTION_FAILED");
    return DIAL_CONNECTION_FAILED;
}

int TBlvMBus_ModemTapi::ListenCancelled() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Processing, "Cancel detected");
    _CommLayer->ClosePort();
    Log(logger, LogCategory::Functions, "ModemListen returns MODEM_LISTEN_CANCELLED");
    return MODEM_LISTEN_CANCELLED;
}

// A cancel is checked after every step, so a cancel during preparation closes the port and returns
// MODEM_LISTEN_CANCELLED instead of going on to the next step.
int TBlvMBus_ModemTapi::ModemListenInit() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "TBlvMBus_ModemTapi::ModemListenInit");
    Log(logger, LogCategory::Processing, "calling _CommLayer->OpenPort()");
    if (_CommLayer->OpenPort() != OPENPORT_SUCCESS) {
        Log(logger, LogCategory::Functions, "ModemListen returns MODEM_LISTEN_COMPORT_ERROR");
        return MODEM_LISTEN_COMPORT_ERROR;
    }
    Log(logger, LogCategory::Tapi, "Port opened");
    if (_Variables->CancelInProgress) return ListenCancelled();

    Log(logger, LogCategory::Processing, "calling _CommLayer->ConfigurePort()");
    if (_CommLayer->ConfigurePort() != CONFIGUREPORT_SUCCESS) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Functions, "ModemListen returns MODEM_LISTEN_COMPORT_ERROR, configureport error");
        return MODEM_LISTEN_COMPORT_ERROR;
    }
    Log(logger, LogCategory::Tapi, "Port configured");
    if (_Variables->CancelInProgress) return ListenCancelled();

    Log(logger, LogCategory::Processing, "calling _CommLayer->ModifyDTRState()");
    // DTR must be raised before the modem is spoken to; ReopenPort repeats the same sequence of
    // steps.
    if (!_CommLayer->ModifyDTRState(true)) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Functions, "ModemListen returns MODEM_LISTEN_COMPORT_ERROR, DTR set error");
        return MODEM_LISTEN_COMPORT_ERROR;
    }
    if (_Variables->CancelInProgress) return ListenCancelled();

    Log(logger, LogCategory::Processing, "calling _CommLayer->ConfigureModemTimeouts()");
    if (!_CommLayer->ConfigureModemTimeouts()) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Functions, "ModemListen returns MODEM_LISTEN_TIMEOUT_CONFIGURATION_ERROR");
        return MODEM_LISTEN_TIMEOUT_CONFIGURATION_ERROR;
    }
    Log(logger, LogCategory::Tapi, "Timeouts configured");
    if (_Variables->CancelInProgress) return ListenCancelled();

    Log(logger, LogCategory::Processing, "test presence of modem");
    if (!IsSuccess(AnswerLines(SendModemCommand("AT"), "AT"))) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Tapi, "No modem found");
        return MODEM_LISTEN_NO_MODEM;
    }
    if (_Variables->CancelInProgress) {
        Log(logger, LogCategory::Processing, "Cancel detected");
        _CommLayer->ClosePort();
        return MODEM_LISTEN_CANCELLED;
    }
    // Runs only after the AT test and the cancel check have passed.
    if (!CheckInitString()) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Tapi, "Modem init failed");
        return MODEM_LISTEN_INIT_FAILED;
    }
    Log(logger, LogCategory::Tapi, "ModemListen returns MODEM_LISTEN_READY");
    Log(logger, LogCategory::Functions, "--> ModemListen returns MODEM_LISTEN_READY");
    return MODEM_LISTEN_READY;
}

int TBlvMBus_ModemTapi::ModemListenLoop() {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "TBlvMBus_ModemTapi::ModemListenLoop");
    Log(logger, LogCategory::Tapi, "Waiting for DCD");
    // Cleared before waiting, so no reader sees a call as connected while this loop is still
    // looking for the carrier.
    _Variables->s_ListenConnected = false;
    bool carrier = false;
    // Cancel is checked before each 100 ms sleep, so it is noticed within about one poll period;
    // there is no time limit on the wait.
    while (!carrier && !_Variables->CancelInProgress) {
        platform::sleepMs(kCarrierPollMs);
        carrier = (_CommLayer->GetSerialInputsState() & platform::kModemCarrier) != 0;
    }
    // A cancel wins over a carrier seen at the same time.
    if (_Variables->CancelInProgress) {
        _CommLayer->ClosePort();
        Log(logger, LogCategory::Tapi, "CancelInProgress detected, returning MODEM_LISTEN_CANCELLED");
        return MODEM_LISTEN_CANCELLED;
    }
    // A new call: nothing owed on the line before it comes on this one.
    _CommLayer->ForgetLateAnswers();
    // Both flags are set only after the carrier was seen and no cancel was pending.
    _Variables->s_ListenConnected = true;
    _Variables->s_ModemConnected = true;
    Log(logger, LogCategory::Functions, "--> TBlvMBus_ModemTapi::ModemListenLoop returns MODEM_LISTEN_CONNECTED");
    return MODEM_LISTEN_CONNECTED;
}

int TBlvMBus_ModemTapi::HangUp(bool closePort) {
    TAdvLogging* logger = _Variables->s_Logger;
    Log(logger, LogCategory::Functions, "HangUp");
    // A failed identification closed the port under a call that is still up.
    if (!closePort && !_CommLayer->IsPortOpen() && !ReopenPort())
        Log(logger, LogCategory::Tapi, "HangUp, the port could not be opened again");
    // Both answers end on their result line: the modem sends nothing after it.
    SendModemCommand(_Variables->s_CommandModeCommand, true);
    platform::sleepMs(kEscapePauseMs);
    const std::string hangupCommand = _Variables->s_HangupCommand;
    // The hang-up counts as accepted only if its answer holds OK or 0; the answer to the escape
    // string is not checked.
    const bool accepted = IsSuccess(AnswerLines(SendModemCommand(hangupCommand, true), hangupCommand));
    // Hung up only once the carrier is gone too.
    const bool hungUp = accepted && CarrierDropped();
    // Without closePort the port stays open, including a port that ReopenPort has just opened.
    if (closePort) _CommLayer->ClosePort();
    // Answers owed by the call's meter end with the call.
    _CommLayer->ForgetLateAnswers();
    _Variables->s_ModemConnected = false;
    // The caller is no longer waiting to be served: the next wait for a call
    // must not see it again before its loop has started.
    _Variables->s_ListenConnected = false;
    // The connection flags are cleared whatever the result, so RESULT_FAILED only reports that the
    // modem or the carrier did not confirm the hang-up.
    if (hungUp) {
        Log(logger, LogCategory::Functions, "HangUp returns RESULT_SUCCESS");
        return RESULT_SUCCESS;
    }
    Log(logger, LogCategory::Functions, "HangUp returns RESULT_FAILED");
    return RESULT_FAILED;
}

// Stops at the first step that fails and returns false, leaving the port as that step left it.
bool TBlvMBus_ModemTapi::ReopenPort() {
    return _CommLayer->OpenPort() == OPENPORT_SUCCESS && _CommLayer->ConfigurePort() == CONFIGUREPORT_SUCCESS &&
           _CommLayer->ModifyDTRState(true) && _CommLayer->ConfigureModemTimeouts();
}

// Returns true at once when the carrier is already down. With the carrier up throughout, it polls
// about every 100 ms and returns false once 2000 ms have passed, after roughly 20 polls.
bool TBlvMBus_ModemTapi::CarrierDropped() {
    const auto start = platform::steadyNow();
    while ((_CommLayer->GetSerialInputsState() & platform::kModemCarrier) != 0) {
        if (platform::steadyNow() - start >= std::chrono::milliseconds(kCarrierDropMs)) return false;
        platform::sleepMs(kCarrierPollMs);
    }
    return true;
}
