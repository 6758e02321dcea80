#pragma once
// A simulated heat meter of one sample product: its identification record
// (CI A6) and its RAM and EEPROM images are built from the product's .map
// file, every area holding a fixed byte pattern and, where the area has a
// "Checksum" variable, a valid checksum. Line-addressed EEPROM (every product
// type but ADVANCED and KT310) takes 16-byte line numbers as addresses. The
// radio module (product type 9) also answers its settings read (A7), settings
// write (A9) and command (A5). Faults can be switched on while it runs. As an
// option the images start from the .map defaults instead (a coherent product).
//
// The meter products also take the maker's commands: the data sends CI 51 with
// DIF 0F and a command byte (07 the reset of values), and the command word
// CI A5 (restart, flow-meter flash, temperature acquisition). A restart loads
// every RAM area that the EEPROM holds too (DeviceSpecific, Settable,
// Variable, Manufacturing) from the EEPROM's, as the product does at power-up.
// The interface product (type 4) takes the stand-alone board's commands CI A8,
// after which it is busy with the board; the board writes its RAM areas to its
// flash (write all flash) and, at its reset, loads them from there.
// The correction grids lie at EEPROM 0x1000 (a line number in line-addressed
// EEPROM) and, with a stand-alone board, at the RAM grid address of the .prm.
// The calculators serve the production tests' conditions (TestConditions);
// the test bench (types 7 and 19 to 22) answers its result reads (A7).
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimErrorLog.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMemoryMeter.h"
#include "tests/sim/SimPeer.h"

