#pragma once
// A simulated meter that also answers the maker's frames (SND_UD, C 53 or 73):
// memory reads A1/A2 with an RSP_UD whose first record (DIF 0F) holds three
// leading bytes (the read's count and address, low byte first, unless the
// configuration gives others) and the memory bytes; memory writes A3/A4
// stored and acknowledged; the information frame A6; the application reset
// CI 50, whose sub-code chooses the telegram of the REQ_UD2s until the next
// application reset (a sub-code without telegram: the default records). Every
// other frame is answered as SimMeter answers it, with its fault options. A
// read whose answer would not fit one frame (more than 236 bytes) is not
// answered.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"

namespace sim {

struct MemoryMeterConfig {
    MeterConfig meter;                 // identity, default telegram, line speed, faults
    Bytes ram;                         // initial contents from address 0; the rest reads 00
    Bytes eeprom;
    size_t ramSize = 0x10000;          // memory sizes; addresses wrap around them
    size_t eepromSize = 0x10000;
    bool eepromLineAddressed = false;  // EEPROM addresses of the frames count 16-byte lines
    Bytes information;                 // value bytes of the information record
    std::map<uint8_t, Bytes> telegrams;  // data records by application-reset sub-code
    // The three bytes before the memory bytes of a read answer; none: the
    // read's count and address, as the frame carried them.
    std::optional<Bytes> readAnswerLead;
};

class SimMemoryMeter : public SimMeter {
public:
    static constexpr size_t kMemorySize = 0x10000;

    explicit SimMemoryMeter(MemoryMeterConfig config);
    ~SimMemoryMeter() override;

    Bytes ram(size_t address, size_t count) const;
    Bytes eeprom(size_t address, size_t count) const;
    // Changes the images as a test sets a meter up.
    void setRam(size_t address, const Bytes& bytes);
    void setEeprom(size_t address, const Bytes& bytes);
    // Replaces the telegrams by sub-code (any thread, while it runs).
    void setTelegrams(std::map<uint8_t, Bytes> telegrams);
    // Puts these telegrams in place of those of their sub-codes, the others kept.
    void replaceTelegrams(const std::map<uint8_t, Bytes>& telegrams);
    // An RSP_UD with the meter's header and these data records.
    std::optional<Bytes> userDataAnswer(const Bytes& records) { return respondUserData(records); }

protected:
    std::optional<Bytes> answerExtra(const Frame& frame) override;
    // The byte address of an EEPROM address of a read or write frame.
    virtual size_t eepromByteAddress(uint16_t address) const;

private:
    std::optional<Bytes> answerMakerFrame(const Frame& frame);
    static Bytes readImage(const Bytes& image, size_t address, size_t count);
    static void writeImage(Bytes& image, size_t address, const Bytes& bytes);

    const MemoryMeterConfig memoryConfig_;

    mutable std::mutex memoryMutex_;
    Bytes ram_;
    Bytes eeprom_;
    std::map<uint8_t, Bytes> telegrams_;
    std::optional<uint8_t> selectedTelegram_;
};

}  // namespace sim
