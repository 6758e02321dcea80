#pragma once
// A simulated M-Bus meter: answers SND_NKE and the application reset (CI 50)
// with E5 and REQ_UD2 with an RSP_UD (C 08, CI 72, the 12-byte fixed header
// and its data records), with fault options to provoke the library's error paths.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimPeer.h"

namespace sim {

// A frame after more quiet than this needs wake-up bytes first (optical head).
constexpr int64_t kWakeUpQuietMs = 1750;

struct MeterFaults {
    bool echo = false;            // the line echoes every frame before the answer
    int answerDelayMs = 0;        // real time between a frame and the answer
    int cutAnswerAfter = -1;      // send only this many bytes of each answer; -1 all
    bool corruptChecksum = false; // long answers carry a wrong checksum
    int answerFromAttempt = 1;    // silent on the first k-1 frames addressed to it
    bool needsWakeUp = false;     // ignores frames not preceded by a wake-up after quiet
};

struct MeterConfig {
    uint8_t primaryAddress = 1;
    uint32_t identification = 0x12345678;  // 8 BCD digits
    uint16_t manufacturer = 0x0443;        // "ABC"
    uint8_t version = 1;
    uint8_t medium = 4;                    // heat
    uint8_t accessNumber = 0;              // of the first answer; counts up
    uint8_t status = 0;
    uint16_t signature = 0;
    Bytes records;                         // data records after the header
    int baudrate = 2400;                   // answers only when the line runs at this speed
    bool paced = false;                    // write answers at the line rate
    MeterFaults faults;
};

class SimMeter : public SimPeer {
public:
    explicit SimMeter(MeterConfig config);
    ~SimMeter() override;

    // The answer to one valid frame, faults aside; none when it stays silent.
    std::optional<Bytes> answerTo(const Frame& frame);
    bool acceptsAddress(uint8_t address) const;

    // Secondary selection: while selected the meter also answers address 253.
    void setSelected(bool selected);
    bool selected() const;

    // What the meter heard: valid frames in order, and the count of rejected ones.
    std::vector<Bytes> receivedFrames() const;
    int rejectedFrames() const;
    int answersSent() const;

protected:
    void onByte(uint8_t byte, int64_t quietMs) override;

private:
    void onFrame(const Frame& frame, const Bytes& raw);
    Bytes respondUserData();

    const MeterConfig config_;
    FrameReader reader_;   // peer thread only
    bool awake_ = false;   // peer thread only

    mutable std::mutex mutex_;
    bool selected_ = false;
    uint8_t accessNumber_;
    int attempts_ = 0;
    int answers_ = 0;
    int rejected_ = 0;
    std::vector<Bytes> received_;
};

}  // namespace sim
