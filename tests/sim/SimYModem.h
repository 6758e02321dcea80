#pragma once
// The simulated peers' own YModem: CRC-16, blocks and a block reader. It
// shares nothing with the library so that it can catch the library's mistakes.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/sim/SimFrame.h"

namespace sim {

constexpr uint8_t kYSoh = 0x01;
constexpr uint8_t kYStx = 0x02;
constexpr uint8_t kYEot = 0x04;
constexpr uint8_t kYAck = 0x06;
constexpr uint8_t kYNak = 0x15;
constexpr uint8_t kYCan = 0x18;
constexpr uint8_t kYCrcRequest = 0x43;  // "C"
constexpr uint8_t kYFill = 0x1A;

// CRC-16/XMODEM, bit by bit.
uint16_t ymodemCrc(const uint8_t* data, size_t count);

// SOH for a 128-byte payload, STX for 1024; the CRC follows high byte first.
Bytes ymodemBlock(uint8_t number, const Bytes& payload);
// Block 0 with the name, a 00, the size in decimal and a space.
Bytes ymodemHeader(const std::string& name, size_t size);
// Block 0 with an empty name, numbered as standard senders do (00 FF).
Bytes ymodemEndOfBatch();
// The 1024-byte data blocks of a file, numbered from 1, the last filled
// with 1A; an empty file or one of a multiple of 1024 bytes ends with a
// block of 1A only.
std::vector<Bytes> ymodemDataBlocks(const Bytes& content);

// Cuts the byte stream of a sender into blocks.
class YModemReader {
public:
    enum class Event { None, Block, Eot, Cancel, Noise };
    Event feed(uint8_t byte);
    // After Event::Block: the whole block and whether its CRC is right.
    const Bytes& block() const { return block_; }
    bool crcOk() const;
    uint8_t number() const { return block_.size() > 1 ? block_[1] : 0; }
    // The payload between the three head bytes and the CRC.
    Bytes payload() const;

private:
    Bytes partial_;
    Bytes block_;
};

}  // namespace sim
