// Production tests and the test bench of the device object, on simulated
// calculators and a simulated bench over a pseudo-terminal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "activex/device/Orvex.h"
#include "mbus/ConversionTools.h"
#include "tests/activex/device/ProductBench.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimProductMeter.h"

namespace {

// Folder with the BENCH_01-02 map and meter files used by TestBenchTest.
const std::string kFixtures = (std::filesystem::path(OV_TEST_DIR) / "fixtures").string();
constexpr const char* kCompact = "COMPACT_19-45";
constexpr const char* kStandard = "STANDARD_11-25";
constexpr const char* kBench = "BENCH_01-02";

using sim::Bytes;

// A connected calculator of the sample products.
class Calculator : public ovtest::ProductBench {
public:
    explicit Calculator(const std::string& stem) : Calculator(ovtest::sampleProduct(stem)) {}
    // ProductBench has opened the direct link; Connect(254) then makes the product's map current
    // so the tests can use it.
    explicit Calculator(const sim::ProductMeterConfig& config) : ProductBench(config) {
        EXPECT_EQ(orvex.Connect(254), CONNECT_OK);
        orvex.SetRetries(1);
    }

    // Reads the simulated RAM directly, so checks cause no traffic on the link.
    uint8_t ramByte(uint16_t address) const { return meter.ram(address, 1)[0]; }
    uint16_t variableAddress(const std::string& name) const {
        // Dereferences the meter's lookup, so the name must exist in the product's RAM map.
        return static_cast<uint16_t>(*meter.ramVariable(name));
    }
    // Frames heard since the connection, by their CI field.
    size_t framesWithCi(uint8_t ci) const {
        // A long frame starts with 0x68 and holds its CI at index 6 (0x68, L, L, 0x68, C, A, CI).
        // Shorter frames are skipped, and the tests count CI 0xA3 as the RAM writes.
        size_t n = 0;
        for (const Bytes& raw : meter.receivedFrames())
            if (raw.size() > 6 && raw[0] == 0x68 && raw[6] == ci) ++n;
        return n;
    }
};

Bytes repeat(uint8_t byte, size_t count) { return Bytes(count, byte); }

// --------------------------------------------------- the tests as one table

struct TableCase {
    // arrange prepares the meter, run calls one device test and turns its result into an int, and
    // check inspects the meter afterwards; compactOnly cases are skipped on the standard product.
    const char* name;
    std::function<void(Calculator&)> arrange;
    std::function<int(TOrvex&)> run;
    int expected;
    std::function<void(Calculator&)> check;
    bool compactOnly = false;
};

void setErrorInternal(Calculator& c, uint16_t value) {
    // Stored low byte first: 0x0201 becomes {0x01, 0x02}.
    c.meter.setRam(c.variableAddress("Error_Internal"), {uint8_t(value), uint8_t(value >> 8)});
}

sim::ProductMeterFaults silentRead(uint16_t address) {
    // The meter stays silent on a RAM read at that address, so the read fails after its retries.
    sim::ProductMeterFaults faults;
    faults.silentRamReadAt = address;
    return faults;
}

void nothing(Calculator&) {}

std::vector<TableCase> productionCases() {
    // Checks the 15 RAM bytes from address 147 as hex, the pattern each display test is expected
    // to leave.
    const auto display = [](const char* hex) {
        return [hex](Calculator& c) { EXPECT_EQ(sim::toHex(c.meter.ram(147, 15)), hex); };
    };
    const auto conditions = [](auto change) {
        // The change is applied to fresh default conditions, so each case differs from the default
        // only in the field it sets.
        return [change](Calculator& c) {
            sim::TestConditions t;
            change(t);
            c.meter.setTestConditions(t);
        };
    };
    const auto gexp = [](float t) {
        return [t](Calculator& c) {
            sim::TestConditions conditions;
            conditions.flowT = t;
            c.meter.setTestConditions(conditions);
        };
    };
    const auto eepromAt = [](int line) {
        return [line](Calculator& c) {
            EXPECT_EQ(sim::toHex(c.meter.eeprom(uint16_t(line * 16), 16)), "ABCDEF1234567890ABCDEF1234567890");
        };
    };
    const auto storeDifferent = [](Calculator& c) {
        // The meter then stores other bytes than those written, so the test's check of what it
        // wrote fails and it returns 0.
        sim::ProductMeterFaults faults;
        faults.storeDifferent = true;
        c.meter.setFaults(faults);
    };
    return {
        {"full display", nothing, [](TOrvex& o) { return int(o.TEST_FullDisplay()); }, 1,
         display("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")},
        {"no display", nothing, [](TOrvex& o) { return int(o.TEST_NoDisplay()); }, 1,
         display("000000000000000000000000000000")},
        {"even display", nothing, [](TOrvex& o) { return int(o.TEST_EvenDisplay()); }, 1,
         display("7F77000000FE00FE00FE00FF01FF00")},
        {"odd display", nothing, [](TOrvex& o) { return int(o.TEST_OddDisplay()); }, 1,
         display("8088FFFFFF01FF01FF00FF00FF00FF")},
        {"run mode", [](Calculator& c) { c.meter.setRam(53, {0x00}); },
         [](TOrvex& o) { return int(o.TEST_RunMode()); }, 1,
         [](Calculator& c) {
             // Run mode leaves all 16 bytes from 147 at 0xFF, turns byte 53 from 0x00 into 0x10
             // and sets ClockMode to 1.
             EXPECT_EQ(c.meter.ram(147, 16), repeat(0xFF, 16));
             EXPECT_EQ(c.ramByte(53), 0x10);
             EXPECT_EQ(c.ramByte(c.variableAddress("ClockMode")), 1);
         }},
        {"EEPROM high", nothing, [](TOrvex& o) { return int(o.TEST_EEPROMHigh()); }, 1, eepromAt(200)},
        {"EEPROM low", nothing, [](TOrvex& o) { return int(o.TEST_EEPROMLow()); }, 1, eepromAt(8)},
        {"EEPROM high, stored different", storeDifferent, [](TOrvex& o) { return int(o.TEST_EEPROMHigh()); }, 0,
         nothing},
        {"EEPROM low, stored different", storeDifferent, [](TOrvex& o) { return int(o.TEST_EEPROMLow()); }, 0,
         nothing},
        {"CRC bit set", [](Calculator& c) { setErrorInternal(c, 0x0201); },
         [](TOrvex& o) { return int(o.TEST_CRC()); }, 0, nothing},
        {"CRC bit clear", [](Calculator& c) { setErrorInternal(c, 0xFDFF); },
         [](TOrvex& o) { return int(o.TEST_CRC()); }, 1, nothing},
        {"CRC read unanswered",
         [](Calculator& c) {
             // A zero Error_Internal would pass, so the 0 result comes from the unanswered read
             // alone.
             setErrorInternal(c, 0);
             c.meter.setFaults(silentRead(c.variableAddress("Error_Internal")));
         },
         [](TOrvex& o) { return int(o.TEST_CRC()); }, 0, nothing},
        {"start clock", [](Calculator& c) { c.meter.setRam(34, {0x41}); c.meter.setRam(38, {0x00}); },
         [](TOrvex& o) { return int(o.TEST_StartClock()); }, 1,
         [](Calculator& c) {
             // Bit 0x20 is set in both bytes and the rest kept: 0x41 becomes 0x61, 0x00 becomes
             // 0x20.
             EXPECT_EQ(c.ramByte(34), 0x61);
             EXPECT_EQ(c.ramByte(38), 0x20);
         }},
        {"stop clock", [](Calculator& c) { c.meter.setRam(34, {0xFF}); c.meter.setRam(38, {0x20}); },
         [](TOrvex& o) { return int(o.TEST_StopClock()); }, 1,
         [](Calculator& c) {
             // Bit 0x20 is cleared in both bytes: 0xFF becomes 0xDF, 0x20 becomes 0x00.
             EXPECT_EQ(c.ramByte(34), 0xDF);
             EXPECT_EQ(c.ramByte(38), 0x00);
         }},
        {"3 V on", [](Calculator& c) { c.meter.setRam(29, {0x81}); }, [](TOrvex& o) { return int(o.TEST_Set3V()); },
         1, [](Calculator& c) { EXPECT_EQ(c.ramByte(29), 0x85); }},
        {"3 V off", [](Calculator& c) { c.meter.setRam(29, {0xFF}); c.meter.setRam(33, {0x81}); },
         [](TOrvex& o) { return int(o.TEST_Reset3V()); }, 1,
         [](Calculator& c) {
             // Turning 3 V off clears bit 0x04 of byte 29 (0xFF to 0xFB) and bit 0x80 of byte 33
             // (0x81 to 0x01), while turning it on sets bit 0x04 of byte 29 (0x81 to 0x85).
             EXPECT_EQ(c.ramByte(29), 0xFB);
             EXPECT_EQ(c.ramByte(33), 0x01);
         }},
        {"repetition connector", [](Calculator& c) { c.meter.setRam(34, {0xFF}); },
         [](TOrvex& o) { return int(o.TEST_RepetitionConnector()); }, 1,
         [](Calculator& c) {
             // Byte 34 loses bits 0x18 (0xFF to 0xE7), and bit 0x10 of byte 33 is clear
             // afterwards.
             EXPECT_EQ(c.ramByte(34), 0xE7);
             EXPECT_EQ(c.ramByte(33) & 0x10, 0);
         }},
        {"repetition connector broken", conditions([](sim::TestConditions& t) { t.brokenConnector = true; }),
         [](TOrvex& o) { return int(o.TEST_RepetitionConnector()); }, 0, nothing},
        {"BP1 pushed", conditions([](sim::TestConditions& t) { t.button1Pushed = true; }),
         [](TOrvex& o) { return int(o.TEST_BP1()); }, TEST_BP_PUSHED, nothing},
        {"BP1 not pushed", nothing, [](TOrvex& o) { return int(o.TEST_BP1()); }, TEST_BP_NOT_PUSHED, nothing},
        {"BP1 read fails", [](Calculator& c) { c.meter.setFaults(silentRead(32)); },
         [](TOrvex& o) { return int(o.TEST_BP1()); }, TEST_BP_ERROR, nothing},
        {"BP2 pushed", conditions([](sim::TestConditions& t) { t.button2Pushed = true; }),
         [](TOrvex& o) { return int(o.TEST_BP2()); }, TEST_BP_PUSHED, nothing},
        {"BP2 not pushed", nothing, [](TOrvex& o) { return int(o.TEST_BP2()); }, TEST_BP_NOT_PUSHED, nothing},
        {"BP2 read fails", [](Calculator& c) { c.meter.setFaults(silentRead(40)); },
         [](TOrvex& o) { return int(o.TEST_BP2()); }, TEST_BP_ERROR, nothing},
        {"option board", conditions([](sim::TestConditions& t) { t.optionBoard = 17; }),
         [](TOrvex& o) { return o.TEST_OptionBoard(); }, 17,
         [](Calculator& c) { EXPECT_EQ(c.ramByte(53) & 0x02, 0x02); }},
        {"ADC", conditions([](sim::TestConditions& t) { t.adcValue = 0x0ABC; }),
         [](TOrvex& o) { return o.TEST_ADC(); }, 0x0ABC, nothing},
        {"micro-controller link", nothing, [](TOrvex& o) { return int(o.TEST_Microcomm()); }, 1, nothing},
        {"micro-controller link broken", conditions([](sim::TestConditions& t) { t.outputAErrors = 0x0400; }),
         [](TOrvex& o) { return int(o.TEST_Microcomm()); }, 0, nothing},
        {"asynchronous link", nothing, [](TOrvex& o) { return int(o.TEST_AsyncMicrocomm()); }, 1, nothing},
        {"asynchronous link broken", conditions([](sim::TestConditions& t) { t.computingErrors = 0x0800; }),
         [](TOrvex& o) { return int(o.TEST_AsyncMicrocomm()); }, 0, nothing},
        {"GExp T 0", gexp(0), [](TOrvex& o) { return int(o.TEST_GExp()); }, TEST_GEXP_NO_GEXP_DONE, nothing, true},
        {"GExp T 24000", gexp(24000), [](TOrvex& o) { return int(o.TEST_GExp()); }, TEST_GEXP_VALUE_OUT_OF_BOUNDS,
         nothing, true},
        {"GExp T 24000.5", gexp(24000.5f), [](TOrvex& o) { return int(o.TEST_GExp()); }, TEST_GEXP_OK, nothing,
         true},
        {"GExp T 31999.9", gexp(31999.9f), [](TOrvex& o) { return int(o.TEST_GExp()); }, TEST_GEXP_OK, nothing,
         true},
        {"GExp T 32000", gexp(32000), [](TOrvex& o) { return int(o.TEST_GExp()); }, TEST_GEXP_VALUE_OUT_OF_BOUNDS,
         nothing, true},
        {"standard pulses from 250 to 4", [](Calculator& c) { c.meter.setStandardPulses(250); },
         [](TOrvex& o) { return int(o.TEST_STDPulsesStart()); }, 1,
         [](Calculator& c) {
             // The meter counts 10 pulses after the start, and stop reports those 10 rather than
             // adding them to the preset 250, which the start leaves byte 24 at 4 instead of.
             c.meter.countStandardPulses(10);
             EXPECT_EQ(c.ramByte(24), 4);
             EXPECT_EQ(c.orvex.TEST_STDPulsesStop(), 10);
         }},
        {"standard pulses without a start", [](Calculator& c) { c.meter.setStandardPulses(5); },
         [](TOrvex& o) { return o.TEST_STDPulsesStop(); }, 5, nothing},
    };
}

// Each case builds a new Calculator with its own terminal, meter and connection, so faults and RAM
// changes never carry over. The compactOnly GExp cases need a flow part, which the standard
// product lacks.
TEST(ProductionTestsTest, EachTestOnTheCompactAndTheStandardCalculator) {
    for (const char* stem : {kCompact, kStandard}) {
        for (const TableCase& c : productionCases()) {
            if (c.compactOnly && std::string(stem) != kCompact) continue;
            SCOPED_TRACE(std::string(stem) + ": " + c.name);
            Calculator calculator(stem);
            c.arrange(calculator);
            EXPECT_EQ(c.run(calculator.orvex), c.expected);
            c.check(calculator);
        }
    }
}

// The clearing of T is not judged: a T the meter measures still counts.
TEST(ProductionTestsTest, GExpDoesNotJudgeTheClearingOfT) {
    Calculator calculator(kCompact);
    sim::TestConditions conditions;
    conditions.flowT = 25000;
    calculator.meter.setTestConditions(conditions);
    sim::ProductMeterFaults faults;
    // The meter drops the write that clears T, yet the measured 25000 lies between the 24000 and
    // 32000 bounds of the table cases, so the result is still OK.
    faults.silentRamWriteAt = calculator.variableAddress("T");
    calculator.meter.setFaults(faults);
    EXPECT_EQ(calculator.orvex.TEST_GExp(), TEST_GEXP_OK);
}

// A calculator without a flow part has no FlowData: its GExp is a failed read.
TEST(ProductionTestsTest, GExpWithoutFlowDataIsACommunicationError) {
    Calculator calculator(kStandard);
    // Without FlowData in the standard product's map, the read fails and the test reports a
    // communication error.
    EXPECT_EQ(calculator.orvex.TEST_GExp(), TEST_GEXP_COMM_ERROR);
}

// ------------------------------------------------------- failed transfers

TEST(ProductionTestsTest, AFailedVariableReadWritesNothingBack) {
    // Each test reads a two-byte request mask before changing and writing it back. If that read
    // goes unanswered, the test fails, sends no CI 0xA3 frame, and the mask stays FF FF.
    struct Case {
        const char* name;
        const char* variable;
        std::function<int(TOrvex&)> run;
        int expected;
    };
    const Case cases[] = {
        {"micro-controller link", "RequestMaskOutputAPhase", [](TOrvex& o) { return int(o.TEST_Microcomm()); }, 0},
        {"asynchronous link", "RequestMaskComputingPhase", [](TOrvex& o) { return int(o.TEST_AsyncMicrocomm()); },
         0},
        {"ADC", "RequestMaskAcquisitionPhase", [](TOrvex& o) { return o.TEST_ADC(); }, 0},
        {"option board", "RequestMaskAcquisitionPhase", [](TOrvex& o) { return o.TEST_OptionBoard(); }, 0},
        {"GExp", "RequestMaskAcquisitionPhase", [](TOrvex& o) { return int(o.TEST_GExp()); },
         TEST_GEXP_UNMASK_REQUEST_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator(kCompact);
        const uint16_t mask = calculator.variableAddress(c.variable);
        calculator.meter.setFaults(silentRead(mask));
        EXPECT_EQ(c.run(calculator.orvex), c.expected);
        EXPECT_EQ(calculator.framesWithCi(0xA3), 0u);  // no RAM write
        EXPECT_EQ(calculator.meter.ram(mask, 2), (Bytes{0xFF, 0xFF}));
    }
}

// writes counts the CI 0xA3 frames sent before the test stops. For start clock, the write to byte
// 34 is answered and the one to byte 38 is not, so there are 2. For run mode, two writes come
// before the failed read of byte 53.
TEST(ProductionTestsTest, AFailedByteReadOrUnacknowledgedWriteFailsTheTest) {
    struct Case {
        const char* name;
        std::optional<uint16_t> silentRead;
        std::optional<uint16_t> silentWrite;
        std::function<int(TOrvex&)> run;
        int expected;
        size_t writes;
    };
    const Case cases[] = {
        {"3 V on, read fails", 29, std::nullopt, [](TOrvex& o) { return int(o.TEST_Set3V()); }, 0, 0},
        {"3 V on, write unacknowledged", std::nullopt, 29, [](TOrvex& o) { return int(o.TEST_Set3V()); }, 0, 1},
        {"start clock, second write unacknowledged", std::nullopt, 38,
         [](TOrvex& o) { return int(o.TEST_StartClock()); }, 0, 2},
        {"repetition connector, first read fails", 34, std::nullopt,
         [](TOrvex& o) { return int(o.TEST_RepetitionConnector()); }, 0, 0},
        {"repetition connector, write of byte 34 unacknowledged", std::nullopt, 34,
         [](TOrvex& o) { return int(o.TEST_RepetitionConnector()); }, 0, 1},
        {"standard pulses start", 24, std::nullopt, [](TOrvex& o) { return int(o.TEST_STDPulsesStart()); }, 0, 0},
        {"standard pulses stop", 24, std::nullopt, [](TOrvex& o) { return o.TEST_STDPulsesStop(); }, 0, 0},
        {"run mode, byte 53 read fails", 53, std::nullopt, [](TOrvex& o) { return int(o.TEST_RunMode()); }, 0, 2},
        {"option board, byte 53 write unacknowledged", std::nullopt, 53,
         [](TOrvex& o) { return o.TEST_OptionBoard(); }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator(kCompact);
        sim::ProductMeterFaults faults;
        faults.silentRamReadAt = c.silentRead;
        faults.silentRamWriteAt = c.silentWrite;
        calculator.meter.setFaults(faults);
        EXPECT_EQ(c.run(calculator.orvex), c.expected);
        EXPECT_EQ(calculator.framesWithCi(0xA3), c.writes);
    }
}

TEST(ProductionTestsTest, WithoutAConnectedProductEveryTestFailsWithoutTraffic) {
    // Tests returning a status are compared with their OK value, and the manufacturing image with
    // empty, so every entry gives 0 on failure.
    const std::function<int(TOrvex&)> tests[] = {
        [](TOrvex& o) { return int(o.TEST_EEPROMHigh()); },
        [](TOrvex& o) { return int(o.TEST_EEPROMLow()); },
        [](TOrvex& o) { return int(o.TEST_FullDisplay()); },
        [](TOrvex& o) { return int(o.TEST_RunMode()); },
        [](TOrvex& o) { return int(o.TEST_CRC()); },
        [](TOrvex& o) { return int(o.TEST_StartClock()); },
        [](TOrvex& o) { return int(o.TEST_Microcomm()); },
        [](TOrvex& o) { return int(o.TEST_AsyncMicrocomm()); },
        [](TOrvex& o) { return int(o.TEST_Reset3V()); },
        [](TOrvex& o) { return int(o.TEST_RepetitionConnector()); },
        [](TOrvex& o) { return o.TEST_OptionBoard(); },
        [](TOrvex& o) { return o.TEST_ADC(); },
        [](TOrvex& o) { return int(o.TEST_BP1()); },
        [](TOrvex& o) { return int(o.TEST_BP2()); },
        [](TOrvex& o) { return int(o.TEST_GExp() == TEST_GEXP_OK); },
        [](TOrvex& o) { return int(o.TEST_Temperature(1) == TEST_TEMPERATURE_OK); },
        [](TOrvex& o) { return int(o.TEST_ConfigureDeviceSpecific()); },
        [](TOrvex& o) { return int(o.TEST_STDPulsesStart()); },
        [](TOrvex& o) { return o.TEST_STDPulsesStop(); },
        [](TOrvex& o) { return int(!o.TEST_CreateManufacturerFlashBData("1", 0, 1, 1, "a", "b", 1, "c").empty()); },
        [](TOrvex& o) { return int(o.TEST_StoreManufacturerData("1", 0, 1, 1, "a", "b", 1, "c")); },
    };
    // Not connected, then connected as a radio module (no memory map).
    sim::ProductMeterConfig radio;
    // ProductBench opens the link but never connects, so the first round has no product; the
    // second connects to a radio module, whose type has no memory map.
    radio.productType = sim::kRadioModuleType;
    ovtest::ProductBench bench(radio);
    for (const bool asRadioModule : {false, true}) {
        SCOPED_TRACE(asRadioModule ? "radio module" : "not connected");
        if (asRadioModule) {
            ASSERT_EQ(bench.orvex.WRX_Connect(), CONNECT_OK);
        }
        // Frames counted before the round; the count after must be the same, so a failing test
        // sends nothing at all.
        const size_t heard = bench.meter.receivedFrames().size();
        for (size_t i = 0; i < std::size(tests); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tests[i](bench.orvex), 0);
        }
        EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
    }
}

// ---------------------------------------------------------------- waits

TEST(ProductionTestsTest, LongWaitsRunOnTheReplaceableClock) {
    // Each test makes one long wait of the given length through the replaceable clock. The first
    // takeCount drops waits of that length recorded so far, since the later check expects exactly
    // 1. The real elapsed time must stay below the wait: option board 4000 ms, asynchronous link
    // 600 ms, ADC and GExp 500 ms.
    struct Case {
        const char* name;
        std::function<void(TOrvex&)> run;
        int64_t waitMs;
    };
    const Case cases[] = {
        {"option board", [](TOrvex& o) { o.TEST_OptionBoard(); }, 4000},
        {"asynchronous link", [](TOrvex& o) { o.TEST_AsyncMicrocomm(); }, 600},
        {"ADC", [](TOrvex& o) { o.TEST_ADC(); }, 500},
        {"GExp", [](TOrvex& o) { o.TEST_GExp(); }, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator(kCompact);
        calculator.clock.takeCount(c.waitMs);
        const auto start = std::chrono::steady_clock::now();
        c.run(calculator.orvex);
        EXPECT_EQ(calculator.clock.takeCount(c.waitMs), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.waitMs));
    }
}

// ---------------------------------------------------------- temperatures

sim::ProductMeterConfig withTemperatureSets() {
    sim::ProductMeterConfig config = ovtest::sampleProduct(kCompact);
    // Each trigger gives the next set of Tin, Tout and the difference.
    config.temperatureSets = {{60.5f, 40.25f, 20.25f}, {61.5f, 41.0f, 20.5f}, {62.0f, 39.5f, 22.5f}};
    return config;
}

TEST(ProductionTestsTest, TemperatureTestGathersOneSampleATrigger) {
    Calculator calculator(withTemperatureSets());
    TOrvex& orvex = calculator.orvex;
    const uint16_t state = calculator.variableAddress("State_Current");
    calculator.clock.takeCount(170);
    // Three triggers, each with a 170 ms wait and the maker command A5 20 00 00 00, take the three
    // sets. The averages are 184 / 3 for Tin and 120.75 / 3 = 40.25 for Tout, and the state goes
    // back to PRODUCTSTATE_NPRO.
    EXPECT_EQ(orvex.TEST_Temperature(3), TEST_TEMPERATURE_OK);
    EXPECT_FLOAT_EQ(orvex.TEST_AverageTin(), (60.5f + 61.5f + 62.0f) / 3);
    EXPECT_FLOAT_EQ(orvex.TEST_AverageTout(), (40.25f + 41.0f + 39.5f) / 3);
    EXPECT_EQ(calculator.clock.takeCount(170), 3);  // the trigger's wait, each time
    EXPECT_EQ(calculator.meter.makerCommands(), std::vector<Bytes>(3, Bytes{0xA5, 0x20, 0x00, 0x00, 0x00}));
    EXPECT_EQ(calculator.ramByte(state), PRODUCTSTATE_NPRO);
    // Both requests unmasked, the other bits kept.
    EXPECT_EQ(calculator.meter.ram(calculator.variableAddress("RequestMaskAcquisitionPhase"), 2),
              (Bytes{0xEF, 0xFF}));
    EXPECT_EQ(calculator.meter.ram(calculator.variableAddress("RequestMaskComputingPhase"), 2),
              (Bytes{0xFD, 0xFF}));

    // No count: unmasked, test mode and back, without a trigger; no samples.
    for (const int count : {0, -2}) {
        SCOPED_TRACE(count);
        // Setting the state to 0x03 first shows the test still writes it back to NPRO. The command
        // count stays at 3, proving that no trigger was sent and no sample taken.
        calculator.meter.setRam(state, {0x03});
        EXPECT_EQ(orvex.TEST_Temperature(count), TEST_TEMPERATURE_OK);
        EXPECT_TRUE(std::isnan(orvex.TEST_AverageTin()));
        EXPECT_TRUE(std::isnan(orvex.TEST_AverageTout()));
        EXPECT_EQ(calculator.meter.makerCommands().size(), 3u);
        EXPECT_EQ(calculator.ramByte(state), PRODUCTSTATE_NPRO);
    }
}

// The steps run in this order: acquisition mask read, computing mask read, state write, trigger,
// temperature read. The first to fail sets the result, and nothing is averaged.
TEST(ProductionTestsTest, TemperatureTestReportsTheFirstFailingStep) {
    struct Case {
        const char* name;
        std::function<void(Calculator&, sim::ProductMeterFaults&)> fault;
        TTestTemperature expected;
        size_t samples;
    };
    const Case cases[] = {
        {"acquisition mask unread",
         [](Calculator& c, sim::ProductMeterFaults& f) {
             f.silentRamReadAt = c.variableAddress("RequestMaskAcquisitionPhase");
         },
         TEST_TEMPERATURE_UNMASK_TEMP_ACQ_ERROR, 0},
        {"computing mask unread",
         [](Calculator& c, sim::ProductMeterFaults& f) {
             f.silentRamReadAt = c.variableAddress("RequestMaskComputingPhase");
         },
         TEST_TEMPERATURE_UNMASK_TEMP_COMPUTATION_ERROR, 0},
        {"state not written",
         [](Calculator& c, sim::ProductMeterFaults& f) {
             f.silentRamWriteAt = c.variableAddress("State_Current");
         },
         TEST_TEMPERATURE_TEST_MODE_ERROR, 0},
        {"trigger unacknowledged", [](Calculator&, sim::ProductMeterFaults& f) { f.unansweredCommandWord = true; },
         TEST_TEMPERATURE_TRIGGER_ERROR, 0},
        {"temperatures unread",
         [](Calculator& c, sim::ProductMeterFaults& f) {
             f.silentRamReadAt = c.variableAddress("Temp_Tout");
         },
         TEST_TEMPERATURE_MEMORY_READING_ERROR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator(withTemperatureSets());
        sim::ProductMeterFaults faults;
        c.fault(calculator, faults);
        calculator.meter.setFaults(faults);
        EXPECT_EQ(calculator.orvex.TEST_Temperature(2), c.expected);
        EXPECT_TRUE(std::isnan(calculator.orvex.TEST_AverageTin()));
    }
}

TEST(ProductionTestsTest, BackgroundModeIsACommandWord) {
    Calculator calculator(kCompact);
    EXPECT_TRUE(calculator.orvex.TEST_BackgroundMode());
    // Background mode is the maker command A5 00 40 00 00; when the meter leaves it unanswered,
    // the call returns false.
    EXPECT_EQ(calculator.meter.makerCommands().back(), (Bytes{0xA5, 0x00, 0x40, 0x00, 0x00}));
    sim::ProductMeterFaults faults;
    faults.unansweredCommandWord = true;
    calculator.meter.setFaults(faults);
    EXPECT_FALSE(calculator.orvex.TEST_BackgroundMode());
}

TEST(ProductionTestsTest, GExpStandAloneOnTheInterfaceProduct) {
    struct Case {
        std::optional<float> t;
        TTestGExp expected;
    };
    const Case cases[] = {
        {25000.0f, TEST_GEXP_OK}, {0.0f, TEST_GEXP_NO_GEXP_DONE}, {32000.0f, TEST_GEXP_VALUE_OUT_OF_BOUNDS}};
    // One calculator serves every case, so conditions set by the last case stay in the meter for
    // the fault checks below.
    Calculator calculator("INTERFACE_20-10");
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.t);
        sim::TestConditions conditions;
        conditions.standAloneT = c.t;
        calculator.meter.setTestConditions(conditions);
        EXPECT_EQ(calculator.orvex.TEST_GExpStandAlone(), c.expected);
        // Each stand-alone GExp sends the maker command A8 04 00 00 before reading the status and
        // T.
        EXPECT_EQ(calculator.meter.makerCommands().back(), (Bytes{0xA8, 0x04, 0x00, 0x00}));
    }
    // The status is read but not judged; the value unread is a communication error.
    sim::ProductMeterFaults faults;
    faults.silentRamReadAt = calculator.variableAddress("STD_Status");
    calculator.meter.setFaults(faults);
    // The status read fails but is not judged, and the T left at 32000 by the last case still
    // reads as out of bounds.
    EXPECT_EQ(calculator.orvex.TEST_GExpStandAlone(), TEST_GEXP_VALUE_OUT_OF_BOUNDS);
    faults.silentRamReadAt = calculator.variableAddress("T");
    calculator.meter.setFaults(faults);
    EXPECT_EQ(calculator.orvex.TEST_GExpStandAlone(), TEST_GEXP_COMM_ERROR);
}

TEST(ProductionTestsTest, ConfigureDeviceSpecificWritesFlowSettingsOnlyWithAFlowPart) {
    {
        SCOPED_TRACE("compact");
        Calculator calculator(kCompact);
        TOrvex& orvex = calculator.orvex;
        ASSERT_TRUE(orvex.TEST_ConfigureDeviceSpecific());
        // Reads one EEPROM byte at the address the meter's map gives for the variable, failing if
        // the name is missing.
        const auto eepromByte = [&](const char* variable) {
            return calculator.meter.eeprom(*calculator.meter.eepromVariable(variable), 1)[0];
        };
        for (const char* variable : {"Temp_PeriodT", "RdcFilter_Threshold", "Flow_PeriodGExp",
                                     "Flow_PeriodInSignalAmpl", "Flow_PeriodVSon", "Flow_PeriodQus",
                                     "Flow_Qp_Calculator"})
            EXPECT_EQ(eepromByte(variable), 0) << variable;
        // The grid is empty with grid numbers 0, and the flash area has its defaults.
        ASSERT_EQ(orvex.ReadArea(MEM_EEPROM, "DeviceSpecificCorrection"), READSTATUS_OK);
        // After the write, the correction area reads back with a valid checksum, no temperature or
        // flow points and grid numbers 0.
        EXPECT_EQ(orvex.GetCORR_ChecksumState(), 1);
        EXPECT_EQ(orvex.GetCORR_TempCount(), 0);
        EXPECT_EQ(orvex.GetCORR_QCount(), 0);
        EXPECT_EQ(orvex.GetCORR_MainGridNumber(), 0);
        EXPECT_EQ(orvex.GetCORR_SecondaryGridNumber(), 0);
        ASSERT_EQ(orvex.ReadArea(MEM_RAM, "DeviceSpecificFlash"), READSTATUS_OK);
        // The flash area in RAM holds the default values of Qp and K.
        EXPECT_EQ(orvex.GetVariableValue(MEM_RAM, "DeviceSpecificFlash", "Flow_Qp").asInt(), 1500);
        EXPECT_EQ(orvex.GetVariableValue(MEM_RAM, "DeviceSpecificFlash", "Flow_K"), TVariant::R4(1.0f));
    }
    {
        SCOPED_TRACE("standard");
        Calculator calculator(kStandard);
        const auto grid = calculator.meter.eepromGrid();
        // The standard product's grid is saved first, so the check below can show the test wrote
        // only Temp_PeriodT and no grid or RAM.
        const Bytes gridBefore = calculator.meter.eeprom(grid.address, grid.size);
        ASSERT_TRUE(calculator.orvex.TEST_ConfigureDeviceSpecific());
        EXPECT_EQ(calculator.meter.eeprom(*calculator.meter.eepromVariable("Temp_PeriodT"), 1)[0], 0);
        EXPECT_EQ(calculator.meter.eeprom(grid.address, grid.size), gridBefore);
        EXPECT_EQ(calculator.framesWithCi(0xA3), 0u);  // no RAM write
    }
}

TEST(ProductionTestsTest, ConfigureDeviceSpecificStopsAtAFailedWrite) {
    Calculator calculator(kCompact);
    sim::ProductMeterFaults faults;
    // The meter drops the write at the start of the DSF RAM area, which the compact product
    // writes, so the test returns false.
    faults.silentRamWriteAt = static_cast<uint16_t>(calculator.meter.ramArea("DSF")->address);
    calculator.meter.setFaults(faults);
    EXPECT_FALSE(calculator.orvex.TEST_ConfigureDeviceSpecific());
}

TEST(ProductionTestsTest, AveragesWithoutSamplesAreQuietNaN) {
    // A device object that never ran a temperature test has no samples, so both averages are NaN
    // rather than 0.
    TOrvex orvex;
    EXPECT_TRUE(std::isnan(orvex.TEST_AverageTin()));
    EXPECT_TRUE(std::isnan(orvex.TEST_AverageTout()));
}

// ------------------------------------------------------- manufacturing data

struct Manufacturing {
    // Defaults the device object accepts; each case of ARefusedManufacturingValueSendsNothing
    // changes one of them.
    std::string serial = "12345678";
    TDateTime date = EncodeDateTime(2026, 3, 14);
    int32_t metro = 0x23;
    int32_t appli = 0x45;
    std::string hardware1 = "HW1";
    std::string hardware2 = "B2";
    int32_t card = CARDTYPE_COMPACT_PT500;
    std::string subcontracting = "SUB-7";

