/*
 * Exercises TBlvMBus_BlvLayer from two sides. On a scripted serial line that never answers, its
 * argument checks and the frames it writes can be seen byte for byte. On a pseudo-terminal served
 * by a simulated memory meter, memory writes, reads, the information frame and application resets
 * make a full round trip. Both fixtures stack the comm, M-Bus and Blv layers on one shared
 * TVariables, so each result is read back from its s_AnswerStatus, s_ReceiveError and
 * s_DataRecords fields. A further test routes the layer's log through a registry-configured logger
 * and checks the order of its lines.
 */
#include "mbus/BlvLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "activex/OrvexTypes.h"
#include "mbus/AdvLogging.h"
#include "mbus/CommLayer.h"
#include "mbus/ConversionTools.h"
#include "mbus/DataRecord.h"
#include "mbus/MBusLayer.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialDevice.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/ScriptedSerialDevice.h"
#include "tests/common/TempFolder.h"
#include "tests/sim/SimMemoryMeter.h"

namespace {

// Maker frames on a scripted line that stays silent.
class BlvLayerScriptedTest : public testing::Test {
protected:
    void SetUp() override {
        // With s_Retries at 1, each call writes its frame once, and the frame count of four below
        // relies on that; the writes made while opening and configuring are cleared so writtenHex
        // sees only what a test sends.
        v_.s_Retries = 1;
        ASSERT_EQ(comm_.OpenPort(), OPENPORT_SUCCESS);
        ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
        serial_.line().clearWrites();
    }

    // Each write on the scripted line as hex text, in the order written.
    std::vector<std::string> writtenHex() const {
        std::vector<std::string> texts;
        for (const ovtest::ScriptedWrite& write : serial_.sharedLine()->writes()) texts.push_back(write.hex());
        return texts;
    }