namespace sim {

constexpr uint8_t kRadioModuleType = 9;

struct ProductMeterFaults {
    bool silent = false;           // answers nothing
    bool corruptChecksum = false;  // long answers carry a wrong checksum
    int cutAnswerAfter = -1;       // send only this many bytes of each answer; -1 all
    int answerDelayMs = 0;         // real time between a frame on its line and the answer
    bool storeDifferent = false;   // a memory write stores its first byte with bit 0 flipped
    // The k-th EEPROM read from now (counted from 1) stays unanswered; 0 none.
    int failEepromRead = 0;
    bool failLaterEepromReads = false;  // and every EEPROM read after it
    std::optional<uint8_t> unansweredCommand{};  // a 51 0F command byte heard but not answered
    std::set<uint8_t> unansweredResets{};        // application-reset sub-codes heard but not answered
    bool unansweredCommandWord = false;         // A5 command words heard but neither answered nor run (restart)
    bool restartKeepsRam = false;               // a restart leaves the RAM areas as they were
    std::optional<uint16_t> silentRamReadAt{};   // a RAM read covering this byte gets no answer
    std::optional<uint16_t> silentRamWriteAt{};  // a RAM write covering it is not stored nor acknowledged
    // An EEPROM write covering this byte address of the image (eepromArea) is not stored nor acknowledged.
    std::optional<size_t> silentEepromWriteAt{};
};

// The calculator's side of the production tests (SimTestConditions.cpp).
// After every RAM write the meter serves the requests of area General that are
// queued and not masked, clears them from the queue, and refreshes its inputs:
// RAM 32 bit 0x08 follows RAM 33 bit 0x10 through the repetition connector,
// RAM 32 bit 0x40 and RAM 40 bit 0x02 are set while the buttons are not pushed.
// At power-up every request of General is masked, none is queued and
// Error_External is 0.
struct TestConditions {
    bool brokenConnector = false;
    bool button1Pushed = false;
    bool button2Pushed = false;
    uint16_t optionBoard = 0;          // OptionDetect_CurrentValue once detection runs
    uint16_t adcValue = 0;             // Test.ADC_Value after acquisition request 0x2000
    float flowT = 0;                   // FlowData.T after acquisition request 0x0001
    uint16_t outputAErrors = 0;        // Error_External bits set by output-A request 0x0100
    uint16_t computingErrors = 0;      // Error_External bits set by computing request 0x1000
    std::optional<float> standAloneT;  // StandAlone.T after a READRAM board command
};

// Results of the bench product (types 7 and 19 to 22) to its A7 reads.
struct BenchResults {
    float battery = 0;
    uint8_t batteryLevel = 0;
    uint32_t kdt = 0;
    uint32_t volumeIndex = 0;
};

// Data records of a product's REQ_UD2 answer: energy 12345 kWh (04 06),
// volume 123.456 m3 (04 13), the date 2026-12-12 (02 6C) and the flow
// temperature 70.34 °C in hundredths (02 59).
Bytes defaultProductTelegram();

// The grid the simulated products hold, as its fields.
struct SimGrid {
    uint8_t secondaryByte = 0x0B;  // secondary grid number 5, low bit set
    uint8_t mainNumber = 3;
    Bytes temps{10, 40, 70};
    std::vector<uint32_t> flows{100, 2000};
    std::vector<int16_t> corrections{-5, 7, 12, -300, 0, 1};  // row by row
};
const SimGrid& sampleGrid();
// The grid image of `size` bytes with its checksum, the grid numbers first
// when `withNumbers`.
Bytes gridImage(const SimGrid& grid, size_t size, bool withNumbers);

struct ProductMeterConfig {
    std::string mapFile;  // empty: no memory images (the radio module)
    // Every variable starts from its .map default, those without one from 0
    // (a date of 0 reads 1 December 2000), instead of the byte pattern.
    bool mapDefaults = false;
    uint8_t productType = 0;
    uint8_t metrologicalVersion = 0;
    uint8_t applicativeVersion = 0;
    std::optional<uint8_t> testVersion;  // a 9-byte record when set, else 8 bytes
    uint8_t state = 0;
    uint32_t fabricationNumber = 0x12345678;
    std::optional<Bytes> information;  // replaces the whole identification record
    uint8_t primaryAddress = 1;
    uint32_t identification = 0x12345678;  // of the M-Bus header, 8 BCD digits
    int baudrate = 2400;
    // Answers no sooner than the wire at the line's speed; unpaced, an answer
    // goes in one write, for tests that do not time the line.
    bool paced = false;
    Bytes records = defaultProductTelegram();   // data records of the REQ_UD2 answer
    // Others, by application-reset sub-code: a sub-code serves the REQ_UD2s
    // until the next application reset. With the Settable Mbus_KT20 set in
    // RAM, the sub-codes 0 and 18 are exchanged.
    std::map<uint8_t, Bytes> telegrams;
    uint8_t version = 1;                        // the generation byte of the answers' header
    bool datalogRing = false;  // the data-log ring of SimDatalog.h at kDatalogAddress in the EEPROM
    DatalogRecords datalogRecords = datalogRecord;  // the ring's records
    uint32_t standAloneGrid = 0x3C8;    // RAM address of the stand-alone grid
    bool wrongGridChecksum = false;     // both grids carry a wrong checksum
    uint8_t flowmeterType = 2;          // Test.FlowmeterType after a flow-meter flash
    // Inlet, outlet and difference temperatures, one set a temperature
    // acquisition, from the first again after the last.
    std::vector<std::array<float, 3>> temperatureSets{{60.5f, 40.25f, 20.25f}};
    int boardBusyMs = 0;                // after a board command (platform clock)
    bool boardNeverAnswers = false;     // silent for good after a board command
    // The product's own identity, 8 BCD digits: when set, the fabrication
    // number of the identification record, the M-Bus identification and the
    // memory's serial numbers and customer number all hold it, as a product
    // leaves production (the two numbers above are then not used).
    std::optional<uint32_t> serialNumber;
    // The clock's start, 4 bytes of M-Bus type F; without it the clock stands
    // until it is set (SimProductStandard.cpp).
    std::optional<Bytes> clockStart;
    // The product runs as in the field (SimProductWorking.cpp; with
    // mapDefaults): its answers are built from its memory, and the maker's
    // settings and resets change it.
    bool working = false;
};

// 8 BCD digits of its own for each sample product, from its type and versions.
uint32_t sampleSerialNumber(const ProductMeterConfig& config);
// A date as the 4 bytes of M-Bus type F (minute, hour, day and month with the year's bits).
Bytes typeFDate(int year, unsigned month, unsigned day, unsigned hour, unsigned minute);
// Type F bytes and minutes since the epoch, both ways; none for bytes that are no date.
Bytes typeFAt(int64_t epochMinutes);
std::optional<int64_t> typeFMinutes(const Bytes& typeF);

// The configuration of the sample product whose files are folder + "/" + stem
// (".map"); type and versions come from the stem, e.g. "COMPACT_19-45"; the
// stand-alone grid address from the ".prm" file when it names one.
ProductMeterConfig sampleProduct(const std::string& folder, const std::string& stem);
// The sample product as sim_meter runs it: working, from its .map defaults,
// with its own serial number and its clock started at `clockStart` (type F).
ProductMeterConfig workingSampleProduct(const std::string& folder, const std::string& stem, const Bytes& clockStart);

class SimProductMeter : public SimPeer {
public:
    // Throws std::runtime_error when the map file can't be read.
    explicit SimProductMeter(ProductMeterConfig config);
    ~SimProductMeter() override;

