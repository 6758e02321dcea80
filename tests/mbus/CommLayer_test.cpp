/*
 * Tests TBlvMBus_CommLayer, the serial layer that opens and configures a numbered COM port,
 * programs read time-outs, writes hex text as bytes and collects answers into s_ReceivedFrameHex.
 * Most tests run it on a scripted line. Wrapper devices, installed through
 * platform::setSerialDeviceFactory, inject faults, cancel mid-answer or fail every read, and a
 * manual clock keeps time-outs from costing real time. A second fixture runs the layer over a
 * pseudo-terminal against a simulated meter to check port locking, line speed and real answers.
 * All state passes through one TVariables, which a test sets before a call and reads after it, so
 * each case resets the fields it checks.
 */
#include "mbus/CommLayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"

namespace {

using platform::LineSignal;

// Port number used throughout; 0 and negative numbers are refused as bad port numbers.
constexpr int kPort = 3;

// Faults the scripted line has no switch for.
struct DeviceFaults {
    bool clearErrors = false;
    bool clearBreak = false;
    bool readTimeout = false;
    bool throwOnOpen = false;
};

class FaultyDevice : public ovtest::ScriptedSerialDevice {
public:
    FaultyDevice(std::shared_ptr<ovtest::ScriptedSerialLine> line, DeviceFaults faults)
        : ScriptedSerialDevice(std::move(line)), faults_(faults) {}
    bool open(const std::string& path) override {
        // The throw lets a case check that an exception from the device ends in
        // OPENPORT_PORT_NOT_OPEN rather than escaping OpenPort.
        if (faults_.throwOnOpen) throw std::runtime_error("device gone");
        return ScriptedSerialDevice::open(path);
    }
    // A fault returns false without calling the scripted device, so the line's counters do not
    // move.
    bool clearErrors() override { return !faults_.clearErrors && ScriptedSerialDevice::clearErrors(); }
    bool clearBreak() override { return !faults_.clearBreak && ScriptedSerialDevice::clearBreak(); }
    bool setReadTimeout(int ms) override { return !faults_.readTimeout && ScriptedSerialDevice::setReadTimeout(ms); }

private:
    DeviceFaults faults_;
};

// The layer on a scripted line; silence costs no real time.
class CommLayerTest : public ::testing::Test {
protected:
    // Every test starts from a valid port at 2400 bit/s unless it changes these fields.
    CommLayerTest() {
        vars.s_COMPort = kPort;
        vars.s_Baudrate = 2400;
    }
    // Every device the layer opens from now on is a FaultyDevice sharing the fixture's scripted
    // line.
    void installFaults(DeviceFaults faults) {
        auto shared = serial.sharedLine();
        platform::setSerialDeviceFactory([shared, faults] { return std::make_unique<FaultyDevice>(shared, faults); });
    }
    void openAndConfigure() {
        ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
        ASSERT_EQ(layer.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    ovtest::ScopedScriptedSerial serial;
    // Bound after serial exists, because members are initialised in declaration order.
    ovtest::ScriptedSerialLine& line = serial.line();
    TVariables vars;
    // Declared last, so the layer is destroyed before the line and clock it uses.
    TBlvMBus_CommLayer layer{&vars};
};

TEST_F(CommLayerTest, OpenAndConfigureResultCodes) {
    enum class Setup { Plain, OpenRefused, HeldByAnotherLayer, DeviceThrows, ClearErrors, ClearBreak,
                       SettingsRefused, TimeoutRefused };
    struct Case {
        const char* name;
        int comPort;
        Setup setup;
        int baudrate;
        int open;
        int configure;
    };
    // Each row gives a port number, setup and baud rate, and the codes that OpenPort and then
    // ConfigurePort must return. A failed clear still leaves an open port that configures; a bad
    // baud rate or refused settings fail only ConfigurePort, and a refused time-out gets its own
    // code.
    const Case cases[] = {
        {"port 0", 0, Setup::Plain, 2400, OPENPORT_BADCOMPORT, CONFIGUREPORT_GETCOMMSTATE_ERROR},
        {"negative port", -4, Setup::Plain, 2400, OPENPORT_BADCOMPORT, CONFIGUREPORT_GETCOMMSTATE_ERROR},
        {"open refused", kPort, Setup::OpenRefused, 2400, OPENPORT_PORT_NOT_OPEN, CONFIGUREPORT_GETCOMMSTATE_ERROR},
        {"second open of the same port", kPort, Setup::HeldByAnotherLayer, 2400, OPENPORT_PORT_NOT_OPEN,
         CONFIGUREPORT_GETCOMMSTATE_ERROR},
        {"device raises", kPort, Setup::DeviceThrows, 2400, OPENPORT_PORT_NOT_OPEN, CONFIGUREPORT_GETCOMMSTATE_ERROR},
        {"clear errors fails", kPort, Setup::ClearErrors, 2400, OPENPORT_CLEAR_ERROR_FAILED, CONFIGUREPORT_SUCCESS},
        {"clear break fails", kPort, Setup::ClearBreak, 2400, OPENPORT_CLEAR_BREAK_FAILED, CONFIGUREPORT_SUCCESS},
        {"success", kPort, Setup::Plain, 2400, OPENPORT_SUCCESS, CONFIGUREPORT_SUCCESS},
        {"baud rate 0", kPort, Setup::Plain, 0, OPENPORT_SUCCESS, CONFIGUREPORT_SETCOMMSTATE_ERROR},
        {"negative baud rate", kPort, Setup::Plain, -9600, OPENPORT_SUCCESS, CONFIGUREPORT_SETCOMMSTATE_ERROR},
        {"settings refused", kPort, Setup::SettingsRefused, 2400, OPENPORT_SUCCESS, CONFIGUREPORT_SETCOMMSTATE_ERROR},
        {"time-out refused", kPort, Setup::TimeoutRefused, 2400, OPENPORT_SUCCESS, CONFIGUREPORT_SETTIMEOUTS_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scripted line per case keeps counters and fault switches from leaking into the
        // next case.
        ovtest::ScopedScriptedSerial scoped;
        ovtest::ScriptedSerialLine& l = scoped.line();
        auto shared = scoped.sharedLine();
        DeviceFaults faults;
        faults.clearErrors = c.setup == Setup::ClearErrors;
        faults.clearBreak = c.setup == Setup::ClearBreak;
        faults.readTimeout = c.setup == Setup::TimeoutRefused;
        faults.throwOnOpen = c.setup == Setup::DeviceThrows;
        platform::setSerialDeviceFactory([shared, faults] { return std::make_unique<FaultyDevice>(shared, faults); });
        l.setOpenFails(c.setup == Setup::OpenRefused);
        l.setSettingsFail(c.setup == Setup::SettingsRefused);

        // When the case needs it, holder takes the port first, so the second layer's open is
        // refused.
        TVariables holderVars;
        TBlvMBus_CommLayer holder(&holderVars);
        holderVars.s_COMPort = kPort;
        if (c.setup == Setup::HeldByAnotherLayer) {
            ASSERT_EQ(holder.OpenPort(), OPENPORT_SUCCESS);
        }

        TVariables v;
        TBlvMBus_CommLayer l2(&v);
        v.s_COMPort = c.comPort;
        v.s_Baudrate = c.baudrate;
        EXPECT_EQ(l2.OpenPort(), c.open);
        // A handle is kept whenever the device was opened, even if a clear failed afterwards.
        EXPECT_EQ(v.s_PortHandle != nullptr, c.open != OPENPORT_BADCOMPORT && c.open != OPENPORT_PORT_NOT_OPEN);
        // Only a full success marks the connection as direct.
        EXPECT_EQ(v.s_ConnectionKind, c.open == OPENPORT_SUCCESS ? CONNECTION_DIRECT : CONNECTION_NONE);
        // A bad port number is caught before the device factory is used, so no open reaches the
        // line.
        if (c.open == OPENPORT_BADCOMPORT) {
            EXPECT_EQ(l.counters().opens, 0);
        }
        EXPECT_EQ(l2.ConfigurePort(), c.configure);
        if (c.configure == CONFIGUREPORT_SUCCESS) {
            EXPECT_EQ(l.settings().baudrate, c.baudrate);
        }
        // Closed afterwards whatever the open did; only a bad number reached no device.
        EXPECT_EQ(l2.ClosePort(), c.open != OPENPORT_BADCOMPORT);
        EXPECT_EQ(l2.ClosePort(), c.open != OPENPORT_BADCOMPORT);
    }
}

// The mapped path is opened instead of one built from the number, a leftover modem flag is
// cleared, and one open clears errors and break once each.
TEST_F(CommLayerTest, OpenUsesTheMappedPathAndClearsTheModemFlag) {
    platform::setComPortPath(kPort, "/dev/ttyS7");
    vars.s_ModemConnected = true;
    EXPECT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    platform::setComPortPath(kPort, "");
    EXPECT_EQ(line.openedPath(), "/dev/ttyS7");
    EXPECT_FALSE(vars.s_ModemConnected);
    EXPECT_EQ(line.counters().clearErrors, 1);
    EXPECT_EQ(line.counters().clearBreaks, 1);
}

// A second OpenPort on an open layer closes the held device and opens again, giving two opens, one
// close and an open port.
TEST_F(CommLayerTest, OpenWhileOpenLetsTheHeldPortGoFirst) {
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    EXPECT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    EXPECT_EQ(line.counters().opens, 2);
    EXPECT_EQ(line.counters().closes, 1);
    EXPECT_TRUE(line.isOpen());
}

// When no device is held, ClosePort returns false and resets s_ConnectionKind to CONNECTION_NONE.
// A real close leaves the kind as it was; the following close returns true and only then resets
// the kind.
TEST_F(CommLayerTest, ClosePort) {
    vars.s_ConnectionKind = CONNECTION_ZENTRALE;
    EXPECT_FALSE(layer.ClosePort());  // never opened: nothing closed
    EXPECT_EQ(vars.s_ConnectionKind, CONNECTION_NONE);
    EXPECT_EQ(line.counters().closes, 0);

    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    EXPECT_TRUE(layer.ClosePort());
    EXPECT_EQ(vars.s_PortHandle, nullptr);
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(vars.s_ConnectionKind, CONNECTION_DIRECT);  // a real close keeps the kind
    EXPECT_TRUE(layer.ClosePort());  // already closed: closed all the same
    EXPECT_EQ(vars.s_ConnectionKind, CONNECTION_NONE);
    EXPECT_EQ(line.counters().closes, 1);
}

// s_DataBits is masked to its low byte, so 0x107 becomes 7. ConfigurePort also programs a
// time-out, 91 at 9600 bit/s, in the layer and on the device alike.
TEST_F(CommLayerTest, ConfigureAppliesTheLineSettings) {
    vars.s_Baudrate = 9600;
    vars.s_DataBits = 0x107;  // low byte only
    vars.s_Parity = 1;
    vars.s_StopBits = 2;
    vars.s_DTRState = 1;
    vars.s_RTSState = 0;
    openAndConfigure();
    const platform::LineSettings s = line.settings();
    EXPECT_EQ(s.baudrate, 9600);
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.parity, 1);
    EXPECT_EQ(s.stopBits, 2);
    EXPECT_TRUE(s.dtr);
    EXPECT_FALSE(s.rts);
    EXPECT_EQ(layer.CurrentTimeout(), 91);
    EXPECT_EQ(line.readTimeout(), 91);
}

// Each row sets the baud rate, modem flag, minimum and long-concentrator flag, calls one configure
// method, and pins both _CurrentTimeout and the device's read wait. Values fall as the baud rate
// rises, type 30 never drops below the minimum, and the modem call is the only one where the two
// values differ, 1000 against 4000.
TEST_F(CommLayerTest, ProgrammedTimeouts) {
    enum class Call { MBus, Modem, Zentrale };
    struct Case {
        Call call;
        int baudrate;
        float type;  // TimeoutType, or the concentrator's kind
        bool modem;
        int minimum;
        bool longZentrale;
        int current;  // _CurrentTimeout
        int device;   // the longest wait of one read
    };
    // Read from the table: at 2400 bit/s type 400 gives 216 and a modem raises it to 6216, while a
    // minimum of 550 lifts the 383 of type 400 at 1200 bit/s to 600.
    const Case cases[] = {
        {Call::MBus, 300, 400, false, 20, false, 1383, 1383},
        {Call::MBus, 300, 30, false, 20, false, 100, 100},
        {Call::MBus, 600, 400, false, 20, false, 716, 716},
        {Call::MBus, 600, 30, false, 20, false, 50, 50},
        {Call::MBus, 1200, 400, false, 20, false, 383, 383},
        {Call::MBus, 1200, 30, false, 20, false, 25, 25},
        {Call::MBus, 2400, 400, false, 20, false, 216, 216},
        {Call::MBus, 2400, 30, false, 20, false, 20, 20},
        {Call::MBus, 4800, 400, false, 20, false, 133, 133},
        {Call::MBus, 4800, 30, false, 20, false, 20, 20},
        {Call::MBus, 9600, 400, false, 20, false, 91, 91},
        {Call::MBus, 9600, 30, false, 20, false, 20, 20},
        {Call::MBus, 19200, 400, false, 20, false, 70, 70},
        {Call::MBus, 19200, 30, false, 20, false, 20, 20},
        {Call::MBus, 38400, 400, false, 20, false, 70, 70},
        {Call::MBus, 38400, 30, false, 20, false, 20, 20},
        {Call::MBus, 1200, 400, false, 550, false, 600, 600},  // USB adapter minimum
        {Call::MBus, 1200, 30, false, 550, false, 550, 550},
        {Call::MBus, 2400, 400, true, 20, false, 6216, 6216},  // through a modem
        {Call::MBus, 2400, 30, true, 20, false, 2103, 2103},
        {Call::Modem, 2400, 0, false, 20, false, 1000, 4000},
        {Call::Zentrale, 2400, 0, false, 20, false, 5000, 5000},
        {Call::Zentrale, 2400, 0, false, 20, true, 20000, 20000},
        {Call::Zentrale, 2400, 0, true, 20, false, 10000, 10000},
        {Call::Zentrale, 2400, 0, true, 20, true, 25000, 25000},
        {Call::Zentrale, 2400, 1, false, 20, false, 300, 300},
        {Call::Zentrale, 2400, 1, true, 20, false, 2000, 2000},
        {Call::Zentrale, 2400, 2, true, 20, false, 100, 100},
    };
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << ", " << c.baudrate
                                        << " bit/s, type " << c.type << (c.modem ? ", modem" : "")
                                        << ", minimum " << c.minimum);
        vars.s_Baudrate = c.baudrate;
        vars.s_ModemConnected = c.modem;
        vars.s_MinimumTimeout = c.minimum;
        vars.s_ZentraleLongTimeout = c.longZentrale;
        bool ok = false;
        switch (c.call) {
        case Call::MBus: ok = layer.ConfigureTimeouts(c.type); break;
        case Call::Modem: ok = layer.ConfigureModemTimeouts(); break;
        // The concentrator kind travels in the type column, narrowed to uint8_t. Kind 0 gives
        // 5000, or 20000 with the long flag, and a modem adds 5000 to either; kinds 1 and 2 give
        // shorter waits.
        case Call::Zentrale: ok = layer.ConfigureZentraleTimeouts(static_cast<uint8_t>(c.type)); break;
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(layer.CurrentTimeout(), c.current);
        EXPECT_EQ(line.readTimeout(), c.device);
    }
}

// Without an open port both configure calls fail; with one, a zero or negative baud rate makes
// ConfigureTimeouts and ReceiveAnswer fail too.
TEST_F(CommLayerTest, TimeoutsFailWithoutPortOrBaudRate) {
    EXPECT_FALSE(layer.ConfigureTimeouts(400));  // no port
    EXPECT_FALSE(layer.ConfigureModemTimeouts());
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    for (int baudrate : {0, -2400}) {
        vars.s_Baudrate = baudrate;
        EXPECT_FALSE(layer.ConfigureTimeouts(30));
        EXPECT_FALSE(layer.ReceiveAnswer("1040FE3E16"));
    }
}

TEST_F(CommLayerTest, SendHex) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    };
    // The longest frame the layer must send whole: L = 255 with 252 data bytes, 261 bytes in all,
    // as the last check asserts.
    const std::string longest = sim::toHex(sim::encodeLong(0x73, 0xFE, 0xA3, sim::Bytes(252, 0x5A)));
    // An odd final digit is dropped, lower case is accepted, and even the longest frame goes out
    // as a single write.
    const Case cases[] = {
        {"odd last digit ignored", "ABC", "AB"},
        {"lower case", "e5", "E5"},
        {"frame", "107BFE7916", "107BFE7916"},
        {"frame with L = 255", longest, longest},
    };
    openAndConfigure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.clearWrites();
        // The byte queued before each send must be gone afterwards, which shows SendHex purges
        // input before writing.
        line.queueHex("AA");  // stale input is purged before the send
        EXPECT_TRUE(layer.SendHex(c.text));
        ASSERT_EQ(line.writes().size(), 1u);
        EXPECT_EQ(line.writes()[0].hex(), c.written);
        EXPECT_EQ(line.pendingBytes(), 0u);
    }
    EXPECT_EQ(longest.size(), 2u * 261u);
}

