// Meter commands, M-Bus settings, the interface product, the stand-alone board
// and the I/O board, driven through the device object on a simulated product
// meter; the waits run on a stepped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "activex/device/Orvex.h"
#include "mbus/ConversionTools.h"
#include "tests/activex/device/ProductBench.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using ovtest::ProductBench;
using ovtest::RecordingClock;
using ovtest::sampleProduct;

// Stems of the sample product files handed to sampleProduct; the INTERFACE product is the one used
// for the interface, stand-alone board and I/O board commands below.
constexpr const char* kCompact = "COMPACT_19-45";
constexpr const char* kStandard = "STANDARD_11-25";
constexpr const char* kAdvanced = "ADVANCED_10-21";
constexpr const char* kInterface = "INTERFACE_20-10";

// Clock mode for every bench here: the checks read the sleeps it records through takeSleeps and
// how far steadyNow moved, so the long board waits cost no real time.
constexpr auto kStepped = RecordingClock::Time::Stepped;

// A connected product on a stepped clock, one try a request.
class Connected : public ProductBench {
public:
    // The map folder must be set before Connect so the product's map and parameter files are
    // looked up there; an empty folder leaves the default one, which VersionedKT310 replaces with
    // its temporary copies.
    explicit Connected(const sim::ProductMeterConfig& config, const std::string& mapFolder = "")
        : ProductBench(config, 2400, kStepped) {
        if (!mapFolder.empty()) orvex.SetMapFolder(mapFolder);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a constructor; a
        // failed connect lets the test go on and fail on its own checks.
        EXPECT_EQ(orvex.Connect(254), CONNECT_OK);
        // Set after Connect, so only the test's own requests run with a single attempt; a refused
        // or unanswered request then shows up as exactly one frame.
        orvex.SetRetries(1);
    }
};

// The maker commands heard from the n-th on, as hex text.
std::vector<std::string> commandsFrom(const sim::SimProductMeter& meter, size_t first) {
    // Everything before index `first` is dropped, so taking makerCommands().size() before a call
    // and passing it here yields just that call's commands; a `first` at or past the end gives an
    // empty list.
    std::vector<std::string> heard;
    const std::vector<sim::Bytes> all = meter.makerCommands();
    for (size_t i = first; i < all.size(); ++i) heard.push_back(sim::toHex(all[i]));
    return heard;
}

// CI and user data of a raw long frame; empty for a short frame.
sim::Bytes userData(const sim::Bytes& raw) {
    // A long frame starts with start, length, length, start, C and A, so the CI byte sits at index
    // 6; nine bytes is the least that holds a CI, checksum and stop byte. Short frames and a lone
    // E5 yield nothing.
    if (raw.size() < 9 || raw[0] != sim::kLongStart) return {};
    // Drops the six header bytes and the trailing checksum and stop byte; a nine-byte frame yields
    // its CI alone.
    return sim::Bytes(raw.begin() + 6, raw.end() - 2);
}

// Index of the first heard frame from `from` on whose CI and data start with `prefix`; -1 when none.
long firstFrame(const std::vector<sim::Bytes>& frames, const sim::Bytes& prefix, size_t from = 0) {
    // The search starts at `from`, so passing the frame count taken before a call ignores older
    // traffic. An empty prefix matches the first frame at or after `from`, short ones included.
    for (size_t i = from; i < frames.size(); ++i) {
        const sim::Bytes data = userData(frames[i]);
        if (data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin()))
            return static_cast<long>(i);
    }
    // Callers assert the index is at least 0 before comparing positions, so -1 never takes part in
    // an order check.
    return -1;
}

// Only long frames count, since a short frame or E5 yields empty user data; the board test uses it
// to count the CI 50 polls.
long countFrames(const std::vector<sim::Bytes>& frames, uint8_t ci) {
    return std::count_if(frames.begin(), frames.end(), [ci](const sim::Bytes& raw) {
        const sim::Bytes data = userData(raw);
        return !data.empty() && data[0] == ci;
    });
}

// The sleeps of these lengths, in order.
std::vector<int64_t> only(const std::vector<int64_t>& sleeps, const std::vector<int64_t>& lengths) {
    // Order and repeats are kept: sleeps {5, 1000, 800, 5, 800} filtered by {1000, 800} give
    // {1000, 800, 800}, so timing sleeps of other lengths never disturb the comparison.
    std::vector<int64_t> kept;
    for (int64_t s : sleeps)
        if (std::find(lengths.begin(), lengths.end(), s) != lengths.end()) kept.push_back(s);
    return kept;
}

// ------------------------------------------------------------------ frames