    struct AreaPlace {
        size_t address;  // byte address in the memory image
        size_t size;
    };
    // Where the area of a .map key lies; none when the memory has no such area.
    std::optional<AreaPlace> ramArea(const std::string& key) const;
    std::optional<AreaPlace> eepromArea(const std::string& key) const;
    Bytes ram(size_t address, size_t count) const;
    Bytes eeprom(size_t address, size_t count) const;  // byte address
    // Byte address of the variable of that .map name (any case); none when
    // the memory has none.
    std::optional<size_t> ramVariable(const std::string& name) const;
    std::optional<size_t> eepromVariable(const std::string& name) const;
    // Where the grids lie: the EEPROM grid always, the RAM grid with a board.
    AreaPlace eepromGrid() const;
    std::optional<AreaPlace> ramGrid() const;
    bool hasGridNumbers() const;
    // The stand-alone board's flash image of an area (SA_DEVICESPECIFIC,
    // SA_ASTEEL, SA_CORRECTION).
    Bytes boardFlash(const std::string& key) const;
    // CI and user data of each maker command heard (CI 51 with DIF 0F, A5, A8).
    std::vector<Bytes> makerCommands() const;
    // Address and identity as written since (secondary address writes).
    MeterConfig current() const;
    // The speed the meter listens at now.
    int listeningSpeed() const;
    void setRam(size_t address, const Bytes& bytes);
    // Puts the bytes (least significant first, at most the variable's size)
    // into the variable of that .map name (any case), in RAM and in EEPROM
    // where its area lies (and in the board's flash for a board area), and
    // renews the area's checksum. False for a name the map lacks.
    bool setVariable(const std::string& name, const Bytes& bytes);
    // The same for the variable of that name in the area of that .map key
    // (a name some maps give twice).
    bool setAreaVariable(const std::string& key, const std::string& name, const Bytes& bytes);

    // Production tests (SimTestConditions.cpp).
    void setTestConditions(const TestConditions& conditions);
    // The standard-pulse counter, RAM byte 24: set, or counted on (wrapping).
    void setStandardPulses(uint8_t count);
    void countStandardPulses(int pulses);
    // Bench product: the results of its A7 reads.
    void setBenchResults(const BenchResults& results);

    void setFaults(const ProductMeterFaults& faults);
    // The answer to a frame that reached the meter by another way than its
    // own line (a modem's call), with the faults in force.
    std::optional<Bytes> answerFrame(const Frame& frame);
    // Frames of the application resets: the telegrams replaced, the
    // generation byte of the header set (any thread, while it runs).
    void setTelegrams(std::map<uint8_t, Bytes> telegrams);
    void setGeneration(uint8_t version);
    // Valid frames heard, and the line speed each came at.
    std::vector<Bytes> receivedFrames() const;
    std::vector<int> heardSpeeds() const;
    // Radio module: the ten settings bytes, and the commands (A5 data) heard.
    Bytes radioSettings() const;
    std::vector<Bytes> radioCommands() const;

protected:
    void onByte(uint8_t byte, int64_t quietMs) override;

private:
    std::optional<Bytes> answerTo(Frame frame, const ProductMeterFaults& faults);
    std::optional<Bytes> answerRadio(const Frame& frame);
    std::optional<Bytes> answerMakerCommand(const Frame& frame, const ProductMeterFaults& faults);
    void runCommandWord(uint16_t command);
    void runBoardCommand(uint8_t command, uint8_t code);
    // Silent while restarting or busy with the board; a finished restart
    // takes the EEPROM baud rate (codes 0 to 4; another code keeps the
    // configured speed).
    bool silentNow();
    bool lineAddressed() const;
    // The Settable Mbus_KT20 in RAM is not 0: frames 0 and 18 exchanged.
    bool kt20FrameMode() const;
    // Counts an EEPROM read addressed to the meter; true when the faults make it fail.
    bool failsEepromRead(const Frame& frame);
    void placeGrids(MemoryMeterConfig& memory);
    bool isBench() const;
    bool coversSilentAddress(const Frame& frame, const ProductMeterFaults& faults) const;
    // Power-up: each RAM area that the EEPROM holds as well takes the EEPROM's bytes.
    void loadRamFromEeprom();
    // The flow meter keeps RAM "DeviceSpecificFlash" (DSF) in its flash: a
    // refresh (command word 0x0400) copies the flash into the RAM area; a RAM
    // write covering the bytes from address on (or a variable set) stores the
    // area in the flash.
    void flowmeterFlash(bool refresh, size_t address = 0, size_t count = SIZE_MAX);
    std::optional<Bytes> answerBenchResult(const Frame& frame);
    // Serves the queued requests and refreshes the inputs.
    void applyTestConditions();
    void resetGeneral();
    // A number of `size` bytes in a RAM variable, least significant byte first
    // unless `mostSignificantFirst`; 0 for a variable the memory does not have.
    uint32_t ramNumber(const std::string& name, size_t size, bool mostSignificantFirst) const;
    void setRamNumber(const std::string& name, size_t size, bool mostSignificantFirst, uint32_t value);