TEST_F(CommLayerTest, SendHexRefusesBadTextAndFailedWrites) {
    openAndConfigure();
    const int purges = line.counters().purges;
    // Bad hex throws EConvertError before anything is written, and even before the purge, since
    // the purge counter keeps its earlier value.
    EXPECT_THROW(layer.SendHex("6G"), EConvertError);
    EXPECT_TRUE(line.writes().empty());
    EXPECT_EQ(line.counters().purges, purges);

    // A failed write and a closed port both make SendHex return false, and neither leaves a write
    // on the line.
    line.setWriteFails(true);
    EXPECT_FALSE(layer.SendHex("E5"));
    line.setWriteFails(false);
    ASSERT_TRUE(layer.ClosePort());
    EXPECT_FALSE(layer.SendHex("E5"));
    EXPECT_TRUE(line.writes().empty());
}

TEST_F(CommLayerTest, ReceiveAnswerStateMachine) {
    // rsp is a complete long frame used as the meter's answer; longRequest is a long request whose
    // exact echo must be dropped.
    const std::string rsp = "680F0F6808057278563412430401072A0000000C16";
    const std::string longRequest = "6803036873FEA61716";
    struct Case {
        const char* name;
        std::string request;
        std::string line;  // what the line brings after the request
        bool extraByte;
        std::string received;
        int timeoutAfter;  // _CurrentTimeout at the end
    };
    // An E5 keeps the read going over whatever follows, and s_ReadExtraByte allows one more byte,
    // whose absence is no error. A long frame ends the read at its own end, leaving trailing
    // bytes. Any first short frame is dropped, but only once. A long echo is dropped only when its
    // hex text equals the request exactly, case included. Malformed starts are kept as they came.
    // Silence leaves a time-out of 216, and any received byte leaves 20.
    const Case cases[] = {
        {"acknowledgement", "1040FE3E16", "E5", false, "E5", 20},
        {"E5 followed by more is read on", "1040FE3E16", "E5AA16", false, "E5AA16", 20},
        {"E5s read on", "1040FE3E16", "E5E5", false, "E5E5", 20},
        {"extra byte", "1040FE3E16", "E5AA", true, "E5AA", 20},
        {"extra byte that does not come", "1040FE3E16", "E5", true, "E5", 20},
        {"long frame", "107BFE7916", rsp + "AA", false, rsp, 20},
        {"short echo then long frame", "107BFE7916", "107BFE7916" + rsp, false, rsp, 20},
        {"any short frame first is dropped", "107BFE7916", "1040FE3E16E5", false, "E5", 20},
        {"short echo then silence", "107BFE7916", "107BFE7916", false, "", 216},
        {"short frame after a dropped echo is not a frame", "107BFE7916", "107BFE7916107BFE7916", false,
         "107BFE7916", 20},
        {"long echo dropped", longRequest, longRequest + "E5", false, "E5", 20},
        {"long echo then long frame", longRequest, longRequest + rsp, false, rsp, 20},
        {"long echo then silence", longRequest, longRequest, false, "", 216},
        {"echo differing in one digit kept", longRequest, "6803036873FEA61816E5", false, "6803036873FEA61816", 20},
        {"echo compared case-sensitively", "6803036873fea61716", longRequest + "E5", false, longRequest, 20},
        {"L fields differ", "107BFE7916", "680F0E6808057216E5", false, "680F0E6808057216E5", 20},
        {"second start byte wrong", "107BFE7916", "680F0F6908E5", false, "680F0F6908E5", 20},
        {"not a frame", "107BFE7916", "0102E5", false, "0102E5", 20},
        {"truncated long frame", "107BFE7916", rsp.substr(0, 20), false, rsp.substr(0, 20), 20},
        {"truncated short frame", "107BFE7916", "107B", false, "107B", 20},
        {"silence", "107BFE7916", "", false, "", 216},
    };
    openAndConfigure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // clearScript drops what an earlier case left unread, such as the bytes after a long
        // frame.
        line.clearScript();
        line.queueHex(c.line);
        vars.s_ReadExtraByte = c.extraByte;
        // "stale" shows that every call overwrites the received text, even when the answer is
        // empty.
        vars.s_ReceivedFrameHex = "stale";
        // ReceiveAnswer returns true even on silence or a malformed answer; the outcome lies only
        // in s_ReceivedFrameHex.
        EXPECT_TRUE(layer.ReceiveAnswer(c.request));
        EXPECT_EQ(vars.s_ReceivedFrameHex, c.received);
        EXPECT_EQ(layer.CurrentTimeout(), c.timeoutAfter);
    }
}

