#include "tests/sim/SimDatalog.h"

namespace sim {

float datalogPower(size_t i) { return 1.25f + 0.5f * static_cast<float>(i); }

float datalogFlow(size_t i) { return -static_cast<float>(i) / 8.0f; }

Bytes datalogEnergy(size_t i) {
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x5A, 0xC3};
}

uint32_t datalogTimeOverThreshold(size_t i) { return 4000000000u - 1000u * static_cast<uint32_t>(i); }

DatalogPeakTime datalogPeakTime(size_t i) {
    const int minutes = static_cast<int>(i);
    return {2009, 6, 1 + minutes / 1440, (minutes / 60) % 24, minutes % 60};
}

int16_t datalogErrorWord(size_t i) {
    if (i == kDatalogNegativeRecord) return -32767;
    return static_cast<int16_t>((i * 37) & 0x7FFF);
}

Bytes datalogRecord(size_t i) {
    Bytes record;
    for (float value : {datalogPower(i), datalogFlow(i)}) {
        const Bytes bytes = floatBytes(value);
        record.insert(record.end(), bytes.begin(), bytes.end());
    }
    const Bytes energy = datalogEnergy(i);
    record.insert(record.end(), energy.begin(), energy.end());
    putLittleEndian(record, datalogTimeOverThreshold(i), 4);
    // Type F: minute; hour; day with year bits 0-2 in bits 5-7; month with year bits 3-6 in bits 4-7.
    const DatalogPeakTime t = datalogPeakTime(i);
    const int year = t.year - 2000;
    record.insert(record.end(), {static_cast<uint8_t>(t.minute), static_cast<uint8_t>(t.hour),
                                 static_cast<uint8_t>(t.day | (year & 0x07) << 5),
                                 static_cast<uint8_t>(t.month | (year >> 3) << 4)});
    record.insert(record.end(), {0xEE, 0xEE, 0xEE, 0xEE});
    putLittleEndian(record, static_cast<uint16_t>(datalogErrorWord(i)), 2);
    return record;
}

Bytes datalogRing() {
    Bytes ring;
    for (size_t i = 0; i < kDatalogRecords; ++i) {
        const Bytes record = datalogRecord(i);
        ring.insert(ring.end(), record.begin(), record.end());
    }
    return ring;
}

}  // namespace sim
