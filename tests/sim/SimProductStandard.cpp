// The standard M-Bus side of a simulated product: its identity, its clock and
// what the standard writes change in its memory.
#include <chrono>
#include <cstdio>

#include "platform/Clock.h"
#include "tests/sim/SimProductMeter.h"

namespace sim {

namespace {

constexpr uint8_t kDataSend = 0x51;
constexpr uint8_t kWriteRam = 0xA3;
constexpr uint8_t kWriteEeprom = 0xA4;
constexpr uint8_t kProductAdvanced = 2;
constexpr uint8_t kProductKt310 = 6;
constexpr size_t kLineBytes = 16;
constexpr uint8_t kProductionState = 2;  // State_current of a flow meter that can be configured

// The settable baud-rate code of each switch frame; 600 and 4800 have none.
struct SwitchCode {
    uint8_t ci;
    uint8_t code;
};
constexpr SwitchCode kSwitchCodes[] = {{0xB8, 3}, {0xBA, 2}, {0xBB, 1}, {0xBD, 0}};

// Splits the value into four bytes, least significant first: 0x12345678 gives 78 56 34 12.
Bytes bcdBytes(uint32_t bcd) { return {uint8_t(bcd), uint8_t(bcd >> 8), uint8_t(bcd >> 16), uint8_t(bcd >> 24)}; }

}  // namespace

// Packs minute, hour, then the day with the low three bits of the years after 2000 in bits 5 to 7,
// and the month with the next year bits in bits 4 to 7. For 12 December 2026 at 10:30, y is 26, so
// byte 2 is 0x40 | 12 = 0x4C and byte 3 is 0x30 | 12 = 0x3C.
Bytes typeFDate(int year, unsigned month, unsigned day, unsigned hour, unsigned minute) {
    const unsigned y = unsigned(year - 2000);
    return {uint8_t(minute), uint8_t(hour), uint8_t(day | ((y << 5) & 0xFF)), uint8_t(month | (((y >> 3) << 4) & 0xFF))};
}

// Gives minutes since 1970-01-01 and no value for bytes not four long, a date that does not exist,
// an hour over 23 or a minute over 59; the masks drop bits outside the fields.
std::optional<int64_t> typeFMinutes(const Bytes& f) {
    using namespace std::chrono;
    if (f.size() != 4) return std::nullopt;
    // Three low year bits come from byte 2 and four high ones from byte 3: for 4C 3C that is 2 |
    // 24 = 26.
    const int yearsAfter2000 = (f[2] >> 5) | ((f[3] >> 1) & 0x78);
    const year_month_day date{year{2000 + yearsAfter2000}, month{unsigned(f[3] & 0x0F)}, day{unsigned(f[2] & 0x1F)}};
    const unsigned hour = f[1] & 0x1F;
    const unsigned minute = f[0] & 0x3F;
    if (!date.ok() || hour > 23 || minute > 59) return std::nullopt;
    return (duration_cast<minutes>(sys_days{date}.time_since_epoch()) + hours{hour} + minutes{minute}).count();
}

Bytes typeFAt(int64_t epochMinutes) {
    using namespace std::chrono;
    const sys_time<minutes> at{minutes{epochMinutes}};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss clock{at - day};
    return typeFDate(int(date.year()), unsigned(date.month()), unsigned(date.day()), unsigned(clock.hours().count()),
                     unsigned(clock.minutes().count()));
}

// The text is read as hex, so the number's hex digits spell it: type 3 with versions 0x10 and 0x18
// prints 73101801 and gives 0x73101801. The type keeps only its last decimal digit.
uint32_t sampleSerialNumber(const ProductMeterConfig& config) {
    // "7", the type, both versions as their two digits each, "01".
    char digits[9];
    std::snprintf(digits, sizeof digits, "7%01X%02X%02X01", config.productType % 10, config.metrologicalVersion,
                  config.applicativeVersion);
    return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
}

uint32_t SimProductMeter::fabricationNumber() const { return config_.serialNumber.value_or(config_.fabricationNumber); }

uint32_t SimProductMeter::identification() const { return config_.serialNumber.value_or(config_.identification); }

// The serial goes in as eight hex characters for the manufacturer number and as four bytes least
// significant first for the customer number and both areas' serial numbers; the status and state
// follow only for a product that maps defaults and has a RAM grid.
void SimProductMeter::applyIdentity() {
    if (config_.serialNumber) {
        const uint32_t serial = *config_.serialNumber;
        char text[9];
        std::snprintf(text, sizeof text, "%08X", serial);
        setVariable("Mbus_ManufacturerNb", Bytes(text, text + 8));
        setVariable("Mbus_CustomerNumber", bcdBytes(serial));
        for (const char* key : {"MANUFACTURING", "SA_DEVICESPECIFIC"}) setAreaVariable(key, "SerialNumber", bcdBytes(serial));
    }
    if (!config_.mapDefaults || !ramGrid()) return;
    setVariable("STD_Status", Bytes{0, 0});
    setVariable("State_current", Bytes{kProductionState});
}

void SimProductMeter::afterStandardFrame(const Frame& frame) {
    const Bytes& d = frame.data;
    // The first two data bytes, most significant first, pick the record, and each check below also
    // needs the exact length: 51 with data 01 7A 05 sets primary address 5.
    const uint16_t field = d.size() >= 2 ? static_cast<uint16_t>(d[0] << 8 | d[1]) : 0;
    if (frame.ci == kDataSend && field == 0x017A && d.size() == 3) setVariable("Mbus_PrimaryAddr", Bytes{d[2]});
    if (frame.ci == kDataSend && field == 0x0C79 && d.size() == 6)
        setVariable("Mbus_CustomerNumber", Bytes(d.begin() + 2, d.end()));
    if (frame.ci == kDataSend && field == 0x0779 && d.size() == 10)
        setVariable("Mbus_CustomerNumber", Bytes(d.begin() + 2, d.begin() + 6));
    if (frame.ci == kDataSend && field == 0x046D && d.size() == 6) setClock(Bytes(d.begin() + 2, d.end()));
    // Only a switch frame with no data sets a rate; types 2 and 6 keep it in Mbus_Baudrate_1.
    for (const SwitchCode& rate : kSwitchCodes) {
        if (frame.ci != rate.ci || !d.empty()) continue;
        const bool twoRates = config_.productType == kProductAdvanced || config_.productType == kProductKt310;
        setVariable(twoRates ? "Mbus_Baudrate_1" : "Mbus_Baudrate", Bytes{rate.code});
    }
    // A memory write over the clock's variable sets the clock.
    if ((frame.ci != kWriteRam && frame.ci != kWriteEeprom) || d.size() < 3) return;
    const bool eeprom = frame.ci == kWriteEeprom;
    const std::optional<size_t> clock =
        eeprom ? eepromVariable("Calendar_DateAndTime") : ramVariable("Calendar_DateAndTime");
    if (!clock) return;
    // Low byte first; a line-addressed EEPROM counts in 16-byte lines, so 10 00 there means
    // address 256.
    const size_t address = size_t(d[1] | d[2] << 8) * (eeprom && lineAddressed() ? kLineBytes : 1);
    // The write covers address to address + d[0] - 1: with the clock at 260, a 4-byte write at 256
    // ends at 259 and leaves it alone.
    if (*clock + 4 <= address || *clock >= address + d[0]) return;
    // All four bytes are read back, so a write over part of the clock joins the bytes it left.
    setClock(eeprom ? memory_->eeprom(*clock, 4) : memory_->ram(*clock, 4));
}

// Bytes that do not parse leave no minutes, and tickClock then does nothing until a valid set.
void SimProductMeter::setClock(const Bytes& typeF) {
    {
        std::lock_guard lock(mutex_);
        clockMinutes_ = typeFMinutes(typeF);
        clockSetAt_ = platform::steadyNow();
        clockShown_ = typeF;
    }
    setVariable("Calendar_DateAndTime", typeF);
}

// The clock moves on by whole minutes of steady time since setClock: set at 10:30, it shows 10:31
// after 60 seconds, and the variable is written only when the minute changes.
void SimProductMeter::tickClock() {
    Bytes now;
    {
        std::lock_guard lock(mutex_);
        if (!clockMinutes_) return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::minutes>(platform::steadyNow() - clockSetAt_);
        now = typeFAt(*clockMinutes_ + elapsed.count());
        if (now == clockShown_) return;
        clockShown_ = now;
    }
    setVariable("Calendar_DateAndTime", now);
}

}  // namespace sim