// Raises the cancel flag once a number of bytes came, as a Cancel of the host would.
class CancellingDevice : public ovtest::ScriptedSerialDevice {
public:
    CancellingDevice(std::shared_ptr<ovtest::ScriptedSerialLine> line, TVariables& vars, int cancelAfter)
        : ScriptedSerialDevice(std::move(line)), vars_(vars), cancelAfter_(cancelAfter) {}
    // Bytes are counted over all reads, and CancelInProgress is raised once the total reaches
    // cancelAfter_; the read that crossed the mark still returns its bytes.
    int read(uint8_t* buffer, int count) override {
        const int n = ScriptedSerialDevice::read(buffer, count);
        if (n > 0 && (bytes_ += n) >= cancelAfter_) vars_.CancelInProgress = true;
        return n;
    }

private:
    TVariables& vars_;
    int cancelAfter_;
    int bytes_ = 0;
};

// 100000 zero bytes never let the line fall silent. Without a cancel the answer stops at 522
// bytes, twice the 261 of the longest frame; with CancelInProgress raised after 10 bytes, it stops
// at 10. Unread bytes stay on the line either way.
TEST_F(CommLayerTest, ALineThatNeverFallsSilentEndsTheAnswer) {
    const std::vector<uint8_t> shortedBus(100000, 0x00);
    struct Case {
        const char* name;
        int cancelAfter;  // 0: no cancel
        size_t bytes;     // bytes of the answer
    };
    const Case cases[] = {
        {"bounded by two long frames", 0, 522},
        {"a cancel ends it at once", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ovtest::ScopedScriptedSerial scoped;
        auto shared = scoped.sharedLine();
        TVariables v;
        v.s_COMPort = kPort;
        v.s_Baudrate = 2400;
        // A threshold of INT_MAX is never reached, so those cases have no cancel.
        const int cancelAfter = c.cancelAfter > 0 ? c.cancelAfter : INT_MAX;
        platform::setSerialDeviceFactory(
            [shared, &v, cancelAfter] { return std::make_unique<CancellingDevice>(shared, v, cancelAfter); });
        TBlvMBus_CommLayer l(&v);
        ASSERT_EQ(l.OpenPort(), OPENPORT_SUCCESS);
        ASSERT_EQ(l.ConfigurePort(), CONFIGUREPORT_SUCCESS);
        scoped.line().queueBytes(shortedBus);
        EXPECT_TRUE(l.ReceiveAnswer("107BFE7916"));
        EXPECT_EQ(v.s_ReceivedFrameHex, std::string(2 * c.bytes, '0'));
        EXPECT_EQ(scoped.line().pendingBytes(), shortedBus.size() - c.bytes);
    }
}

// A line whose far end hung up: every read fails at once.
class HungUpDevice : public ovtest::ScriptedSerialDevice {
public:
    using ScriptedSerialDevice::ScriptedSerialDevice;
    // Every read fails at once, and the static counter lets the test see how many reads the layer
    // tried.
    int read(uint8_t*, int) override {
        ++reads;
        return -1;
    }
    static inline int reads = 0;
};

// After a read error the layer waits out the read time instead of retrying. ReceiveZEFrame makes
// one read and the clock moves by at least 5 s; ReceiveModemAnswer makes one read and the clock
// moves by exactly 1000 ms, its programmed time-out rather than the device's 4000.
TEST_F(CommLayerTest, AHungUpLineIsWaitedOnNotSpunOn) {
    auto shared = serial.sharedLine();
    platform::setSerialDeviceFactory([shared] { return std::make_unique<HungUpDevice>(shared); });
    openAndConfigure();
    HungUpDevice::reads = 0;
    const auto start = platform::steadyNow();
    EXPECT_TRUE(layer.ReceiveZEFrame());  // up to 4 s, at 5 s a read
    EXPECT_EQ(HungUpDevice::reads, 1);
    EXPECT_GE(platform::steadyNow() - start, std::chrono::seconds(5));

    ASSERT_TRUE(layer.ConfigureModemTimeouts());
    HungUpDevice::reads = 0;
    const auto modemStart = platform::steadyNow();
    EXPECT_TRUE(layer.ReceiveModemAnswer());
    EXPECT_EQ(HungUpDevice::reads, 1);
    EXPECT_EQ(platform::steadyNow() - modemStart, std::chrono::milliseconds(1000));
}

// Once a sink is set, it receives sent frames as "1;" plus hex and received frames as "2;" plus
// hex, from SendHex, ReceiveAnswer, ReceiveZEFrame and ReceiveZentraleAnswer.
TEST_F(CommLayerTest, MonitorSinkGetsSentAndReceivedFrames) {
    openAndConfigure();
    line.queueReplyHex("E5");
    EXPECT_TRUE(layer.SendHex("1040FE3E16"));  // no sink yet: nothing reported
    std::vector<std::string> traces;
    layer.SetMonitorSink([&traces](const std::string& t) { traces.push_back(t); });
    line.queueReplyHex("E5");
    EXPECT_TRUE(layer.SendHex("1040FE3E16"));
    EXPECT_TRUE(layer.ReceiveAnswer("1040FE3E16"));
    line.queueHex("1B1B1B31");
    EXPECT_TRUE(layer.ReceiveZEFrame());
    line.queueHex("4F4B");
    EXPECT_TRUE(layer.ReceiveZentraleAnswer());
    line.queueHex("4F4B");
    EXPECT_TRUE(layer.ReceiveModemAnswer());  // not reported
    EXPECT_EQ(traces, (std::vector<std::string>{"1;1040FE3E16", "2;E5", "2;1B1B1B31", "2;4F4B"}));
}

// An end mark is three 1B bytes followed by a code byte, anywhere in the text; the code goes to
// s_ZentraleEndCode and the whole text is kept. Code 0 counts as no code: the text is dropped and
// the code set to 0. After data the time-out ends at 300, on silence at 5000.
TEST_F(CommLayerTest, ReceiveZEFrame) {
    struct Case {
        const char* name;
        std::string line;
        uint8_t code;
        std::string received;
        int timeoutAfter;
    };
    const Case cases[] = {
        {"code then data", "1B1B1B31414243", 0x31, "1B1B1B31414243", 300},
        {"data then code", "41421B1B1B160D", 0x16, "41421B1B1B160D", 300},
        {"ESC as code", "1B1B1B1B", 0x1B, "1B1B1B1B", 300},
        {"code 0 is no code", "1B1B1B00", 0, "", 300},
        {"data without code", "414243", 0, "", 300},
        {"silence", "", 0, "", 5000},
    };
    openAndConfigure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.clearScript();
        line.queueHex(c.line);
        // 0x99 is overwritten on every call, so each case sees the code that call stored.
        vars.s_ZentraleEndCode = 0x99;
        const auto start = platform::steadyNow();
        EXPECT_TRUE(layer.ReceiveZEFrame());
        EXPECT_EQ(vars.s_ZentraleEndCode, c.code);
        EXPECT_EQ(vars.s_ReceivedFrameHex, c.received);
        EXPECT_EQ(layer.CurrentTimeout(), c.timeoutAfter);
        // With no usable code the call waits out its full 4 s, even when data came.
        if (c.code == 0) {
            EXPECT_GE(platform::steadyNow() - start, std::chrono::seconds(4));  // waited out the 4 s
        }
    }
}

