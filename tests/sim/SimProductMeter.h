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
};

// Data records of a product's REQ_UD2 answer: energy 12345 kWh (04 06),
// volume 123.456 m3 (04 13), the date 2026-12-12 (02 6C) and the flow
// temperature 70.34 °C in hundredths (02 59).
Bytes defaultProductTelegram();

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
    Bytes records = defaultProductTelegram();   // data records of the REQ_UD2 answer
    std::map<uint8_t, Bytes> telegrams;         // others, by application-reset sub-code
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
    // Puts the bytes (least significant first, at most the variable's size)
    // into the variable of that .map name (any case), in RAM and in EEPROM
    // where its area lies, and renews the area's checksum. False for a name
    // the map lacks.
    bool setVariable(const std::string& name, const Bytes& bytes);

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
    std::map<std::string, size_t> checksumEnds_;      // areas with a checksum: the end of their last variable
    std::unique_ptr<SimMemoryMeter> memory_;  // never started: answers the frames
    FrameReader reader_;                       // peer thread only

    mutable std::mutex mutex_;
    ProductMeterFaults faults_;
    std::vector<Bytes> received_;
    std::vector<int> speeds_;
    Bytes radioSettings_ = Bytes(10, 0);
    std::vector<Bytes> radioCommands_;
    uint8_t accessNumber_ = 0;
};

}  // namespace sim
