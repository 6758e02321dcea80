/*
 * Builds and parses the simulated peers' YModem traffic. ymodemBlock frames a payload with its
 * type byte, block number, complement and a CRC from ymodemCrc, and the header, end-of-batch and
 * data-block helpers all build on it. YModemReader collects incoming bytes until a whole block
 * arrives; block, crcOk and payload then read that last complete block until the next one replaces
 * it.
 */
#include "tests/sim/SimYModem.h"

namespace sim {

uint16_t ymodemCrc(const uint8_t* data, size_t count) {
    // Starts at 0 with polynomial 0x1021, high bit first. Each input bit is compared with the
    // register's top bit after the shift, and the register is reduced only when they differ.
    uint32_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((data[i] >> bit) & 1) != 0;
            const bool top = (crc & 0x8000) != 0;
            crc = (crc << 1) & 0xFFFF;
            if (in != top) crc ^= 0x1021;
        }
    }
    return static_cast<uint16_t>(crc);
}

Bytes ymodemBlock(uint8_t number, const Bytes& payload) {
    Bytes block;
    block.reserve(payload.size() + 5);
    // Any payload size other than 128 gets STX, so callers must pass exactly 128 or 1024 bytes for
    // the head byte to match the length.
    block.assign({payload.size() == 128 ? kYSoh : kYStx, number, static_cast<uint8_t>(~number)});
    block.insert(block.end(), payload.begin(), payload.end());
    const uint16_t crc = ymodemCrc(payload.data(), payload.size());
    block.push_back(static_cast<uint8_t>(crc >> 8));
    block.push_back(static_cast<uint8_t>(crc));
    return block;
}

Bytes ymodemHeader(const std::string& name, size_t size) {
    Bytes payload(name.begin(), name.end());
    payload.push_back(0);
    // The size is followed by a space. resize pads with zeros to 128 bytes, and cuts off any name
    // and size that together are longer.
    const std::string digits = std::to_string(size) + " ";
    payload.insert(payload.end(), digits.begin(), digits.end());
    payload.resize(128, 0);
    return ymodemBlock(0, payload);
}

Bytes ymodemEndOfBatch() { return ymodemBlock(0, Bytes(128, 0)); }

std::vector<Bytes> ymodemDataBlocks(const Bytes& content) {
    std::vector<Bytes> blocks;
    size_t offset = 0;
    uint8_t number = 1;
    for (;;) {
        // Example: 1500 bytes give block 1 with 1024 bytes and block 2 with 476 bytes padded with
        // 1A. 2048 bytes give two full blocks and a third with take 0, all 1A. The block number
        // wraps from 255 to 0.
        const size_t take = std::min<size_t>(1024, content.size() - offset);
        Bytes payload(content.begin() + static_cast<std::ptrdiff_t>(offset),
                      content.begin() + static_cast<std::ptrdiff_t>(offset + take));
        payload.resize(1024, kYFill);
        blocks.push_back(ymodemBlock(number++, payload));
        offset += take;
        if (take < 1024) break;
    }
    return blocks;
}

YModemReader::Event YModemReader::feed(uint8_t byte) {
    // Between blocks, EOT and CAN are reported as events and any other byte except SOH or STX is
    // dropped as noise. Once a block has started, every byte belongs to it.
    if (partial_.empty()) {
        if (byte == kYEot) return Event::Eot;
        if (byte == kYCan) return Event::Cancel;
        if (byte != kYSoh && byte != kYStx) return Event::Noise;
    }
    partial_.push_back(byte);
    // The first byte fixes the length: 133 bytes for SOH, 1029 for STX.
    const size_t size = (partial_[0] == kYSoh ? 128 : 1024) + 5;
    if (partial_.size() < size) return Event::None;
    // The swap keeps the finished block and leaves partial_ empty, so the next byte is treated as
    // the start of a block.
    block_.swap(partial_);
    partial_.clear();
    return Event::Block;
}

bool YModemReader::crcOk() const {
    if (block_.size() < 5) return false;
    // The CRC covers only the payload, skipping the three head bytes and the two CRC bytes.
    const uint16_t crc = ymodemCrc(block_.data() + 3, block_.size() - 5);
    return block_[block_.size() - 2] == (crc >> 8) && block_[block_.size() - 1] == (crc & 0xFF);
}

Bytes YModemReader::payload() const {
    if (block_.size() < 5) return {};
    return Bytes(block_.begin() + 3, block_.end() - 2);
}

}  // namespace sim
