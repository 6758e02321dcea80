#include "tests/sim/SimMemoryMeter.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint8_t kReqUd2 = 0x7B;
constexpr uint8_t kRspUd = 0x08;
constexpr uint8_t kCiRspUd = 0x72;
constexpr uint8_t kManufacturerRecord = 0x0F;  // DIF: every byte to the end of the block
constexpr size_t kHeaderBytes = 12;
constexpr size_t kMaxUserData = 252;  // L is one byte and counts C, A and CI too

constexpr uint8_t kApplicationReset = 0x50;
constexpr uint8_t kReadRam = 0xA1;
constexpr uint8_t kReadEeprom = 0xA2;
constexpr uint8_t kWriteRam = 0xA3;
constexpr uint8_t kWriteEeprom = 0xA4;
constexpr uint8_t kInformation = 0xA6;

bool isSendUserData(uint8_t c) { return c == 0x53 || c == 0x73; }  // either frame-count bit
bool isReqUd2(uint8_t c) { return c == 0x5B || c == 0x7B; }

Bytes image(const Bytes& initial) {
    Bytes memory(SimMemoryMeter::kMemorySize, 0);
    std::copy(initial.begin(), initial.begin() + static_cast<long>(std::min(initial.size(), memory.size())),
              memory.begin());
    return memory;
}

}  // namespace

SimMemoryMeter::SimMemoryMeter(MemoryMeterConfig config)
    : config_(std::move(config)), meter_(config_.meter), ram_(image(config_.ram)), eeprom_(image(config_.eeprom)) {}

SimMemoryMeter::~SimMemoryMeter() { stop(); }

Bytes SimMemoryMeter::readImage(const Bytes& image, uint16_t address, size_t count) {
    Bytes bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(image[(address + i) % kMemorySize]);
    return bytes;
}

Bytes SimMemoryMeter::ram(uint16_t address, size_t count) const {
    std::lock_guard lock(mutex_);
    return readImage(ram_, address, count);
}

Bytes SimMemoryMeter::eeprom(uint16_t address, size_t count) const {
    std::lock_guard lock(mutex_);
    return readImage(eeprom_, address, count);
}

std::vector<Bytes> SimMemoryMeter::receivedFrames() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::optional<Bytes> SimMemoryMeter::userData(const Bytes& records) {
    // The standard read-out carries the header (with its access number).
    const std::optional<Bytes> readOut =
        meter_.answerTo(Frame{Frame::Kind::Short, kReqUd2, config_.meter.primaryAddress, 0, {}});
    FrameReader reader;
    Frame header;
    for (uint8_t byte : readOut.value_or(Bytes{}))
        if (reader.feed(byte) == FrameReader::Event::Frame) header = reader.frame();
    Bytes data(header.data.begin(), header.data.begin() + static_cast<long>(std::min(kHeaderBytes, header.data.size())));
    data.insert(data.end(), records.begin(), records.end());
    if (data.size() > kMaxUserData) return std::nullopt;
    return encodeLong(kRspUd, header.a, kCiRspUd, data);
}

std::optional<Bytes> SimMemoryMeter::answerTo(const Frame& frame) {
    if (frame.a == 0xFF || !meter_.acceptsAddress(frame.a)) return std::nullopt;
    if (frame.kind == Frame::Kind::Long && isSendUserData(frame.c)) return answerMakerFrame(frame);
    if (frame.kind == Frame::Kind::Short && isReqUd2(frame.c)) {
        std::optional<uint8_t> chosen;
        {
            std::lock_guard lock(mutex_);
            chosen.swap(nextTelegram_);
        }
        const auto telegram = chosen ? config_.telegrams.find(*chosen) : config_.telegrams.end();
        if (telegram != config_.telegrams.end()) return userData(telegram->second);
    }
    return meter_.answerTo(frame);
}

std::optional<Bytes> SimMemoryMeter::answerMakerFrame(const Frame& frame) {
    const Bytes& d = frame.data;
    switch (frame.ci) {
    case kApplicationReset: {
        if (d.size() != 1) return std::nullopt;
        std::lock_guard lock(mutex_);
        nextTelegram_ = d[0];
        return Bytes{kAck};
    }
    case kReadRam:
    case kReadEeprom: {
        if (d.size() != 3) return std::nullopt;
        const uint16_t address = static_cast<uint16_t>(d[1] | d[2] << 8);
        Bytes records{kManufacturerRecord, d[0], d[1], d[2]};
        const Bytes memory = frame.ci == kReadRam ? ram(address, d[0]) : eeprom(address, d[0]);
        records.insert(records.end(), memory.begin(), memory.end());
        return userData(records);
    }
    case kWriteRam:
    case kWriteEeprom: {
        if (d.size() < 3 || d.size() != 3u + d[0]) return std::nullopt;
        const uint16_t address = static_cast<uint16_t>(d[1] | d[2] << 8);
        std::lock_guard lock(mutex_);
        Bytes& memory = frame.ci == kWriteRam ? ram_ : eeprom_;
        for (size_t i = 0; i < d[0]; ++i) memory[(address + i) % kMemorySize] = d[3 + i];
        return Bytes{kAck};
    }
    case kInformation: {
        if (!d.empty()) return std::nullopt;
        Bytes records{kManufacturerRecord};
        records.insert(records.end(), config_.information.begin(), config_.information.end());
        return userData(records);
    }
    default:
        return std::nullopt;
    }
}

void SimMemoryMeter::onByte(uint8_t byte, int64_t quietMs) {
    if (quietMs > kWakeUpQuietMs) reader_.reset();
    if (reader_.feed(byte) != FrameReader::Event::Frame) return;
    const Frame& frame = reader_.frame();
    {
        std::lock_guard lock(mutex_);
        received_.push_back(reader_.raw());
    }
    if (lineSpeed() != config_.meter.baudrate) return;
    if (std::optional<Bytes> answer = answerTo(frame)) send(*answer, config_.meter.paced ? config_.meter.baudrate : 0);
}

}  // namespace sim
