#pragma once
// The error log of a simulated product meter: four telegrams, chosen by the
// application-reset sub-codes 20 to 23. Each holds record 0 (the fabrication
// number), then triples of an integer error-flag record (02 FD 17), an integer
// error-mask record (42 FD 17) and a type F date record (04 6D). The telegram
// of 20 has 16 records, the third triple with an all-zero date; 21 has 7
// records, 22 one and 23 none. A log of given entries fills the four
// telegrams as the meter keeps them: five triples each, a slot past the last
// entry with an all-zero date.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/sim/SimFrame.h"

namespace sim {

constexpr uint8_t kFirstErrorLogFrame = 20;
constexpr uint8_t kLastErrorLogFrame = 23;

struct ErrorLogEntry {
    uint16_t flag;
    uint16_t mask;
    int year, month, day, hour, minute;
};

constexpr size_t kErrorLogEntriesPerFrame = 5;
constexpr size_t kErrorLogCapacity = 4 * kErrorLogEntriesPerFrame;

// Data records by sub-code, for ProductMeterConfig::telegrams.
std::map<uint8_t, Bytes> errorLogTelegrams();
// The telegrams of a log holding these entries in this order (at most
// kErrorLogCapacity; std::invalid_argument beyond); none: the emptied log.
// Record 0 holds the fabrication number, 8 BCD digits.
std::map<uint8_t, Bytes> errorLogTelegrams(const std::vector<ErrorLogEntry>& entries,
                                           uint32_t fabricationNumber = 0x12345678);
// The reset of values (CI 51, user data 0F 07 and the mask) that resets the
// error log: mask bit 2.
bool resetsErrorLog(uint8_t ci, const Bytes& userData);
// The entries of one telegram that carry a date, in record order.
std::vector<ErrorLogEntry> errorLogEntries(uint8_t subCode);

}  // namespace sim
