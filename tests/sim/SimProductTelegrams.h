#pragma once
// The telegrams a simulated heat meter answers by application-reset sub-code
// 0 to 23, as the tests of the meter tools share them:
//   0  default frame: 14 records (fabrication number, energy, volume, flow,
//      power, temperatures, date and time, operating hours, due-date energy
//      and date, maximum power), the last the error word 02 FD 17 = 0x0003;
//   1  time in error: fabrication number and the hours, energy and volume in
//      error;
//   2 to 14  FDR #1 to #13: record 0 the date and time, then energy, volume,
//      flow, power, temperatures, hours, error word and the water-meter
//      volumes WM1 and WM2: 12 records; FDR #10 and #13 (frames 11 and 14)
//      without WM2: 11 records; FDR #11 (frame 12) shorter, 3 records;
//      FDR #12 (frame 13) empty;
//   15 tariff frame, its last record the energy in error state (function
//      field 3: DIF 34), the only such record;
//   16 peaks and 17 bonus frames;
//   18 KT20-layout frame: 9 records, the last the alarm code 02 FD 17 = 0x0082;
//   19 empty frame;
//   20 to 23 the error log (SimErrorLog.h).
// Values grow with the frame number, so that frames tell apart.
#include <cstdint>
#include <map>
#include <string>

#include "tests/sim/SimFrame.h"
#include "tests/sim/SimProductMeter.h"

namespace sim {

constexpr uint16_t kDefaultFrameErrorWord = 0x0003;
constexpr uint16_t kKt20FrameAlarmCode = 0x0082;

std::map<uint8_t, Bytes> productTelegrams();

// The layouts of those frames, for a product that fills them with its own
// values: fabrication numbers as 8 BCD digits, dates as type F bytes.
Bytes timeInErrorTelegram(uint32_t fabricationNumber, uint32_t hours, uint32_t energyKwh, uint32_t volumeLitres);
struct FdrValues {
    Bytes dateTime;
    uint32_t energy = 0;  // kWh
    uint32_t volume = 0;  // L
    uint32_t flow = 0;    // L/h
    uint32_t power = 0;   // W
    uint16_t inlet = 0;   // °C
    uint16_t outlet = 0;
    uint16_t difference = 0;  // 10 mK
    uint32_t hours = 0;
    uint16_t errorWord = 0;
    uint32_t wm1 = 0;  // 10 L
    uint32_t wm2 = 0;  // 100 L
};
// 12 records, 11 without WM2, or 3: the date, energy and volume.
Bytes fdrTelegram(const FdrValues& values, size_t count = 12);
struct TariffValues {
    uint32_t energy1, volume1, energy2, volume2;  // kWh and L of each threshold
    uint32_t errorEnergy;                         // kWh counted in error state
};
Bytes tariffTelegram(uint32_t fabricationNumber, const TariffValues& values);
// Maximum power in W and flow in L/h, each with its date.
Bytes peaksTelegram(uint32_t fabricationNumber, uint32_t power, const Bytes& powerDate, uint32_t flow,
                    const Bytes& flowDate);
Bytes bonusTelegram(uint32_t fabricationNumber, uint32_t energyKwh, uint32_t volumeLitres, uint32_t hours);
struct Kt20Values {
    uint32_t fabricationNumber;
    uint32_t energy, volume, flow;  // kWh, L, L/h
    uint16_t inlet, outlet;         // °C
    uint32_t power;                 // W
    Bytes dateTime;
    uint16_t alarmCode;
};
Bytes kt20Telegram(const Kt20Values& values);

// The main quantities of a heat meter's default answer, as BCD digits.
struct MainQuantities {
    std::string energy = "00123456";  // 8 digits, Wh (VIF 03)
    std::string volume = "00004567";  // 8 digits, L
    std::string power = "000250";     // 6 digits, 100 W
    std::string flow = "001500";      // 6 digits, L/h
    std::string inlet = "0705";       // 4 digits, 100 m°C
    std::string outlet = "0402";
    std::string difference = "003030";  // 6 digits, 10 mK
    std::string fabricationNumber = "12345678";
    Bytes dateTime = fromHex("1E0E2F16");     // type F
    std::string dueEnergy = "00100000";       // storage 1, 8 digits each
    std::string dueVolume = "00004000";
    Bytes dueDate = fromHex("1F13");          // type G
    uint16_t errorWord = 0;
};
// A heat meter's default answer in its standard layout: the fabrication
// number, the seven quantities, date and time, energy and volume of storage
// 1, the due date and the error flags: 13 records, or the first `count`.
Bytes mainQuantitiesTelegram(const MainQuantities& quantities, size_t count = 13);
// The configuration answering the telegrams above, frame 0 also to a
// REQ_UD2 before any application reset.
ProductMeterConfig withProductTelegrams(ProductMeterConfig config);

}  // namespace sim
