// The facade end to end: COM port mapped to a pseudo-terminal whose far end
// is the simulated meter, requests run on the worker threads.
#include "mbus/BLVMBus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/DataRecord.h"
#include "mbus/MBusTexts.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"

namespace {

constexpr int kPort = 9;

// Data records of the simulated meter: energy (32-bit integer, kWh), volume
// (BCD, 1e-3 m3), a type G date in storage 1, energy in tariff 1 (DIFE) and
// the FD 17 error flags.
const std::string kRecords = "0406D2040000" "0C1378563412" "426C9F2C" "84100639300000" "02FD170300";

// Polls the request's status until it left EVENTSTATUS_BUSY, as the device
// object does; no time-out of its own (the test program's limit bounds it).
int32_t WaitForActionEnd(const TBLVMBus& bus) {
    for (;;) {
        const int32_t result = bus.GetActionResult();
        if (result != EVENTSTATUS_BUSY && result != EVENTSTATUS_CANCEL_REQUESTED) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The facade on COM port kPort, which leads to a pseudo-terminal served by a
// simulated meter. The port's settling pauses run on a manual clock.
class BLVMBusMeterTest : public testing::Test {
protected:
    BLVMBusMeterTest() { platform::setComPortPath(kPort, pty.slavePath()); }
    ~BLVMBusMeterTest() override { platform::setComPortPath(kPort, ""); }

    static sim::MeterConfig MeterAt2400() {
        sim::MeterConfig config;
        config.primaryAddress = 1;
        config.accessNumber = 0x21;
        config.status = 0x04;
        config.signature = 0xBEEF;
        config.records = sim::fromHex(kRecords);
        return config;
    }

    void StartMeter(sim::MeterConfig config) {
        meter = std::make_unique<sim::SimMeter>(std::move(config));
        meter->start(pty.masterFd());
    }

    // Opens and configures the port at 2400 bit/s, for meter address 1.
    static void Connect(TBLVMBus& bus) {
        bus.SetCOM_Port(kPort);
        bus.SetCOM_Speed(2400);
        bus.SetFrameAddress(1);
        ASSERT_EQ(bus.COM_OpenPort(), OPENPORT_SUCCESS);
        ASSERT_EQ(bus.COM_ReconfigurePort(), CONFIGUREPORT_SUCCESS);
    }

    std::vector<std::string> HeardFrames() const {
        std::vector<std::string> frames;
        for (const sim::Bytes& frame : meter->receivedFrames()) frames.push_back(sim::toHex(frame));
        return frames;
    }

    platform::ManualClock clock;
    platform::ScopedClock scopedClock{clock};
    ovtest::PseudoTerminal pty;
    std::unique_ptr<sim::SimMeter> meter;
};

TEST_F(BLVMBusMeterTest, ReqUd2GivesHeaderAndRecordsThroughTheAccessors) {
    StartMeter(MeterAt2400());
    TBLVMBus bus;
    Connect(bus);
    EXPECT_EQ(pty.masterBaudrate(), 2400);

    ASSERT_TRUE(bus.SendREQUD2());
    ASSERT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_DATA);
    EXPECT_EQ(bus.GetReceiveError(), 0);
    EXPECT_EQ(HeardFrames(), std::vector<std::string>{"107B017C16"});

    struct Field {
        const char* name;
        std::string value;
        std::string expected;
    };
    const Field header[] = {
        {"C", bus.GetHEADER_C_Field_Hex(), "08"},
        {"A", std::to_string(bus.GetHEADER_A_Field()), "1"},
        {"CI", bus.GetHEADER_CI_Field_Hex(), "72"},
        {"DeviceID", bus.GetHEADER_DeviceID(), "12345678"},
        {"ManufacturerID", bus.GetHEADER_ManufacturerID_Hex(), "0443"},
        {"ManufacturerName", bus.GetHEADER_ManufacturerName(), "ABC"},
        {"Generation", std::to_string(bus.GetHEADER_Generation()), "1"},
        {"Medium", std::to_string(bus.GetHEADER_Medium()), "4"},
        {"MediumName", bus.GetHEADER_MediumName(), TMBusTextTable::BuiltIn()->GetMediumName(4)},
        {"TransmissionCount", std::to_string(bus.GetHEADER_TransmissionCount()), std::to_string(0x21)},
        {"Status", bus.GetHEADER_Status(), "04"},
        {"Signature", bus.GetHEADER_Signature(), "BEEF"},
    };
    for (const Field& f : header) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.value, f.expected);
    }