    std::string create(TOrvex& o) const {
        return o.TEST_CreateManufacturerFlashBData(serial, date, metro, appli, hardware1, hardware2, card,
                                                   subcontracting);
    }
    bool store(TOrvex& o) const {
        return o.TEST_StoreManufacturerData(serial, date, metro, appli, hardware1, hardware2, card, subcontracting);
    }
};

// Creating the image is local: it sends nothing and leaves the image as the Manufacturing area
// dump, with its fields readable there. Storing writes that image at the product's MANUFACTURING
// EEPROM address, half as many bytes as hex digits, with metro (0x23) at offset 8. Read back, its
// checksum tests OK.
TEST(ProductionTestsTest, ManufacturingImageHasItsChecksumAndIsStoredAsCreated) {
    Calculator calculator(kCompact);
    TOrvex& orvex = calculator.orvex;
    const Manufacturing data;
    const size_t heard = calculator.meter.receivedFrames().size();
    const std::string image = data.create(orvex);
    EXPECT_EQ(calculator.meter.receivedFrames().size(), heard);  // nothing sent
    ASSERT_EQ(image, orvex.GetAreaDump(MEM_EEPROM, "Manufacturing"));
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "SerialNumber").asText(), "12345678");
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "MetroSoftwareVersion").asInt(), 0x23);
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "AppliSoftwareVersion").asInt(), 0x45);
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "CardType").asInt(), CARDTYPE_COMPACT_PT500);
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "HardwareVersionPart1").asText(), "HW1");
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "SubcontractingRef").asText(), "SUB-7");
    EXPECT_EQ(orvex.GetVariableValue(MEM_EEPROM, "Manufacturing", "DateTime").asDouble(), data.date);

    ASSERT_TRUE(data.store(orvex));
    const auto place = *calculator.meter.eepromArea("MANUFACTURING");
    EXPECT_EQ(sim::toHex(calculator.meter.eeprom(place.address, image.size() / 2)), image);
    EXPECT_EQ(calculator.meter.eeprom(place.address + 8, 1)[0], 0x23);
    // The image carried its checksum: read back, it checks.
    ASSERT_EQ(orvex.ReadArea(MEM_EEPROM, "Manufacturing"), READSTATUS_OK);
    EXPECT_EQ(orvex.TestAreaChecksum(MEM_EEPROM, "Manufacturing"), TESTCHECKSUM_OK);
    EXPECT_EQ(orvex.GetAreaDump(MEM_EEPROM, "Manufacturing"), image);
}

