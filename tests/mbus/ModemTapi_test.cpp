/*
 * Tests TBlvMBus_ModemTapi dialling, waiting for calls and hanging up against a simulated modem on
 * a simulated serial line, under a manual clock. Bench wires one TVariables into a comm layer and
 * the driver, collects the driver's monitor traces, and optionally starts a SimModem, which may
 * forward data-mode bytes to a SimMeter. LogCapture points vars.s_Logger at a logger writing into
 * a temporary folder, so the tests can check the driver's debug log in order. Fault tests instead
 * use a scripted serial line whose open, settings, DTR or time-out calls can be made to fail.
 */
#include "mbus/ModemTapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialDevice.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/SimulatedLine.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimModem.h"

namespace {

using std::chrono::seconds;

// The same port number goes into s_COMPort and into the simulated serial device, so the comm
// layer's open reaches the simulated line.
constexpr int kPort = 4;
const std::string kNumber = "0123456";

// The driver on a simulated line, with a simulated modem unless there is none.
struct Bench {
    // With std::nullopt no modem is started and the line stays silent. A meter, when given,
    // answers the frames the modem passes on once a call is up. The monitor sink records every
    // trace code the driver emits.
    explicit Bench(std::optional<sim::ModemConfig> config = sim::ModemConfig{}, sim::SimMeter* meter = nullptr) {
        vars.s_COMPort = kPort;
        vars.s_Baudrate = 9600;
        vars.s_Parity = 0;  // a pseudo-terminal takes no parity bit
        vars.s_PhoneNumber = kNumber;
        driver.SetMonitorSink([this](const std::string& text) { traces.push_back(text); });
        if (config) {
            // The modem is declared after the serial line, so it is destroyed before that line
            // goes away.
            modem.emplace(serial.line(), *config, meter);
            modem->start();
        }
    }
    ovtest::SimulatedLine& line() { return serial.line(); }
    // The port counts as open exactly while the comm layer holds a handle in s_PortHandle.
    bool portOpen() const { return vars.s_PortHandle != nullptr; }
    // Without a modem there is nothing to record, so the expected command list is empty.
    std::vector<std::string> commands() const { return modem ? modem->commands() : std::vector<std::string>{}; }

    ovtest::ScopedSimulatedSerial serial{kPort};
    TVariables vars;
    TBlvMBus_CommLayer comm{&vars};
    TBlvMBus_ModemTapi driver{&vars, &comm};
    std::vector<std::string> traces;
    std::optional<sim::SimModem> modem;
};

// A non-verbal modem answers with digit result codes instead of words, which the "digits" cases
// rely on.
sim::ModemConfig numeric() {
    sim::ModemConfig config;
    config.verbal = false;
    return config;
}

// Writes the debug log of one scope into a fresh folder.
class LogCapture {
public:
    // Debug must be set in the registry before Init for the logger to write anything. The log goes
    // to modem.log in this capture's own folder.
    explicit LogCapture(TVariables& vars) : vars_(vars) {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        registry.openKey(kKey, true);
        registry.writeInteger("Debug", 1);
        registry.writeInteger("AutomaticHorodate", 0);
        logger_.Init(platform::RegistryRoot::CurrentUser, kKey, dir_.slashed(), "modem");
        vars_.s_Logger = &logger_;
    }
    // Detaching the logger first keeps the driver from reaching it after this object ends. dir_ is
    // declared before logger_, so the logger is destroyed first.
    ~LogCapture() {
        vars_.s_Logger = nullptr;
        platform::Registry(platform::RegistryRoot::CurrentUser).deleteKey(kKey);
    }
    // Stopping flushes the log before it is read and ends the capture. Call this once, after the
    // steps to be checked; later driver steps are not logged.
    std::string text() {
        logger_.Stop();
        vars_.s_Logger = nullptr;
        return dir_.read("modem.log");
    }

private:
    static constexpr const char* kKey = "Software\\Belvion\\ModemTapiTest";
    TVariables& vars_;
    ovtest::TempFolder dir_{"ovis-modemlog-"};
    TAdvLogging logger_;
};

// Each expected message is matched with its " - " prefix and CRLF, and each search starts one
// character past the previous match. So "Modem is here, going on with dialing", expected twice in
// DialLogsEachStep, must really appear twice in that order.
void expectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const size_t found = log.find(" - " + line + "\r\n", at);
        ASSERT_NE(found, std::string::npos);
        at = found + 1;
    }
}

