#include "tests/sim/SimProductTelegrams.h"

#include "tests/sim/SimErrorLog.h"

#include <vector>

namespace sim {

namespace {

constexpr uint8_t kFdrFirst = 2;
constexpr uint8_t kFdrLast = 14;
constexpr uint32_t kSampleFabricationNumber = 0x12345678;

// One data record: DIF, VIF, then the value in `size` bytes least significant first.
void add(Bytes& records, uint8_t dif, uint8_t vif, uint32_t value, int size) {
    records.push_back(dif);
    records.push_back(vif);
    putLittleEndian(records, value, size);
}
void addErrorWord(Bytes& records, uint16_t word) {
    records.insert(records.end(), {0x02, 0xFD, 0x17});
    putLittleEndian(records, word, 2);
}
void addFabricationNumber(Bytes& records, uint32_t bcd) { add(records, 0x0C, 0x78, bcd, 4); }
// A type F date and time record.
void addDateTime(Bytes& records, uint8_t dif, const Bytes& typeF) {
    records.insert(records.end(), {dif, 0x6D});
    records.insert(records.end(), typeF.begin(), typeF.end());
}
Bytes december2026(int day, int hour, int minute) { return typeFDate(2026, 12, unsigned(day), unsigned(hour), unsigned(minute)); }

Bytes defaultFrame() {
    Bytes r;
    addFabricationNumber(r, kSampleFabricationNumber);
    add(r, 0x04, 0x06, 12345, 4);   // energy, kWh
    add(r, 0x04, 0x13, 123456, 4);  // volume, L
    add(r, 0x04, 0x3B, 1500, 4);    // flow, L/h
    add(r, 0x04, 0x2B, 25000, 4);   // power, W
    add(r, 0x02, 0x5B, 70, 2);      // flow temperature, °C
    add(r, 0x02, 0x5F, 40, 2);      // return temperature, °C
    add(r, 0x02, 0x61, 3000, 2);    // temperature difference, 10 mK
    addDateTime(r, 0x04, december2026(12, 10, 30));
    add(r, 0x04, 0x26, 8760, 4);    // operating time, hours
    add(r, 0x44, 0x06, 10000, 4);   // energy at the due date (storage 1)
    r.insert(r.end(), {0x42, 0x6C, 0x41, 0x3C});  // the due date, type G: 1 December 2026
    add(r, 0x14, 0x2B, 40000, 4);   // maximum power, W
    addErrorWord(r, kDefaultFrameErrorWord);
    return r;
}

// FDR #n of the sample: values growing with n.
FdrValues sampleFdr(uint32_t n) {
    return {december2026(int(n), 0, 0), 1000 * n, 20000 * n, 100 * n, 1000 * n, uint16_t(60 + n), uint16_t(30 + n),
            3000, 24 * n, 0, 500 * n, 70 * n};
}

}  // namespace

Bytes timeInErrorTelegram(uint32_t fabricationNumber, uint32_t hours, uint32_t energy, uint32_t volume) {
    Bytes r;
    addFabricationNumber(r, fabricationNumber);
    add(r, 0x04, 0x22, hours, 4);   // on time in error, hours
    add(r, 0x04, 0x06, energy, 4);  // energy in error, kWh
    add(r, 0x04, 0x13, volume, 4);  // volume in error, L
    return r;
}

Bytes fdrTelegram(const FdrValues& v, size_t count) {
    Bytes r;
    addDateTime(r, 0x04, v.dateTime);
    add(r, 0x04, 0x06, v.energy, 4);
    add(r, 0x04, 0x13, v.volume, 4);
    if (count <= 3) return r;
    add(r, 0x04, 0x3B, v.flow, 4);
    add(r, 0x04, 0x2B, v.power, 4);
    add(r, 0x02, 0x5B, v.inlet, 2);
    add(r, 0x02, 0x5F, v.outlet, 2);
    add(r, 0x02, 0x61, v.difference, 2);
    add(r, 0x04, 0x26, v.hours, 4);
    addErrorWord(r, v.errorWord);
    add(r, 0x04, 0x14, v.wm1, 4);  // WM1 volume, 10 L
    if (count <= 11) return r;
    add(r, 0x04, 0x15, v.wm2, 4);  // WM2 volume, 100 L
    return r;
}

Bytes tariffTelegram(uint32_t fabricationNumber, const TariffValues& v) {
    Bytes r;
    addFabricationNumber(r, fabricationNumber);
    add(r, 0x04, 0x06, v.energy1, 4);  // tariff 1 energy, kWh
    add(r, 0x04, 0x13, v.volume1, 4);  // tariff 1 volume, L
    add(r, 0x04, 0x06, v.energy2, 4);  // tariff 2 energy, kWh
    add(r, 0x04, 0x13, v.volume2, 4);  // tariff 2 volume, L
    add(r, 0x34, 0x06, v.errorEnergy, 4);  // energy in error state
    return r;
}

Bytes peaksTelegram(uint32_t fabricationNumber, uint32_t power, const Bytes& powerDate, uint32_t flow,
                    const Bytes& flowDate) {
    Bytes r;
    addFabricationNumber(r, fabricationNumber);
    add(r, 0x14, 0x2B, power, 4);  // maximum power, W
    addDateTime(r, 0x04, powerDate);
    add(r, 0x14, 0x3B, flow, 4);   // maximum flow, L/h
    addDateTime(r, 0x04, flowDate);
    return r;
}

Bytes bonusTelegram(uint32_t fabricationNumber, uint32_t energy, uint32_t volume, uint32_t hours) {
    Bytes r;
    addFabricationNumber(r, fabricationNumber);
    add(r, 0x04, 0x06, energy, 4);  // bonus energy, kWh
    add(r, 0x04, 0x13, volume, 4);  // bonus volume, L
    add(r, 0x04, 0x22, hours, 4);   // hours
    return r;
}

Bytes kt20Telegram(const Kt20Values& v) {
    Bytes r;
    addFabricationNumber(r, v.fabricationNumber);
    add(r, 0x04, 0x06, v.energy, 4);
    add(r, 0x04, 0x13, v.volume, 4);
    add(r, 0x04, 0x3B, v.flow, 4);
    add(r, 0x02, 0x5B, v.inlet, 2);
    add(r, 0x02, 0x5F, v.outlet, 2);
    add(r, 0x04, 0x2B, v.power, 4);
    addDateTime(r, 0x04, v.dateTime);
    addErrorWord(r, v.alarmCode);
    return r;
}

std::map<uint8_t, Bytes> productTelegrams() {
    std::map<uint8_t, Bytes> telegrams = errorLogTelegrams();
    telegrams[0] = defaultFrame();
    telegrams[1] = timeInErrorTelegram(kSampleFabricationNumber, 12, 345, 6789);
    for (uint8_t frame = kFdrFirst; frame <= kFdrLast; ++frame) {
        const uint32_t n = frame - kFdrFirst + 1u;  // FDR #n
        const size_t count = n == 11 ? 3 : n == 10 || n == 13 ? 11 : 12;
        telegrams[frame] = n == 12 ? Bytes{} : fdrTelegram(sampleFdr(n), count);
    }
    telegrams[15] = tariffTelegram(kSampleFabricationNumber, {5000, 60000, 2500, 30000, 77});
    telegrams[16] = peaksTelegram(kSampleFabricationNumber, 45000, december2026(3, 14, 15), 2200, december2026(4, 8, 45));
    telegrams[17] = bonusTelegram(kSampleFabricationNumber, 900, 4500, 150);
    telegrams[18] = kt20Telegram({kSampleFabricationNumber, 12345, 123456, 1500, 70, 40, 25000,
                                  december2026(12, 10, 30), kKt20FrameAlarmCode});
    telegrams[19] = Bytes{};
    return telegrams;
}

Bytes mainQuantitiesTelegram(const MainQuantities& q, size_t count) {
    // A record of BCD digits: DIF, VIF, the digits least significant byte first.
    const auto bcd = [](uint8_t dif, uint8_t vif, const std::string& digits) {
        Bytes record{dif, vif};
        for (size_t i = digits.size(); i >= 2; i -= 2) record.push_back(fromHex(digits.substr(i - 2, 2)).at(0));
        return record;
    };
    Bytes dateTime{0x04, 0x6D};
    dateTime.insert(dateTime.end(), q.dateTime.begin(), q.dateTime.end());
    Bytes dueDate{0x42, 0x6C};
    dueDate.insert(dueDate.end(), q.dueDate.begin(), q.dueDate.end());
    Bytes errorWord{0x02, 0xFD, 0x17};
    putLittleEndian(errorWord, q.errorWord, 2);
    const std::vector<Bytes> records = {
        bcd(0x0C, 0x78, q.fabricationNumber), bcd(0x0C, 0x03, q.energy), bcd(0x0C, 0x13, q.volume),
        bcd(0x0B, 0x2D, q.power),    bcd(0x0B, 0x3B, q.flow),   bcd(0x0A, 0x5A, q.inlet),
        bcd(0x0A, 0x5E, q.outlet),   bcd(0x0B, 0x61, q.difference), dateTime,
        bcd(0x4C, 0x03, q.dueEnergy), bcd(0x4C, 0x13, q.dueVolume), dueDate, errorWord};
    Bytes answer;
    for (size_t i = 0; i < count && i < records.size(); ++i)
        answer.insert(answer.end(), records[i].begin(), records[i].end());
    return answer;
}

ProductMeterConfig withProductTelegrams(ProductMeterConfig config) {
    config.telegrams = productTelegrams();
    config.records = config.telegrams.at(0);
    return config;
}

}  // namespace sim