TEST(ProductionTestsTest, ARefusedManufacturingValueSendsNothing) {
    Calculator calculator(kCompact);
    const size_t heard = calculator.meter.receivedFrames().size();
    // Each change breaks one field limit: hardware1 of eight characters, metro above a byte, appli
    // below zero.
    const std::function<void(Manufacturing&)> refused[] = {
        [](Manufacturing& d) { d.hardware1 = "TOO LONG"; },  // four characters at most
        [](Manufacturing& d) { d.metro = 0x100; },           // a byte
        [](Manufacturing& d) { d.appli = -1; },
    };
    for (const auto& change : refused) {
        Manufacturing data;
        change(data);
        EXPECT_EQ(data.create(calculator.orvex), "");
        EXPECT_FALSE(data.store(calculator.orvex));
    }
    // Neither create nor store sent anything for any refused value.
    EXPECT_EQ(calculator.meter.receivedFrames().size(), heard);
}

// ------------------------------------------------------------ test bench

class TestBenchTest : public testing::Test {
protected:
    // The bench meter takes its configuration from the fixtures folder rather than the samples.
    TestBenchTest() : bench(sim::sampleProduct(kFixtures, kBench)) {}
    void SetUp() override {
        // ProductBench set the sample folder as map folder; the bench's map is in the fixtures, so
        // the folder is changed before Connect.
        bench.orvex.SetMapFolder(kFixtures);
        ASSERT_EQ(bench.orvex.Connect(254), CONNECT_OK);
        ASSERT_EQ(bench.orvex.GetConnect_ProductType(), PRODUCTTYPE_BENCH);
        // Each bench call is tried once, so a fault on the bench shows in its first answer.
        bench.orvex.SetRetries(1);
    }

