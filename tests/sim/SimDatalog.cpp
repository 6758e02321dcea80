/*
 * Builds the simulated data-log ring byte by byte. The per-index functions give each record's
 * power, flow, energy bytes, count, peak time and error word, and the slot encoders turn each into
 * 4 bytes. datalogRecordOf joins six slots and the error word into one record. datalogRing
 * concatenates the records of indices 0 to kDatalogRecords - 1, taken from any record function.
 */
#include "tests/sim/SimDatalog.h"

namespace sim {

// Record 1 gives 1.75 and record 8 gives 5.25, so neighbouring records differ by 0.5.
float datalogPower(size_t i) { return 1.25f + 0.5f * static_cast<float>(i); }

// Zero for record 0, negative after it: record 8 gives -1.0.
float datalogFlow(size_t i) { return -static_cast<float>(i) / 8.0f; }

Bytes datalogEnergy(size_t i) {
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x5A, 0xC3};
}

// Falls by 1000 a record; at the last index, 1007, it is 3998993000, so the subtraction never
// wraps.
uint32_t datalogTimeOverThreshold(size_t i) { return 4000000000u - 1000u * static_cast<uint32_t>(i); }

DatalogPeakTime datalogPeakTime(size_t i) {
    const int minutes = static_cast<int>(i);
    // The index counts minutes from 1 June 2009 00:00: index 1500 gives day 2, hour 1, minute 0.
    return {2009, 6, 1 + minutes / 1440, (minutes / 60) % 24, minutes % 60};
}

int16_t datalogErrorWord(size_t i) {
    if (i == kDatalogNegativeRecord) return -32767;
    // Other records keep bits 0-14 of i*37, so the word is never negative: index 1000 gives 37000
    // & 0x7FFF = 4232.
    return static_cast<int16_t>((i * 37) & 0x7FFF);
}

Bytes datalogFloat(float value) { return floatBytes(value); }

Bytes datalogCounter(const std::string& digits) {
    Bytes bytes;
    // Two digits a byte, the first in the high nibble: "12345678" gives 12 34 56 78; digits past
    // the eighth and an unpaired last digit are dropped.
    for (size_t k = 0; k + 1 < digits.size() && bytes.size() < 4; k += 2)
        bytes.push_back(static_cast<uint8_t>((digits[k] - '0') << 4 | (digits[k + 1] - '0')));
    return bytes;
}

Bytes datalogCount(uint32_t value) {
    Bytes bytes;
    putLittleEndian(bytes, value, 4);
    return bytes;
}

// Type F: minute; hour; day with year bits 0-2 in bits 5-7; month with year bits 3-6 in bits 4-7.
Bytes datalogDate(const DatalogPeakTime& t) {
    // For 2009-06-02 01:00 the year offset 9 puts 1 in the day's bits 5-7 and 1 in the month's
    // bits 4-7, giving 00 01 22 16.
    const int year = t.year - 2000;
    return {static_cast<uint8_t>(t.minute), static_cast<uint8_t>(t.hour),
            static_cast<uint8_t>(t.day | (year & 0x07) << 5), static_cast<uint8_t>(t.month | (year >> 3) << 4)};
}

Bytes datalogRecordOf(const std::array<Bytes, 6>& values, int16_t errorWord) {
    Bytes record;
    for (const Bytes& value : values) record.insert(record.end(), value.begin(), value.end());
    // The error word goes low byte first, so -32767 becomes 01 80; six 4-byte slots and these 2
    // bytes make the 26 record bytes.
    putLittleEndian(record, static_cast<uint16_t>(errorWord), 2);
    return record;
}

Bytes datalogRecord(size_t i) {
    return datalogRecordOf({datalogFloat(datalogPower(i)), datalogFloat(datalogFlow(i)), datalogEnergy(i),
                            datalogCount(datalogTimeOverThreshold(i)), datalogDate(datalogPeakTime(i)),
                            Bytes{0xEE, 0xEE, 0xEE, 0xEE}},
                           datalogErrorWord(i));
}

Bytes datalogRing(const DatalogRecords& records) {
    Bytes ring;
    for (size_t i = 0; i < kDatalogRecords; ++i) {
        const Bytes record = records(i);
        ring.insert(ring.end(), record.begin(), record.end());
    }
    return ring;
}

}  // namespace sim
