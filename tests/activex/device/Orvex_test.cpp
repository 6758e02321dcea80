// The device object on a pseudo-terminal with a simulated product meter built
// from the sample product files: links, connection and identification, areas,
// variables and raw memory access, settings and the waits.
#include "activex/device/Orvex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mbus/ConversionTools.h"
#include "mbus/ModemTapi.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/activex/device/ProductBench.h"
#include "tests/common/SimulatedLine.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimModem.h"
#include "tests/sim/SimProductMeter.h"

namespace fs = std::filesystem;

namespace {

// The folder of the sample .map and .prm files, supplied at build time.
const std::string kSamples = OV_SAMPLE_PRODUCTS_DIR;
constexpr const char* kCompact = "COMPACT_19-45";  // line-addressed EEPROM
constexpr const char* kAdvanced = "ADVANCED_10-21";  // byte-addressed EEPROM
// The port number that each test maps to its pseudo-terminal or simulated line through
// setComPortPath.
constexpr int kPort = 7;

using ovtest::TempFolder;

// The content of a sample product file.
std::string readSample(const std::string& name) {
    // Read in binary so the text comes back byte for byte; a file that does not open gives an
    // empty string, which the caller asserts against.
    std::ifstream in(fs::path(kSamples) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using ovtest::RecordingClock;
using Bench = ovtest::ProductBench;

sim::ProductMeterConfig product(const std::string& stem) { return ovtest::sampleProduct(stem); }

// The distinct line speeds in the order the meter heard them.
std::vector<int> speedSequence(const std::vector<int>& heard) {
    std::vector<int> sequence;
    for (int speed : heard)
        if (sequence.empty() || sequence.back() != speed) sequence.push_back(speed);
    return sequence;
}

std::string hexOf(const sim::Bytes& bytes) { return sim::toHex(bytes); }

// ------------------------------------------------------------------- links

TEST(OrvexLinkTest, ParameterErrorsComeBeforeAnyPortActivity) {
    TOrvex orvex;
    struct DirectCase {
        int speed;
        int port;
        TDirectConnection expected;
    };
    // The speed is tested before the port, so 600 on port 0 reports the speed and not the port;
    // 4800 and 600 are refused, as are ports 0 and -1.
    const DirectCase direct[] = {
        {4800, 1, DIRECTCONNECTION_SPEED_PARAM_ERROR}, {600, 0, DIRECTCONNECTION_SPEED_PARAM_ERROR},
        {2400, 0, DIRECTCONNECTION_COMPORT_PARAM_ERROR}, {19200, -1, DIRECTCONNECTION_COMPORT_PARAM_ERROR},
    };
    for (const DirectCase& c : direct) {
        SCOPED_TRACE(std::to_string(c.speed) + " bit/s, port " + std::to_string(c.port));
        EXPECT_EQ(orvex.CreateDirectConnection(c.speed, c.port), c.expected);
    }
    struct ModemCase {
        int speed;
        int port;
        const char* number;
        TModemConnection expected;
    };
    // For the modem the speed is tested before the port and the port before the number; an empty
    // number is refused.
    const ModemCase modem[] = {
        {4800, 0, "", MODEMCONNECTION_SPEED_PARAM_ERROR},
        {2400, 0, "", MODEMCONNECTION_COMPORT_PARAM_ERROR},
        {2400, 3, "", MODEMCONNECTION_PHONENUMBER_ERROR},
    };
    for (const ModemCase& c : modem) {
        SCOPED_TRACE(std::to_string(c.speed) + " bit/s, port " + std::to_string(c.port) + ", '" + c.number + "'");
        EXPECT_EQ(orvex.CreateModemConnection(c.speed, c.port, c.number), c.expected);
    }
    EXPECT_FALSE(orvex.CreateModemListeningConnection(4800, 1));
    EXPECT_FALSE(orvex.CreateModemListeningConnection(2400, 0));
    // Nothing reached the facade or the port.
    EXPECT_EQ(orvex.GetCOM_Port(), 1);
    // Speed 9600, no link and no port handle are the defaults, as is port 1 above, so the refused
    // calls left no state behind.
    EXPECT_EQ(orvex.GetCOM_Speed(), 9600);
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
    EXPECT_EQ(orvex.Variables().s_PortHandle, nullptr);
}

TEST(OrvexLinkTest, DirectLinkOpensPausesResumesAndClosesOnAPseudoTerminal) {
    RecordingClock clock;
    const platform::ScopedClock scoped(clock);
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(kPort, pty.slavePath());
    TOrvex orvex;
    ASSERT_EQ(orvex.CreateDirectConnection(19200, kPort), DIRECTCONNECTION_OK);
    EXPECT_EQ(orvex.GetLinkKind(), LINK_DIRECT);
    EXPECT_EQ(orvex.GetCOM_Port(), kPort);
    // The master side of the pseudo-terminal reports the speed the control set on the slave side.
    EXPECT_EQ(pty.masterBaudrate(), 19200);
    EXPECT_EQ(orvex.GetLinkSpeed(), 19200);

    // Pause closes the port but keeps the link kind; a second Pause still succeeds, and Resume
    // reopens at the same speed.
    EXPECT_TRUE(orvex.Pause());
    EXPECT_EQ(orvex.GetLinkKind(), LINK_DIRECT);
    EXPECT_TRUE(orvex.Pause());  // already closed
    EXPECT_TRUE(orvex.Resume());
    EXPECT_EQ(pty.masterBaudrate(), 19200);

    // Ending an open link clears the link kind, and ending it again succeeds, unlike ending a link
    // that was never opened in the next test.
    EXPECT_TRUE(orvex.TerminateDirectConnection());
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
    EXPECT_TRUE(orvex.TerminateDirectConnection());  // already closed
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
}

TEST(OrvexLinkTest, TerminatingALinkNeverOpenedFailsAndLeavesNoLink) {
    TOrvex orvex;
    EXPECT_FALSE(orvex.TerminateDirectConnection());
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
}

TEST(OrvexLinkTest, APortThatDoesNotOpenLeavesNoLink) {
    // A path that cannot be opened: the speed is already stored, but no link is made, so Resume
    // and Connect have nothing to work with.
    platform::setComPortPath(kPort + 1, "/nonexistent/ov-tty");
    TOrvex orvex;
    EXPECT_EQ(orvex.CreateDirectConnection(1200, kPort + 1), DIRECTCONNECTION_PORT_NOT_OPEN);
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
    EXPECT_EQ(orvex.GetLinkSpeed(), 1200);  // taken once speed and port passed their tests
    EXPECT_FALSE(orvex.Resume());
    EXPECT_EQ(orvex.Connect(254), CONNECT_NO_CONNECTION_AVAILABLE);
}

TEST(OrvexLinkTest, StoppingTheWaitForACallCancelsIt) {
    RecordingClock clock;
    const platform::ScopedClock scoped(clock);
    ovtest::PseudoTerminal pty;
    platform::setComPortPath(kPort, pty.slavePath());
    TOrvex orvex;
    // Counts the control's calls to the message pump.
    int pumped = 0;
    orvex.SetMessagePump([&pumped] { ++pumped; });
    // Nothing running: nothing to await.
    EXPECT_TRUE(orvex.StopModemListeningConnection());
    // With no listen running, stopping returns at once without calling the pump.
    EXPECT_EQ(pumped, 0);

    ASSERT_EQ(orvex.CreateDirectConnection(9600, kPort), DIRECTCONNECTION_OK);
    // Starts waiting for a call; none comes on the pseudo-terminal, so it stays unestablished.
    ASSERT_TRUE(orvex.ModemListen());
    EXPECT_EQ(orvex.IsModemListeningConnectionEstablished(), 0);
    EXPECT_TRUE(orvex.StopModemListeningConnection());
    // The cancelled wait leaves EVENTSTATUS_CANCELLED as the action result.
    EXPECT_EQ(orvex.GetActionResult(), EVENTSTATUS_CANCELLED);
    // Messages are pumped only while the cancelled wait is still running,
    // which a quick worker may already have left.
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
    // Its result is not checked, since the link kind is already none.
    orvex.TerminateDirectConnection();
}

// ------------------------------------------------------- connect, identity

TEST(OrvexConnectTest, AddressIsTestedBeforeTheLink) {
    // Addresses 0 to 250 and 254 pass the test and then fail for want of a link; 251 to 253, 255
    // and -1 are refused first.
    TOrvex orvex;
    struct Case {
        int address;
        TConnectStatus expected;
    };
    const Case cases[] = {
        {-1, CONNECT_PRIMARYADDRESS_PARAM_ERROR}, {251, CONNECT_PRIMARYADDRESS_PARAM_ERROR},
        {252, CONNECT_PRIMARYADDRESS_PARAM_ERROR}, {253, CONNECT_PRIMARYADDRESS_PARAM_ERROR},
        {255, CONNECT_PRIMARYADDRESS_PARAM_ERROR}, {0, CONNECT_NO_CONNECTION_AVAILABLE},
        {250, CONNECT_NO_CONNECTION_AVAILABLE}, {254, CONNECT_NO_CONNECTION_AVAILABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(orvex.Connect(c.address), c.expected);
    }
    // No connection was made, and the radio connect also reports no link available.
    EXPECT_FALSE(orvex.Connected);
    EXPECT_EQ(orvex.WRX_Connect(), CONNECT_NO_CONNECTION_AVAILABLE);
}

TEST(OrvexConnectTest, Connect254GivesTheProductIdentity) {
    sim::ProductMeterConfig config = product(kCompact);
    // Distinct state, fabrication and identification values, so each getter can be told apart.
    config.state = 3;
    config.fabricationNumber = 0x12345678;
    config.identification = 0x87654321;
    Bench bench(config);
    TOrvex& orvex = bench.orvex;

    ASSERT_EQ(orvex.Connect(254), CONNECT_OK);
    EXPECT_TRUE(orvex.Connected);
    EXPECT_EQ(orvex.GetConnect_Speed(), 2400);
    EXPECT_EQ(orvex.GetConnect_ProductType(), PRODUCTTYPE_COMPACT_REMOVABLE);
    EXPECT_EQ(orvex.GetConnect_MetrologicalVersion(), "19");
    EXPECT_EQ(orvex.GetConnect_ApplicativeVersion(), "45");
    EXPECT_EQ(orvex.GetConnect_TestVersion(), "00");
    EXPECT_EQ(orvex.GetConnect_ProductState(), 3);
    // 0x12345678 reads back as the text 12345678, and the identification 0x87654321 reads back as
    // the customer number.
    EXPECT_EQ(orvex.GetConnect_FabricationNumber(), "12345678");
    EXPECT_EQ(orvex.GetConnect_CustomerNumber(), "87654321");
    EXPECT_EQ(orvex.GetConnect_Generation(), "1");
    // Once connected, areas can be locked by name in either letter case.
    EXPECT_TRUE(orvex.LockArea(MEM_RAM, "devicespecific"));
    EXPECT_TRUE(orvex.LockArea(MEM_EEPROM, "FDR13"));
    EXPECT_EQ(orvex.GetErrorDescription(0, 0), "Temperature acquisition");

    // Connected: another address gives OK at once, with no traffic.
    const size_t heard = bench.meter.receivedFrames().size();
    // Already connected, Connect with any valid address and WRX_Connect both return OK without a
    // frame to the meter.
    EXPECT_EQ(orvex.Connect(5), CONNECT_OK);
    EXPECT_EQ(orvex.WRX_Connect(), CONNECT_OK);
    EXPECT_EQ(bench.meter.receivedFrames().size(), heard);

    // Disconnect drops the maps and parameters, so no area can be locked, but it keeps the
    // identity and the direct link; disconnecting again also succeeds.
    EXPECT_TRUE(orvex.Disconnect());
    EXPECT_FALSE(orvex.Connected);
    EXPECT_FALSE(orvex.LockArea(MEM_RAM, "DeviceSpecific"));
    EXPECT_EQ(orvex.LockModel().Context.Parameters, nullptr);
    EXPECT_EQ(orvex.GetConnect_FabricationNumber(), "12345678");  // the identity stays
    EXPECT_EQ(orvex.GetLinkKind(), LINK_DIRECT);
    EXPECT_TRUE(orvex.Disconnect());
}

TEST(OrvexConnectTest, TheScanGoesDownFromTheLinkSpeedToTheMeter) {
    sim::ProductMeterConfig config = product(kAdvanced);
    // The meter answers only at 2400, while the link starts at 19200.
    config.baudrate = 2400;
    Bench bench(config, 19200);
    ASSERT_EQ(bench.orvex.Connect(254), CONNECT_OK);
    EXPECT_EQ(bench.orvex.GetConnect_Speed(), 2400);
    EXPECT_EQ(bench.orvex.GetConnect_ProductType(), PRODUCTTYPE_ADVANCED);
    // The control steps down through 19200, 9600 and 2400 and stops at the first speed that
    // answers.
    EXPECT_EQ(speedSequence(bench.meter.heardSpeeds()), (std::vector<int>{19200, 9600, 2400}));
}

TEST(OrvexConnectTest, NoAnswerTriesOnlySpeedsBelowTheLinkAndClosesThePort) {
    sim::ProductMeterConfig config = product(kCompact);
    // The meter sits at 19200, above the 2400 link, so the scan tries only 2400, 1200 and 300 with
    // retries at 1 and then gives up.
    config.baudrate = 19200;
    Bench bench(config, 2400);
    bench.orvex.SetRetries(1);
    EXPECT_EQ(bench.orvex.Connect(254), CONNECT_NO_ANSWER);
    EXPECT_EQ(speedSequence(bench.meter.heardSpeeds()), (std::vector<int>{2400, 1200, 300}));
    EXPECT_FALSE(bench.orvex.Connected);
    EXPECT_EQ(bench.orvex.GetLinkKind(), LINK_DIRECT);
    // After no answer the control has closed the port itself, although the link kind stays direct.
    EXPECT_EQ(bench.orvex.Variables().s_PortHandle, nullptr);
    // The control closed the port itself; ending the link still succeeds.
    EXPECT_TRUE(bench.orvex.TerminateDirectConnection());
    EXPECT_EQ(bench.orvex.GetLinkKind(), LINK_NONE);
}

// Modem timings cut to milliseconds: the device object's waits run in real time.
sim::ModemConfig quickModem() {
    sim::ModemConfig config;
    config.dialDelayMs = 20;
    config.ringPeriodMs = 20;
    config.answerDelayMs = 20;
    config.guardTimeMs = 1;
    return config;
}

// A device object on a simulated line to a simulated modem (none when the
// config is empty), with a plain meter behind it for the calls.
class ModemBench {
public:
    // The modem is built only when a config is given. It gets the line and the meter, both
    // declared before it, so both outlive it.
    explicit ModemBench(std::optional<sim::ModemConfig> config) {
        orvex.Variables().s_Parity = 0;  // a pseudo-terminal takes no parity bit
        if (config) {
            modem.emplace(serial.line(), *config, &meter);
            modem->start();
        }
    }

    // Members are built in declaration order, so the recording clock is installed before the line,
    // the modem and the control exist, and it outlives them all.
    RecordingClock clock;
    platform::ScopedClock scopedClock{clock};
    ovtest::ScopedSimulatedSerial serial{kPort};
    sim::SimMeter meter{sim::MeterConfig{}};
    std::optional<sim::SimModem> modem;
    TOrvex orvex;
};

TEST(OrvexModemLinkTest, DialResultsGiveTheLink) {
    using sim::DialOutcome;
    struct Case {
        const char* name;
        std::optional<DialOutcome> dial;  // none: no modem on the line
        std::string init;
        TModemConnection expected;
        TOrvexLinkKind link;
    };
    // A modem that connects but refuses the init string gives an internal error rather than a dial
    // failure; with no modem the control reports none connected.
    const Case cases[] = {
        {"connected", DialOutcome::Connect, "", MODEMCONNECTION_OK, LINK_MODEM},
        {"no carrier", DialOutcome::NoCarrier, "", MODEMCONNECTION_CONNECTION_FAILED, LINK_NONE},
        {"busy", DialOutcome::Busy, "", MODEMCONNECTION_CONNECTION_FAILED, LINK_NONE},
        {"modem configuration failed", DialOutcome::Connect, "AT+ZZ=10", MODEMCONNECTION_INTERNAL_ERROR, LINK_NONE},
        {"no modem", std::nullopt, "", MODEMCONNECTION_NO_MODEM_CONNECTED, LINK_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<sim::ModemConfig> config;
        if (c.dial) {
            config = quickModem();
            config->dialOutcome = *c.dial;
        }
        ModemBench bench(config);
        bench.orvex.Variables().s_InitString = c.init;
        // Each case dials at 9600 and checks the link kind; only a successful dial leaves a modem
        // link.
        EXPECT_EQ(bench.orvex.CreateModemConnection(9600, kPort, "0123456"), c.expected);
        EXPECT_EQ(bench.orvex.GetLinkKind(), c.link);
    }
}

TEST(OrvexModemLinkTest, ADialledLinkIsAskedOnceHungUpAndEnded) {
    ModemBench bench(quickModem());
    TOrvex& orvex = bench.orvex;
    // A first dial, followed by the hang-up command on its own.
    ASSERT_EQ(orvex.CreateModemConnection(9600, kPort, "0123456"), MODEMCONNECTION_OK);
    ASSERT_TRUE(bench.modem->online());

    // The hang-up command keeps the port and the link, and says whether the modem hung up.
    EXPECT_TRUE(orvex.ModemSendHangUpCommand());
    EXPECT_FALSE(bench.modem->online());
    EXPECT_EQ(orvex.GetLinkKind(), LINK_MODEM);
    EXPECT_NE(orvex.Variables().s_PortHandle, nullptr);

    // Dialled again: a modem that ignores the escape stays online.
    ASSERT_EQ(orvex.CreateModemConnection(9600, kPort, "0123456"), MODEMCONNECTION_OK);
    // With escapes ignored, the modem stays online and the command reports false.
    bench.modem->ignoreEscapes(true);
    EXPECT_FALSE(orvex.ModemSendHangUpCommand());
    EXPECT_TRUE(bench.modem->online());

    // The link is ended by the hang-up with close.
    bench.modem->ignoreEscapes(false);
    // With escapes honoured again, terminating hangs up and ends the link.
    EXPECT_EQ(orvex.TerminateModemConnection(), TERMINATEMODEM_OK);
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
    EXPECT_FALSE(bench.modem->online());
}

TEST(OrvexModemLinkTest, AModemLinkAsksOnceAtThePresentSpeed) {
    ModemBench bench(quickModem());
    TOrvex& orvex = bench.orvex;
    ASSERT_EQ(orvex.CreateModemConnection(9600, kPort, "0123456"), MODEMCONNECTION_OK);
    // With retries at 1 the modem hears exactly one data frame: over a modem the control asks once
    // without scanning other speeds, and the port stays at 9600.
    orvex.SetRetries(1);
    orvex.SetFrameAddress(254);
    EXPECT_EQ(orvex.Connect(254), CONNECT_NO_ANSWER);  // the meter knows no maker frames
    EXPECT_EQ(bench.modem->dataReceived().size(), 1u);
    EXPECT_EQ(orvex.GetCOM_Speed(), 9600);
    EXPECT_EQ(orvex.GetLinkKind(), LINK_MODEM);
}

TEST(OrvexModemLinkTest, AListeningConnectionIsAModemLink) {
    ModemBench bench(quickModem());
    TOrvex& orvex = bench.orvex;
    // Listening makes a modem link at once, before any call arrives.
    ASSERT_TRUE(orvex.CreateModemListeningConnection(9600, kPort));
    EXPECT_EQ(orvex.GetLinkKind(), LINK_MODEM);
    EXPECT_EQ(orvex.TerminateModemConnection(), TERMINATEMODEM_OK);
    EXPECT_EQ(orvex.GetLinkKind(), LINK_NONE);
}

TEST(OrvexConnectTest, IdentificationRecordLayoutsAndMalformedRecords) {
    struct Case {
        const char* name;
        std::optional<uint8_t> testVersion;
        std::optional<sim::Bytes> information;
        bool valid;
        const char* expectedTest;
        int expectedState;
        const char* expectedFabrication;
    };
    // The real product type, for the 20-digit record whose first byte is the type.
    const uint8_t type = product(kCompact).productType;
    // The records hold the type, metrological, applicative and state bytes, then the fabrication
    // number lowest byte first, so C3 B2 A1 00 reads as 00A1B2C3; the 18-digit layout adds a test
    // version.
    const Case cases[] = {
        {"16 digits", std::nullopt, std::nullopt, true, "00", 2, "00A1B2C3"},
        {"18 digits", 0x07, std::nullopt, true, "07", 2, "00A1B2C3"},
        // Any length but 18 has the 16-digit layout; the rest is not read.
        {"20 digits", std::nullopt, sim::Bytes{type, 0x19, 0x45, 2, 0xC3, 0xB2, 0xA1, 0x00, 0xEE, 0xFF}, true, "00", 2,
         "00A1B2C3"},
        {"14 digits", std::nullopt, sim::Bytes{0, 0x19, 0x45, 2, 0xC3, 0xB2, 0xA1}, false, "", 0, ""},
        {"empty record", std::nullopt, sim::Bytes{}, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ProductMeterConfig config = product(kCompact);
        config.state = 2;
        config.fabricationNumber = 0x00A1B2C3;
        config.testVersion = c.testVersion;
        config.information = c.information;
        Bench bench(config);
        // A record too short for the fields throws EConvertError out of Connect. That leaves the
        // control unconnected and without a version, but keeps the direct link.
        if (c.valid) {
            EXPECT_EQ(bench.orvex.Connect(254), CONNECT_OK);
            EXPECT_EQ(bench.orvex.GetConnect_TestVersion(), c.expectedTest);
            EXPECT_EQ(bench.orvex.GetConnect_ProductState(), c.expectedState);
            EXPECT_EQ(bench.orvex.GetConnect_FabricationNumber(), c.expectedFabrication);
            EXPECT_EQ(bench.orvex.GetConnect_MetrologicalVersion(), "19");
        } else {
            EXPECT_THROW(bench.orvex.Connect(254), EConvertError);
            EXPECT_FALSE(bench.orvex.Connected);
            EXPECT_FALSE(bench.orvex.LockArea(MEM_RAM, "DeviceSpecific"));
            EXPECT_EQ(bench.orvex.GetConnect_MetrologicalVersion(), "");
            EXPECT_EQ(bench.orvex.GetLinkKind(), LINK_DIRECT);
        }
    }
}

TEST(OrvexConnectTest, MissingOrBrokenFilesLeaveNothingBehind) {
    Bench bench(product(kCompact));
    TOrvex& orvex = bench.orvex;
    const std::string map = readSample(std::string(kCompact) + ".map");
    const std::string prm = readSample(std::string(kCompact) + ".prm");
    ASSERT_FALSE(map.empty());
    ASSERT_FALSE(prm.empty());
    // The Mask_CRC value is made to start with zz by inserting it right after the nine characters
    // of Mask_CRC=.
    std::string withBadMask = prm;
    const size_t mask = withBadMask.find("Mask_CRC=");
    ASSERT_NE(mask, std::string::npos);
    withBadMask.insert(mask + 9, "zz");
    const std::string mapLine = std::to_string(std::count(map.begin(), map.end(), '\n') + 1);
    struct Case {
        const char* name;
        std::optional<std::string> map;
        std::optional<std::string> prm;
        TConnectStatus expected;
        std::string logged;  // what the log says of the broken file; empty: no such line
    };
    // Each case gives what Connect returns and the start of what the log says about the broken
    // file; missing files write no such line.
    const Case cases[] = {
        {"no files", std::nullopt, std::nullopt, CONNECT_MAP_ERROR, ""},
        {"parameters only", std::nullopt, prm, CONNECT_MAP_ERROR, ""},
        {"map only", map, std::nullopt, CONNECT_PARAM_FILE_ERROR, ""},
        {"map with a size that is no number", map + "Bad;byte;DS;one;0;0400;0;0;16;0\n", prm, CONNECT_MAP_ERROR,
         ".map line " + mapLine + " 'Bad;byte;DS;one;0;0400;0;0;16;0': 'one' is not a valid integer value"},
        {"map with a default that does not convert", map + "Bad;word;MODEM;2;0;-;0;40;105;x\n", prm,
         CONNECT_MAP_ERROR, ".map line " + mapLine + " 'Bad;word;MODEM;2;0;-;0;40;105;x': "},
        {"broken map and missing parameters", map + "Bad;byte;DS;one;0;0400;0;0;16;0\n", std::nullopt,
         CONNECT_MAP_ERROR, ".map line " + mapLine + " "},
        {"parameters with a mask that is no number", map, withBadMask, CONNECT_PARAM_FILE_ERROR,
         ".prm [Test] line 'Mask_CRC=zz0x0200': 'zz0x0200' is not a valid integer value"},
        {"both files", map, prm, CONNECT_OK, ""},
    };
    // Logging is switched on through registry values under the current-user root, which
    // LOG_StartLog reads.
    const std::string logKey = "Software\\OvisTest\\ConnectLog";
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(logKey, true));
    registry.writeInteger("Debug", 1);
    registry.writeInteger("AutomaticHorodate", 0);
    const TempFolder logs;
    ASSERT_TRUE(orvex.LOG_StartLog(ROOTKEY_HKEY_CURRENT_USER, logKey, logs.slashed(), "connect"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the files of one case are not seen by the next.
        const TempFolder products;
        if (c.map) products.write(std::string(kCompact) + ".map", *c.map);
        if (c.prm) products.write(std::string(kCompact) + ".prm", *c.prm);
        orvex.SetMapFolder(products.slashed());
        // The log's length before this case, so the search starts at this case's lines.
        const size_t logStart = logs.read("connect.log").size();
        EXPECT_EQ(orvex.Connect(254), c.expected);
        const std::string log = logs.read("connect.log");
        // The line about a broken file begins with Connect and the file's full path, folder and
        // stem.
        const size_t logged = log.find("Connect : " + products.slashed() + kCompact, logStart);
        if (c.logged.empty()) {
            EXPECT_EQ(logged, std::string::npos);
        } else {
            ASSERT_NE(logged, std::string::npos);
            EXPECT_NE(log.find(c.logged, logged), std::string::npos) << log.substr(logged, 200);
        }
        // Only full success connects and loads both maps and the parameters, while in every case
        // the identity was read and the port stays open.
        EXPECT_EQ(orvex.Connected, c.expected == CONNECT_OK);
        EXPECT_EQ(orvex.LockModel().Ram != nullptr, c.expected == CONNECT_OK);
        EXPECT_EQ(orvex.LockModel().Eeprom != nullptr, c.expected == CONNECT_OK);
        EXPECT_EQ(orvex.LockModel().Context.Parameters != nullptr, c.expected == CONNECT_OK);
        EXPECT_EQ(orvex.GetConnect_ApplicativeVersion(), "45");  // the identity was read
        EXPECT_EQ(orvex.GetLinkKind(), LINK_DIRECT);
        EXPECT_NE(orvex.Variables().s_PortHandle, nullptr);  // the port stays open
        // Resets the state for the next case; its result is not checked.
        orvex.Disconnect();
    }
}

TEST(OrvexConnectTest, CheckWritingSetBeforeConnectReachesTheMaps) {
    Bench bench(product(kCompact));
    // Set before connecting, the flag is carried into the RAM map when it is built; after
    // connecting, the setters change the maps at once.
    bench.orvex.SetRAMCheckWriting(true);
    ASSERT_EQ(bench.orvex.Connect(254), CONNECT_OK);
    EXPECT_TRUE(bench.orvex.LockModel().Ram->CheckWriting);
    EXPECT_FALSE(bench.orvex.LockModel().Eeprom->CheckWriting);
    bench.orvex.SetEEPCheckWriting(true);
    bench.orvex.SetRAMCheckWriting(false);
    EXPECT_TRUE(bench.orvex.LockModel().Eeprom->CheckWriting);
    EXPECT_FALSE(bench.orvex.LockModel().Ram->CheckWriting);
}

// ------------------------------------------------------ areas and variables

class OrvexAccessTest : public testing::Test {
protected:
    // bench is declared first, so it is built before orvex and meter bind to its members.
    OrvexAccessTest() : bench(product(kCompact)), orvex(bench.orvex), meter(bench.meter) {}
    // Every test starts connected to the compact product at address 254.
    void SetUp() override { ASSERT_EQ(orvex.Connect(254), CONNECT_OK); }

    // Where the simulator placed an area, looked up by its key.
    sim::SimProductMeter::AreaPlace ramArea(const std::string& key) const { return *meter.ramArea(key); }
    sim::SimProductMeter::AreaPlace eepromArea(const std::string& key) const { return *meter.eepromArea(key); }

    Bench bench;
    TOrvex& orvex;
    sim::SimProductMeter& meter;
};

TEST_F(OrvexAccessTest, ReadAreaFillsTheImageFromTheMeter) {
    const auto ds = ramArea("DS");
    // The area has not been read yet, so its checksum cannot be tested.
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_RAM, "DeviceSpecific"), TESTCHECKSUM_AREA_NOT_READ);
    ASSERT_EQ(orvex.ReadArea(MEM_RAM, "devicespecific"), READSTATUS_OK);
    // The dump matches the meter's bytes for the area, in hex.
    EXPECT_EQ(orvex.GetAreaDump(MEM_RAM, "DeviceSpecific"), hexOf(meter.ram(ds.address, ds.size)));
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_RAM, "DeviceSpecific"), TESTCHECKSUM_OK);
    // "Temp_Tref" is the char at offset 32.
    EXPECT_EQ(orvex.GetVariableValue(MEM_RAM, "DeviceSpecific", "temp_tref").asInt(),
              static_cast<int8_t>(meter.ram(ds.address + 32, 1)[0]));

    // Line-addressed EEPROM: the image is whole lines; the variables' bytes match.
    const auto settable = eepromArea("SETTABLE");
    ASSERT_EQ(orvex.ReadArea(MEM_EEPROM, "Settable"), READSTATUS_OK);
    const std::string dump = orvex.GetAreaDump(MEM_EEPROM, "Settable");
    // Lines of 16 bytes make the dump a multiple of 32 hex characters, and only its first
    // settable.size bytes belong to the area.
    EXPECT_EQ(dump.size() % 32, 0u);
    EXPECT_EQ(dump.substr(0, 2 * settable.size), hexOf(meter.eeprom(settable.address, settable.size)));
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_EEPROM, "Settable"), TESTCHECKSUM_OK);
}