    ovtest::ProductBench bench;
};

// Each bench call sends A5 and four bytes as a maker command, then waits through the clock only
// after the bench acknowledges it: battery 60 ms, KdT 10000 ms, configuration read 1000 ms, the
// others not at all. The temperature word comes from the three arguments.
TEST_F(TestBenchTest, BenchWordsAndTheirWaitsAfterTheAcknowledgement) {
    struct Case {
        const char* name;
        std::function<bool(TOrvex&)> run;
        const char* sent;
        int64_t waitMs;
    };
    const Case cases[] = {
        {"temperature test",
         [](TOrvex& o) { return o.TESTBENCH_TemperatureTest(TEMPMODE_PT100, TEMPDIFF_3, TEMPOUT_2); },
         "04000201", 0},
        {"battery level", [](TOrvex& o) { return o.TESTBENCH_BatteryLevelTest(); }, "10000000", 60},
        {"KdT", [](TOrvex& o) { return o.TESTBENCH_KdTTest(); }, "20000000", 10000},
        {"volume start", [](TOrvex& o) { return o.TESTBENCH_VolumeStart(); }, "40000000", 0},
        {"volume stop", [](TOrvex& o) { return o.TESTBENCH_VolumeStop(); }, "80000000", 0},
        {"volume reset", [](TOrvex& o) { return o.TESTBENCH_VolumeReset(); }, "00010000", 0},
        {"configuration read", [](TOrvex& o) { return o.TESTBENCH_UltraxConfigRead(); }, "00020000", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench.clock.takeCount(c.waitMs);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(c.run(bench.orvex));
        EXPECT_EQ(sim::toHex(bench.meter.makerCommands().back()), std::string("A5") + c.sent);
        if (c.waitMs > 0) {
            EXPECT_EQ(bench.clock.takeCount(c.waitMs), 1);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.waitMs));
        }
    }
    // A value outside its field: false, nothing sent.
    const size_t heard = bench.meter.receivedFrames().size();
    // The mode must fit 16 bits, the difference a byte and the output must not be negative; a
    // result type above a byte reads I4(0). None of these calls sends a frame.
    EXPECT_FALSE(bench.orvex.TESTBENCH_TemperatureTest(0x10000, TEMPDIFF_3, TEMPOUT_2));
    EXPECT_FALSE(bench.orvex.TESTBENCH_TemperatureTest(TEMPMODE_PT100, 0x100, TEMPOUT_2));
    EXPECT_FALSE(bench.orvex.TESTBENCH_TemperatureTest(TEMPMODE_PT100, TEMPDIFF_3, -1));
    EXPECT_EQ(bench.orvex.TESTBENCH_ReadResult(0x100 | RESULT_KDT), TVariant::I4(0));
    EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
    // A silent bench: false, and no wait after it.
    sim::ProductMeterFaults silent;
    silent.silent = true;
    bench.meter.setFaults(silent);
    // The unanswered KdT word is followed by no wait, so the 10000 ms count stays 0.
    bench.clock.takeCount(10000);
    EXPECT_FALSE(bench.orvex.TESTBENCH_KdTTest());
    EXPECT_EQ(bench.clock.takeCount(10000), 0);
}