TEST(OrvexCommandsTest, EachCommandSendsItsUserData) {
    Connected bench(sampleProduct(kInterface));
    TOrvex& orvex = bench.orvex;
    // `heard` is the hex of the one maker command the call must produce, e.g. the data log's
    // 510F08, then selection 23000000 as four little-endian bytes, then 60 minutes as 3C00.
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* heard;
    };
    // The 16-bit fields go out low byte first: command 0xFFFF with count 0x8000 gives A5 FFFF
    // 0080. Tariff thresholds are little-endian floats: 1.5f is 3FC00000, sent as 0000C03F, and
    // 100.0f is 42C80000, sent as 0000C842.
    const Case cases[] = {
        {"reset FDR", [&] { return orvex.ResetValues(RESET_FDR); }, "510F0701"},
        {"reset 0xFF", [&] { return orvex.ResetValues(0xFF); }, "510F07FF"},
        {"restart", [&] { return orvex.ManufacturerCommands(MANUF_RESTART_PRODUCT, 0); }, "A500020000"},
        {"temperature", [&] { return orvex.ManufacturerCommands(MANUF_TRIGGER_TEMP_ACQ, 0); }, "A520000000"},
        {"pulse count 0xFFFF", [&] { return orvex.ManufacturerCommands(MANUF_ENTER_TEST_MODE, 0xFFFF); },
         "A50100FFFF"},
        {"command 0xFFFF, count 0x8000", [&] { return orvex.ManufacturerCommands(0xFFFF, 0x8000); }, "A5FFFF0080"},
        {"data log", [&] { return orvex.MBUS_DataloggingConfig(0x23, 60); }, "510F08230000003C00"},
        {"data log, all selection bits, longest period", [&] { return orvex.MBUS_DataloggingConfig(-1, 0xFFFF); },
         "510F08FFFFFFFFFFFF"},
        {"peak time", [&] { return orvex.MBUS_SetPeakIntegTime(15); }, "510F020F00"},
        {"peak time 0xFFFF", [&] { return orvex.MBUS_SetPeakIntegTime(0xFFFF); }, "510F02FFFF"},
        {"tariffs", [&] { return orvex.MBUS_SetTariffThresholds(TARIFFMODE_FLOW, 1.5f, TARIFFMODE_POWER, 100.0f); },
         "510F0304050000C03F0000C842"},
        {"output", [&] { return orvex.INTF_ChangeOutput(INTF_OUTPUT_3, INTF_OUTPUT_LEVEL_ACTIVE); }, "A504000100"},
        {"interface command", [&] { return orvex.INTF_Command(INTF_COMMAND_FLOW_250MS, 2); }, "A580000200"},
        {"board read", [&] { return orvex.INTF_StandAlone_Command(INTF_SA_READFLASH_MANUF, 0, 0); }, "A8100000"},
        {"board parameter 0xFF", [&] { return orvex.INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0xFF); },
         "A84003FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted just before each call, so the comparison sees only the frames this case caused,
        // even though all cases share one connection.
        const size_t before = bench.meter.makerCommands().size();
        EXPECT_TRUE(c.call());
        // Comparing the whole list fails both when the call sent nothing and when it sent an extra
        // maker command.
        EXPECT_EQ(commandsFrom(bench.meter, before), std::vector<std::string>{c.heard});
    }
}

// An argument one past its field, or below 0, is refused before anything is
// sent: a cut value would reach the product as another value.
TEST(OrvexCommandsTest, AnArgumentOutsideItsFieldIsRefusedAndNothingIsSent) {
    Connected bench(sampleProduct(kInterface));
    TOrvex& orvex = bench.orvex;
    // Config1 only stores its values; the check and the frame come from Config2, so the refusal of
    // a bad Config1 value is seen in Config2's result.
    const auto board1 = [&](int32_t relayType, int32_t analogMode, int32_t protocol, int32_t wm, int32_t parity,
                             int32_t longList) {
        orvex.KT400_Set_ComIO_Config1(relayType, 0, 0, 0, 0, analogMode, 0, 0, 0, 0, 0, 0, protocol, wm, "1", 0, 0,
                                      parity, 0, longList);
        return orvex.KT400_Set_ComIO_Config2(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, "1", "2", 1, 10);
    };
    // Config1 gets valid values here, so a refusal can only come from the weight, baud rate or
    // response delay passed to Config2.
    const auto board2 = [&](int32_t weight, int32_t baudrate, int32_t delay) {
        orvex.KT400_Set_ComIO_Config1(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, "1", 0, 0, 0, 0, 0);
        return orvex.KT400_Set_ComIO_Config2(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, weight, 1, "1", "2", baudrate, delay);
    };
    // Each case sits one past a byte field (0x100), one past a 16-bit field (0x10000) or below 0.
    // The 65596 minutes case matters because cut to 16 bits it would become 65596 - 65536 = 60, a
    // valid period.
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"reset 0x100", [&] { return orvex.ResetValues(0x100); }},
        {"reset -1", [&] { return orvex.ResetValues(-1); }},
        {"command word 0x10000", [&] { return orvex.ManufacturerCommands(0x10000, 0); }},
        {"pulse count 0x10000", [&] { return orvex.ManufacturerCommands(MANUF_ENTER_TEST_MODE, 0x10000); }},
        {"pulse count -1", [&] { return orvex.ManufacturerCommands(MANUF_ENTER_TEST_MODE, -1); }},
        {"data log 65536 minutes", [&] { return orvex.MBUS_DataloggingConfig(0x23, 65536); }},
        {"data log 65596 minutes", [&] { return orvex.MBUS_DataloggingConfig(0x23, 65596); }},
        {"data log -1 minute", [&] { return orvex.MBUS_DataloggingConfig(0x23, -1); }},
        {"peak time 0x10000", [&] { return orvex.MBUS_SetPeakIntegTime(0x10000); }},
        {"tariff type 0x100", [&] { return orvex.MBUS_SetTariffThresholds(0x100, 1, 2, 2); }},
        {"second tariff type -1", [&] { return orvex.MBUS_SetTariffThresholds(1, 1, -1, 2); }},
        {"output 0x10000", [&] { return orvex.INTF_ChangeOutput(0x10000, INTF_OUTPUT_LEVEL_ACTIVE); }},
        {"output level 0x10000", [&] { return orvex.INTF_ChangeOutput(INTF_OUTPUT_1, 0x10000); }},
        {"interface parameter 0x10000", [&] { return orvex.INTF_Command(INTF_COMMAND_FLOW_250MS, 0x10000); }},
        {"board command 0x100", [&] { return orvex.INTF_StandAlone_Command(0x100, 0, 0); }},
        {"board code 0x100", [&] { return orvex.INTF_StandAlone_Command(INTF_SA_COMMAND, 0x100, 0); }},
        {"board parameter 0x100", [&] { return orvex.INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0x100); }},
        {"I/O relay type 8", [&] { return board1(8, 0, 1, 0, 0, 0); }},
        {"I/O analog mode 2", [&] { return board1(0, 2, 1, 0, 0, 0); }},
        {"I/O protocol 8, short list", [&] { return board1(0, 0, 8, 0, 0, 0); }},
        {"I/O protocol 16, long list", [&] { return board1(0, 0, 16, 0, 0, 1); }},
        {"I/O water-meter configuration 4", [&] { return board1(0, 0, 1, 4, 0, 0); }},
        {"I/O parity 2", [&] { return board1(0, 0, 1, 0, 2, 0); }},
        {"I/O pulse weight 0x100", [&] { return board2(0x100, 1, 10); }},
        {"I/O baud rate -1", [&] { return board2(0, -1, 10); }},
        {"I/O response delay 0x100", [&] { return board2(0, 1, 0x100); }},
    };
    // All received frames are counted, not just maker commands, so a preparatory read or reset
    // before the refused command would also fail the check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t heard = bench.meter.receivedFrames().size();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
    }
    // The last value of each field still goes out.
    EXPECT_TRUE(board1(7, 1, 15, 3, 1, 1));
    EXPECT_TRUE(board2(0xFF, 0xFF, 0xFF));
}