TEST_F(OrvexAccessTest, UnknownAreasGiveTheNotFoundResultOfEachOperation) {
    struct Case {
        int memory;
        const char* area;
    };
    // Memories 2 and -1 are neither RAM nor EEPROM, and an area of one memory is not found in the
    // other.
    const Case cases[] = {
        {MEM_RAM, "DeviceSpecificCorrection"},  // an EEPROM area only
        {2, "DeviceSpecific"},
        {-1, "DeviceSpecific"},
        {MEM_EEPROM, "NoSuchArea"},
    };
    // No operation on an unknown area may send a frame.
    const size_t heard = meter.receivedFrames().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " " + c.area);
        EXPECT_FALSE(orvex.LockArea(c.memory, c.area));
        EXPECT_EQ(orvex.ReadArea(c.memory, c.area), READSTATUS_AREA_NOT_FOUND);
        // The read and get operations give the integer 0, and every other operation gives its own
        // not-found result.
        EXPECT_EQ(orvex.ReadVariable(c.memory, c.area, "Checksum"), TVariant::I4(0));
        EXPECT_EQ(orvex.GetReadStatus(), READSTATUS_AREA_NOT_FOUND);
        EXPECT_EQ(orvex.GetAreaDump(c.memory, c.area), "");
        EXPECT_EQ(orvex.GetAreaVariableList(c.memory, c.area), "");
        EXPECT_EQ(orvex.GetVariableValue(c.memory, c.area, "Checksum"), TVariant::I4(0));
        EXPECT_EQ(orvex.SetVariableValue(c.memory, c.area, "Checksum", TVariant::I4(1)), SETVALUE_AREA_NOT_FOUND);
        EXPECT_EQ(orvex.SetVariableValueText(c.memory, c.area, "Checksum", "1"), SETVALUE_AREA_NOT_FOUND);
        EXPECT_EQ(orvex.TestAreaChecksum(c.memory, c.area), TESTCHECKSUM_AREA_NOT_FOUND);
        EXPECT_EQ(orvex.WriteArea(c.memory, c.area), WRITEAREA_AREA_NOT_FOUND);
        EXPECT_EQ(orvex.WriteVariable(c.memory, c.area, "Checksum", TVariant::I4(1)), WRITEVARIABLE_AREA_NOT_FOUND);
    }
    // The contiguous RAM read does not find an EEPROM area.
    EXPECT_EQ(orvex.ReadContiguousRAM("Modem", "A", "B"), READCONTIGUOUS_AREA_NOT_FOUND);  // EEPROM only
    EXPECT_EQ(meter.receivedFrames().size(), heard);
}

