#pragma once
// The error log of a simulated product meter: four telegrams, chosen by the
// application-reset sub-codes 20 to 23. Each holds record 0 (the fabrication
// number), then triples of an integer error-flag record (02 FD 17), an integer
// error-mask record (42 FD 17) and a type F date record (04 6D). The telegram
// of 20 has 16 records, the third triple with an all-zero date; 21 has 7
// records, 22 one and 23 none.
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

// Data records by sub-code, for ProductMeterConfig::telegrams.
std::map<uint8_t, Bytes> errorLogTelegrams();
// The entries of one telegram that carry a date, in record order.
std::vector<ErrorLogEntry> errorLogEntries(uint8_t subCode);

}  // namespace sim
