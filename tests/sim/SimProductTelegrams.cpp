#include "tests/sim/SimProductTelegrams.h"

#include "tests/sim/SimErrorLog.h"

#include <vector>

namespace sim {

namespace {

constexpr uint8_t kFdrFirst = 2;
constexpr uint8_t kFdrLast = 14;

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
void addFabricationNumber(Bytes& records) { add(records, 0x0C, 0x78, 0x12345678, 4); }  // BCD
// Type F date and time: minute, hour, day, month with the year.
void addDateTime(Bytes& records, uint8_t dif, int day, int hour, int minute) {
    const int year = 26;
    records.insert(records.end(), {dif, 0x6D, static_cast<uint8_t>(minute), static_cast<uint8_t>(hour),
                                   static_cast<uint8_t>(day | (year & 0x07) << 5),
                                   static_cast<uint8_t>(12 | (year & 0x78) << 1)});
}

Bytes defaultFrame() {
    Bytes r;
    addFabricationNumber(r);
    add(r, 0x04, 0x06, 12345, 4);   // energy, kWh
    add(r, 0x04, 0x13, 123456, 4);  // volume, L
    add(r, 0x04, 0x3B, 1500, 4);    // flow, L/h
    add(r, 0x04, 0x2B, 25000, 4);   // power, W
    add(r, 0x02, 0x5B, 70, 2);      // flow temperature, °C
    add(r, 0x02, 0x5F, 40, 2);      // return temperature, °C
    add(r, 0x02, 0x61, 3000, 2);    // temperature difference, 10 mK
    addDateTime(r, 0x04, 12, 10, 30);
    add(r, 0x04, 0x26, 8760, 4);    // operating time, hours
    add(r, 0x44, 0x06, 10000, 4);   // energy at the due date (storage 1)
    r.insert(r.end(), {0x42, 0x6C, 0x41, 0x3C});  // the due date, type G: 1 December 2026
    add(r, 0x14, 0x2B, 40000, 4);   // maximum power, W
    addErrorWord(r, kDefaultFrameErrorWord);
    return r;
}

Bytes timeInErrorFrame() {
    Bytes r;
    addFabricationNumber(r);
    add(r, 0x04, 0x22, 12, 4);   // on time in error, hours
    add(r, 0x04, 0x06, 345, 4);  // energy in error, kWh
    add(r, 0x04, 0x13, 6789, 4); // volume in error, L
    return r;
}

Bytes fdrFrame(uint8_t frame) {
    const uint8_t n = frame - kFdrFirst + 1;  // FDR #n
    Bytes r;
    addDateTime(r, 0x04, n, 0, 0);
    add(r, 0x04, 0x06, 1000u * n, 4);
    add(r, 0x04, 0x13, 20000u * n, 4);
    if (n == 11) return r;  // shorter
    add(r, 0x04, 0x3B, 100u * n, 4);
    add(r, 0x04, 0x2B, 1000u * n, 4);
    add(r, 0x02, 0x5B, 60u + n, 2);
    add(r, 0x02, 0x5F, 30u + n, 2);
    add(r, 0x02, 0x61, 3000u, 2);
    add(r, 0x04, 0x26, 24u * n, 4);
    addErrorWord(r, 0);
    add(r, 0x04, 0x14, 500u * n, 4);  // WM1 volume, 10 L
    if (n == 10 || n == 13) return r;
    add(r, 0x04, 0x15, 70u * n, 4);   // WM2 volume, 100 L
    return r;
}

Bytes tariffFrame() {
    Bytes r;
    addFabricationNumber(r);
    add(r, 0x04, 0x06, 5000, 4);   // tariff 1 energy, kWh
    add(r, 0x04, 0x13, 60000, 4);  // tariff 1 volume, L
    add(r, 0x04, 0x06, 2500, 4);   // tariff 2 energy, kWh
    add(r, 0x04, 0x13, 30000, 4);  // tariff 2 volume, L
    add(r, 0x34, 0x06, 77, 4);     // energy in error state
    return r;
}

Bytes peaksFrame() {
    Bytes r;
    addFabricationNumber(r);
    add(r, 0x14, 0x2B, 45000, 4);  // maximum power, W
    addDateTime(r, 0x04, 3, 14, 15);
    add(r, 0x14, 0x3B, 2200, 4);   // maximum flow, L/h
    addDateTime(r, 0x04, 4, 8, 45);
    return r;
}

Bytes bonusFrame() {
    Bytes r;
    addFabricationNumber(r);
    add(r, 0x04, 0x06, 900, 4);   // bonus energy, kWh
    add(r, 0x04, 0x13, 4500, 4);  // bonus volume, L
    add(r, 0x04, 0x22, 150, 4);   // hours
    return r;
}

Bytes kt20Frame() {
    Bytes r;
    addFabricationNumber(r);
    add(r, 0x04, 0x06, 12345, 4);
    add(r, 0x04, 0x13, 123456, 4);
    add(r, 0x04, 0x3B, 1500, 4);
    add(r, 0x02, 0x5B, 70, 2);
    add(r, 0x02, 0x5F, 40, 2);
    add(r, 0x04, 0x2B, 25000, 4);
    addDateTime(r, 0x04, 12, 10, 30);
    addErrorWord(r, kKt20FrameAlarmCode);
    return r;
}

}  // namespace

std::map<uint8_t, Bytes> productTelegrams() {
    std::map<uint8_t, Bytes> telegrams = errorLogTelegrams();
    telegrams[0] = defaultFrame();
    telegrams[1] = timeInErrorFrame();
    for (uint8_t frame = kFdrFirst; frame <= kFdrLast; ++frame) telegrams[frame] = frame == 13 ? Bytes{} : fdrFrame(frame);
    telegrams[15] = tariffFrame();
    telegrams[16] = peaksFrame();
    telegrams[17] = bonusFrame();
    telegrams[18] = kt20Frame();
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
    const std::vector<Bytes> records = {
        bcd(0x0C, 0x78, "12345678"), bcd(0x0C, 0x03, q.energy), bcd(0x0C, 0x13, q.volume),
        bcd(0x0B, 0x2D, q.power),    bcd(0x0B, 0x3B, q.flow),   bcd(0x0A, 0x5A, q.inlet),
        bcd(0x0A, 0x5E, q.outlet),   bcd(0x0B, 0x61, q.difference), fromHex("046D1E0E2F16"),
        bcd(0x4C, 0x03, "00100000"), bcd(0x4C, 0x13, "00004000"), fromHex("426C1F13"),
        fromHex("02FD170000")};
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