TEST_F(OrvexAccessTest, ReadVariableSetsItsStatusOnEveryRead) {
    // One try, so each faulty read fails quickly.
    orvex.SetRetries(1);
    const auto ds = ramArea("DS");
    const TVariant value = orvex.ReadVariable(MEM_RAM, "DeviceSpecific", "Temp_Tref");
    EXPECT_EQ(orvex.GetReadStatus(), READSTATUS_OK);
    EXPECT_EQ(value.asInt(), static_cast<int8_t>(meter.ram(ds.address + 32, 1)[0]));

    // An unknown variable reads as 0 with its own status, not as a failed transfer.
    EXPECT_EQ(orvex.ReadVariable(MEM_RAM, "DeviceSpecific", "NoSuchVariable"), TVariant::I4(0));
    EXPECT_EQ(orvex.GetReadStatus(), READSTATUS_VARIABLE_NOT_FOUND);

    struct Fault {
        const char* name;
        sim::ProductMeterFaults faults;
    };
    // Three faults (no answer, a wrong checksum, an answer cut after 20 bytes), each of which must
    // read as a communication error.
    sim::ProductMeterFaults silent, corrupt, shortAnswer;
    silent.silent = true;
    corrupt.corruptChecksum = true;
    shortAnswer.cutAnswerAfter = 20;
    for (const Fault& f : {Fault{"no answer", silent}, Fault{"bad checksum", corrupt}, Fault{"short answer", shortAnswer}}) {
        SCOPED_TRACE(f.name);
        meter.setFaults(f.faults);
        EXPECT_EQ(orvex.ReadVariable(MEM_RAM, "DeviceSpecific", "Temp_Tref"), TVariant::I4(0));
        EXPECT_EQ(orvex.GetReadStatus(), READSTATUS_COMM_ERROR);
        EXPECT_EQ(orvex.ReadArea(MEM_RAM, "Settable"), READSTATUS_COMM_ERROR);
        // With the faults cleared the next read succeeds, so the status reflects only the latest
        // read.
        meter.setFaults({});
        orvex.ReadVariable(MEM_RAM, "DeviceSpecific", "Temp_Tref");
        EXPECT_EQ(orvex.GetReadStatus(), READSTATUS_OK);
    }
}

