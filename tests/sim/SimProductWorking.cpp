// The working side of a simulated product: it measures while it is read, its
// answers are built from its memory, it keeps an error log, FDR readings and a
// data log, and the maker's settings and resets change its memory.
//
// The measures follow a daily cycle around 0.36 m3/h, 70 °C inlet and 55 °C
// outlet, with a small step at every reading so that readings tell apart; the
// power is flow × temperature difference × the water's heat capacity (about
// 6.3 kW), energy and volume count the integrals of power and flow. A
// measurement is taken at every REQ_UD2 answered and goes into memory (Variable
// counters, Momentary values, tariff indexes over their thresholds, peaks).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "platform/Clock.h"
#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimErrorLog.h"
#include "tests/sim/SimProductMeter.h"
#include "tests/sim/SimProductTelegrams.h"

namespace sim {

namespace {

constexpr uint8_t kApplicationReset = 0x50;
constexpr uint8_t kDefaultFrame = 0;
constexpr uint8_t kTimeInErrorFrame = 1;
constexpr uint8_t kFdrFirst = 2;
constexpr uint8_t kFdrLast = 14;
constexpr uint8_t kTariffFrame = 15;
constexpr uint8_t kPeaksFrame = 16;
constexpr uint8_t kBonusFrame = 17;
constexpr uint8_t kKt20Frame = 18;
constexpr uint8_t kProductKt310 = 6;

// Maker commands behind 51 0F, and the reset bits of command 07.
constexpr uint8_t kPeakIntegTime = 0x02;
constexpr uint8_t kTariffThresholds = 0x03;
constexpr uint8_t kPhoneNumberStart = 0x05;
constexpr uint8_t kPhoneNumberEnd = 0x06;
constexpr uint8_t kResetValues = 0x07;
constexpr uint8_t kDatalogConfig = 0x08;
constexpr uint8_t kAlertNumber = 0x0B;
constexpr uint8_t kComIoConfig = 0x0C;
constexpr uint8_t kResetFdr = 0x01;
constexpr uint8_t kResetPeaks = 0x02;
constexpr uint8_t kResetErrorLog = 0x04;
constexpr uint8_t kResetTimeInAlarm = 0x08;
constexpr uint8_t kResetTariff = 0x10;
constexpr uint8_t kResetBonus = 0x20;
constexpr uint8_t kResetDatalog = 0x40;
constexpr uint16_t kResetAllIndexes = 0x0100;  // command word
constexpr uint8_t kTariffInlet = 1;  // threshold types
constexpr uint8_t kTariffPower = 5;

// The call-back number has 25 characters, sent as 13 and then 12; country codes from 24 up are
// refused.
constexpr size_t kPhoneDigits = 25;
constexpr size_t kPhoneFirstPart = 13;
constexpr int kCountries = 24;

// Without a clock start the product starts on 12 December 2026 at 10:00.
constexpr int64_t kDefaultStartMinutes = 29'905'920;
// Counter values at the start, to which measuresAt adds the integrals; operating hours go on from
// 26,280.
constexpr double kStartEnergyWh = 67'890'123;
constexpr double kStartVolumeL = 3'456'789;
constexpr double kStartOperatingHours = 26'280;

// The log at start: a week of 15-minute records of power, flow, both
// temperatures, energy and volume.
constexpr uint16_t kDatalogPeriod = 15;
// 672 records: seven days of 96 quarter hours.
constexpr uint16_t kDatalogWeek = 7 * 24 * 60 / kDatalogPeriod;
// Bits 0, 1, 2, 3, 5 and 7 pick power, flow, both temperatures and the energy and volume counters
// from the values in writeDatalog, filling its six slots.
constexpr uint32_t kDatalogStartSelection = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3) | (1 << 5) | (1 << 7);
constexpr int kDatalogSlots = 6;

// The water's heat capacity by volume, kWh/(m3·K) (1 kcal per litre and kelvin).
constexpr double kWaterHeatCapacity = 1.163;

// A quantity's daily cycle: mean + swing · sin(ω·t + phase), t in minutes.
struct Cycle {
    double mean, swing, phase;
};
// One full turn of the sine for each day of 1440 minutes.
constexpr double kOmega = 2 * std::numbers::pi / (24 * 60);
constexpr Cycle kFlowCycle{0.36, 0.1, 0};   // m3/h
constexpr Cycle kInletCycle{70, 2.5, 0.5};  // °C
constexpr Cycle kOutletCycle{55, 1.5, 0};

double valueAt(const Cycle& c, double minutes) { return c.mean + c.swing * std::sin(kOmega * minutes + c.phase); }

// The integral of a(t)·b(t) over t from 0 to `minutes`.
double productIntegral(const Cycle& a, const Cycle& b, double minutes) {
    const double t = minutes;
    // The integral of sin(ωs + phase) for s from 0 to t.
    const auto sinIntegral = [t](double phase) { return (std::cos(phase) - std::cos(kOmega * t + phase)) / kOmega; };
    // sin x · sin y = (cos(x − y) − cos(x + y)) / 2
    const double sum = a.phase + b.phase;
    // cos(pa − pb) is constant and integrates to itself times t; the cos(2ωt + sum) term
    // integrates to the difference of sines over 2ω.
    const double swings =
        (std::cos(a.phase - b.phase) * t - (std::sin(2 * kOmega * t + sum) - std::sin(sum)) / (2 * kOmega)) / 2;
    return a.mean * b.mean * t + a.mean * b.swing * sinIntegral(b.phase) + b.mean * a.swing * sinIntegral(a.phase) +
           a.swing * b.swing * swings;
}

struct Measures {
    float powerKw, flowM3h, inlet, outlet;
    double energyWh, volumeL;
};

// The measures `minutes` after the start; `step` moves the momentary values a
// little, so that readings tell apart. The power is the heat the flow carries
// over the temperature difference; energy and volume are the integrals of
// power and flow over time (without the steps).
Measures measuresAt(double minutes, int64_t step) {
    // (step × factor) mod 5 minus 2, in hundredths: -0.02 to +0.02 for a step of 0 or more; step 1
    // with factor 3 gives +0.01 and step 0 gives -0.02.
    const auto wobble = [step](int factor) { return static_cast<double>((step * factor) % 5 - 2) / 100; };
    // At the resolution the product measures with: 1 W, 1 L/h, 0.01 °C.
    const auto resolution = [](double value, double step) { return std::round(value / step) * step; };
    // The flow's wobble is a tenth of the others, at most 0.002 m3/h, and the flow is rounded to
    // 0.001 m3/h.
    const double flow = resolution(valueAt(kFlowCycle, minutes) + wobble(3) / 10, 0.001);
    const double inlet = resolution(valueAt(kInletCycle, minutes) + wobble(3), 0.01);
    const double outlet = resolution(valueAt(kOutletCycle, minutes) + wobble(2), 0.01);
    // Heat in m3/h·K·minutes comes from the smooth cycles, so the wobble never enters the
    // counters.
    const double heat =
        productIntegral(kFlowCycle, kInletCycle, minutes) - productIntegral(kFlowCycle, kOutletCycle, minutes);
    const double flowIntegral = productIntegral(kFlowCycle, Cycle{1, 0, 0}, minutes);
    // m3/h times minutes: 1000/60 Wh per kW and minute, as many litres per m3/h and minute.
    return {float(resolution(kWaterHeatCapacity * flow * (inlet - outlet), 0.001)),
            float(flow),
            float(inlet),
            float(outlet),
            kStartEnergyWh + kWaterHeatCapacity * heat * 1000 / 60,
            kStartVolumeL + flowIntegral * 1000 / 60};
}

// Counters count whole units; momentary values are rounded to the nearest.
uint64_t whole(double value) { return value <= 0 ? 0 : static_cast<uint64_t>(value); }
uint64_t nearest(double value) { return whole(std::round(value)); }

// Pads with zeros or keeps the last `count` digits: digits(42, 4) is 0042 and digits(1234567, 4)
// is 4567.
std::string digits(uint64_t value, size_t count) {
    std::string text = std::to_string(value);
    if (text.size() > count) return text.substr(text.size() - count);
    return std::string(count - text.size(), '0') + text;
}

// The number of BCD bytes, most significant first.
uint64_t bcdValue(const Bytes& bytes) {
    uint64_t value = 0;
    // {0x12, 0x34} gives 1234.
    for (uint8_t byte : bytes) value = value * 100 + (byte >> 4) * 10 + (byte & 0x0F);
    return value;
}

// The first byte, 0 for a variable the memory does not have.
uint8_t firstByte(const Bytes& bytes) { return bytes.empty() ? 0 : bytes[0]; }

// Anything not four bytes long, such as a variable the memory lacks, reads as 0.
float asFloat(const Bytes& bytes) {
    float value = 0;
    if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// Needs from + count within the bytes; the callers check lengths first.
Bytes slice(const Bytes& bytes, size_t from, size_t count) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

uint32_t littleEndian(const Bytes& bytes) {
    uint32_t value = 0;
    // From the last byte down: {0x10, 0x27} gives 0x2710, 10000; beyond four bytes the highest
    // ones shift out.
    for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

Bytes littleEndianBytes(uint32_t value, int size) {
    Bytes bytes;
    putLittleEndian(bytes, value, size);
    return bytes;
}

// Minutes since the epoch of the first of the month `back` months before that of `minutes`.
int64_t monthStart(int64_t minutes, int back) {
    using namespace std::chrono;
    const year_month_day date{floor<days>(sys_time<std::chrono::minutes>{std::chrono::minutes{minutes}})};
    const year_month first = year_month{date.year(), date.month()} - months{back};
    return duration_cast<std::chrono::minutes>(sys_days{first / 1}.time_since_epoch()).count();
}

}  // namespace

// The sample product turned to work: it maps defaults, takes a serial number derived from its type
// and versions, and starts its clock from clockStart.
ProductMeterConfig workingSampleProduct(const std::string& folder, const std::string& stem, const Bytes& clockStart) {
    ProductMeterConfig config = sampleProduct(folder, stem);
    config.mapDefaults = true;
    config.working = true;
    config.serialNumber = sampleSerialNumber(config);
    config.clockStart = clockStart;
    return config;
}

// Four-byte variables hold their BCD least significant byte first and are turned round for
// bcdValue; other sizes are read as stored, and a missing variable as 0.
uint64_t SimProductMeter::bcdVariable(const std::string& name) const {
    Bytes bytes = variableBytes(name);
    if (bytes.size() == 4) std::reverse(bytes.begin(), bytes.end());
    return bcdValue(bytes);
}

// Writes as many digits as the variable has nibbles, dropping higher ones, and skips a variable
// the memory lacks: 12345678 into four bytes becomes 78 56 34 12.
void SimProductMeter::setBcdVariable(const std::string& name, uint64_t value) {
    const size_t size = variableBytes(name).size();
    if (size == 0) return;
    Bytes bytes = fromHex(digits(value, 2 * size));
    if (bytes.size() == 4) std::reverse(bytes.begin(), bytes.end());
    setVariable(name, bytes);
}

void SimProductMeter::startWorking() {
    // The clock's minutes if a clock was set, otherwise the default start.
    const int64_t start = clockMinutes_.value_or(kDefaultStartMinutes);
    {
        std::lock_guard lock(mutex_);
        workingSince_ = platform::steadyNow();
        workingStartMinutes_ = start;
        // Dirty transducers beside a backflow, the backflow, an inlet sensor fault.
        errorLog_ = {{0x0100, 0x0110, 0, 0, 0, 0, 0}, {0x0010, 0x0010, 0, 0, 0, 0, 0}, {0x0001, 0x0001, 0, 0, 0, 0, 0}};
    }
    // The log's entries, newest first: a day, two days and five days ago.
    const int daysAgo[] = {1, 2, 5};
    for (size_t i = 0; i < std::size(daysAgo); ++i) {
        // Each entry steps back 95 more minutes: a day and 95 minutes, two days and 190 minutes,
        // five days and 285 minutes before start.
        const Bytes at = typeFAt(start - daysAgo[i] * 24 * 60 - 95 * int64_t(i + 1));
        std::lock_guard lock(mutex_);
        ErrorLogEntry& entry = errorLog_[i];
        // The fields come out of the type F bytes the way typeFMinutes reads them.
        entry.minute = at[0] & 0x3F;
        entry.hour = at[1] & 0x1F;
        entry.day = at[2] & 0x1F;
        entry.month = at[3] & 0x0F;
        entry.year = 2000 + ((at[2] >> 5) | ((at[3] >> 1) & 0x78));
    }
    // Error_MetroTime is read as the hours in error by the time-in-error and tariff frames: 12
    // hours give 72 kWh and 4320 L there.
    setVariable("Error_MetroTime", littleEndianBytes(12, 3));
    setVariable("Error_OverflowTime", littleEndianBytes(3, 3));
    setVariable("Error_PowerFailedTime", littleEndianBytes(27, 3));
    setVariable("Error_TamperTime", littleEndianBytes(1, 3));
    setVariable("Bonus_Instant", floatBytes(1.25f));
    setVariable("Bonus_Cumulated", floatBytes(812.5f));
    // Tariff thresholds on power over 7 kW and an inlet over 71 °C, with what they counted.
    setVariable("Tariff_ThresholdType1", {kTariffPower});
    setVariable("Tariff_ThresholdValue1", floatBytes(7.0f));
    setVariable("Tariff_ThresholdType2", {kTariffInlet});
    setVariable("Tariff_ThresholdValue2", floatBytes(71.0f));
    setBcdVariable("Tariff_ThresholdEnergyIndex1", 12'345'678);
    setBcdVariable("Tariff_ThresholdVolumeIndex1", 45'678'000);
    setVariable("Tariff_TimeOverThreshold1", littleEndianBytes(311, 4));
    setBcdVariable("Tariff_ThresholdEnergyIndex2", 5'678'000);
    setBcdVariable("Tariff_ThresholdVolumeIndex2", 12'345'000);
    setVariable("Tariff_TimeOverThreshold2", littleEndianBytes(128, 4));
    // The peaks of the day before.
    const Measures peak = measuresAt(-18 * 60, 0);
    setVariable("Peak_AvgePower", floatBytes(peak.powerKw + 0.25f));
    setVariable("Peak_DatePower", typeFAt(start - 18 * 60));
    setVariable("Peak_AvgeFlow", floatBytes(peak.flowM3h + 0.05f));
    setVariable("Peak_DateFlow", typeFAt(start - 18 * 60 + 20));
    setVariable("Peak_AvgeTin", floatBytes(peak.inlet + 0.5f));
    setVariable("Peak_DateTin", typeFAt(start - 17 * 60));
    // Only a product whose EEPROM has a datalog gets a week's log.
    if (eepromVariable("Datalog_Number")) {
        setVariable("Datalog_Selection", littleEndianBytes(kDatalogStartSelection, 4));
        setVariable("Datalog_Period", littleEndianBytes(kDatalogPeriod, 2));
        setVariable("Datalog_Number", littleEndianBytes(kDatalogWeek, 2));
        setVariable("Datalog_Index", littleEndianBytes(kDatalogWeek, 2));
        writeDatalog();
    }
    // One reading now, so memory holds measures before the first request.
    measure();
}

// Each call is one reading: readings_ gives its step, and the minutes and counters kept under the
// lock give the next call its differences.
void SimProductMeter::measure() {
    double minutes = 0;
    Measures now{};
    double previousEnergy = 0;
    double previousVolume = 0;
    double elapsed = 0;
    {
        std::lock_guard lock(mutex_);
        minutes = std::chrono::duration<double, std::ratio<60>>(platform::steadyNow() - workingSince_).count();
        now = measuresAt(minutes, readings_++);
        // The offsets left by an index reset make the counters start over from it.
        now.energyWh -= energyZeroWh_;
        now.volumeL -= volumeZeroL_;
        // The first reading after start or after a reset has no interval and takes itself as
        // previous, so the tariffs count nothing.
        elapsed = readings_ > 1 ? minutes - lastMinutes_ : 0;
        previousEnergy = readings_ > 1 ? lastEnergyWh_ : now.energyWh;
        previousVolume = readings_ > 1 ? lastVolumeL_ : now.volumeL;
        lastMinutes_ = minutes;
        lastEnergyWh_ = now.energyWh;
        lastVolumeL_ = now.volumeL;
    }
    // Energy in 0.1 Wh, volume in mL, counted by the Wh and the litre.
    setBcdVariable("Energy_Index", whole(now.energyWh) * 10);
    setBcdVariable("Volume_Index", whole(now.volumeL) * 1000);
    setVariable("Temp_Tin", floatBytes(now.inlet));
    setVariable("Temp_Tout", floatBytes(now.outlet));
    setVariable("Temp_dT", floatBytes(now.inlet - now.outlet));
    setVariable("Flow_Instant", floatBytes(now.flowM3h));
    setVariable("Power_Instant", floatBytes(now.powerKw));
    // Each active tariff threshold counts what passed while its quantity was over it.
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        const Bytes type = variableBytes("Tariff_ThresholdType" + n);
        const float threshold = asFloat(variableBytes("Tariff_ThresholdValue" + n));
        // Indexed by threshold type: 1 inlet, 2 outlet, 3 their difference, 4 flow, 5 power; type
        // 0, 6 or more, or a missing type is inactive.
        const float quantities[] = {0, now.inlet, now.outlet, now.inlet - now.outlet, now.flowM3h, now.powerKw};
        // Only a quantity strictly over its threshold counts: with type 5 at 7.0 kW, a reading of
        // 6.28 kW adds nothing.
        if (type.empty() || type[0] == 0 || type[0] >= std::size(quantities) || quantities[type[0]] <= threshold)
            continue;
        // Adds the energy since the previous reading in 0.1 Wh and the volume in mL, the units of
        // the main indexes.
        setBcdVariable("Tariff_ThresholdEnergyIndex" + n, bcdVariable("Tariff_ThresholdEnergyIndex" + n) +
                                                               whole((now.energyWh - previousEnergy) * 10));
        setBcdVariable("Tariff_ThresholdVolumeIndex" + n, bcdVariable("Tariff_ThresholdVolumeIndex" + n) +
                                                               whole((now.volumeL - previousVolume) * 1000));
        double hours = 0;
        {
            std::lock_guard lock(mutex_);
            // Minutes add up as doubles and are written as whole hours, so 90 minutes show 1.
            minutesOverThreshold_[size_t(i - 1)] += elapsed;
            hours = minutesOverThreshold_[size_t(i - 1)] / 60;
        }
        setVariable("Tariff_TimeOverThreshold" + n, littleEndianBytes(static_cast<uint32_t>(hours), 4));
    }
    // New peaks take the clock's date.
    const Bytes date = variableBytes("Calendar_DateAndTime");
    const struct {
        const char* value;
        const char* date;
        float current;
    } peaks[] = {{"Peak_AvgePower", "Peak_DatePower", now.powerKw},
                 {"Peak_AvgeFlow", "Peak_DateFlow", now.flowM3h},
                 {"Peak_AvgeTin", "Peak_DateTin", now.inlet}};
    for (const auto& peak : peaks) {
        // Only a higher reading replaces a peak; a reset or missing peak reads 0, so the next
        // positive reading takes it.
        if (peak.current <= asFloat(variableBytes(peak.value))) continue;
        setVariable(peak.value, floatBytes(peak.current));
        setVariable(peak.date, date);
    }
}

// Writes the whole log anew from the model: count records, period minutes apart, ending at the
// working start rounded down to the period.
void SimProductMeter::writeDatalog() {
    const uint32_t selection = littleEndian(variableBytes("Datalog_Selection"));
    // A period of 0 becomes 1, and the count stays within kDatalogRecords.
    const uint32_t period = std::max<uint32_t>(1, littleEndian(variableBytes("Datalog_Period")));
    const uint32_t count = std::min<uint32_t>(littleEndian(variableBytes("Datalog_Number")), kDatalogRecords);
    const int64_t start = [this] {
        std::lock_guard lock(mutex_);
        return workingStartMinutes_;
    }();
    const int64_t last = start / period * period;
    const uint8_t energyUnit = firstByte(variableBytes("Energy_DisplayUnit"));
    // Wh to the display unit times 10 to the power of the decimals: unit 0 divides by 1e3, 1 by
    // 1e6, any other by 1e6 / 3.6; unit 0 with 2 decimals turns 67,890,123 Wh into 6,789,012.
    const double energyScale = std::pow(10.0, firstByte(variableBytes("Energy_DisplayDecimNb"))) /
                               (energyUnit == 0 ? 1e3 : energyUnit == 1 ? 1e6 : 1e6 / 3.6);
    // Litres to m3, times 10 to the power of the decimals.
    const double volumeScale = std::pow(10.0, firstByte(variableBytes("Volume_DisplayDecimNb"))) / 1e3;
    for (uint32_t k = 0; k < count; ++k) {
        // Record k sits count − 1 − k periods before the last, so record 0 is the oldest and the
        // last one written is the newest.
        const int64_t at = last - int64_t(count - 1 - k) * period;
        // Minutes relative to start, negative for records before it, with k as the step.
        const Measures m = measuresAt(double(at - start), k);
        const auto counter = [](double value) { return datalogCounter(digits(whole(value), 8)); };
        const Bytes date = typeFAt(at);
        // The value of each selection bit, in the order of the bits.
        const Bytes values[] = {datalogFloat(m.powerKw), datalogFloat(m.flowM3h), datalogFloat(m.inlet),
                                datalogFloat(m.outlet), datalogFloat(1.25f), counter(m.energyWh * energyScale),
                                counter(0), counter(m.volumeL * volumeScale), counter(150 + k * 3.0),
                                counter(80 + k * 2.0), datalogFloat(812.5f), counter(m.energyWh * energyScale / 4),
                                counter(m.volumeL * volumeScale / 4), datalogCount(k / 8), counter(0), counter(0),
                                datalogCount(0), datalogFloat(m.powerKw + 0.5f), date,
                                datalogFloat(m.flowM3h + 0.02f), date, datalogFloat(m.inlet + 0.3f), date};
        std::array<Bytes, kDatalogSlots> slots;
        // Unselected slots stay four zero bytes; set bits past the sixth are ignored.
        slots.fill(Bytes(4, 0));
        size_t slot = 0;
        for (size_t bit = 0; bit < std::size(values) && slot < slots.size(); ++bit)
            if ((selection >> bit) & 1) slots[slot++] = values[bit];
        // Now and then an inlet sensor fault or dirty transducers.
        const int16_t errorWord = k % 113 == 7 ? 0x0001 : k % 97 == 40 ? 0x0100 : 0;
        memory_->setEeprom(kDatalogAddress + k * kDatalogRecordBytes, datalogRecordOf(slots, errorWord));
    }
    // The reset date is the time of the newest record.
    setVariable("Datalog_ResetDate", typeFAt(last));
}

std::optional<Bytes> SimProductMeter::answerWorking(const Frame& frame) {
    // Frames for other addresses get no answer from here.
    if (!memory_->acceptsAddress(frame.a)) return std::nullopt;
    // An application reset with one byte only selects the frame for later REQ_UD2s and is not
    // answered here.
    if (frame.kind == Frame::Kind::Long && frame.ci == kApplicationReset && frame.data.size() == 1) {
        std::lock_guard lock(mutex_);
        workingFrame_ = frame.data[0];
        return std::nullopt;
    }
    // Only short frames with C 5B or 7B are answered; the clock tick and a new reading go into
    // memory first, so the answer carries them.
    if (frame.kind != Frame::Kind::Short || (frame.c != 0x5B && frame.c != 0x7B)) return std::nullopt;
    tickClock();
    measure();
    uint8_t selected = kDefaultFrame;
    {
        std::lock_guard lock(mutex_);
        selected = workingFrame_;
    }
    return memory_->userDataAnswer(workingTelegram(selected));
}

// Every value is read back out of memory, so settings, resets and the clock written by the master
// show in the answers.
Bytes SimProductMeter::workingTelegram(uint8_t frame) const {
    const uint32_t fabrication = fabricationNumber();
    // Without a valid clock variable the default start is used.
    const int64_t now = typeFMinutes(variableBytes("Calendar_DateAndTime")).value_or(kDefaultStartMinutes);
    const double energyWh = double(bcdVariable("Energy_Index")) / 10;
    const double volumeL = double(bcdVariable("Volume_Index")) / 1000;
    const float inlet = asFloat(variableBytes("Temp_Tin"));
    const float outlet = asFloat(variableBytes("Temp_Tout"));
    const float flow = asFloat(variableBytes("Flow_Instant"));
    const float power = asFloat(variableBytes("Power_Instant"));
    const uint32_t hoursInError = littleEndian(variableBytes("Error_MetroTime"));
    double minutes = 0;
    bool fdrEmpty = false;
    std::vector<ErrorLogEntry> errorLog;
    {
        std::lock_guard lock(mutex_);
        minutes = lastMinutes_;
        fdrEmpty = fdrEmpty_;
        errorLog = errorLog_;
    }
    // 26,280 hours plus the minutes since start at the last reading.
    const uint32_t operatingHours = static_cast<uint32_t>(kStartOperatingHours + minutes / 60);
    // FDR #n: the reading at the start of the month n - 1 months back; a
    // product that counts no energy (the water meter) measures no heat either.
    const bool heat = !variableBytes("Energy_Index").empty();
    // FDR #n falls on the start of the month n − 1 months back; its counters are the memory index
    // now minus the model's value now plus the model's value then, so an index reset carries into
    // the history, and energy goes to kWh.
    const auto fdr = [&](int n) {
        const int64_t at = monthStart(now, n - 1);
        const double back = double(now - at);
        const Measures then = measuresAt(minutes - back, n);
        // The water meter keeps only flow and volume.
        const Measures m = heat ? then : Measures{0, then.flowM3h, 0, 0, 0, then.volumeL};
        const Measures current = measuresAt(minutes, 0);
        return FdrValues{typeFAt(at), uint32_t(whole((energyWh - current.energyWh + m.energyWh) / 1000)),
                         uint32_t(whole(volumeL - current.volumeL + m.volumeL)), uint32_t(nearest(m.flowM3h * 1000)),
                         uint32_t(nearest(m.powerKw * 1000)), uint16_t(nearest(m.inlet)), uint16_t(nearest(m.outlet)),
                         uint16_t(nearest((m.inlet - m.outlet) * 100)),
                         uint32_t(whole(operatingHours - back / 60)), 0, 0, 0};
    };
    if (frame == kDefaultFrame) {
        const uint8_t energyUnit = firstByte(variableBytes("Energy_DisplayUnit"));
        // Unit 1 divides by 1000, unit 2 multiplies by 3.6 / 1000, and other codes keep Wh.
        const double energy = energyUnit == 1 ? energyWh / 1000 : energyUnit == 2 ? energyWh * 3.6 / 1000 : energyWh;
        const bool cubicMetres = firstByte(variableBytes("Volume_DisplayDecimNb")) == 0;
        const FdrValues due = fdr(1);
        MainQuantities q;
        q.energy = digits(whole(energy), 8);
        q.volume = digits(whole(cubicMetres ? volumeL / 1000 : volumeL), 8);
        // Power in kW times 10, flow times 1000, temperatures times 10 and the difference times
        // 100 give the digit units of MainQuantities.
        q.power = digits(nearest(power * 10), 6);
        q.flow = digits(nearest(flow * 1000), 6);
        q.inlet = digits(nearest(inlet * 10), 4);
        q.outlet = digits(nearest(outlet * 10), 4);
        q.difference = digits(nearest((inlet - outlet) * 100), 6);
        char fabricationDigits[9];
        // Hex printing turns the BCD number into its digits: 0x73101801 prints 73101801.
        std::snprintf(fabricationDigits, sizeof fabricationDigits, "%08X", fabrication);
        q.fabricationNumber = fabricationDigits;
        q.dateTime = typeFAt(now);
        // Due energy goes back from kWh to Wh, and the due date is bytes 2 and 3 of the type F
        // time, which hold the day, month and year bits.
        q.dueEnergy = digits(uint64_t(due.energy) * 1000, 8);
        q.dueVolume = digits(due.volume, 8);
        q.dueDate = slice(due.dateTime, 2, 2);
        return mainQuantitiesTelegram(q);
    }
    if (frame == kKt20Frame)
        return kt20Telegram({fabrication, uint32_t(whole(energyWh / 1000)), uint32_t(whole(volumeL)),
                             uint32_t(nearest(flow * 1000)), uint16_t(nearest(inlet)), uint16_t(nearest(outlet)),
                             uint32_t(nearest(power * 1000)), typeFAt(now), 0});
    // Energy and volume in error follow from the hours: 6 kWh and 360 L per hour.
    if (frame == kTimeInErrorFrame) return timeInErrorTelegram(fabrication, hoursInError, hoursInError * 6, hoursInError * 360);
    // Frame 2 is FDR #1; after an FDR reset all thirteen frames are empty.
    if (frame >= kFdrFirst && frame <= kFdrLast) return fdrEmpty ? Bytes{} : fdrTelegram(fdr(frame - kFdrFirst + 1));
    // 0.1 Wh over 10000 gives kWh and mL over 1000 gives L: 12,345,678 gives 1234 kWh and
    // 45,678,000 gives 45,678 L.
    if (frame == kTariffFrame)
        return tariffTelegram(fabrication, {uint32_t(bcdVariable("Tariff_ThresholdEnergyIndex1") / 10000),
                                            uint32_t(bcdVariable("Tariff_ThresholdVolumeIndex1") / 1000),
                                            uint32_t(bcdVariable("Tariff_ThresholdEnergyIndex2") / 10000),
                                            uint32_t(bcdVariable("Tariff_ThresholdVolumeIndex2") / 1000),
                                            hoursInError * 6});
    // kW and m3/h times 1000 give W and L/h; the dates are the stored type F bytes.
    if (frame == kPeaksFrame)
        return peaksTelegram(fabrication, uint32_t(nearest(asFloat(variableBytes("Peak_AvgePower")) * 1000)),
                             variableBytes("Peak_DatePower"),
                             uint32_t(nearest(asFloat(variableBytes("Peak_AvgeFlow")) * 1000)),
                             variableBytes("Peak_DateFlow"));
    if (frame == kBonusFrame) {
        // 812.5 gives 812 kWh, 4062 L and 135 hours.
        const double bonus = asFloat(variableBytes("Bonus_Cumulated"));
        return bonusTelegram(fabrication, uint32_t(whole(bonus)), uint32_t(whole(bonus * 5)), uint32_t(whole(bonus / 6)));
    }
    if (frame >= kFirstErrorLogFrame && frame <= kLastErrorLogFrame)
        return errorLogTelegrams(errorLog, fabrication).at(frame);
    // Any other frame number answers with no records.
    return {};
}

// userData[1] is the maker command and the bytes after the first two are its data, so userData
// needs at least two bytes; a command whose data has the wrong length changes nothing.
void SimProductMeter::applySetting(const Bytes& userData) {
    const Bytes data(userData.begin() + 2, userData.end());
    // Three ASCII digits; a non-digit or a code from 24 up leaves the country as it is, and 012
    // sets 12.
    const auto setCountry = [this](const Bytes& text) {
        const std::string code(text.begin(), text.end());
        if (code.find_first_not_of("0123456789") != std::string::npos) return;
        if (const int country = std::stoi(code); country < kCountries) setVariable("Modem_Country_Code", {uint8_t(country)});
    };
    // Characters of the call-back number from `at` on.
    const auto setPhone = [this](size_t at, const Bytes& characters) {
        Bytes number = variableBytes("Modem_Telephone_Number");
        // Only a stored number of 25 characters is changed.
        if (number.size() != kPhoneDigits) return;
        std::copy(characters.begin(), characters.end(), number.begin() + static_cast<long>(at));
        setVariable("Modem_Telephone_Number", number);
    };
    switch (userData[1]) {
    case kPeakIntegTime:
        if (data.size() == 2) setVariable("Peak_IntegTime", data);
        break;
    case kTariffThresholds:
        // Two type bytes, then two four-byte float thresholds.
        if (data.size() != 10) break;
        setVariable("Tariff_ThresholdType1", {data[0]});
        setVariable("Tariff_ThresholdType2", {data[1]});
        setVariable("Tariff_ThresholdValue1", slice(data, 2, 4));
        setVariable("Tariff_ThresholdValue2", slice(data, 6, 4));
        break;
    case kPhoneNumberStart:
        // Country digits, then the first 13 characters; command 06 carries the other 12.
        if (data.size() != 3 + kPhoneFirstPart) break;
        setCountry(slice(data, 0, 3));
        setPhone(0, slice(data, 3, kPhoneFirstPart));
        break;
    case kPhoneNumberEnd:
        if (data.size() == kPhoneDigits - kPhoneFirstPart) setPhone(kPhoneFirstPart, data);
        break;
    case kResetValues:
        if (data.size() == 1) applyResets(data[0]);
        break;
    case kDatalogConfig:
        // Needs six bytes and a datalog; the log is rewritten for the new selection and period,
        // and its count stays as it was.
        if (data.size() != 6 || !eepromVariable("Datalog_Number")) break;
        setVariable("Datalog_Selection", slice(data, 0, 4));
        setVariable("Datalog_Period", slice(data, 4, 2));
        writeDatalog();
        break;
    case kAlertNumber:
        // Country digits, then all 25 characters of the alert number.
        if (data.size() != 3 + kPhoneDigits) break;
        setCountry(slice(data, 0, 3));
        setVariable("Alert_Telephone_Number", slice(data, 3, kPhoneDigits));
        break;
    case kComIoConfig:
        applyComIoConfig(data);
        break;
    default:
        break;
    }
}

// Each bit of the mask clears its own part, and several bits apply together; values and dates go
// to zero bytes of each variable's size.
void SimProductMeter::applyResets(uint8_t mask) {
    if (mask & kResetFdr) {
        std::lock_guard lock(mutex_);
        // Only sets the flag; frames 2 to 14 then answer empty.
        fdrEmpty_ = true;
    }
    if (mask & kResetPeaks)
        for (const char* name : {"Peak_AvgePower", "Peak_DatePower", "Peak_AvgeFlow", "Peak_DateFlow", "Peak_AvgeTin",
                                 "Peak_DateTin"})
            setVariable(name, Bytes(4, 0));
    if (mask & kResetErrorLog) {
        std::lock_guard lock(mutex_);
        errorLog_.clear();
    }
    if (mask & kResetTimeInAlarm)
        for (const char* name : {"Error_MetroTime", "Error_OverflowTime", "Error_PowerFailedTime", "Error_TamperTime"})
            setVariable(name, Bytes(3, 0));
    if (mask & kResetTariff) {
        for (const char* name : {"Tariff_ThresholdEnergyIndex1", "Tariff_ThresholdEnergyIndex2",
                                 "Tariff_ThresholdVolumeIndex1", "Tariff_ThresholdVolumeIndex2",
                                 "Tariff_TimeOverThreshold1", "Tariff_TimeOverThreshold2"})
            setVariable(name, Bytes(4, 0));
        std::lock_guard lock(mutex_);
        // The minutes counted over thresholds go too, so the written hours start again from 0.
        minutesOverThreshold_ = {};
    }
    if (mask & kResetBonus)
        for (const char* name : {"Bonus_Instant", "Bonus_Cumulated"}) setVariable(name, Bytes(4, 0));
    // Number and index go to 0; the records in EEPROM are left as they are.
    if (mask & kResetDatalog)
        for (const char* name : {"Datalog_Number", "Datalog_Index"}) setVariable(name, Bytes(2, 0));
}

void SimProductMeter::applyCommandWord(uint16_t command) {
    // Only an unlocked product (State_LockedState not 0) resets its indexes.
    const Bytes locked = variableBytes("State_LockedState");
    if (!(command & kResetAllIndexes) || locked.empty() || locked[0] == 0) return;
    {
        std::lock_guard lock(mutex_);
        // Adding the last counters to the offsets brings the next reading's indexes near 0, and
        // readings_ at 0 makes that reading take no interval.
        energyZeroWh_ += lastEnergyWh_;
        volumeZeroL_ += lastVolumeL_;
        readings_ = 0;
    }
    // Writes the restarted indexes at once.
    measure();
}

void SimProductMeter::applyComIoConfig(const Bytes& data) {
    // 58 bytes, or 59 with the response delay: byte 0 relays, 1 and 2 analog outputs, 3 protocol,
    // 4 and 5 identifier, 6 character length, 7 to 46 ten floats, 47 and 48 pulse values, 49 to 56
    // the two indexes, 57 the baud rate.
    if (data.size() != 58 && data.size() != 59) return;
    const auto set = [this](const std::string& name, unsigned value) { setVariable(name, {uint8_t(value)}); };
    set("COCENConf_RelayType1", data[0] & 0x07);
    set("COCENConf_RelayType1Mode", data[0] >> 3 & 1);
    set("COCENConf_RelayType2", data[0] >> 4 & 0x07);
    set("COCENConf_RelayType2Mode", data[0] >> 7 & 1);
    for (int output = 0; output < 4; ++output) {
        // A nibble each: outputs 1 and 2 take the low and high half of byte 1, outputs 3 and 4
        // those of byte 2.
        const unsigned byte = data[size_t(1 + output / 2)] >> (output % 2 * 4);
        const std::string n = std::to_string(output + 1);
        set("COCENConf_AnalogType" + n, byte & 0x07);
        set("COCENConf_AnalogType" + n + "Mode", byte >> 3 & 1);
    }
    // Products from 10-18 on take protocol codes of four bits.
    const unsigned version = unsigned(config_.metrologicalVersion) << 8 | config_.applicativeVersion;
    // Versions 0x10 and 0x18 give 0x1018 and four bits, so the protocol is data[3] & 0x0F and the
    // WM configuration the high nibble; with 0x1017 the byte splits into 3 and 5 bits.
    const int protocolBits = config_.productType == kProductKt310 && version >= 0x1018 ? 4 : 3;
    set("COCENConf_CommProtocol", data[3] & ((1u << protocolBits) - 1));
    set("COCENConf_WMConf", data[3] >> protocolBits);
    // The identifier's four digits lead the variable's eight.
    setVariable("KTIdent", {data[4], data[5], 0, 0});
    set("Format_CharLength", data[6] & 0x0F);
    const char* floats[] = {"RelayTH1",  "RelayTH2",  "MinValue1", "MaxValue1", "MinValue2",
                            "MaxValue2", "MinValue3", "MaxValue3", "MinValue4", "MaxValue4"};
    // Float i takes bytes 7 + 4i to 10 + 4i, the last one 43 to 46.
    for (size_t i = 0; i < std::size(floats); ++i) setVariable(floats[i], slice(data, 7 + 4 * i, 4));
    // The indexes come as the product holds them (the window's display drops
    // their last 4 or 6 digits).
    for (int meter = 0; meter < 2; ++meter) {
        const uint8_t weight = data[size_t(47 + meter)];
        const std::string n = std::to_string(meter + 1);
        set("WM" + n + "_PulseValue", weight);
        // The index comes least significant byte first: 78 56 34 12 reads as 12345678 and is
        // stored at the variable's size.
        Bytes index = slice(data, size_t(49 + 4 * meter), 4);
        std::reverse(index.begin(), index.end());
        const uint64_t value = bcdValue(index);
        setBcdVariable("WM_Index" + n, value);
    }
    set("Mbus_Baudrate_2", data[57]);
    // Only the 59-byte form sets the delay.
    if (data.size() == 59) set("ResponseDelayKT310", data[58]);
}

}  // namespace sim
