/*
 * Extends SimMeter with memory images, telegrams chosen by application reset, and the maker's
 * read, write and information frames. SimMeter's answerTo calls answerExtra before its standard
 * answers. Long SND_UD frames go to answerMakerFrame, REQ_UD2 gets the selected telegram, and any
 * nullopt lets the standard handling go on. memoryMutex_ guards the RAM and EEPROM images, the
 * telegram map and the selected sub-code for the accessors. The user-data answers are built by
 * SimMeter's respondUserData under its own lock.
 */
#include "tests/sim/SimMemoryMeter.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint8_t kManufacturerRecord = 0x0F;  // DIF: every byte to the end of the block

constexpr uint8_t kApplicationReset = 0x50;
constexpr uint8_t kReadRam = 0xA1;
constexpr uint8_t kReadEeprom = 0xA2;
constexpr uint8_t kWriteRam = 0xA3;
constexpr uint8_t kWriteEeprom = 0xA4;
constexpr uint8_t kInformation = 0xA6;

constexpr size_t kEepromLineBytes = 16;

bool isSendUserData(uint8_t c) { return c == 0x53 || c == 0x73; }  // either frame-count bit
bool isReqUd2(uint8_t c) { return c == 0x5B || c == 0x7B; }

// Returns exactly size bytes: initial contents beyond size are cut off and the rest is zero.
Bytes image(const Bytes& initial, size_t size) {
    Bytes memory(size, 0);
    std::copy(initial.begin(), initial.begin() + static_cast<long>(std::min(initial.size(), memory.size())),
              memory.begin());
    return memory;
}

}  // namespace

// The base is built first from a copy of config.meter, so the later move into memoryConfig_ leaves
// it intact. The images come from memoryConfig_, which is declared before them and so already
// holds the moved config.
SimMemoryMeter::SimMemoryMeter(MemoryMeterConfig config)
    : SimMeter(config.meter),
      memoryConfig_(std::move(config)),
      ram_(image(memoryConfig_.ram, memoryConfig_.ramSize)),
      eeprom_(image(memoryConfig_.eeprom, memoryConfig_.eepromSize)),
      telegrams_(memoryConfig_.telegrams) {}

// Calls stop() while this class's members still exist; SimMeter's destructor calls it again
// afterwards.
SimMemoryMeter::~SimMemoryMeter() { stop(); }

size_t SimMemoryMeter::eepromByteAddress(uint16_t address) const {
    // With line addressing, frame address 0x0020 means byte 0x200. The product can exceed the
    // image size and then wraps in readImage and writeImage.
    return memoryConfig_.eepromLineAddressed ? size_t{address} * kEepromLineBytes : address;
}

Bytes SimMemoryMeter::readImage(const Bytes& image, size_t address, size_t count) {
    Bytes bytes;
    // Addresses wrap modulo the image size: with 0x10000 bytes, three bytes from 0xFFFF read
    // 0xFFFF, 0x0000 and 0x0001.
    for (size_t i = 0; i < count; ++i) bytes.push_back(image[(address + i) % image.size()]);
    return bytes;
}

void SimMemoryMeter::writeImage(Bytes& image, size_t address, const Bytes& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) image[(address + i) % image.size()] = bytes[i];
}

Bytes SimMemoryMeter::ram(size_t address, size_t count) const {
    std::lock_guard lock(memoryMutex_);
    return readImage(ram_, address, count);
}

Bytes SimMemoryMeter::eeprom(size_t address, size_t count) const {
    std::lock_guard lock(memoryMutex_);
    return readImage(eeprom_, address, count);
}

void SimMemoryMeter::setRam(size_t address, const Bytes& bytes) {
    std::lock_guard lock(memoryMutex_);
    writeImage(ram_, address, bytes);
}

void SimMemoryMeter::setEeprom(size_t address, const Bytes& bytes) {
    std::lock_guard lock(memoryMutex_);
    writeImage(eeprom_, address, bytes);
}