TEST_F(OrvexAccessTest, WriteAreaWithReadBackAndAValueThatDoesNotReadBack) {
    const auto settable = ramArea("SETTABLE");
    orvex.SetRAMCheckWriting(true);
    // Writing an area that has not been read yet is refused with VALUE_UNKNOWN.
    EXPECT_EQ(orvex.WriteArea(MEM_RAM, "Settable"), WRITEAREA_VARIABLE_VALUE_UNKNOWN);
    ASSERT_EQ(orvex.ReadArea(MEM_RAM, "Settable"), READSTATUS_OK);
    // The primary address is set to 5 and written, and the area's first byte in the meter becomes
    // 5.
    ASSERT_EQ(orvex.SetVariableValue(MEM_RAM, "Settable", "Mbus_PrimaryAddr", TVariant::I4(5)), SETVALUE_OK);
    EXPECT_EQ(orvex.WriteArea(MEM_RAM, "Settable"), WRITEAREA_OK);
    EXPECT_EQ(meter.ram(settable.address, 1), sim::Bytes{5});
    // The checksum was recomputed into the meter as well.
    ASSERT_EQ(orvex.ReadArea(MEM_RAM, "Settable"), READSTATUS_OK);
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_RAM, "Settable"), TESTCHECKSUM_OK);

    sim::ProductMeterFaults differ;
    // The meter now stores something other than what it was sent, so the checked read-back reports
    // CHECK_ERROR.
    differ.storeDifferent = true;
    meter.setFaults(differ);
    ASSERT_EQ(orvex.SetVariableValue(MEM_RAM, "Settable", "Mbus_PrimaryAddr", TVariant::I4(6)), SETVALUE_OK);
    EXPECT_EQ(orvex.WriteArea(MEM_RAM, "Settable"), WRITEAREA_CHECK_ERROR);
    EXPECT_EQ(orvex.GetVariableValue(MEM_RAM, "Settable", "Mbus_PrimaryAddr").asInt(), 7);  // what the meter holds

    // The flowing-data area takes single variables; the read-back finds the difference.
    EXPECT_EQ(orvex.WriteVariable(MEM_RAM, "FlowData", "DeltaT0PhaseMeasureNbDone", TVariant::I4(0x20)),
              WRITEVARIABLE_ERROR);
    // On an area that cannot be written one variable at a time, the refusal comes even for a name
    // that does not exist; on FlowData an unknown name gives VARIABLE_NOT_FOUND.
    EXPECT_EQ(orvex.WriteVariable(MEM_RAM, "Settable", "NoSuchVariable", TVariant::I4(1)),
              WRITEVARIABLE_AREA_NOT_INDIVIDUALLY_WRITABLE);
    EXPECT_EQ(orvex.WriteVariable(MEM_RAM, "FlowData", "NoSuchVariable", TVariant::I4(1)),
              WRITEVARIABLE_VARIABLE_NOT_FOUND);

    // Without the read-back the same write passes.
    orvex.SetRAMCheckWriting(false);
    // With the read-back off, the meter's different store goes unnoticed.
    EXPECT_EQ(orvex.WriteVariable(MEM_RAM, "FlowData", "DeltaT0PhaseMeasureNbDone", TVariant::I4(0x20)),
              WRITEVARIABLE_OK);
    meter.setFaults({});
    // The Variable area accepts no write at all.
    EXPECT_EQ(orvex.WriteArea(MEM_RAM, "Variable"), WRITEAREA_AREA_NOT_WRITABLE);
}