TEST(OrvexCommandsTest, AnUnansweredCommandIsFalse) {
    // unansweredCommand is the command byte after 510F, here 07, the reset command.
    Connected bench(sampleProduct(kCompact));
    sim::ProductMeterFaults faults;
    faults.unansweredCommand = 0x07;
    bench.meter.setFaults(faults);
    // RESET_PEAKS | RESET_TARIFF goes out as the mask byte 12, as the heard frame shows.
    EXPECT_FALSE(bench.orvex.ResetValues(RESET_PEAKS | RESET_TARIFF));
    // With one try a request the unanswered reset appears exactly once.
    EXPECT_EQ(commandsFrom(bench.meter, 0), std::vector<std::string>{"510F0712"});
    // The fault covers only command 07, so the peak-time command on the same connection still
    // succeeds.
    EXPECT_TRUE(bench.orvex.MBUS_SetPeakIntegTime(1));
}

// A command and the clock setting take only an acknowledgement: a data answer
// to the first frame (a late answer to an earlier request) is a failed
// attempt, and the repeat's E5 acknowledges.
TEST(OrvexCommandsTest, ACommandAnsweredByDataIsRepeated) {
    struct Case {
        const char* name;
        std::function<bool(TOrvex&)> command;
    };
    const Case cases[] = {
        {"ResetValues", [](TOrvex& orvex) { return orvex.ResetValues(RESET_PEAKS); }},
        {"MBUS_SetDateTime", [](TOrvex& orvex) { return orvex.MBUS_SetDateTime(46049.5); }},
    };
    // A long data answer with C 08, A FE, CI 72 and twelve zero bytes, played back as the reply to
    // the first frame of each command.
    const std::string data = sim::toHex(sim::encodeLong(0x08, 0xFE, 0x72, sim::Bytes(12, 0)));
    // The scripted line takes the place of the serial device; no Connect is made, so the retry
    // count stays at the connection's default.
    ovtest::ScopedScriptedSerial serial;
    TOrvex orvex;
    ASSERT_EQ(orvex.CreateDirectConnection(2400, 1), DIRECTCONNECTION_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the write count covers only this command.
        serial.line().clearWrites();
        // Replies are consumed in queue order: the data answer meets the first frame and E5 meets
        // the repeat.
        serial.line().queueReplyHex(data);
        serial.line().queueReplyHex("E5");
        EXPECT_TRUE(c.command(orvex));
        // Two writes: the first attempt and the one repeat that the E5 acknowledged.
        EXPECT_EQ(serial.line().writes().size(), 2u);
    }
    orvex.TerminateDirectConnection();
}

// The expected values fit 0xA00000 + n × 0x2000: 1 gives 0xA02000 and 100 gives 0xAC8000. 0x1FF
// does not come back whole from the round trip: it returns as 0xFF.
TEST(OrvexCommandsTest, T0Conversion) {
    EXPECT_EQ(TOrvex::EncodeT0(1), 0xA02000);
    EXPECT_EQ(TOrvex::EncodeT0(100), 0xAC8000);
    EXPECT_EQ(TOrvex::DecodeT0(0xA02000), 1);
    EXPECT_EQ(TOrvex::DecodeT0(0), 0);
    EXPECT_EQ(TOrvex::DecodeT0(TOrvex::EncodeT0(0x1FF)), 0xFF);
}