// The modem call keeps its 1000 ms time-out. A predicate ends the read at the first text it
// accepts and leaves later bytes for the next call. ReceiveZentraleAnswer leaves 5000 on silence
// and 300 after data.
TEST_F(CommLayerTest, ReadingUntilSilence) {
    openAndConfigure();
    ASSERT_TRUE(layer.ConfigureModemTimeouts());
    line.queueHex("0D0A4F4B0D0A");
    EXPECT_TRUE(layer.ReceiveModemAnswer());
    EXPECT_EQ(vars.s_ReceivedFrameHex, "0D0A4F4B0D0A");
    EXPECT_EQ(layer.CurrentTimeout(), 1000);  // the modem's time-out stays
    // Ended on the answer: what follows it stays for the next read.
    line.queueHex("0D0A4F4B0D0A5858");
    EXPECT_TRUE(layer.ReceiveModemAnswer([](const std::string& text) { return text == "\r\nOK\r\n"; }));
    EXPECT_EQ(vars.s_ReceivedFrameHex, "0D0A4F4B0D0A");
    EXPECT_TRUE(layer.ReceiveModemAnswer());
    EXPECT_EQ(vars.s_ReceivedFrameHex, "5858");

    EXPECT_TRUE(layer.ReceiveZentraleAnswer());
    EXPECT_EQ(vars.s_ReceivedFrameHex, "");
    EXPECT_EQ(layer.CurrentTimeout(), 5000);
    line.queueHex("1B1B1B020D");
    EXPECT_TRUE(layer.ReceiveZentraleAnswer());
    EXPECT_EQ(vars.s_ReceivedFrameHex, "1B1B1B020D");
    EXPECT_EQ(layer.CurrentTimeout(), 300);
}

