// Memory reads against meters that lead their read answers with the read's
// count and address, with zero bytes or with a status: every area of a sample
// product reads and writes, and against a meter that answers later than the
// answer time-out a read takes only the answer to itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "activex/device/Memory.h"
#include "activex/device/Orvex.h"
#include "activex/device/OrvexVariables.h"
#include "mbus/ConversionTools.h"
#include "mbus/Variables.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "tests/common/ControlTrace.h"
#include "tests/common/LineRuns.h"
#include "tests/common/PseudoTerminal.h"
#include "tests/common/RecordingClock.h"
#include "tests/sim/SimMemoryMeter.h"
#include "tests/sim/SimProductMeter.h"

namespace {

constexpr int kPort = 21;
constexpr int kSpeed = 2400;
constexpr int kAnswerTimeoutMs = 216;  // 400 bit times + 50 ms

struct LeadMode {
    const char* name;
    std::optional<sim::Bytes> lead;  // none: the read's count and address
};

const LeadMode kEcho{"echo", std::nullopt};
const LeadMode kZeroBytes{"zero bytes", sim::Bytes{0x00, 0x00, 0x00}};
const LeadMode kStatusBytes{"status bytes", sim::Bytes{0x5A, 0x00, 0x80}};

// A pseudo-terminal of its own for each meter: frames a stopped meter did not
// take are not heard by the next one.
struct TestLine {
    TestLine() { platform::setComPortPath(kPort, pty.slavePath()); }
    ~TestLine() { platform::setComPortPath(kPort, ""); }
    ovtest::PseudoTerminal pty;
};

// ----------------------------------------------------------- late answers

struct Read {
    int count;
    int address;
};

struct LateAnswerCase {
    const LeadMode& mode;
    const std::vector<Read>& reads;
};

// Reads of one size are told apart by the leading bytes only, which a meter
// that does not echo the read leaves no use; reads of different sizes by the
// length, whatever leads the answer.
const std::vector<Read> kOneSize = {{4, 0x10}, {4, 0x40}, {4, 0x70}, {4, 0xA0}, {4, 0x10}, {4, 0x40}};
const std::vector<Read> kSizes = {{4, 0x10}, {5, 0x40}, {6, 0x70}, {7, 0xA0}, {8, 0x10}, {9, 0x40}};
const LateAnswerCase kLateAnswerCases[] = {
    {kEcho, kOneSize},
    {kZeroBytes, kOneSize},
    {kZeroBytes, kSizes},
    {kStatusBytes, kSizes},
};

// How long the meter may still be answering after the last read.
constexpr int kSettleMs = 5000;

// One run of a row on a meter of its own; the failed requests are the reads
// below two answer time-outs that failed.
ovtest::LineRun runLateAnswerRow(const LateAnswerCase& row, int delayMs) {
    ovtest::LineRun run;
    TestLine line;
    sim::MemoryMeterConfig config;
    config.meter.baudrate = kSpeed;
    config.meter.paced = true;
    config.meter.faults.answerDelayMs = delayMs;
    config.readAnswerLead = row.mode.lead;
    for (int i = 0; i < 0x100; ++i) config.ram.push_back(static_cast<uint8_t>(i));
    sim::SimMemoryMeter meter(config);
    meter.start(line.pty.masterFd());
    // The control's threads keep to the line's times however busy the machine.
    sim::SimPeer::raisePriority();
    TOrvex orvex(true);
    if (orvex.MonitorPort() == 0) {
        ADD_FAILURE() << "the control has no trace monitor: its repeats can't be told";
        return run;
    }
    ovtest::ControlTrace trace(orvex.MonitorPort());
    if (orvex.CreateDirectConnection(kSpeed, kPort) != DIRECTCONNECTION_OK) {
        ADD_FAILURE() << "no connection";
        return run;
    }
    orvex.SetFrameAddress(config.meter.primaryAddress);
    TOrvexVariables context;
    context.Bus = &orvex;
    TRAM ram("00", "00", 0, "", false, &context);

    for (const Read& read : row.reads) {
        SCOPED_TRACE(read.address);
        const std::string data = ram.Read(read.address, read.count);
        if (delayMs < 2 * kAnswerTimeoutMs && data.empty()) run.failed += "read " + std::to_string(read.address) + "; ";
        if (!data.empty()) {
            EXPECT_EQ(data, sim::toHex(meter.ram(static_cast<size_t>(read.address), read.count)));
        }
    }
    EXPECT_TRUE(orvex.TerminateDirectConnection());
    const auto heard = [&] { return static_cast<int>(meter.receivedFrames().size()); };
    for (int waited = 0; waited < kSettleMs && meter.answersSent() < heard(); waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(meter.answersSent(), heard());
    if (delayMs > 0) {
        EXPECT_GT(heard(), static_cast<int>(row.reads.size()));
    }
    meter.stop();
    EXPECT_EQ(meter.judgeRun(trace.sends(), std::chrono::milliseconds(kAnswerTimeoutMs), run), "");
    return run;
}

// A read that succeeds holds the bytes of its own address, however late the
// meter; below two answer time-outs every read succeeds. The meter answers
// every frame it heard, the repeats too: their answers reach the line after
// the read that sent them ended.
TEST(MemoryReadTest, AReadTakesOnlyTheAnswerToItsOwnAddress) {
    for (const LateAnswerCase& row : kLateAnswerCases) {
        for (const int delayMs : {0, 300, 450}) {
            SCOPED_TRACE(std::string(row.mode.name) + (&row.reads == &kOneSize ? ", one size, " : ", sizes, ") +
                         std::to_string(delayMs) + " ms");
            const ovtest::LineRun run =
                ovtest::runExcusingOnlyTheMachine([&] { return runLateAnswerRow(row, delayMs); });
            EXPECT_TRUE(run.kept()) << run.verdict();
        }
    }
}

// ------------------------------------------------------------ every area

const char* const kRamAreas[] = {
    "DeviceSpecific", "DeviceSpecificFlash", "Settable",  "Variable",          "Momentary",
    "FlowData",       "General",             "Test",      "StandAlone",        "StandAlone_Asteel",
    "StandAlone_DeviceSpecific", "StandAlone_Correction", "StandAlone_Status", "Manufacturing",
};
const char* const kEepromAreas[] = {
    "DeviceSpecific", "Settable", "Variable", "FDRJan", "FDRFeb", "FDRMar", "FDRApr",
    "FDRMay",         "FDRJun",   "FDRJul",   "FDRAug", "FDRSep", "FDROct", "FDRNov",
    "FDRDec",         "FDR13",    "DeviceSpecificCorrection", "Manufacturing", "ManufacturingFlowMeter", "Modem",
};

// A meter holding the memory images of a sample product, identifying as it.
sim::MemoryMeterConfig sampleMemory(const std::string& stem, const LeadMode& mode) {
    const sim::ProductMeterConfig product = sim::sampleProduct(OV_SAMPLE_PRODUCTS_DIR, stem);
    const sim::SimProductMeter images(product);  // never started: its images only
    sim::MemoryMeterConfig config;
    config.meter.baudrate = kSpeed;
    config.eepromLineAddressed = TEEPROM::IsLineAddressed(product.productType);
    config.eepromSize = config.eepromLineAddressed ? 16 * sim::SimMemoryMeter::kMemorySize
                                                   : sim::SimMemoryMeter::kMemorySize;
    config.ram = images.ram(0, config.ramSize);
    config.eeprom = images.eeprom(0, config.eepromSize);
    config.information = {product.productType, product.metrologicalVersion, product.applicativeVersion, 0,
                          0x78, 0x56, 0x34, 0x12};
    config.readAnswerLead = mode.lead;
    return config;
}

struct AreaPlace {
    size_t address;  // byte address in the meter
    size_t bytes;
    bool writable;
};

class EveryAreaTest : public testing::Test {
protected:
    // Where the area lies in the meter; none for an area the product's map leaves empty.
    std::optional<AreaPlace> place(int32_t memory, const std::string& name) {
        const TOrvex::TLockedArea area = orvex->LockArea(memory, name);
        if (!area || area->Image.empty()) return std::nullopt;
        const size_t unit = memory == MEM_EEPROM && lineAddressed ? 16 : 1;
        return AreaPlace{static_cast<size_t>(area->StartAddress) * unit, area->Image.size() / 2, area->Writable};
    }
    std::string image(int32_t memory, const std::string& name) { return orvex->LockArea(memory, name)->Image; }
    sim::Bytes meterBytes(int32_t memory, const AreaPlace& at) const {
        return memory == MEM_RAM ? meter->ram(at.address, at.bytes) : meter->eeprom(at.address, at.bytes);
    }
    void clearMeterBytes(int32_t memory, const AreaPlace& at) {
        const sim::Bytes zeros(at.bytes, 0);
        if (memory == MEM_RAM) meter->setRam(at.address, zeros);
        else meter->setEeprom(at.address, zeros);
    }

    // Reads each area into its image, clears the meter's copy and writes the
    // image back (read back, too): the meter holds its bytes again.
    int readAndWriteEach(int32_t memory, const std::vector<std::string>& names) {
        int areas = 0;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::optional<AreaPlace> at = place(memory, name);
            if (!at) continue;
            ++areas;
            EXPECT_EQ(orvex->ReadArea(memory, name), READSTATUS_OK);
            EXPECT_EQ(image(memory, name), sim::toHex(meterBytes(memory, *at)));
            if (!at->writable) {
                EXPECT_EQ(orvex->WriteArea(memory, name), WRITEAREA_AREA_NOT_WRITABLE);
                continue;
            }
            clearMeterBytes(memory, *at);
            EXPECT_EQ(orvex->WriteArea(memory, name), WRITEAREA_OK);
            EXPECT_EQ(sim::toHex(meterBytes(memory, *at)), image(memory, name));
        }
        return areas;
    }

    void connect(const std::string& stem, const LeadMode& mode) {
        const sim::MemoryMeterConfig config = sampleMemory(stem, mode);
        lineAddressed = config.eepromLineAddressed;
        line = std::make_unique<TestLine>();
        meter = std::make_unique<sim::SimMemoryMeter>(config);
        meter->start(line->pty.masterFd());
        orvex = std::make_unique<TOrvex>();
        orvex->SetMapFolder(OV_SAMPLE_PRODUCTS_DIR);
        orvex->SetRAMCheckWriting(true);
        orvex->SetEEPCheckWriting(true);
        ASSERT_EQ(orvex->CreateDirectConnection(kSpeed, kPort), DIRECTCONNECTION_OK);
        ASSERT_EQ(orvex->Connect(config.meter.primaryAddress), CONNECT_OK);
    }
    void disconnect() {
        orvex->Disconnect();
        EXPECT_TRUE(orvex->TerminateDirectConnection());
        orvex.reset();
        meter.reset();
        line.reset();
    }

    ovtest::RecordingClock clock;
    platform::ScopedClock scopedClock{clock};
    bool lineAddressed = false;
    std::unique_ptr<TestLine> line;
    std::unique_ptr<sim::SimMemoryMeter> meter;
    std::unique_ptr<TOrvex> orvex;
};

// The areas the product's map and the grids fill, in each memory.
struct ProductCase {
    const char* stem;
    int ramAreas;
    int eepromAreas;
};
const ProductCase kProducts[] = {
    {"ADVANCED_10-21", 8, 19},  // byte-addressed EEPROM
    {"COMPACT_19-45", 10, 20},  // line-addressed EEPROM
};

TEST_F(EveryAreaTest, EveryAreaReadsAndWritesWhateverLeadsTheReadAnswers) {
    for (const ProductCase& product : kProducts) {
        for (const LeadMode* mode : {&kEcho, &kZeroBytes, &kStatusBytes}) {
            SCOPED_TRACE(std::string(product.stem) + ", " + mode->name);
            connect(product.stem, *mode);
            if (HasFatalFailure()) return;
            EXPECT_EQ(readAndWriteEach(MEM_RAM, {std::begin(kRamAreas), std::end(kRamAreas)}), product.ramAreas);
            EXPECT_EQ(readAndWriteEach(MEM_EEPROM, {std::begin(kEepromAreas), std::end(kEepromAreas)}),
                      product.eepromAreas);
            disconnect();
        }
    }
}

}  // namespace
