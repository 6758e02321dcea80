#pragma once
// A simulated heat meter of one sample product: its identification record
// (CI A6) and its RAM and EEPROM images are built from the product's .map
// file, every area holding a fixed byte pattern and, where the area has a
// "Checksum" variable, a valid checksum. Line-addressed EEPROM (every product
// type but ADVANCED and KT310) takes 16-byte line numbers as addresses. The
// radio module (product type 9) also answers its settings read (A7), settings
// write (A9) and command (A5). Faults can be switched on while it runs.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMemoryMeter.h"
#include "tests/sim/SimPeer.h"

namespace sim {

constexpr uint8_t kRadioModuleType = 9;

struct ProductMeterFaults {
    bool silent = false;           // answers nothing
    bool corruptChecksum = false;  // long answers carry a wrong checksum
    int cutAnswerAfter = -1;       // send only this many bytes of each answer; -1 all
    bool storeDifferent = false;   // a memory write stores its first byte with bit 0 flipped
    std::optional<uint16_t> silentRamReadAt;   // a RAM read covering this byte gets no answer
    std::optional<uint16_t> silentRamWriteAt;  // a RAM write covering it is not stored nor acknowledged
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
};

// Results of the bench product (types 7 and 19 to 22) to its A7 reads.
struct BenchResults {
    float battery = 0;
    uint8_t batteryLevel = 0;
    uint32_t kdt = 0;
    uint32_t volumeIndex = 0;
};

struct ProductMeterConfig {
    std::string mapFile;  // empty: no memory images (the radio module)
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
    bool paced = false;
};

// The configuration of the sample product whose files are folder + "/" + stem
// (".map"); type and versions come from the stem, e.g. "COMPACT_19-45".
ProductMeterConfig sampleProduct(const std::string& folder, const std::string& stem);

class SimProductMeter : public SimPeer {
public:
    // Throws std::runtime_error when the map file can't be read.
    explicit SimProductMeter(ProductMeterConfig config);
    ~SimProductMeter() override;

    struct AreaPlace {
        uint16_t address;  // byte address in the memory image
        size_t size;
    };
    // Where the area of a .map key lies; none when the memory has no such area.
    std::optional<AreaPlace> ramArea(const std::string& key) const;
    std::optional<AreaPlace> eepromArea(const std::string& key) const;
    Bytes ram(uint16_t address, size_t count) const;
    Bytes eeprom(uint16_t address, size_t count) const;  // byte address
    void setRam(uint16_t address, const Bytes& bytes);
    // Where a RAM variable of an area lies (name without regard to case).
    std::optional<AreaPlace> ramVariable(const std::string& key, const std::string& name) const;

    // Production tests (SimTestConditions.cpp).
    void setTestConditions(const TestConditions& conditions);
    // The standard-pulse counter, RAM byte 24: set, or counted on (wrapping).
    void setStandardPulses(uint8_t count);
    void countStandardPulses(int pulses);
    // Bench product: the results of its A7 reads, and the A5 data heard.
    void setBenchResults(const BenchResults& results);
    std::vector<Bytes> benchCommands() const;

    void setFaults(const ProductMeterFaults& faults);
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
    bool lineAddressed() const;
    bool isBench() const;
    bool coversSilentAddress(const Frame& frame, const ProductMeterFaults& faults) const;
    std::optional<Bytes> answerBench(const Frame& frame);
    // Serves the queued requests and refreshes the inputs.
    void applyTestConditions();
    void resetGeneral();
    uint32_t ramValue(const std::string& key, const std::string& name) const;
    void setRamValue(const std::string& key, const std::string& name, uint32_t value);

    const ProductMeterConfig config_;
    std::map<std::string, AreaPlace> ramAreas_;
    std::map<std::string, AreaPlace> eepromAreas_;
    struct VariablePlace {
        AreaPlace place;
        bool mostSignificantFirst;  // "int2" and "int3"
    };
    std::map<std::string, VariablePlace> ramVariables_;  // "KEY.NAME", name upper-cased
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
    std::vector<Bytes> benchCommands_;
    uint8_t accessNumber_ = 0;
};

}  // namespace sim