TEST_F(OrvexAccessTest, WriteAreaOfLineAddressedEepromReadsBack) {
    const auto settable = eepromArea("SETTABLE");
    orvex.SetEEPCheckWriting(true);
    ASSERT_EQ(orvex.ReadArea(MEM_EEPROM, "Settable"), READSTATUS_OK);
    ASSERT_EQ(orvex.SetVariableValue(MEM_EEPROM, "Settable", "Mbus_PrimaryAddr", TVariant::I4(9)), SETVALUE_OK);
    // With checking on, the line-addressed write succeeds and the meter's first byte holds 9.
    EXPECT_EQ(orvex.WriteArea(MEM_EEPROM, "Settable"), WRITEAREA_OK);
    EXPECT_EQ(meter.eeprom(settable.address, 1), sim::Bytes{9});
}

TEST_F(OrvexAccessTest, ReadContiguousRamAndRawTransfers) {
    const auto ds = ramArea("DS");
    const size_t heard = meter.receivedFrames().size();
    // The from variable is looked up before the to variable.
    EXPECT_EQ(orvex.ReadContiguousRAM("DeviceSpecific", "Nope", "Display_ConfigL1"),
              READCONTIGUOUS_VARIABLE_FROM_NOT_FOUND);
    EXPECT_EQ(orvex.ReadContiguousRAM("DeviceSpecific", "Energy_Combined", "Nope"),
              READCONTIGUOUS_VARIABLE_TO_NOT_FOUND);
    // With from after to, nothing is read and the call still succeeds; none of these three calls
    // sends a frame.
    EXPECT_EQ(orvex.ReadContiguousRAM("DeviceSpecific", "Display_ConfigL1", "Energy_Combined"),
              READCONTIGUOUS_SUCCESS);  // reversed: nothing to read
    EXPECT_EQ(meter.receivedFrames().size(), heard);

    // Change the meter's RAM behind the image, then refresh a span of it.
    ASSERT_TRUE(orvex.RAMAnywhereWriting(ds.address + 1, "2a2B3C"));
    // Hex is accepted in either letter case and read back in upper case.
    EXPECT_EQ(meter.ram(ds.address + 1, 3), (sim::Bytes{0x2A, 0x2B, 0x3C}));
    EXPECT_EQ(orvex.RAMAnywhereReading(ds.address + 1, 3), "2A2B3C");
    // Refreshing from Energy_Combined to Display_ConfigL1 brings the new bytes into the image, but
    // not the byte before the span.
    EXPECT_EQ(orvex.ReadContiguousRAM("DeviceSpecific", "Energy_Combined", "Display_ConfigL1"),
              READCONTIGUOUS_SUCCESS);
    EXPECT_EQ(orvex.GetAreaDump(MEM_RAM, "DeviceSpecific").substr(0, 8),
              "FF2A2B3C");  // the first byte was not read
    // Display_ConfigL1 is the word made of bytes 2B then 3C, low byte first, so 0x3C2B.
    EXPECT_EQ(orvex.GetVariableValue(MEM_RAM, "DeviceSpecific", "Display_ConfigL1").asInt(), 0x3C2B);
    // A partial refresh leaves the area counted as not read, so the checksum test does not judge
    // it.
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_RAM, "DeviceSpecific"), TESTCHECKSUM_AREA_NOT_READ);

    // EEPROM of this product counts lines.
    const auto settable = eepromArea("SETTABLE");
    // With lines of 16 bytes, the byte address divided by 16 gives the line, and 16 bytes are read
    // from it.
    EXPECT_EQ(orvex.EEPAnywhereReading(settable.address / 16, 16), hexOf(meter.eeprom(settable.address, 16)));
    // 32 hex characters of 1 write 16 bytes of 0x11.
    ASSERT_TRUE(orvex.EEPAnywhereWriting(settable.address / 16, std::string(32, '1')));
    EXPECT_EQ(meter.eeprom(settable.address, 16), sim::Bytes(16, 0x11));

    // Bad data goes nowhere; a failed read gives an empty text.
    const size_t before = meter.receivedFrames().size();
    // Empty, odd-length, non-hex and spaced texts are refused before any frame goes out.
    for (const char* data : {"", "ABC", "XY", "12 4"}) {
        SCOPED_TRACE(data);
        EXPECT_FALSE(orvex.RAMAnywhereWriting(ds.address, data));
        EXPECT_FALSE(orvex.EEPAnywhereWriting(0, data));
    }
    // One byte more than MaxFrameWriteBytes is refused as well.
    EXPECT_FALSE(orvex.RAMAnywhereWriting(ds.address, std::string(2 * (MaxFrameWriteBytes + 1), '0')));
    EXPECT_EQ(meter.receivedFrames().size(), before);
    orvex.SetRetries(1);
    sim::ProductMeterFaults silent;
    silent.silent = true;
    meter.setFaults(silent);
    // A silent meter gives an empty text for a read and false for a write.
    EXPECT_EQ(orvex.RAMAnywhereReading(ds.address, 2), "");
    EXPECT_FALSE(orvex.RAMAnywhereWriting(ds.address, "00"));
}