TEST_F(TestBenchTest, ResultsOfTheBench) {
    sim::BenchResults results;
    results.battery = 3.25f;
    results.batteryLevel = 0x5A;
    results.kdt = 4000000000u;
    results.volumeIndex = 123456;
    bench.meter.setBenchResults(results);
    TOrvex& orvex = bench.orvex;

    // The level is known only after a battery result has been read, so it starts as UI1(0).
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_BATTERYLEVEL), TVariant::UI1(0));  // before any battery result
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_BATTERY), TVariant::R4(3.25f));
    const size_t heard = bench.meter.receivedFrames().size();
    // The battery read above also brought the level 0x5A, and it is now returned without a frame.
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_BATTERYLEVEL), TVariant::UI1(0x5A));
    EXPECT_EQ(bench.meter.receivedFrames().size(), heard);  // without traffic
    // KdT and the volume index come back as decimal text; 4000000000 does not fit a signed 32-bit
    // int.
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_KDT), TVariant::BStr("4000000000"));
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_VOLUME_INDEX), TVariant::BStr("123456"));

    // A result type the bench does not answer, and a silent bench, give no result.
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(7), TVariant::I4(0));
    sim::ProductMeterFaults silent;
    silent.silent = true;
    bench.meter.setFaults(silent);
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_KDT), TVariant::I4(0));
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_BATTERY), TVariant::I4(0));
    // With the bench silent, the level kept from the earlier battery read is still returned.
    EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_BATTERYLEVEL), TVariant::UI1(0x5A));
}

