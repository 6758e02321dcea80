#pragma once
// The AT modem driver: dials a meter's modem, prepares the modem to answer a
// call and waits for its carrier, hangs up. It talks to the modem only through
// the serial layer's SendHex and ReceiveModemAnswer.
#include <functional>
#include <string>

class TVariables;
class TBlvMBus_CommLayer;

// Results of Dial.
constexpr int DIAL_COMPORT_ERROR = 0;
constexpr int DIAL_TIMEOUT_CONFIGURATION_ERROR = 1;
constexpr int DIAL_NO_MODEM_DETECTED = 2;
constexpr int DIAL_CONNECTION_FAILED = 3;
constexpr int DIAL_CONNECTED = 4;
constexpr int DIAL_MODEM_CONFIGURATION_FAILED = 5;

// Results of ModemListenInit and ModemListenLoop.
constexpr int MODEM_LISTEN_CANCELLED = 0;
constexpr int MODEM_LISTEN_COMPORT_ERROR = 1;
constexpr int MODEM_LISTEN_TIMEOUT_CONFIGURATION_ERROR = 2;
constexpr int MODEM_LISTEN_NO_MODEM = 3;
constexpr int MODEM_LISTEN_CONNECTED = 4;
constexpr int MODEM_LISTEN_READY = 5;
constexpr int MODEM_LISTEN_INIT_FAILED = 6;

// Results of HangUp.
constexpr int RESULT_FAILED = 0;
constexpr int RESULT_SUCCESS = 1;

class TBlvMBus_ModemTapi {
public:
    // Receives the trace-monitor reports of a dial ("34" to "38").
    using TMonitorSink = std::function<void(const std::string&)>;

    TBlvMBus_ModemTapi(TVariables* variables, TBlvMBus_CommLayer* commLayer);
    TBlvMBus_ModemTapi(const TBlvMBus_ModemTapi&) = delete;
    TBlvMBus_ModemTapi& operator=(const TBlvMBus_ModemTapi&) = delete;

    // The trace monitor; none until set.
    void SetMonitorSink(TMonitorSink sink);

    // Dials s_DialCommand + s_PhoneNumber; a DIAL code.
    int Dial();
    // Opens the port, raises DTR and checks and initialises the modem; a MODEM_LISTEN code.
    int ModemListenInit();
    // Waits for the carrier of a call: MODEM_LISTEN_CONNECTED or MODEM_LISTEN_CANCELLED.
    int ModemListenLoop();
    // Back to command mode and hang up: RESULT_SUCCESS once the modem confirmed
    // it and the carrier is gone, else RESULT_FAILED. Without closePort a port
    // closed under the call is opened again first, and stays open.
    int HangUp(bool closePort);

    // Sends a command (with a carriage return unless it is the escape string)
    // and returns everything the modem sent until the line fell silent or,
    // with untilResult, until a line "OK", "ERROR", 0 or 4 ended.
    std::string SendModemCommand(const std::string& command, bool untilResult = false);
    // True when the init string is empty or the modem accepted it.
    bool CheckInitString();

private:
    // Closes the port after a cancel seen while preparing to answer.
    int ListenCancelled();
    // Opens the port again as ModemListenInit leaves it.
    bool ReopenPort();
    // False when the carrier stays up for two seconds.
    bool CarrierDropped();
    void SendMonitorTrace(const std::string& text);

    TVariables* _Variables;
    TBlvMBus_CommLayer* _CommLayer;
    TMonitorSink _MonitorSink;
};