// ------------------------------------------------------------------- waits

TEST(OrvexCommandsTest, WaitsFollowTheCommandWordAnsweredOrNot) {
    Connected bench(sampleProduct(kCompact));
    TOrvex& orvex = bench.orvex;
    RecordingClock& clock = bench.clock;
    // Lengths that differ from every other sleep, so the filter below picks out the waits for T0,
    // VTrig and temperature.
    orvex.SetT0CommandDelayMs(101);
    orvex.SetVTrigCommandDelayMs(102);
    orvex.SetTempCommandDelayMs(173);
    EXPECT_EQ(orvex.GetTempCommandDelayMs(), 173);

    // Drops the sleeps recorded while connecting.
    clock.takeSleeps();
    const int32_t all = MANUF_RESTART_PRODUCT | MANUF_REFRESH_DEVICESPECIFICFLASH | MANUF_FLASH_FLOWMETER |
                        MANUF_TRIGGER_T0 | MANUF_TRIGGER_VTRIG | MANUF_TRIGGER_TEMP_ACQ;
    EXPECT_TRUE(orvex.ManufacturerCommands(all, 0));
    // The three set delays come last, in the order T0, VTrig, temperature, after one 1000 ms wait
    // and two 800 ms waits.
    EXPECT_EQ(only(clock.takeSleeps(), {1000, 800, 101, 102, 173}),
              (std::vector<int64_t>{1000, 800, 800, 101, 102, 173}));
    // The flowmeter type reads 2 here only because it is read back from the meter after the flash
    // command.
    EXPECT_EQ(orvex.LockModel().Context.FlowmeterType, 2);  // read from the meter after the flash
    // The temperature acquisition filled the momentary values.
    EXPECT_EQ(orvex.ReadVariable(MEM_RAM, "Momentary", "Temp_Tin").asDouble(), 60.5);

    EXPECT_TRUE(orvex.INTF_Command(INTF_COMMAND_RESET_PRODUCT, 0));
    // The interface's product reset also waits 1000 ms.
    EXPECT_EQ(only(clock.takeSleeps(), {1000}), std::vector<int64_t>{1000});

    sim::ProductMeterFaults faults;
    faults.silent = true;
    bench.meter.setFaults(faults);
    // The silent meter makes the command fail, yet its wait is still taken: the temperature delay
    // is the last sleep.
    EXPECT_FALSE(orvex.ManufacturerCommands(MANUF_TRIGGER_TEMP_ACQ, 0));
    const std::vector<int64_t> sleeps = clock.takeSleeps();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.back(), 173);
}

