/*
 * Builds the error-log telegrams of the simulated meter, either from fixed sample triples or from
 * given entries, and recognises the reset of values that empties the log. triples holds the sample
 * entries for each sub-code. telegram encodes a list of triples behind the fabrication-number
 * record, and both errorLogTelegrams overloads use it to fill the map for sub-codes 20 to 23.
 * errorLogEntries reads the same sample table back, so tests can compare against it.
 */
#include "tests/sim/SimErrorLog.h"

#include <stdexcept>

namespace sim {

namespace {

// CI 51, DIF 0F, command 07: the reset of values, its mask byte after it.
constexpr uint8_t kResetValues = 0x51;
constexpr uint8_t kMakerRecord = 0x0F;
constexpr uint8_t kResetCommand = 0x07;
constexpr uint8_t kResetErrorLog = 0x04;
constexpr uint32_t kSampleFabricationNumber = 0x12345678;

// A log slot: the entry, and whether its date record is written as four zero bytes instead of the
// entry's date.
struct Triple {
    ErrorLogEntry entry;
    bool emptyDate;
};

// Sub-code 20 has five triples, the third with an empty date, and 21 has two. Every other sub-code
// has none, which telegram turns into record 0 alone.
std::vector<Triple> triples(uint8_t subCode) {
    switch (subCode) {
    case 20:
        return {{{0x0001, 0x00FF, 2009, 6, 15, 14, 30}, false},
                {{0x0104, 0x0FFF, 2010, 1, 2, 0, 0}, false},
                {{0x0002, 0x0002, 2000, 1, 1, 0, 0}, true},
                {{0x7FFF, 0x0000, 2026, 12, 31, 23, 59}, false},
                {{0x0010, 0x1234, 2011, 2, 28, 8, 5}, false}};
    case 21:
        return {{{0x0200, 0x0300, 2012, 7, 14, 12, 0}, false}, {{0x0400, 0x0500, 2013, 11, 3, 1, 1}, false}};
    default:
        return {};
    }
}

void putWord(Bytes& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

Bytes telegram(const std::vector<Triple>& entries, uint32_t fabricationNumber = kSampleFabricationNumber) {
    Bytes records = {0x0C, 0x78};
    // The fabrication number goes out least significant byte first: 0x12345678 becomes 78 56 34
    // 12.
    putLittleEndian(records, fabricationNumber, 4);
    for (const Triple& t : entries) {
        // Each triple adds 16 bytes: two 5-byte integer records and one 6-byte date record. Five
        // triples after the 6-byte record 0 give 86 bytes.
        records.insert(records.end(), {0x02, 0xFD, 0x17});
        putWord(records, t.entry.flag);
        records.insert(records.end(), {0x42, 0xFD, 0x17});
        putWord(records, t.entry.mask);
        records.insert(records.end(), {0x04, 0x6D});
        // An empty date keeps the entry's flag and mask bytes; only the four date bytes become
        // zero.
        if (t.emptyDate) {
            records.insert(records.end(), {0x00, 0x00, 0x00, 0x00});
        } else {
            const ErrorLogEntry& e = t.entry;
            const int year = e.year - 2000;
            records.insert(records.end(), {static_cast<uint8_t>(e.minute), static_cast<uint8_t>(e.hour),
                                           static_cast<uint8_t>(e.day | (year & 0x07) << 5),
                                           static_cast<uint8_t>(e.month | (year >> 3) << 4)});
        }
    }
    return records;
}

}  // namespace

std::map<uint8_t, Bytes> errorLogTelegrams() {
    std::map<uint8_t, Bytes> telegrams;
    // Sub-code 23 maps to no records at all, while 22 still carries record 0.
    for (uint8_t subCode = kFirstErrorLogFrame; subCode <= kLastErrorLogFrame; ++subCode)
        telegrams[subCode] = subCode == kLastErrorLogFrame ? Bytes{} : telegram(triples(subCode));
    return telegrams;
}

std::map<uint8_t, Bytes> errorLogTelegrams(const std::vector<ErrorLogEntry>& entries, uint32_t fabricationNumber) {
    if (entries.size() > kErrorLogCapacity) throw std::invalid_argument("more entries than the error log holds");
    std::map<uint8_t, Bytes> telegrams;
    size_t next = 0;
    for (uint8_t subCode = kFirstErrorLogFrame; subCode <= kLastErrorLogFrame; ++subCode) {
        std::vector<Triple> slots;
        // next runs on across telegrams. With 7 entries, sub-code 20 holds entries 0-4, and 21
        // holds entries 5 and 6 plus three empty slots with flag and mask 0. Sub-codes 22 and 23
        // get five empty slots each, as every telegram does for an empty list.
        for (size_t slot = 0; slot < kErrorLogEntriesPerFrame; ++slot, ++next)
            slots.push_back(next < entries.size() ? Triple{entries[next], false} : Triple{{}, true});
        telegrams[subCode] = telegram(slots, fabricationNumber);
    }
    return telegrams;
}

bool resetsErrorLog(uint8_t ci, const Bytes& userData) {
    // Only the first three user-data bytes are checked, so trailing bytes are allowed; mask 05
    // resets the log, mask 03 does not.
    return ci == kResetValues && userData.size() >= 3 && userData[0] == kMakerRecord && userData[1] == kResetCommand &&
           (userData[2] & kResetErrorLog) != 0;
}

std::vector<ErrorLogEntry> errorLogEntries(uint8_t subCode) {
    std::vector<ErrorLogEntry> entries;
    // Sample slots with an empty date are left out, so sub-code 20 yields four entries and 21
    // yields two.
    for (const Triple& t : triples(subCode))
        if (!t.emptyDate) entries.push_back(t.entry);
    return entries;
}

}  // namespace sim