    // The records as the decoder makes them of the same block.
    TDataRecordList expected;
    int32_t expectedCount = 0;
    TDataRecordDecoder decoder(expected, expectedCount, *TMBusTextTable::BuiltIn());
    ASSERT_TRUE(decoder.ProcessDataRecords(kRecords));
    ASSERT_EQ(expectedCount, 5);
    ASSERT_EQ(bus.GetDR_DataRecordNumber(), expectedCount);
    for (int n = 0; n < expectedCount; ++n) {
        SCOPED_TRACE(n);
        const TDataRecord& r = *expected[static_cast<size_t>(n)];
        EXPECT_EQ(bus.GetDR_DIFHex(n), r.DIFHex);
        EXPECT_EQ(bus.GetDR_Function(n), r.Function);
        EXPECT_EQ(bus.GetDR_FunctionStr(n), r.FunctionStr);
        EXPECT_EQ(bus.GetDR_DataField(n), r.DataField);
        EXPECT_EQ(bus.GetDR_DataFieldStr(n), r.DataFieldStr);
        EXPECT_EQ(bus.GetDR_VIFHex(n), r.VIFHex);
        EXPECT_EQ(bus.GetDR_DataHex(n), r.DataHex);
        EXPECT_EQ(bus.GetDR_SecondaryVIFHex(n), r.SecondaryVIFHex);
        EXPECT_EQ(bus.GetDR_VIFStr(n), r.VIFStr);
        EXPECT_EQ(bus.GetDR_StorageNumber(n), r.StorageNumber);
        EXPECT_EQ(bus.GetDR_Subunit(n), r.Subunit);
        EXPECT_EQ(bus.GetDR_Tariff(n), r.Tariff);
        EXPECT_EQ(bus.GetDR_UnitStr(n), r.UnitStr);
        EXPECT_EQ(bus.GetDR_DataValue(n), r.DataValue);
    }
    // A few values spelled out, so that the comparison above can't pass on
    // two empty decodings.
    EXPECT_EQ(bus.GetDR_DataValue(0), "1234");
    EXPECT_EQ(bus.GetDR_UnitStr(0), "kWh");
    EXPECT_EQ(bus.GetDR_DataHex(1), "78563412");
    EXPECT_EQ(bus.GetDR_StorageNumber(2), "1");
    EXPECT_EQ(bus.GetDR_Tariff(3), 1);
    EXPECT_EQ(bus.GetDR_DataValue(3), "12345");
    EXPECT_EQ(bus.GetDR_DIFHex(expectedCount), "");
    EXPECT_EQ(bus.GetDR_Subunit(expectedCount), -1);

    // The next read-out is a new answer: the access number counts up.
    ASSERT_TRUE(bus.SendREQUD2());
    ASSERT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
    EXPECT_EQ(bus.GetHEADER_TransmissionCount(), 0x22);
    EXPECT_EQ(bus.COM_ClosePort(), 1);
}