TEST(OrvexCommandsTest, ARefusedHandOverIsFalseWithoutTrafficOrWaits) {
    Connected bench(sampleProduct(kInterface));
    TOrvex& orvex = bench.orvex;
    // Config1 is staged first so the I/O board case below can only fail because the worker is
    // busy, not because its first part is missing.
    orvex.KT400_Set_ComIO_Config1(1, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0, PROTOCOL_MBUS_NORMAL, WMCONFIG_BOTH, "12", 0, 0,
                                  0, 0, 0);
    // The same command succeeds before the wait for a call starts, so the refusals below come from
    // the busy worker.
    ASSERT_TRUE(orvex.ResetValues(RESET_FDR));
    // The wait for a call keeps the breakable worker busy.
    ASSERT_TRUE(orvex.ModemListen());
    // Frames and sleeps are taken after ModemListen so only the refused calls are measured.
    const size_t heard = bench.meter.receivedFrames().size();
    bench.clock.takeSleeps();
    const struct {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"reset", [&] { return orvex.ResetValues(RESET_FDR); }},
        {"command word", [&] { return orvex.ManufacturerCommands(MANUF_RESTART_PRODUCT | MANUF_TRIGGER_TEMP_ACQ, 0); }},
        {"data log", [&] { return orvex.MBUS_DataloggingConfig(1, 1); }},
        {"peak time", [&] { return orvex.MBUS_SetPeakIntegTime(1); }},
        {"tariffs", [&] { return orvex.MBUS_SetTariffThresholds(1, 1, 2, 2); }},
        {"output", [&] { return orvex.INTF_ChangeOutput(INTF_OUTPUT_1, INTF_OUTPUT_LEVEL_ACTIVE); }},
        {"interface command", [&] { return orvex.INTF_Command(INTF_COMMAND_RESET_PRODUCT, 0); }},
        {"board", [&] { return orvex.INTF_StandAlone_Command(INTF_SA_READRAM, 0, 0); }},
        {"I/O board",
         [&] { return orvex.KT400_Set_ComIO_Config2(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, "1", "2", 1, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
    }
    EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
    // None of the 1000 ms, 170 ms or 200 ms command waits ran, so a refused call returns at once.
    EXPECT_TRUE(only(bench.clock.takeSleeps(), {1000, 170, 200}).empty());
    // Stopping still succeeds, so the refused calls left the listening connection in place.
    EXPECT_TRUE(orvex.StopModemListeningConnection());
}

// ---------------------------------------------------- default configuration

TEST(OrvexCommandsTest, DefaultConfigurationWritesInItsOrderAndStopsAtAFault) {
    Connected bench(sampleProduct(kCompact));
    TOrvex& orvex = bench.orvex;
    sim::SimProductMeter& meter = bench.meter;
    const size_t dsLine = meter.eepromArea("DS")->address / 16;
    const size_t settableLine = meter.eepromArea("SETTABLE")->address / 16;
    // Prefix of a write frame: A4, 16 bytes, then the line low byte first.
    const auto writeTo = [](size_t line) {
        return sim::Bytes{0xA4, 16, static_cast<uint8_t>(line), static_cast<uint8_t>(line >> 8)};
    };

    const size_t before = meter.receivedFrames().size();
    EXPECT_EQ(orvex.DefaultConfigEEP(DEFAULTCONF_SETTABLE | DEFAULTCONF_DEVICESPECIFIC), DEFAULTCONF_OK);
    const std::vector<sim::Bytes> frames = meter.receivedFrames();
    const long ds = firstFrame(frames, writeTo(dsLine), before);
    const long settable = firstFrame(frames, writeTo(settableLine), before);
    ASSERT_GE(ds, 0);
    ASSERT_GE(settable, 0);
    // The device-specific area is written before the settable one, whatever the order of the flags
    // in the call.
    EXPECT_LT(ds, settable);

    const sim::SimProductMeter::AreaPlace place = *meter.eepromArea("SETTABLE");
    // A changed primary address makes the settable area differ from its default, so an interrupted
    // default write would show as a change.
    ASSERT_EQ(orvex.SetVariableValue(MEM_EEPROM, "Settable", "Mbus_PrimaryAddr", TVariant::I4(77)), SETVALUE_OK);
    const sim::Bytes settableBefore = meter.eeprom(place.address, place.size);
    sim::ProductMeterFaults faults;
    faults.silent = true;
    meter.setFaults(faults);
    // With the meter silent the write fails with DEFAULTCONF_COMM_ERROR_WHEN_WRITING.
    EXPECT_EQ(orvex.DefaultConfigEEP(DEFAULTCONF_SETTABLE | DEFAULTCONF_DEVICESPECIFIC),
              DEFAULTCONF_COMM_ERROR_WHEN_WRITING);
    meter.setFaults({});
    // The settable area still holds what it held before, address 77 included, so nothing of it was
    // written after the fault.
    EXPECT_EQ(meter.eeprom(place.address, place.size), settableBefore);
}

TEST(OrvexCommandsTest, StandAloneGridDefaultRefreshesTheOtherFlashPartsFirst) {
    Connected bench(sampleProduct(kInterface));
    sim::SimProductMeter& meter = bench.meter;
    const size_t before = meter.receivedFrames().size();
    const size_t commands = meter.makerCommands().size();
    EXPECT_EQ(bench.orvex.DefaultConfigEEP(DEFAULTCONF_STANDALONE_CORRECTION), DEFAULTCONF_OK);
    // Board commands in order: the manufacturing flash read (the same A8100000 as the board read
    // case above), then A808, then A802.
    EXPECT_EQ(commandsFrom(meter, commands), (std::vector<std::string>{"A8100000", "A8080000", "A8020000"}));
    const std::vector<sim::Bytes> frames = meter.receivedFrames();
    const size_t grid = meter.ramGrid()->address;
    const long readDs = firstFrame(frames, {0xA8, 0x08}, before);
    // Prefix of a RAM write: A3, 98 bytes, then the grid's RAM address low byte first.
    const sim::Bytes gridChunk{0xA3, 98, static_cast<uint8_t>(grid), static_cast<uint8_t>(grid >> 8)};
    const long gridWrite = firstFrame(frames, gridChunk, before);
    const long writeFlash = firstFrame(frames, {0xA8, 0x02}, before);
    // The grid goes to RAM after the A808 read and before the A802 command, so the other flash
    // parts are read back before the flash is written.
    EXPECT_LT(readDs, gridWrite);
    EXPECT_LT(gridWrite, writeFlash);
    // The default grid reached the board's flash: grid numbers 0, then 2 x 2 points.
    const sim::Bytes flash = meter.boardFlash("SA_CORRECTION");
    // 186 bytes of correction flash on the board.
    ASSERT_EQ(flash.size(), 186u);
    EXPECT_EQ(sim::toHex(sim::Bytes(flash.begin(), flash.begin() + 12)), "000002020A00000014000000");
}

TEST(OrvexCommandsTest, WithoutAProductModelCommandsAndGridsTouchNothing) {
    // A plain ProductBench without Connect, so no product model is loaded.
    ProductBench bench(sampleProduct(kCompact), 2400, kStepped);
    TOrvex& orvex = bench.orvex;
    // Every call is refused or ignored and no frame goes out; the CORR setters leave their getters
    // at 0.
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        const size_t heard = bench.meter.receivedFrames().size();
        EXPECT_EQ(orvex.DefaultConfigEEP(DEFAULTCONF_CORRECTION | DEFAULTCONF_STANDALONE_CORRECTION),
                  DEFAULTCONF_INTERNAL_ACTIVEX_ERROR);
        EXPECT_FALSE(orvex.PoxArea(MEM_RAM, "DeviceSpecific"));
        EXPECT_FALSE(orvex.MBUS_SetBaudrate(BAUDRATE_19200));
        orvex.KT400_Set_ComIO_Config1(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, "1", 0, 0, 0, 0, 0);
        EXPECT_FALSE(orvex.KT400_Set_ComIO_Config2(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, "1", "2", 1, 0));
        orvex.SetCORR_TempCount(2);
        orvex.SetCORR_SA_QCount(2);
        orvex.SetCORR_MainGridNumber(1);
        EXPECT_EQ(orvex.GetCORR_TempCount(), 0);
        EXPECT_EQ(orvex.GetCORR_SA_QCount(), 0);
        EXPECT_EQ(orvex.GetCORR_MainGridNumber(), 0);
        EXPECT_EQ(orvex.GetCORR_ChecksumState(), 0);
        EXPECT_FALSE(orvex.CORR_SetTempValues(0, 1, false));
        EXPECT_FALSE(orvex.CORR_SetCorrectionValues(0, 0, 1, true));
        EXPECT_EQ(orvex.CORR_GetQValues(0, true), 0);
        EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
    };
    check("never connected");
    sim::ProductMeterConfig radio;
    // A radio module connected through WRX_Connect has a connection but no product correction
    // model.
    radio.productType = sim::kRadioModuleType;
    ProductBench radioBench(radio, 2400, kStepped);
    ASSERT_EQ(radioBench.orvex.WRX_Connect(), CONNECT_OK);
    // Default configuration and correction values stay unavailable for the radio module too.
    EXPECT_EQ(radioBench.orvex.DefaultConfigEEP(DEFAULTCONF_SETTABLE), DEFAULTCONF_INTERNAL_ACTIVEX_ERROR);
    EXPECT_EQ(radioBench.orvex.GetCORR_QCount(), 0);
    EXPECT_FALSE(radioBench.orvex.CORR_SetQValues(0, 1, false));
}

// -------------------------------------------------------- baud rate, writes

TEST(OrvexCommandsTest, BaudRate19200GoesThroughTheSettingsAndARestart) {
    Connected bench(sampleProduct(kAdvanced));
    TOrvex& orvex = bench.orvex;
    sim::SimProductMeter& meter = bench.meter;
    const size_t commands = meter.makerCommands().size();
    ASSERT_TRUE(orvex.MBUS_SetBaudrate(BAUDRATE_19200));
    // 19200 is set through the EEPROM variable Mbus_Baudrate_1, which now holds 4.
    EXPECT_EQ(meter.eeprom(*meter.eepromVariable("Mbus_Baudrate_1"), 1), sim::Bytes{4});
    // Then a single maker command, the product restart A500020000.
    EXPECT_EQ(commandsFrom(meter, commands), std::vector<std::string>{"A500020000"});
    // The connection itself moved to 19200 as well.
    EXPECT_EQ(orvex.GetCOM_Speed(), 19200);
    // A read after the switch succeeds, so both ends agree on the new speed.
    EXPECT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecific"), READSTATUS_OK);
    // The meter heard the read at 19200 and still listens at that rate.
    EXPECT_EQ(meter.heardSpeeds().back(), 19200);
    EXPECT_EQ(meter.listeningSpeed(), 19200);
}

TEST(OrvexCommandsTest, OtherBaudRatesGoByTheSwitchFrameAndUnknownOnesNowhere) {
    Connected bench(sampleProduct(kCompact));
    TOrvex& orvex = bench.orvex;
    sim::SimProductMeter& meter = bench.meter;
    // 110 and the unknown codes 77 and -1 are refused without sending anything.
    for (int32_t rate : {int32_t{BAUDRATE_110}, 77, -1}) {
        SCOPED_TRACE(rate);
        const size_t heard = meter.receivedFrames().size();
        EXPECT_FALSE(orvex.MBUS_SetBaudrate(rate));
        EXPECT_EQ(meter.receivedFrames().size(), heard);
    }
    ASSERT_TRUE(orvex.MBUS_SetBaudrate(BAUDRATE_9600));
    // 9600 goes by a frame whose CI byte is BD, not through the settings and a restart as 19200
    // does.
    EXPECT_GE(firstFrame(meter.receivedFrames(), {0xBD}), 0);
    EXPECT_EQ(orvex.GetCOM_Speed(), 9600);
    // A read at the new speed succeeds and the meter heard it at 9600.
    EXPECT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecific"), READSTATUS_OK);
    EXPECT_EQ(meter.heardSpeeds().back(), 9600);
}

TEST(OrvexCommandsTest, StandardWritesAndTheTestPattern) {
    Connected bench(sampleProduct(kCompact));
    TOrvex& orvex = bench.orvex;
    sim::SimProductMeter& meter = bench.meter;
    // Identification and medium are given as hex text: "12345678" becomes 0x12345678 and "04"
    // becomes 0x04.
    ASSERT_TRUE(orvex.MBUS_CompleteIdentification("12345678", "04"));
    const sim::MeterConfig identity = meter.current();
    EXPECT_EQ(identity.identification, 0x12345678u);
    // The manufacturer field holds the code of "QRV" as ManufacturerToHex turns it into hex.
    EXPECT_EQ(identity.manufacturer, std::stoul(ManufacturerToHex("QRV"), nullptr, 16));
    // The version is not an argument; it comes out as 0x08.
    EXPECT_EQ(identity.version, 0x08);
    EXPECT_EQ(identity.medium, 0x04);
    // The partial identification changes only the identification number.
    ASSERT_TRUE(orvex.MBUS_PartialIdentification("87654321"));
    EXPECT_EQ(meter.current().identification, 0x87654321u);

    const sim::SimProductMeter::AreaPlace ds = *meter.ramArea("DS");
    // The area name matches regardless of case; the pattern fills the area with 0xAA.
    ASSERT_TRUE(orvex.PoxArea(MEM_RAM, "devicespecific"));
    EXPECT_EQ(meter.ram(ds.address, 16), sim::Bytes(16, 0xAA));
    const size_t heard = meter.receivedFrames().size();
    // An unknown area, an area that cannot be written and memory kind 7 are all refused before any
    // frame.
    EXPECT_FALSE(orvex.PoxArea(MEM_RAM, "NoSuchArea"));
    EXPECT_FALSE(orvex.PoxArea(MEM_RAM, "Variable"));  // not writable
    EXPECT_FALSE(orvex.PoxArea(7, "DeviceSpecific"));
    EXPECT_EQ(meter.receivedFrames().size(), heard);
}

// ---------------------------------------------------------------- I/O board

// Copies of the KT310 sample under other firmware versions.
class VersionedKT310 {
public:
    // The member `folder` is built before this body runs, so the copies land in an existing
    // temporary folder.
    explicit VersionedKT310(const std::string& stem) {
        // Both the map and the parameter file are copied, under the new stem with their
        // extensions.
        for (const char* extension : {".map", ".prm"})
            fs::copy_file(fs::path(ovtest::kSampleProducts) / ("KT310_10-18" + std::string(extension)),
                          folder / (stem + extension));
    }
    // Owns the temporary folder holding the copies.
    ovtest::TempFolder folder;
};

TEST(OrvexIOBoardTest, ConfigurationFramesByVersionAndInput) {
    struct Case {
        const char* stem;
        size_t bytes;
    };
    // Version 10-15 frames are 61 bytes and 10-16 frames 62, the extra byte being the response
    // delay.
    for (const Case& c : {Case{"KT310_10-15", 61}, Case{"KT310_10-16", 62}}) {
        SCOPED_TRACE(c.stem);
        const VersionedKT310 files(c.stem);
        Connected bench(sim::sampleProduct(files.folder.str(), c.stem), files.folder.str());
        TOrvex& orvex = bench.orvex;
        const auto config1 = [&](int32_t relay1, const std::string& ident, int32_t flag) {
            orvex.KT400_Set_ComIO_Config1(relay1, 1, 2, 0, 3, 0, 4, 1, 5, 0, 6, 1, PROTOCOL_MBUS_NORMAL, WMCONFIG_BOTH,
                                          ident, 1, 0, 1, 1, flag);
        };
        const auto config2 = [&](const std::string& index1, const std::string& index2) {
            return orvex.KT400_Set_ComIO_Config2(1.5f, 2, 3, 4, 5, 6, 7, 8, 9, 100, 3, 4, index1, index2,
                                                 BAUDRATE_2400, 9);
        };
        // Config2 without its first part sends nothing.
        const size_t heard = bench.meter.receivedFrames().size();
        // Config2 with no stored Config1 is refused and nothing goes out.
        EXPECT_FALSE(config2("1", "2"));
        EXPECT_EQ(bench.meter.receivedFrames().size(), heard);

        config1(1, "12", 0);
        ASSERT_TRUE(config2("12345678", "7"));
        // A repeat with the same values gives the identical frame, so neither call changes state
        // that the next one depends on.
        ASSERT_TRUE(config2("12345678", "7"));  // the same frame again
        const std::vector<std::string> sent = commandsFrom(bench.meter, 0);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], sent[1]);
        const std::string& frame = sent[0];
        // Two hex characters per byte.
        ASSERT_EQ(frame.size(), 2 * c.bytes);
        EXPECT_EQ(frame.substr(0, 20), "510F0C" "29" "C3" "E5" "19" "0012" "0D");
        // The first float, 1.5f, low byte first.
        EXPECT_EQ(frame.substr(20, 8), "0000C03F");
        // At byte 50: pulse weights 3 and 4, then index "12345678" as 78563412 and index "7" as
        // 07000000, both low byte first.
        EXPECT_EQ(frame.substr(100, 22), "0304" "78563412" "07000000" "01");
        if (c.bytes == 62) {
            // The 62-byte frame ends with the response delay 9.
            EXPECT_EQ(frame.substr(122), "09");
        }

        config1(1, "abcdef", 1);
        ASSERT_TRUE(config2("0", "0"));
        // The identification keeps its first four hex digits in upper case, "abcdef" giving ABCD,
        // and the long-list flag changes the byte before it from 19 to 31.
        EXPECT_EQ(commandsFrom(bench.meter, 2)[0].substr(12, 6), "31" "ABCD");

        const size_t refused = bench.meter.receivedFrames().size();
        for (const auto& [index1, index2] : std::vector<std::pair<std::string, std::string>>{
                 {"123456789", "1"}, {"-1", "1"}, {"1", "12a"}, {"", "1"}}) {
            SCOPED_TRACE(index1 + "/" + index2);
            EXPECT_FALSE(config2(index1, index2));
        }
        EXPECT_EQ(bench.meter.receivedFrames().size(), refused);
        // The long list's codes take four bits; the short list's three.
        struct Protocol {
            int32_t code;
            int32_t longList;
            const char* byte;
        };
        // In this table long-list bytes are 0x30 plus the code, 9 giving 39, and the short-list
        // byte 0x18 plus the code, 7 giving 1F.
        for (const Protocol& p : {Protocol{9, 1, "39"}, Protocol{12, 1, "3C"}, Protocol{4, 1, "34"},
                                  Protocol{7, 0, "1F"}}) {
            SCOPED_TRACE(p.code);
            orvex.KT400_Set_ComIO_Config1(1, 1, 2, 0, 3, 0, 4, 1, 5, 0, 6, 1, p.code, WMCONFIG_BOTH, "12", 1, 0, 1, 1,
                                          p.longList);
            const size_t count = commandsFrom(bench.meter, 0).size();
            ASSERT_TRUE(config2("0", "0"));
            EXPECT_EQ(commandsFrom(bench.meter, count)[0].substr(12, 2), p.byte);
        }

        const size_t before = bench.meter.receivedFrames().size();
        // A non-hex identification is taken by Config1 without complaint; the Config2 that follows
        // is refused and sends nothing.
        config1(1, "12G4", 0);
        EXPECT_FALSE(config2("1", "2"));
        EXPECT_EQ(bench.meter.receivedFrames().size(), before);
    }
}