// Restarting at at + 1 counts overlapping matches as well.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ModemTapiTest : public ::testing::Test {
protected:
    // platform::steadyNow() reads this scoped manual clock, so elapsed-time checks measure it, and
    // clock.advance() stands for pauses between the user's steps.
    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
};

TEST_F(ModemTapiTest, DialOutcomes) {
    // The helper copies a config, applies one change to the copy and returns it, so each case
    // reads as default-plus-difference.
    auto with = [](sim::ModemConfig config, auto change) {
        change(config);
        return config;
    };
    using sim::DialOutcome;
    using Config = sim::ModemConfig;
    struct Case {
        const char* name;
        std::optional<Config> modem;
        std::string init;
        int connectTimeout;
        int expected;
        std::vector<std::string> commands;
    };
    // With no s_DialCommand set, the expected dial line is "ATD" followed by the number. Each
    // command list is what the modem received: the "AT" probe, the init string only when one is
    // set, then the dial.
    const std::string dial = "ATD" + kNumber;
    // "Digits" cases check that digits in an echoed command ("1" in the number, "1" and "0" in
    // "AT+ZZ=10") are never taken as a result code. The late-CONNECT case answers after 30 000 ms
    // against a 20 s connect time-out, so it fails.
    const Case cases[] = {
        {"words: CONNECT 9600", Config{}, "", 60, DIAL_CONNECTED, {"AT", dial}},
        {"words: CONNECT alone", with(Config{}, [](Config& c) { c.connectSpeed = 0; }), "", 60, DIAL_CONNECTED,
         {"AT", dial}},
        {"digits: 1", numeric(), "", 60, DIAL_CONNECTED, {"AT", dial}},
        {"no echo", with(Config{}, [](Config& c) { c.echo = false; }), "", 60, DIAL_CONNECTED, {"AT", dial}},
        {"init string accepted", Config{}, "ATE1V1S0=0", 60, DIAL_CONNECTED, {"AT", "ATE1V1S0=0", dial}},
        {"init string switching to digits", Config{}, "ATV0", 60, DIAL_CONNECTED, {"AT", "ATV0", dial}},
        {"quick CONNECT within the echo's answer", with(Config{}, [](Config& c) { c.dialDelayMs = 1500; }), "", 60,
         DIAL_CONNECTED, {"AT", dial}},
        {"words: NO CARRIER", with(Config{}, [](Config& c) { c.dialOutcome = DialOutcome::NoCarrier; }), "", 60,
         DIAL_CONNECTION_FAILED, {"AT", dial}},
        {"words: BUSY", with(Config{}, [](Config& c) { c.dialOutcome = DialOutcome::Busy; }), "", 60,
         DIAL_CONNECTION_FAILED, {"AT", dial}},
        {"digits: 3, the 1 of the echo is no answer",
         with(numeric(), [](Config& c) { c.dialOutcome = DialOutcome::NoCarrier; }), "", 60,
         DIAL_CONNECTION_FAILED, {"AT", dial}},
        {"digits: quick 3 within the echo's answer", with(numeric(), [](Config& c) {
             c.dialOutcome = DialOutcome::NoCarrier;
             c.dialDelayMs = 1500;
         }), "", 60, DIAL_CONNECTION_FAILED, {"AT", dial}},
        {"silence after the dial", with(Config{}, [](Config& c) { c.dialOutcome = DialOutcome::Silence; }), "", 60,
         DIAL_CONNECTION_FAILED, {"AT", dial}},
        {"CONNECT after the connect time-out", with(Config{}, [](Config& c) { c.dialDelayMs = 30000; }), "", 20,
         DIAL_CONNECTION_FAILED, {"AT", dial}},
        {"no modem on the line", std::nullopt, "", 60, DIAL_NO_MODEM_DETECTED, {}},
        {"init string refused: the digits of its echo are no answer", Config{}, "AT+ZZ=10", 60,
         DIAL_MODEM_CONFIGURATION_FAILED, {"AT", "AT+ZZ=10"}},
        {"digits: init string refused", numeric(), "AT+ZZ=10", 60, DIAL_MODEM_CONFIGURATION_FAILED,
         {"AT", "AT+ZZ=10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bench per case means no port, flag or modem state leaks between cases.
        Bench bench(c.modem);
        bench.vars.s_InitString = c.init;
        bench.vars.s_ConnectTimeout = c.connectTimeout;
        const auto start = platform::steadyNow();
        const int result = bench.driver.Dial();
        EXPECT_EQ(result, c.expected);
        const bool connected = c.expected == DIAL_CONNECTED;
        EXPECT_EQ(bench.portOpen(), connected);
        EXPECT_EQ(bench.vars.s_ModemConnected, connected);
        EXPECT_EQ(bench.line().carrier(), connected);
        EXPECT_EQ(bench.commands(), c.commands);
        // Every dial traces "35". Dials that reach the dial step add "34" and "36", then "37" when
        // connected or "38" when the connection failed; earlier failures trace nothing more.
        std::vector<std::string> traces = {"35"};
        if (c.expected == DIAL_CONNECTED) traces = {"35", "34", "36", "37"};
        if (c.expected == DIAL_CONNECTION_FAILED) traces = {"35", "34", "36", "38"};
        EXPECT_EQ(bench.traces, traces);
        // Busy and no-carrier answers end the wait early. Only silence and the late CONNECT must
        // have taken the full connect time-out. Each connection-failed case has a modem, so
        // dereferencing c.modem is fine here.
        if (c.expected == DIAL_CONNECTION_FAILED && c.modem->dialOutcome != DialOutcome::Busy &&
            c.modem->dialOutcome != DialOutcome::NoCarrier) {
            // Nothing came: the whole connect time-out was waited for.
            EXPECT_GE(platform::steadyNow() - start, seconds(c.connectTimeout));
        }
    }
}

// dialled() holds what follows "ATD", so the tone letter of the dial command and the comma of the
// number reach the modem unchanged.
TEST_F(ModemTapiTest, DialSendsTheDialCommandAndNumberAsSet) {
    Bench bench;
    bench.vars.s_DialCommand = "ATDT";
    bench.vars.s_PhoneNumber = "0,0049301234";
    EXPECT_EQ(bench.driver.Dial(), DIAL_CONNECTED);
    EXPECT_EQ(bench.modem->dialled(), std::vector<std::string>{"T0,0049301234"});
}

TEST_F(ModemTapiTest, DialLogsEachStep) {
    // A numeric modem makes the logged answers digit codes ("0" after AT, "1" after the dial). The
    // dialling message is logged once after the probe and again after the init step, even with an
    // empty init string.
    Bench bench(numeric());
    std::string log;
    {
        LogCapture capture(bench.vars);
        ASSERT_EQ(bench.driver.Dial(), DIAL_CONNECTED);
        log = capture.text();
    }
    expectInOrder(log, {
        "Functions - Dial",
        "TAPI - Opening port",
        "Functions - --> OpenPort returns OPENPORT_SUCCESS",
        "TAPI - Configuring port",
        "TAPI - Configuring timeouts",
        "Functions - --> TBlvMBus_CommLayer::ConfigureModemTimeouts returns true",
        "TAPI - Testing if modem is here with AT frame",
        "Functions - SendModemCommand, Command=AT",
        "Functions - --> SendModemCommand returns AT\r0\r",
        "TAPI - Modem is here, going on with dialing",
        "TAPI - Sending init commands to modem",
        "TAPI - Modem is here, going on with dialing",
        "Functions - SendModemCommand, Command=ATD0123456",
        "TAPI - Dial result hexa = 310D",
        "TAPI - Dial result ascii = 1\r",
        "Functions - Dial returns DIAL_CONNECTED",
    });
}

// Every fault must leave the port closed after Dial and after ModemListenInit, and
// s_ModemConnected false. Running both calls on one driver also checks that the second starts from
// the closed port the first left.
TEST_F(ModemTapiTest, PortFaultsCloseThePort) {
    // A driver that refuses the long read time-outs of a modem.
    class ShortTimeoutsDevice : public ovtest::ScriptedSerialDevice {
    public:
        using ScriptedSerialDevice::ScriptedSerialDevice;
        // Time-outs of 3000 ms or more are refused, which only the modem time-out step asks for,
        // so opening and port settings still succeed.
        bool setReadTimeout(int ms) override { return ms < 3000 && ScriptedSerialDevice::setReadTimeout(ms); }
    };
    enum class Fault { OpenRefused, SettingsRefused, LongTimeoutsRefused, DtrRefused };
    struct Case {
        const char* name;
        Fault fault;
        int dial;
        int listen;
    };
    const Case cases[] = {
        {"open refused", Fault::OpenRefused, DIAL_COMPORT_ERROR, MODEM_LISTEN_COMPORT_ERROR},
        {"settings refused", Fault::SettingsRefused, DIAL_COMPORT_ERROR, MODEM_LISTEN_COMPORT_ERROR},
        {"modem time-outs refused", Fault::LongTimeoutsRefused, DIAL_TIMEOUT_CONFIGURATION_ERROR,
         MODEM_LISTEN_TIMEOUT_CONFIGURATION_ERROR},
        // Dialling does not touch DTR; the silent line has no modem.
        {"DTR refused", Fault::DtrRefused, DIAL_NO_MODEM_DETECTED, MODEM_LISTEN_COMPORT_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ovtest::ScopedScriptedSerial serial;
        ovtest::ScriptedSerialLine& line = serial.line();
        if (c.fault == Fault::LongTimeoutsRefused) {
            auto shared = serial.sharedLine();
            // Installing the factory makes the next port open create the refusing device over the
            // same shared line, so the line's state is still visible to the test.
            platform::setSerialDeviceFactory([shared] { return std::make_unique<ShortTimeoutsDevice>(shared); });
        }
        line.setOpenFails(c.fault == Fault::OpenRefused);
        line.setSettingsFail(c.fault == Fault::SettingsRefused);
        if (c.fault == Fault::DtrRefused) line.setLineSignalResult(platform::LineSignal::Failed);
        TVariables vars;
        vars.s_COMPort = kPort;
        TBlvMBus_CommLayer comm(&vars);
        TBlvMBus_ModemTapi driver(&vars, &comm);
        EXPECT_EQ(driver.Dial(), c.dial);
        EXPECT_FALSE(line.isOpen());
        EXPECT_EQ(driver.ModemListenInit(), c.listen);
        EXPECT_FALSE(line.isOpen());
        EXPECT_FALSE(vars.s_ModemConnected);
    }
}

TEST_F(ModemTapiTest, ListenInitWithAPortThatCannotBeConfigured) {
    // The failure must be reported once: a single "ModemListen returns" entry, after the open and
    // the configure attempt, with the port closed again.
    ovtest::ScopedScriptedSerial serial;
    serial.line().setSettingsFail(true);
    TVariables vars;
    vars.s_COMPort = kPort;
    TBlvMBus_CommLayer comm(&vars);
    TBlvMBus_ModemTapi driver(&vars, &comm);
    std::string log;
    {
        LogCapture capture(vars);
        EXPECT_EQ(driver.ModemListenInit(), MODEM_LISTEN_COMPORT_ERROR);
        log = capture.text();
    }
    EXPECT_FALSE(serial.line().isOpen());
    EXPECT_EQ(occurrences(log, "ModemListen returns"), 1u);
    expectInOrder(log, {
        "Functions - TBlvMBus_ModemTapi::ModemListenInit",
        "Processing - calling _CommLayer->OpenPort()",
        "TAPI - Port opened",
        "Processing - calling _CommLayer->ConfigurePort()",
        "Functions - ModemListen returns MODEM_LISTEN_COMPORT_ERROR, configureport error",
    });
}

// An init string of "ATS0=n" lets the modem answer after n rings. Without it the driver is ready
// but no call is answered, so those cases stop after the init checks.
TEST_F(ModemTapiTest, ListenOutcomes) {
    auto with = [](sim::ModemConfig config, auto change) {
        change(config);
        return config;
    };
    using Config = sim::ModemConfig;
    struct Case {
        const char* name;
        std::optional<Config> modem;
        std::string init;
        int initResult;
        int rings;  // rings of the incoming call before CONNECT; 0: not called
    };
    const Case cases[] = {
        {"words, answers at the first ring", Config{}, "ATS0=1", MODEM_LISTEN_READY, 1},
        {"digits, answers at the second ring", numeric(), "ATS0=2", MODEM_LISTEN_READY, 2},
        {"no echo", with(Config{}, [](Config& c) { c.echo = false; }), "ATS0=1", MODEM_LISTEN_READY, 1},
        {"no init string", Config{}, "", MODEM_LISTEN_READY, 0},
        {"no modem on the line", std::nullopt, "ATS0=1", MODEM_LISTEN_NO_MODEM, 0},
        {"init string refused", Config{}, "ATS0=1+ZZ", MODEM_LISTEN_INIT_FAILED, 0},
        {"digits: init string refused", numeric(), "ATS0=1+ZZ", MODEM_LISTEN_INIT_FAILED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(c.modem);
        bench.vars.s_InitString = c.init;
        // DTR is raised exactly when the driver is ready to wait for a call.
        ASSERT_EQ(bench.driver.ModemListenInit(), c.initResult);
        const bool ready = c.initResult == MODEM_LISTEN_READY;
        EXPECT_EQ(bench.portOpen(), ready);
        EXPECT_EQ(bench.line().dtr(), ready);
        std::vector<std::string> commands;
        if (c.modem) commands.push_back("AT");
        if (c.modem && !c.init.empty()) commands.push_back(c.init);
        EXPECT_EQ(bench.commands(), commands);
        // Cases that expect no call end here, after the init checks.
        if (c.rings == 0) continue;

        const auto called = platform::steadyNow();
        bench.modem->call();
        EXPECT_EQ(bench.driver.ModemListenLoop(), MODEM_LISTEN_CONNECTED);
        EXPECT_TRUE(bench.vars.s_ListenConnected);
        EXPECT_TRUE(bench.vars.s_ModemConnected);
        EXPECT_TRUE(bench.portOpen());
        EXPECT_TRUE(bench.modem->online());
        // Answering takes at least the rings before the last plus the answer delay: for two rings,
        // one ring period plus answerDelayMs.
        EXPECT_GE(platform::steadyNow() - called,
                  std::chrono::milliseconds((c.rings - 1) * c.modem->ringPeriodMs + c.modem->answerDelayMs));
    }
}

// The default config has no init string, so the call only rings and ModemListenLoop blocks in
// another thread. Cancelling must hang up, close the port and clear both connection flags.
TEST_F(ModemTapiTest, CancelEndsListening) {
    Bench bench;  // not set to answer: the call only rings
    ASSERT_EQ(bench.driver.ModemListenInit(), MODEM_LISTEN_READY);
    bench.modem->call();
    std::atomic<int> result{-1};
    std::thread listener([&] { result = bench.driver.ModemListenLoop(); });
    // Let the wait look at the ringing line for a while before the cancel comes.
    const auto giveUp = std::chrono::steady_clock::now() + seconds(10);
    while (bench.line().statusReads() < 50 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Fifty status reads show that the loop is inside its wait before the cancel is set.
    bench.vars.CancelInProgress = true;
    listener.join();
    EXPECT_EQ(result, MODEM_LISTEN_CANCELLED);
    EXPECT_FALSE(bench.modem->online());
    EXPECT_FALSE(bench.portOpen());
    EXPECT_FALSE(bench.vars.s_ListenConnected);
    EXPECT_FALSE(bench.vars.s_ModemConnected);
}

TEST_F(ModemTapiTest, CancelWinsOverACarrier) {
    Bench bench(numeric());
    bench.vars.s_InitString = "ATS0=1";
    ASSERT_EQ(bench.driver.ModemListenInit(), MODEM_LISTEN_READY);
    bench.modem->call();
    ASSERT_EQ(bench.driver.ModemListenLoop(), MODEM_LISTEN_CONNECTED);
    bench.vars.CancelInProgress = true;
    // Once cancel is set, the loop returns cancelled and closes the port, even though the line
    // still carries the call.
    EXPECT_EQ(bench.driver.ModemListenLoop(), MODEM_LISTEN_CANCELLED);
    EXPECT_FALSE(bench.vars.s_ListenConnected);
    EXPECT_FALSE(bench.portOpen());
}

TEST_F(ModemTapiTest, CancelBeforeListenInitClosesThePort) {
    Bench bench;
    bench.vars.CancelInProgress = true;
    // A cancel that is already pending stops the init before any command, and no port is left
    // open.
    EXPECT_EQ(bench.driver.ModemListenInit(), MODEM_LISTEN_CANCELLED);
    EXPECT_FALSE(bench.portOpen());
    EXPECT_TRUE(bench.commands().empty());
}

TEST_F(ModemTapiTest, HangUpAfterADial) {
    struct Case {
        const char* name;
        sim::ModemConfig modem;
        bool closePort;
    };
    const Case cases[] = {
        {"words, port closed", sim::ModemConfig{}, true},
        {"digits, port kept", numeric(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(c.modem);
        ASSERT_EQ(bench.driver.Dial(), DIAL_CONNECTED);
        // The escape is sent once and "ATH" is the last command. The closePort argument alone
        // decides whether the port is left open.
        EXPECT_EQ(bench.driver.HangUp(c.closePort), RESULT_SUCCESS);
        EXPECT_EQ(bench.modem->escapes(), 1);
        EXPECT_EQ(bench.commands().back(), "ATH");
        EXPECT_FALSE(bench.modem->online());
        EXPECT_FALSE(bench.line().carrier());
        EXPECT_FALSE(bench.vars.s_ModemConnected);
        EXPECT_EQ(bench.portOpen(), !c.closePort);
    }
}

TEST_F(ModemTapiTest, HangUpOnASilentModem) {
    for (const bool closePort : {true, false}) {
        SCOPED_TRACE(closePort ? "port closed" : "port kept");
        Bench bench(std::nullopt);
        // The port and modem time-outs are set up by hand, and the connected flag is forced,
        // because no dial can succeed without a modem.
        ASSERT_EQ(bench.comm.OpenPort(), OPENPORT_SUCCESS);
        ASSERT_TRUE(bench.comm.ConfigureModemTimeouts());
        bench.vars.s_ModemConnected = true;
        // Nobody answers the hang-up, so it fails, yet the connected flag is still cleared and the
        // port is handled as asked.
        EXPECT_EQ(bench.driver.HangUp(closePort), RESULT_FAILED);
        EXPECT_FALSE(bench.vars.s_ModemConnected);
        EXPECT_EQ(bench.portOpen(), !closePort);
    }
}

// HangUp succeeds exactly when the modem went offline and the carrier is gone. The port ends open
// in every case, with DTR raised only where it had to be reopened after being closed under the
// call.
TEST_F(ModemTapiTest, HangUpSucceedsOnlyWhenTheCallIsGone) {
    struct Case {
        const char* name;
        bool ignoresEscapes;
        bool portClosedUnderTheCall;
        int result;
    };
    const Case cases[] = {
        {"the modem ignores the escape", true, false, RESULT_FAILED},
        // A failed identification closes the port under the call.
        {"port closed under the call", false, true, RESULT_SUCCESS},
        {"port closed under the call, escape ignored", true, true, RESULT_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        ASSERT_EQ(bench.driver.Dial(), DIAL_CONNECTED);
        bench.modem->ignoreEscapes(c.ignoresEscapes);
        if (c.portClosedUnderTheCall) {
            ASSERT_TRUE(bench.comm.ClosePort());
        }
        // Five seconds of quiet before the hang-up give the escape its guard time.
        clock.advance(seconds(5));
        EXPECT_EQ(bench.driver.HangUp(false), c.result);
        EXPECT_EQ(bench.modem->online(), c.result != RESULT_SUCCESS);
        EXPECT_EQ(bench.line().carrier(), c.result != RESULT_SUCCESS);
        EXPECT_FALSE(bench.vars.s_ModemConnected);
        // The port stays open for the next wait for a call, opened again as for one.
        EXPECT_TRUE(bench.portOpen());
        EXPECT_EQ(bench.line().dtr(), c.portClosedUnderTheCall);
    }
}

TEST_F(ModemTapiTest, FramesGoThroughTheConnectedModem) {
    sim::MeterConfig meterConfig;
    meterConfig.primaryAddress = 5;
    meterConfig.records = sim::fromHex("0C1312345678");
    sim::SimMeter meter(meterConfig);
    Bench bench(sim::ModemConfig{}, &meter);
    ASSERT_EQ(bench.driver.Dial(), DIAL_CONNECTED);
    // The request is a short frame for primary address 5, and the expected answer is the long
    // frame the meter builds around its records with the same encoding helpers.
    const std::string request = sim::toHex(sim::encodeShort(0x7B, 5));
    ASSERT_TRUE(bench.comm.SendHex(request));
    ASSERT_TRUE(bench.comm.ReceiveAnswer(request));
    const std::string answer = sim::toHex(sim::encodeLong(
        0x08, 5, 0x72, sim::fromHex("785634124304010400000000" "0C1312345678")));
    EXPECT_EQ(bench.vars.s_ReceivedFrameHex, answer);
    // The modem received the request bytes exactly once and unchanged, so data mode passes frames
    // straight through.
    EXPECT_EQ(bench.modem->dataReceived(), std::vector<sim::Bytes>{sim::fromHex(request)});

    // The user reads the values before hanging up: the escape gets its guard time.
    clock.advance(seconds(5));
    EXPECT_EQ(bench.driver.HangUp(true), RESULT_SUCCESS);
    EXPECT_EQ(bench.modem->escapes(), 1);
}

TEST_F(ModemTapiTest, EscapeWithoutGuardTimeStaysInDataMode) {
    Bench bench;
    ASSERT_EQ(bench.driver.Dial(), DIAL_CONNECTED);
    // The five-second pause after two "+" characters makes the third one start a new count, so no
    // escape is seen and the modem stays online.
    ASSERT_TRUE(bench.comm.SendHex("2B2B"));
    clock.advance(seconds(5));
    // "+" after two others with a long pause in between starts afresh.
    ASSERT_TRUE(bench.comm.SendHex("2B"));
    ASSERT_TRUE(bench.comm.SendHex("41"));
    // An answer still arrives through the call, so the line remains usable in data mode.
    ASSERT_TRUE(bench.comm.ReceiveModemAnswer());
    EXPECT_EQ(bench.modem->escapes(), 0);
    EXPECT_TRUE(bench.modem->online());
    // A later hang-up with its own quiet time still succeeds, so the stray "+" characters left no
    // lasting state.
    clock.advance(seconds(5));
    EXPECT_EQ(bench.driver.HangUp(true), RESULT_SUCCESS);
}

}  // namespace