TEST_F(OrvexAccessTest, PauseAndResumeKeepTheProduct) {
    // Pausing keeps the connection, and after Resume areas can be read again.
    ASSERT_TRUE(orvex.Pause());
    EXPECT_TRUE(orvex.Connected);
    EXPECT_TRUE(orvex.Resume());
    EXPECT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecificFlash"), READSTATUS_OK);
}

// The write of the flash area is followed by a wait, but only under that exact spelling of its
// name.
TEST_F(OrvexAccessTest, OnlyTheExactFlashAreaNameWaitsAfterTheWrite) {
    ASSERT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecificFlash"), READSTATUS_OK);
    RecordingClock& clock = bench.clock;
    struct Case {
        const char* area;
        bool silent;
        long waits;
    };
    const Case cases[] = {
        {"DeviceSpecificFlash", false, 1},
        {"devicespecificflash", false, 0},
        {"DeviceSpecificFlash", true, 1},  // also after a failed write
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + (c.silent ? ", no answer" : ""));
        sim::ProductMeterFaults faults;
        faults.silent = c.silent;
        meter.setFaults(faults);
        orvex.SetRetries(1);
        // Called before the write, so the count taken after it covers this write alone.
        clock.takeCount(40);
        const TWriteArea result = orvex.WriteArea(MEM_RAM, c.area);
        EXPECT_EQ(result, c.silent ? WRITEAREA_COMM_ERROR_WHEN_WRITING : WRITEAREA_OK);
        EXPECT_EQ(clock.takeCount(40), c.waits);
    }
}