TEST_F(TestBenchTest, TriggerAndReadTempFillsTheThreeTemperatures) {
    float tin = -1, tout = -1, tdiff = -1;
    ASSERT_TRUE(bench.orvex.TESTBENCH_TriggerAndReadTemp(tin, tout, tdiff));
    EXPECT_FLOAT_EQ(tin, 60.5f);
    EXPECT_FLOAT_EQ(tout, 40.25f);
    EXPECT_FLOAT_EQ(tdiff, 20.25f);
    // The values come from the bench meter's first temperature set, taken after the trigger word
    // A5 20 00 00 00.
    EXPECT_EQ(bench.meter.makerCommands().back(), (Bytes{0xA5, 0x20, 0x00, 0x00, 0x00}));

    sim::ProductMeterFaults faults;
    faults.unansweredCommandWord = true;
    bench.meter.setFaults(faults);
    // An unanswered trigger returns false and sets all three outputs to 0, overwriting the values
    // read before.
    EXPECT_FALSE(bench.orvex.TESTBENCH_TriggerAndReadTemp(tin, tout, tdiff));
    EXPECT_EQ(tin, 0);
    EXPECT_EQ(tout, 0);
    EXPECT_EQ(tdiff, 0);
}

// A request the worker does not take sends nothing: the answer the previous
// request left is not taken for this one.
TEST_F(TestBenchTest, ARefusedHandOverIsAFailureAtOnce) {
    sim::BenchResults results;
    results.kdt = 77;
    bench.meter.setBenchResults(results);
    TOrvex& orvex = bench.orvex;
    const auto whileTheWorkerIsBusy = [&](const std::function<void()>& check) {
        // ModemListen occupies the request worker, so a request sent by check cannot be taken;
        // each check must then fail without a frame.
        ASSERT_TRUE(orvex.ModemListen());  // keeps the worker of the M-Bus requests busy
        const size_t heard = bench.meter.receivedFrames().size();
        check();
        EXPECT_EQ(bench.meter.receivedFrames().size(), heard);
        EXPECT_TRUE(orvex.StopModemListeningConnection());
        // The cancelled wait for a call leaves the port closed.
        ASSERT_EQ(orvex.CreateDirectConnection(2400, ovtest::ProductBench::kPort), DIRECTCONNECTION_OK);
    };
    // Volume start is acknowledged, so a later volume stop that reused that answer would wrongly
    // succeed.
    ASSERT_TRUE(orvex.TESTBENCH_VolumeStart());  // leaves an acknowledgement
    whileTheWorkerIsBusy([&] { EXPECT_FALSE(orvex.TESTBENCH_VolumeStop()); });
    // This read leaves a data record with "77"; the refused read afterwards must give I4(0), not
    // this value.
    ASSERT_EQ(orvex.TESTBENCH_ReadResult(RESULT_KDT), TVariant::BStr("77"));  // leaves a data record
    whileTheWorkerIsBusy([&] { EXPECT_EQ(orvex.TESTBENCH_ReadResult(RESULT_KDT), TVariant::I4(0)); });
}

}  // namespace