    // The standard M-Bus side of a product (SimProductStandard.cpp).
    uint32_t fabricationNumber() const;
    uint32_t identification() const;
    // The serial numbers and customer number of the memory take the identity;
    // a board of a coherent product has loaded its areas (nothing pending) and
    // its flow meter is in production state.
    void applyIdentity();
    // After an acknowledged frame: the primary address (51 01 7A), the
    // identification (51 0C 79, 51 07 79), the clock (51 04 6D) and the speed
    // (CI B8 to BD) go into the memory the suite reads them from; a memory
    // write over the clock sets the clock.
    void afterStandardFrame(const Frame& frame);
    // The clock runs on the platform clock from the moment it was set; its
    // variable in RAM and EEPROM follows it, minute by minute.
    void setClock(const Bytes& typeF);
    void tickClock();

    struct VariablePlace;
    void setPlace(const VariablePlace& place, const Bytes& bytes);
    // A variable's bytes as setVariable takes them (RAM when the area is
    // there, else EEPROM); empty for a variable the memory does not have.
    Bytes variableBytes(const std::string& name) const;

    // The working product (SimProductWorking.cpp).
    void startWorking();
    // The answer to a REQ_UD2, built from memory after a measurement; an
    // application reset is noted and left to the memory to acknowledge.
    std::optional<Bytes> answerWorking(const Frame& frame);
    void measure();
    Bytes workingTelegram(uint8_t frame) const;
    // The week of records before the start under the present selection,
    // period and record count, and the date of the last one.
    void writeDatalog();
    // A maker command 51 0F (user data from the DIF on) applied to memory.
    void applySetting(const Bytes& userData);
    void applyResets(uint8_t mask);
    void applyCommandWord(uint16_t command);
    void applyComIoConfig(const Bytes& data);
    // A BCD variable as a number: 8 digits least significant byte first, other sizes most significant first.
    uint64_t bcdVariable(const std::string& name) const;
    void setBcdVariable(const std::string& name, uint64_t value);

    const ProductMeterConfig config_;
    std::map<std::string, AreaPlace> ramAreas_;
    std::map<std::string, AreaPlace> eepromAreas_;
    struct VariablePlace {
        std::string key;
        std::string type;
        size_t offset;
        size_t size;
    };
    std::map<std::string, VariablePlace> variables_;  // by upper-case name
    std::map<std::string, VariablePlace> areaVariables_;  // by key + "." + upper-case name
    std::map<std::string, size_t> checksumEnds_;      // areas with a checksum: the end of their last variable
    std::unique_ptr<SimMemoryMeter> memory_;  // never started: answers the frames
    FrameReader reader_;                       // peer thread only

    mutable std::mutex mutex_;
    ProductMeterFaults faults_;
    std::vector<Bytes> received_;
    std::vector<int> speeds_;
    Bytes radioSettings_ = Bytes(10, 0);
    std::vector<Bytes> radioCommands_;
    TestConditions conditions_;
    BenchResults benchResults_;
    uint8_t accessNumber_ = 0;
    int eepromReads_ = 0;  // since the last setFaults
    std::vector<Bytes> makerCommands_;
    std::map<std::string, Bytes> boardFlash_;
    std::optional<Bytes> flowmeterFlash_;  // DSF, once written
    size_t temperatureSet_ = 0;
    int readRamCount_ = 0;
    using TimePoint = std::chrono::steady_clock::time_point;
    std::optional<TimePoint> restartEnds_;
    std::optional<TimePoint> busyEnds_;
    bool silentForGood_ = false;
    std::optional<int> restartSpeed_;  // the speed a restart set, until a switch frame
    // The clock: minutes since the epoch when set, the platform time it was
    // set at, and the type F bytes last put into memory.
    std::optional<int64_t> clockMinutes_;
    TimePoint clockSetAt_{};
    Bytes clockShown_;
    // The working product: when it started (platform time and clock), the
    // readings taken, the frame last selected, the last measurement, the
    // counters' zero after a reset of all indexes, the error log and
    // whether the FDR readings were reset.
    TimePoint workingSince_{};
    int64_t workingStartMinutes_ = 0;
    int64_t readings_ = 0;
    uint8_t workingFrame_ = 0;
    double lastMinutes_ = 0;
    double lastEnergyWh_ = 0;
    double lastVolumeL_ = 0;
    double energyZeroWh_ = 0;
    double volumeZeroL_ = 0;
    std::array<double, 2> minutesOverThreshold_{};
    std::vector<ErrorLogEntry> errorLog_;
    bool fdrEmpty_ = false;
};

}  // namespace sim