// ---------------------------------------------------------------- the board

TEST(OrvexBoardTest, TheCommandWaitsForTheMeterToAnswerAgain) {
    sim::ProductMeterConfig config = sampleProduct(kInterface);
    // The board stays silent for 600 ms after a command.
    config.boardBusyMs = 600;
    Connected bench(config);
    TOrvex& orvex = bench.orvex;
    bench.clock.takeSleeps();
    const size_t before = bench.meter.receivedFrames().size();
    const auto start = bench.clock.steadyNow();
    ASSERT_TRUE(orvex.INTF_StandAlone_Command(INTF_SA_READFLASH_MANUF, 0, 0));
    // The command returns only after at least the 600 ms the board is busy.
    EXPECT_GE(bench.clock.steadyNow() - start, std::chrono::milliseconds(600));
    std::vector<sim::Bytes> frames = bench.meter.receivedFrames();
    frames.erase(frames.begin(), frames.begin() + static_cast<long>(before));
    // One application reset every 200 ms, the last one acknowledged ends the wait.
    const long polls = countFrames(frames, 0x50);
    EXPECT_GE(polls, 1);
    // Exactly one 200 ms sleep per poll.
    EXPECT_EQ(static_cast<long>(only(bench.clock.takeSleeps(), {200}).size()), polls);
    // The last heard frame is the acknowledged 50 00 poll, after which nothing more is sent.
    EXPECT_EQ(userData(frames.back()), (sim::Bytes{0x50, 0x00}));
    // The manufacturing part came from the flash and is no longer pending.
    EXPECT_EQ(orvex.ReadVariable(MEM_RAM, "StandAlone_Status", "STD_Status").asInt(), 0x000B);
    ASSERT_TRUE(orvex.INTF_StandAlone_Command(INTF_SA_READRAM, 0, 0));
    // A RAM read on the same board works afterwards and fills the StandAlone values.
    EXPECT_EQ(orvex.ReadVariable(MEM_RAM, "StandAlone", "T").asDouble(), 21.0);
}