// NotAvailable counts as success like Done, and only Failed makes the modify calls return false.
// Success stores the requested state as 1 or 0, while failure keeps the prior value, which is set
// to the opposite of each request so the two outcomes differ.
TEST_F(CommLayerTest, LineSignals) {
    struct Case {
        LineSignal result;
        bool ok;
    };
    const Case cases[] = {{LineSignal::Done, true}, {LineSignal::NotAvailable, true}, {LineSignal::Failed, false}};
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        line.setLineSignalResult(c.result);
        for (bool on : {true, false}) {
            vars.s_DTRState = on ? 0 : 1;
            vars.s_RTSState = on ? 0 : 1;
            EXPECT_EQ(layer.ModifyDTRState(on), c.ok);
            EXPECT_EQ(layer.ModifyRTSState(on), c.ok);
            const int expected = c.ok == on ? 1 : 0;  // stored on success, untouched on failure
            EXPECT_EQ(vars.s_DTRState, expected);
            EXPECT_EQ(vars.s_RTSState, expected);
        }
    }
}

// The inputs read 0 with no port, when signals are not available, and when reading fails; with
// carrier and CTS up the result is 0x90. A Failed line also makes ModifyDTRState return false.
TEST_F(CommLayerTest, SerialInputsState) {
    EXPECT_EQ(layer.GetSerialInputsState(), 0);  // no port
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    line.setModemStatus(platform::kModemCarrier | platform::kModemCts);
    EXPECT_EQ(layer.GetSerialInputsState(), 0x90);
    line.setLineSignalResult(LineSignal::NotAvailable);
    EXPECT_EQ(layer.GetSerialInputsState(), 0);
    line.setLineSignalResult(LineSignal::Failed);
    EXPECT_EQ(layer.GetSerialInputsState(), 0);
    EXPECT_FALSE(layer.ModifyDTRState(true));
}

