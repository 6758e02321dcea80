#pragma once
// The data-log ring of a simulated product meter: 1008 records of 26 bytes,
// six 4-byte values and a signed 16-bit error word (low byte first). The
// records hold, in selection order, the power and the flow (floats), the
// heating energy (counter bytes), the time over threshold 1 (unsigned 32-bit
// count) and the power peak time (type F date); value 6 is not selected and
// holds filler bytes. The values change with the record index, so that every
// record can be told from its neighbours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tests/sim/SimFrame.h"

namespace sim {

constexpr size_t kDatalogRecords = 1008;
constexpr size_t kDatalogRecordBytes = 26;
// The ring's place in the EEPROM of the ADVANCED and KT310 samples.
constexpr uint16_t kDatalogAddress = 0x1100;
// The selection bits of the values: power (bit 0), flow (1), heating energy
// (5), time over threshold 1 (13), power peak time (18).
constexpr int32_t kDatalogSelection = (1 << 0) | (1 << 1) | (1 << 5) | (1 << 13) | (1 << 18);
// The record whose error word is 01 80.
constexpr size_t kDatalogNegativeRecord = 7;

struct DatalogPeakTime {
    int year, month, day, hour, minute;
};

// The values of record i.
float datalogPower(size_t i);
float datalogFlow(size_t i);
Bytes datalogEnergy(size_t i);  // the 4 counter bytes as stored
uint32_t datalogTimeOverThreshold(size_t i);
DatalogPeakTime datalogPeakTime(size_t i);
int16_t datalogErrorWord(size_t i);

// The 4 bytes of a value slot as the meter stores them: a float; counter
// digits (the 8 decimal digits of the text, two a byte, as stored); an
// unsigned count (least significant byte first); a type F date.
Bytes datalogFloat(float value);
Bytes datalogCounter(const std::string& digits);
Bytes datalogCount(uint32_t value);
Bytes datalogDate(const DatalogPeakTime& time);
// A record of six value slots and the error word.
Bytes datalogRecordOf(const std::array<Bytes, 6>& values, int16_t errorWord);

// The 26 bytes of record i, and the whole ring.
Bytes datalogRecord(size_t i);
// The records of a ring, by index.
using DatalogRecords = std::function<Bytes(size_t)>;
Bytes datalogRing(const DatalogRecords& records = datalogRecord);

}  // namespace sim