void SimMemoryMeter::setTelegrams(std::map<uint8_t, Bytes> telegrams) {
    std::lock_guard lock(memoryMutex_);
    telegrams_ = std::move(telegrams);
}

void SimMemoryMeter::replaceTelegrams(const std::map<uint8_t, Bytes>& telegrams) {
    std::lock_guard lock(memoryMutex_);
    for (const auto& [subCode, records] : telegrams) telegrams_[subCode] = records;
}

std::optional<Bytes> SimMemoryMeter::answerExtra(const Frame& frame) {
    if (frame.kind == Frame::Kind::Long && isSendUserData(frame.c)) return answerMakerFrame(frame);
    if (frame.kind == Frame::Kind::Short && isReqUd2(frame.c)) {
        std::optional<Bytes> records;
        {
            std::lock_guard lock(memoryMutex_);
            // With no application reset yet, or a sub-code without an entry, records stays empty
            // and SimMeter answers with its standard records.
            const auto telegram = selectedTelegram_ ? telegrams_.find(*selectedTelegram_) : telegrams_.end();
            // The records are copied out so that memoryMutex_ is released before respondUserData
            // takes SimMeter's lock.
            if (telegram != telegrams_.end()) records = telegram->second;
        }
        if (records) return respondUserData(*records);
    }
    return std::nullopt;
}

std::optional<Bytes> SimMemoryMeter::answerMakerFrame(const Frame& frame) {
    const Bytes& d = frame.data;
    switch (frame.ci) {
    case kApplicationReset: {
        // For any other length this returns nullopt, and SimMeter then acknowledges the reset
        // without changing the selection.
        if (d.size() != 1) return std::nullopt;
        std::lock_guard lock(memoryMutex_);
        selectedTelegram_ = d[0];
        return Bytes{kAck};
    }
    case kReadRam:
    case kReadEeprom: {
        if (d.size() != 3) return std::nullopt;
        // The read frame carries the count, the address low byte and the address high byte.
        const uint16_t frameAddress = static_cast<uint16_t>(d[1] | d[2] << 8);
        const size_t address = frame.ci == kReadRam ? frameAddress : eepromByteAddress(frameAddress);
        // The first record is DIF 0F, three lead bytes and the memory bytes. With the 12-byte
        // header that makes 16 + count, so a count above 236 passes 252 and respondUserData
        // returns nullopt.
        Bytes records{kManufacturerRecord};
        const Bytes lead = memoryConfig_.readAnswerLead.value_or(Bytes(d.begin(), d.end()));
        records.insert(records.end(), lead.begin(), lead.end());
        // ram and eeprom take memoryMutex_ themselves, so no lock is held at this point.
        const Bytes memory = frame.ci == kReadRam ? ram(address, d[0]) : eeprom(address, d[0]);
        records.insert(records.end(), memory.begin(), memory.end());
        return respondUserData(records);
    }
    case kWriteRam:
    case kWriteEeprom: {
        // The length must be exactly 3 plus the count: a 2-byte write is 02, address low, address
        // high and the two bytes. Any other length falls through to SimMeter, which does not
        // answer these CIs when they carry data.
        if (d.size() < 3 || d.size() != 3u + d[0]) return std::nullopt;
        const uint16_t frameAddress = static_cast<uint16_t>(d[1] | d[2] << 8);
        const size_t address = frame.ci == kWriteRam ? frameAddress : eepromByteAddress(frameAddress);
        std::lock_guard lock(memoryMutex_);
        writeImage(frame.ci == kWriteRam ? ram_ : eeprom_, address, Bytes(d.begin() + 3, d.end()));
        return Bytes{kAck};
    }
    case kInformation: {
        // Only an information frame without data is answered.
        if (!d.empty()) return std::nullopt;
        Bytes records{kManufacturerRecord};
        records.insert(records.end(), memoryConfig_.information.begin(), memoryConfig_.information.end());
        return respondUserData(records);
    }
    default:
        return std::nullopt;  // the standard answers
    }
}

}  // namespace sim