TEST_F(BLVMBusMeterTest, HandOverRequestsSendTheirFrames) {
    StartMeter(MeterAt2400());
    const TDateTime when = 46049.5;  // 2026-01-27 12:00
    struct Case {
        const char* name;
        std::function<bool(TBLVMBus&)> request;
        std::string frame;  // as the meter heard it
        int32_t answer;
    };
    const Case cases[] = {
        {"SendREQUD2", [](TBLVMBus& b) { return b.SendREQUD2(); }, "107B017C16", ANSWER_DATA},
        {"ApplicationReset", [](TBLVMBus& b) { return b.ApplicationReset(0x14); },
         sim::toHex(sim::encodeLong(0x73, 0x01, 0x50, {0x14})), ANSWER_ACK},
        {"APP_SendLongFrame", [](TBLVMBus& b) { return b.APP_SendLongFrame("73", "5014"); },
         sim::toHex(sim::encodeLong(0x73, 0x01, 0x50, {0x14})), ANSWER_ACK},
        {"MASTER_SendLongFrame on a direct link", [](TBLVMBus& b) { return b.MASTER_SendLongFrame("73", "5014"); },
         sim::toHex(sim::encodeLong(0x73, 0x01, 0x50, {0x14})), ANSWER_ACK},
        {"SetMeterDateTime", [when](TBLVMBus& b) { return b.SetMeterDateTime(when); },
         sim::toHex(sim::encodeLong(0x73, 0x01, 0x51, sim::fromHex("046D" + DateTimeToTypeFHex(when)))),
         ANSWER_ACK},
        {"WriteIdentificationNumber", [](TBLVMBus& b) { return b.WriteIdentificationNumber("4711"); },
         sim::toHex(sim::encodeLong(0x53, 0x01, 0x51, sim::fromHex("0C7911470000"))), ANSWER_ACK},
        {"WritePrimaryAddress", [](TBLVMBus& b) { return b.WritePrimaryAddress(1); },
         sim::toHex(sim::encodeLong(0x53, 0x01, 0x51, sim::fromHex("017A01"))), ANSWER_ACK},
        {"SwitchBaudrate to the rate in use", [](TBLVMBus& b) { return b.SwitchBaudrate(2400); },
         sim::toHex(sim::encodeLong(0x73, 0x01, 0xBB, {})), ANSWER_ACK},
    };
    TBLVMBus bus;
    Connect(bus);
    bus.SetRetries(1);
    // A rate the meter has no switch code for is refused before anything is sent.
    EXPECT_FALSE(bus.SwitchBaudrate(2500));
    EXPECT_TRUE(HeardFrames().empty());
    size_t heard = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.request(bus));
        EXPECT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
        EXPECT_EQ(bus.GetAnswerStatus(), c.answer);
        const std::vector<std::string> frames = HeardFrames();
        ASSERT_EQ(frames.size(), heard + 1);
        EXPECT_EQ(frames.back(), c.frame);
        heard = frames.size();
    }
    ASSERT_TRUE(meter->dateTime().has_value());
    EXPECT_EQ(sim::toHex(*meter->dateTime()), DateTimeToTypeFHex(when));
}

TEST_F(BLVMBusMeterTest, ReconfigureLogsItsResult) {
    const ovtest::TempFolder dir("ovis-facade-log-");
    const std::string key = "Software\\Ovis\\FacadeReconfigure";
    {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeInteger("Debug", 1);
        registry.writeInteger("AutomaticHorodate", 0);
    }
    TAdvLogging logger;
    {
        TBLVMBus bus(&logger);
        ASSERT_TRUE(bus.StartLog(platform::RegistryRoot::CurrentUser, key, dir.slashed(), "facade"));
        Connect(bus);
        bus.SetCOM_Speed(12345);  // no such rate
        EXPECT_EQ(bus.COM_ReconfigurePort(), CONFIGUREPORT_SETCOMMSTATE_ERROR);
    }
    logger.Stop();
    const std::string log = dir.read("facade.log");
    const char* expectedInOrder[] = {
        " - COMFunctions - COM_ReconfigurePort\r\n",
        " - Processing - 0\r\n",
        " - COMFunctions - COM_ReconfigurePort\r\n",
        " - Processing - 2\r\n",
        " - Functions - TBLVMBus destructor\r\n",
    };
    size_t at = 0;
    for (const char* entry : expectedInOrder) {
        SCOPED_TRACE(entry);
        const size_t found = log.find(entry, at);
        ASSERT_NE(found, std::string::npos) << log;
        at = found + 1;
    }
}

TEST_F(BLVMBusMeterTest, LineSignalsOnAPseudoTerminal) {
    TBLVMBus bus;
    // No port yet: the layer refuses.
    EXPECT_EQ(bus.SetDTR(), 0);
    Connect(bus);
    // A pseudo-terminal has no modem lines; the states are kept for the next configure.
    struct Case {
        const char* name;
        std::function<int32_t(TBLVMBus&)> request;
    };
    const Case cases[] = {
        {"SetRTS", &TBLVMBus::SetRTS},
        {"SetDTR", &TBLVMBus::SetDTR},
        {"ResetRTS", &TBLVMBus::ResetRTS},
        {"ResetDTR", &TBLVMBus::ResetDTR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request(bus), 1);
    }
    EXPECT_EQ(bus.COM_ClosePort(), 1);
    EXPECT_EQ(bus.COM_ClosePort(), 1);  // already closed
    // With the link gone, a long frame has nowhere to go.
    EXPECT_FALSE(bus.MASTER_SendLongFrame("73", "5014"));
}