// With no product connected, every call returns its failure value.
TEST(OrvexNoProductTest, OperationsThatNeedAProductGiveTheirFailureValue) {
    TOrvex orvex;
    EXPECT_EQ(orvex.RAMAnywhereReading(0x100, 4), "");
    EXPECT_EQ(orvex.EEPAnywhereReading(1, 16), "");
    EXPECT_FALSE(orvex.RAMAnywhereWriting(0x100, "00"));
    EXPECT_FALSE(orvex.EEPAnywhereWriting(1, "00"));
    EXPECT_EQ(orvex.GetErrorDescription(0, 0), "");
    EXPECT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecific"), READSTATUS_AREA_NOT_FOUND);
    // ReadArea's not-found result leaves the read status at OK.
    EXPECT_EQ(orvex.GetReadStatus(), READSTATUS_OK);
    // An unconnected control reports the compact removable type.
    EXPECT_EQ(orvex.GetConnect_ProductType(), PRODUCTTYPE_COMPACT_REMOVABLE);
    EXPECT_EQ(orvex.GetConnect_Generation(), "");
}

// ------------------------------------------------------------ radio module

TEST(OrvexRadioTest, ConnectReadWriteAndCommand) {
    sim::ProductMeterConfig config;
    // A radio module with no sample files, which WRX_Connect connects to.
    config.productType = sim::kRadioModuleType;
    config.metrologicalVersion = 0x03;
    config.applicativeVersion = 0x12;
    Bench bench(config);
    TOrvex& orvex = bench.orvex;
    ASSERT_EQ(orvex.WRX_Connect(), CONNECT_OK);
    EXPECT_TRUE(orvex.Connected);
    EXPECT_EQ(orvex.GetConnect_ProductType(), PRODUCTTYPE_RFBOARD);
    EXPECT_EQ(orvex.GetConnect_MetrologicalVersion(), "03");
    EXPECT_EQ(orvex.GetConnect_ApplicativeVersion(), "12");
    // No maps or parameters: every operation that needs them fails cleanly.
    EXPECT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecific"), READSTATUS_AREA_NOT_FOUND);
    EXPECT_EQ(orvex.RAMAnywhereReading(0, 2), "");
    EXPECT_EQ(orvex.GetErrorDescription(0, 0), "");

    // The ten radio settings in the order they are sent: writing 1 to 10 stores bytes 1 to 10 in
    // that order, and a read after zeroing them restores each one.
    int32_t* settings[] = {&orvex.WRX_CustomerConfig, &orvex.WRX_WeekDays1,     &orvex.WRX_WeekDays2,
                           &orvex.WRX_OpenHour1,      &orvex.WRX_OpenHour2,     &orvex.WRX_CloseHour1,
                           &orvex.WRX_CloseHour2,     &orvex.WRX_WakeUpLength1, &orvex.WRX_WakeUpLength2,
                           &orvex.WRX_Tail};
    for (int i = 0; i < 10; ++i) *settings[i] = i + 1;
    ASSERT_TRUE(orvex.WRX_Write());
    EXPECT_EQ(bench.meter.radioSettings(), (sim::Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int32_t* setting : settings) *setting = 0;
    ASSERT_TRUE(orvex.WRX_Read());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*settings[i], i + 1);

    // Command 3 with argument 258 goes out as 00 03, followed by the bytes of 258 low first, 02
    // 01.
    EXPECT_TRUE(orvex.WRX_Command(3, 258));
    EXPECT_EQ(bench.meter.radioCommands(), (std::vector<sim::Bytes>{{0x00, 0x03, 0x02, 0x01}}));
    EXPECT_TRUE(orvex.Disconnect());
    EXPECT_FALSE(orvex.Connected);
}