TEST(OrvexBoardTest, ABoardThatNeverAnswersAgainFailsAfterTenSeconds) {
    sim::ProductMeterConfig config = sampleProduct(kInterface);
    config.boardNeverAnswers = true;
    Connected bench(config);
    const auto start = bench.clock.steadyNow();
    EXPECT_FALSE(bench.orvex.INTF_StandAlone_Command(INTF_SA_COMMAND, INTF_SA_RESET, 0));
    // The polling gives up after at least 10 s of stepped time and the command is false.
    EXPECT_GE(bench.clock.steadyNow() - start, std::chrono::milliseconds(10000));
}

TEST(OrvexBoardTest, TheUltrasonicOffsetCommandReturnsAtOnce) {
    sim::ProductMeterConfig config = sampleProduct(kInterface);
    config.boardNeverAnswers = true;
    Connected bench(config);
    bench.clock.takeSleeps();
    const size_t before = bench.meter.receivedFrames().size();
    // INTF_SA_USOFFSET with these command bits succeeds even though the board never answers again.
    EXPECT_TRUE(bench.orvex.INTF_StandAlone_Command(INTF_SA_COMMAND | INTF_SA_READRAM, INTF_SA_USOFFSET, 0));
    // Exactly one frame, the command itself, and no 200 ms polls follow it.
    EXPECT_EQ(bench.meter.receivedFrames().size(), before + 1);
    EXPECT_TRUE(only(bench.clock.takeSleeps(), {200}).empty());
}

}  // namespace
