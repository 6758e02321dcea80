#pragma once
// A simulated meter that also answers the maker's frames (SND_UD, C 53 or 73):
// memory reads A1/A2 with an RSP_UD whose first record (DIF 0F) holds the
// count, the address (low byte first) and the memory bytes; memory writes
// A3/A4 stored and acknowledged; the information frame A6; the application
// reset CI 50, whose sub-code chooses the telegram of the next REQ_UD2. Every
// other frame is answered as SimMeter answers it. A read whose answer would
// not fit one frame (more than 236 bytes) is not answered.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimMeter.h"
#include "tests/sim/SimPeer.h"

namespace sim {

struct MemoryMeterConfig {
    MeterConfig meter;                 // identity, default telegram, line speed
    Bytes ram;                         // initial contents from address 0; the rest reads 00
    Bytes eeprom;
    Bytes information;                 // value bytes of the information record
    std::map<uint8_t, Bytes> telegrams;  // data records by application-reset sub-code
};

class SimMemoryMeter : public SimPeer {
public:
    static constexpr size_t kMemorySize = 0x10000;

    explicit SimMemoryMeter(MemoryMeterConfig config);
    ~SimMemoryMeter() override;

    // The answer to one valid frame; none when the meter stays silent.
    std::optional<Bytes> answerTo(const Frame& frame);

    Bytes ram(uint16_t address, size_t count) const;
    Bytes eeprom(uint16_t address, size_t count) const;
    // Valid frames heard, in order.
    std::vector<Bytes> receivedFrames() const;

protected:
    void onByte(uint8_t byte, int64_t quietMs) override;

private:
    std::optional<Bytes> answerMakerFrame(const Frame& frame);
    // An RSP_UD with the meter's header and these data records; none when
    // they don't fit one frame (the meter stays silent).
    std::optional<Bytes> userData(const Bytes& records);
    static Bytes readImage(const Bytes& image, uint16_t address, size_t count);

    const MemoryMeterConfig config_;
    SimMeter meter_;      // never started: answers the standard frames and makes the header
    FrameReader reader_;  // peer thread only

    mutable std::mutex mutex_;
    Bytes ram_;
    Bytes eeprom_;
    std::optional<uint8_t> nextTelegram_;
    std::vector<Bytes> received_;
};

}  // namespace sim