TEST_F(BLVMBusMeterTest, TeardownCancelsARequestInFlight) {
    StartMeter(MeterAt2400());
    constexpr int kRetries = 255;
    {
        TBLVMBus bus;
        Connect(bus);
        bus.SetFrameAddress(7);  // nobody answers
        bus.SetRetries(kRetries);
        ASSERT_TRUE(bus.SendREQUD2());
        while (meter->receivedFrames().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The request stopped at its next cancel check instead of running out its attempts.
    const size_t heard = meter->receivedFrames().size();
    EXPECT_GE(heard, 1u);
    EXPECT_LT(heard, static_cast<size_t>(kRetries));
    // The port was let go: another facade opens it.
    TBLVMBus next;
    Connect(next);
}

TEST_F(BLVMBusMeterTest, CancelEndsTheRequestAsCancelled) {
    StartMeter(MeterAt2400());
    TBLVMBus bus;
    Connect(bus);
    bus.SetFrameAddress(7);
    bus.SetRetries(255);
    ASSERT_TRUE(bus.SendREQUD2());
    while (meter->receivedFrames().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(bus.Cancel());
    EXPECT_EQ(WaitForActionEnd(bus), EVENTSTATUS_CANCELLED);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_NONE);
    // The next request runs whole.
    bus.SetFrameAddress(1);
    ASSERT_TRUE(bus.SendREQUD2());
    EXPECT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_DATA);
}

// Two callers on one facade: each reads the status and the answer status of
// its own request, while the other's request runs and ends otherwise.
TEST_F(BLVMBusMeterTest, EachCallerReadsItsOwnRequestsStatus) {
    StartMeter(MeterAt2400());
    TBLVMBus bus;
    Connect(bus);
    ASSERT_TRUE(bus.SendREQUD2());
    ASSERT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
    ASSERT_EQ(bus.GetAnswerStatus(), ANSWER_DATA);

    struct Seen {
        int32_t Running = 0;
        int32_t Ended = 0;
        int32_t Answer = 0;
    };
    std::atomic<bool> running{false};
    std::atomic<bool> checked{false};
    auto other = std::async(std::launch::async, [&] {
        Seen seen;
        bus.SetFrameAddress(7);  // nobody answers
        bus.SetRetries(255);
        if (!bus.SendREQUD2()) return seen;
        seen.Running = bus.GetActionResult();
        running = true;
        while (!checked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!bus.Cancel()) return seen;
        seen.Ended = WaitForActionEnd(bus);
        seen.Answer = bus.GetAnswerStatus();
        return seen;
    });
    while (!running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(bus.GetActionResult(), EVENTSTATUS_DONE);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_DATA);
    checked = true;
    const Seen seen = other.get();
    EXPECT_EQ(seen.Running, EVENTSTATUS_BUSY);
    EXPECT_EQ(seen.Ended, EVENTSTATUS_CANCELLED);
    EXPECT_EQ(seen.Answer, ANSWER_NONE);
    EXPECT_EQ(bus.GetActionResult(), EVENTSTATUS_DONE);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_DATA);
}