// --------------------------------------------------- settings and the waits

TEST(OrvexSettingsTest, UsbSetsTheMinimumAnswerTimeout) {
    TOrvex orvex;
    orvex.SetUSB(true);
    EXPECT_TRUE(orvex.UsbAdapter);
    // The USB setting raises the minimum answer time-out to 550 ms; turned off, it is 20 ms.
    EXPECT_EQ(orvex.Variables().s_MinimumTimeout, 550);
    orvex.SetUSB(false);
    EXPECT_EQ(orvex.Variables().s_MinimumTimeout, 20);
    orvex.SetOptical(true);
    EXPECT_TRUE(orvex.GetOptical());
    orvex.SetMapFolder("C:\\Products\\");
    EXPECT_EQ(orvex.GetMapFolder(), "C:\\Products\\");
    // RemoveMultiplier is 1 by default.
    EXPECT_EQ(orvex.Variables().s_RemoveMultiplier, 1);
}

TEST(OrvexSettingsTest, LogStartReadsItsSettingsUnderTheMappedRoot) {
    TOrvex orvex;
    const TempFolder logs;
    struct Case {
        int rootKey;
        platform::RegistryRoot root;
    };
    // An unknown root key, 7, falls back to the current user.
    const Case cases[] = {
        {ROOTKEY_HKEY_CLASSES_ROOT, platform::RegistryRoot::ClassesRoot},
        {ROOTKEY_HKEY_CURRENT_USER, platform::RegistryRoot::CurrentUser},
        {ROOTKEY_HKEY_LOCAL_MACHINE, platform::RegistryRoot::LocalMachine},
        {ROOTKEY_HKEY_USERS, platform::RegistryRoot::Users},
        {7, platform::RegistryRoot::CurrentUser},
    };
    const platform::RegistryRoot roots[] = {platform::RegistryRoot::ClassesRoot, platform::RegistryRoot::CurrentUser,
                                            platform::RegistryRoot::LocalMachine, platform::RegistryRoot::Users};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootKey);
        const std::string key = "Software\\OvisTest\\Log" + std::to_string(c.rootKey);
        // Each case uses a key of its own, so a key written by one case cannot count for another;
        // the key must exist only under the mapped root.
        orvex.LOG_StartLog(c.rootKey, key, logs.slashed(), "activex");
        for (platform::RegistryRoot root : roots)
            EXPECT_EQ(platform::Registry(root).keyExists(key), root == c.root);
    }
}

TEST(OrvexSettingsTest, ActivexPathComesFromTheClassRegistration) {
    TOrvex orvex;
    const std::string key = std::string("CLSID\\") + OrvexXClassId + "\\InprocServer32";
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    // Starts with no class registration at all.
    registry.deleteKey(std::string("CLSID\\") + OrvexXClassId);
    EXPECT_EQ(orvex.GetActivexPath(), ActivexNotRegistered);
    ASSERT_TRUE(registry.openKey(key, true));
    EXPECT_EQ(orvex.GetActivexPath(), ActivexNotRegistered);  // no path registered
    struct Case {
        const char* path;
        const char* folder;
    };
    // The folder is the registered path up to and including its last separator, slash or
    // backslash; a path with no separator counts as not registered.
    const Case cases[] = {
        {"/opt/ovis/lib/liborvexx1.so", "/opt/ovis/lib/"},
        {"C:\\Program Files\\Ovis\\OrvexX1.ocx", "C:\\Program Files\\Ovis\\"},
        {"liborvexx1.so", ActivexNotRegistered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(registry.writeString("", c.path));
        EXPECT_EQ(orvex.GetActivexPath(), c.folder);
    }
    registry.closeKey();
    // Removes the class key again, so other tests find no registration.
    registry.deleteKey(std::string("CLSID\\") + OrvexXClassId);
}

TEST(OrvexWaitTest, AWorkerThatNeverEndsMeetsTheDeadline) {
    // The waits move this clock themselves, and the checks below measure how far it moved.
    platform::ManualClock clock;
    const platform::ScopedClock scoped(clock);
    TOrvex orvex;
    TOrvexVariables context;
    context.Bus = &orvex;
    TVariables& shared = orvex.Variables();

    // A busy action never finishes, so the wait gives FAILED once at least the deadline has
    // passed.
    shared.s_ActionResult = EVENTSTATUS_BUSY;
    auto start = clock.steadyNow();
    EXPECT_EQ(WaitForActionEnd(context), EVENTSTATUS_FAILED);
    EXPECT_GE(clock.steadyNow() - start, std::chrono::milliseconds(WaitDeadlineMs));

    // A pending answer likewise becomes ANSWER_NONE once the deadline has passed.
    shared.s_AnswerStatus = ANSWER_PENDING;
    start = clock.steadyNow();
    EXPECT_EQ(WaitForResult(context), ANSWER_NONE);
    EXPECT_GE(clock.steadyNow() - start, std::chrono::milliseconds(WaitDeadlineMs));

    // Final values come back at once.
    shared.s_ActionResult = 7;
    shared.s_AnswerStatus = ANSWER_ACK;
    start = clock.steadyNow();
    EXPECT_EQ(WaitForActionEnd(context), 7);
    EXPECT_EQ(WaitForResult(context), ANSWER_ACK);
    // No time passed: a final value ends each wait at once.
    EXPECT_EQ(clock.steadyNow(), start);
}

}  // namespace