// Each search resumes at the previous match, so the entries must appear in the listed order. Port
// number 0 at the end adds the OPENPORT_BADCOMPORT return line after the receive steps.
TEST_F(CommLayerTest, LogsEachStep) {
    const ovtest::TempFolder dir("ovis-commlog-");
    const std::string key = "Software\\Belvion\\CommLayerTest";
    {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeInteger("Debug", 1);
        registry.writeInteger("AutomaticHorodate", 0);
    }
    TAdvLogging logger;
    ASSERT_TRUE(logger.Init(platform::RegistryRoot::CurrentUser, key, dir.slashed(), "comm"));
    vars.s_Logger = &logger;
    platform::setComPortPath(kPort, "/dev/ttyMBUS3");
    openAndConfigure();
    platform::setComPortPath(kPort, "");
    const std::string request = "6803036873FEA61716";
    line.queueHex(request + "E5");
    ASSERT_TRUE(layer.ReceiveAnswer(request));
    vars.s_COMPort = 0;
    EXPECT_EQ(layer.OpenPort(), OPENPORT_BADCOMPORT);
    logger.Stop();
    vars.s_Logger = nullptr;

    const std::string log = dir.read("comm.log");
    // The receive steps show the long echo of the request being recognised and dropped before E5
    // is logged as the received frame.
    const char* expectedInOrder[] = {
        " - Functions - OpenPort\r\n",
        " - Processing - COMPort = 3\r\n",
        " - Processing - COMPort = /dev/ttyMBUS3\r\n",
        " - Processing - Port open successfully\r\n",
        " - Functions - --> OpenPort returns OPENPORT_SUCCESS\r\n",
        " - Functions - ConfigurePort\r\n",
        " - Functions - 2400\r\n",
        " - Functions - TBlvMBus_CommLayer::ConfigureTimeouts, TimeoutType=400\r\n",
        " - Functions - Programmed timeout = >216<\r\n",
        " - Functions - --> ConfigurePort returns CONFIGUREPORT_SUCCESS\r\n",
        " - Functions - ReceiveAnswer, request =  = 6803036873FEA61716\r\n",
        " - Functions - Configuration des timeout d\xE9" "but de trame\r\n",
        " - Functions -   Done\r\n",
        " - Processing - Waiting for characters = >5<\r\n",
        " - Processing - Testing if long frame is echo\r\n",
        " - Processing - ECHO\r\n",
        " - SendReceive - Received frame = E5\r\n",
        " - Functions - --> OpenPort returns OPENPORT_BADCOMPORT\r\n",
    };
    size_t at = 0;
    for (const char* entry : expectedInOrder) {
        SCOPED_TRACE(entry);
        const size_t found = log.find(entry, at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
    platform::Registry(platform::RegistryRoot::CurrentUser).deleteKey(key);
}

// The layer on a pseudo-terminal against the simulated meter.
class CommLayerPtyTest : public ::testing::Test {
protected:
    // kPort maps to the pseudo-terminal's slave path for the whole test, and the destructor
    // removes the mapping.
    CommLayerPtyTest() {
        platform::setComPortPath(kPort, pty.slavePath());
        vars.s_COMPort = kPort;
        vars.s_Baudrate = 2400;
        vars.s_Parity = 0;  // a pseudo-terminal refuses parity bits
    }
    ~CommLayerPtyTest() override { platform::setComPortPath(kPort, ""); }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    ovtest::PseudoTerminal pty;
    TVariables vars;
    TBlvMBus_CommLayer layer{&vars};
};

// A port stays locked to the layer that opened it. Another layer is refused and keeps a null
// handle, the holder can reopen, and only after ClosePort does the other layer get in.
TEST_F(CommLayerPtyTest, SecondOpenOfTheSamePortIsRefused) {
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    TVariables otherVars;
    otherVars.s_COMPort = kPort;
    TBlvMBus_CommLayer other(&otherVars);
    EXPECT_EQ(other.OpenPort(), OPENPORT_PORT_NOT_OPEN);
    EXPECT_EQ(otherVars.s_PortHandle, nullptr);
    EXPECT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);  // reopening by the holder works
    EXPECT_EQ(other.OpenPort(), OPENPORT_PORT_NOT_OPEN);
    EXPECT_TRUE(layer.ClosePort());
    EXPECT_EQ(other.OpenPort(), OPENPORT_SUCCESS);
}

// An unknown rate such as 12345 fails ConfigurePort and leaves the line at its last speed.
TEST_F(CommLayerPtyTest, ConfigureSetsTheLineSpeedAndRefusesUnknownRates) {
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    ASSERT_EQ(layer.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    EXPECT_EQ(pty.masterBaudrate(), 2400);
    vars.s_Baudrate = 12345;
    EXPECT_EQ(layer.ConfigurePort(), CONFIGUREPORT_SETCOMMSTATE_ERROR);
    EXPECT_EQ(pty.masterBaudrate(), 2400);
    // A pseudo-terminal has no modem lines: the states are kept all the same.
    EXPECT_TRUE(layer.ModifyDTRState(true));
    EXPECT_TRUE(layer.ModifyRTSState(true));
    EXPECT_EQ(vars.s_DTRState, 1);
    EXPECT_EQ(vars.s_RTSState, 1);
    EXPECT_EQ(layer.GetSerialInputsState(), 0);
}

// Each case starts a fresh simulated meter with its own faults, sends the request for real, and
// checks what ReceiveAnswer keeps; the echo fault makes the meter send back the request before
// answering.
TEST_F(CommLayerPtyTest, ReceiveAnswerFromTheSimulatedMeter) {
    const std::string nke = "1040FE3E16";
    const std::string reqUd2 = "107BFE7916";
    const std::string reset = "6804046873FE5014D516";
    sim::MeterConfig meterConfig;
    meterConfig.records = sim::fromHex("0C1312345678");
    // rsp is the expected long answer to reqUd2, encoded the way the simulator encodes it, with
    // the configured record at its end.
    const std::string rsp = sim::toHex(sim::encodeLong(
        0x08, 0x01, 0x72, sim::fromHex("785634124304010400000000" "0C1312345678")));
    struct Case {
        const char* name;
        sim::MeterFaults faults;
        std::string request;
        std::string received;
    };
    // The lower-case request goes out as the same bytes as reset, so its echo matches reset's
    // text, not the request's, and is kept. cutAnswerAfter = 12 leaves the first 12 bytes, which
    // are 24 hex digits.
    const Case cases[] = {
        {"E5", {}, nke, "E5"},
        {"short frame: echo of a short request dropped", {.echo = true}, nke, "E5"},
        {"long frame", {}, reqUd2, rsp},
        {"long frame after a short echo", {.echo = true}, reqUd2, rsp},
        {"long echo dropped", {.echo = true}, reset, "E5"},
        {"echo differing from the request kept", {.echo = true}, "6804046873fe5014d516", reset},
        {"truncated frame", {.cutAnswerAfter = 12}, reqUd2, rsp.substr(0, 24)},
        {"silence", {}, "1040054516", ""},
    };
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    ASSERT_EQ(layer.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meterConfig.faults = c.faults;
        // Built inside the loop so each case gets a meter with only its own faults, stopped before
        // the next one starts.
        sim::SimMeter meter(meterConfig);
        meter.start(pty.masterFd());
        ASSERT_TRUE(layer.SendHex(c.request));
        EXPECT_TRUE(layer.ReceiveAnswer(c.request));
        EXPECT_EQ(vars.s_ReceivedFrameHex, c.received);
        meter.stop();
    }
}

// At mismatched speeds nothing readable arrives and the answer is empty; once both sides run at
// 9600 bit/s the same request gets E5.
TEST_F(CommLayerPtyTest, MeterAtAnotherSpeedStaysSilent) {
    sim::MeterConfig meterConfig;
    meterConfig.baudrate = 9600;
    sim::SimMeter meter(meterConfig);
    meter.start(pty.masterFd());
    ASSERT_EQ(layer.OpenPort(), OPENPORT_SUCCESS);
    ASSERT_EQ(layer.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    ASSERT_TRUE(layer.SendHex("1040FE3E16"));
    EXPECT_TRUE(layer.ReceiveAnswer("1040FE3E16"));
    EXPECT_EQ(vars.s_ReceivedFrameHex, "");
    vars.s_Baudrate = 9600;
    ASSERT_EQ(layer.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    ASSERT_TRUE(layer.SendHex("1040FE3E16"));
    EXPECT_TRUE(layer.ReceiveAnswer("1040FE3E16"));
    EXPECT_EQ(vars.s_ReceivedFrameHex, "E5");
}

}  // namespace