// A close, a reopen or a hang-up issued while a scan or a call wait runs on
// the breakable thread first ends that request; the port is never replaced
// under a read or a write, and the next request finds the line as it was.
TEST_F(BLVMBusMeterTest, PortReplacedUnderARunningRequest) {
    struct Request {
        const char* name;
        std::function<bool(TBLVMBus&)> start;
    };
    struct Replacement {
        const char* name;
        std::function<int32_t(TBLVMBus&)> run;
        int32_t expected;
    };
    const Request requests[] = {
        {"primary scan", [](TBLVMBus& bus) { return bus.SetActionEvent(EVENT_PRIMARY_SCAN); }},
        {"call wait", [](TBLVMBus& bus) { return bus.MODEM_Listen(); }},
    };
    const Replacement replacements[] = {
        {"close", [](TBLVMBus& bus) { return bus.COM_ClosePort(); }, 1},
        {"reopen", [](TBLVMBus& bus) { return bus.COM_OpenPort(); }, OPENPORT_SUCCESS},
        {"hang-up with close",
         [](TBLVMBus& bus) {
             if (!bus.MODEM_HangUp(true)) return int32_t{-1};
             return WaitForActionEnd(bus);
         },
         0},  // no modem answers the hang-up
    };
    StartMeter(MeterAt2400());
    for (const Request& request : requests) {
        for (const Replacement& replacement : replacements) {
            SCOPED_TRACE(std::string(request.name) + ", " + replacement.name);
            TBLVMBus bus;
            Connect(bus);
            const size_t heard = meter->receivedFrames().size();
            ASSERT_TRUE(request.start(bus));
            if (std::string(request.name) == "primary scan") {
                while (meter->receivedFrames().size() == heard)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(replacement.run(bus), replacement.expected);
            // The request ended: the next one runs whole on the line.
            Connect(bus);
            ASSERT_TRUE(bus.SendREQUD2());
            EXPECT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
            EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_DATA);
        }
    }
}

TEST(BLVMBusCodesTest, UnknownCodesAndRequestsWithoutAPort) {
    TBLVMBus bus;
    struct Case {
        const char* name;
        std::function<int32_t(TBLVMBus&)> run;
        int32_t result;
    };
    const auto handOver = [](int32_t code) {
        return [code](TBLVMBus& b) { return b.SetActionEvent(code) ? WaitForActionEnd(b) : -1; };
    };
    const auto synchronous = [](int32_t code) {
        return [code](TBLVMBus& b) { return b.SynchronousAction(code); };
    };
    const Case cases[] = {
        {"unknown breakable code", handOver(60), EVENTSTATUS_FAILED},
        {"outside the action thread's table", synchronous(137), EVENTSTATUS_NOT_STARTED},
        // Bound, but no port is open.
        {"close without a port", synchronous(EVENT_CLOSE_PORT), 0},
        {"configure without a port", synchronous(EVENT_CONFIGURE_PORT), CONFIGUREPORT_GETCOMMSTATE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(bus), c.result);
        EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_NONE);
    }
}

TEST(BLVMBusCodesTest, SynchronousRequestsRunTheHostsMessagePump) {
    TBLVMBus bus;
    std::atomic<int> pumped{0};
    bus.SetMessagePump([&pumped] { ++pumped; });
    EXPECT_EQ(bus.COM_ClosePort(), 0);
    EXPECT_GE(pumped.load(), 1);
    bus.SetMessagePump({});
    bus.ProcessMessages();
    EXPECT_EQ(bus.COM_ClosePort(), 0);
    const int before = pumped.load();
    EXPECT_EQ(bus.COM_ClosePort(), 0);
    EXPECT_EQ(pumped.load(), before);
}

// Reads monitor traces until `last` has come or the line stays silent for 5 s.
std::string ReadTracesUntil(int fd, const std::string& last) {
    std::string text;
    while (text.find(last) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        char buffer[512];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

TEST_F(BLVMBusMeterTest, MonitorReceivesTheTracesOfARequest) {
    StartMeter(MeterAt2400());
    TBLVMBus bus(nullptr, true);
    ASSERT_NE(bus.MonitorPort(), 0);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(bus.MonitorPort()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    Connect(bus);
    ASSERT_TRUE(bus.SendREQUD2());
    ASSERT_EQ(WaitForActionEnd(bus), EVENTSTATUS_DONE);
    const std::string answer = sim::toHex(sim::encodeLong(
        0x08, 0x01, 0x72, sim::fromHex("78563412430401042104EFBE" + kRecords)));
    const std::string traces = ReadTracesUntil(fd, "2;" + answer + "|");
    close(fd);
    // Attempt, frame sent and bytes received, each ended by "|".
    const std::string expectedInOrder[] = {"0;1|", "1;107B017C16|", "2;" + answer + "|"};
    size_t at = 0;
    for (const std::string& trace : expectedInOrder) {
        SCOPED_TRACE(trace);
        const size_t found = traces.find(trace, at);
        ASSERT_NE(found, std::string::npos) << traces;
        at = found + trace.size();
    }
}

}  // namespace