    // The manual clock is installed for the fixture's lifetime, so waits on the silent line
    // advance it instead of taking real time.
    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    ovtest::ScopedScriptedSerial serial_;
    TVariables v_;
    // The layers are built in member order, each taking the one below it and all sharing v_, and
    // are destroyed in reverse.
    TBlvMBus_CommLayer comm_{&v_};
    TBlvMBus_MBusLayer mbus_{&v_, &comm_};
    TBlvMBus_BlvLayer blv_{&v_, &mbus_};
};

TEST_F(BlvLayerScriptedTest, ArgumentsOutOfRangeSendNothing) {
    struct Case {
        const char* name;
        std::function<void(TBlvMBus_BlvLayer&)> call;
    };
    // Each case is one step past a limit that LimitsOfTheArgumentsAreSent shows accepted: length
    // 256 against 255, address 0x10000 against 0xFFFF, 500 hex digits (250 bytes) against 498
    // (249), and sub-code 256 against 255; the odd-length and non-hex data cases fail on the text
    // alone.
    const std::vector<Case> cases = {
        {"read length 256", [](auto& b) { b.ReadRAM(256, 0); }},
        {"read length -1", [](auto& b) { b.ReadEEPROM(-1, 0); }},
        {"read address 65536", [](auto& b) { b.ReadRAM(1, 0x10000); }},
        {"write address -1", [](auto& b) { b.WriteRAM(-1, "00"); }},
        {"write of 250 bytes", [](auto& b) { b.WriteEEPROM(0, std::string(500, 'A')); }},
        {"write of half a byte", [](auto& b) { b.WriteRAM(0, "0A0"); }},
        {"write of non-hexadecimal data", [](auto& b) { b.WriteRAM(0, "0X"); }},
        {"sub-code 256", [](auto& b) { b.ApplicationReset(256); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to ANSWER_PENDING before each call shows that the refused call itself sets
        // ANSWER_NONE and ERR_INTERNAL_ERROR, rather than leaving an earlier result in place.
        v_.s_AnswerStatus = ANSWER_PENDING;
        c.call(blv_);
        // A refused call writes nothing at all, not even part of a frame.
        EXPECT_TRUE(writtenHex().empty());
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
        EXPECT_EQ(v_.s_ReceiveError, ERR_INTERNAL_ERROR);
    }
}

TEST_F(BlvLayerScriptedTest, LimitsOfTheArgumentsAreSent) {
    // The largest accepted values: address 0xFFFF with 249 data bytes, read length 255 and
    // sub-code 255.
    blv_.WriteRAM(0xFFFF, std::string(2 * 249, 'A'));
    blv_.ReadEEPROM(255, 0);
    blv_.ApplicationReset(255);
    blv_.BlvSpecialFrame("A70100");
    const std::vector<std::string> frames = writtenHex();
    ASSERT_EQ(frames.size(), 4u);
    // Only the first 20 hex digits of the long frame are pinned; the rest is its 249 data bytes.
    EXPECT_EQ(frames[0].substr(0, 20), "68FFFF6873FEA3F9FFFF");
    EXPECT_EQ(frames[1], "6806066873FEA2FF00001216");
    EXPECT_EQ(frames[2], "6804046873FE50FFC016");
    EXPECT_EQ(frames[3], "6805056873FEA701001916");
}

// With nothing scripted the read ends on a time-out, leaving ANSWER_NONE and ERR_TIMEOUT.
TEST_F(BlvLayerScriptedTest, SilentMeterLeavesNoAnswer) {
    v_.s_AnswerStatus = ANSWER_PENDING;
    blv_.ReadRAM(4, 0x10);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_NONE);
    EXPECT_EQ(v_.s_ReceiveError, ERR_TIMEOUT);
}

// Debug is set to 1 and AutomaticHorodate to 0 under a scratch key before the logger reads that
// key in Init.
TEST(BlvLayerLogTest, InformationFrameLogsItsLines) {
    const std::string key = "Software\\Belvion\\BlvLayerLogTest";
    const ovtest::TempFolder folder("blvlayer-log-");
    {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeInteger("Debug", 1);
        registry.writeInteger("AutomaticHorodate", 0);
    }
    TAdvLogging logger;
    ASSERT_TRUE(logger.Init(platform::RegistryRoot::CurrentUser, key, folder.slashed(), "frames"));
    {
        platform::ManualClock clock;
        platform::ScopedClock scopedClock(clock);
        ovtest::ScopedScriptedSerial serial;
        TVariables v;
        v.s_Logger = &logger;
        v.s_Retries = 1;
        TBlvMBus_CommLayer comm(&v);
        TBlvMBus_MBusLayer mbus(&v, &comm);
        TBlvMBus_BlvLayer blv(&v, &mbus);
        ASSERT_EQ(comm.OpenPort(), OPENPORT_SUCCESS);
        blv.BlvInformationFrame();
    }
    logger.Stop();
    const std::string log = folder.read("frames.log");
    size_t position = 0;
    // Each search starts past the end of the previous match, so the lines must appear in this
    // order: BlvInformationFrame wraps a BlvSpecialFrame call with code A6, whose built frame is
    // logged between that call's start and end.
    for (const std::string line : {"Functions - BlvInformationFrame\r\n", "Functions - BlvSpecialFrame : BlvCode = A6",
                                   "Processing - Frame built : 6803036873FEA61716",
                                   "Functions - BlvSpecialFrame end", "Functions - BlvInformationFrame end"}) {
        SCOPED_TRACE(line);
        const size_t found = log.find(line, position);
        ASSERT_NE(found, std::string::npos);
        position = found + line.size();
    }
    // Removing the scratch key lets later runs start from the same registry state.
    platform::Registry(platform::RegistryRoot::CurrentUser).deleteKey(key);
}

// ------------------------------------------------- against the simulated meter

constexpr int kPort = 7;

// The simulated meter answers at primary address 3. It holds one record for REQ_UD2 read-outs,
// four RAM bytes starting at address 0, an information block, and a telegram selected by
// ERRORLOG_1.
sim::MemoryMeterConfig meterConfig() {
    sim::MemoryMeterConfig config;
    config.meter.primaryAddress = 3;
    config.meter.records = {0x0C, 0x13, 0x11, 0x00, 0x00, 0x00};  // volume, BCD 11
    config.ram = {0x10, 0x11, 0x12, 0x13};
    config.information = {0x02, 0x31, 0x07, 0x01, 0x00, 0x78, 0x56, 0x34, 0x12};
    config.telegrams[ERRORLOG_1] = {0x04, 0x6D, 0x00, 0x0C, 0x15, 0x38};  // a date and time
    return config;
}

// The library on the slave side of a pseudo-terminal, the simulated meter on
// its master side, at 2400 bit/s.
class BlvLayerMeterTest : public testing::Test {
protected:
    // kPort is mapped to the pseudo-terminal's slave path so that OpenPort reaches it, and the
    // meter serves the master side before the port opens.
    void SetUp() override {
        platform::setComPortPath(kPort, pty_.slavePath());
        meter_.start(pty_.masterFd());
        v_.s_COMPort = kPort;
        v_.s_Baudrate = 2400;
        v_.s_PrimaryAddress = 3;
        ASSERT_EQ(comm_.OpenPort(), OPENPORT_SUCCESS);
        ASSERT_EQ(comm_.ConfigurePort(), CONFIGUREPORT_SUCCESS);
    }

    // The port is closed before the meter stops, and the mapping is then removed so other tests do
    // not inherit the path.
    void TearDown() override {
        comm_.ClosePort();
        meter_.stop();
        platform::setComPortPath(kPort, "");
    }

    // The memory bytes of a read answer: the first record without its three
    // leading bytes (count and address).
    std::string memoryRead() const {
        // Returning "<no data>" turns a failed read into a plain mismatch in the expectation,
        // instead of an access to an empty record list.
        if (v_.s_AnswerStatus != ANSWER_DATA || v_.s_DataRecords.empty()) return "<no data>";
        return CutLeft(v_.s_DataRecords[0]->DataHex, 6);
    }

    ovtest::PseudoTerminal pty_;
    sim::SimMemoryMeter meter_{meterConfig()};
    TVariables v_;
    TBlvMBus_CommLayer comm_{&v_};
    TBlvMBus_MBusLayer mbus_{&v_, &comm_};
    TBlvMBus_BlvLayer blv_{&v_, &mbus_};
};

// Each memory gets its own address and data, and the read length is the data's byte count: "CAFE"
// is 4 hex digits, so 2 bytes are read back from 0x1F00.
TEST_F(BlvLayerMeterTest, MemoryWriteThenReadGivesBackTheBytes) {
    struct Case {
        const char* name;
        std::function<void(TBlvMBus_BlvLayer&, int, const std::string&)> write;
        std::function<void(TBlvMBus_BlvLayer&, int, int)> read;
        int address;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"RAM", [](auto& b, int a, const auto& d) { b.WriteRAM(a, d); }, [](auto& b, int n, int a) { b.ReadRAM(n, a); },
         0x0120, "0A0B0C0D"},
        {"EEPROM", [](auto& b, int a, const auto& d) { b.WriteEEPROM(a, d); },
         [](auto& b, int n, int a) { b.ReadEEPROM(n, a); }, 0x1F00, "CAFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(blv_, c.address, c.data);
        EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
        EXPECT_EQ(v_.s_ReceiveError, ERR_NOERROR);
        c.read(blv_, static_cast<int>(c.data.size() / 2), c.address);
        EXPECT_EQ(v_.s_ReceiveError, ERR_NOERROR);
        EXPECT_EQ(memoryRead(), c.data);
    }
    // The two memories are apart, and the RAM keeps what it held before.
    blv_.ReadEEPROM(4, 0x0120);
    EXPECT_EQ(memoryRead(), "00000000");
    blv_.ReadRAM(4, 0);
    EXPECT_EQ(memoryRead(), "10111213");
}

// The information answer comes back as one record with DIF 0F whose data are the meter's
// information bytes unchanged, next to the header fields the meter sends.
TEST_F(BlvLayerMeterTest, InformationFrameIsDecoded) {
    v_.s_AnswerStatus = ANSWER_PENDING;
    blv_.BlvInformationFrame();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    EXPECT_EQ(v_.s_ReceiveError, ERR_NOERROR);
    EXPECT_EQ(v_.s_A_Field, 3);
    EXPECT_EQ(v_.s_DeviceID, "12345678");
    EXPECT_EQ(v_.s_ManufacturerName, "ABC");
    EXPECT_EQ(v_.s_Medium, 4);
    ASSERT_EQ(v_.s_DataRecordNumber, 1);
    EXPECT_EQ(v_.s_DataRecords[0]->DIFHex, "0F");
    EXPECT_EQ(v_.s_DataRecords[0]->DataHex, "023107010078563412");
}

// ApplicationReset(ERRORLOG_1) makes each later REQ_UD2 return the error-log telegram, seen by its
// VIF 6D, over two read-outs; ApplicationReset(DEFAULT_FRAME) brings back the default record,
// whose data read 11000000.
TEST_F(BlvLayerMeterTest, ApplicationResetChoosesTheTelegramUntilTheNextReset) {
    blv_.ApplicationReset(ERRORLOG_1);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    EXPECT_EQ(v_.s_ReceiveError, ERR_NOERROR);
    mbus_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    ASSERT_EQ(v_.s_DataRecordNumber, 1);
    EXPECT_EQ(v_.s_DataRecords[0]->VIFHex, "6D");
    // The next read-outs too, until the default frame is chosen again.
    mbus_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    ASSERT_EQ(v_.s_DataRecordNumber, 1);
    EXPECT_EQ(v_.s_DataRecords[0]->VIFHex, "6D");
    blv_.ApplicationReset(DEFAULT_FRAME);
    EXPECT_EQ(v_.s_AnswerStatus, ANSWER_ACK);
    mbus_.SendREQUD2();
    ASSERT_EQ(v_.s_AnswerStatus, ANSWER_DATA);
    ASSERT_EQ(v_.s_DataRecordNumber, 1);
    EXPECT_EQ(v_.s_DataRecords[0]->DataHex, "11000000");
}

}  // namespace
